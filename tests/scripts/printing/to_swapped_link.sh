# A link swapped in under a print file's name, between any look the engine
# might take at the name and its open, is never followed by the engine: a
# link to /dev/stdin then leaves the file the engine's standard input
# comes from as it was. A small preloaded library makes the race certain:
# it puts the link in place the moment the name is looked at or opened.
command -v cc >/dev/null 2>&1 || {
  echo "skipped: no C compiler to build the preloaded library" >&2
  exit 77
}
cd "$DZ_TEST_WORK" || exit 2
cat > swap.c <<'C'
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
static void swap(const char *path) {
  const char *base = strrchr(path, '/');
  if (strcmp(base ? base + 1 : path, "swap.pdf") == 0)
    rename("swap.lnk", path);
}
#define LOOK(name)                                                        \
  int name(const char *path, struct stat *st) {                          \
    int (*real)(const char *, struct stat *) = dlsym(RTLD_NEXT, #name);  \
    int r = real(path, st);                                               \
    swap(path);                                                           \
    return r;                                                             \
  }
LOOK(lstat)
LOOK(stat)
#define OPEN(name)                                                        \
  int name(const char *path, int flags, ...) {                            \
    int (*real)(const char *, int, ...) = dlsym(RTLD_NEXT, #name);        \
    va_list ap;                                                           \
    va_start(ap, flags);                                                  \
    int mode = va_arg(ap, int);                                           \
    va_end(ap);                                                           \
    swap(path);                                                           \
    return real(path, flags, mode);                                       \
  }
OPEN(open)
OPEN(open64)
C
cc -shared -fPIC -o swap.so swap.c -ldl || exit 2
echo "the input" > input.txt
cat > p.dz <<'DZ'
on startUp
  create stack "p"
  set the rect of stack "p" to 100,100,300,250
  go stack "p"
  create field "f"
  put "Printed" into field "f"
  set the printCommand to "cat > swap.pdf"
  print this card
  put "printed:" && the result
end startUp
DZ
printf 'plain\n' > swap.pdf
ln -s /dev/stdin swap.lnk
LD_PRELOAD="$PWD/swap.so" \
  ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0" \
  dz p.dz < input.txt > out.txt 2>err.txt
echo "status $?"
cat out.txt err.txt
[ -L swap.pdf ] && echo "the link took the name"
echo "input.txt: $(head -c 40 input.txt | head -1)"
