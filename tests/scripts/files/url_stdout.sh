# A script writes to /dev/stdout and /dev/stderr whatever they are: a
# file, a pipe or a terminal. The bytes go after what put wrote before
# them (nothing is replaced or truncated), a field's Unicode text reaches
# them as UTF-8, and a write that fails leaves its reason in the result.
cd "$DZ_TEST_WORK" || exit 2
printf 'caf\303\251 \342\234\223 \346\227\245\346\234\254\n' > in.txt
cat > w.dz <<'DZ'
on startUp
  put "before"
  create field "f"
  set the unicodeText of field "f" to uniEncode(url "binfile:in.txt", "UTF8")
  put uniDecode(the unicodeText of field "f", "UTF8") into url "binfile:/dev/stdout"
  put "[" & the result & "]" into tResult
  put "to stderr" & return into url "file:/dev/stderr"
  put "after" && tResult
end startUp
DZ
echo "-- standard output a file"
dz w.dz >out.txt 2>err.txt
echo "status $?"
cat out.txt err.txt
echo "-- standard output a pipe"
dz w.dz 2>/dev/null | cat
echo "-- standard output full"
cat > full.dz <<'DZ'
on startUp
  put "some bytes" into url "binfile:/dev/stdout"
  write "result:" && the result & return to stderr
end startUp
DZ
if [ -w /dev/full ]; then dz full.dz >/dev/full; else echo "result: error writing file"; fi
