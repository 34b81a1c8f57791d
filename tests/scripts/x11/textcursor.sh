# The pointer over text under X: the I-beam over an editable field's text
# under the browse tool, the arrow over the selected text of the field
# with the focus (it can be dragged away), and the browse cursor over the
# card, over a locked field and its links, and over an editable field
# under the pointer tool or once it is locked; a cursor a script sets
# wins over all of them.
# The server's cursor is read through XFixes and named by comparing it
# with the server's own font cursors.
. ./xserver.inc
cd "$DZ_TEST_WORK" || exit 2
if ! /usr/bin/python3 -c "import Xlib.ext.xfixes" 2>/dev/null; then
  echo "skipped: python3-xlib is not installed (tools/setup.sh installs it)" >&2
  exit 77
fi
cat > build.dz <<'DZ'
on startUp
  create stack "Text Cursor"
  set the rect of stack "Text Cursor" to 100,100,420,300
  set the defaultStack to "Text Cursor"
  create field "edit"
  set the rect of field "edit" to 20,20,300,60
  put "alpha beta gamma" into field "edit"
  create field "locked"
  set the rect of field "locked" to 20,80,300,120
  put "plain link" into field "locked"
  set the lockText of field "locked" to true
  set the textStyle of word 2 of field "locked" to "link"
  set the script of stack "Text Cursor" to url "file:stack.txt"
  save stack "Text Cursor" as "cursor.stk"
end startUp
DZ
cat > stack.txt <<'DZ'
on openStack
  send "ready" to me in 20 milliseconds
end openStack
on ready
  put "ready"
end ready
on keyDown k
  switch k
  case "p"
    choose pointer tool
    break
  case "b"
    choose browse tool
    break
  case "s"
    select word 2 of field "edit"
    break
  case "l"
    set the lockText of field "edit" to true
    break
  case "c"
    set the lockCursor to true
    set the cursor to cross
    break
  end switch
  put "done" && k
end keyDown
DZ
timeout 60 dz build.dz >/dev/null
dz cursor.stk >out.txt 2>err.txt &
dz_pid=$!
waitline "^ready"
wid=$(findwindow "^Text Cursor") || exit 1
# The server's own font cursors, made through Xlib as the engine makes
# them, read back through XFixes: the names the readings are given.
timeout 60 /usr/bin/python3 - <<'PY'
import ctypes, json, time
from Xlib import display
x = ctypes.CDLL("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XDefaultRootWindow.restype = ctypes.c_ulong
x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x.XCreateSimpleWindow.restype = ctypes.c_ulong
x.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                  ctypes.c_uint, ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_ulong]
x.XCreateFontCursor.restype = ctypes.c_ulong
x.XCreateFontCursor.argtypes = [ctypes.c_void_p, ctypes.c_uint]
x.XDefineCursor.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong]
x.XMapRaised.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x.XWarpPointer.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                           ctypes.c_uint, ctypes.c_uint, ctypes.c_int, ctypes.c_int]
x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
x.XDestroyWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
dpy = x.XOpenDisplay(None)
w = x.XCreateSimpleWindow(dpy, x.XDefaultRootWindow(dpy), 0, 0, 60, 60, 0, 0, 0)
x.XMapRaised(dpy, w)
d = display.Display()
d.xfixes_query_version()
refs = {}
for name, shape in (("arrow", 68), ("I-beam", 152), ("crosshair", 34)):
    x.XDefineCursor(dpy, w, x.XCreateFontCursor(dpy, shape))
    x.XWarpPointer(dpy, 0, w, 0, 0, 0, 0, 30, 30)
    x.XSync(dpy, 0)
    time.sleep(0.2)
    c = d.xfixes_get_cursor_image(d.screen().root)
    refs[name] = [c.width, c.height, c.xhot, c.yhot, list(c.cursor_image)]
x.XDestroyWindow(dpy, w)
x.XSync(dpy, 0)
json.dump(refs, open("refs.json", "w"))
PY
# The pointer moved to a point of the window, and the cursor shown there.
cursorat() {
  timeout 60 xdotool mousemove --window "$wid" "$2" "$3"
  sleep 0.3
  timeout 60 /usr/bin/python3 - "$1" <<'PY'
import json, sys
from Xlib import display
d = display.Display()
d.xfixes_query_version()
c = d.xfixes_get_cursor_image(d.screen().root)
seen = [c.width, c.height, c.xhot, c.yhot, list(c.cursor_image)]
names = [n for n, r in json.load(open("refs.json")).items() if r == seen]
print(sys.argv[1] + ":", names[0] if names else "another cursor")
PY
}
step() {
  timeout 60 xdotool key --window "$wid" "$1"
  waitline "^done $1"
}
cursorat card 160 150
cursorat "editable text" 60 40
cursorat "locked text" 40 100
cursorat "a link" 120 100
cursorat "editable text again" 200 40
step s
cursorat "selected text" 80 40
cursorat "text beside the selection" 40 40
step p
cursorat "pointer tool over text" 60 40
step b
cursorat "browse tool over text" 60 40
step l
cursorat "the text locked under it" 61 40
step c
cursorat "script cursor over text" 62 40
closewindow "$wid"
waitexit $dz_pid
echo "status $?"
cat out.txt
cat err.txt
