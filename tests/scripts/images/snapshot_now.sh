# A snapshot right after edits in the same handler is the card as it is now:
# ImageMagick finds no pixel between it and one taken after a wait, and many
# between it and one taken before the edits.
cd "$DZ_TEST_WORK" || exit 2
cp "$OLDPWD/snapshot_now.dz" s.dz
dz s.dz
for shot in now screen card before; do
  printf '%s: ' $shot
  compare -metric AE later.png $shot.png null: 2>&1 | sed 's/^0$/same as after a wait/;s/^[1-9][0-9]*$/differs/'
  echo
done
