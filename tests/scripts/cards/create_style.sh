# create card: a new card takes the current card's backgrounds and nothing
# else of it (no card controls, card groups, custom properties, script,
# mark, name or per-card hilite), also after a background was deleted,
# and reads back the same from a saved stack; clone, which copies the
# whole card, beside it.
cd "$DZ_TEST_WORK" || exit 1
cat > build.dz <<'DZ'
on startUp
  create stack "st"
  set the defaultStack to "st"
  set the name of this card to "src"
  set the script of this card to "on mouseUp" & return & "end mouseUp"
  set the uColour of this card to "red"
  create button "cb"
  set the hilite of button "cb" to true
  create field "cf"
  put "card text" into field "cf"
  create button "gb1"
  group button "gb1"
  set the name of last group to "cardgroup"
  set the backgroundBehavior of group "cardgroup" to false
  create button "bb"
  set the sharedHilite of button "bb" to false
  set the hilite of button "bb" to true
  group button "bb"
  set the name of last group to "bg1"
  set the backgroundBehavior of group "bg1" to true
  create background "bg2"
  mark this card
  put the id of this card into srcid
  describe "source"
  create card
  describe "new"
  put "new id after source:" && (the id of this card > srcid)
  create card "named"
  describe "named"
  go card "src"
  delete background "bg2"
  create card
  describe "after a deleted background"
  -- clone copies everything of the card instead
  go card "src"
  clone this card
  describe "clone"
  save stack "st" as "st.stk"
  put "saved: [" & the result & "]"
end startUp
on describe what
  put what & ":" && the short name of this card && the number of this card && the mark of this card
  put "  controls:" && the number of controls of this card && "buttons:" && the number of card buttons && the number of background buttons
  put "  groups:" && the number of groups of this card
  repeat with i = 1 to the number of groups of this card
    put "  group" && the short name of group i && the backgroundBehavior of group i
  end repeat
  put "  keys: [" & the customKeys of this card & "] script: [" & the script of this card & "]"
  if there is a background button "bb" then put "  bb hilite:" && the hilite of background button "bb"
end describe
DZ
dz build.dz
cat > load.dz <<'DZ'
on startUp
  go stack "st.stk"
  repeat with i = 1 to the number of cards
    go card i
    put i & ":" && the short name of this card && the mark of this card && the number of controls of this card && the number of groups of this card && "[" & the customKeys of this card & "]"
  end repeat
end startUp
DZ
dz load.dz
