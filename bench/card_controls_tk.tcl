# Twin of card_controls.dz: n rectangles created on one canvas, each placed
# as it is made, then every one found by its id, by its name (an array from
# name to id, as a canvas's tag search walks every item) and by its id
# again and read.
set n [expr {[llength $argv] > 0 ? [lindex $argv 0] : 20000}]
canvas .c -width 1024 -height 768
pack .c
update
for {set i 1} {$i <= $n} {incr i} {
  set x [expr {($i % 100) * 10}]
  set y [expr {($i / 100) % 100 * 7}]
  set ids($i) [.c create rectangle 0 0 1 1]
  set byname(g$i) $ids($i)
  .c coords $ids($i) $x $y [expr {$x + 8}] [expr {$y + 5}]
}
set s 0
for {set i 1} {$i <= $n} {incr i} {
  incr s [expr {int([lindex [.c coords $ids($i)] 0])}]
}
for {set i 1} {$i <= $n} {incr i} {
  incr s [expr {int([lindex [.c coords $byname(g$i)] 1])}]
}
for {set i 1} {$i <= $n} {incr i} {
  incr s [expr {int([lindex [.c coords $ids($i)] 2])}]
}
puts "[llength [.c find all]] $s"
exit
