# Stack files: n card records (a tag, an id, a counted name, flags and a
# rectangle, as a stack file holds them) written to a file and read back.
proc main {n} {
  set path /tmp/tcl_stackfile_$n.bin
  set f [open $path wb]
  for {set i 1} {$i <= $n} {incr i} {
    set name "card number $i"
    puts -nonewline $f [binary format "cISa*xIS4" 4 [expr {1001 + $i}] \
        [expr {[string length $name] + 1}] $name 0x940 {0 0 256 256}]
  }
  close $f
  set f [open $path rb]
  set data [read $f]
  close $f
  set at 0
  set count 0
  while {$at < [string length $data]} {
    binary scan $data @${at}cuIuSu tag id len
    incr at 7
    set name [string range $data $at [expr {$at + $len - 2}]]
    incr at $len
    binary scan $data @${at}IuS4 flags rect
    incr at 12
    incr count
  }
  puts $count
}
main [expr {$argc > 0 ? [lindex $argv 0] : 10000}]
