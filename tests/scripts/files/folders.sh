# Special folders where a Linux desktop keeps them (XDG user directories
# and base directories, by name or folder code), the one form of paths,
# aliases as symbolic links, the registry that is not there, and what
# secure mode refuses.
cd "$DZ_TEST_WORK" || exit 2
export HOME="$PWD/home" XDG_CONFIG_HOME= XDG_DATA_HOME= TMPDIR="$PWD/home/tmp"
mkdir -p home/.config home/Schreibtisch home/Documents home/tmp
printf 'XDG_DESKTOP_DIR="$HOME/Schreibtisch"\n' > home/.config/user-dirs.dirs
printf 'x' > target.txt
ln -s "$PWD/target.txt" link.txt
ln -s "$PWD/nothing" dangling.txt
cat > s.dz <<'DZ'
on startUp
  put "$HOME" into h
  repeat for each item f in "Desktop,DESKTOP,desk,Preferences,pref,Temporary,docs,cusr,Fonts,fonts,prefs,Apple,down,xyzw,desk"
    put specialFolderPath(f) into p
    replace $HOME with "~" in p
    put f & ": " & p & " [" & the result & "]"
  end repeat
  put the longFilePath of "a/b c" && shortFilePath("../x")
  put aliasReference("link.txt") is (the defaultFolder & "/target.txt")
  put "[" & aliasReference("target.txt") & "] [" & the result & "]"
  put "[" & aliasReference("dangling.txt") & "] [" & the result & "]"
  put "[" & aliasReference("missing.txt") & "] [" & the result & "]"
  put "[" & queryRegistry("HKEY_CURRENT_USER\x") & "] [" & the result & "]"
  put "[" & setRegistry("k", "v", "string") & "] [" & the result & "]"
  put "[" & deleteRegistry("k") & "] [" & the result & "]"
end startUp
DZ
dz s.dz
try() {
  printf 'on startUp\n  try\n    get %s\n    put "[" & it & "] allowed"\n  catch e\n    put item 1 of line 1 of e\n  end try\nend startUp\n' "$1" > f.dz
  echo "$1: $(dz -f f.dz 2>&1)"
}
try 'specialFolderPath("Desktop")'
try 'getResources("target.txt")'
try 'setResource("target.txt", "TEXT", 1, "", "", "x")'
try 'queryRegistry("k")'
try 'longFilePath("p")'
try 'aliasReference("nothing")'
