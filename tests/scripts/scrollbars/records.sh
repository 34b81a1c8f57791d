# Scrollbars of every style, on a card and in a group, with and without a
# range of their own, save and read back with their values, and save
# again to the same bytes.
mkdir -p "$DZ_TEST_WORK/sb" && cd "$DZ_TEST_WORK/sb" || exit 2
cat > make.dz <<'DZ'
on startUp
  create stack "Bars"
  set the defaultStack to "Bars"
  create scrollbar "plain"
  set the rect of scrollbar "plain" to 10,10,210,30
  set the thumbPosition of scrollbar "plain" to 30000
  create scrollbar "untouched"
  create scrollbar "range"
  set the startValue of scrollbar "range" to 0
  set the endValue of scrollbar "range" to 1
  set the thumbSize of scrollbar "range" to 0.25
  set the thumbPosition of scrollbar "range" to 0.5
  set the numberFormat of scrollbar "range" to "0.0####"
  create scrollbar "reversed"
  set the startValue of scrollbar "reversed" to 100
  set the endValue of scrollbar "reversed" to "0"
  set the thumbSize of scrollbar "reversed" to 10
  set the lineInc of scrollbar "reversed" to 2
  set the pageInc of scrollbar "reversed" to 10
  set the thumbPosition of scrollbar "reversed" to 40
  create scrollbar "formatonly"
  set the numberFormat of scrollbar "formatonly" to "00.0"
  set the startValue of scrollbar "formatonly" to 5
  set the startValue of scrollbar "formatonly" to empty
  create group "box"
  create scrollbar "scale" in group "box"
  set the style of scrollbar "scale" to "scale"
  set the showValue of scrollbar "scale" to true
  set the rect of scrollbar "scale" to 20,60,220,100
  set the thumbPos of scrollbar "scale" to 12345
  create scrollbar "progress" in group "box"
  set the style of scrollbar "progress" to "progress"
  set the startValue of scrollbar "progress" to 10
  set the endValue of scrollbar "progress" to 20
  set the thumbPos of scrollbar "progress" to 15
  set the myProp of scrollbar "progress" to "kept"
  set the script of scrollbar "plain" to "on scrollbarDrag" & return & "end scrollbarDrag"
  save stack "Bars" as $1
  put "saved [" & the result & "]"
  quit
end startUp
DZ
cat > reload.dz <<'DZ'
on startUp
  go stack $1
  set the defaultStack to "Bars"
  repeat with i = 1 to the number of scrollbars
    put the short name of scrollbar i && "|" && the style of scrollbar i \
        && the thumbPosition of scrollbar i && the thumbSize of scrollbar i \
        && the lineInc of scrollbar i && the pageInc of scrollbar i \
        && the startValue of scrollbar i && the endValue of scrollbar i \
        && the numberFormat of scrollbar i && the showValue of scrollbar i \
        && "|" && the rect of scrollbar i && the owner of scrollbar i
  end repeat
  put the myProp of scrollbar "progress" && the number of lines of the script of scrollbar "plain"
  save stack "Bars" as $2
  put "saved again [" & the result & "]"
  quit
end startUp
DZ
dz make.dz first.dz
dz reload.dz first.dz second.dz
cmp first.dz second.dz && echo "the second save is equal to the first"
