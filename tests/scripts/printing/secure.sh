# Secure mode (DZNOFILES) refuses the command; nothing runs.
DZNOFILES=1 dz secure.dz
[ -e "$DZ_TEST_WORK/printed-anyway" ] && echo "the command ran" || echo "the command did not run"
dz secure.dz
[ -e "$DZ_TEST_WORK/printed-anyway" ] && echo "outside secure mode it ran"
