# The command line as a new user meets it: help and version on standard
# output with status 0, a script from standard input, a byte-order mark,
# statements outside handlers, files that cannot be read (with the
# system's reason), a script run as an executable, and the exit statuses.
cd "$DZ_TEST_WORK" || exit 2
run() {
  "$@" >out 2>err
  echo "[$*] status $?"
  sed 's/^/  out: /' out | head -3
  sed 's/^/  err: /' err
}
run dz --help
dz --help | grep -c '^Usage: dz \[option'
dz -h | grep -c 'dz - \[argument'
run dz --version
printf 'on startUp\n  put "from stdin" && $0 && $1\nend startUp\n' > piped
run sh -c 'dz - one < piped'
printf '\357\273\277on startUp\n  put "mark skipped"\nend startUp\n' > bom.dz
run dz bom.dz
printf -- '-- hello\nput "hello"\n' > loose.dz
run dz loose.dz
run dz nosuch.dz
mkdir folder.dz
run dz folder.dz
printf 'on startUp\n  quit 7\nend startUp\n' > seven.dz
run dz seven.dz
printf '#!/usr/bin/env dz\non startUp\n  put "ran as a program with" && $1\nend startUp\n' > prog
chmod +x prog
run ./prog arg
# After the script's name, -h and --help are the script's own arguments.
printf 'on startUp\n  put $1\nend startUp\n' > args.dz
run dz args.dz --help
