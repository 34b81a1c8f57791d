proc addthree {a b c} { return [expr {$a + $b + $c}] }
proc main {n} {
  set s 0
  for {set i 1} {$i <= $n} {incr i} { set s [addthree $s 1 2] }
  puts $s
}
main [expr {$argc > 0 ? [lindex $argv 0] : 3000000}]
