# An animated GIF made by ImageMagick (four frames, the later ones smaller
# than the screen with transparent pixels, as its optimiser makes them)
# plays while its card is shown: its frames advance on its own timer. Its
# frames are there as soon as it is imported, and again when its card
# comes back.
# currentFrame shows the frame asked for; a step past either end wraps, or
# turns back with palindromeFrames, and counts repeatCount down. The frames
# shown are ImageMagick's own composed frames, and the card with frames 1
# and 3 side by side is the reviewed picture. A frame of the GIF suite
# that restores the previous picture and leaves pixels transparent shows
# its expected frame over the card.
cd "$DZ_TEST_WORK" || exit 2
here=$OLDPWD
suite=$here/../../data/gif/animated_transparent_frame_restoreprev_loop
cp "$suite.gif" restoreprev.gif
convert -size 60x40 -delay 5 \
  \( xc:'#3060c0' -fill '#f0d020' -draw 'circle 10,20 10,30' \) \
  \( xc:'#3060c0' -fill '#f0d020' -draw 'circle 25,20 25,30' \) \
  \( xc:'#3060c0' -fill '#f0d020' -draw 'circle 40,20 40,30' \
     -fill '#c02020' -draw 'rectangle 0,0 8,8' \) \
  \( xc:'#3060c0' -fill '#f0d020' -draw 'circle 50,20 50,30' \) \
  -layers Optimize anim.gif || exit 77
convert anim.gif -coalesce frame-%d.png
cat > s.dz <<'DZ'
on startUp
  create stack "anim"
  set the rect of stack "anim" to 100,100,260,160
  go stack "anim"
  set the backgroundColor of this card to "#ffffff"
  import gif from file "anim.gif"
  set the name of last image to "a"
  set the rect of image "a" to 10,10,70,50
  import gif from file "anim.gif"
  set the name of last image to "b"
  set the rect of image "b" to 90,10,150,50
  put "imported:" && the frameCount of image "a" && the currentFrame of image "a"
  set the currentFrame of image "b" to 3
  put "before drawing:" && the currentFrame of image "b"
  set the currentFrame of image "b" to 1
  wait 0 ticks
  put "shown:" && the frameCount of image "a" && the currentFrame of image "a" \
      && the repeatCount of image "a"
  -- the timer moves it on: 50 ms a frame
  put the milliseconds + 5000 into giveup
  repeat until the currentFrame of image "a" > 1 or the milliseconds > giveup
    wait 10 milliseconds
  end repeat
  put "advanced:" && (the currentFrame of image "a" > 1)
  -- a count of 0 stops it where it is
  set the repeatCount of image "b" to 0
  set the repeatCount of image "a" to 0
  put the currentFrame of image "a" into stopped
  wait 200 milliseconds
  put "stopped:" && (the currentFrame of image "a" = stopped)
  repeat with k = 1 to 4
    set the currentFrame of image "a" to k
    wait 0 ticks
    export snapshot from rect "10,10,70,50" of this card to file ("shown-" & k & ".png") as png
  end repeat
  -- steps past the ends
  set the repeatCount of image "b" to -1
  set the currentFrame of image "b" to 4
  set the currentFrame of image "b" to 5
  put "wrapped:" && the currentFrame of image "b"
  set the currentFrame of image "b" to 0
  put "back:" && the currentFrame of image "b"
  set the palindromeFrames of image "b" to true
  set the repeatCount of image "b" to 2
  set the currentFrame of image "b" to 4
  set the currentFrame of image "b" to 5
  put "turned:" && the currentFrame of image "b" && the repeatCount of image "b"
  set the currentFrame of image "b" to 0
  put "repeats spent:" && the currentFrame of image "b"
  set the currentFrame of image "b" to 2
  set the currentFrame of image "b" to 9
  put "no repeats left:" && the currentFrame of image "b"
  -- the picture: frame 1 and frame 3
  set the currentFrame of image "a" to 1
  set the currentFrame of image "b" to 3
  put "bad:" && the result
  try
    set the currentFrame of image "b" to "x"
  catch e
    put "error:" && item 1 of line 1 of e
  end try
  wait 0 ticks
  export snapshot from rect "0,0,160,60" of this card to file "card.png" as png
  delete image "a"
  delete image "b"
  set the rect of this stack to 100,100,220,220
  import gif from file "restoreprev.gif"
  set the rect of last image to 10,10,110,110
  repeat with k = 1 to 4
    set the currentFrame of last image to k
    wait 0 ticks
    export snapshot from rect "10,10,110,110" of this card to file ("suite-" & k & ".png") as png
  end repeat
  -- the frames are there again as soon as the card is back
  create card
  go card 1
  put "back:" && the frameCount of last image
  set the currentFrame of last image to 3
  put "back at frame:" && the currentFrame of last image
  close stack "anim"
end startUp
DZ
dz s.dz
echo "status $?"
for k in 1 2 3 4; do
  compare -metric AE "shown-$k.png" "frame-$((k - 1)).png" null: 2>&1
  echo " pixels differ (frame $k)"
done
for k in 1 2 3 4; do
  convert "$suite-$((k - 1)).png" -background white -flatten expected.png
  compare -metric AE "suite-$k.png" expected.png null: 2>&1
  echo " pixels differ (suite frame $k)"
done
compare -metric AE "$here/animation.png" card.png null: 2>&1
echo " pixels differ (reviewed picture)"
[ -n "$DZ_KEEP_PICTURES" ] && cp card.png "$DZ_KEEP_PICTURES/animation.png"
exit 0
