# A read from a process that sends nothing waits its whole time-out, a
# quarter second or less included, counted or up to a delimiter, then
# stops with "timed out". The times are lower bounds only.
cd "$DZ_TEST_WORK" || exit 2
cat > t.dz <<'DZ'
on startUp
  open process "cat" for update
  put the milliseconds into t0
  read from process "cat" for 1 char in 100 milliseconds
  report "for 1 char in 100 milliseconds", it, the result, t0, 90
  put the milliseconds into t0
  read from process "cat" for 1 char in 250 milliseconds
  report "for 1 char in 250 milliseconds", it, the result, t0, 240
  put the milliseconds into t0
  read from process "cat" until "z" in 6 ticks
  report "until z in 6 ticks", it, the result, t0, 90
  put the milliseconds into t0
  read from process "cat" until "z" in 250 milliseconds
  report "until z in 250 milliseconds", it, the result, t0, 240
  put the milliseconds into t0
  read from process "cat" until "z" in 1 second
  report "until z in 1 second", it, the result, t0, 990
  close process "cat"
end startUp

on report pWhat, pIt, pResult, pStart, pLeast
  put pWhat & ": [" & pIt & "]" && pResult & ", waited long enough:" && \
      (the milliseconds - pStart >= pLeast)
end report
DZ
dz t.dz
