# The styled-text benchmark's twin: Tk's text widget, 600 pixels wide with
# word wrapping, in DejaVu Sans 12, holding the same paragraphs with a tag
# (bold, italic, a colour, none) every three words. Times inserting and
# laying out the whole text, drawing it a screen at a time, and editing
# the middle paragraph (insert or delete a character, then redisplay), and
# prints the same line as the engine's side.
#   wish styledtext_tk.tcl [paragraphs [edits]]
set count [expr {[llength $argv] > 0 ? [lindex $argv 0] : 10000}]
set edits [expr {[llength $argv] > 1 ? [lindex $argv 1] : 2000}]
wm geometry . 1024x768+0+0
text .t -width 1 -height 1 -wrap word -font {{DejaVu Sans} -12} -borderwidth 0 \
    -highlightthickness 0 -padx 10 -pady 0 -spacing1 0 -spacing3 0
.t tag configure b0 -font {{DejaVu Sans} -12 bold}
.t tag configure b1 -font {{DejaVu Sans} -12 italic}
.t tag configure red -foreground #be0000
.t tag configure blue -foreground #003cc8
place .t -x 0 -y 0 -width 620 -height 768
update

set words {the styled text of a field wraps at spaces and runs change their fonts every few words, colours too; lines break}
set nwords [llength $words]
set bytes 0
proc paragraph {seed} {
  global words nwords
  set pieces {}
  set text ""
  set w 0
  set run ""
  set runs {}
  while {[string length $text] < 95} {
    if {$w % 3 == 0 && $run ne ""} { lappend runs $run; set run "" }
    set word "[lindex $words [expr {($seed * 7 + $w * 3) % $nwords}]] "
    append text $word
    append run $word
    incr w
  }
  lappend runs $run
  set i 0
  foreach r $runs {
    switch [expr {($seed + $i) % 4}] {
      0 { lappend pieces $r b0 }
      1 { lappend pieces $r b1 }
      2 { lappend pieces $r [expr {$seed & 1 ? "red" : "blue"}] }
      default { lappend pieces $r {} }
    }
    incr i
  }
  return [list $pieces [string length $text]]
}

set t0 [clock microseconds]
for {set i 0} {$i < $count} {incr i} {
  lassign [paragraph $i] pieces n
  .t insert end {*}$pieces "\n" {}
  incr bytes [expr {$n + 1}]
}
# Lays every line out.
.t count -update -ypixels 1.0 end
set t1 [clock microseconds]
# Draws everything, a screen at a time.
set pages 0
.t yview moveto 0
update
while {[lindex [.t yview] 1] < 1.0} {
  .t yview scroll 1 pages
  update
  incr pages
}
set t2 [clock microseconds]
# Edits in the middle paragraph, shown on the screen.
set m [expr {$count / 2 + 1}]
.t see $m.0
update
for {set k 0} {$k < $edits} {incr k} {
  if {$k % 2 == 0} {
    .t insert $m.48 x
  } else {
    .t delete $m.48
  }
  update
}
set t3 [clock microseconds]
puts [format "paragraphs %d bytes %d layout_ms %.1f draw_ms %.1f edit_us %.2f" \
    $count $bytes [expr {($t1 - $t0) / 1e3}] [expr {($t2 - $t1) / 1e3}] \
    [expr {$edits ? double($t3 - $t2) / $edits : 0}]]
exit 0
