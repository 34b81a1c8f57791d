# rename renames files and folders and says in the result when it cannot;
# secure mode refuses it. revert reads the front stack again from its
# file, refuses for the stack the engine started with, and keeps a stack
# whose file is gone.
cd "$DZ_TEST_WORK" || exit 2
cat > r.dz <<'EOF2'
on startUp
  put "x" into url "file:a.txt"
  rename "a.txt" to "b.txt"
  put "rename file: [" & the result & "]" && (there is a file "b.txt") && (there is a file "a.txt")
  rename file "missing.txt" to "c.txt"
  put "rename missing:" && the result
  create folder "d1"
  rename folder "d1" to "d2"
  put "rename folder: [" & the result & "]" && (there is a folder "d2")
  start using this stack
  create stack "s"
  set the filename of stack "s" to the defaultFolder & "/s.dz"
  set the foo of stack "s" to "saved"
  save stack "s"
  go stack "s"
  set the foo of stack "s" to "changed"
  create card "extra"
  put "changed:" && the foo of stack "s" && the number of cards of stack "s"
  revert
  put "reverted:" && the foo of stack "s" && the number of cards of stack "s" && "[" & the result & "]"
  put "open:" && the openStacks
  put "main:" && the mainStacks
  set the foo of stack "s" to "kept"
  delete file "s.dz"
  revert
  put "file gone:" && the result && the foo of stack "s"
end startUp
on openStack
  put "openStack" && the short name of this stack
end openStack
EOF2
dz r.dz
printf 'on startUp\n  rename "b.txt" to "e.txt"\n  put "secure: " & the result\nend startUp\n' > sec.dz
DZNOFILES=1 dz sec.dz 2>&1
[ -e b.txt ] && [ ! -e e.txt ] && echo "secure: b.txt kept"
# The stack the engine started with cannot be reverted.
cat > home.dz <<'EOF2'
on startUp
  create stack "h"
  set the script of stack "h" to "on openStack" & return & "try" & return & "revert" & return & "catch e" & return & "put item 1 of line 1 of e" & return & "end try" & return & "quit" & return & "end openStack"
  set the filename of stack "h" to the defaultFolder & "/h.dz"
  save stack "h"
  quit
end startUp
EOF2
dz home.dz
timeout 120 dz h.dz
echo "status $?"
