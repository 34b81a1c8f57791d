# An image that names a JPEG, PNG or GIF file shows the pixels that
# importing the same file gives, at the file's size, read when the name is
# set and again when it changes; a file that does not decode (a JPEG cut
# in its header) leaves the image blank at its size, and the image then
# takes a good file again. A PNG gives the very pixels it was written from.
cd "$DZ_TEST_WORK" || exit 2
cat > s.dz <<'DZ'
on startUp
  create stack "s"
  set the defaultStack to "s"
  create image "src"
  set the rect of image "src" to 0,0,37,21
  put empty into d
  repeat with y = 0 to 20
    repeat with x = 0 to 36
      put numToChar(0) & numToChar(x * 7) & numToChar(y * 12) & numToChar((x * y) mod 256) after d
    end repeat
  end repeat
  set the imageData of image "src" to d
  set the jpegQuality to 80
  export image "src" to file "p.jpg" as jpeg
  export image "src" to file "p.png" as png
  export image "src" to file "p.gif" as gif
  put char 1 to 300 of url "binfile:p.jpg" into url "binfile:cut.jpg"
  create image "named"
  repeat for each item f in "p.jpg,p.png,p.gif,p.jpg"
    set the fileName of image "named" to f
    import paint from file f
    put f & ":" && the width of image "named" && the height of image "named" \
        && (the imageData of image "named" is the imageData of last image) \
        && (the imageData of image "named" is not the imageData of image "src")
    delete last image
  end repeat
  put "jpeg kept:" && (the imageData of image "named" is not empty)
  set the fileName of image "named" to "cut.jpg"
  put "cut:" && the fileName of image "named" && length(the imageData of image "named")
  set the fileName of image "named" to "p.png"
  put "again:" && the width of image "named" && the height of image "named"
  put "png exact:" && (the imageData of image "named" is the imageData of image "src")
end startUp
DZ
dz s.dz
echo "status $?"
