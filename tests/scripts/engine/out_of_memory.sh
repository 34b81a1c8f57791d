# An allocation that fails is execution error 1, "out of memory", at the
# statement that asked for it: its memory is freed, try catches it and the
# run goes on. A script read from an endless device is refused at once.
cd "$DZ_TEST_WORK" || exit 2
# One allocation may take at most 64 MB: the sanitizer build gives none
# beyond that (asked for here); an optimised build runs in a small address
# space instead.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}allocator_may_return_null=1:max_allocation_size_mb=64"
if ! ldd "$(command -v dz)" 2>/dev/null | grep -q libasan; then
  ulimit -v 1000000
fi
cat > double.dz <<'SCRIPT'
on startUp
  put "x" into t
  try
    repeat 40
      put t & t into t
    end repeat
    put "no limit met"
  catch e
    put "caught:" && item 1 of e && item 4 of line 1 of e
  end try
  put "the text kept" && (the length of t > 1000000)
  put empty into t
  put "after the catch"
  put "x" into t
  repeat 40
    put t & t into t
  end repeat
  put "not reached"
end startUp

on shutDown
  put "the engine went on"
end shutDown
SCRIPT
dz double.dz 2>err
echo "status $?"
grep "^dz:" err
dz /dev/zero 2>&1
echo "status $?"
