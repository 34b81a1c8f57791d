proc main {n} {
  set t ""
  for {set i 1} {$i <= $n} {incr i} { append t "line number $i\n" }
  set c 0
  foreach l [split [string range $t 0 end-1] "\n"] { incr c }
  puts $c
}
main [expr {$argc > 0 ? [lindex $argv 0] : 1000000}]
