proc main {n} {
  set t ""
  for {set i 0} {$i < $n} {incr i} { append t "abcdefghi " }
  append t "needle"
  set c 0
  for {set k 0} {$k < 20} {incr k} { incr c [expr {[string first "needle" $t] + 1}] }
  set t [string map {def XYZW} $t]
  puts "$c [string length $t]"
}
main [expr {$argc > 0 ? [lindex $argv 0] : 100000}]
