# Links in a locked field: text in the link style is a link as a whole for
# the mouse and click functions; a click on one sends mouseDown, then on
# release linkClicked with its linkText (or its text when it has none),
# and a handler that passes linkClicked lets mouseUp follow; moving off the
# link before the release sends mouseUp instead and leaves it unvisited.
# The reviewed picture shows the clicked links in the visited colour.
cd "$DZ_TEST_WORK" || exit 2
here=$OLDPWD
mkdir shots
cat > k.dz <<'DZ'
global gLast
on startUp
  create stack "w"
  set the rect of stack "w" to 100,50,500,350
  start using stack "script"
  go stack "w"
  create field "k"
  set the rect of field "k" to 20,20,380,60
  put "see the docs here or there" into field "k"
  set the textStyle of char 9 to 12 of field "k" to "link"
  set the linkText of char 9 to 12 of field "k" to "manual"
  set the textStyle of char 22 to 26 of field "k" to "link"
  set the textStyle of char 14 to 17 of field "k" to "link"
  set the lockText of field "k" to true
end startUp
on mouseMove
  if the mouseText is not gLast then
    put the mouseText into gLast
    put "mouseText [" & gLast & "]" && the mouseChunk
  end if
end mouseMove
on mouseDown
  put "mouseDown" && the short name of the target
end mouseDown
on mouseUp
  put "mouseUp" && the short name of the target
end mouseUp
on linkClicked t
  put "linkClicked" && t && "clickText [" & the clickText & "]" && the clickChunk
  if t is "there" then pass linkClicked
end linkClicked
DZ
cat > ev.txt <<'EOF'
move 195 80
click 195 80
wait 400
move 285 80
press
move 250 80
release
wait 400
click 285 80
wait 400
close
EOF
DZSNAPSHOTS=shots DZEVENTS=ev.txt timeout 120 dz k.dz
echo "status $?"
last=$(ls shots | sort -V | tail -1)
compare -metric AE "$here/links.png" "shots/$last" null: 2>&1
echo
[ -n "$DZ_KEEP_PICTURES" ] && cp "shots/$last" "$DZ_KEEP_PICTURES/links.png"
exit 0
