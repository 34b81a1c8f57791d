#include "platform/libraries.h"

#include <dlfcn.h>
#include <ftw.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include <cstring>
#include <vector>

bool sys_bindlibrary(const char *file, void *const slots[],
                     const char *const names[], size_t count) {
  // Local binding: the library's symbols stay out of the engine's global
  // namespace.
  void *library = dlopen(file, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr)
    return false;
  std::vector<void *> found(count);
  for (size_t i = 0; i < count; i++)
    if ((found[i] = dlsym(library, names[i])) == nullptr)
      return false;
  // A slot holds a function or data pointer; POSIX guarantees that the two
  // have the same representation.
  for (size_t i = 0; i < count; i++)
    memcpy(slots[i], &found[i], sizeof(void *));
  return true;
}

std::string sys_libraryfolder() {
  const char *tmp = getenv("TMPDIR");
  std::string folder = std::string(tmp != nullptr && *tmp != '\0' ? tmp
                                                                  : "/tmp") +
                       "/dzlibXXXXXX";
  if (mkdtemp(&folder[0]) == nullptr)
    return "";
  return folder;
}

void sys_removelibraryfolder(const std::string &folder) {
  if (folder.empty())
    return;
  // Depth first, links not followed: each entry goes before its folder.
  nftw(
      folder.c_str(),
      [](const char *path, const struct stat *, int, struct FTW *) {
        remove(path);
        return 0;
      },
      16, FTW_DEPTH | FTW_PHYS);
}
