// Fuzz target of the file lists that other applications drag in: any
// bytes read as a text/uri-list must give paths without touching memory
// outside the input, and paths made into a list and read back must come
// back as they were.
// fuzz-sources: x11/urilist.cpp interpreter/textcodecs.cpp
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "x11/urilist.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::string bytes(reinterpret_cast<const char *>(data), size);
  std::string paths = xdnd_pathsfromurilist(bytes);
  // No path holds a NUL or a CR, whether it came escaped or not.
  if (paths.find_first_of(std::string("\r\0", 2)) != std::string::npos)
    abort();
  xdnd_latin1toutf8(bytes);
  // Paths of whole lines, each from the root, without NUL or CR, survive
  // the way there and back.
  std::string sane;
  size_t start = 0;
  while (start < bytes.size()) {
    size_t end = bytes.find('\n', start);
    if (end == std::string::npos)
      end = bytes.size();
    std::string line = bytes.substr(start, end - start);
    start = end + 1;
    if (line.empty() || line[0] != '/' ||
        line.find_first_of(std::string("\r\0", 2)) != std::string::npos)
      continue;
    if (!sane.empty())
      sane += '\n';
    sane += line;
  }
  if (xdnd_pathsfromurilist(xdnd_urilistfrompaths(sane)) != sane)
    abort();
  return 0;
}
