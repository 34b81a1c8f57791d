# Export to a file writes the bytes that export into a variable gives, in
# every format and for a large JPEG written in many pieces as it is made
# (opaque, from the pixmap, and with a mask, from the pixels); a file that
# cannot be opened (its folder missing, or a folder's own name) is an
# error and leaves nothing behind.
cd "$DZ_TEST_WORK" || exit 2
mkdir sub
cat > s.dz <<'DZ'
on startUp
  create stack "s"
  set the defaultStack to "s"
  create image "p"
  set the rect of image "p" to 0,0,640,400
  put empty into row
  repeat with x = 0 to 639
    put numToChar(0) & numToChar(x mod 256) & numToChar((x * 7) mod 256) & numToChar((x * 13) mod 251) after row
  end repeat
  put empty into d
  repeat with y = 0 to 399
    put char 4 * (y mod 200) + 1 to -1 of row & char 1 to 4 * (y mod 200) of row after d
  end repeat
  set the imageData of image "p" to d
  set the jpegQuality to 100
  repeat for each item f in "jpeg,png,gif,paint"
    do "export image" && quote & "p" & quote && "to file" && quote & "p." & f & quote && "as" && f
    do "export image" && quote & "p" & quote && "to v as" && f
    put f & ":" && (length(v) > 1000) && (url ("binfile:p." & f) is v)
  end repeat
  put "big jpeg:" && (length(url "binfile:p.jpeg") > 200000)
  clone image "p"
  set the name of last image to "m"
  put empty into m
  repeat 640 * 400
    put numToChar(255) after m
  end repeat
  set the maskData of image "m" to m
  export image "m" to file "m.jpg" as jpeg
  put "masked jpeg same:" && (url "binfile:m.jpg" is url "binfile:p.jpeg")
  repeat for each item f in "nofolder/x.jpg,sub"
    try
      export image "p" to file f as jpeg
      put f & ": written"
    catch e
      put f & ": error" && item 1 of e && (there is a file f)
    end try
  end repeat
end startUp
DZ
dz s.dz
echo "status $?"
