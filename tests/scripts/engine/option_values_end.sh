# A run ends when its work is done, whatever value an option was given:
# each run below ends at once (a run still going after 10 s is killed and
# shows status 124). A window id changes nothing: the stack still opens.
cd "$DZ_TEST_WORK" || exit 2
printf 'on startUp\n  put "ran"\nend startUp\n' > ok.dz
cat > build.dz <<'DZ'
on startUp
  create stack "Ends"
  set the script of stack "Ends" to "on startUp" & return & "put the short name of me" & return & "end startUp" & return & "on openStack" & return & "put 1" & return & "end openStack"
  save stack "Ends" as "ends.stk"
end startUp
DZ
dz build.dz
: >empty
run() {
  timeout 10 dz "$@" >out 2>err </dev/null
  echo "[$*] status $? out: $(tr '\n' ' ' <out)"
  sed 's/^/  err: /' err
}
run ok.dz
run -w 12 ok.dz
run -windowid 4294967295 ok.dz
run -v 12 ok.dz
run -visualed 0 ok.dz
run -i 0 ok.dz
run -i 7 ok.dz
run -i empty ok.dz
run -w 12 -v 3 -i 0 ok.dz
run -u -w 12 ends.stk
run -w 12 ends.stk
