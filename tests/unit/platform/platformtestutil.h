// Helpers shared by the platform tests: scratch folders and running real
// tools through the shell.
#ifndef DZ_TESTS_PLATFORM_TESTUTIL_H
#define DZ_TESTS_PLATFORM_TESTUTIL_H

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

// Standard output of a shell command line.
inline std::string platformtest_run(const std::string &command) {
  std::string out;
  FILE *p = popen(command.c_str(), "r");
  if (!p)
    return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0)
    out.append(buf, n);
  pclose(p);
  return out;
}

// A fresh folder, removed with its contents when the object goes.
struct PlatformTestDir {
  std::string path;
  PlatformTestDir() {
    char templ[] = "/tmp/dzplatformXXXXXX";
    path = mkdtemp(templ);
  }
  ~PlatformTestDir() { platformtest_run("rm -rf '" + path + "'"); }
  std::string file(const std::string &name) const { return path + "/" + name; }
};

// Writes bytes to a file directly.
inline void platformtest_write(const std::string &path,
                               const std::string &data) {
  FILE *f = fopen(path.c_str(), "wb");
  if (f) {
    fwrite(data.data(), 1, data.size(), f);
    fclose(f);
  }
}

#endif
