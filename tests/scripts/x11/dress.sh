# What a stack asks of its window reaches the window manager as the X
# properties it reads: explicit decorations as Motif hints (a frameless
# window for decorations without title, menu or boxes, none at all for
# "default"), the size limits (a fixed size when not resizable) as the
# normal hints, the blend level as the window's opacity, a sheet's owner
# as WM_TRANSIENT_FOR; windowShape outlines the window by the opaque
# pixels of an image (a SHAPE bounding region).
. ./xserver.inc
cd "$DZ_TEST_WORK" || exit 2
if ! command -v xprop >/dev/null 2>&1; then
  echo "skipped: xprop is not installed (tools/setup.sh installs x11-utils)" >&2
  exit 77
fi
# An opaque ellipse on a transparent ground, 120 x 80.
convert -size 120x80 xc:none -fill '#3070c0' -draw 'ellipse 60,40 60,40 0,360' \
  shape.png
cat > build.dz <<'DZ'
on startUp
  create stack "Dressed"
  set the rect of stack "Dressed" to 100,100,400,300
  set the decorations of stack "Dressed" to "title,close"
  set the resizable of stack "Dressed" to false
  set the blendLevel of stack "Dressed" to 50
  set the script of stack "Dressed" to url "file:stack.txt"
  create stack "Limits"
  set the rect of stack "Limits" to 450,100,650,300
  set the minWidth of stack "Limits" to 150
  set the maxHeight of stack "Limits" to 500
  create stack "Shaped"
  set the rect of stack "Shaped" to 100,400,300,550
  set the defaultStack to "Shaped"
  create image "Outline"
  set the text of image "Outline" to url "binfile:shape.png"
  set the windowShape of stack "Shaped" to the id of image "Outline"
  create stack "Sheet"
  set the rect of stack "Sheet" to 0,0,200,100
  save stack "Dressed" as "dressed.stk"
  save stack "Limits" as "limits.stk"
  save stack "Shaped" as "shaped.stk"
  save stack "Sheet" as "sheet.stk"
end startUp
DZ
cat > stack.txt <<'DZ'
on openStack
  go stack "limits.stk"
  go stack "shaped.stk"
  set the defaultStack to "Dressed"
  send "ready" to me in 20 milliseconds
end openStack
on ready
  put "ready" && the decorations of me && the windowShape of stack "Shaped"
  sheet stack "sheet.stk"
  send "done" to me in 20 milliseconds
end ready
on done
  set the decorations of me to "default"
  set the blendLevel of me to 0
  set the resizable of me to true
  set the windowShape of stack "Shaped" to 0
  send "redone" to me in 20 milliseconds
end done
on redone
  put "redone"
end redone
DZ
timeout 60 dz build.dz >/dev/null
dz dressed.stk >out.txt 2>err.txt &
dz_pid=$!
waitline "^ready"
# The sheet opens after ready: wait for its window.
findwindow "^Sheet" >/dev/null || { echo "no sheet"; exit 1; }
props() {
  timeout 60 xprop -id "$1" _MOTIF_WM_HINTS _NET_WM_WINDOW_OPACITY WM_TRANSIENT_FOR \
    _NET_WM_WINDOW_TYPE WM_NORMAL_HINTS | sed 's/window id # 0x[0-9a-f]*/a window/'
}
dressed=$(findwindow "^Dressed") || exit 1
echo "-- Dressed"; props "$dressed"
echo "-- Limits"; props "$(timeout 60 xdotool search --name "^Limits")"
echo "-- Sheet"; props "$(timeout 60 xdotool search --name "^Sheet")"
shaped=$(findwindow "^Shaped") || exit 1
echo "-- Shaped"
timeout 60 xwininfo -shape -id "$shaped" | grep -i "window shape"
closewindow "$(timeout 60 xdotool search --name "^Sheet")"
waitline "^redone"
echo "-- Dressed again"; props "$dressed"
echo "-- Shaped again"
timeout 60 xwininfo -shape -id "$shaped" | grep -i "window shape"
for name in Limits Shaped Dressed; do
  closewindow "$(timeout 60 xdotool search --name "^$name")"
done
waitexit $dz_pid
echo "status $?"
cat out.txt
cat err.txt
