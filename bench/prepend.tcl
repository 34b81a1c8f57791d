# A string cannot grow at its front without a copy of the whole: the
# pieces are gathered and joined in reverse.
proc main {n} {
  set t [string repeat "abcdefghij" [expr {$n / 10}]]
  set r {}
  for {set i 0} {$i < $n} {incr i} { lappend r [string index $t $i] }
  set r [join [lreverse $r] ""]
  puts "[string length $r] [string range $r 0 11]"
}
main [expr {$argc > 0 ? [lindex $argv 0] : 1000000}]
