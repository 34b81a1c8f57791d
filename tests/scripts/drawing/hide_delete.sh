# Hiding, deleting and moving a control mark where it was: after the next
# wait the card shows none of them; many changes still make one redraw.
cd "$DZ_TEST_WORK" || exit 2
mkdir shots
cat > s.dz <<'EOF2'
on startUp
  create stack "gone"
  set the rect of stack "gone" to 100,100,220,180
  go stack "gone"
  repeat with i = 1 to 3
    create group ("g" & i)
    set the lockLocation of group ("g" & i) to true
    set the rect of group ("g" & i) to 10 + 30 * i, 10, 30 + 30 * i, 40
    set the opaque of group ("g" & i) to true
    set the backgroundColor of group ("g" & i) to "blue"
  end repeat
  wait 0 ticks
  hide group "g1"
  delete group "g2"
  set the rect of group "g3" to 200,200,220,220
  wait 0 ticks
  close stack "gone"
end startUp
EOF2
DZSNAPSHOTS=shots dz s.dz
echo "status $?"
ls shots
for f in shots/*.png; do convert "$f" -format "%k colours\n" info:; done
