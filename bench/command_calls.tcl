proc bump {a b} { global total; incr total [expr {$a + $b}] }
proc main {n} {
  global total
  set total 0
  for {set i 1} {$i <= $n} {incr i} { bump $i 1 }
  puts $total
}
main [expr {$argc > 0 ? [lindex $argv 0] : 1000000}]
