# A stack shown in an X window reads and sets the beep's loudness, pitch and
# duration as a run without a display does; -1 restores pitch and duration.
. ./xserver.inc
cd "$DZ_TEST_WORK" || exit 2
cat > build.dz <<'DZ'
on startUp
  create stack "Beeps"
  set the script of stack "Beeps" to url "file:stack.txt"
  save stack "Beeps" as "beeps.stk"
end startUp
DZ
cat > stack.txt <<'DZ'
on openStack
  put the beepLoudness, the beepPitch, the beepDuration
  set the beepLoudness to 30
  set the beepPitch to 660
  set the beepDuration to 250
  put the beepLoudness, the beepPitch, the beepDuration
  beep
  set the beepPitch to -1
  set the beepDuration to -1
  put the beepLoudness, the beepPitch, the beepDuration
  quit
end openStack
DZ
DISPLAY= timeout 60 dz build.dz
timeout 60 dz beeps.stk
echo "status $?"
