// Shared libraries that the engine opens when a script first needs them
// rather than at start-up (fonts, regular expressions, compression): a run
// that never uses one neither maps it nor pays for its relocations.
#ifndef DZ_PLATFORM_LIBRARIES_H
#define DZ_PLATFORM_LIBRARIES_H

#include <cstddef>
#include <string>

// Opens the library by file name and stores the address of each named
// symbol through the matching slot (slots[i] is the address of a pointer,
// to a function or to a variable, of the symbol's type). Nothing is stored
// unless the library and every name are found; false then. The library
// stays open for the rest of the run.
bool sys_bindlibrary(const char *file, void *const slots[],
                     const char *const names[], size_t count);

// The slot and name lists of a library's entry table for sys_bindlibrary,
// from an X-macro list of symbol names: each entry gets a pointer of its
// own type, decltype(&::name), in the namespace the list is expanded in.
#define DZ_LIBRARY_POINTER(name) decltype(&::name) name = nullptr;
#define DZ_LIBRARY_SLOT(name) (void *)&name,
#define DZ_LIBRARY_NAME(name) #name,
// Binds every entry of the table from the library file: an expression,
// true when all were found (keep it in a static to bind once).
#define DZ_BIND_LIBRARY(ENTRIES, file)                                         \
  [] {                                                                         \
    void *const slots[] = {ENTRIES(DZ_LIBRARY_SLOT)};                          \
    const char *const names[] = {ENTRIES(DZ_LIBRARY_NAME)};                    \
    return sys_bindlibrary(file, slots, names, sizeof names / sizeof *names);  \
  }()

// A new folder of the engine's own (mode 0700, under TMPDIR, else /tmp)
// for the files a library writes while it starts, where secure mode keeps
// them from the user's folders; empty when none can be made.
std::string sys_libraryfolder();
// Removes such a folder and everything the library left in it.
void sys_removelibraryfolder(const std::string &folder);

#endif
