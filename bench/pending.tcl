# Delayed messages: n "after" callbacks spread over 100 milliseconds, all delivered.
proc tick {} {
  global count n done
  incr count
  if {$count == $n} { set done 1 }
}
set n [expr {$argc > 0 ? [lindex $argv 0] : 10000}]
set count 0
for {set i 1} {$i <= $n} {incr i} { after [expr {$i % 100}] tick }
vwait done
puts $count
