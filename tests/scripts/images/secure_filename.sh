# Setting an image's fileName reads the file: secure mode refuses it with
# the error import gives there, and a saved stack whose image names a file
# shows none of its pixels when opened in secure mode.
command -v convert >/dev/null 2>&1 || { echo "skipped: ImageMagick is not installed" >&2; exit 77; }
cd "$DZ_TEST_WORK" || exit 2
convert -size 8x6 xc:red pic.png
cat > refuse.dz <<'EOF2'
on startUp
  create image "i"
  try
    set the fileName of image "i" to the defaultFolder & "/pic.png"
  catch e
    put "set the fileName: error" && item 1 of line 1 of e
  end try
  put "fileName [" & the fileName of image "i" & "]"
  set the fileName of image "i" to empty
  try
    import paint from file "pic.png"
  catch e
    put "import: error" && item 1 of line 1 of e
  end try
end startUp
EOF2
DZNOFILES=1 dz refuse.dz
# The first pixel's red and green, read by the stack's own script.
cat > build.dz <<'EOF2'
on startUp
  create stack "pic"
  set the defaultStack to "pic"
  create image "i"
  set the fileName of image "i" to the defaultFolder & "/pic.png"
  put "built:" && charToNum(char 2 of the imageData of image "i") && \
      charToNum(char 3 of the imageData of image "i")
  set the script of stack "pic" to "on openCard" & return & "put" && quote & \
      "opened:" & quote && "&& charToNum(char 2 of the imageData of image 1)" && \
      "&& charToNum(char 3 of the imageData of image 1)" & return & "end openCard"
  save stack "pic" as "pic.stk"
end startUp
EOF2
dz build.dz
echo close > ev.txt
DZEVENTS=ev.txt dz pic.stk
DZEVENTS=ev.txt dz -f pic.stk
exit 0
