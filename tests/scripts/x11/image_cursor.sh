# A cursor set to an image's id shows that image's picture over the
# window: the server's cursor (read through XFixes) is 16 x 16 with the
# image's hot spot, black where the image is dark and white where it is
# light, clear outside its mask.
. ./xserver.inc
cd "$DZ_TEST_WORK" || exit 2
if ! /usr/bin/python3 -c "import Xlib.ext.xfixes" 2>/dev/null; then
  echo "skipped: python3-xlib is not installed (tools/setup.sh installs it)" >&2
  exit 77
fi
cat > build.dz <<'DZ'
on startUp
  create stack "Cursor Test"
  set the rect of stack "Cursor Test" to 100,100,300,300
  set the defaultStack to "Cursor Test"
  create image "arrow"
  set the rect of image "arrow" to 10,10,26,26
  -- the left half black, the right half white, the bottom four rows clear
  put empty into d
  repeat with y = 0 to 15
    repeat with x = 0 to 15
      if x < 8 then put numToChar(255) & numToChar(0) & numToChar(0) & numToChar(0) after d
      else put numToChar(255) & numToChar(255) & numToChar(255) & numToChar(255) after d
    end repeat
  end repeat
  set the imageData of image "arrow" to d
  put empty into a
  repeat with y = 0 to 15
    repeat 16
      if y < 12 then put numToChar(255) after a
      else put numToChar(0) after a
    end repeat
  end repeat
  set the alphaData of image "arrow" to a
  set the hotSpot of image "arrow" to "5,3"
  hide image "arrow"
  set the script of stack "Cursor Test" to url "file:stack.txt"
  save stack "Cursor Test" as "cursor.stk"
end startUp
DZ
cat > stack.txt <<'DZ'
on openStack
  set the lockCursor to true
  set the cursor to the id of image "arrow"
  send "ready" to me in 20 milliseconds
end openStack
on ready
  put "ready"
end ready
DZ
timeout 60 dz build.dz >/dev/null
dz cursor.stk >out.txt 2>err.txt &
dz_pid=$!
waitline "^ready"
wid=$(findwindow "^Cursor Test") || exit 1
timeout 60 xdotool mousemove --window "$wid" 100 100
timeout 60 /usr/bin/python3 - <<'PY'
import time
from Xlib import display
d = display.Display()
d.xfixes_query_version()
for _ in range(100):
    c = d.xfixes_get_cursor_image(d.screen().root)
    if c.width == 16:
        break
    time.sleep(0.1)
print("cursor", c.width, "x", c.height, "hot spot", c.xhot, c.yhot)
for y in (0, 11, 12):
    row = c.cursor_image[y * c.width:(y + 1) * c.width]
    print("row", y, "".join("." if (p >> 24) == 0 else "#" if (p & 0xffffff) == 0 else "o" for p in row))
PY
closewindow "$wid"
waitexit $dz_pid
echo "status $?"
cat out.txt
cat err.txt
