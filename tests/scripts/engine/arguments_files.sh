# Start-up arguments: an empty one keeps its place among $1, $2 ...; an
# argument that names a large file of another kind is told from a stack by
# its first bytes, never read whole (the bytes the engine has read once
# the arguments are loaded stay far below the file's size).
cd "$DZ_TEST_WORK" || exit 2
cat > s.dz <<'DZ'
on startUp
  put "[" & $1 & "][" & $2 & "][" & $3 & "]"
  send "measure" to me in 0 ticks
end startUp

on measure
  repeat for each line tLine in url "file:/proc/self/io"
    if word 1 of tLine is "rchar:" then put word 2 of tLine into tRead
  end repeat
  put "read under 8 MB:" && (tRead < 8000000)
end measure
DZ
dz s.dz "" b
dz s.dz a "" ""
truncate -s 32M big.bin
dz s.dz big.bin
