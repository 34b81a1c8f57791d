# Buttons of every kind save, read back with every property in place and
# save again to the same bytes; the record's packed fields are where the
# format puts them.
mkdir -p "$DZ_TEST_WORK/brec" && cd "$DZ_TEST_WORK/brec" || exit 2
cat > make.dz <<'DZ'
on startUp
  create stack "Buttons"
  set the defaultStack to "Buttons"
  create button "plain"
  create button "full"
  set the style of button "full" to "radiobutton"
  set the label of button "full" to "Full" & return & "label"
  set the labelWidth of button "full" to 30
  set the margins of button "full" to "1,2,3,5"
  set the icon of button "full" to 77
  set the visitedIcon of button "full" to 99
  set the family of button "full" to 15
  set the menuMouseButton of button "full" to 1
  set the acceleratorText of button "full" to "Ctrl+F"
  set the acceleratorKey of button "full" to "f5"
  set the acceleratorModifiers of button "full" to "shift,control"
  set the mnemonic of button "full" to 2
  set the hilite of button "full" to true
  create button "pulldown"
  set the style of button "pulldown" to "menu"
  set the menuMode of button "pulldown" to "pulldown"
  set the menuName of button "pulldown" to "File menu"
  set the text of button "pulldown" to "Open" & return & "Close"
  set the menuLines of button "pulldown" to 7
  create button "option"
  set the style of button "option" to "menu"
  set the menuMode of button "option" to "option"
  set the text of button "option" to "a" & return & "b" & return & "c"
  set the menuHistory of button "option" to 2
  create button "combo"
  set the style of button "combo" to "menu"
  set the menuMode of button "combo" to "combobox"
  create button "tabs"
  set the style of button "tabs" to "menu"
  set the menuMode of button "tabs" to "tabbed"
  set the text of button "tabs" to "One" & return & "(Two" & return & "Three"
  set the menuHistory of button "tabs" to 3
  create button "percard"
  set the sharedHilite of button "percard" to false
  set the hilite of button "percard" to "mixed"
  create background "bg"
  create button "inbg" in group "bg"
  set the sharedHilite of button "inbg" to false
  set the hilite of button "inbg" to true
  create card "two"
  set the hilite of button "inbg" to false
  set the hilite of button "inbg" of card 1 to true
  save stack "Buttons" as $1
  put "saved [" & the result & "]"
  quit
end startUp
DZ
cat > reload.dz <<'DZ'
on startUp
  go stack $1
  go card 1
  put the number of buttons && "buttons on card 1"
  put the style of button "full" && the label of button "full" && the labelWidth of button "full" && the margins of button "full"
  put the icon of button "full" && the visitedIcon of button "full" && the armedIcon of button "full" && the showIcon of button "full"
  put the family of button "full" && the menuMouseButton of button "full" && the accelText of button "full" && the accelKey of button "full" && the accelMods of button "full" && the mnemonic of button "full" && the hilite of button "full"
  put the menuMode of button "pulldown" && the menuName of button "pulldown" && the menuLines of button "pulldown" && line 2 of button "pulldown"
  put the menuMode of button "option" && the menuHistory of button "option"
  put the menuMode of button "combo" && the menuMode of button "tabs" && the menuHistory of button "tabs"
  put "per card:" && the hilite of button "percard" && the hilite of button "inbg" && the hilite of button "inbg" of card 2
  put "margins of plain:" && the margins of button "plain"
  save stack "Buttons" as $2
  put "saved again [" & the result & "]"
  quit
end startUp
DZ
dz make.dz first.dz
dz reload.dz first.dz second.dz
cmp first.dz second.dz && echo "the second save is equal to the first"
# family 15 and menuMouseButton 1 share the byte F1 after the empty menu
# name; the pulldown's menu mode 7 is written as 6 after its menu text
python3 - <<'PY'
d = open("first.dz", "rb").read()
print("full:", d.count(b"\x00\x00\xf1\x00\x00\x07Ctrl+F\x00"))
i = d.index(b"Open\nClose\x00") + 11
print("pulldown: packed %02x, mode %d" % (d[i], d[i + 1]))
PY
