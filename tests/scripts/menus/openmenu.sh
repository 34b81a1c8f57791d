# An open menu takes the keys and the double clicks of every window, with
# the user's events injected. A key let go goes to the menu button's
# scripts first ("rawKeyUp", then "keyUp"), and what they pass goes on to
# the menu stack, whose scripts hear it too; a key pressed reaches the
# button's "rawKeyDown" before the menu moves. A double click over an open
# option menu chooses the item under the pointer, as a click does; one on
# a pulldown's title (outside the menu) is the button's own "mouseDoubleDown"
# and "mouseDoubleUp", and the menu stays open. The stack that the popup
# command opened hears the key-up that the object's scripts pass. With the
# option key held, a letter that no item of the open menu has opens the
# menu of the button whose mnemonic it is.
cd "$DZ_TEST_WORK" || exit 2
cat > m.dz <<'EOF'
on startUp
  create stack "Colors"
  set the rect of stack "Colors" to 0,0,90,44
  set the defaultStack to "Colors"
  item "Red", "2,2,88,22"
  item "Blue", "2,22,88,42"
  set the script of stack "Colors" to fromlines("on rawKeyUp k|put " & quote & "Colors rawKeyUp" & quote && "&& k && the short name of the target|pass rawKeyUp|end rawKeyUp|on keyUp k|put " & quote & "Colors keyUp" & quote && "&& k|end keyUp")
  create stack "track"
  set the rect of stack "track" to 100,100,500,400
  start using stack "script"
  go stack "track"
  create button "Paint"
  set the menuName of button "Paint" to "Colors"
  set the menuMode of button "Paint" to "pulldown"
  set the rect of button "Paint" to 10,10,80,30
  set the script of button "Paint" to fromlines("on rawKeyUp k|put " & quote & "Paint rawKeyUp" & quote && "&& k|pass rawKeyUp|end rawKeyUp|on keyUp k|if k is " & quote & "x" & quote & " then|put " & quote & "Paint keeps keyUp x" & quote & "|else|put " & quote & "Paint keyUp" & quote && "&& k|pass keyUp|end if|end keyUp|on rawKeyDown k|put " & quote & "Paint rawKeyDown" & quote && "&& k|pass rawKeyDown|end rawKeyDown")
  lock messages
  create button "opt"
  set the style of button "opt" to "menu"
  set the menuMode of button "opt" to "option"
  set the text of button "opt" to "Small" & cr & "Medium" & cr & "Large"
  set the menuHistory of button "opt" to 2
  set the rect of button "opt" to 10,60,130,80
  unlock messages
  create button "Tools"
  set the style of button "Tools" to "menu"
  set the menuMode of button "Tools" to "pulldown"
  set the text of button "Tools" to "Hammer" & cr & "Saw"
  set the mnemonic of button "Tools" to 1
  set the rect of button "Tools" to 300,60,380,80
  set the script of button "Tools" to "on mouseDown b" & cr & "put " & quote & "mouseDown Tools" & quote && "&& b" & cr & "end mouseDown"
  create button "b"
  set the rect of button "b" to 200,10,280,30
  set the script of button "b" to "on mouseDown" & cr & "popup stack " & quote & "Colors" & quote & cr & "end mouseDown"
end startUp

function fromlines t
  replace "|" with cr in t
  return t
end fromlines

on item n, r
  create button n
  set the rect of button n to r
  set the script of button n to "on mouseUp" & cr & "put " & quote & "item" && n && "clicked" & quote & cr & "end mouseUp"
end item

on menuPick p
  put "menuPick" && the short name of the target & ":" && p
end menuPick
on mouseDoubleDown b
  put "mouseDoubleDown" && the short name of the target && b
end mouseDoubleDown
on mouseDoubleUp b
  put "mouseDoubleUp" && the short name of the target && b
end mouseDoubleUp
on mouseRelease b
  put "mouseRelease" && the short name of the target && b
end mouseRelease
EOF
cat > ev.txt <<'EOF'
# The title opens the named menu and arms Red; a second click there at
# once is a double click: the button's own, and the menu stays open.
click 140 120
click 140 120
# A key let go: the button passes it on, the menu stack hears it.
keyup a
# One the button keeps.
keyup x
# An arrow: rawKeyDown to the button, then Blue armed; its release.
keydown down
keyup down
# Return chooses Blue.
key return
# With the option key, a letter no item of the open menu has opens the
# menu whose mnemonic it is; its first item is armed, Return chooses it.
wait 300
click 140 120
key t option
key return
# The option menu opens with Medium over the button; a double click
# there chooses it.
wait 300
click 170 170
click 170 170
# The popup command's stack menu hears the key-up the button passes.
wait 300
click 340 120
keyup q
wait 300
click 450 350
close
EOF
DZEVENTS=ev.txt timeout 120 dz m.dz
echo "status $?"
