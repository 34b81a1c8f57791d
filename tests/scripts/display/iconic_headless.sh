# Without a user interface an iconic stack keeps a run going no more than
# an open one does: the run ends when its scripts are done, after a message
# a script queued has come, and says shutDown.
cd "$DZ_TEST_WORK" || exit 2
cat > s.dz <<'DZ'
on startUp
  start using this stack
  create stack "s"
  go stack "s"
  set the iconic of stack "s" to true
  put "iconic:" && the iconic of stack "s"
  send "later" to me in 200 milliseconds
end startUp
on later
  put "later: iconic" && the iconic of stack "s"
end later
on shutDown
  put "shutDown"
end shutDown
DZ
timeout 60 dz s.dz
echo "status $?"
