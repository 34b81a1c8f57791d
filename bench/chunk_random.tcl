proc main {n} {
  set t ""
  for {set i 1} {$i <= $n} {incr i} { append t "a$i,b c d,$i e\n" }
  set c 0
  set lines [split $t "\n"]
  for {set i 1} {$i <= $n} {incr i} {
    set line [lindex $lines [expr {$i - 1}]]
    incr c [string length [lindex [split $line ","] 1]]
    incr c [string length [lindex [regexp -all -inline {\S+} $line] 2]]
  }
  puts $c
}
main [expr {$argc > 0 ? [lindex $argv 0] : 10000}]
