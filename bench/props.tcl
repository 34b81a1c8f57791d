proc main {n} {
  set props [dict create]
  for {set i 1} {$i <= $n} {incr i} { dict set props "k$i" $i }
  set s 0
  for {set i 1} {$i <= $n} {incr i} { incr s [dict get $props "k$i"] }
  for {set i 1} {$i <= $n} {incr i} { dict set props "k$i" [expr {$i * 2}] }
  set k [join [dict keys $props] "\n"]
  set lines [split $k "\n"]
  puts "$s [llength $lines] [lindex $lines [expr {$n - 1}]] [dict get $props "k$n"]"
}
main [expr {$argc > 0 ? [lindex $argv 0] : 100000}]
