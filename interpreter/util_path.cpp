#include "interpreter/util_path.h"

#include <cstring>

namespace {

// Removes n bytes at p from the NUL-terminated string.
void cutbytes(char *p, size_t n) { memmove(p, p + n, strlen(p + n) + 1); }

}  // namespace

void util_slashes_to_colons(char *path) {
  if (!path)
    return;
  for (char *p = path; *p; p++) {
    if (*p == '/')
      *p = ':';
    else if (*p == ':')
      *p = '/';
  }
}

void util_clean_path(char *path) {
  if (!path)
    return;
  size_t i = 0;
  while (path[i]) {
    char *p = path + i;
    if (p[0] == '/' && p[1] == '.' && p[2] == '.' && p[3] == '/') {
      if (i == 0) {
        cutbytes(p, 3);  // "/../x" becomes "/x"
        continue;
      }
      size_t j = i - 1;
      while (j > 0 && path[j] != '/')
        j--;
      if (path[j] == '/') {
        cutbytes(path + j, i + 3 - j);  // the slash at i + 3 remains at j
      } else {
        cutbytes(path, i + 4);  // a relative path stays relative
      }
      i = j;
    } else if (p[0] == '/' && p[1] == '.' && p[2] == '/') {
      cutbytes(p, 2);
    } else if (p[0] == '/' && p[1] == '/') {
      cutbytes(p, 1);
    } else {
      i++;
    }
  }
}
