# A script of 100,000 handlers loads (in time linear in its length) and
# each call finds its own handler; of two handlers with one name the first
# is taken; names are found in any case.
cd "$DZ_TEST_WORK" || exit 2
awk 'BEGIN {
  print "on startUp"
  print "  put h0() && H49999() && h99999() && twice()"
  print "  m99998"
  print "end startUp"
  for (i = 0; i < 100000; i++) {
    printf "function h%d\n  return %d\nend h%d\n", i, i, i
    printf "on m%d\n  put \"message\" && %d\nend m%d\n", i, i, i
  }
  print "function twice\n  return \"first\"\nend twice"
  print "function twice\n  return \"second\"\nend twice"
}' > many.dz
dz many.dz
echo "status $?"
