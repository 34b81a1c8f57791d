# Externals: a package built here from testexternal.c loads from the
# stack's externals list when the stack opens; its commands and functions
# run with their arguments, results, pass and error flags, and its
# callbacks reach globals, variables, arrays and script code. A missing or
# malformed library and a relative path load nothing; secure mode loads
# nothing at all.
cd "$DZ_TEST_WORK" || exit 2
src="$OLDPWD"
cc -shared -fPIC -I"$src/../../.." "$src/testexternal.c" -o libx.so || exit 1
cc -shared -fPIC -DSECOND -I"$src/../../.." "$src/testexternal.c" -o liby.so || exit 1
printf 'not a library' > bad.so
printf 'int nothing(void) { return 0; }\n' > none.c && cc -shared -fPIC none.c -o none.so
# the stack of a script file never opens: it loads its externals when it
# is given the list
cat > s.dz <<DZ
on startUp
  put "libx.so" & cr & cr & "$PWD/missing.so" & cr & "$PWD/bad.so" & cr & "$PWD/none.so" & cr & "$PWD/libx.so" & cr & "$PWD/liby.so" into list
  set the externals of this stack to list
  put the result
  put "[" & line 1 of the externals of this stack & "]"
  runtests
end startUp
DZ
cat >> s.dz <<'DZ'
on runtests
  put the externalPackages of this stack
  put the externalCommands of this stack
  put "functions:" && the externalFunctions of this stack
  xecho 1, "two", 3 + 4
  put "command: " & the result
  put "function: " & xecho("a", "b")
  XECHO "case"
  put "any case: " & the result
  xsecond "from the second package"
  put the result
  -- passed on along the path, where nothing takes it
  try
    xpass
  catch e
    put "pass: [" & the result & "] " & item 1 of line 1 of e
  end try
  try
    xfail
  catch e
    put "error: [" & the result & "] " & item 1 of line 1 of e
  end try
  try
    xlower
  catch e
    put "lower-case kind: not a command"
  end try
  global gShared
  put "shared" into gShared
  put "get global: " & xcall(6, "GSHARED")
  put "get missing global: " & xcall(6, "gNothing")
  put "set global: " & xcall(7, "gMade", "made")
  global gMade
  put "gMade: " & gMade
  put 41 into tLocal
  put "get variable: " & xcall(17, "tLocal")
  put "set variable: " & xcall(18, "tLocal", "changed") && tLocal
  put "eval: " & xcall(5, "tLocal & 1 + 1")
  put "eval error: " & xcall(5, "1 +")
  put "send: " & xcall(3, "put 1 into tX")
  put "send error: " & xcall(3, "put 1 +")
  put "send exit: " & xcall(3, "exit to top")
  -- a card without fields or images: every field and image slot finds none
  repeat with slot = 8 to 16
    put xcall(slot, "1", "true", "text") & " " after tSlots
  end repeat
  delete last char of tSlots
  put "fields and images: " & tSlots
  -- the fields and images of the current card, by name, number and id;
  -- "true" is the card's layer, "false" the backgrounds'
  create field "notes"
  put "old" into field "notes"
  create image "pic"
  put "get field: " & xcall(8, "notes", "") && xcall(9, "1", "true") && xcall(10, the id of field "notes", "") && xcall(8, "notes", "false") && xcall(9, "2", "")
  put "set field: " & xcall(11, "notes", "", "new text") && field "notes" && xcall(13, the id of field "notes", "true", "by id") && field "notes" && xcall(12, "3", "", "x")
  put "show image: " & xcall(14, "pic", "") && xcall(15, "1", "true") && xcall(16, the id of image "pic", "") && xcall(14, "notes", "")
  delete field "notes"
  delete image "pic"
  put "no result place: " & xnull(8) & " " & xnull(13) & " " & xnull(6)
  put "a" into tArr["k1"]
  put "b" into tArr["k2"]
  put "array: " & xgetarray("tArr")
  put "not an array: " & xgetarray("tLocal")
  put "array ex: " & xvarex("tArr", "k2")
  xsetarray "tNew"
  put "set array: " & the result & " " & tNew[1] & tNew[2] & tNew[3] && the number of lines of the keys of tNew
  xsetvarex "tBytes", "key"
  put "set ex: " & the result && length(tBytes["key"]) && charToNum(char 2 of tBytes["key"])
  put "missing variable: " & xvarex("tNope", "")
  xidle
end runtests
DZ
dz s.dz
echo "-- unloaded while its idle function is registered"
cat > u.dz <<DZ
on startUp
  set the externals of this stack to "$PWD/libx.so"
  xidle
  set the externals of this stack to empty
  put "[" & the externalPackages of this stack & "]"
end startUp
DZ
dz u.dz
echo "-- a package whose settings ask to stay loaded"
cp libx.so libk.so
cp libx.so libn.so
cat > libk.so.crvinfo.plist <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
  <!-- <key>ignored</key> -->
  <key>CFBundleName</key>
  <string>k</string>
  <key>crvdontunload</key>
  <true/>
</dict>
</plist>
XML
cat > libn.so.crvinfo.plist <<'XML'
<plist version="1.0"><dict>
  <key>nested</key><dict><key>crvdontunload</key><true/></dict>
</dict></plist>
XML
cat > k.dz <<DZ
on startUp
  repeat for each word w in "libx libk libn"
    set the externals of this stack to "$PWD/" & w & ".so"
    put xloads() into tFirst
    set the externals of this stack to "$PWD/" & w & ".so"
    put w & ":" && tFirst && xloads()
  end repeat
end startUp
DZ
dz k.dz
echo "-- secure mode"
cat > f.dz <<DZ
on startUp
  set the externals of this stack to "$PWD/libx.so"
  put the result
  put "[" & the externalPackages of this stack & "]"
end startUp
DZ
dz -f f.dz | sed "s#$PWD/##"
