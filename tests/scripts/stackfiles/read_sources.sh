# A stack file reads the same from a regular file (read whole first), from
# a pipe opened by its name (read as it comes) and as the stack dz runs on
# standard input; a file cut short is refused the same way from a file and
# from a pipe.
mkdir -p "$DZ_TEST_WORK/sources" && cd "$DZ_TEST_WORK/sources" || exit 2
cat > make.dz <<'DZ'
on startUp
  create stack "Quelle"
  set the defaultStack to "Quelle"
  set the script of stack "Quelle" to "on startUp" & return & \
      "put the number of cards && the uNum of card 3 && the short name of card 2" & \
      return & "end startUp"
  repeat with i = 2 to 40
    create card ("c" & i)
    set the uNum of this card to i * 3
  end repeat
  save stack "Quelle" as $1
  put "saved [" & the result & "]"
end startUp
DZ
cat > open.dz <<'DZ'
on startUp
  go stack $1
  put "go:" && the result && the number of cards of stack "Quelle" && \
      the uNum of card 40 of stack "Quelle"
end startUp
DZ
dz make.dz whole.dz
size=$(wc -c < whole.dz)
head -c $((size / 2)) whole.dz > half.dz
dz whole.dz
dz open.dz whole.dz
dz - < whole.dz
cat whole.dz | dz open.dz /dev/stdin
dz open.dz half.dz 2>&1 | grep -c "error"
cat half.dz | dz open.dz /dev/stdin 2>&1 | grep -c "error"
