# Styled text travels between fields by the keys of the clipboard: a
# selection made with shift and the arrows is copied (command-C) and pasted
# (command-V) into another field with its styles; the clipboardData gives
# it as plain text, HTML and (only for two-byte text) Unicode, and its keys
# name "text"; cut (command-X) takes the text out; undo (command-Z) takes a
# paste back out and puts it in again. A selection over two lines (shift
# with Down and End) travels as two paragraphs. Characters an input method
# composed travel as Unicode.
cd "$DZ_TEST_WORK" || exit 2
cat > c.dz <<'DZ'
on startUp
  create stack "w"
  set the rect of stack "w" to 100,50,500,350
  start using stack "script"
  go stack "w"
  create field "a"
  set the rect of field "a" to 20,20,220,120
  set the htmlText of field "a" to "<p><b>Bold</b> and <i>it</i></p><p>second</p>"
  create field "b"
  set the rect of field "b" to 20,150,220,250
  put "[]" into field "b"
  create field "c"
  set the rect of field "c" to 240,20,380,120
end startUp
on keyUp k
  if the commandKey is up then pass keyUp
  put k & ":" && "a=" & replaceText(field "a", return, "|") && "b=" & replaceText(field "b", return, "|") && "c=" & field "c"
  if k is "c" or k is "x" then
    put "  keys:" && the keys of the clipboardData && "clipboard:" && the clipboard
    put "  text:" && replaceText(the clipboardData["text"], return, "|")
    put "  html:" && replaceText(the clipboardData["html"], return, "|")
    put "  unicode:" && the length of the clipboardData["unicode"]
  end if
  if k is "v" or k is "z" then put "  b html:" && replaceText(the htmlText of field "b", return, "|")
end keyUp
on closeStackRequest
  put "unicode of c:" && (the clipboardData["unicode"] is the unicodeText of field "c") && the length of field "c"
  pass closeStackRequest
end closeStackRequest
DZ
cat > ev.txt <<'EOF'
click 130 80
key 0xff50 command
key right shift
key right shift
key right shift
key right shift
key right shift
key right shift
key right shift
key right shift
key c command
click 130 200
key 0xff50 command
key right
key v command
key z command
key z command
key left shift
key left shift
key left shift
key x command
key v command
click 130 80
key 0xff50 command
key down shift
key 0xff57 shift
key c command
click 130 200
key 0xff57 command
key v command
key z command
click 400 80
compose 日本
key left shift
key left shift
key c command
close
EOF
DZEVENTS=ev.txt timeout 120 dz c.dz
echo "status $?"
