# Stack files: n card records (an id, a name, flags, a rectangle and two
# custom properties) made in memory, written to a file as a stack file
# holds them (a tag, the id, a counted name, flags, the rectangle, the
# properties) and read back into records kept in memory. The old records
# live until the new ones are made, as a stack deleted by a handler lives
# until the handler ends.
proc makecards {n} {
  set cards {}
  for {set i 1} {$i <= $n} {incr i} {
    lappend cards [list [expr {1001 + $i}] "card number $i" 0x940 \
        {0 0 256 256} [list cindex $i clabel "label $i"]]
  }
  return $cards
}

proc writecards {path cards} {
  set f [open $path wb]
  foreach card $cards {
    lassign $card id name flags rect props
    puts -nonewline $f [binary format "cISa*xIS4I" 4 $id \
        [expr {[string length $name] + 1}] $name $flags $rect [expr {[llength $props] / 2}]]
    foreach {key value} $props {
      puts -nonewline $f [binary format "ca*xSa*" \
          [expr {[string length $key] + 1}] $key [string length $value] $value]
    }
  }
  close $f
}

proc readcards {path} {
  set f [open $path rb]
  set data [read $f]
  close $f
  set cards {}
  set at 0
  while {$at < [string length $data]} {
    binary scan $data @${at}cuIuSu tag id len
    incr at 7
    set name [string range $data $at [expr {$at + $len - 2}]]
    incr at $len
    binary scan $data @${at}IuS4Iu flags rect nprops
    incr at 16
    set props {}
    for {set k 0} {$k < $nprops} {incr k} {
      binary scan $data @${at}cu klen
      set key [string range $data [expr {$at + 1}] [expr {$at + $klen - 1}]]
      incr at [expr {$klen + 1}]
      binary scan $data @${at}Su vlen
      set value [string range $data [expr {$at + 2}] [expr {$at + 1 + $vlen}]]
      incr at [expr {$vlen + 2}]
      lappend props $key $value
    }
    lappend cards [list $id $name $flags $rect $props]
  }
  return $cards
}

proc main {n} {
  set path /tmp/tcl_stackfile_$n.bin
  set cards [makecards $n]
  writecards $path $cards
  set cards [readcards $path]
  puts [llength $cards]
}
main [expr {$argc > 0 ? [lindex $argv 0] : 10000}]
