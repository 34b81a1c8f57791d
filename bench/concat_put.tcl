proc main {n} {
  set c 0
  for {set i 1} {$i <= $n} {incr i} {
    set r "\"name$i\",[expr {$i * 2}],x[expr {$i % 7}],end"
    incr c [string length $r]
  }
  set t ""
  for {set i 1} {$i <= $n} {incr i} {
    # set t "$t..." copies t each time in Tcl: append is its idiom
    append t "piece[expr {$i % 10}] "
  }
  puts "$c [string length $t] [string range $t end-7 end]"
}
main [expr {$argc > 0 ? [lindex $argv 0] : 200000}]
