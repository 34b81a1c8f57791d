proc main {n} {
  set t ""
  set x 1
  for {set i 1} {$i <= $n} {incr i} {
    set x [expr {$x * 48271 % 2147483647}]
    append t "w[expr {$x % 5000}]"
    if {$i % 10 == 0} { append t "\n" } else { append t " " }
  }
  foreach w [regexp -all -inline {\S+} $t] { incr freq($w) }
  puts "[array size freq] $freq(w3271) [string length $t]"
}
main [expr {$argc > 0 ? [lindex $argv 0] : 800000}]
