# Whole-screen redraws and the order of windows: a new look, or a colour of
# a main stack, redraws every open stack at once; a locked screen shows nothing until it unlocks; with
# raisePalettes a palette stays in front of a stack clicked; a suspended
# application hides its palettes (not one with the system decoration, which
# floats over every application) and hears "suspend" and "resume". The
# pointer's colour and stack tell what the windows show.
cd "$DZ_TEST_WORK" || exit 2
cat > looks.dz <<'EOF2'
on startUp
  create stack "w"
  set the rect of stack "w" to 100,50,400,300
  go stack "w"
  create scrollbar "s"
  set the rect of scrollbar "s" to 10,10,30,200
  set the screenMouseLoc to 120,150
  wait 0
  put the lookAndFeel && the mouseColor
  set the lookAndFeel to "Windows 95"
  wait 0
  put the lookAndFeel && the mouseColor
  set the screenMouseLoc to 300,200
  set the backgroundColor of this card to "red"
  wait 0
  put "card" && the mouseColor
  lock screen
  set the backgroundColor of this card to "blue"
  wait 0
  put "locked" && the mouseColor
  set the lockScreen to false
  wait 0
  put "unlocked" && the mouseColor
end startUp
EOF2
timeout 120 dz looks.dz
echo "status $?"
# A substack takes its main stack's colours: it is drawn again with them.
cat > substack.dz <<'EOF2'
on startUp
  create stack "m"
  create stack "s"
  set the mainStack of stack "s" to "m"
  set the rect of stack "s" to 100,50,300,250
  set the rect of stack "m" to 400,50,500,150
  go stack "m"
  go stack "s"
  set the screenMouseLoc to 200,150
  wait 0
  put "substack" && the mouseColor
  set the backgroundColor of stack "m" to "green"
  wait 0
  put "substack" && the mouseColor
end startUp
EOF2
timeout 120 dz substack.dz
echo "status $?"
cat > palettes.dz <<'EOF2'
on startUp
  create stack "a"
  set the rect of stack "a" to 100,50,300,250
  create stack "b"
  set the rect of stack "b" to 150,100,350,300
  create stack "p"
  set the rect of stack "p" to 300,150,400,250
  go stack "a"
  go stack "b"
  palette stack "p"
  start using stack "script"
end startUp
on mouseUp
  put "click in" && the short name of this stack & ":" && the openStacks
end mouseUp
on mouseMove
  get item 1 of the screenMouseLoc
  if it >= 320 and it <= 329 then
    put "over the overlap:" && the short name of this stack
    if it is 320 then set the raisePalettes to true
  end if
end mouseMove
on suspend
  put "suspend"
end suspend
on resume
  put "resume"
end resume
EOF2
cat > ev.txt <<'EOF2'
click 200 280
move 320 200
click 110 60
click 200 280
move 321 200
suspend
move 322 201
resume
move 323 202
close
EOF2
DZEVENTS=ev.txt timeout 120 dz palettes.dz
echo "status $?"
# A palette with the system decoration stays shown while suspended.
sed 's/^  palette stack "p"$/  set the decorations of stack "p" to "system"\n  palette stack "p"/' palettes.dz > system.dz
DZEVENTS=ev.txt timeout 120 dz system.dz
echo "status $?"
