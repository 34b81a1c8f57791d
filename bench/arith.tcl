proc main {n} {
  set s 0
  for {set i 1} {$i <= $n} {incr i} {
    incr s $i
    set t [expr {$s * 2 / 3.0}]
  }
  puts $s
}
main [expr {$argc > 0 ? [lindex $argv 0] : 1000000}]
