# A custom property set of thousands of keys made in a scattered order
# (keys that share all but their last characters, as "k1".."k20000" do):
# every key found again, listed in the order made, rewritten in place,
# kept apart by case, cut down by the customKeys and grown again; saved
# and read back with the same keys, in the file's order (sorted).
cd "$DZ_TEST_WORK" || exit 1
cat > build.dz <<'DZ'
on startUp
  create stack "many"
  set the defaultStack to "many"
  put 20000 into n
  -- 7919 is prime to n: every number 1..n made once, out of order
  repeat with i = 1 to n
    put (i * 7919) mod n + 1 into j
    set the big["k" & j] of this stack to j * 3
    put "k" & j & return after made
  end repeat
  delete last char of made
  put the customKeys["big"] of this stack into k
  put "keys:" && the number of lines of k && (k is made)
  put 0 into bad
  repeat with i = 1 to n
    if the big["k" & i] of this stack is not i * 3 then add 1 to bad
  end repeat
  put "missing or wrong:" && bad && "[" & the big["k0"] of this stack & "]" && \
      "[" & the big["k20001"] of this stack & "]"
  -- rewriting keeps the place of a key
  repeat with i = 1 to n - 1 step 2
    set the big["k" & i] of this stack to "odd" && i
  end repeat
  put "rewritten:" && the big["k1"] of this stack && the big["k2"] of this stack && \
      (the customKeys["big"] of this stack is made)
  -- case: the same key unless the caseSensitive is set
  put the big["K77"] of this stack && the big["K78"] of this stack
  set the caseSensitive to true
  set the big["K78"] of this stack to "upper"
  put the big["K78"] of this stack && the big["k78"] of this stack && \
      the number of lines of the customKeys["big"] of this stack
  set the caseSensitive to false
  -- cut down to every hundredth key, reversed; then grown again
  repeat with i = n down to 100 step -100
    put "k" & i & return after kept
  end repeat
  set the customKeys["big"] of this stack to kept
  put "kept:" && the number of lines of the customKeys["big"] of this stack && \
      line 1 to 2 of the customKeys["big"] of this stack && \
      the big["k20000"] of this stack && the big["k19900"] of this stack && \
      "[" & the big["k19999"] of this stack & "]" && the big["k100"] of this stack
  repeat with i = 1 to 5000
    set the big["n" & i] of this stack to i
  end repeat
  put the number of lines of the customKeys["big"] of this stack && \
      line 201 of the customKeys["big"] of this stack && \
      the big["n4999"] of this stack && the big["k101"] of this stack
  save this stack as "many.stk"
  put "saved [" & the result & "]"
  -- the file holds the keys sorted, and they read back in its order
  put the customKeys["big"] of this stack into k
  sort lines of k
  put k into url "file:keys.txt"
end startUp
DZ
cat > load.dz <<'DZ'
on startUp
  go stack "many.stk"
  put the customKeys["big"] of this stack into k
  put "read back:" && the number of lines of k && (k is url "file:keys.txt") && \
      the big["n1"] of this stack && the big["k20000"] of this stack && \
      the big["n5000"] of this stack
end startUp
DZ
dz build.dz
dz load.dz
