# a stack: cards in order, each a dict of custom properties; a new card
# goes in after the current one and becomes current
proc main {n} {
  set cards [list [dict create]]
  set current 0
  for {set i 1} {$i <= $n} {incr i} {
    incr current
    set cards [linsert $cards[set cards {}] $current [dict create uNum $i]]
  }
  set s 0
  for {set i 1} {$i <= $n} {incr i} {
    set current [expr {$i - 1}]
    set c [lindex $cards $current]
    if {[dict exists $c uNum]} { incr s [dict get $c uNum] }
  }
  puts "[llength $cards] $s [expr {$current + 1}]"
}
main [expr {$argc > 0 ? [lindex $argv 0] : 20000}]
