# Twin of card_snapshot.dz: n rectangles on a canvas of 1024 x 768, then the
# whole canvas drawn ten times (each time with a new background, so every
# item is drawn again).
set n [expr {[llength $argv] > 0 ? [lindex $argv 0] : 20000}]
wm geometry . 1024x768+0+0
canvas .c -width 1024 -height 768 -highlightthickness 0 -borderwidth 0
pack .c
update
for {set i 1} {$i <= $n} {incr i} {
  set x [expr {($i % 100) * 10}]
  set y [expr {($i / 100) % 100 * 7}]
  .c create rectangle $x $y [expr {$x + 8}] [expr {$y + 5}]
}
update
for {set k 0} {$k < 10} {incr k} {
  .c configure -background [expr {$k % 2 ? "white" : "#fefefe"}]
  update
}
puts "[llength [.c find all]] 0"
exit
