# put and pop take "into", "after" or "before" before a destination; another
# preposition is a parse error of the command (302, 280), a word that is no
# preposition begins the next statement.
cd "$DZ_TEST_WORK" || exit 1
run() {
  printf 'on startUp\n  push card\n  %s\nend startUp\n' "$1" > case.dz
  dz case.dz > out.txt 2> err.txt
  error=$(grep -m1 -E '^ *(parse )?error' err.txt | sed 's/^ *//; s/ at line.*//')
  echo "$1: $(tr '\n' ' ' < out.txt)${error:+| $error}" | sed 's/ *$//'
}
run 'put 1 into x;put 2 after x;put 0 before x;put x'
run 'put 6 onto x;put x'
run 'put 4 at x'
run 'put 3 to x'
run 'pop card into y;put y is empty'
run 'pop card;put "popped"'
run 'pop card at x'
run 'pop card from x'
