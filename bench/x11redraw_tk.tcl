# Twin of the stack of x11redraw.sh: a 1024 x 768 photo shown in a label gets a new
# colour 1,000 times, each shown (update) before the next; prints the
# redraws per second.
wm geometry . 1024x768+0+0
image create photo card -width 1024 -height 768
label .l -image card -borderwidth 0
pack .l
update
set t [clock milliseconds]
for {set i 1} {$i <= 1000} {incr i} {
  set c [format "#%02x%02x80" [expr {$i % 256}] [expr {255 - $i % 256}]]
  card put $c -to 0 0 1024 768
  update
}
set elapsed [expr {[clock milliseconds] - $t}]
puts "[expr {round(1000 * 1000.0 / $elapsed)}] redraws per second"
exit
