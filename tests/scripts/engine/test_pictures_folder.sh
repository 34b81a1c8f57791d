# The pictures a drawing unit test writes go into a folder of its own,
# never into the folder it is run from: run by hand from the sources with
# no folder named, a test that always writes pictures leaves the working
# folder as it found it and writes into a new folder in $TMPDIR.
unit="$(dirname "$(command -v dz)")/tests/dz_unit_tests"
if [ ! -x "$unit" ]; then
  echo "test_pictures_folder: skipped, no unit test program beside dz" >&2
  exit 77
fi
cd "$DZ_TEST_WORK" || exit 2
mkdir here tmp
cd here || exit 2
env -u DZ_TEST_PICTURES -u DZ_TEST_WORK TMPDIR="$DZ_TEST_WORK/tmp" "$unit" \
  --gtest_filter=SoftWindow.SnapshotsComeBackAsPixels >../log 2>&1 ||
  { echo "unit test failed"; tail -20 ../log; }
echo "left in the working folder: $(ls -A | tr '\n' ' ')"
echo "pictures in a folder of the run: $(ls ../tmp/dz-test-pictures.*/ | tr '\n' ' ')"
