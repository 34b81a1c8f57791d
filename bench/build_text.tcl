proc main {n} {
  set t ""
  for {set i 0} {$i < $n} {incr i} { append t "abcdefghij" }
  puts [string length $t]
}
main [expr {$argc > 0 ? [lindex $argv 0] : 100000}]
