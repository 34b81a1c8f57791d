proc main {n} {
  set t ""
  for {set i 1} {$i <= $n} {incr i} { append t "line $i of the appended text\n" }
  puts [string length $t]
}
main [expr {$argc > 0 ? [lindex $argv 0] : 1000000}]
