/*
 * Sorts a URL by its prefix, then either reads or writes a file through the platform layer or
 * hands the URL to scripts as a message. Both directions first turn the holder into text, then
 * classify it, then branch on the scheme. File paths report through the result, while script
 * handlers answer a read through a global variable that is fetched back into the holder.
 */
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
#include "platform/resources.h"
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

// Tries the table first, and the strict length test also keeps the compare inside the slice.
// "binfile:a" gives prefix length 8; "C:/x" has its colon at index 1 and gives URL_NONE.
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
  // Formatting changes the holder itself, and the returned slice borrows its text, so use the
  // slice before the holder is changed again.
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
    // The path is copied out because url points into the holder, which is overwritten below.
    std::string path(url.ptr + prefix, url.len - prefix), fork;
    const char *error = nullptr;
    if (Dzsecuremode) {
      error = "can't open file";
    } else if ((error = sys_loadresfile(path, fork)) == nullptr) {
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
  // With no object to ask, the holder keeps the URL text.
  if (target == nullptr)
    return;
  DzParameter p;
  settextparam(p, url);
  // Messages are unlocked for this one send, then the caller's setting is put back.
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
  // For other schemes the prefix length is 0, so this is the whole text.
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
    else if ((error = sys_saveresfile(std::string(path.ptr, path.len),
                                      holdertext(data), false)) == nullptr)
      error = "";
    sys_setresult(error);
    return;
  }
  // Unlike a read, a text with no scheme is sent on too.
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
  // Locals are destroyed in reverse order, so p2 goes first and p1 must no longer point to it.
  p1.next = nullptr;
}
