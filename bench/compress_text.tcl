proc main {n} {
  set t ""
  for {set i 1} {$i <= $n} {incr i} {
    append t "line $i status ok size [expr {$i * 37 % 1000}]\n"
  }
  set z [zlib gzip [encoding convertto iso8859-1 $t] -level 6]
  set back [encoding convertfrom iso8859-1 [zlib gunzip $z]]
  set c 0
  set piece ""
  foreach l [lrange [split $t "\n"] 0 end-1] {
    append piece "$l\n"
    if {[string length $piece] > 3000} {
      incr c [string length [zlib gunzip [zlib gzip [encoding convertto iso8859-1 $piece] -level 6]]]
      set piece ""
    }
  }
  incr c [string length [zlib gunzip [zlib gzip [encoding convertto iso8859-1 $piece] -level 6]]]
  puts "[expr {$back eq $t ? "true" : "false"}] $c [string length $t]"
}
main [expr {$argc > 0 ? [lindex $argv 0] : 200000}]
