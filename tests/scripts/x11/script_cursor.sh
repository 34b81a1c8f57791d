# The cursor a handler sets shows over the window while the handler runs:
# setting the cursor, the defaultCursor, the tool and the brush, and
# lockCursor back to false, only show the cursor again; import is the
# command that shows the watch until the handler ends. Each step is a
# handler of its own that keeps running while the server's cursor (read
# through XFixes, named by comparing it with the server's font cursors) is
# looked at.
. ./xserver.inc
cd "$DZ_TEST_WORK" || exit 2
if ! /usr/bin/python3 -c "import ctypes; ctypes.CDLL('libXfixes.so.3')" 2>/dev/null; then
  echo "skipped: libXfixes is not installed" >&2
  exit 77
fi
cat > build.dz <<'DZ'
on startUp
  create stack "Script Cursor"
  set the rect of stack "Script Cursor" to 100,100,420,300
  set the defaultStack to "Script Cursor"
  create image "shape"
  set the rect of image "shape" to 10,10,18,18
  put empty into d
  repeat 64
    put numToChar(0) & numToChar(0) & numToChar(0) & numToChar(0) after d
  end repeat
  set the imageData of image "shape" to d
  hide image "shape"
  set the script of stack "Script Cursor" to url "file:stack.txt"
  save stack "Script Cursor" as "cursor.stk"
end startUp
DZ
cat > stack.txt <<'DZ'
on openStack
  send "ready" to me in 20 milliseconds
end openStack
on ready
  put "ready"
end ready
-- Says which step runs, then keeps the handler busy until the test has
-- looked at the cursor (it makes a file then), 20 seconds at most.
on busy what
  put what
  put the milliseconds + 20000 into t
  repeat until (there is a file ("looked " & what)) or the milliseconds > t
  end repeat
end busy
on keyDown k
  switch k
  case "c"
    set the cursor to cross
    busy "cursor set"
    break
  case "d"
    set the defaultCursor to iBeam
    busy "defaultCursor set"
    set the defaultCursor to arrow
    break
  case "l"
    set the lockCursor to true
    set the cursor to cross
    set the lockCursor to false
    busy "lockCursor cleared"
    break
  case "t"
    choose pointer tool
    busy "tool chosen"
    break
  case "b"
    choose brush tool
    set the brush to the id of image "shape"
    busy "brush set"
    choose browse tool
    break
  case "i"
    import snapshot from rect "0,0,4,4"
    busy "imported"
    break
  end switch
  put "done" && k
end keyDown
DZ
timeout 60 dz build.dz >/dev/null
dz cursor.stk >out.txt 2>err.txt &
dz_pid=$!
waitline "^ready"
wid=$(findwindow "^Script Cursor") || exit 1
# The cursor shown under the pointer, named after the server's font
# cursor that has its name, size and hot spot (the watch of a cursor
# theme has frames without a name).
cat > cursor.py <<'PY'
import ctypes, sys, time
x = ctypes.CDLL("libX11.so.6")
xf = ctypes.CDLL("libXfixes.so.3")
class Image(ctypes.Structure):
    _fields_ = [("x", ctypes.c_short), ("y", ctypes.c_short),
                ("width", ctypes.c_ushort), ("height", ctypes.c_ushort),
                ("xhot", ctypes.c_ushort), ("yhot", ctypes.c_ushort),
                ("serial", ctypes.c_ulong), ("pixels", ctypes.c_void_p),
                ("atom", ctypes.c_ulong), ("name", ctypes.c_char_p)]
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
xf.XFixesQueryVersion.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int),
                                  ctypes.POINTER(ctypes.c_int)]
xf.XFixesGetCursorImage.restype = ctypes.POINTER(Image)
xf.XFixesGetCursorImage.argtypes = [ctypes.c_void_p]
d = x.XOpenDisplay(None)
major, minor = ctypes.c_int(), ctypes.c_int()
xf.XFixesQueryVersion(d, ctypes.byref(major), ctypes.byref(minor))
def shown():
    c = xf.XFixesGetCursorImage(d).contents
    return (c.name.decode(), c.width, c.height, c.xhot, c.yhot)
if sys.argv[1] == "refs":
    w = x.XCreateSimpleWindow(d, x.XDefaultRootWindow(d), 0, 0, 60, 60, 0, 0, 0)
    x.XMapRaised(d, w)
    refs = []
    for name, shape in (("arrow", 68), ("I-beam", 152), ("crosshair", 34), ("watch", 150)):
        x.XDefineCursor(d, w, x.XCreateFontCursor(d, shape))
        x.XWarpPointer(d, 0, w, 0, 0, 0, 0, 30, 30)
        x.XSync(d, 0)
        time.sleep(0.2)
        refs.append((name,) + shown())
    x.XDestroyWindow(d, w)
    x.XSync(d, 0)
    open("refs.txt", "w").write(repr(refs))
else:
    seen = shown()
    names = [r[0] for r in eval(open("refs.txt").read()) if r[1:] == seen]
    print(sys.argv[1] + ":", names[0] if names else "another cursor")
PY
timeout 60 /usr/bin/python3 cursor.py refs
timeout 60 xdotool mousemove --window "$wid" 160 100
# A step run by a key, and the cursor shown while its handler runs.
step() {
  timeout 60 xdotool key --window "$wid" "$1"
  waitline "^$2"
  sleep 0.5
  timeout 60 /usr/bin/python3 cursor.py "$2"
  : > "looked $2"
  waitline "^done $1"
}
step c "cursor set"
step d "defaultCursor set"
step l "lockCursor cleared"
step t "tool chosen"
step b "brush set"
step i "imported"
closewindow "$wid"
waitexit $dz_pid
echo "status $?"
cat out.txt
cat err.txt
