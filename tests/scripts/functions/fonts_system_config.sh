# With the system's own fontconfig set-up (not the tests' pinned one) a run
# that lists fonts ends cleanly: fontconfig's caches are given back at exit,
# which the leak checker of the test build would otherwise report.
cd "$DZ_TEST_WORK" || exit 2
cat > fonts.dz <<'DZ'
on startUp
  put the fontNames into f
  put the textFont into t
  put "done"
end startUp
DZ
env -u FONTCONFIG_FILE dz fonts.dz
echo "status $?"
