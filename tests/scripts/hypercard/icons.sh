# The icons and cursors of a HyperCard stack's resource fork (here in a
# MacBinary file) become images named and numbered as their resources, in
# the background groups "HC Icons" and "HC cursors" that are on no card; a button keeps the id of the stack's own icon and shows it,
# takes the engine's icon for one of HyperCard's, and 330 for any other. A
# sampled sound becomes an audio clip at the rate of its base note; a
# picture resource is not converted, and the status says so.
cd "$DZ_TEST_WORK" || exit 2
here=$OLDPWD
python3 "$here/hcwriter.py" . icons || exit 2
cat > s.dz <<'EOF2'
on startUp
  go stack "icons.stack"
  put the result && the short name of this stack
  put the hcImportStat
  put "cards:" && the cardIDs of this stack
  put "backgrounds:" && the backgroundNames of this stack
  put "sound:" && the short name of audioClip 1 && the size of audioClip 1
  go card "Icons"
  repeat with i = 1 to 3
    put the short name of card button i && the icon of card button i && the showIcon of card button i && the textSize of card button i
  end repeat
  wait 0 ticks
  close this stack
end startUp
EOF2
mkdir shots
DZSNAPSHOTS=shots dz s.dz
echo "status $?"
# The button of the stack's own icon shows it (a striped bar, centred in
# the button), as in the reviewed picture beside this test.
compare -metric AE "$here/icons.png" shots/window*-1.png null: 2>&1
echo
[ -n "$DZ_KEEP_PICTURES" ] && cp shots/window*-1.png "$DZ_KEEP_PICTURES/icons.png"
exit 0
