# A window costs what a picture of its size does, and no more pixels than a
# picture may hold (2^26): a stack file whose rectangle is 32767 square
# opens at once without a window, the result saying why, and so does a
# script's stack of that size; an open window set that large keeps its
# size, and a snapshot of the screen that large is refused, the result
# saying so. A stack within the bound opens as before.
cd "$DZ_TEST_WORK" || exit 2
cat > make.dz <<'DZ'
on startUp
  create stack "big"
  set the rect of stack "big" to 0,0,32767,32767
  save stack "big" as "big.stack"
  put "saved:" && the result
end startUp
DZ
dz make.dz
cat > open.dz <<'DZ'
on startUp
  go stack "big.stack"
  put "big: [" & the result & "]" && the rect of stack "big"
  wait 0
  create stack "wide"
  set the rect of stack "wide" to 0,0,32767,2049
  go stack "wide"
  put "wide: [" & the result & "]"
  create stack "small"
  set the rect of stack "small" to 0,0,320,200
  go stack "small"
  put "small: [" & the result & "]" && the rect of stack "small"
  set the rect of stack "small" to 0,0,32767,32767
  put "small made large: [" & the result & "]"
  set the rect of stack "small" to 0,0,400,300
  put "small again: [" & the result & "]" && the rect of stack "small"
  try
    import snapshot from rect "0,0,32767,32767"
  catch tError
    put "snapshot: [" & the result & "]"
  end try
end startUp
DZ
timeout 120 dz open.dz
echo "status $?"
