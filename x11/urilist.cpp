/*
 * Converts text between the forms other programs exchange and the plain ones used here: Latin-1 to
 * UTF-8, foreign line ends to line feeds, and file: URIs to paths and back. The functions share no
 * state and return new strings. The two path functions mirror each other: what one escapes as %
 * and two hex digits the other decodes, and entries that cannot be used are skipped, not reported.
 */
#include "x11/urilist.h"

#include "interpreter/textcodecs.h"
#include <cctype>
#include <cstring>
#include <strings.h>

namespace {}  // namespace

std::string xdnd_latin1toutf8(const std::string &latin) {
  std::string out;
  for (unsigned char c : latin) {
    if (c < 0x80) {
      out += (char)c;
    } else {
      // The top two bits go in the lead byte and the low six in the next: 0xE9 becomes 0xC3 0xA9.
      out += (char)(0xc0 | (c >> 6));
      out += (char)(0x80 | (c & 0x3f));
    }
  }
  return out;
}

std::string xdnd_enginelines(std::string text) {
  while (!text.empty() && text.back() == '\0')
    text.pop_back();
  // The text is rewritten in place; n never passes i, as CR LF shrinks to one byte.
  size_t n = 0;
  for (size_t i = 0; i < text.size(); i++) {
    if (text[i] == '\r') {
      text[n++] = '\n';
      if (i + 1 < text.size() && text[i + 1] == '\n')
        i++;
    } else {
      text[n++] = text[i];
    }
  }
  text.resize(n);
  return text;
}

std::string xdnd_pathsfromurilist(const std::string &list) {
  std::string paths;
  size_t start = 0;
  while (start <= list.size()) {
    size_t end = list.find('\n', start);
    if (end == std::string::npos)
      end = list.size();
    std::string line = list.substr(start, end - start);
    start = end + 1;
    while (!line.empty() &&
           (line.back() == '\r' || line.back() == '\0' || line.back() == ' '))
      line.pop_back();
    if (line.empty() || line[0] == '#' || line.size() < 6 ||
        strncasecmp(line.c_str(), "file:", 5) != 0)
      continue;
    std::string rest = line.substr(5);
    // file://host/path: the host is this machine's (or none).
    if (rest.compare(0, 2, "//") == 0) {
      size_t slash = rest.find('/', 2);
      if (slash == std::string::npos)
        continue;
      // Drops the host but keeps the slash, so ///a%20b leaves /a%20b.
      rest.erase(0, slash);
    }
    if (rest.empty() || rest[0] != '/')
      continue;
    // A NUL or a line end in a path, escaped or not, leaves it out.
    std::string path;
    bool bad = false;
    for (size_t i = 0; i < rest.size(); i++) {
      char c = rest[i];
      // A % without two hex digits after it stays as it is; %20 becomes 2 * 16 + 0 = 32, a space.
      if (c == '%' && i + 2 < rest.size() && util_hexvalue(rest[i + 1]) >= 0 &&
          util_hexvalue(rest[i + 2]) >= 0) {
        c = (char)(util_hexvalue(rest[i + 1]) * 16 +
                   util_hexvalue(rest[i + 2]));
        i += 2;
      }
      if (c == '\0' || c == '\n' || c == '\r')
        bad = true;
      path += c;
    }
    if (bad)
      continue;
    if (!paths.empty())
      paths += '\n';
    paths += path;
  }
  return paths;
}

std::string xdnd_urilistfrompaths(const std::string &paths) {
  static const char hex[] = "0123456789ABCDEF";
  std::string list;
  size_t start = 0;
  while (start < paths.size()) {
    size_t end = paths.find('\n', start);
    if (end == std::string::npos)
      end = paths.size();
    std::string path = paths.substr(start, end - start);
    start = end + 1;
    if (path.empty())
      continue;
    list += "file://";
    for (unsigned char c : path) {
      // strchr also finds the string's closing NUL, hence the test for 0. The % is not in the set,
      // so it goes out as %25 and decodes back to itself.
      if (isalnum(c) ||
          (c != 0 && strchr("/-_.~!$&'()*+,;=:@", c) != nullptr)) {
        list += (char)c;
      } else {
        list += '%';
        list += hex[c >> 4];
        list += hex[c & 15];
      }
    }
    list += "\r\n";
  }
  return list;
}
