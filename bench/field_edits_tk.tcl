# The field workloads' twin (bench/field_edits.sh): Tk's text widget,
# shown in wish, holding the same lines, doing the same work; each workload
# ends with the widget redrawn (update). Prints the same line as the
# engine's side.
# With "measure" after the lines, it ends by counting the pixels of the
# whole text, which makes Tk work out the height of every line (the
# engine's formatted height), not only of the lines it shows.
#   wish field_edits_tk.tcl mode [lines [measure]]
set mode [lindex $argv 0]
set n [expr {[llength $argv] > 1 ? [lindex $argv 1] : 100000}]
expr {srand(7)}
wm geometry . 400x300+0+0
text .t -wrap word -font {{DejaVu Sans} -12} -yscrollcommand {.s set}
scrollbar .s -command {.t yview}
.t tag configure bold -font {{DejaVu Sans} -12 bold}
.t tag configure italic -font {{DejaVu Sans} -12 italic}
place .t -x 10 -y 10 -width 270 -height 240
place .s -x 280 -y 10 -width 20 -height 240
update
proc rnd {n} { return [expr {int(rand() * $n) + 1}] }
if {$mode ne "append"} {
  set lines {}
  for {set i 1} {$i <= $n} {incr i} {
    lappend lines "line number $i of the text"
  }
  .t insert end [join $lines "\n"]
  # the whole text laid out before the clock starts, as the engine's
  # (which reads its formatted height)
  update idletasks
  .t count -update -ypixels 1.0 end
  update
}
if {$mode eq "sortstyle"} {
  # the lines sorted as text before the clock starts, the whole text laid
  # out again (the engine's sort keeps its layout)
  set lines [lsort [split [.t get 1.0 "end -1c"] "\n"]]
  .t delete 1.0 end
  .t insert end [join $lines "\n"]
  update idletasks
  .t count -update -ypixels 1.0 end
  update
}
if {$mode eq "scrollstyle"} {
  # scrolled by 150 pixels, as the engine's field
  .t yview scroll 150 pixels
  update
}
# the bold and italic fonts are loaded before the timing (the engine's too)
text .w -font {{DejaVu Sans} -12}
.w tag configure bold -font {{DejaVu Sans} -12 bold}
.w tag configure italic -font {{DejaVu Sans} -12 italic}
.w insert end "w" bold "a" italic "rm"
place .w -x 300 -y 10 -width 90 -height 40
update
if {$mode eq "type"} {
  .t mark set insert "[expr {$n / 2}].0 lineend"
}
set start [clock microseconds]
switch $mode {
  type {
    # each key as the text binding inserts it, the caret kept in view
    for {set i 1} {$i <= $n / 100} {incr i} {
      foreach c [split "typed line $i\n" ""] {
        .t insert insert $c
        .t see insert
      }
    }
    set x [expr {[.t count -lines 1.0 end]}]
  }
  delchar {
    for {set j 0} {$j < $n / 10} {incr j} {
      set k [rnd $n]
      .t delete $k.2
    }
    set x [.t get $k.0 "$k.0 lineend"]
  }
  delword {
    # the second word and the white space after it
    for {set j 0} {$j < $n / 10} {incr j} {
      set k [rnd $n]
      set line [.t get $k.0 "$k.0 lineend"]
      if {[regexp -indices {^\s*\S+\s+(\S+\s*)} $line -> w]} {
        .t delete $k.[lindex $w 0] $k.[expr {[lindex $w 1] + 1}]
      }
    }
    set x [.t get $k.0 "$k.0 lineend"]
  }
  read {
    for {set j 0} {$j < $n / 5} {incr j} {
      set k [rnd $n]
      set x [.t get $k.0 "$k.0 lineend"]
    }
  }
  replace {
    for {set j 0} {$j < $n / 1000} {incr j} {
      set k [rnd $n]
      .t replace $k.0 "$k.0 lineend" "replaced line $k"
    }
    set x [.t get $k.0 "$k.0 lineend"]
  }
  style - sortstyle - scrollstyle {
    for {set j 0} {$j < $n / 1000} {incr j} {
      set k [rnd $n]
      .t tag add bold $k.5 $k.11
    }
    .t tag add italic 10.0 "[expr {$n - 10}].0 lineend"
    set x [.t tag names [expr {$n / 2}].3]
  }
  restyle {
    for {set k 1} {$k <= $n} {incr k} {
      .t tag add bold $k.0 "$k.0 lineend"
    }
    set x [.t tag names [expr {$n / 2}].3]
  }
  delete {
    for {set i 0} {$i < $n / 10} {incr i} {
      set k [rnd [expr {$n - $i}]]
      .t delete $k.0 [expr {$k + 1}].0
    }
    set x [expr {[.t count -lines 1.0 end]}]
  }
  append {
    for {set i 1} {$i <= $n} {incr i} {
      .t insert end "line number $i of the text\n"
    }
    set x [expr {[.t count -lines 1.0 end]}]
  }
}
update
if {[lindex $argv 2] eq "measure"} {
  .t count -update -ypixels 1.0 end
}
set finish [clock microseconds]
puts [format "%s %d %.1f %s" $mode $n [expr {($finish - $start) / 1e3}] $x]
exit 0
