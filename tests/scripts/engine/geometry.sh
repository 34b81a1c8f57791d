# -g (or -geometry) places and sizes the stack a run opens: the parts given
# replace those of the stack's rectangle, "-" counts from the screen's far
# edge (the screen without a display is 1024 x 768 unless DZSCREEN says),
# an edge's number may carry its own sign; a text that is no geometry (a
# size of 0 included) is told and leaves the rectangle alone.
cd "$DZ_TEST_WORK" || exit 2
cat > build.dz <<'DZ'
on startUp
  create stack "Geo"
  set the rect of stack "Geo" to 40,60,340,260
  set the script of stack "Geo" to "on openStack" & return & "put the rect of me" & return & "end openStack"
  save stack "Geo" as "geo.stk"
end startUp
DZ
dz build.dz
run() {
  dz "$@" >out 2>err
  echo "[$*] status $? out: $(tr '\n' ' ' <out)"
  sed 's/^/  err: /' err
}
run geo.stk
run -g =100x50-10+20 geo.stk
run -geometry 120x80 geo.stk
run -g +5-7 geo.stk
run -g x90 geo.stk
run -u -g 10x10+1+1 geo.stk
DZSCREEN=800x600 run -g -0-0 geo.stk
run -g 100x geo.stk
run -g 100x50+ geo.stk
run -g =100x50+1+2z geo.stk
run -g 99999x99999-99999-99999 geo.stk
run -g 100x50+-5+20 geo.stk
run -g 100x50--5+-0 geo.stk
run -g 0x0 geo.stk
run -g 10x0+1+1 geo.stk
