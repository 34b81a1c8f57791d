// URLs that scripts read and write. "file:", "binfile:" and "resfile:" are
// served by the engine; every other scheme goes to the scripts as a
// "getURL" or "putURL" message, so that a library stack can implement the
// network protocols.
#ifndef DZ_INTERPRETER_URLS_H
#define DZ_INTERPRETER_URLS_H

#include <string>

#include "interpreter/types.h"

class DzValueHolder;

// The engine's own schemes.
enum DzUrlScheme : int {
  URL_NONE = 0,     // no scheme, or a one-letter prefix (a drive letter)
  URL_FILE = 1,     // "file:": text, line ends made LF on reading
  URL_BINFILE = 2,  // "binfile:": bytes unchanged
  URL_RESFILE = 3,  // "resfile:": the file's resource fork
  URL_OTHER = 4,    // any other scheme: handed to the scripts
};

// The scheme of a URL (case-insensitive) and the length of its prefix.
// The bare prefixes ("file:" alone) name no file and count as URL_OTHER.
DzUrlScheme util_url_scheme(DzSlice url, uint32_t &prefixlen);

// Replaces the holder's URL by the URL's contents. Files report failures in
// the result ("can't open file", "error reading file") and leave the holder
// empty; other schemes send "getURL" with the URL to the holder's object
// and take the value of the global "Dzurlresult". A text with no scheme is
// left as it is. Never opens or runs a stack found in the data.
void util_get_url(DzValueHolder &ep);
// Stores the data at the URL held by url: files directly ("file:" writes
// text with line feeds as they are), other texts by sending "putURL" with
// the data and the URL to the url holder's object.
void util_put_url(DzValueHolder &url, DzValueHolder &data);

#endif
