proc main {n} {
  set t ""
  for {set i 1} {$i <= $n} {incr i} { append t "item$i," }
  set items [split $t ","]
  set x 1
  set c 0
  for {set k 0} {$k < $n} {incr k} {
    set x [expr {$x * 48271 % 2147483647}]
    incr c [string length [lindex $items [expr {$x % $n}]]]
  }
  puts $c
}
main [expr {$argc > 0 ? [lindex $argv 0] : 100000}]
