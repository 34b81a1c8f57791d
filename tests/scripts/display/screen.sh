# The virtual screen: its default size, a size given by DZSCREEN, and a
# DZSCREEN that is no size, which leaves the default. The screen functions
# describe the same screen.
cd "$DZ_TEST_WORK" || exit 2
printf 'on startUp\n  put the working screenRect\nend startUp\n' > s.dz
dz s.dz
DZSCREEN=640x480 dz s.dz
DZSCREEN=wide dz s.dz
DZSCREEN=0x480 dz s.dz
cat > f.dz <<'END'
on startUp
  put the screenRect
  put screenRects()
  put the screenLoc
  put the screenDepth && the screenColors
  put the screenType
end startUp
END
DZSCREEN=800x600 dz f.dz
