proc main {n} {
  set t ""
  for {set i 0} {$i < $n} {incr i} { append t "ab" }
  set kept ""
  foreach c [split $t ""] {
    if {$c ne "b"} { append kept $c }
  }
  set t $kept
  puts "[string length $t] [string index $t end]"
}
main [expr {$argc > 0 ? [lindex $argv 0] : 200000}]
