# An EPS object's PostScript is rendered by Ghostscript into its rect
# (fitted to its bounding box) and drawn on its card, with its border;
# the window is compared with the reviewed picture. Without Ghostscript on
# the PATH, setting the PostScript says so in the result.
cd "$DZ_TEST_WORK" || exit 2
here=$OLDPWD
mkdir shots
cat > s.dz <<'EOF2'
on startUp
  create stack "pic"
  set the rect of stack "pic" to 100,100,300,230
  go stack "pic"
  set the backgroundColor of this card to "#f0f0e0"
  create EPS "e"
  set the rect of EPS "e" to 20,15,180,115
  set the showBorder of EPS "e" to true
  put "%!PS-Adobe-3.0 EPSF-3.0" & return & "%%BoundingBox: 0 0 200 100" & return & \
      "1 0 0 setrgbcolor 50 50 40 0 360 arc fill" & return & \
      "0 0 1 setrgbcolor 110 10 80 80 rectfill" & return & \
      "0 setgray 4 setlinewidth 0 0 moveto 200 100 lineto stroke" into ps
  set the postScript of EPS "e" to ps
  put "[" & the result & "]" && the boundingBox of EPS "e"
  wait 0 ticks
  close stack "pic"
end startUp
EOF2
DZSNAPSHOTS=shots dz s.dz
echo "status $?"
compare -metric AE "$here/eps_picture.png" shots/window1-1.png null: 2>&1
echo
[ -n "$DZ_KEEP_PICTURES" ] && cp shots/window1-1.png "$DZ_KEEP_PICTURES/eps_picture.png"
cat > nogs.dz <<'EOF2'
on startUp
  create EPS "e"
  set the postScript of EPS "e" to "%!PS" & return & "%%BoundingBox: 0 0 10 10"
  put "without gs: [" & the result & "]"
end startUp
EOF2
mkdir empty
env PATH="$PWD/empty" "$(command -v dz)" nogs.dz
exit 0
