# Scrollbars, scales and progress bars drawn on a card in the engine's
# own looks (Macintosh, then Windows 95, then Motif), written by the
# display's DZSNAPSHOTS hook and compared with the reviewed pictures.
cd "$DZ_TEST_WORK" || exit 2
here=$OLDPWD
mkdir shots
cat > s.dz <<'EOF2'
on startUp
  create stack "bars"
  set the rect of stack "bars" to 100,100,420,300
  go stack "bars"
  set the backgroundColor of this card to "#e0e0e0"
  set the shadowColor of this card to "#a8a8a8"
  make "vertical", "10,10,26,190", "thumbPosition", 20000
  make "horizontal", "40,10,300,26", "thumbPosition", 8192
  make "disabled", "40,34,300,50", "thumbSize", 65535
  make "at the end", "40,58,300,74", "thumbPosition", 65535
  make "scale", "40,82,300,112", "style", "scale"
  set the thumbPosition of scrollbar "scale" to 32768
  make "valued", "40,116,300,156", "style", "scale"
  set the showValue of scrollbar "valued" to true
  set the thumbPosition of scrollbar "valued" to 16000
  make "progress", "40,160,300,176", "style", "progress"
  set the startValue of scrollbar "progress" to 10
  set the endValue of scrollbar "progress" to 20
  set the thumbPosition of scrollbar "progress" to 15
  make "tall progress", "40,180,300,196", "style", "progress"
  set the thumbPosition of scrollbar "tall progress" to 65535
  make "vscale", "304,10,316,190", "style", "scale"
  set the thumbPosition of scrollbar "vscale" to 50000
  wait 0 ticks
  set the lookAndFeel to "Windows 95"
  set the rect of stack "bars" to 100,100,420,300
  set the backgroundColor of this card to "#d0d0d0"
  wait 0 ticks
  set the lookAndFeel to "Motif"
  set the rect of stack "bars" to 100,100,420,300
  set the backgroundColor of this card to "#c0c0c0"
  wait 0 ticks
  put the orientation of scrollbar "vertical" && the orientation of scrollbar "horizontal"
  close stack "bars"
end startUp
on make n, r, p, v
  create scrollbar n
  set the lockLocation of scrollbar n to true
  set the rect of scrollbar n to r
  set the p of scrollbar n to v
end make
EOF2
DZSNAPSHOTS=shots dz s.dz
echo "status $?"
ls shots
for n in 1 2 3; do
  compare -metric AE "$here/pictures_$n.png" shots/window1-$n.png null: 2>&1
  echo
  [ -n "$DZ_KEEP_PICTURES" ] && cp shots/window1-$n.png "$DZ_KEEP_PICTURES/pictures_$n.png"
done
exit 0
