proc main {n} {
  set b [string repeat "abcdefghi " 10000]
  set t ""
  for {set k 0} {$k < $n / 10000} {incr k} { append t $b }
  for {set k 0} {$k < $n % 10000} {incr k} { append t "abcdefghi " }
  append t "needle"
  set c 0
  for {set k 0} {$k < 20} {incr k} { incr c [expr {[string first "needle" $t] + 1}] }
  set t [string map {def XYZW} $t]
  puts "$c [string length $t]"
}
main [expr {$argc > 0 ? [lindex $argv 0] : 5000000}]
