# The snapshot test of images/snapshot_now.dz in a stack shown in an X
# window: a snapshot right after edits is the window as it is after a wait.
. ./xserver.inc
here=$(pwd)
cd "$DZ_TEST_WORK" || exit 2
sed '/^on startUp/,/^end startUp/d' "$here/../images/snapshot_now.dz" >stack.txt
cat >>stack.txt <<'DZ'
on openStack
  send "run" to me in 20 milliseconds
end openStack
on run
  makecard
  wait 0
  snapshots
  quit
end run
DZ
cat > build.dz <<'DZ'
on startUp
  create stack "pic"
  set the script of stack "pic" to url "file:stack.txt"
  save stack "pic" as "pic.stk"
end startUp
DZ
timeout 60 dz build.dz
timeout 60 dz pic.stk >out.txt 2>err.txt
echo "status $?"
for shot in now screen card before; do
  printf '%s: ' $shot
  compare -metric AE later.png $shot.png null: 2>&1 | sed 's/^0$/same as after a wait/;s/^[1-9][0-9]*$/differs/'
  echo
done
