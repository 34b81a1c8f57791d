# A button whose icon is an animated GIF moves with it: the image, hidden
# on another card, goes on stepping its frames while a button shows it,
# and each frame it steps to redraws the button (every redraw of the
# window is written to shots/). A frame set by a script shows at once. A
# button deleted while the animation runs leaves the image's users, and
# an image deleted while a button shows it leaves the button without an
# icon. The window with frame 3 shown is the reviewed picture; the icon's
# pixels are ImageMagick's frames 1 and 3.
cd "$DZ_TEST_WORK" || exit 2
here=$OLDPWD
convert -size 24x24 -delay 5 xc:'#d03030' \
  \( xc:'#30a030' -fill '#ffffff' -draw 'rectangle 2,2 9,9' \) \
  \( xc:'#3030d0' -fill '#ffffff' -draw 'rectangle 6,6 17,17' \) \
  \( xc:'#e0c020' -fill '#000000' -draw 'rectangle 14,14 21,21' \) \
  -loop 0 spin.gif || exit 77
convert spin.gif -coalesce frame-%d.png
mkdir shots
cat > s.dz <<'EOF'
on startUp
  create stack "spinner"
  set the rect of stack "spinner" to 100,100,240,170
  go stack "spinner"
  set the backgroundColor of this card to "#e0e0e0"
  create card
  import gif from file "spin.gif"
  set the name of last image to "spin"
  hide image "spin"
  go card 1
  create button "b"
  set the rect of button "b" to 10,10,60,60
  set the showName of button "b" to false
  set the icon of button "b" to "spin"
  create button "c"
  set the rect of button "c" to 80,10,130,60
  set the showName of button "c" to false
  set the icon of button "c" to "spin"
  wait 0 ticks
  put shots() into drawn
  put the milliseconds + 5000 into giveup
  repeat until the currentFrame of image "spin" of card 2 = 3 or the milliseconds > giveup
    wait 5 milliseconds
  end repeat
  put "advanced:" && (the currentFrame of image "spin" of card 2 = 3)
  put "redrawn:" && (shots() > drawn)
  -- a button that goes leaves the users; the frames go on
  delete button "c"
  put the currentFrame of image "spin" of card 2 into was
  put the milliseconds + 5000 into giveup
  repeat until the currentFrame of image "spin" of card 2 <> was or the milliseconds > giveup
    wait 5 milliseconds
  end repeat
  put "still advancing:" && (the currentFrame of image "spin" of card 2 <> was)
  set the repeatCount of image "spin" of card 2 to 0
  set the currentFrame of image "spin" of card 2 to 1
  wait 0 ticks
  keep "frame1.png"
  set the currentFrame of image "spin" of card 2 to 3
  wait 0 ticks
  keep "frame3.png"
  -- the image goes: the button shows no icon
  delete image "spin" of card 2
  wait 0 ticks
  export snapshot from rect "10,10,60,60" of this card to file "gone.png" as png
  put "icon kept:" && the icon of button "b"
  close stack "spinner"
end startUp

-- How many redraws of the window were written.
function shots
  return the number of lines of shotfiles()
end shots

function shotfiles
  put the defaultFolder into here
  set the defaultFolder to "shots"
  put the files into f
  set the defaultFolder to here
  return f
end shotfiles

-- The latest redraw of the window, kept as the file.
on keep f
  put 0 into newest
  repeat for each line n in shotfiles()
    set the itemDelimiter to "-"
    put item 2 of n into k
    delete char -4 to -1 of k
    put max(newest, k) into newest
  end repeat
  put url ("binfile:shots/window1-" & newest & ".png") into url ("binfile:" & f)
end keep
EOF
DZSNAPSHOTS=shots dz s.dz
echo "status $?"
for k in 1 3; do
  convert "frame$k.png" -crop 24x24+23+23 +repage icon.png
  compare -metric AE icon.png "frame-$((k - 1)).png" null: 2>&1
  echo " pixels differ (frame $k)"
done
convert gone.png -format '%k colours without the icon\n' info:
compare -metric AE "$here/animatedicon.png" frame3.png null: 2>&1
echo " pixels differ (reviewed picture)"
[ -n "$DZ_KEEP_PICTURES" ] && cp frame3.png "$DZ_KEEP_PICTURES/animatedicon.png"
exit 0
