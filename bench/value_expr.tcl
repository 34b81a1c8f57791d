proc main {n} {
  set s 0
  for {set i 1} {$i <= $n} {incr i} { incr s [expr "1 + 2 * $i"] }
  puts $s
}
main [expr {$argc > 0 ? [lindex $argv 0] : 200000}]
