# format agrees with the shell's printf on a table of flags, widths,
# precisions and conversions (d o x X e f g s c), "*" widths and escapes.
cd "$DZ_TEST_WORK" || exit 2

# One case per line: format text, "|", the conversion, then the arguments,
# tab-separated. A "c" argument is a character code for dz and the
# character for printf. The reals are exact in double and in the shell's
# long double, so that both print the same digits.
awk 'BEGIN {
  srand(7);
  split("d o x X e f g s c", convs, " ");
  split("- 0 + # @", flagset, " ");        # "@" stands for the space flag
  split("0 7 42 255 65535 123456 2147483647", ints, " ");
  split("-1 -42 -123456", negs, " ");
  split("0 1.5 -2.25 3.14159 1234.5678 0.000123 -98765.4321 1e10 1.25e15", reals, " ");
  split("ab hello x longer_word", words, " ");
  split("65 66 97 122 48", codes, " ");
  for (n = 0; n < 200; n++) {
    conv = convs[int(rand() * 9) + 1];
    flags = "";
    for (k = 1; k <= 5; k++) if (rand() < 0.2) flags = flags flagset[k];
    gsub("@", " ", flags);
    spec = "%" flags;
    args = "";
    if (rand() < 0.15) { spec = spec "*"; args = args "\t" int(rand() * 15) - 3; }
    else if (rand() < 0.6) spec = spec int(rand() * 13);
    if (rand() < 0.5) {
      if (rand() < 0.15) { spec = spec ".*"; args = args "\t" int(rand() * 9); }
      else spec = spec "." int(rand() * 9);
    }
    spec = spec conv;
    if (conv == "d") v = rand() < 0.3 ? negs[int(rand() * 3) + 1] : ints[int(rand() * 7) + 1];
    else if (conv ~ /[oxX]/) v = ints[int(rand() * 7) + 1];
    else if (conv ~ /[efg]/) v = reals[int(rand() * 9) + 1];
    else if (conv == "s") v = words[int(rand() * 4) + 1];
    else v = codes[int(rand() * 5) + 1];
    printf "%s|%s\t%s%s\n", spec, conv, substr(args, 2) (args == "" ? "" : "\t"), v;
  }
}' | sed 's/\t\t/\t/' > cases

# Fixed cases: escapes, literal text and "%%".
printf '%s|-\n' 'a\tb\x41\101\\z' 'left\"q\"right %% end' '\n\r\v\f\a\bx' >> cases
printf '%s|s\t%s\t%s\n' '[%5s][%-5s]' ab cd >> cases

# The dz script puts each formatted text between "<" and ">"; ref.sh does
# the same with the shell's printf.
echo 'on startUp' > script.dz
: > ref.sh
tab=$(printf '\t')
while IFS='|' read -r fmt rest; do
  conv=${rest%%"$tab"*}
  args=""
  case "$rest" in *"$tab"*) args=${rest#*"$tab"} ;; esac
  last=${args##*"$tab"}
  dzargs=""
  shargs=""
  old_ifs=$IFS
  IFS=$tab
  for a in $args; do
    case "$conv" in
      s) dzargs="$dzargs, \"$a\""; shargs="$shargs '$a'" ;;
      c) dzargs="$dzargs, $a"
         if [ "$a" = "$last" ]; then
           shargs="$shargs '$(printf "\\$(printf %o "$a")")'"
         else shargs="$shargs $a"; fi ;;
      *) dzargs="$dzargs, $a"; shargs="$shargs $a" ;;
    esac
  done
  IFS=$old_ifs
  printf '%s\n' "  put \"<\" & format(\"$fmt\"$dzargs) & \">\"" >> script.dz
  printf '%s\n' "printf '<'; printf '$fmt'$shargs; printf '>\\n'" >> ref.sh
done < cases
echo 'end startUp' >> script.dz
bash ref.sh > expected

dz script.dz > actual 2> errors
total=$(wc -l < cases)
if cmp -s expected actual && [ ! -s errors ]; then
  echo "format agrees with printf on $total cases"
else
  echo "format differs from printf:"
  diff expected actual | head -40
  cat errors
fi
