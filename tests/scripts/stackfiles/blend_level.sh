# An image's blendSrcOver ink saved in the 2.4 format keeps its level in the
# ink byte of the older form (bit 7 set; at level 50 the older "blend" ink)
# and reads back as blendSrcOver at that level; the 2.7 format keeps the
# level as it is. Other controls keep no blend level before 2.7.
cd "$DZ_TEST_WORK" || exit 2
cat > make.dz <<'DZ'
on startUp
  repeat for each item v in "2.4,2.7"
    create stack "s" & v
    set the defaultStack to "s" & v
    repeat for each item n in "30,50,0,100"
      create image ("i" & n)
      set the ink of image ("i" & n) to "blendSrcOver"
      set the blendLevel of image ("i" & n) to n
    end repeat
    create button "b"
    set the ink of button "b" to "blendSrcOver"
    set the blendLevel of button "b" to 30
    set the stackFileVersion to v
    save stack ("s" & v) as ("s" & v & ".dz")
    put "saved" && v && "[" & the result & "]"
    put v && "kept in memory:" && the ink of image "i30" && the blendLevel of image "i30"
  end repeat
  quit
end startUp
DZ
cat > read.dz <<'DZ'
on startUp
  repeat for each item v in "2.4,2.7"
    put "s" & v & ".dz" into f
    repeat for each item n in "30,50,0,100"
      put v && "image at" && n & ":" && the ink of image ("i" & n) of stack f && \
          the blendLevel of image ("i" & n) of stack f
    end repeat
    put v && "button at 30:" && the ink of button "b" of stack f && the blendLevel of button "b" of stack f
  end repeat
  quit
end startUp
DZ
dz make.dz
dz read.dz
