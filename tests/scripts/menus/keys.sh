# Open menus worked from the keyboard, with the user's events injected:
# arrows arm the items (skipping disabled ones and separators), Return
# chooses, Escape closes without a message, right and left walk the menu
# bar and open and close a submenu, a letter chooses the item of its
# mnemonic, option and a menu's mnemonic open that menu, the command key
# and an item's accelerator in the menu bar choose it; and the popup
# command opens a menu at the pointer and waits for the choice.
cd "$DZ_TEST_WORK" || exit 2
cat > k.dz <<'EOF'
on startUp
  create stack "keys"
  set the rect of stack "keys" to 100,100,500,400
  start using stack "script"
  go stack "keys"
  make "File", "10,10,80,30", "&New" & cr & "(Disabled" & cr & "-" & cr & "Export" & cr & tab & "As &Text" & cr & tab & "As PNG" & cr & "Quit"
  set the mnemonic of button "File" to 1
  make "Edit", "80,10,150,30", "Undo/z" & cr & "Cut"
  make "Hidden", "150,10,200,30", "Gone"
  hide button "Hidden"
  make "Off", "200,10,250,30", "Nothing"
  disable button "Off"
  group button "File" and button "Edit" and button "Hidden" and button "Off"
  set the name of last group to "bar"
  set the menubar of this stack to "bar"
  create button "go"
  set the rect of button "go" to 300,10,380,30
  create button "pop"
  set the style of button "pop" to "menu"
  set the text of button "pop" to "One" & cr & "Two" & cr & "Three"
  set the rect of button "pop" to 300,60,380,80
end startUp

on make n, r, t
  create button n
  set the style of button n to "menu"
  set the menuMode of button n to "pulldown"
  set the rect of button n to r
  set the text of button n to t
end make

on mouseUp b
  put "mouseUp" && the short name of the target && b
  if the short name of the target is "go" then
    popup button "pop"
    put "popup done"
  end if
end mouseUp
on menuPick p
  put "menuPick" && the short name of the target & ":" && p
end menuPick
on mouseDown b
  put "mouseDown" && the short name of the target && b
end mouseDown
on mouseRelease b
  put "mouseRelease" && the short name of the target && b
end mouseRelease
EOF
cat > ev.txt <<'EOF'
# (The clicks on the title alternate between two places: two at one place
# would be a double click.)
# The first click on the title arms New; down passes the disabled item and
# the separator to Export (its submenu shows), down again to Quit.
click 125 120
key down
key down
key return
# Option and f open File; n is New's mnemonic.
key f option
key n
# Right to Edit, right again past the hidden and the disabled menus back
# to File, left to Edit; Escape closes without a message.
click 160 120
key right
key right
key left
key escape
# Up from New wraps to Quit, up again to Export, right arms the first
# item of its submenu, t is the mnemonic of the other.
click 125 120
key up
key up
key right
key t
# Left closes a submenu and Export stays armed; down to Quit.
click 160 120
key up
key up
key right
key left
key down
key return
# Return without an armed item releases.
click 125 120
key up
key down
move 300 300
key return
# The accelerator of a menu of the stack's menu bar chooses its item.
key z command
# The popup command: the menu opens at the pointer and the command waits.
click 440 120
click 450 151
close
EOF
DZEVENTS=ev.txt timeout 120 dz k.dz
echo "status $?"
