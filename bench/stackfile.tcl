# Stack files: n card records (a tag, an id, a counted name, flags, a
# rectangle and two properties, as a stack file holds them) written to a
# file and read back.
proc main {n} {
  set path /tmp/tcl_stackfile_$n.bin
  set f [open $path wb]
  for {set i 1} {$i <= $n} {incr i} {
    set name "card number $i"
    set label "label $i"
    puts -nonewline $f [binary format "cISa*xIS4" 4 [expr {1001 + $i}] \
        [expr {[string length $name] + 1}] $name 0x940 {0 0 256 256}]
    puts -nonewline $f [binary format "Ica*xSa*ca*xSa*" 2 \
        7 cindex [string length $i] $i 7 clabel [string length $label] $label]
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
    binary scan $data @${at}IuS4Iu flags rect nprops
    incr at 16
    for {set k 0} {$k < $nprops} {incr k} {
      binary scan $data @${at}cu klen
      set key [string range $data [expr {$at + 1}] [expr {$at + $klen - 1}]]
      incr at [expr {$klen + 1}]
      binary scan $data @${at}Su vlen
      set value [string range $data [expr {$at + 2}] [expr {$at + 1 + $vlen}]]
      incr at [expr {$vlen + 2}]
      dict set props $key $value
    }
    incr count
  }
  puts $count
}
main [expr {$argc > 0 ? [lindex $argv 0] : 10000}]
