proc main {n} {
  set t ""
  for {set i 1} {$i <= $n} {incr i} {
    set x [expr {$i / 8.0}]
    append t [format "%.2f\t" $x]
    append t [format "%.2f\n" [expr {$x * 3}]]
  }
  set u ""
  for {set i 1} {$i <= $n} {incr i} { append u [format "%05d," [expr {$i * 2}]] }
  puts "[string length $t] [lindex [split $t "\n"] [expr {$n - 1}]] [string length $u] [lindex [split $u ,] 6]"
}
main [expr {$argc > 0 ? [lindex $argv 0] : 200000}]
