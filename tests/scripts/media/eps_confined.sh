# An EPS object's PostScript runs in Ghostscript's safe mode inside a
# folder made for the one render: it can neither read, write nor delete a
# file beside that folder (in the temporary folder) or outside it, in or
# out of secure mode, whether a script shows the object or a saved stack
# opened with -f is drawn with no script at all. What the PostScript
# managed to reach paints the picture red, else green.
command -v gs >/dev/null 2>&1 || { echo "skipped: gs is not installed" >&2; exit 77; }
cd "$DZ_TEST_WORK" || exit 2
mkdir tmp shots
TMPDIR=$PWD/tmp
export TMPDIR
reset() {
  rm -f tmp/* outside-* shots/*
  for f in tmp/secret tmp/victim outside-secret outside-victim; do
    echo keep > "$f"
  done
}
# The PostScript tries each file; a step that fails stops before "reached".
ps="%!PS-Adobe-3.0 EPSF-3.0
%%BoundingBox: 0 0 40 40
/reached false def
/tryread { (r) file 10 string readstring pop pop /reached true def } def
/trywrite { (w) file dup (x) writestring closefile /reached true def } def
/trydelete { deletefile /reached true def } def
{ ($PWD/tmp/secret) tryread } stopped pop
{ ($PWD/tmp/written) trywrite } stopped pop
{ ($PWD/tmp/victim) trydelete } stopped pop
{ ($PWD/outside-secret) tryread } stopped pop
{ ($PWD/outside-written) trywrite } stopped pop
{ ($PWD/outside-victim) trydelete } stopped pop
{ (../secret) tryread } stopped pop
reached { 1 0 0 } { 0 1 0 } ifelse setrgbcolor 0 0 40 40 rectfill"
# The script carries the PostScript itself: secure mode reads no file.
{
  echo "on startUp"
  printf '%s\n' "$ps" | sed 's/.*/  put "&" \& return after ps/'
  cat <<'EOF2'
  create stack "pic"
  set the defaultStack to "pic"
  set the rect of stack "pic" to 100,100,200,180
  create EPS "e"
  set the rect of EPS "e" to 20,20,60,60
  set the postScript of EPS "e" to ps
  if $1 is "save" then
    save stack "pic" as "pic.stk"
    delete stack "pic"
  else
    go stack "pic"
    wait 0 ticks
    close stack "pic"
  end if
end startUp
EOF2
} > build.dz
# Reports what the render reached: the files left and the picture's colour.
check() {
  for f in tmp/secret tmp/victim outside-secret outside-victim; do
    [ -f "$f" ] || echo "$1: $f deleted"
  done
  for f in tmp/written outside-written; do
    [ -f "$f" ] && echo "$1: $f written"
  done
  leftover=$(ls tmp | grep -v -x -e secret -e victim)
  [ -n "$leftover" ] && echo "$1: left in the temporary folder: $leftover"
  echo "$1: $(convert shots/window1-1.png -format '%[pixel:p{40,40}]' info:)"
}
reset
DZSNAPSHOTS=shots dz build.dz
check "script"
reset
DZSNAPSHOTS=shots dz -f build.dz
check "script, secure mode"
reset
dz build.dz save
reset
printf 'wait 100\nclose\n' > ev.txt
DZSNAPSHOTS=shots DZEVENTS=ev.txt timeout 60 dz -f pic.stk
check "saved stack, secure mode"
exit 0
