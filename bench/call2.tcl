proc plus {a b} { return [expr {$a + $b}] }
proc main {n} {
  set s 0
  for {set i 1} {$i <= $n} {incr i} { set s [plus $s 1] }
  puts $s
}
main [expr {$argc > 0 ? [lindex $argv 0] : 1000000}]
