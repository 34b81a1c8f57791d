# The engine's own menus drawn open: a pulldown menu with its submenu
# open (a check mark, a disabled item, a separator, accelerators and the
# submenu arrow), a popup menu at the pointer, an option menu over its
# button with the chosen item armed, and a combo box's list (a short one,
# and one of twelve lines shown five at a time, scrolled to the chosen
# line, with its scrollbar); the screen
# under the stack is compared with the reviewed pictures.
cd "$DZ_TEST_WORK" || exit 2
here=$OLDPWD
cat > s.dz <<'EOF'
on startUp
  create stack "pics"
  set the rect of stack "pics" to 100,100,420,300
  go stack "pics"
  set the backgroundColor of this card to "#d8d8e0"
  make "File", "pulldown", "10,10,80,30", "&New/n" & cr & "(Disabled" & cr & "-" & cr & "!cChecked" & cr & "Export" & cr & tab & "As Text" & cr & tab & "As PNG" & cr & "Quit/q"
  make "pop", "popup", "200,10,280,30", "One" & cr & "Two" & cr & "Three"
  make "opt", "option", "200,120,300,140", "Red" & cr & "Green" & cr & "Blue"
  set the menuHistory of button "opt" to 2
  make "combo", "combobox", "20,60,140,82", "Apple" & cr & "Pear" & cr & "Plum"
  click at 40,20
  click at 40,114
  shot "pulldown"
  click at 300,190
  click at 220,20
  shot "popup"
  click at 300,190
  click at 250,130
  shot "option"
  click at 300,190
  click at 130,71
  shot "combobox"
  click at 300,190
  make "long", "combobox", "160,60,260,82", "One" & cr & "Two" & cr & "Three" & cr & "Four" & cr & "Five" & cr & "Six" & cr & "Seven" & cr & "Eight" & cr & "Nine" & cr & "Ten" & cr & "Eleven" & cr & "Twelve"
  set the menuLines of button "long" to 5
  set the menuHistory of button "long" to 9
  click at 250,71
  shot "combobox_scrolled"
  click at 300,190
end startUp

on make n, m, r, t
  create button n
  set the style of button n to "menu"
  set the menuMode of button n to m
  set the rect of button n to r
  set the text of button n to t
end make

on shot n
  export snapshot from rect "100,100,420,300" to file (n & ".png") as PNG
  put n && the result
end shot
EOF
dz s.dz
echo "status $?"
for n in pulldown popup option combobox combobox_scrolled; do
  printf '%s ' "$n"
  compare -metric AE "$here/pictures_$n.png" "$n.png" null: 2>&1
  echo
  [ -n "$DZ_KEEP_PICTURES" ] && cp "$n.png" "$DZ_KEEP_PICTURES/pictures_$n.png"
done
exit 0
