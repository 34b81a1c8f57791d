# Every option start-up accepts (the usage text lists those that change a
# run), with the errors start-up gives for bad ones. Each run prints its
# exit status and what it wrote to standard error.
cd "$DZ_TEST_WORK" || exit 2
printf 'on startUp\n  put "ran" && $0 & "," & $1\nend startUp\n' > ok.dz
run() {
  dz "$@" >out 2>err
  echo "[$*] status $? out: $(cat out | tr '\n' ' ')"
  sed 's/^/  err: /' err
}
run -d
run -d -u ok.dz
run -display :0 -u ok.dz
run -v x ok.dz
run -visualed 12 ok.dz
run -w -3 ok.dz
run -windowid
run -g
run -geometry -10+20 ok.dz
run -i
run -i -u ok.dz
run -input /nonexistent/pipe ok.dz
run -i 0 ok.dz
run -f -files -m -mmap -n -nopixmaps -p -pointerfocus -s -sharedoff +s +sharedon -u -ui ok.dz
run -psn_0_12345 ok.dz -dx
run ok.dz -h
# A word before the script that looks like an option and is none is
# refused with the usage; after the script it is the script's.
refused() {
  dz "$@" >out 2>err
  echo "[$*] status $? out: $(cat out | tr '\n' ' ')"
  sed -n '1p;3p' err | sed 's/^/  err: /'
}
refused -x ok.dz
refused --verbose ok.dz
refused -f -x ok.dz
run ok.dz -x --verbose
dz -h >/dev/null 2>&1
echo "[-h] status $?"
# The usage text lists only the options that change a run.
dz -h 2>&1 | sed -n '2p;/^Options/,$p'
dz >/dev/null 2>&1
echo "[] status $?"
dz 2>&1 | sed -n '2p'
