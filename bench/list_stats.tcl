proc main {n} {
  set t ""
  set x 1
  for {set i 0} {$i < $n} {incr i} {
    set x [expr {$x * 48271 % 2147483647}]
    append t "[expr {$x % 10000}],"
  }
  set t [string range $t 0 end-1]
  set total 0
  for {set r 0} {$r < 10} {incr r} {
    set v [split $t ","]
    set s [tcl::mathop::+ {*}$v]
    set avg [expr {double($s) / [llength $v]}]
    set total [expr {$total + [tcl::mathfunc::max {*}$v] - [tcl::mathfunc::min {*}$v] + $s + round($avg)}]
  }
  set u [string map {, \n} $t]
  set big 0
  foreach l [split $u "\n"] { if {$l > 5000} { incr big } }
  puts "$total $big"
}
main [expr {$argc > 0 ? [lindex $argv 0] : 100000}]
