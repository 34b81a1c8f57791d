# An empty loop while a listening socket is open.
proc arrived {chan host port} { close $chan }
proc main {n} {
  set server [socket -server arrived -myaddr 127.0.0.1 0]
  for {set i 1} {$i <= $n} {incr i} {}
  close $server
  puts [expr {$i - 1}]
}
main [expr {$argc > 0 ? [lindex $argv 0] : 3000000}]
