# Characters typed through a keyboard mapping that changes while typing go
# into the field: an input tool binds a spare key to each character, the
# engine hears the change, then the tool presses the key and frees it
# again at once, before the engine has looked the key up (as xdotool does
# for "café 日本", which the server's keyboard lacks). Each key is read
# against the mapping it was sent with; with the input method and without.
# However slow the machine, the tool waits until the engine has read all it
# sent (a pointer move after it comes back as a mouseMove) after each
# binding, before it presses the key, and after each key, before it binds
# the spare key to the next character: an engine that looks a key up only
# once the key means another character has no way to know the one it had.
. ./xserver.inc
cd "$DZ_TEST_WORK" || exit 2
cat > build.dz <<'DZ'
on startUp
  create stack "Remap Test"
  set the rect of stack "Remap Test" to 200,150,600,350
  set the defaultStack to "Remap Test"
  create field "Entry"
  set the rect of field "Entry" to 20,20,380,60
  set the script of stack "Remap Test" to url "file:stack.txt"
  save stack "Remap Test" as "remap.stk"
end startUp
DZ
cat > stack.txt <<'DZ'
on openStack
  select after text of field "Entry"
  send "ready" to me in 20 milliseconds
end openStack
on ready
  put "ready"
end ready
on mouseMove x
  put "moved" && x
end mouseMove
on closeStack
  put uniDecode(the unicodeText of field "Entry", "UTF8") into url "binfile:typed.txt"
end closeStack
DZ
cat > remaptype.py <<'PY'
import ctypes, sys, time
x = ctypes.CDLL("libX11.so.6")
xt = ctypes.CDLL("libXtst.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XDisplayKeycodes.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int),
                               ctypes.POINTER(ctypes.c_int)]
x.XGetKeyboardMapping.restype = ctypes.POINTER(ctypes.c_ulong)
x.XGetKeyboardMapping.argtypes = [ctypes.c_void_p, ctypes.c_ubyte, ctypes.c_int,
                                  ctypes.POINTER(ctypes.c_int)]
x.XChangeKeyboardMapping.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int,
                                     ctypes.POINTER(ctypes.c_ulong), ctypes.c_int]
x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
x.XWarpPointer.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong,
                           ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                           ctypes.c_uint, ctypes.c_int, ctypes.c_int]
xt.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int,
                                 ctypes.c_ulong]
d = x.XOpenDisplay(None)
lo, hi = ctypes.c_int(), ctypes.c_int()
x.XDisplayKeycodes(d, ctypes.byref(lo), ctypes.byref(hi))
per = ctypes.c_int()
n = hi.value - lo.value + 1
table = x.XGetKeyboardMapping(d, lo.value, n, ctypes.byref(per))
spare = [lo.value + i for i in range(n)
         if all(table[i * per.value + j] == 0 for j in range(per.value))][-1]
window = int(sys.argv[2])
def bind(sym):
    syms = (ctypes.c_ulong * 1)(sym)
    x.XChangeKeyboardMapping(d, spare, 1, syms, 1)
# The engine has read every event before a pointer move once it says
# "moved" with the move's place.
def heard(h):
    x.XWarpPointer(d, 0, window, 0, 0, 0, 0, h, 40)
    x.XSync(d, 0)
    until = time.time() + 60
    while ("moved %d\n" % h) not in open("out.txt").read():
        if time.time() > until:
            sys.exit("the engine did not hear the move to %d" % h)
        time.sleep(0.02)
for i, ch in enumerate(sys.argv[1]):
    cp = ord(ch)
    bind(cp if cp < 0x100 else 0x1000000 + cp)
    heard(100 + i)
    xt.XTestFakeKeyEvent(d, spare, 1, 0)
    xt.XTestFakeKeyEvent(d, spare, 0, 0)
    bind(0)
    heard(200 + i)
PY
timeout 60 dz build.dz >/dev/null
for way in typed typed-noxim; do
  rm -f typed.txt out.txt
  xim=0
  [ "$way" = typed-noxim ] && xim=1
  DZNOXIM=$xim dz remap.stk >out.txt 2>err.txt &
  dz_pid=$!
  waitline "^ready"
  wid=$(findwindow "^Remap Test") || exit 1
  timeout 60 xdotool mousemove --window "$wid" 300 40 click 1
  timeout 120 python3 remaptype.py "café 日本" "$wid" || exit 1
  closewindow "$wid"
  waitexit $dz_pid
  echo "$way: status $?"
  cat err.txt
  echo "unicodeText as UTF-8: $(cat typed.txt)"
done
