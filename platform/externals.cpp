/*
 * Loads shared libraries that extend the language, looks up their entries and runs them. ext_open
 * must succeed before ext_find or ext_names, which read the package's table without checking it;
 * an entry found there goes to ext_call. ext_close ends the package's use, and entries or names
 * taken from it must not be used afterwards, since their memory may go with the library. A small
 * property list scan decides whether the code stays loaded.
 */
#include "platform/externals.h"

#include <dlfcn.h>
#include <strings.h>

#include <cstdlib>
#include <cstring>

#include "platform/files.h"

namespace {

// Entries read from a table at most: a table without its empty last entry
// must not send the engine through memory without end.
enum : size_t { EXT_MAX_ENTRIES = 65536 };

void enginerelease(void *block) { free(block); }

}  // namespace

bool ext_open(const char *path, const DzXCallback *callbacks,
              DzExternalPackage &package) {
  package = DzExternalPackage();
  if (Dzsecuremode || path == nullptr || (path[0] != '/' && path[0] != '~'))
    return false;
  std::string resolved;
  if (!sys_resolvepath(path, resolved))
    return false;
  std::string fs = sys_tofilesystempath(resolved);
  // RTLD_NOW makes a library with unresolved functions fail here instead of in the middle of a
  // later call; RTLD_LOCAL keeps its symbols from serving libraries loaded after it.
  void *library = dlopen(fs.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr)
    return false;
  DzXGetTable gettable = reinterpret_cast<DzXGetTable>(
      dlsym(library, "getXtable"));
  if (gettable == nullptr) {
    dlclose(library);
    return false;
  }
  // Preset to null so that whatever the entry point does not store reads as none. Only the table
  // is required; name and release may stay null.
  const char *name = nullptr;
  DzXEntry *table = nullptr;
  DzXRelease release = nullptr;
  gettable(callbacks, enginerelease, &name, &table, &release);
  if (table == nullptr) {
    dlclose(library);
    return false;
  }
  package.path = resolved;
  package.library = library;
  package.name = name;
  package.table = table;
  package.release = release;
  return true;
}

bool ext_plisthaskey(const std::string &xml, const char *key) {
  // Walks the tags, keeping the open elements, and compares the text of
  // each <key> that sits directly in the root dictionary.
  std::vector<std::string> open;
  size_t at = 0;
  while ((at = xml.find('<', at)) != std::string::npos) {
    // Comments are skipped whole, since a '<' or '>' inside one would upset the tag walk.
    if (xml.compare(at, 4, "<!--") == 0) {
      size_t end = xml.find("-->", at + 4);
      if (end == std::string::npos)
        return false;
      at = end + 3;
      continue;
    }
    size_t end = xml.find('>', at);
    if (end == std::string::npos)
      return false;
    std::string tag = xml.substr(at + 1, end - at - 1);
    at = end + 1;
    if (tag.empty() || tag[0] == '?' || tag[0] == '!')
      continue;
    if (tag[0] == '/') {
      if (open.empty())
        return false;
      open.pop_back();
      continue;
    }
    if (tag.back() == '/')
      continue;  // an empty element such as <true/>
    std::string name = tag.substr(0, tag.find_first_of(" \t\r\n"));
    // For a key directly in <plist><dict> the open list is exactly those two names; inside a
    // nested dictionary it is longer, so the same key there does not count.
    bool inroot = (open.size() == 2 && open[0] == "plist" &&
                   open[1] == "dict") ||
                  (open.size() == 1 && open[0] == "dict");
    if (inroot && name == "key") {
      size_t close = xml.find("</key>", at);
      if (close == std::string::npos)
        return false;
      if (xml.compare(at, close - at, key) == 0)
        return true;
      // Steps over the six characters of "</key>"; this key was not put on the open list, so its
      // end tag must not pop anything.
      at = close + 6;
      continue;
    }
    open.push_back(name);
  }
  return false;
}

void ext_close(DzExternalPackage &package) {
  if (package.library != nullptr) {
    std::string xml;
    // For a library at "/x/foo.so" this is "/x/foo.so.crvinfo.plist". If the file is absent or
    // cannot be read, the library is unloaded.
    std::string settings = package.path + ".crvinfo.plist";
    bool stay = sys_exists(settings.c_str(), true) &&
                sys_loadbytes(settings.c_str(), true, xml) == nullptr &&
                ext_plisthaskey(xml, "crvdontunload");
    // one that stays keeps its code in memory until the process ends
    if (!stay)
      dlclose(package.library);
  }
  package = DzExternalPackage();
}

bool ext_owns(const DzExternalPackage &package, void (*function)(void)) {
  Dl_info info;
  if (package.library == nullptr || function == nullptr ||
      dladdr(reinterpret_cast<void *>(function), &info) == 0 ||
      info.dli_fname == nullptr)
    return false;
  // the library that holds the code, if it is loaded (counted once more)
  void *holder = dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD);
  // Handles are compared rather than paths, because one library can be reached under different
  // paths. RTLD_NOLOAD loads nothing but still adds a reference, which the dlclose below gives
  // back.
  if (holder == nullptr)
    return false;
  dlclose(holder);
  return holder == package.library;
}

const DzXEntry *ext_find(const DzExternalPackage &package, const char *name,
                         size_t length, const char *kind) {
  for (size_t i = 0; i < EXT_MAX_ENTRIES; i++) {
    const DzXEntry *e = &package.table[i];
    if (e->name == nullptr || e->name[0] == '\0')
      break;
    // The equal length is checked first, so the comparison covers the whole name and the caller's
    // name needs no terminator. An entry without a kind is passed over and does not end the table.
    if (strlen(e->name) == length && strncasecmp(e->name, name, length) == 0 &&
        e->kind != nullptr && strcmp(e->kind, kind) == 0)
      return e;
  }
  return nullptr;
}

void ext_names(const DzExternalPackage &package, const char *kind,
               std::vector<std::string> &out) {
  for (size_t i = 0; i < EXT_MAX_ENTRIES; i++) {
    const DzXEntry *e = &package.table[i];
    if (e->name == nullptr || e->name[0] == '\0')
      break;
    if (e->kind != nullptr && strcmp(e->kind, kind) == 0)
      out.push_back(e->name);
  }
}

void ext_call(const DzExternalPackage &package, const DzXEntry *entry,
              std::vector<std::string> &args, bool &hasresult,
              std::string &result, bool &pass, bool &error) {
  // The pointers lead into the strings of args, which must stay unchanged in size until the
  // handler returns. The closing null is not part of the count passed.
  std::vector<char *> argv;
  for (std::string &a : args)
    argv.push_back(&a[0]);
  argv.push_back(nullptr);
  char *text = nullptr;
  int32_t passflag = 0, errorflag = 0;
  if (entry->handler != nullptr)
    entry->handler(argv.data(), (int)args.size(), &text, &passflag, &errorflag);
  hasresult = text != nullptr;
  // The copy must come before the release, which may free the text. An entry without a handler
  // ends with an empty result and both flags false.
  result.assign(text != nullptr ? text : "");
  if (text != nullptr && package.release != nullptr)
    package.release(text);
  pass = passflag != 0;
  error = errorflag != 0;
}
