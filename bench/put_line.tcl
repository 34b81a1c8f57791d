proc main {n} {
  set t ""
  for {set i 1} {$i <= $n} {incr i} { append t "x\n" }
  set lines [split $t "\n"]
  for {set i 1} {$i <= $n} {incr i} { lset lines [expr {$i - 1}] "line $i" }
  set t [join $lines "\n"]
  puts [lindex [split $t "\n"] [expr {$n - 1}]]
}
main [expr {$argc > 0 ? [lindex $argv 0] : 10000}]
