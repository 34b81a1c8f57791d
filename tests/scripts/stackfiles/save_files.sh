# What a save leaves on disk: a new stack file has read and write bits as
# the creation mask allows and no execute bits, a file saved over keeps
# its own; a file "name~" that the engine did not make survives a save
# beside it; a folder in the way is a file that cannot be opened, not a
# full disk.
mkdir -p "$DZ_TEST_WORK/sv" && cd "$DZ_TEST_WORK/sv" || exit 2
cat > s.dz <<'DZ'
on startUp
  save this stack as $1
  put $1 & ": [" & the result & "]"
end startUp
DZ
umask 022
dz s.dz new.dz
echo "new.dz $(stat -c %a new.dz)"
umask 077
dz s.dz private.dz
echo "private.dz $(stat -c %a private.dz)"
umask 022
chmod 640 new.dz
dz s.dz new.dz
echo "saved over: new.dz $(stat -c %a new.dz)"

# the user's own "notes~" beside the file saved
printf 'my notes' > 'notes~'
dz s.dz notes
echo "notes~: $(cat 'notes~')"
printf 'older' > 'new.dz~'
dz s.dz new.dz
echo "new.dz~: $(cat 'new.dz~')"

# a folder where the file should go
mkdir folder.dz
dz s.dz folder.dz
[ -d folder.dz ] && echo "folder.dz is still a folder, holding: [$(ls -A folder.dz)]"
ls -A | tr '\n' ' '; echo
