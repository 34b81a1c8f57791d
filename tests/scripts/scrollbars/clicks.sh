cd "$DZ_TEST_WORK" || exit 2
cat > s.dz <<'DZ'
-- Clicks on a scrollbar's arrows and trough, shift-clicks on its arrows,
-- and the keys of a focused scrollbar, vertical and horizontal: the value
-- moves by a line, by a page less a line, or to either end, and the
-- scrollbar says which with its message. Home, End, Page Down and the
-- arrows, injected after start-up, reach the focused scrollbar.
on startUp
  create stack "sb"
  set the rect of stack "sb" to 100,100,500,400
  go stack "sb"
  start using stack "script"
  create scrollbar "v"
  set the rect of scrollbar "v" to 10,10,26,210
  create scrollbar "h"
  set the rect of scrollbar "h" to 40,10,240,26
  repeat for each item s in "v,h"
    set the endValue of scrollbar s to 100
    set the thumbSize of scrollbar s to 10
    set the lineInc of scrollbar s to 2
    set the pageInc of scrollbar s to 20
    set the thumbPosition of scrollbar s to 50
  end repeat
  put "-- vertical"
  click at 18,14
  click at 18,206
  click at 18,206
  click at 18,30
  click at 18,190
  click at 18,14 with shiftKey
  click at 18,206 with shiftKey
  click at 18,206
  put "-- horizontal"
  click at 44,18
  click at 236,18
  click at 60,18
  click at 220,18
  click at 44,18 with shiftKey
  put "-- keys"
  focus on scrollbar "h"
end startUp
on scrollbarLineInc v
  put "lineInc" && the short name of the target && v && the thumbPosition of the target
end scrollbarLineInc
on scrollbarLineDec v
  put "lineDec" && the short name of the target && v
end scrollbarLineDec
on scrollbarPageInc v
  put "pageInc" && the short name of the target && v
end scrollbarPageInc
on scrollbarPageDec v
  put "pageDec" && the short name of the target && v
end scrollbarPageDec
on scrollbarBeginning v
  put "beginning" && the short name of the target && v
end scrollbarBeginning
on scrollbarEnd v
  put "end" && the short name of the target && v
end scrollbarEnd
on scrollbarDrag v
  put "drag" && the short name of the target && v
end scrollbarDrag
on mouseUp
  put "mouseUp" && the short name of the target
end mouseUp
DZ
# Page Down, Right, Home, End, Left, Up: the keysyms.
printf 'key 65366\nkey 65363\nkey 65360\nkey 65367\nkey 65361\nkey 65362\nclose\n' > ev.txt
DZEVENTS=ev.txt timeout 120 dz s.dz
echo "status $?"
