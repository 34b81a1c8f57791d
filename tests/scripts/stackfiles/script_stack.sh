# A stack made by a script, with cards, a background, scripts, custom
# properties in the default set and in a named set, a substack and names
# in Mac OS Roman, saves, reads back as it was and saves again to the
# same bytes.
mkdir -p "$DZ_TEST_WORK/ss" && cd "$DZ_TEST_WORK/ss" || exit 2
cat > make.dz <<'DZ'
on startUp
  create stack "Café"
  set the defaultStack to "Café"
  set the script of stack "Café" to "on startUp" & return & "  put 1" & return & "end startUp"
  create card "Größe"
  set the script of this card to "on openCard" & return & "end openCard"
  set the cColour of this card to "rot"
  set the customPropertySet of this card to "naïve"
  set the cSize of this card to 12
  set the customPropertySet of this card to empty
  create background "bg"
  create card "three"
  create stack "Bücher"
  set the mainStack of stack "Bücher" to "Café"
  put the substacks of stack "Café"
  save stack "Café" as $1
  put "saved [" & the result & "]"
  quit
end startUp
DZ
cat > reload.dz <<'DZ'
on startUp
  go stack $1
  set the defaultStack to "Café"
  put the number of cards && the short name of card 2
  put the cColour of card 2 && the customPropertySets of card 2
  set the customPropertySet of card 2 to "naïve"
  put the cSize of card 2
  set the customPropertySet of card 2 to empty
  put the script of card 2
  put the substacks of stack "Café"
  save stack "Café" as $2
  put "saved again [" & the result & "]"
  quit
end startUp
DZ
dz make.dz first.dz
dz reload.dz first.dz second.dz
cmp first.dz second.dz && echo "second save is equal to the first"
# the group's end tag 6, then the substack's record: tag 3, its id and its
# name in Mac OS Roman; the named property set: tag 24 and its name
hex=$(xxd -p first.dz | tr -d '\n')
echo "$hex" | grep -o '0603000003ea0007429f6368657200'
echo "$hex" | grep -o '1800066e6195766500'
