proc main {n} {
  set t ""
  for {set i 1} {$i <= $n} {incr i} {
    append t "key$i=[expr {$i * 7 % 1000}]\n"
  }
  foreach line [split $t "\n"] {
    if {$line eq ""} continue
    set p [string first "=" $line]
    set a([string range $line 0 [expr {$p - 1}]]) [string range $line [expr {$p + 1}] end]
  }
  set s 0
  foreach {k v} [array get a] { incr s $v }
  set out {}
  foreach {k v} [array get a] { lappend out "$k=$v" }
  set t [join $out "\n"]
  set c ""
  for {set i 1} {$i <= $n} {incr i} { append c "[expr {$i % 97}]," }
  set parts [split [string trimright $c ","] ","]
  set i 0
  foreach p $parts { set b([incr i]) $p }
  set m 0
  for {set i 1} {$i <= $n} {incr i} { incr m $b($i) }
  set out {}
  set nb [array size b]
  for {set i 1} {$i <= $nb} {incr i} { lappend out $b($i) }
  set c [join $out ","]
  puts "$s $m [string length $t] [string length $c]"
}
main [expr {$argc > 0 ? [lindex $argv 0] : 200000}]
