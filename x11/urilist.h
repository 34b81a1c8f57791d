// The data of drags between applications: the text/uri-list of files
// (RFC 2483: file: URIs, one a line, CR LF after each, "#" comments) and
// Latin-1 text, turned into plain paths and UTF-8 and back. Paths are
// bytes as the system names them (UTF-8 here).
#ifndef DZ_X11_URILIST_H
#define DZ_X11_URILIST_H

#include <string>

// Each local file of the list as its path, one a line, the escapes
// decoded; other schemes, comments and paths that hold a NUL or a line
// end (escaped or not) are left out.
std::string xdnd_pathsfromurilist(const std::string &list);
// Paths, one a line, as a list of file: URIs (CR LF after each).
std::string xdnd_urilistfrompaths(const std::string &paths);
// Text in Latin-1 as UTF-8.
std::string xdnd_latin1toutf8(const std::string &latin);
// Line ends of other systems (CR, CR LF) as the engine's, and the NULs some
// clients end their text with gone.
std::string xdnd_enginelines(std::string text);

#endif
