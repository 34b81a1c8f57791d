# A stack whose card holds a group inside a group, with a label, margins,
# a fixed bounding rect and custom properties on the groups, saves, reads
# back with every group in place and saves again to the same bytes.
mkdir -p "$DZ_TEST_WORK/nested" && cd "$DZ_TEST_WORK/nested" || exit 2
cat > make.dz <<'DZ'
on startUp
  create stack "Nest"
  set the defaultStack to "Nest"
  create group "outer"
  create group "inner" in group "outer"
  create group "leaf" in group "inner"
  create group "beside" in group "outer"
  set the label of group "outer" to "Outer label"
  set the margins of group "inner" to "2,4,6,8"
  set the boundingRect of group "beside" to "10,20,110,70"
  set the cantDelete of group "leaf" to true
  set the colour of group "leaf" to "green"
  create card "two"
  create background "shared"
  save stack "Nest" as $1
  put "saved [" & the result & "]"
  quit
end startUp
DZ
cat > reload.dz <<'DZ'
on startUp
  go stack $1
  go card 1
  put the number of groups && "groups on card 1"
  repeat with i = 1 to the number of groups
    put i && the short name of group i && the short id of group i && "in" && the owner of group i
  end repeat
  put the label of group "outer" & "|" & the margins of group "inner" & "|" & \
      the boundingRect of group "beside" & "|" & the cantDelete of group "leaf" & \
      "|" & the colour of group "leaf"
  put the number of groups of group "outer" && the number of groups of card 2
  save stack "Nest" as $2
  put "saved again [" & the result & "]"
  quit
end startUp
DZ
dz make.dz first.dz
dz reload.dz first.dz second.dz
cmp first.dz second.dz && echo "the second save is equal to the first"
