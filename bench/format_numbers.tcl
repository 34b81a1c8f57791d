proc main {n} {
  set c 0
  for {set i 1} {$i <= $n} {incr i} {
    set x [format %.6f [expr {$i / 7.0}]]
    set x [string trimright [string trimright $x 0] .]
    incr c [string length $x]
  }
  puts $c
}
main [expr {$argc > 0 ? [lindex $argv 0] : 300000}]
