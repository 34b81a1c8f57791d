# put into url "file:" writes a new file beside the old one and renames it
# over: the old file's permissions stay, a symbolic link keeps pointing at
# its replaced target, and a write that fails leaves the old contents.
# A folder of its own: the test runner keeps its output files in the work folder.
mkdir -p "$DZ_TEST_WORK/save" && cd "$DZ_TEST_WORK/save" || exit 2
umask 022
printf 'old' > kept.txt
chmod 640 kept.txt
ln -s kept.txt link.txt
cat > s.dz <<'DZ'
on startUp
  put "new" into url "file:kept.txt"
  put "[" & the result & "]"
  put "via link" into url "file:link.txt"
  put "[" & the result & "]"
  put "fresh" into url "binfile:fresh.txt"
  put "[" & the result & "]"
end startUp
DZ
dz s.dz
echo "kept.txt $(stat -c %a kept.txt) $(cat kept.txt)"
[ -L link.txt ] && echo "link.txt is still a link to $(readlink link.txt)"
echo "fresh.txt $(stat -c %a fresh.txt) $(cat fresh.txt)"

# A file size limit makes the write fail part way.
printf 'old contents' > full.txt
cat > f.dz <<'DZ'
on startUp
  put "x" into t
  repeat 17
    put t after t
  end repeat
  put t into url "file:full.txt"
  put "[" & the result & "]"
end startUp
DZ
(trap '' XFSZ; ulimit -f 64; dz f.dz)
echo "full.txt: $(head -c 40 full.txt)"
ls -A | grep -v '\.dz$' | tr '\n' ' '; echo
