# Locked groups scrolled and saved, read back by a new run: the children
# stay where they were, the offsets are found again from where they lie,
# and the groups scroll from there.
mkdir -p "$DZ_TEST_WORK/scrolled" && cd "$DZ_TEST_WORK/scrolled" || exit 2
cat > make.dz <<'DZ'
on startUp
  create stack "gs"
  set the defaultStack to "gs"
  -- one taller than its view, scrolled down
  create button "tall"
  set the rect of button "tall" to 200,200,250,400
  group button "tall"
  set the name of group 1 to "g"
  set the lockLocation of group "g" to true
  set the rect of group "g" to 200,200,300,300
  set the vScroll of group "g" to 50
  -- one wider and taller, scrolled both ways
  create button "big"
  set the rect of button "big" to 10,10,400,300
  group button "big"
  set the name of group 2 to "h"
  set the lockLocation of group "h" to true
  set the rect of group "h" to 10,10,110,110
  set the hScroll of group "h" to 30
  set the vScroll of group "h" to 40
  -- one with its own scrollbar
  create button "sb"
  set the rect of button "sb" to 400,10,450,300
  group button "sb"
  set the name of group 3 to "k"
  set the lockLocation of group "k" to true
  set the vScrollbar of group "k" to true
  set the rect of group "k" to 400,10,500,110
  set the vScroll of group "k" to 25
  -- an unlocked one, never scrolled
  create button "free"
  set the rect of button "free" to 300,300,320,320
  group button "free"
  set the name of group 4 to "u"
  repeat for each item g in "g,h,k,u"
    put g & ":" && the rect of group g && the formattedRect of group g && \
        the hScroll of group g & "," & the vScroll of group g && \
        the rect of button 1 of group g
  end repeat
  save stack "gs" as $1
  put "saved [" & the result & "]"
end startUp
DZ
cat > reload.dz <<'DZ'
on startUp
  go stack $1
  repeat for each item g in "g,h,k,u"
    put g & ":" && the rect of group g && the formattedRect of group g && \
        the hScroll of group g & "," & the vScroll of group g && \
        the rect of button 1 of group g
  end repeat
  set the vScroll of group "g" to 20
  put the vScroll of group "g" && the rect of button "tall"
  set the vScroll of group "g" to 0
  put the vScroll of group "g" && the rect of button "tall"
  set the vScroll of group "g" to 500
  put the vScroll of group "g" && the rect of button "tall"
  set the hScroll of group "h" to 0
  set the vScroll of group "h" to 0
  put the hScroll of group "h" & "," & the vScroll of group "h" && the rect of button "big"
  set the vScroll of group "k" to 0
  put the vScroll of group "k" && the rect of button "sb"
end startUp
DZ
dz make.dz first.dz
dz reload.dz first.dz
