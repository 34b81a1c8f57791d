proc main {n} {
  set s "the QUICK brown fox JUMPS over a lazy dog"
  set t ""
  for {set i 0} {$i < $n / 9} {incr i} { append t "$s\n" }
  set out ""
  foreach w [regexp -all -inline {\S+} $t] {
    append out "[string toupper [string index $w 0]][string tolower [string range $w 1 end]] "
  }
  set up [string toupper $t]
  set low [string tolower $t]
  puts "[string length $out] [join [lrange [split $out " "] 0 3] " "] [string range $up 0 8] [string range $low 0 8]"
}
main [expr {$argc > 0 ? [lindex $argv 0] : 300000}]
