# The lasso and the text tool driven as a user would. The lasso outlines a
# triangle of a striped picture with the pointer (injected presses and
# moves) and drags it away: only the pixels inside the outline move,
# leaving transparent white. The text tool paints typed text in the
# image's textFont, textSize and textStyle with the pen colour, on two
# lines, Backspace taking back a character; undo takes back a whole text.
# The window's pixels are compared with the reviewed picture.
cd "$DZ_TEST_WORK" || exit 2
here=$OLDPWD
mkdir shots
cat > s.dz <<'DZ'
-- "r,g,b" of a pixel of an image, or "clear" where it is transparent.
function pixel n, x, y
  put the width of image n into w
  if charToNum(char y * w + x + 1 of the alphaData of image n) is 0 then return "clear"
  put the imageData of image n into d
  put 4 * (y * w + x) into k
  return charToNum(char k + 2 of d) & "," & charToNum(char k + 3 of d) & "," & charToNum(char k + 4 of d)
end pixel

function stripes w, h
  put empty into d
  repeat with y = 0 to h - 1
    repeat with x = 0 to w - 1
      if (x div 6) mod 2 is 0 then put numToChar(0) & numToChar(40) & numToChar(120) & numToChar(220) after d
      else put numToChar(0) & numToChar(250) & numToChar(200) & numToChar(40) after d
    end repeat
  end repeat
  return d
end stripes

-- The opaque pixels of an image.
function solidCount n
  put 0 into c
  repeat for each char b in the alphaData of image n
    if b is not numToChar(0) then add 1 to c
  end repeat
  return c
end solidCount

on startUp
  create stack "lt"
  set the rect of stack "lt" to 100,100,420,340
  start using stack "script"
  go stack "lt"
  set the backgroundColor of this card to "#d8d8d8"
  create image "s"
  set the rect of image "s" to 10,10,150,110
  set the imageData of image "s" to stripes(140, 100)
  put "before: 40,30 is" && pixel("s", 40, 30) && "and 15,60 is" && pixel("s", 15, 60)
  set the grid to false
  choose lasso tool
end startUp

-- The pointer's lasso is done: check it, then type text. The keys typed
-- then pass.
on keyDown
  global gTyping
  if gTyping then pass keyDown
  put true into gTyping
  put "lassoed and moved 66 right: 40,30 is" && pixel("s", 40, 30) && "and 15,60 is" && pixel("s", 15, 60)
  put "106,30 is" && pixel("s", 106, 30) && "(was 40,30); inside its box but outside the outline 80,55 is" && pixel("s", 80, 55)

  create image "t"
  set the rect of image "t" to 160,10,310,110
  set the textFont of image "t" to "Helvetica"
  set the textSize of image "t" to 20
  set the textStyle of image "t" to "bold"
  set the penColor to "#a00000"
  choose text tool
  click at 166,16
  type "Paint!"
  put "one line:" && (solidCount("t") > 0)
  put solidCount("t") into oneline
  type numToChar(8)
  put "Backspace takes back a character:" && (solidCount("t") < oneline)
  type "ed" & return & "text"
  put "two lines:" && (solidCount("t") > oneline)
  create image "u"
  set the rect of image "u" to 160,120,310,220
  set the textFont of image "u" to "Times"
  set the textSize of image "u" to 16
  set the textStyle of image "u" to "italic"
  set the penColor to "#004080"
  choose text tool
  click at 166,126
  type "italic 16"
  put solidCount("u") into firstText
  click at 166,170
  type "undone"
  choose browse tool
  put "a second text:" && (solidCount("u") > firstText)
  undo
  put "undo takes back the second text only:" && (solidCount("u") = firstText)
  -- a click shows the window as it is now
  click at 300,230
  close stack "lt"
end keyDown
DZ
cat > ev.txt <<'EV'
move 120 120
press 1
move 145 120
move 170 120
move 157 145
move 145 170
move 132 145
move 121 121
release 1
move 145 135
press 1
move 178 135
move 211 135
release 1
click 240 205
type z
EV
DZEVENTS=ev.txt DZSNAPSHOTS=shots timeout 60 dz s.dz
echo "status $?"
last=shots/$(ls shots | sort -V | tail -1)
compare -metric AE "$here/lasso_text.png" "$last" null: 2>&1
echo
[ -n "$DZ_KEEP_PICTURES" ] && cp "$last" "$DZ_KEEP_PICTURES/lasso_text.png"
exit 0
