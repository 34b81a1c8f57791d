proc main {n} {
  set t ""
  for {set i 1} {$i <= $n} {incr i} { append t "line $i\n" }
  set m [string length $t]
  set x 1
  set c 0
  for {set k 0} {$k < $n} {incr k} {
    set x [expr {$x * 48271 % 2147483647}]
    if {[string index $t [expr {$x % $m}]] eq "1"} { incr c }
  }
  puts $c
}
main [expr {$argc > 0 ? [lindex $argv 0] : 300000}]
