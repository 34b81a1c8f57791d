proc main {n} {
  set inside 0
  for {set y 0} {$y < $n} {incr y} {
    set cy [expr {$y * 2.0 / $n - 1}]
    for {set x 0} {$x < 100} {incr x} {
      set cx [expr {$x * 3.0 / 100 - 2}]
      set zr 0.0
      set zi 0.0
      set k 0
      while {$k < 50 && $zr * $zr + $zi * $zi <= 4} {
        set t [expr {$zr * $zr - $zi * $zi + $cx}]
        set zi [expr {2 * $zr * $zi + $cy}]
        set zr $t
        incr k
      }
      if {$k == 50} { incr inside }
    }
  }
  puts $inside
}
main [expr {$argc > 0 ? [lindex $argv 0] : 200}]
