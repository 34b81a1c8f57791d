proc main {n} {
  set t ""
  for {set i 1} {$i <= $n} {incr i} { append t "line $i\n" }
  set lines [lrange [split $t "\n"] 0 end-1]
  set kept {}
  foreach s $lines {
    if {[lindex $s 1] % 3 != 0} { lappend kept $s }
  }
  set lines $kept
  set kept {}
  foreach s $lines {
    if {[lindex $s 1] % 7 != 0} { lappend kept $s }
  }
  set t "[join $kept "\n"]\n"
  puts "[llength $kept] [lindex $kept 999]"
}
main [expr {$argc > 0 ? [lindex $argv 0] : 100000}]
