# An image shows another's pixmap by its id (imagePixmapId, maskPixmapId)
# until it is given back; a closed image or an id that names no pixmap of
# the right depth is refused. Snapshots of a window by its id, whole or a
# rectangle of it, are the pixels the window shows (the display's
# DZSNAPSHOTS hook), compared by ImageMagick.
cd "$DZ_TEST_WORK" || exit 2
mkdir shots
cat > s.dz <<'DZ'
on startUp
  create stack "ids"
  set the rect of stack "ids" to 100,100,220,180
  go stack "ids"
  set the backgroundColor of this card to "#d0e0f0"
  create image "a"
  set the rect of image "a" to 10,10,30,30
  put empty into d
  repeat with y = 0 to 19
    repeat with x = 0 to 19
      put numToChar(0) & numToChar(x * 12) & numToChar(y * 12) & numToChar(90) after d
    end repeat
  end repeat
  set the imageData of image "a" to d
  put empty into m
  repeat with y = 0 to 19
    repeat with x = 0 to 19
      if x > y then put numToChar(255) after m else put numToChar(0) after m
    end repeat
  end repeat
  set the maskData of image "a" to m
  create image "b"
  set the rect of image "b" to 50,10,60,20
  wait 0 ticks
  set the imagePixmapId of image "b" to the imagePixmapId of image "a"
  put "shown:" && the result && the width of image "b" && the height of image "b"
  set the maskPixmapId of image "b" to the maskPixmapId of image "a"
  put "mask:" && (the maskData of image "b" = the maskData of image "a") \
      && (the imageData of image "b" = the imageData of image "a")
  wait 0 ticks
  try
    set the imagePixmapId of image "b" to the maskPixmapId of image "a"
  catch e
    put "mask as picture:" && item 1 of line 1 of e
  end try
  try
    set the imagePixmapId of image "b" to 99999
  catch e
    put "no such pixmap:" && item 1 of line 1 of e
  end try
  set the imagePixmapId of image "b" to empty
  put "given back:" && (the imagePixmapId of image "b" <> the imagePixmapId of image "a")
  put the windowId of this stack into w
  import snapshot from window w
  put "window:" && the width of last image && the height of last image
  delete last image
  export snapshot from rect "5,5,45,35" of window w to file "part.ppm"
  put "part:" && the result
  try
    import snapshot from window "none"
  catch e
    put "bad window:" && item 1 of line 1 of e
  end try
  close stack "ids"
end startUp
DZ
DZSNAPSHOTS=shots dz s.dz
echo "status $?"
last=$(ls shots | sort -t- -k2 -n | tail -n 1)
convert "shots/$last" -crop 40x30+5+5 +repage window-part.png
compare -metric AE window-part.png part.ppm null: 2>&1
echo " pixels differ (window rectangle)"
# the second picture the window showed: image "b" drawn from image "a"'s
# pixmaps, the same pixels as "a" beside it
convert shots/window1-2.png -crop 20x20+10+10 +repage a.png
convert shots/window1-2.png -crop 20x20+50+10 +repage b.png
compare -metric AE a.png b.png null: 2>&1
echo " pixels differ (image b shows image a)"
