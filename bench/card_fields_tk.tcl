# Twin of card_fields.dz: n frames made one after another, each with an entry
# of its own holding a line, then every frame shown in turn (the one before
# taken away) and its entry read.
set n [expr {[llength $argv] > 0 ? [lindex $argv 0] : 5000}]
wm geometry . 400x300+0+0
update
for {set i 1} {$i <= $n} {incr i} {
  frame .f$i
  entry .f$i.e
  pack .f$i.e
  .f$i.e insert 0 "line $i"
}
set s 0
set shown 1
pack .f1
update
for {set k 0} {$k < $n} {incr k} {
  set next [expr {$shown % $n + 1}]
  pack forget .f$shown
  pack .f$next
  update idletasks
  incr s [lindex [.f$next.e get] 1]
  set shown $next
}
puts "$n $s"
exit
