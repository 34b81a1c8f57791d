#!/bin/sh
# Draws every control style of the engine in its three looks (Macintosh,
# Motif, Windows 95) on one card each and puts the three pictures side by
# side in one PNG, by default docs/contact-sheet.png.
#   sh tools/contact-sheet.sh [engine] [output]
# The engine defaults to build/release/dz, else build/debug/dz. Needs
# ImageMagick (montage) to join the pictures.
set -e
cd "$(dirname "$0")/.."
engine=${1:-}
if [ -z "$engine" ]; then
  for e in build/release/dz build/debug/dz; do
    [ -x "$e" ] && engine=$e && break
  done
fi
[ -x "$engine" ] || { echo "no engine: build it first or name it" >&2; exit 2; }
out=${2:-docs/contact-sheet.png}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat >"$work/sheet.dz" <<'EOF'
on startUp
  create stack "sheet"
  set the rect of stack "sheet" to 100,100,400,660
  go stack "sheet"
  -- Buttons: each style plain, hilited, disabled, disabled and hilited.
  put 0 into row
  repeat for each word s in "standard transparent opaque rectangle shadow roundrect oval checkbox radiobutton"
    add 1 to row
    repeat with col = 1 to 4
      put s & col into b
      create button b
      set the style of button b to s
      set the rect of button b to 6 + (col - 1) * 72, row * 24 - 18, 72 + (col - 1) * 72, row * 24 + 2
      set the label of button b to char 1 to 5 of s
      if col is 2 or col is 4 then set the hilite of button b to true
      if col >= 3 then set the disabled of button b to true
    end repeat
  end repeat
  mkbutton "OK", "default", "6,224,72,248"
  set the default of button "OK" to true
  mkmenu "option", "option", "78,226,148,246", "Alpha" & return & "Beta"
  mkmenu "pull", "pulldown", "152,226,212,246", "File"
  mkmenu "combo", "combobox", "216,226,294,246", "Combo"
  mkmenu "tabs", "tabbed", "6,254,190,318", "One" & return & "(Two" & return & "Three"
  -- Scrollbars, scales and progress bars, enabled and disabled.
  mkbar "h", "scrollbar", "6,324,190,340", 30
  mkbar "hoff", "scrollbar", "6,344,190,360", 30
  set the disabled of scrollbar "hoff" to true
  mkbar "v", "scrollbar", "196,254,212,420", 60
  mkbar "scale", "scale", "6,364,190,394", 40
  mkbar "valued", "scale", "6,396,190,436", 70
  set the showValue of scrollbar "valued" to true
  mkbar "vscale", "scale", "218,254,250,420", 30
  mkbar "vvalued", "scale", "252,254,294,420", 70
  set the showValue of scrollbar "vvalued" to true
  mkbar "progress", "progress", "6,440,190,456", 10
  mkbar "vprogress", "progress", "196,424,212,540", 10
  -- Fields and graphics.
  create field "f"
  set the style of field "f" to "scrolling"
  set the rect of field "f" to 6,462,110,510
  put "A scrolling field" & return & "with lines" into field "f"
  create field "g"
  set the style of field "g" to "shadow"
  set the rect of field "g" to 116,462,190,490
  put "Shadow" into field "g"
  mkgraphic "rectangle", "6,516,56,552", 3
  mkgraphic "oval", "62,516,112,552", 5
  mkgraphic "roundrect", "118,516,168,552", 0
  set the backgroundColor of graphic "roundrect" to "#ffd070"
  mkgraphic "regular", "222,424,290,492", 0
  set the polySides of graphic "regular" to 6
  set the backgroundColor of graphic "regular" to "#90c0f0"
  wait 0 ticks
  repeat for each item look in "Macintosh,Motif,Windows 95"
    set the lookAndFeel to look
    export snapshot from rect "0,0,300,560" of this card to file $1 & "/" & look & ".png" as PNG
  end repeat
  close stack "sheet"
end startUp
on mkbutton n, s, r
  create button n
  set the rect of button n to r
end mkbutton
on mkmenu n, m, r, t
  create button n
  set the style of button n to "menu"
  set the menuMode of button n to m
  set the text of button n to t
  set the label of button n to line 1 of t
  set the rect of button n to r
end mkmenu
on mkbar n, s, r, v
  create scrollbar n
  set the lockLocation of scrollbar n to true
  set the rect of scrollbar n to r
  if s is not "scrollbar" then set the style of scrollbar n to s
  set the endValue of scrollbar n to 100
  if s is "scrollbar" then set the thumbSize of scrollbar n to 20
  set the thumbPosition of scrollbar n to v
end mkbar
on mkgraphic n, r, p
  create graphic n
  set the style of graphic n to n
  set the rect of graphic n to r
  set the filled of graphic n to true
  if p > 0 then set the backgroundPattern of graphic n to p
end mkgraphic
EOF
"$engine" "$work/sheet.dz" "$work"
mkdir -p "$(dirname "$out")"
montage -label '%t' -font DejaVu-Sans -pointsize 12 \
  "$work/Macintosh.png" "$work/Motif.png" "$work/Windows 95.png" \
  -tile 3x1 -geometry +6+4 -background '#f4f4f4' -depth 8 -colors 256 "PNG8:$out"
echo "$out"
