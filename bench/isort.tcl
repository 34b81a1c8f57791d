# the text is split once and joined at the end: items edited in place
proc main {n} {
  set seed 12345
  set items {}
  for {set i 0} {$i < $n} {incr i} {
    set seed [expr {($seed * 16807) % 2147483647}]
    lappend items [expr {$seed % 100000}]
  }
  set a [split [join $items ","] ","]
  for {set i 1} {$i < $n} {incr i} {
    set w [lindex $a $i]
    set j [expr {$i - 1}]
    while {$j >= 0 && [lindex $a $j] > $w} {
      lset a [expr {$j + 1}] [lindex $a $j]
      incr j -1
    }
    lset a [expr {$j + 1}] $w
  }
  set v [join $a ","]
  puts "[lindex $a 0] [lindex $a [expr {$n / 2 - 1}]] [lindex $a [expr {$n - 1}]]"
}
main [expr {$argc > 0 ? [lindex $argv 0] : 5000}]
