#include "interpreter/urls.h"

#include <strings.h>

#include <cstring>

#include "interpreter/handlerlist.h"
#include "interpreter/statement.h"
#include "interpreter/util.h"
#include "interpreter/valueholder.h"
#include "interpreter/variable.h"
#include "objects/app.h"
#include "objects/object.h"
#include "objects/stack.h"
#include "platform/files.h"
#include "platform/sysservices.h"

struct DzSchemeRow {
  const char *prefix;
  uint32_t len;
  DzUrlScheme scheme;
};

// A URL must be longer than its prefix to name a file.
static const DzSchemeRow schemes[] = {
    {"file:", 5, URL_FILE},
    {"binfile:", 8, URL_BINFILE},
    {"resfile:", 8, URL_RESFILE},
};

DzUrlScheme util_url_scheme(DzSlice url, uint32_t &prefixlen) {
  prefixlen = 0;
  for (const DzSchemeRow &r : schemes) {
    if (url.len > r.len && strncasecmp(url.ptr, r.prefix, r.len) == 0) {
      prefixlen = r.len;
      return r.scheme;
    }
  }
  const void *colon = url.len ? memchr(url.ptr, ':', url.len) : nullptr;
  if (colon == nullptr || (const char *)colon - url.ptr == 1)
    return URL_NONE;
  return URL_OTHER;
}

// A text value of the holder (a number formatted first).
static DzSlice holdertext(DzValueHolder &ep) {
  if (ep.state == VS_NUMBER)
    ep.numbertostring();
  if (ep.state == VS_NONE || ep.state == VS_ARRAY || ep.text.ptr == nullptr)
    return DzSlice("", 0);
  return ep.text;
}

// A parameter that holds a copy of the text.
static void settextparam(DzParameter &p, DzSlice s) {
  DzValueHolder v;
  v.setstring(s);
  p.setvalue(v);
}

// The object URL messages go to: the holder's, else the default stack's.
static DzObject *urltarget(DzValueHolder &ep) {
  if (ep.object != nullptr)
    return ep.object;
  return Dzdefaultstack;
}

void util_get_url(DzValueHolder &ep) {
  DzSlice url = holdertext(ep);
  uint32_t prefix;
  DzUrlScheme scheme = util_url_scheme(url, prefix);
  switch (scheme) {
  case URL_NONE:
    return;
  case URL_FILE:
  case URL_BINFILE:
    ep.dropprefix(prefix);
    sys_loadfile(ep, scheme == URL_BINFILE);
    return;
  case URL_RESFILE: {
    std::string path(url.ptr + prefix, url.len - prefix), fork;
    const char *error = nullptr;
    if (Dzsecuremode) {
      error = "can't open file";
    } else if (util_load_resfork(path, fork, error)) {
      ep.copystring(fork.data(), (uint32_t)fork.size());
      sys_setresult("");
      return;
    }
    ep.setempty();
    sys_setresult(error);
    return;
  }
  case URL_OTHER:
    break;
  }
  DzObject *target = urltarget(ep);
  if (target == nullptr)
    return;
  DzParameter p;
  settextparam(p, url);
  bool oldlock = Dzlockmessages;
  Dzlockmessages = false;
  target->message("getURL", &p, true, false);
  Dzlockmessages = oldlock;
  DzVariable *result = Dzurlresultvar;
  if (result != nullptr)
    result->fetch(ep, false);
  else
    ep.setempty();
  // the text borrowed from the variable must outlive later changes of it
  if (ep.state == VS_STRING || ep.state == VS_BOTH)
    ep.ownstring();
}

void util_put_url(DzValueHolder &url, DzValueHolder &data) {
  DzSlice u = holdertext(url);
  uint32_t prefix;
  DzUrlScheme scheme = util_url_scheme(u, prefix);
  DzSlice path(u.ptr + prefix, u.len - prefix);
  switch (scheme) {
  case URL_FILE:
  case URL_BINFILE:
    sys_savefile(path, data, scheme == URL_BINFILE);
    return;
  case URL_RESFILE: {
    const char *error = nullptr;
    if (Dzsecuremode)
      error = "can't open file";
    else if (util_save_resfork(std::string(path.ptr, path.len),
                               holdertext(data), error))
      error = "";
    sys_setresult(error);
    return;
  }
  default:
    break;
  }
  DzObject *target = urltarget(url);
  if (target == nullptr)
    return;
  DzParameter p1, p2;
  settextparam(p1, holdertext(data));
  settextparam(p2, u);
  p1.next = &p2;
  bool oldlock = Dzlockmessages;
  Dzlockmessages = false;
  target->message("putURL", &p1, false, false);
  Dzlockmessages = oldlock;
  p1.next = nullptr;
}

// ---- AppleDouble sidecars ---------------------------------------------------
// Big-endian: magic 0x00051607, version 0x00020000, 16 filler bytes, a
// 16-bit entry count, then entries of id, offset and length (32-bit each).
// Entry id 2 is the resource fork.
enum : uint32_t {
  AD_MAGIC = 0x00051607,
  AD_VERSION = 0x00020000,
  AD_HEADER = 26,
  AD_ENTRY = 12,
  AD_RESOURCE_FORK = 2,
};

static uint32_t getbe32(const std::string &s, size_t at) {
  const uint8_t *p = reinterpret_cast<const uint8_t *>(s.data()) + at;
  return (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 |
         p[3];
}

static void putbe32(std::string &s, uint32_t v) {
  char b[4] = {(char)(v >> 24), (char)(v >> 16), (char)(v >> 8), (char)v};
  s.append(b, 4);
}

std::string util_resfork_path(const std::string &path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos)
    return "._" + path;
  return path.substr(0, slash + 1) + "._" + path.substr(slash + 1);
}

bool util_load_resfork(const std::string &path, std::string &fork,
                       const char *&error) {
  fork.clear();
  error = "can't open file";
  if (path.empty() || !sys_exists(path.c_str(), true))
    return false;
  std::string data;
  const char *e = sys_loadbytes(util_resfork_path(path).c_str(), true, data);
  if (e != nullptr) {
    // a file without a sidecar has an empty fork
    if (strcmp(e, "can't open file") != 0) {
      error = e;
      return false;
    }
    return true;
  }
  error = "error reading file";
  if (data.size() < AD_HEADER || getbe32(data, 0) != AD_MAGIC)
    return false;
  size_t count = (uint8_t)data[24] << 8 | (uint8_t)data[25];
  if (count > (data.size() - AD_HEADER) / AD_ENTRY)
    return false;
  for (size_t i = 0; i < count; i++) {
    size_t at = AD_HEADER + i * AD_ENTRY;
    if (getbe32(data, at) != AD_RESOURCE_FORK)
      continue;
    size_t offset = getbe32(data, at + 4), length = getbe32(data, at + 8);
    if (offset > data.size() || length > data.size() - offset)
      return false;
    fork.assign(data, offset, length);
    return true;
  }
  return true;
}

bool util_save_resfork(const std::string &path, DzSlice fork,
                       const char *&error) {
  error = "can't open file";
  if (path.empty() || !sys_exists(path.c_str(), true))
    return false;
  std::string data;
  putbe32(data, AD_MAGIC);
  putbe32(data, AD_VERSION);
  data.append(16, '\0');
  data.push_back(0);
  data.push_back(1);
  putbe32(data, AD_RESOURCE_FORK);
  putbe32(data, AD_HEADER + AD_ENTRY);
  putbe32(data, fork.len);
  data.append(fork.ptr ? fork.ptr : "", fork.len);
  const char *e = sys_savebytes(util_resfork_path(path).c_str(),
                                DzSlice(data.data(), (uint32_t)data.size()));
  if (e != nullptr) {
    error = e;
    return false;
  }
  return true;
}
