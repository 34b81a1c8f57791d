# The colours controls are drawn in when nothing sets them, in the three
# looks: the grey troughs of the display's theme, white labels on a hilited
# Mac button (and a readable one when it is disabled too), stippled labels
# of disabled Motif tabs, a stippled pattern fill of an antialiased graphic,
# progress bars at 10 of 100 along either side, and the value beside a
# vertical scale. Each picture is read back pixel by pixel.
cd "$DZ_TEST_WORK" || exit 2
cat > s.dz <<'EOF2'
on startUp
  create stack "colours"
  set the rect of stack "colours" to 100,100,420,400
  go stack "colours"
  bar "trough", "scrollbar", "10,10,200,26", 0
  bar "progress", "progress", "10,34,210,50", 10
  bar "tall", "progress", "220,10,236,210", 10
  bar "vscale", "scale", "250,10,310,210", 70
  set the showValue of scrollbar "vscale" to true
  create graphic "pattern"
  set the style of graphic "pattern" to "rectangle"
  set the filled of graphic "pattern" to true
  set the lineSize of graphic "pattern" to 0
  set the rect of graphic "pattern" to 10,60,60,110
  set the backgroundPattern of graphic "pattern" to 3
  mkbutton "hilited", "standard", "70,60,200,90", true, false
  mkbutton "opaque", "opaque", "70,100,200,130", true, false
  mkbutton "greyed", "standard", "70,140,200,170", true, true
  mkbutton "plain off", "standard", "70,180,200,210", false, true
  create button "tabs"
  set the style of button "tabs" to "menu"
  set the menuMode of button "tabs" to "tabbed"
  set the text of button "tabs" to "(MMMM"
  set the textSize of button "tabs" to 24
  set the textStyle of button "tabs" to "bold"
  set the showName of button "tabs" to false
  set the rect of button "tabs" to 10,214,200,290
  repeat for each item look in "Macintosh,Motif,Windows 95"
    set the lookAndFeel to look
    export snapshot from rect "0,0,320,300" of this card to file char 1 to 3 of look & ".png" as PNG
  end repeat
  close stack "colours"
end startUp
on bar n, s, r, v
  create scrollbar n
  set the lockLocation of scrollbar n to true
  set the rect of scrollbar n to r
  if s is not "scrollbar" then set the style of scrollbar n to s
  set the endValue of scrollbar n to 100
  if s is "scrollbar" then set the thumbSize of scrollbar n to 10
  set the thumbPosition of scrollbar n to v
end bar
on mkbutton n, s, r, h, d
  create button n
  set the style of button n to s
  set the rect of button n to r
  set the label of button n to "MMMM"
  set the textSize of button n to 18
  set the textStyle of button n to "bold"
  set the hilite of button n to h
  set the disabled of button n to d
end mkbutton
EOF2
dz s.dz
echo "status $?"
for look in Mac Mot Win; do
  convert $look.png -depth 8 $look.ppm || exit 1
done
python3 - <<'EOF3'
def load(name):
    data = open(name, 'rb').read()
    parts = data.split(maxsplit=4)
    w, h = int(parts[1]), int(parts[2])
    pix = parts[4]
    return lambda x, y: tuple(pix[3 * (y * w + x):3 * (y * w + x) + 3])

def hexof(c):
    return '#%02x%02x%02x' % c

def dark(c):
    return max(c) < 80

def box(p, x0, y0, x1, y1):
    return [(x, y) for y in range(y0, y1) for x in range(x0, x1)]

for look in ('Mac', 'Mot', 'Win'):
    p = load(look + '.ppm')
    print(look)
    print('  trough', hexof(p(150, 18)))
    print('  progress at 10 of 100: start', hexof(p(14, 42)),
          'middle', hexof(p(110, 42)))
    print('  tall progress at 10 of 100: start', hexof(p(228, 14)),
          'middle', hexof(p(228, 110)))
    # The value sits right of the narrowed bar.
    text = sum(dark(p(x, y)) for x, y in box(p, 285, 10, 310, 210))
    print('  vertical scale value shown', text > 10)
    print('  pattern', hexof(p(30, 80)), hexof(p(31, 80)))
    # Labels: the share of light pixels on the hilite, and whether the
    # disabled hilited label stands out of its inside.
    for name, y in (('hilited', 75), ('opaque', 115)):
        light = sum(min(p(x, yy)) > 200 for x, yy in box(p, 100, y - 6, 170, y + 6))
        print('  %s label light' % name, light > 40)
    inside = p(75, 155)
    differs = sum(abs(p(x, y)[0] - inside[0]) > 40
                  for x, y in box(p, 100, 149, 170, 161))
    print('  disabled hilited label readable', differs > 40)
    blacks = sum(p(x, y) == (0, 0, 0) for x, y in box(p, 100, 189, 170, 201))
    print('  disabled label black pixels', blacks)
    # A stippled label never has two dark pixels side by side.
    pairs = sum(dark(p(x, y)) and dark(p(x + 1, y))
                for x, y in box(p, 12, 216, 198, 250))
    print('  disabled tab dark pairs', pairs)
EOF3
exit 0
