# Images edited by a script (imageData set, flipped, a snapshot taken) and
# never saved leave nothing behind at the end of the run; a stack that
# saves itself as it closes at the end holds the edited pixels.
cd "$DZ_TEST_WORK" || exit 2
cat > edit.dz <<'DZ'
on startUp
  create stack "edits"
  set the defaultStack to "edits"
  create image "a"
  set the rect of image "a" to 0,0,3,1
  set the imageData of image "a" to numToChar(0) & "aaa" & numToChar(0) & "bbb" & numToChar(0) & "ccc"
  flip image "a" horizontal
  import snapshot from rect "0,0,2,1" of this card
  if $1 is not empty then
    set the script of stack "edits" to "on closeStack" & return & "save this stack as" && quote & $1 & quote & return & "end closeStack"
  end if
  put "edited" && the number of images
end startUp
DZ
cat > read.dz <<'DZ'
on startUp
  put the imageData of image "a" of stack ($1) into d
  put "saved" && char 2 of d & char 6 of d & char 10 of d && the number of images of stack ($1)
end startUp
DZ
mkdir run && cd run
dz ../edit.dz
ls
dz ../edit.dz "$DZ_TEST_WORK/at-end.dz"
dz ../read.dz "$DZ_TEST_WORK/at-end.dz"
