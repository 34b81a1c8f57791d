/*
 * Reads and changes the resources of a file by way of its sidecar: the sidecar's bytes become
 * AppleDouble entries, and the fork's entry becomes a list of resources. The functions that change
 * single resources open the fork with openfork, alter that list in memory and finish with
 * saveforkof, so the sidecar is not written before the last step. The whole-fork functions skip
 * the list and move the entry's raw bytes. The former leave their outcome in the script's result
 * through report; the latter do not touch it.
 */
#include "platform/resources.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "platform/files.h"
#include "platform/sysservices.h"

namespace {

// A type is four bytes with no terminator, so it is compared by length and not as a C string.
bool sametype(const char *a, const char *b) { return memcmp(a, b, 4) == 0; }

// The attribute bits of a letters text; other characters count for
// nothing.
uint8_t attrsofletters(const std::string &letters) {
  // The order of the letters is the order of the bits from 0x40 down, the same as in
  // lettersofattrs: "LC" has indexes 2 and 5 and gives 0x10 | 0x02 = 0x12.
  static const char codes[] = "SULPRC";
  uint8_t attrs = 0;
  for (char c : letters) {
    const char *at = strchr(codes, toupper((unsigned char)c));
    // strchr also finds the terminator of codes, so a zero byte in the text would otherwise set
    // 0x40 >> 6 = 0x01, which is no attribute.
    if (c != '\0' && at != nullptr)
      attrs |= (uint8_t)(0x40 >> (at - codes));
  }
  return attrs;
}

std::string lettersofattrs(uint8_t attrs) {
  static const char codes[] = "SULPRC";
  std::string out;
  for (int i = 0; i < 6; i++)
    if (attrs & (0x40 >> i))
      out += codes[i];
  return out;
}

// ---- Opening a fork -----------------------------------------------------------

// A file's fork as the operations see it: the file, its sidecar (read, or
// new) and the fork in it.
struct DzOpenFork {
  std::string file;     // resolved path of the file
  std::string sidecar;  // its sidecar's path
  DzAppleDouble ad;
  DzResourceFork fork;
};

// Opens the fork of path. With create a missing file or fork is made
// (written only when the fork is saved). Null, or the failure text.
const char *openfork(const std::string &path, bool create, DzOpenFork &of) {
  if (path.empty() || !sys_resolvepath(path.c_str(), of.file))
    return "file not found";
  if (!sys_exists(of.file.c_str(), true)) {
    // A path that passes only the second, looser check is something already there, and making a
    // new file must not write over it.
    if (!create || sys_exists(of.file.c_str(), false))
      return "file not found";
    // a new file gets its (empty) data fork now, as a new fork needs one
    if (sys_savebytes(of.file.c_str(), DzSlice("", 0)) != nullptr)
      return "can't create resource fork";
  }
  of.sidecar = sys_sidecarpath(of.file);
  std::string bytes;
  // With create, ad and fork stay in their empty initial state, and saveforkof later builds the
  // sidecar from them.
  if (!sys_exists(of.sidecar.c_str(), true))
    return create ? nullptr : "Can't open resource fork";
  if (sys_loadbytes(of.sidecar.c_str(), true, bytes) != nullptr ||
      !of.ad.parse(bytes.data(), bytes.size()))
    return "Can't open resource fork";
  DzAppleDouble::Entry *e = of.ad.find(AD_RESOURCE_FORK);
  // An entry of no bytes counts as no fork, since it would not parse as one.
  if (e == nullptr || e->data.empty())
    return create ? nullptr : "Can't open resource fork";
  // This fails even with create: going on with an empty list would make the next save replace a
  // fork that could not be read.
  if (!of.fork.parse(e->data.data(), e->data.size()))
    return "Can't open resource fork";
  return nullptr;
}

// Writes the fork back into its sidecar. Null, or the failure text.
const char *saveforkof(DzOpenFork &of) {
  // Serializing comes first, so a fork that does not fit the format fails before the entries or
  // the sidecar change.
  std::string bytes;
  if (!of.fork.serialize(bytes))
    return "can't add resource";
  DzAppleDouble::Entry *e = of.ad.find(AD_RESOURCE_FORK);
  if (e == nullptr) {
    of.ad.entries.push_back({AD_RESOURCE_FORK, std::string()});
    // The pointer is taken after push_back, which may move the entries.
    e = &of.ad.entries.back();
  }
  e->data.swap(bytes);
  std::string out = of.ad.serialize();
  if (sys_savebytes(of.sidecar.c_str(),
                    DzSlice(out.data(), (uint32_t)out.size())) != nullptr)
    return "error writing file";
  return nullptr;
}

void report(const char *error) { sys_setresult(error != nullptr ? error : ""); }

}  // namespace

// The prefix goes before the last path component: "/a/b" gives "/a/._b", and "b" without a folder
// gives "._b".
std::string sys_sidecarpath(const std::string &path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos)
    return "._" + path;
  return path.substr(0, slash + 1) + "._" + path.substr(slash + 1);
}

// ---- The resource functions ---------------------------------------------------

bool sys_getresource(const std::string &path, const char *type,
                     const std::string &idorname, std::string &data) {
  data.clear();
  DzOpenFork of;
  const char *error = openfork(path, false, of);
  if (error != nullptr) {
    report(error);
    return false;
  }
  bool byname;
  long at = of.fork.find(type, idorname, byname);
  if (at < 0) {
    report("can't find specified resource");
    return false;
  }
  // A resource that exists but holds no data is also a failure, with a text of its own.
  if (of.fork.resources[(size_t)at].data.empty()) {
    report("can't get resouce length.");
    return false;
  }
  data = of.fork.resources[(size_t)at].data;
  report(nullptr);
  return true;
}

std::string sys_getresources(const std::string &path, const char *type) {
  DzOpenFork of;
  const char *error = openfork(path, false, of);
  if (error != nullptr) {
    report(error);
    return std::string();
  }
  std::string out;
  for (const DzResource &r : of.fork.resources) {
    if (type != nullptr && !sametype(r.type, type))
      continue;
    // The separator goes before each line but the first, which leaves none after the last.
    if (!out.empty())
      out += '\n';
    out.append(r.type, 4);
    out += ',' + std::to_string(r.id) + ',' + r.name + ',' +
           std::to_string(r.data.size()) + ',' + lettersofattrs(r.attrs);
  }
  report(nullptr);
  return out;
}

void sys_setresource(const std::string &path, const char *type,
                     const std::string &idtext, const std::string &name,
                     const std::string &letters, DzSlice data) {
  uint8_t attrs = attrsofletters(letters);
  // A text with no known letter counts as no letters, just like an empty one.
  bool noletters = attrs == 0;
  if (noletters)
    attrs = RES_CHANGED;
  // From here on 0 stands for "no id given", whether the text was empty or not a number.
  int16_t id = idtext.empty() ? 0
                              : (int16_t)strtol(idtext.c_str(), nullptr, 10);
  DzOpenFork of;
  const char *error = openfork(path, true, of);
  if (error != nullptr) {
    report(error);
    return;
  }
  DzResource res;
  memcpy(res.type, type, 4);
  res.name = name;
  long at = id != 0 ? of.fork.findid(type, id) : of.fork.findname(type, name);
  if (at >= 0) {
    // old refers into the vector, so everything needed from it must be read before the erase
    // below.
    const DzResource &old = of.fork.resources[(size_t)at];
    if (name.empty())
      res.name = old.name;
    else if (idtext.empty())
      id = old.id;
    // A locked resource (0x10) set without letters becomes 0x12, listed as "LC".
    if (noletters)
      attrs = old.attrs | RES_CHANGED;
    of.fork.resources.erase(of.fork.resources.begin() + at);
  }
  if (id == 0)
    id = of.fork.uniqueid(type);
  if (res.name.size() > 255) {
    report("can't add resource");
    return;
  }
  res.id = id;
  res.attrs = attrs;
  res.data.assign(data.ptr != nullptr ? data.ptr : "", data.len);
  // a resource of that id left from before is replaced, not doubled
  long same = of.fork.findid(type, id);
  if (same >= 0)
    of.fork.resources.erase(of.fork.resources.begin() + same);
  // A replaced resource thus moves to the end of the fork's order.
  of.fork.resources.push_back(std::move(res));
  report(saveforkof(of));
}

void sys_copyresource(const std::string &source, const std::string &dest,
                      const char *type, const std::string &idorname,
                      const std::string *newid) {
  DzOpenFork from, to;
  const char *error = openfork(source, false, from);
  // The destination is opened only after the source, so a bad source does not create a destination
  // file.
  if (error == nullptr)
    error = openfork(dest, true, to);
  if (error != nullptr) {
    report(error);
    return;
  }
  // one file as both ends: the copy goes into the fork it came from
  DzOpenFork &target = to.sidecar == from.sidecar ? from : to;
  // The copies are held by value because target may be the source fork itself, whose vector the
  // loop below erases from and appends to.
  std::vector<DzResource> copies;
  if (type != nullptr) {
    bool byname;
    long at = from.fork.find(type, idorname, byname);
    if (at < 0) {
      report("can't find the resource specified");
      return;
    }
    copies.push_back(from.fork.resources[(size_t)at]);
    // A new id applies only to a single copied resource; copying every type keeps the ids.
    if (newid != nullptr)
      copies.back().id = (int16_t)strtol(newid->c_str(), nullptr, 10);
  } else {
    copies = from.fork.resources;
  }
  for (DzResource &r : copies) {
    r.attrs |= RES_CHANGED;
    // The replaced one is matched by type and id alone, so a resource of the same name under
    // another id stays.
    long same = target.fork.findid(r.type, r.id);
    if (same >= 0)
      target.fork.resources.erase(target.fork.resources.begin() + same);
    target.fork.resources.push_back(std::move(r));
  }
  // The destination is saved once, after all copies are in, so it never holds just part of them
  // because the fork grew too big.
  report(saveforkof(target));
}

void sys_deleteresource(const std::string &path, const char *type,
                        const std::string &idorname) {
  DzOpenFork of;
  const char *error = openfork(path, false, of);
  if (error != nullptr) {
    report(error);
    return;
  }
  bool byname;
  long at = of.fork.find(type, idorname, byname);
  if (at < 0) {
    report("can't find the resource specified");
    return;
  }
  of.fork.resources.erase(of.fork.resources.begin() + at);
  // The entry stays in the sidecar even when its last resource is gone, and any save failure is
  // reported under the one text for deletion.
  error = saveforkof(of);
  report(error != nullptr ? "can't remove the resource specified" : nullptr);
}

// ---- Whole forks ----------------------------------------------------------------

const char *sys_loadresfile(const std::string &path, std::string &fork) {
  fork.clear();
  std::string file;
  if (path.empty() || !sys_resolvepath(path.c_str(), file) ||
      !sys_exists(file.c_str(), true))
    return "file not found";
  std::string sidecar = sys_sidecarpath(file), bytes;
  if (!sys_exists(sidecar.c_str(), true))
    return "can't open file";
  const char *e = sys_loadbytes(sidecar.c_str(), true, bytes);
  if (e != nullptr)
    return e;
  DzAppleDouble ad;
  if (!ad.parse(bytes.data(), bytes.size()))
    return "error reading file";
  DzAppleDouble::Entry *entry = ad.find(AD_RESOURCE_FORK);
  // Only a missing entry is a failure here; an empty one loads as an empty fork, unlike in
  // openfork.
  if (entry == nullptr)
    return "can't open file";
  fork.swap(entry->data);
  return nullptr;
}

const char *sys_saveresfile(const std::string &path, DzSlice fork, bool force) {
  std::string file;
  if (path.empty() || !sys_resolvepath(path.c_str(), file) ||
      !sys_exists(file.c_str(), true))
    return "file not found";
  std::string sidecar = sys_sidecarpath(file), bytes;
  // Without a sidecar the default values of DzAppleDouble serve as the new one.
  DzAppleDouble ad;
  if (sys_exists(sidecar.c_str(), true)) {
    const char *e = sys_loadbytes(sidecar.c_str(), true, bytes);
    if (e != nullptr)
      return e;
    if (!ad.parse(bytes.data(), bytes.size())) {
      if (!force)
        return "can't open file";
      // Starting over gives up all other entries of the unreadable sidecar, which is why it takes
      // force.
      ad = DzAppleDouble();
    }
  }
  DzAppleDouble::Entry *entry = ad.find(AD_RESOURCE_FORK);
  if (entry == nullptr) {
    ad.entries.push_back({AD_RESOURCE_FORK, std::string()});
    entry = &ad.entries.back();
  }
  entry->data.assign(fork.ptr != nullptr ? fork.ptr : "", fork.len);
  std::string out = ad.serialize();
  return sys_savebytes(sidecar.c_str(),
                       DzSlice(out.data(), (uint32_t)out.size()));
}

void sys_copyresourcefork(const std::string &source, const std::string &dest) {
  std::string fork;
  // Both calls' failure texts are dropped, as this copy is only a side step of saving. The bytes
  // go across unparsed.
  if (sys_loadresfile(source, fork) != nullptr)
    return;
  sys_saveresfile(dest, DzSlice(fork.data(), (uint32_t)fork.size()), false);
}
