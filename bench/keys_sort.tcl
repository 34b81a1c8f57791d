proc main {n} {
  set x 1
  set h [expr {$n / 2}]
  for {set i 0} {$i < $n} {incr i} {
    set x [expr {$x * 48271 % 2147483647}]
    incr a(id[expr {$x % $h}])
  }
  set k [lsort [array names a]]
  set s 0
  foreach l $k { incr s $a($l) }
  puts "[llength $k] [lindex $k 0] [lindex $k end] $s"
}
main [expr {$argc > 0 ? [lindex $argv 0] : 300000}]
