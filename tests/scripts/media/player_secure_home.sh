# In secure mode the libraries the engine starts write no file of their
# own: a player given an http URL (nothing listens on the port) leaves the
# home folder as it was, though GStreamer has no registry there yet.
gst-inspect-1.0 souphttpsrc >/dev/null 2>&1 ||
  { echo "GStreamer's souphttpsrc is missing" >&2; exit 77; }
cd "$DZ_TEST_WORK" || exit 2
mkdir home tmp
cat > p.dz <<'DZ'
on startUp
  create stack "M"
  go stack "M"
  create player "p"
  set the fileName of player "p" to "http://127.0.0.1:9/movie.avi"
  put "fileName:" && the fileName of player "p"
end startUp
DZ
HOME="$DZ_TEST_WORK/home" TMPDIR="$DZ_TEST_WORK/tmp" XDG_CACHE_HOME= \
  XDG_CONFIG_HOME= XDG_DATA_HOME= dz -f p.dz
echo "files under home: $(find home -mindepth 1 | wc -l)"
echo "files left in the temporary folder: $(find tmp -mindepth 1 | wc -l)"
exit 0
