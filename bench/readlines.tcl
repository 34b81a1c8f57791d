proc main {n} {
  set path /tmp/dz_readlines_$n.txt
  if {![file exists $path]} { exec seq -f "line number %.0f" 1 $n > $path }
  set f [open $path r]
  set c 0
  while {[gets $f line] >= 0} { incr c }
  close $f
  puts $c
}
main [expr {$argc > 0 ? [lindex $argv 0] : 200000}]
