# Without a user interface a run ends when its scripts are done, even
# while an animated GIF that loops for ever is shown on an open card: its
# timer keeps nothing running. A message a script queued still does.
cd "$DZ_TEST_WORK" || exit 2
convert -size 4x4 -delay 2 xc:red xc:blue -loop 0 loop.gif || exit 77
cat > s.dz <<'DZ'
on startUp
  create stack "loop"
  go stack "loop"
  import gif from file "loop.gif"
  wait 0 ticks
  put "frames:" && the frameCount of last image
  send "later" to me in 300 milliseconds
end startUp

on later
  put "later: done"
end later
DZ
timeout 60 dz s.dz
echo "status $?"
