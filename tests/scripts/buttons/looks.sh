# Every button style, plain, hilited, disabled and disabled hilited, with
# a mnemonic, a default button, menu buttons and a tabbed button, drawn in
# the three looks of the engine (Macintosh, Motif, Windows 95) and
# compared with the reviewed pictures.
cd "$DZ_TEST_WORK" || exit 2
here=$OLDPWD
cat > s.dz <<'EOF2'
on startUp
  set the lookAndFeel to $1
  create stack "looks"
  set the rect of stack "looks" to 100,100,560,540
  go stack "looks"
  set the backgroundColor of this card to "#e0e0e0"
  put 0 into row
  repeat for each word s in "standard transparent opaque shadow roundrect rectangle oval checkbox radiobutton"
    add 1 to row
    repeat with col = 1 to 4
      put s & col into b
      create button b
      set the style of button b to s
      set the rect of button b to 8 + (col - 1) * 112, row * 30 - 22, 112 + (col - 1) * 112, row * 30
      set the label of button b to "Label" && col
      set the mnemonic of button b to 2
      if col is 2 or col is 4 then set the hilite of button b to true
      if col >= 3 then set the disabled of button b to true
    end repeat
  end repeat
  create button "OK"
  set the rect of button "OK" to 16, 290, 110, 316
  set the default of button "OK" to true
  create button "option"
  set the style of button "option" to "menu"
  set the menuMode of button "option" to "option"
  set the text of button "option" to "Alpha" & return & "Beta"
  set the label of button "option" to "Alpha"
  set the rect of button "option" to 124, 290, 230, 312
  create button "pull"
  set the style of button "pull" to "menu"
  set the menuMode of button "pull" to "pulldown"
  set the label of button "pull" to "File"
  set the rect of button "pull" to 240, 290, 330, 312
  create button "combo"
  set the style of button "combo" to "menu"
  set the menuMode of button "combo" to "combobox"
  set the label of button "combo" to "Combo"
  set the rect of button "combo" to 340, 290, 450, 312
  create button "tabs"
  set the style of button "tabs" to "menu"
  set the menuMode of button "tabs" to "tabbed"
  set the text of button "tabs" to "One" & return & "(Two" & return & "Three"
  set the rect of button "tabs" to 16, 324, 300, 430
  create button "accel"
  set the label of button "accel" to "Open"
  set the acceleratorText of button "accel" to "^O"
  set the textStyle of button "accel" to "underline"
  set the rect of button "accel" to 316, 330, 450, 356
  create button "two lines"
  set the label of button "two lines" to "ab" & return & "cdef"
  set the mnemonic of button "two lines" to 5
  set the textAlign of button "two lines" to "left"
  set the rect of button "two lines" to 316, 366, 450, 410
  wait 0 ticks
  close stack "looks"
end startUp
EOF2
for look in Macintosh Motif "Windows 95"; do
  name=looks_$(echo "$look" | tr -d ' ' | tr 'A-Z' 'a-z')
  rm -rf shots; mkdir shots
  DZSNAPSHOTS=shots dz s.dz "$look"
  echo "$look: status $?" $(ls shots)
  compare -metric AE "$here/$name.png" shots/window1-1.png null: 2>&1
  echo
  [ -n "$DZ_KEEP_PICTURES" ] && cp shots/window1-1.png "$DZ_KEEP_PICTURES/$name.png"
done
exit 0
