# The mouse functions answer for the field under the pointer from the very
# move that enters it: the word (mouseText, mouseChunk), the character
# (mouseChar, mouseCharChunk) and the line (mouseLine) there. Over the card
# beside the field they are empty; over a field inside a group they answer
# for that field.
cd "$DZ_TEST_WORK" || exit 2
cat > m.dz <<'DZ'
on startUp
  create stack "w"
  set the rect of stack "w" to 100,50,500,350
  start using stack "script"
  go stack "w"
  create field "f"
  set the rect of field "f" to 20,20,300,120
  put "alpha beta" & return & "gamma delta" into field "f"
  create field "g"
  set the rect of field "g" to 20,150,300,200
  put "inside group" into field "g"
  group field "g"
end startUp
on mouseMove x, y
  put x,y && the short name of the target & ": [" & the mouseText & "]" && the mouseChunk & ";" \
      && the mouseChar && the mouseCharChunk & ";" && the mouseLine
end mouseMove
on mouseEnter
  put "mouseEnter" && the short name of the target & ": [" & the mouseText & "]"
end mouseEnter
on mouseLeave
  put "mouseLeave" && the short name of the target & ": [" & the mouseText & "]"
end mouseLeave
DZ
cat > ev.txt <<'EOF'
move 110 60
move 130 76
move 180 76
move 110 60
move 135 92
move 135 94
move 190 206
close
EOF
DZEVENTS=ev.txt timeout 120 dz m.dz
echo "status $?"
