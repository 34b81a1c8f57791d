proc main {n} {
  set t ""
  for {set i 1} {$i <= $n} {incr i} { append t "w$i\n" }
  set c 0
  foreach w [regexp -all -inline {\S+} $t] { incr c }
  puts $c
}
main [expr {$argc > 0 ? [lindex $argv 0] : 1000000}]
