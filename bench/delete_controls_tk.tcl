# Twin of delete_controls.dz: n rectangles made on one canvas, then every
# one deleted by its id: the first half from the top, the rest from the
# bottom. A second argument "keep" deletes none.
set n [expr {[llength $argv] > 0 ? [lindex $argv 0] : 100000}]
canvas .c -width 1024 -height 768
pack .c
update
for {set i 1} {$i <= $n} {incr i} {
  set ids($i) [.c create rectangle 0 0 8 5 -tags "b$i"]
}
if {[lindex $argv 1] ne "keep"} {
  for {set i $n} {$i > $n - $n / 2} {incr i -1} {
    .c delete $ids($i)
  }
  for {set i 1} {$i <= $n - $n / 2} {incr i} {
    .c delete $ids($i)
  }
}
puts [llength [.c find all]]
exit
