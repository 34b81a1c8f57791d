# In secure mode fontconfig writes no cache of its own: with a font folder
# that has no cache yet and the cache named in the user's cache folder,
# text measured in secure mode leaves the home folder empty, where a run
# outside secure mode writes the cache there.
command -v fc-match >/dev/null || { echo "fc-match is missing" >&2; exit 77; }
font=$(fc-match -f '%{file}' "DejaVu Sans")
[ -f "$font" ] || { echo "no DejaVu Sans to copy" >&2; exit 77; }
cd "$DZ_TEST_WORK" || exit 2
mkdir fonts tmp
cp "$font" fonts/Private.ttf
cat > fonts.conf <<CONF
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <dir>$DZ_TEST_WORK/fonts</dir>
  <cachedir prefix="xdg">fontconfig</cachedir>
</fontconfig>
CONF
cat > t.dz <<'DZ'
on startUp
  create stack "s"
  go stack "s"
  create field "f"
  set the textFont of field "f" to "DejaVu Sans"
  put "Hello" into field "f"
  put "measured:" && (the formattedWidth of field "f" > 0)
end startUp
DZ
for mode in -f ""; do
  rm -rf home
  mkdir home
  HOME="$DZ_TEST_WORK/home" XDG_CACHE_HOME= TMPDIR="$DZ_TEST_WORK/tmp" \
    FONTCONFIG_FILE="$DZ_TEST_WORK/fonts.conf" dz $mode t.dz
  echo "[${mode:-not secure}] files under home: $(find home -type f | wc -l)," \
    "left in the temporary folder: $(find tmp -mindepth 1 | wc -l)"
done
exit 0
