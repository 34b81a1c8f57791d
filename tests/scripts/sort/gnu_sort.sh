# 100,000 random lines sorted by dz agree with GNU sort: text as a stable
# case-folded sort, numeric as a stable general-numeric sort (lines with
# no leading number first, in their order), both ways.
w="${DZ_TEST_WORK:-$(mktemp -d)}"
cd "$w" || exit 2

python3 - <<'PY'
import random
r = random.Random(20261214)
# Letters, digits and spaces only: there, folding to lower case (dz) and
# to upper case (GNU -f) give the same order.
chars = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789  "
with open("text", "w") as f:
    for _ in range(100000):
        f.write("".join(r.choice(chars) for _ in range(r.randint(0, 12))) + "\n")
# Numbers (signed, with and without fractions, with trailing words) and
# lines without a leading number. No exponents, hex, inf or nan, and no
# leading blanks: there the two readings of a number part ways.
words = "abc fog quux zz mop dry blob -".split()
with open("numbers", "w") as f:
    for _ in range(100000):
        k = r.random()
        if k < 0.15:
            line = r.choice(words) + str(r.randint(0, 99))
        else:
            n = r.randint(-5000, 5000)
            line = ("+" if n > 0 and r.random() < 0.1 else "") + str(n)
            if r.random() < 0.4:
                line += "." + str(r.randint(0, 999))
            if r.random() < 0.2:
                line += r.choice(["abc", " fog", "qq"])
        f.write(line + "\n")
PY

cat >sort.dz <<'DZ'
on startUp
  put url "file:text" into x
  sort lines of x
  put x into url "file:text.asc"
  sort lines of x descending
  put x into url "file:text.desc"
  put url "file:text" into x
  sort lines of x descending
  put x into url "file:text.desc2"
  put url "file:numbers" into x
  sort lines of x numeric
  put x into url "file:numbers.asc"
  put url "file:numbers" into x
  sort lines of x descending numeric
  put x into url "file:numbers.desc"
end startUp
DZ
dz sort.dz || exit 1

status=0
check() {  # name, GNU sort options, input
  LC_ALL=C sort -s $2 "$3" >"$1.gnu"
  if cmp -s "$1" "$1.gnu"; then echo "$1 agrees"
  else echo "$1 differs"; diff "$1" "$1.gnu" | head -5; status=1; fi
}
check text.asc "-f" text
check text.desc2 "-f -r" text
check numbers.asc "-g" numbers
check numbers.desc "-g -r" numbers
# Sorting sorted lines descending keeps equal keys in their sorted order.
LC_ALL=C sort -s -f text | LC_ALL=C sort -s -f -r >text.desc.gnu
cmp -s text.desc text.desc.gnu && echo "text.desc agrees" || { echo "text.desc differs"; status=1; }
exit $status
