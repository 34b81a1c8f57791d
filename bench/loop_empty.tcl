proc main {n} {
  for {set i 1} {$i <= $n} {incr i} {}
  puts [expr {$i - 1}]
}
main [expr {$argc > 0 ? [lindex $argv 0] : 3000000}]
