proc main {n} {
  set cards {}
  for {set i 1} {$i <= $n} {incr i} {
    lappend cards "words on card $i of the stack"
  }
  set words [split [lindex $cards end] " "]
  lset words 1 needle
  lset cards end [join $words " "]
  set number 0
  foreach text $cards {
    incr number
    if {[regexp -nocase -indices {(?:^|\W)(needle)(?:\W|$)} $text -> at]} {
      puts "found $number needle char [expr {[lindex $at 0] + 1}] to [expr {[lindex $at 1] + 1}] of field 1"
      break
    }
  }
}
main [expr {$argc > 0 ? [lindex $argv 0] : 10000}]
