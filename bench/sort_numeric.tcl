proc num {x} {
  return [string trimright [string trimright [format %.6f $x] 0] .]
}
proc main {n} {
  set t ""
  set u ""
  set x 1
  for {set i 0} {$i < $n} {incr i} {
    set x [expr {$x * 48271 % 2147483647}]
    append t "[expr {$x % 1000000}],"
    append u "[num [expr {($x % 100000) / 100.0}]]\n"
  }
  set items [lsort -real [split [string range $t 0 end-1] ","]]
  set lines [lsort -real -decreasing [split [string range $u 0 end-1] "\n"]]
  set t [join $items ","]
  set u [join $lines "\n"]
  puts "[lindex $items 0] [lindex $items end] [lindex $items [expr {$n / 2 - 1}]] [lindex $lines 0] [lindex $lines end]"
}
main [expr {$argc > 0 ? [lindex $argv 0] : 200000}]
