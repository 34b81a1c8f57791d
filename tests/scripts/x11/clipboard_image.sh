# Pictures on the clipboard of a stack in an X window go to and come from
# the other clients as PNG files: the pixels of a paint selection copied
# are what xclip reads as image/png (the pixels the engine exports); a
# picture that xclip offers is an image on the clipboard, and paste makes
# it an image of the card with the pixels the engine reads from the file.
# Another picture copied after one was read is what xclip reads next.
XVFB_SCREEN=1280x1024x24
. ./xserver.inc
cd "$DZ_TEST_WORK" || exit 2
convert -size 40x30 xc:'#3060c0' -fill '#f0d020' -draw 'rectangle 10,5 29,24' \
  -define png:color-type=2 pic.png || exit 77
convert -size 20x10 xc:'#20a040' -fill '#ffffff' -draw 'point 3,4' \
  -define png:color-type=2 other.png
cat > build.dz <<'DZ'
on startUp
  create stack "Pictures"
  set the rect of stack "Pictures" to 100,100,400,300
  set the script of stack "Pictures" to url "file:stack.txt"
  save stack "Pictures" as "pictures.stk"
end startUp
DZ
cat > stack.txt <<'DZ'
on openStack
  send "ready" to me in 20 milliseconds
end openStack
on ready
  create image "pic"
  set the text of image "pic" to url "binfile:pic.png"
  set the topLeft of image "pic" to 0,0
  export image "pic" to file "own.png" as PNG
  set the grid to false
  choose select tool
  drag from 10,5 to 30,15
  copy
  choose browse tool
  put "selection copied:" && the clipboard
end ready
global clicks
on mouseUp
  add 1 to clicks
  if clicks = 1 then
    set the clipboardData["image"] to url "binfile:other.png"
    put "copied other"
    exit mouseUp
  end if
  put "the clipboard:" && the clipboard
  delete image "pic"
  paste
  put "pasted:" && the number of images && "image of" && the width of image 1 && "by" && the height of image 1
  export image 1 to file "pasted.png" as PNG
  set the text of image 1 to url "binfile:other.png"
  export image 1 to file "ref.png" as PNG
  put "exported"
end mouseUp
on closeStack
  put "closeStack"
end closeStack
DZ
timeout 60 dz build.dz >/dev/null
dz pictures.stk >out.txt 2>err.txt &
dz_pid=$!
waitline "^selection copied"
wid=$(findwindow "^Pictures") || exit 1
echo "targets: $(timeout 60 xclip -selection clipboard -t TARGETS -o | sort | tr '\n' ' ')"
timeout 60 xclip -selection clipboard -t image/png -o > got-selection.png
convert own.png -crop 21x11+10+5 +repage part.png
compare -metric AE got-selection.png part.png null: 2>&1
echo " pixels differ (selection)"
timeout 60 xdotool mousemove --window "$wid" 210 150 click 1
waitline "^copied other"
timeout 60 xclip -selection clipboard -t image/png -o > got-other.png
copyin clipboard -t image/png <other.png
timeout 60 xdotool mousemove --window "$wid" 210 150 click 1
waitline "^exported"
compare -metric AE pasted.png ref.png null: 2>&1
echo " pixels differ (pasted)"
compare -metric AE got-other.png ref.png null: 2>&1
echo " pixels differ (copied after)"
closewindow "$wid"
waitexit $dz_pid
echo "status $?"
cat out.txt
cat err.txt
