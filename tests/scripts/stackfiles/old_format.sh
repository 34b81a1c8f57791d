# With the stackFileVersion set to 2.4 a stack is saved behind the 255-byte
# shell-script frame; a new run reads it back and, in the current format,
# saves it behind the binary magic.
mkdir -p "$DZ_TEST_WORK/old" && cd "$DZ_TEST_WORK/old" || exit 2
cat > make.dz <<'DZ'
on startUp
  create stack "Old"
  set the defaultStack to "Old"
  create card "two"
  set the stackFileVersion to "2.4"
  save stack "Old" as $1
  put "saved [" & the result & "]"
  quit
end startUp
DZ
cat > reload.dz <<'DZ'
on startUp
  go stack $1
  put the number of cards of stack "Old" && the short name of card 2 of stack "Old"
  save stack "Old" as $2
  put "saved again [" & the result & "]"
  quit
end startUp
DZ
dz make.dz old.dz
head -c 255 old.dz | tr '\f\0' '#.' | tr -s '.'; echo
xxd -s 255 -l 6 old.dz
dz reload.dz old.dz new.dz
xxd -l 13 new.dz
