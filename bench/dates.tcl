proc main {n} {
  set total 0
  for {set i 1} {$i <= $n} {incr i} {
    set s [expr {$i * 86399}]
    set d [clock format $s -format {%Y,%m,%d,%H,%M,%S,%u}]
    set s [clock scan $d -format {%Y,%m,%d,%H,%M,%S,%u}]
    incr total $s
  }
  puts $total
}
main [expr {$argc > 0 ? [lindex $argv 0] : 50000}]
