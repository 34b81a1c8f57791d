#include "platform/folders.h"

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <strings.h>

#include "platform/files.h"

namespace {

// Where a folder is: a fixed path, or one of the user's folders.
enum DzFolderKind {
  FK_FIXED,    // path
  FK_HOME,     // the home folder
  FK_CONFIG,   // $XDG_CONFIG_HOME, else ~/.config
  FK_DATA,     // $XDG_DATA_HOME, else ~/.local/share
  FK_TEMP,     // $TMPDIR, else /tmp
  FK_USERDIR,  // an XDG user directory: path names its key, else ~/<dflt>
};

struct DzFolderRow {
  const char *name;  // the name scripts use, or none
  char code[5];      // the folder code
  DzFolderKind kind;
  const char *path;
  const char *dflt;
};

// The named folders first (names and codes of the language), then codes
// of folders that only have a code.
const DzFolderRow folders[] = {
    {"Apple", "amnu", FK_FIXED, nullptr, nullptr},
    {"Desktop", "desk", FK_USERDIR, "XDG_DESKTOP_DIR", "Desktop"},
    {"Control", "ctrl", FK_FIXED, nullptr, nullptr},
    {"Extension", "extn", FK_FIXED, nullptr, nullptr},
    {"Fonts", "font", FK_FIXED, "/usr/share/fonts", nullptr},
    {"Preferences", "pref", FK_CONFIG, nullptr, nullptr},
    {"Temporary", "temp", FK_TEMP, nullptr, nullptr},
    {"System", "macs", FK_FIXED, "/usr", nullptr},
    {nullptr, "cusr", FK_HOME, nullptr, nullptr},
    {nullptr, "docs", FK_USERDIR, "XDG_DOCUMENTS_DIR", "Documents"},
    {nullptr, "down", FK_USERDIR, "XDG_DOWNLOAD_DIR", "Downloads"},
    {nullptr, "pdoc", FK_USERDIR, "XDG_PICTURES_DIR", "Pictures"},
    {nullptr, "mdoc", FK_USERDIR, "XDG_VIDEOS_DIR", "Videos"},
    {nullptr,
     "\xB5"
     "doc",
     FK_USERDIR, "XDG_MUSIC_DIR", "Music"},
    {nullptr, "asup", FK_DATA, nullptr, nullptr},
    {nullptr, "apps", FK_FIXED, "/usr/share/applications", nullptr},
};

std::string home() {
  const char *h = getenv("HOME");
  return h != nullptr ? h : "";
}

// An environment variable holding an absolute path, else the default.
std::string envpath(const char *name, const std::string &dflt) {
  const char *v = getenv(name);
  return v != nullptr && v[0] == '/' ? v : dflt;
}

// A user directory as user-dirs.dirs gives it (KEY="$HOME/Desktop"),
// else the folder of the default name in the home folder.
std::string userdir(const char *key, const char *dflt) {
  std::ifstream in(envpath("XDG_CONFIG_HOME", home() + "/.config") +
                   "/user-dirs.dirs");
  std::string line, prefix = std::string(key) + "=\"";
  while (std::getline(in, line)) {
    if (line.compare(0, prefix.size(), prefix) != 0)
      continue;
    size_t end = line.rfind('"');
    if (end == std::string::npos || end < prefix.size())
      break;
    std::string value = line.substr(prefix.size(), end - prefix.size());
    if (value.compare(0, 5, "$HOME") == 0)
      return home() + value.substr(5);
    if (!value.empty() && value[0] == '/')
      return value;
    break;
  }
  return home() + "/" + dflt;
}

}  // namespace

bool sys_getspecialfolder(const std::string &name, std::string &path) {
  path.clear();
  const DzFolderRow *row = nullptr;
  for (const DzFolderRow &r : folders)
    if (name.size() == 4
            ? memcmp(name.data(), r.code, 4) == 0
            : r.name != nullptr && name.size() == strlen(r.name) &&
                  strncasecmp(name.c_str(), r.name, name.size()) == 0) {
      row = &r;
      break;
    }
  if (row == nullptr)
    return false;
  std::string fs;
  switch (row->kind) {
  case FK_FIXED:
    if (row->path == nullptr)
      return false;
    fs = row->path;
    break;
  case FK_HOME:
    fs = home();
    break;
  case FK_CONFIG:
    fs = envpath("XDG_CONFIG_HOME", home() + "/.config");
    break;
  case FK_DATA:
    fs = envpath("XDG_DATA_HOME", home() + "/.local/share");
    break;
  case FK_TEMP:
    fs = envpath("TMPDIR", "/tmp");
    break;
  case FK_USERDIR:
    fs = userdir(row->path, row->dflt);
    break;
  }
  struct stat st;
  if (fs.empty() || stat(fs.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
    return false;
  while (fs.size() > 1 && fs.back() == '/')
    fs.pop_back();
  path = sys_fromfilesystempath(fs);
  return true;
}
