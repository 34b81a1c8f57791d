proc main {n} {
  set t [string repeat "word 123 \"a quoted, string\" x9 + 45.6;\n" [expr {$n / 40}]]
  set words 0
  set numbers 0
  set strings 0
  set state space
  set len [string length $t]
  for {set i 0} {$i < $len} {incr i} {
    set c [string index $t $i]
    switch -- $state {
      string {
        if {$c eq "\""} { set state space }
      }
      word {
        if {[string first $c "abcdefghijklmnopqrstuvwxyz0123456789"] < 0} { set state space }
      }
      number {
        if {[string first $c "0123456789."] < 0} { set state space }
      }
      default {
        if {$c eq "\""} {
          set state string
          incr strings
        } elseif {[string first $c "0123456789"] >= 0} {
          set state number
          incr numbers
        } elseif {[string first $c "abcdefghijklmnopqrstuvwxyz"] >= 0} {
          set state word
          incr words
        }
      }
    }
  }
  puts "$words $numbers $strings"
}
main [expr {$argc > 0 ? [lindex $argv 0] : 2000000}]
