# Stacks with custom properties saved by an earlier build of the engine
# read back with every value and save again to the same bytes:
# custom_props_saved.stack has numbers, an empty value, a two-line value,
# keys that differ only in case, twenty keys, named sets and a Mac OS Roman
# text; custom_props_locked.stack is password-protected (scrambled keys and
# values, a named set).
cp custom_props_saved.stack "$DZ_TEST_WORK/props.dz"
cp custom_props_locked.stack "$DZ_TEST_WORK/locked.dz"
cd "$DZ_TEST_WORK" || exit 2
cat > show.dz <<'DZ'
on startUp
  go stack $1
  set the caseSensitive to true
  repeat with c = 1 to the number of cards
    put "card" && c && the short name of card c & ":" && \
        the number of lines of the customKeys of card c && "keys, sets" && \
        the customPropertySets of card c
    put the customKeys of card c into k
    sort lines of k
    repeat for each line p in k
      put p & "=" & the p of card c
    end repeat
  end repeat
  put the customProperties of card 1 into a
  put "array:" && a["cCase"] && a["ccase"] && a["k20"] && a["cNumber"] + 1
  put "named sets:" && the extra["cOther"] of card 1 && "|" && \
      the customKeys["cAgain"] of card 1 && "|" && the cAgain["named"] of card 1
  put "stack:" && the cName of this stack
  save this stack as $2
  put "saved [" & the result & "]"
  quit
end startUp
DZ
cat > locked.dz.show <<'DZ'
on startUp
  go stack $1
  set the passkey of stack "Locked" to "pass word"
  set the defaultStack to "Locked"
  put the cPlain of card 1 && "|" && the cNumber of card 1 && "|" && \
      the cEmpty of card 1 && "|" && the cWho["people"] of card 1
  save stack "Locked" as $2
  put "saved [" & the result & "]"
  quit
end startUp
DZ
mv locked.dz.show showlocked.dz
dz show.dz props.dz again.dz
cmp props.dz again.dz && echo "saved again to the same bytes"
dz showlocked.dz locked.dz lockedagain.dz
cmp locked.dz lockedagain.dz && echo "the locked stack saved again to the same bytes"
