# Every RTF file of the outside test set (tests/data/text/rtf-plain)
# is read as the rtfText of a field without an error, and the field's text
# (its unicodeText as UTF-8) is compared with the plain text beside the
# file. The files that differ do so by what this reader leaves out:
#   tables: cell and row ends are not read, so cells run together where
#     the plain text separates them with "|" (calcium_score, issue_38,
#     nested_table, simple_table, issue_29_*, and the table parts of
#     BVWGT_* and Speiseplan_*);
#   field results: only the shown text of a link is read, the plain text
#     adds its address (hyperlink, hyperlinks, mac_textedit_hyperlink);
#   code pages: hexadecimal bytes are Latin-1 or Mac OS Roman, so the
#     Windows code pages 1250 and 1251 come out as Latin-1 (ansicpg1250,
#     issue_29_*);
#   the optional hyphen "\-" is dropped and "\_" is a plain hyphen
#     (symbolchars); text after the document's closing brace is read
#     (sample_3); encoding holds a destination without its group.
cd "$DZ_TEST_WORK" || exit 2
here=$OLDPWD
data="$here/../../data/text/rtf-plain"
[ -d "$data/rtf" ] || { echo "rtf_plain: no test data at $data"; exit 1; }
ls "$data"/rtf/*.rtf > list
mkdir out
cat > s.dz <<'EOF2'
on startUp
  create field "r"
  set the itemDelimiter to "/"
  repeat for each line f in url "binfile:list"
    set the rtfText of field "r" to url ("binfile:" & f)
    put the unicodeText of field "r" into url ("binfile:out/" & last item of f)
  end repeat
end startUp
EOF2
dz s.dz || { echo "rtf_plain: dz failed"; exit 1; }
for f in out/*.rtf; do
  name=$(basename "$f" .rtf)
  if ! iconv -f UTF-16BE -t UTF-8 "$f" > got 2>/dev/null; then
    echo "$name: not UTF-16"
  elif [ ! -f "$data/text/$name.txt" ]; then
    echo "$name: read ($(wc -c < got) bytes; no plain text to compare)"
  elif cmp -s got "$data/text/$name.txt"; then
    echo "$name: same"
  else
    echo "$name: differs"
  fi
done
