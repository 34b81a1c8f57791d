proc main {n} {
  set c 0
  for {set i 1} {$i <= $n} {incr i} {
    incr c [string length [format "%8.3f|%5d|%s" [expr {$i / 7.0}] $i "ab"]]
  }
  puts $c
}
main [expr {$argc > 0 ? [lindex $argv 0] : 300000}]
