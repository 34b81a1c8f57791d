# Drag and drop between the stacks of one run: the press that sets the drag
# data starts a drag, the moves carry it over the windows (a stack under it
# may accept it), the release drops it; Escape cancels. The source always
# hears dragEnd, the target dragDrop only when it accepted.
cd "$DZ_TEST_WORK" || exit 2
cat > d.dz <<'EOF'
on startUp
  create stack "other"
  set the rect of stack "other" to 0,300,200,500
  create stack "dst"
  set the rect of stack "dst" to 300,0,500,200
  create stack "src"
  set the rect of stack "src" to 0,0,200,200
  start using stack "script"
  go stack "other"
  go stack "dst"
  go stack "src"
end startUp
on mouseDown
  put "mouseDown" && the short name of this stack
  if the short name of this stack is "src" then
    set the dragData["text"] to "carried"
  end if
end mouseDown
on mouseUp
  put "mouseUp" && the short name of this stack
end mouseUp
on mouseMove x, y
  put "mouseMove" && the short name of this stack && x,y
  if the short name of this stack is "dst" then set the acceptDrop to true
end mouseMove
on mouseLeave
  put "mouseLeave" && the short name of this stack
end mouseLeave
on dragDrop
  put "dragDrop" && the dragData["text"] && "on" && the dragDestination && "from" && the dragSource
end dragDrop
on dragEnd
  put "dragEnd" && the short name of this stack && "from" && the dragSource
  put "dragData" && the dragData["text"] & "."
end dragEnd
on shutDown
  put "after the drags" && the dragData["text"] & "." && the dragSource & "."
end shutDown
EOF
cat > ev.txt <<'EOF'
# a drag from src dropped on dst, which accepts it
move 50 50
press
move 350 40
release
# one dropped on other, which does not, and one cancelled by Escape
move 50 50
press
move 50 350
release
move 50 50
press
move 350 40
key escape
release
EOF
DZEVENTS=ev.txt timeout 120 dz d.dz
echo "status $?"
