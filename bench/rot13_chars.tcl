proc main {n} {
  set s "attack at dawn by the north gate "
  set t [string repeat $s [expr {$n / 33}]]
  set total 0
  set out ""
  foreach c [split $t ""] {
    scan $c %c k
    incr total $k
    if {$k >= 97 && $k <= 122} {
      append out [format %c [expr {($k - 84) % 26 + 97}]]
    } else {
      append out $c
    }
  }
  puts "$total [string length $out] [string range $out 0 13]"
}
main [expr {$argc > 0 ? [lindex $argv 0] : 1000000}]
