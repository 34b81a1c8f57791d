# The virtual screen: its default size, a size given by DZSCREEN, and a
# DZSCREEN that is no size, which leaves the default.
cd "$DZ_TEST_WORK" || exit 2
printf 'on startUp\n  put the working screenRect\nend startUp\n' > s.dz
dz s.dz
DZSCREEN=640x480 dz s.dz
DZSCREEN=wide dz s.dz
DZSCREEN=0x480 dz s.dz
