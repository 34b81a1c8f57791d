proc main {n} {
  set t ""
  set x 1
  for {set i 1} {$i <= $n} {incr i} {
    set x [expr {$x * 48271 % 2147483647}]
    append t "2024-[expr {$x % 12 + 1}]-[expr {$x % 28 + 1}] user[expr {$x % 500}] GET /item/$i 200\n"
  }
  set months 0
  set users 0
  # regsub over the whole log grows quadratically in Tcl: mask line by line
  set masked {}
  foreach l [split $t "\n"] {
    lappend masked [regsub -all {[0-9]+} $l "#"]
    if {[regexp {^\d+-(\d+)-\d+ user(\d+)} $l -> m u]} {
      incr months $m
      incr users $u
    }
  }
  set masked [join $masked "\n"]
  puts "$months $users [string length $masked]"
}
main [expr {$argc > 0 ? [lindex $argv 0] : 100000}]
