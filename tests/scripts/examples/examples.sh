# Every program in examples/ runs as its header says and prints what it
# should; "cmake --install" puts dz where "#!/usr/bin/env dz" finds it.
examples=$(cd ../../../examples && pwd) || exit 2
bindir=$(dirname "$(command -v dz)")
cd "$DZ_TEST_WORK" || exit 2
run() {
  name=$1
  shift
  echo "== $name"
  "$@"
  echo "status $?"
}
cat > text.txt <<'TEXT'
The quick brown fox jumps over the lazy dog.
The dog sleeps; the fox runs. Café, café!
TEXT
run hello dz "$examples/hello.dz"
run wordfreq dz "$examples/wordfreq.dz" text.txt
run "wordfreq, standard input" sh -c "dz '$examples/wordfreq.dz' < text.txt"
run "wordfreq, missing file" dz "$examples/wordfreq.dz" nosuch.txt 2>&1
run dates dz "$examples/dates.dz"
run "dates, a leap day" dz "$examples/dates.dz" 2024-02-29
run recipes dz "$examples/recipes.dz"
run "recipes, kept" dz "$examples/recipes.dz" kept.stack
[ -s kept.stack ] && echo "kept.stack saved"
run unicode dz "$examples/unicode.dz"
printf 'caf\303\251 \342\234\223 \346\227\245\346\234\254\n' > in.txt
run "unicode, a file" dz "$examples/unicode.dz" in.txt out.txt
cmp in.txt out.txt && echo "out.txt: $(cat out.txt)"
port=$(python3 -c 'import socket;s=socket.socket();s.bind(("127.0.0.1",0));print(s.getsockname()[1])')
run echo_server dz "$examples/echo_server.dz" "$port" demo 2>&1 | sed "s/$port/PORT/"

# Installed, the examples run as programs.
cmake --install "$bindir" --prefix "$PWD/installed" >/dev/null || exit 1
PATH="$PWD/installed/bin:/usr/bin:/bin" "$examples/hello.dz" >hello.out &&
  echo "installed: $(head -1 hello.out)"
