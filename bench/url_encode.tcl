# form encoding as the http package does it, with "+" for a space
for {set i 0} {$i < 256} {incr i} {
  set c [format %c $i]
  if {![string match {[a-zA-Z0-9*._-]} $c]} { set formMap($c) [format %%%.2X $i] }
}
set formMap(\ ) +
proc urlencode {s} {
  global formMap
  return [subst -nocommands [regsub -all {[^a-zA-Z0-9*._-]} $s {$formMap(&)}]]
}
proc urldecode {s} {
  return [subst -nocommands -novariables [regsub -all {%([0-9A-Fa-f]{2})} \
      [string map {+ " " \\ \\\\ [ \\[} $s] {\\u00\1}]]
}
proc main {n} {
  set c 0
  set same 0
  set e ""
  for {set i 1} {$i <= $n} {incr i} {
    set s "name=Jo Smith $i&path=/home/jo/a b.txt&q=50% off!"
    set e [urlencode $s]
    incr c [string length $e]
    if {[urldecode $e] eq $s} { incr same }
  }
  puts "$c $same $e"
}
main [expr {$argc > 0 ? [lindex $argv 0] : 100000}]
