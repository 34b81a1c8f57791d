# Script files with old Mac (CR), DOS (CR LF) or mixed line ends parse as
# with LF.
cd "$DZ_TEST_WORK" || exit 2
printf 'on startUp\r  put "cr" into x\r  put x && "only"\rend startUp\r' >cr.dz
printf 'on startUp\r\n  put "cr lf"\r\n  if 1 < 2 then\r\n    put "both"\r\n  end if\r\nend startUp\r\n' >crlf.dz
printf 'on startUp\r  put "mixed"\n  put "ends"\r\nend startUp' >mixed.dz
for f in cr crlf mixed; do
  dz $f.dz || echo "$f failed"
done
