# A script file none of whose handlers the engine ever calls runs nothing:
# one line on standard error says why, and the run ends as before. Scripts
# with a handler of one of the engine's messages say nothing.
cd "$DZ_TEST_WORK" || exit 2
try() {
  printf "%b" "$2" >"$1.dz"
  dz "$1.dz" >out 2>err
  echo "[$1] status $? out: $(tr '\n' ' ' <out)"
  sed 's/^/  err: /' err
}
try main 'on main\n  put "hello"\nend main\n'
try outside '-- greets\nglobal gName\nput "hello"\ngreet\non greet\n  put "hi"\nend greet\n'
try functions 'function twice x\n  return x * 2\nend twice\n'
try commented '/* a note\nput 1\n*/\non main\n  put 1\nend main\n'
try startup 'put "stray"\non startUp\n  put "hello"\nend startUp\n'
try shutdown 'on shutDown\n  put "bye"\nend shutDown\n'
try openstack 'on openStack\n  put "opened"\nend openStack\n'
try lowercase 'on startup\n  put "hello"\nend startup\n'
