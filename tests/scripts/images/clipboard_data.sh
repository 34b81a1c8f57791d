# clipboardData["image"] holds a picture as an image file: set, it makes
# an image of the clipboard (the clipboard is "image"), read, it is that
# picture as a PNG file, and paste makes it an image of the card with the
# same pixels; text that is no picture leaves the clipboard empty.
cd "$DZ_TEST_WORK" || exit 2
convert -size 40x30 xc:'#3060c0' -fill '#f0d020' -draw 'rectangle 10,5 29,24' \
  -define png:color-type=2 pic.png || exit 77
cat > s.dz <<'EOF'
on startUp
  create stack "x"
  go stack "x"
  set the clipboardData["image"] to url "binfile:pic.png"
  put "set:" && the clipboard && "keys" && the keys of the clipboardData
  put the clipboardData["image"] into url "binfile:back.png"
  set the clipboardData["image"] to "not a picture"
  put "junk:" && the clipboard && "value" && (the clipboardData["image"] is empty)
  set the clipboardData["image"] to url "binfile:pic.png"
  paste
  put "pasted:" && the number of images && the width of image 1 && the height of image 1
  export image 1 to file "pasted.png" as PNG
  set the text of image 1 to url "binfile:pic.png"
  export image 1 to file "ref.png" as PNG
end startUp
EOF
dz s.dz
echo "status $?"
compare -metric AE back.png ref.png null: 2>&1
echo " pixels differ (read back)"
compare -metric AE pasted.png ref.png null: 2>&1
echo " pixels differ (pasted)"
