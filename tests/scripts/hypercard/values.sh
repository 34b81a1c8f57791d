# HyperCard's values as the converted stack shows them: a part's rect
# includes its right and bottom edges (width = right - left + 1), a popup
# button reads as "popup" while the stack addresses as HyperCard did (as
# "menu" once it does not), its shared contents are its label, and outlined text is white set by its values, with no
# colour name.
cd "$DZ_TEST_WORK" || exit 2
here=$OLDPWD
python3 "$here/hcwriter.py" . values || exit 2
cat > s.dz <<'EOF2'
on startUp
  go stack "values.stack"
  put "field:" && the rect of card field "Outlined" && the width of card field "Outlined" && the height of card field "Outlined"
  put "button:" && the rect of card button "Hollow" && the width of card button "Hollow"
  put "popup:" && the style of card button "Choice" && the menuMode of card button "Choice" && the labelWidth of card button "Choice" && the menuHistory of card button "Choice"
  get the label of card button "Choice"
  replace return with "/" in it
  put "popup label:" && it && "text:" && the text of card button "Choice"
  put "outlined:" && the foregroundColor of card field "Outlined" && the foregroundColor of card button "Hollow"
  set the hcAddressing of this stack to false
  put "without hcAddressing:" && the style of card button "Choice"
  create stack "own"
  set the defaultStack to "own"
  create button "m"
  set the style of button "m" to "popup"
  put "own stack:" && the style of button "m"
  set the hcAddressing of stack "own" to true
  put "own stack, hcAddressing:" && the style of button "m"
end startUp
EOF2
dz s.dz
echo "status $?"
