# Export to a file writes a new file beside the old one and renames it
# over: a write that fails (beyond the file-size limit) is error 190 and
# leaves the old file and its mask file as they were, in every format and
# for a snapshot; nothing new is left in the folder but a picture whose
# mask could not be written. A folder's name is
# still error 189. Without the limit the new file keeps the old one's mode;
# a named pipe is written where it stands.
cd "$DZ_TEST_WORK" || exit 2
mkdir out && cd out || exit 2
for f in png jpeg gif paint pbm snap mask; do printf 'old %s' $f > "old.$f"; done
cat > e.dz <<'DZ'
on startUp
  create stack "s"
  set the defaultStack to "s"
  set the rect of stack "s" to 0,0,400,300
  create image "p"
  set the rect of image "p" to 0,0,400,300
  put empty into d
  repeat with i = 1 to 400 * 300
    put numToChar(0) & numToChar(random(256) - 1) & numToChar(random(256) - 1) & numToChar(random(256) - 1) after d
  end repeat
  set the imageData of image "p" to d
  create image "k"
  set the rect of image "k" to 0,0,400,300
  put empty into m
  repeat with i = 1 to 400 * 300
    put numToChar(255 * (i mod 2)) after m
  end repeat
  set the maskData of image "k" to m
  set the jpegQuality to 100
  repeat for each item f in "png,jpeg,gif,paint,pbm"
    try
      do "export image" && quote & "p" & quote && "to file" && quote & "old." & f & quote && "as" && f
      put f & ": written"
    catch e
      put f & ": error" && item 1 of e
    end try
  end repeat
  try
    export snapshot from rect "0,0,400,300" of card 1 of stack "s" to file "old.snap" as png
    put "snapshot: written"
  catch e
    put "snapshot: error" && item 1 of e
  end try
  try
    export image "k" to file "k.png" with mask "old.mask" as png
    put "mask: written"
  catch e
    put "mask: error" && item 1 of e
  end try
  try
    export image "p" to file "." as png
    put "folder: written"
  catch e
    put "folder: error" && item 1 of e
  end try
end startUp
DZ
# A limit of 5 KB: beyond it every picture of p, and the mask of k (15 KB)
# where its picture (of one colour) is not.
(trap '' XFSZ; ulimit -f 10; dz e.dz)
for f in png jpeg gif paint pbm snap mask; do echo "old.$f: $(cat "old.$f")"; done
ls -A | grep -v '^e\.dz$' | tr '\n' ' '; echo
echo "-- without the limit the new file takes the old one's place and mode"
chmod 640 old.png
cat > n.dz <<'DZ'
on startUp
  create image "q"
  set the rect of image "q" to 0,0,4,3
  export image "q" to file "old.png" as png
  put "exported"
end startUp
DZ
dz n.dz
echo "old.png: $(stat -c %a old.png) $(head -c 4 old.png | tail -c 3)"
echo "-- a named pipe"
mkfifo pipe
cat > p.dz <<'DZ'
on startUp
  create image "q"
  set the rect of image "q" to 0,0,4,3
  export image "q" to file "pipe" as paint
  put "exported"
end startUp
DZ
timeout 20 cat pipe > got & reader=$!
timeout 20 dz p.dz
wait $reader
echo "pipe: $(head -c 2 got) $([ -p pipe ] && echo still a pipe)"
