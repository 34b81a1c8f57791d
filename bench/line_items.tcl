proc main {n} {
  set t ""
  for {set i 1} {$i <= $n} {incr i} { append t "a,$i,c\n" }
  set lines {}
  foreach s [lrange [split $t "\n"] 0 end-1] { lappend lines [split $s ","] }
  for {set i 0} {$i < $n} {incr i} {
    lset lines $i 1 [expr {[lindex $lines $i 1] * 2}]
  }
  for {set i $n} {$i >= 1} {incr i -1} {
    if {$i % 2 == 0} {
      set j [expr {$i - 1}]
      lset lines $j [lrange [lindex $lines $j] 1 end]
    }
  }
  set out {}
  foreach items $lines { append out [join $items ","] "\n" }
  puts "[join [lindex $lines end] ,] [join [lindex $lines end-1] ,] [string length $out]"
}
main [expr {$argc > 0 ? [lindex $argv 0] : 100000}]
