proc main {n} {
  for {set i 1} {$i <= $n} {incr i} { set a(k$i) $i }
  set s 0
  for {set i 1} {$i <= $n} {incr i} { incr s $a(k$i) }
  puts $s
}
main [expr {$argc > 0 ? [lindex $argv 0] : 1000000}]
