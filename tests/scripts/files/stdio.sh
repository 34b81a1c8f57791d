# Standard input and output in a pipeline: read from stdin, write raw bytes
# to stdout and stderr.
cd "$DZ_TEST_WORK" || exit 2
cat > all.dz <<'DZ'
on startUp
  read from stdin until eof
  write it to stdout
  write "e" & lf to stderr
end startUp
DZ
cat > lines.dz <<'DZ'
on startUp
  repeat
    read from stdin for 1 line
    if it is empty then exit repeat
    write "<" & line 1 of it & ">" to stdout
  end repeat
  write the result & lf to stdout
  read from stdin for 2 words
  write "[" & it & "]" to stdout
end startUp
DZ
printf 'abc' | dz all.dz 2>err | xxd -p
cat err
printf 'one\ntwo\nthree' | dz lines.dz; echo
printf 'a b' | dz lines.dz; echo
seq 1 100000 > seq.txt
dz all.dz < seq.txt 2>/dev/null | cmp - seq.txt && echo "100000 lines through"

