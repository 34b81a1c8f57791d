proc main {n} {
  set t ""
  for {set i 1} {$i <= $n} {incr i} {
    if {$i % 3 == 0} { append t "the fox ran past the den\n" } else { append t "a dog sat by the door\n" }
  }
  set c 0
  set p 0
  set last 0
  while 1 {
    set o [string first "fox" $t $p]
    if {$o < 0} break
    set p [expr {$o + 1}]
    set last $p
    incr c
  }
  set lines [split $t "\n"]
  set d 0
  set q 0
  for {set r 0} {$r < 2000} {incr r} {
    set o [lsearch -start $q -glob $lines *den*]
    if {$o < 0} break
    set q [expr {$o + 1}]
    incr d
  }
  puts "$c $last $d $q"
}
main [expr {$argc > 0 ? [lindex $argv 0] : 200000}]
