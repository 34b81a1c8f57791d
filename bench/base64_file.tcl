proc main {n} {
  set path /tmp/dz_base64_$n.bin
  if {![file exists $path]} { exec head -c $n /dev/urandom > $path }
  set f [open $path rb]
  set d [read $f]
  close $f
  set e [binary encode base64 -maxlen 72 -wrapchar "\n" $d]
  set d [binary decode base64 $e]
  puts "[string length $e] [string length $d]"
}
main [expr {$argc > 0 ? [lindex $argv 0] : 50000000}]
