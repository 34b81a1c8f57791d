# Another client drops a PNG picture onto a button through XDND: the drag
# data is an image, dragData["image"] is the picture as a PNG file (the
# pixels the engine reads from the file), and a script makes an image of
# it.
. ./xserver.inc
peer="$PWD/xdndpeer.py"
# Debian's python, where its python3-xlib is.
py=/usr/bin/python3
"$py" -c "import Xlib" 2>/dev/null || {
  echo "skipped: python3-xlib is not installed (tools/setup.sh installs it)" >&2
  exit 77
}
cd "$DZ_TEST_WORK" || exit 2
convert -size 24x16 xc:'#c03060' -fill '#ffffff' -draw 'rectangle 4,4 11,9' \
  -define png:color-type=2 drop.png || exit 77
cat > build.dz <<'DZ'
on startUp
  create stack "Image Drop"
  set the rect of stack "Image Drop" to 100,100,400,300
  set the defaultStack to "Image Drop"
  create button "Well"
  set the rect of button "Well" to 20,20,280,180
  set the script of stack "Image Drop" to url "file:stack.txt"
  save stack "Image Drop" as "drop.stk"
end startUp
DZ
cat > stack.txt <<'DZ'
on openStack
  send "ready" to me in 20 milliseconds
end openStack
on ready
  put "ready"
end ready
on dragEnter
  put "dragEnter:" && the keys of the dragData
  set the acceptDrop to true
end dragEnter
on dragDrop
  put the dragData["image"] into tPicture
  put "dragDrop:" && the keys of the dragData && "PNG" && (char 2 to 4 of tPicture is "PNG")
  create image "dropped"
  set the text of image "dropped" to tPicture
  put "image:" && the width of image "dropped" && "by" && the height of image "dropped"
  export image "dropped" to file "dropped.png" as PNG
  set the text of image "dropped" to url "binfile:drop.png"
  export image "dropped" to file "ref.png" as PNG
  put "exported"
end dragDrop
on closeStack
  put "closeStack"
end closeStack
DZ
timeout 60 dz build.dz >/dev/null
dz drop.stk >out.txt 2>err.txt &
dz_pid=$!
waitline "^ready"
wid=$(findwindow "^Image Drop") || exit 1
# A peer that gave up says what it last saw, before the wait below fails.
timeout 150 "$py" "$peer" drop --in "$wid" 150,100 --png drop.png >peer.txt 2>&1 ||
  cat peer.txt >&2
waitline "^exported"
compare -metric AE dropped.png ref.png null: 2>&1
echo " pixels differ"
closewindow "$wid"
waitexit $dz_pid
echo "status $?"
cat peer.txt
cat out.txt
cat err.txt
