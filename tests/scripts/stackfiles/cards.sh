# A stack of cards and a background, named in Mac OS Roman, saves, reads
# back and saves again to the same bytes. Every shorter copy of the file
# and every copy with one byte changed is refused with the reader's reason
# or read as some stack, never more.
mkdir -p "$DZ_TEST_WORK/cards" && cd "$DZ_TEST_WORK/cards" || exit 2
cat > make.dz <<'DZ'
on startUp
  create stack "Café"
  set the defaultStack to "Café"
  create card "two"
  create background "bg"
  create card "three"
  save stack "Café" as $1
  put "saved [" & the result & "]"
  quit
end startUp
DZ
cat > reload.dz <<'DZ'
on startUp
  go stack $1
  put the number of cards of stack "Café" && the short name of card 3
  save stack "Café" as $2
  put "saved again [" & the result & "]"
  quit
end startUp
DZ
cat > damage.dz <<'DZ'
-- Reads every prefix of the file, then every copy with one byte changed,
-- and counts the results.
on startUp
  put url ("binfile:" & $1) into whole
  repeat with n = 0 to the length of whole - 1
    put char 1 to n of whole into url "binfile:part.dz"
    go stack "part.dz"
    add 1 to prefixes[the result]
  end repeat
  report prefixes
  repeat with n = 1 to the length of whole
    put whole into copy
    put numToChar((charToNum(char n of copy) + 1) mod 256) into char n of copy
    put copy into url "binfile:part.dz"
    go stack "part.dz"
    add 1 to changed[the result]
  end repeat
  report changed
  quit
end startUp

on report counts
  put the keys of counts into k
  sort lines of k
  repeat for each line r in k
    put "[" & r & "]" && counts[r]
  end repeat
end report
DZ
dz make.dz first.dz
dz reload.dz first.dz second.dz
cmp first.dz second.dz && echo "second save is equal to the first"
xxd -l 13 first.dz
# the stack's name in Mac OS Roman
xxd -s 17 -l 7 -p first.dz
# card records (tag 4 and the card id), a card's reference to the
# background (tag 7 and its id), the background's record (tag 5)
xxd -p first.dz | tr -d '\n' | grep -o '04000003e[abd]\|07000003ec\|05000003ec' | tr '\n' ' '
echo
tail -c 1 first.dz | xxd -p
dz damage.dz first.dz
