proc main {n} {
  set x 1
  set lines {}
  for {set k 0} {$k < $n} {incr k} {
    set x [expr {$x * 48271 % 2147483647}]
    lappend lines "Key$x [expr {$x % 977}]"
  }
  set lines [lsort -nocase $lines]
  puts "[lindex $lines 0] [lindex $lines end]"
}
main [expr {$argc > 0 ? [lindex $argv 0] : 100000}]
