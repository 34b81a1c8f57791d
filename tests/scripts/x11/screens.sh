# On a server of two monitors (Xinerama; Xvfb puts both at the origin),
# screenRects lists both, the first the main one, and screenRect is the
# main one's.
XVFB_MONITORS="800x600x24 640x480x24"
. ./xserver.inc
cd "$DZ_TEST_WORK" || exit 2
cat > build.dz <<'DZ'
on startUp
  create stack "Screens"
  set the rect of stack "Screens" to 100,100,300,200
  set the script of stack "Screens" to url "file:stack.txt"
  save stack "Screens" as "screens.stk"
end startUp
DZ
cat > stack.txt <<'DZ'
on openStack
  put "screenRect" && the screenRect
  put "screenRects" && the screenRects
  close me
end openStack
DZ
timeout 60 dz build.dz >/dev/null
timeout 60 dz screens.stk
echo "status $?"
