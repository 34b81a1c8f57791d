# The README's windowed examples, taken from the README itself and run
# under an X server as a reader would: the menu bar example's stack opens
# with its menus along the top of the window, a click opens "File" as the
# README's picture (docs/menubar.png) shows it and its items are chosen
# by the keyboard and the mouse; the errorDialog example catches a run-time error of a windowed
# stack, which then writes nothing else on standard error.
. ../x11/xserver.inc
readme="$(cd ../../.. && pwd)/README.md"
picture="$(cd ../../.. && pwd)/docs/menubar.png"
cd "$DZ_TEST_WORK" || exit 2
# The README's blocks: "dz file <name>" blocks as files, the menu bar
# example as menu.dz, and the stack script with an errorDialog as app.dz.
timeout 60 python3 - "$readme" <<'PY'
import re, sys
text = open(sys.argv[1], encoding="utf-8").read()
for info, body in re.findall(r"^```([^\n]*)\n(.*?)^```$", text, re.S | re.M):
    info = info.strip()
    m = re.match(r"dz file (\S+)$", info)
    if m:
        open(m.group(1), "w", encoding="utf-8").write(body)
    elif info == "dz example" and 'create stack "Editor"' in body:
        open("menu.dz", "w", encoding="utf-8").write(body)
    elif info == "dz" and "on errorDialog" in body:
        open("app.dz", "w", encoding="utf-8").write(body)
PY
env -u DISPLAY timeout 60 dz menu.dz >/dev/null
echo "menu.dz: status $?"

dz editor.stack >out.txt 2>err.txt &
dz_pid=$!
wid=$(findwindow "^Editor") || { echo "no window"; cat err.txt; exit 1; }
eval "$(timeout 60 xdotool getwindowgeometry --shell "$wid")"
# openfile: clicks "File" and waits until the screen shows its menu open as
# the README's picture does (the menu is a window of its own over the
# stack's, so the picture is taken from the screen). A pause first, so
# that a click soon after the last is no double click.
openfile() {
  timeout 60 xdotool mousemove --window "$wid" 200 150
  sleep 0.6
  timeout 60 xdotool mousemove --window "$wid" 30 10 click 1
  i=0
  until timeout 60 import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage shown.png 2>/dev/null &&
    [ "$(compare -metric AE shown.png "$picture" null: 2>&1)" = 0 ]; do
    i=$((i + 1))
    if [ $i -gt 100 ]; then echo "the window shows another picture (see $PWD/shown.png)"; break; fi
    sleep 0.1
  done
}
sleep 0.5
openfile
echo "menu open: $(identify -format '%wx%h' shown.png), $(compare -metric AE shown.png "$picture" null: 2>&1) pixels differ"
# Down and Return choose "Save"; down past the separator, "Quit".
timeout 60 xdotool key Down Return
waitline "picked Save"
openfile
timeout 60 xdotool key Down Down Return
i=0
while kill -0 $dz_pid 2>/dev/null; do
  i=$((i + 1))
  if [ $i -gt 150 ]; then echo "Quit did not end the run"; kill $dz_pid; break; fi
  sleep 0.1
done
waitexit $dz_pid
echo "editor: status $?"
cat out.txt err.txt

cat > build.dz <<'DZ'
on startUp
  create stack "App"
  set the script of stack "App" to url ("file:" & "app.dz")
  put "parsed:" && (the result is empty)
  save stack "App" as "app.stack"
end startUp
DZ
env -u DISPLAY timeout 60 dz build.dz
timeout 60 dz app.stack >out.txt 2>err.txt
echo "app: status $?"
cat out.txt err.txt
