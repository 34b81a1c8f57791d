// Paths: the swap of separators and the clean-up of "." and "..".
#ifndef DZ_INTERPRETER_UTIL_PATH_H
#define DZ_INTERPRETER_UTIL_PATH_H

// Swaps every "/" and ":" of the NUL-terminated path in place.
void util_slashes_to_colons(char *path);
// Removes "." and ".." components and doubled slashes of the NUL-terminated
// path in place: /a/b/../c becomes /a/c. ".." never climbs above the start;
// a trailing "/.." is left.
void util_clean_path(char *path);

#endif
