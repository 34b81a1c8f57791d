// A field's text as RTF. The writer emits a small subset: groups for font,
// size and colour changes, toggle words for bold, italic, underline and
// strikeout, shifted text, hexadecimal escapes for every byte outside
// printable ASCII and "\par" between paragraphs, with a font table and a
// colour table in front. The reader understands the control words of its
// table, skips the usual destination groups and ignores every other word
// (with its numeric parameter and its one delimiting space); it never
// fails.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "interpreter/charsets.h"
#include "interpreter/streamio.h"
#include "interpreter/textcodecs.h"
#include "objects/fonts.h"
#include "objects/textattrs.h"
#include "platform/encodings.h"
#include "text/block.h"
#include "text/paragraph.h"
#include "text/paragraphowner.h"
#include "text/styledtext.h"

namespace {

enum : uint16_t {
  RK_B = 1,
  RK_COLOR = 2,
  RK_CF = 3,
  RK_INFO = 4,
  RK_STAR = 5,
  RK_PICT = 8,
  RK_SKIPLAST = 9,
  RK_COLORTBL = 10,
  RK_DN = 11,
  RK_F = 12,
  RK_FONTTBL = 13,
  RK_FS = 14,
  RK_GREEN = 15,
  RK_HIGHLIGHT = 16,
  RK_I = 17,
  RK_PAR = 18,
  RK_RED = 19,
  RK_STRIKE = 20,
  RK_TAB = 21,
  RK_UL = 22,
  RK_ULNONE = 23,
  RK_UP = 24,
  RK_PLAIN = 25,
  RK_HEX = 26,
  RK_U = 27,
  RK_FCHARSET = 28,
  RK_MAC = 29,
  RK_ANSI = 30,
  // words this reader adds to the classic set
  RK_BIN = 40,
  RK_UC = 41,
  RK_SKIPGROUP = 42,  // more destinations whose text is not the document's
  RK_SYMBOL = 43,     // a named character (dashes, quotation marks, bullet)
  RK_BLUE = 2,
};

enum : uint16_t { RTF_GROUP = 12, ST_BOLD = 0x7 };

const DzStyledName keywordrows[] = {
    {"ansi", RK_ANSI},
    {"b", RK_B},
    {"bin", RK_BIN},
    {"blue", RK_BLUE},
    {"bullet", RK_SYMBOL},
    {"cf", RK_CF},
    {"colortbl", RK_COLORTBL},
    {"dn", RK_DN},
    {"emdash", RK_SYMBOL},
    {"endash", RK_SYMBOL},
    {"f", RK_F},
    {"fcharset", RK_FCHARSET},
    {"fonttbl", RK_FONTTBL},
    {"footer", RK_SKIPGROUP},
    {"footerf", RK_SKIPGROUP},
    {"footerl", RK_SKIPGROUP},
    {"footerr", RK_SKIPGROUP},
    {"footnote", RK_SKIPGROUP},
    {"fs", RK_FS},
    {"green", RK_GREEN},
    {"header", 7},
    {"headerf", RK_SKIPGROUP},
    {"headerl", RK_SKIPGROUP},
    {"headerr", RK_SKIPGROUP},
    {"highlight", RK_HIGHLIGHT},
    {"i", RK_I},
    {"info", RK_INFO},
    {"ldblquote", RK_SYMBOL},
    {"line", RK_PAR},
    {"lquote", RK_SYMBOL},
    {"mac", RK_MAC},
    {"object", 9},
    {"par", RK_PAR},
    {"pc", RK_ANSI},
    {"pca", RK_ANSI},
    {"pict", RK_PICT},
    {"plain", RK_PLAIN},
    {"rdblquote", RK_SYMBOL},
    {"red", RK_RED},
    {"rquote", RK_SYMBOL},
    {"strike", RK_STRIKE},
    {"stylesheet", 6},
    {"tab", RK_TAB},
    {"u", RK_U},
    {"uc", RK_UC},
    {"ul", RK_UL},
    {"ulnone", RK_ULNONE},
    {"up", RK_UP},
};

bool iswhite(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool isletter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

struct ReaderFont {
  std::string name = "Helvetica";
  uint16_t number = 0;
  uint16_t charset = 0;
};

class RtfReader {
public:
  RtfReader(DzParagraphOwner *owner, DzSlice text)
      : b(owner, styled_fieldcharset(owner)), s(text.ptr ? text.ptr : ""),
        n(text.len) {
    uint16_t cs = styled_fieldcharset(owner);
    if (cs > 0)
      b.basestate().charset = (int16_t)cs;
  }
  DzParagraph *read();

private:
  // A control word at i (after its backslash): its letters, whether a
  // number followed, the number (saturated) and where reading goes on
  // (after the number and one white-space character).
  struct Word {
    DzSlice name;
    bool hasnumber = false;
    long number = 0;
    size_t next = 0;       // after the parameter and its space
    size_t afterword = 0;  // right after the letters
  };
  Word readword(size_t at);
  // The control word of the backslash at i within a table; a control
  // symbol ("\\", "\'" ...) is passed over and answers false.
  bool tableword(Word &w);
  void opengroup();
  void closegroup();
  // Skips to just past the "}" that closes the group open at depth 1 from
  // at; answers where reading goes on.
  size_t skipgroup(size_t at);
  void colortable();
  void fonttable();
  void hexbyte(uint8_t byte);
  void unicodechar(long value);
  void text(char c);
  // read()'s steps, one per kind of thing a backslash starts (below it).
  void control();
  void hexescape();
  void controlword(const Word &w);
  void symbolchar(DzSlice name);
  void formatword(uint16_t code, const Word &w);
  bool formatdelta(uint16_t code, const Word &w, DzTextState &delta,
                   bool &clear);
  void fontdelta(const Word &w, DzTextState &delta);

  DzStyledBuilder b;
  const char *s;
  size_t n;
  size_t i = 0;
  uint16_t overflow = 0;  // groups opened beyond the deepest level
  bool ansi = false;
  uint16_t ucskip = 1;  // fallback characters after a \u character
  std::vector<ReaderFont> fonts;
  std::vector<DzColor> colours;
  std::vector<uint8_t> pendingbytes;
};

RtfReader::Word RtfReader::readword(size_t at) {
  Word w;
  size_t start = at;
  while (at < n && isletter(s[at]))
    at++;
  w.name = DzSlice(s + start, (uint32_t)(at - start));
  w.afterword = at;
  size_t p = at;
  bool negative = false;
  if (p < n && (s[p] == '-' || s[p] == '+'))
    negative = s[p++] == '-';
  while (p < n && s[p] >= '0' && s[p] <= '9') {
    w.hasnumber = true;
    if (w.number < 1000000000L)
      w.number = w.number * 10 + (s[p] - '0');
    p++;
  }
  if (negative)
    w.number = -w.number;
  // the parameter (digits, signs and "*") and one white space
  while (at < n && ((s[at] >= '0' && s[at] <= '9') || s[at] == '-' ||
                    s[at] == '+' || s[at] == '*'))
    at++;
  if (at < n && s[at] == ' ')
    at++;
  w.next = at;
  return w;
}

void RtfReader::opengroup() {
  b.flush();
  if (b.getdepth() >= STYLED_MAXDEPTH) {
    overflow++;
    return;
  }
  b.push(RTF_GROUP, DzTextState());
}

void RtfReader::closegroup() {
  b.flush();
  if (overflow > 0) {
    overflow--;
    return;
  }
  b.pop(RTF_GROUP);
}

size_t RtfReader::skipgroup(size_t at) {
  int depth = 1;
  while (at < n) {
    char c = s[at++];
    if (c == '\\') {
      if (at < n)
        at++;  // an escaped brace does not count
      // \bin data may hold braces
      if (at <= n && at >= 1 && s[at - 1] == 'b' && at + 2 <= n &&
          s[at] == 'i' && s[at + 1] == 'n') {
        Word w = readword(at - 1);
        at = w.next;
        if (w.number > 0)
          at += (size_t)w.number < n - at ? (size_t)w.number : n - at;
      }
    } else if (c == '{') {
      depth++;
    } else if (c == '}') {
      if (--depth == 0)
        break;
    }
  }
  return at;
}

bool RtfReader::tableword(Word &w) {
  w = readword(i + 1);
  if (w.name.len != 0)
    return true;
  i += 2;
  return false;
}

void RtfReader::colortable() {
  DzColor entry;
  int depth = 1;
  while (i < n) {
    char c = s[i];
    if (c == '{') {
      depth++;
      i++;
    } else if (c == '}') {
      i++;
      if (--depth == 0)
        return;
    } else if (c == ';') {
      if (colours.size() < 256)
        colours.push_back(entry);
      entry = DzColor();
      i++;
    } else if (c == '\\') {
      Word w;
      if (!tableword(w))
        continue;
      // other words (\chyperlink, \ctint ...) are skipped
      uint16_t v = (uint16_t)((w.number & 0xff) * 257);
      if (w.name.len == 3 && memcmp(w.name.ptr, "red", 3) == 0)
        entry.red = v;
      else if (w.name.len == 5 && memcmp(w.name.ptr, "green", 5) == 0)
        entry.green = v;
      else if (w.name.len == 4 && memcmp(w.name.ptr, "blue", 4) == 0)
        entry.blue = v;
      i = w.next;
    } else {
      i++;
    }
  }
}

void RtfReader::fonttable() {
  ReaderFont entry;
  std::string name;
  int depth = 1;
  while (i < n) {
    char c = s[i];
    if (c == '{') {
      // "{\*...}" inside an entry (alternative names, panose) is skipped
      if (i + 2 < n && s[i + 1] == '\\' && s[i + 2] == '*') {
        i = skipgroup(i + 1);
        continue;
      }
      depth++;
      name.clear();
      i++;
    } else if (c == '}') {
      i++;
      name.clear();
      if (--depth == 0)
        return;
    } else if (c == ';') {
      // a name with trailing white space is trimmed
      while (!name.empty() && iswhite(name.back()))
        name.pop_back();
      if (!name.empty())
        entry.name = name.substr(0, 255);
      if (fonts.size() < 255)
        fonts.push_back(entry);
      entry = ReaderFont();
      name.clear();
      i++;
    } else if (c == '\\') {
      Word w;
      if (!tableword(w))
        continue;
      if (w.name.len == 1 && w.name.ptr[0] == 'f')
        entry.number = (uint16_t)(w.number & 0xff);
      else if (w.name.len == 8 && memcmp(w.name.ptr, "fcharset", 8) == 0)
        entry.charset = util_charset_from_wincharset(
            (uint16_t)(w.number & 0xff));
      name.clear();
      i = w.next;
    } else {
      if (c != '\r' && c != '\n')
        name += c;
      i++;
    }
  }
}

void RtfReader::text(char c) { b.addbyte((uint8_t)c); }

void RtfReader::hexbyte(uint8_t byte) {
  int16_t cs = b.state().charset;
  pendingbytes.push_back(byte);
  if (cs > 0 && pendingbytes.size() == 1 && sys_isleadbyte((uint16_t)cs, byte))
    return;  // the trail byte comes in the next escape
  if (cs > 0) {
    uint16_t units[4];
    size_t out = 0;
    if (util_multibyte_to_unicode((const char *)pendingbytes.data(),
                                  pendingbytes.size(), units, sizeof units, out,
                                  (uint16_t)cs))
      for (size_t k = 0; k < out / 2; k++)
        b.addunit(units[k], (uint16_t)cs);
  } else if (ansi && byte >= 160) {
    // a Latin-1 character Mac OS Roman lacks stays two-byte text
    b.addunicode(byte);
  } else {
    char c = (char)byte;
    if (ansi)
      io_latin1_to_macroman(&c, 1);
    b.addbyte((uint8_t)c);
  }
  pendingbytes.clear();
}

void RtfReader::unicodechar(long value) {
  // \uN: a signed 16-bit value; the fallback characters after it are
  // skipped
  uint16_t unit = (uint16_t)(value & 0xffff);
  if (unit != 0)
    b.addunicode(unit);
  for (uint16_t k = 0; k < ucskip && i < n; k++) {
    if (s[i] == '\\' && i + 1 < n && s[i + 1] == '\'') {
      i += 4 <= n - i ? 4 : n - i;
    } else if (s[i] == '\\' || s[i] == '{' || s[i] == '}') {
      break;
    } else {
      i++;
    }
  }
}

DzParagraph *RtfReader::read() {
  if (n > 0 && s[0] == '{')
    i = 1;
  while (i < n) {
    char c = s[i];
    if (c == '\\') {
      control();
      continue;
    }
    if (c == '{')
      opengroup();
    else if (c == '}')
      closegroup();
    else if (c != '\r' && c != '\n')
      text(c);
    i++;
  }
  return b.finish();
}

// The backslash at i and what follows it: an escaped character, a control
// symbol or a control word; reading goes on after it.
void RtfReader::control() {
  if (i + 1 >= n) {
    i++;
    return;
  }
  char d = s[i + 1];
  switch (d) {
  case '\\':
  case '{':
  case '}':
    text(d);
    break;
  case '~':
    b.addcode(160);
    break;
  case '_':
    text('-');
    break;
  case '\r':
  case '\n':
    b.endparagraph();
    break;
  case '\'':
    hexescape();
    return;
  case '*':
    // an optional destination: skipped whole
    i = skipgroup(i + 2);
    closegroup();
    return;
  default:
    if (isletter(d)) {
      controlword(readword(i + 1));
      return;
    }
    break;  // another symbol ("\-", "\|" ...): nothing
  }
  i += 2;
}

// \'hh: one byte of the document's character set; without two hexadecimal
// digits the characters are read as text.
void RtfReader::hexescape() {
  int h1 = i + 2 < n ? util_hexvalue(s[i + 2]) : -1;
  int h2 = i + 3 < n ? util_hexvalue(s[i + 3]) : -1;
  if (h1 < 0 || h2 < 0) {
    i += 2;
    return;
  }
  i += 4;
  hexbyte((uint8_t)(h1 * 16 + h2));
}

// A control word: a destination group, a character, a change of the
// character format or of how the text is read; unknown words are skipped
// with their parameter.
void RtfReader::controlword(const Word &w) {
  std::string lower(w.name.ptr, w.name.len);
  for (char &ch : lower)
    ch = (char)tolower((unsigned char)ch);
  uint16_t code = 0;
  if (lower.size() > 72 ||
      !styled_lookup(keywordrows, sizeof keywordrows / sizeof *keywordrows,
                     DzSlice(lower.data(), (uint32_t)lower.size()), code))
    code = 0;
  switch (code) {
  case RK_INFO:
  case 6:
  case 7:
  case RK_PICT:
  case RK_SKIPLAST:
  case RK_SKIPGROUP:
    i = skipgroup(w.next);
    closegroup();
    return;
  case RK_COLORTBL:
    i = w.next;
    colortable();
    closegroup();
    return;
  case RK_FONTTBL:
    i = w.next;
    fonttable();
    closegroup();
    return;
  case RK_U:
    i = w.next;
    unicodechar(w.number);
    return;
  case RK_BIN: {
    // binary data of the given length (to the end of the input at most)
    size_t skip = w.number > 0 ? (size_t)w.number : 0;
    i = w.next;
    i += skip < n - i ? skip : n - i;
    return;
  }
  case RK_PAR:
    b.endparagraph();
    break;
  case RK_TAB:
    text('\t');
    break;
  case RK_SYMBOL:
    symbolchar(w.name);
    break;
  case RK_UC:
    ucskip = (uint16_t)(w.number < 0 ? 0 : w.number > 8 ? 8 : w.number);
    break;
  case RK_MAC:
    ansi = false;
    break;
  case RK_ANSI:
    ansi = true;
    break;
  default:
    formatword(code, w);
    break;
  }
  i = w.next;
}

// A named character (\bullet, \emdash, the quotation marks).
void RtfReader::symbolchar(DzSlice name) {
  static const DzStyledName symbols[] = {
      {"bullet", 0x2022},    {"emdash", 0x2014}, {"endash", 0x2013},
      {"ldblquote", 0x201c}, {"lquote", 0x2018}, {"rdblquote", 0x201d},
      {"rquote", 0x2019},
  };
  uint16_t unit = 0;
  if (styled_lookup(symbols, 7, name, unit))
    b.addcode(unit);
}

// A word of the character format (bold ... \plain): its change merged into
// the text's state; words of no format change nothing.
void RtfReader::formatword(uint16_t code, const Word &w) {
  DzTextState delta;
  bool clear = false;
  if (!formatdelta(code, w, delta, clear))
    return;
  b.flush();
  if (code == RK_PLAIN) {
    // the font, size and colour are set; the style words cleared
    DzTextState set = delta;
    set.style = 0;
    b.merge(set, false);
    DzTextState cleared;
    cleared.style = delta.style;
    b.merge(cleared, true);
  } else {
    b.merge(delta, clear);
  }
}

// The change a format word makes and whether it clears (a style word with
// parameter 0, \ulnone); false for a word that is no format word.
bool RtfReader::formatdelta(uint16_t code, const Word &w, DzTextState &delta,
                            bool &clear) {
  switch (code) {
  case RK_B:
  case RK_I:
  case RK_STRIKE:
  case RK_UL:
    delta.style = code == RK_B        ? (uint16_t)ST_BOLD
                  : code == RK_I      ? (uint16_t)FS_ITALIC
                  : code == RK_STRIKE ? (uint16_t)FS_STRIKEOUT
                                      : (uint16_t)FS_UNDERLINE;
    clear = w.afterword < n && s[w.afterword] == '0' && w.hasnumber &&
            w.number == 0;
    return true;
  case RK_ULNONE:
    delta.style = FS_UNDERLINE;
    clear = true;
    return true;
  case RK_CF:
  case RK_HIGHLIGHT:
    if ((size_t)(w.number & 0xff) < colours.size() && w.afterword < n) {
      const DzColor &c = colours[(size_t)(w.number & 0xff)];
      (code == RK_CF ? delta.forecolor : delta.backcolor) = c;
      (code == RK_CF ? delta.foreset : delta.backset) = true;
    }
    return true;
  case RK_DN:
    delta.shift = 4;
    return true;
  case RK_UP:
    delta.shift = -4;
    return true;
  case RK_F:
    fontdelta(w, delta);
    return true;
  case RK_FS: {
    long v = w.number & 0xff;
    if (w.hasnumber && v != 0)
      delta.size = (uint16_t)(v / 2 + 4);
    return true;
  }
  case RK_PLAIN:
    delta.fontname = "Helvetica";
    delta.size = 14;
    delta.style = 0x3157;
    delta.foreset = true;
    clear = true;
    return true;
  default:
    return false;
  }
}

// \fN: the font of that number in the font table (Helvetica when none).
void RtfReader::fontdelta(const Word &w, DzTextState &delta) {
  delta.fontname = "Helvetica";
  delta.charset = 0;
  if (!w.hasnumber)
    return;
  for (const ReaderFont &f : fonts)
    if (f.number == (uint16_t)(w.number & 0xff)) {
      delta.fontname = f.name;
      delta.charset = (int16_t)f.charset;
      return;
    }
}

// ---- Writing ----------------------------------------------------------------

struct WriterFont {
  std::string name;
  uint16_t charset;
};

struct RtfWriter {
  DzParagraphOwner *owner;
  std::vector<WriterFont> fonts{{"MS Sans-Serif", 0}};
  std::vector<DzColor> colours;
  bool fontsused = false, coloursused = false;

  explicit RtfWriter(DzParagraphOwner *o) : owner(o) {
    static const uint8_t preset[16][3] = {
        {0, 0, 0},       {0, 0, 128},   {0, 128, 0},   {0, 128, 128},
        {128, 0, 0},     {128, 0, 128}, {128, 128, 0}, {192, 192, 192},
        {128, 128, 128}, {0, 0, 255},   {0, 255, 0},   {0, 255, 255},
        {255, 0, 0},     {255, 0, 255}, {255, 255, 0}, {255, 255, 255},
    };
    for (auto &p : preset) {
      DzColor c;
      c.red = (uint16_t)(p[0] * 257);
      c.green = (uint16_t)(p[1] * 257);
      c.blue = (uint16_t)(p[2] * 257);
      colours.push_back(c);
    }
  }

  size_t fontindex(const std::string &face, uint16_t charset) {
    fontsused = true;
    for (size_t k = 0; k < fonts.size(); k++)
      if (fonts[k].name == face)
        return k;
    if (fonts.size() >= 256)
      return 0;  // a full table: the default font
    fonts.push_back({face, charset});
    return fonts.size() - 1;
  }

  size_t colourindex(const DzColor &c) {
    coloursused = true;
    size_t best = 0;
    long bestdistance = -1;
    for (size_t k = 0; k < colours.size(); k++) {
      const DzColor &e = colours[k];
      long dr = (e.red >> 8) - (c.red >> 8),
           dg = (e.green >> 8) - (c.green >> 8),
           db = (e.blue >> 8) - (c.blue >> 8);
      long d = dr * dr + dg * dg + db * db;
      if (d == 0)
        return k;
      if (bestdistance < 0 || d < bestdistance) {
        best = k;
        bestdistance = d;
      }
    }
    if (colours.size() < 255) {
      colours.push_back(c);
      return colours.size() - 1;
    }
    return best;  // a full table: the nearest colour
  }

  void paragraph(DzParagraph *p, std::string &out);
  void header(std::string &out);

  // What the words written so far say: the open group's font and colours,
  // the style and the shift.
  struct Written {
    std::string face;
    uint16_t size = 0, style = 0, charset = 0;
    int16_t shift = 0;
    bool group = false;
    bool hasfore = false, hasback = false;
    DzColor fore, back;
  };
  // Closes the open group of a run that differs from it and opens one for
  // the run when it differs from the field's font.
  void writegroup(std::string &out, Written &w, const DzWriterFont &f,
                  const DzRunAtts &a);
  // The run's characters: ASCII as it is, other bytes and the characters
  // of Unicode runs escaped.
  void writetext(std::string &out, DzBlock *run, const char *text,
                 uint16_t charset);
};

void closestyle(std::string &out, uint16_t o, uint16_t nw) {
  if (o & FS_ITALIC && !(nw & FS_ITALIC))
    out += "\\i0 ";
  if ((o & 0xf) == 7 && (nw & 0xf) != 7)
    out += "\\b0 ";
  if (o & FS_STRIKEOUT && !(nw & FS_STRIKEOUT))
    out += "\\strike0 ";
  if (o & FS_UNDERLINE && !(nw & FS_UNDERLINE))
    out += "\\ul0 ";
}

void openstyle(std::string &out, uint16_t o, uint16_t nw) {
  if (nw & FS_UNDERLINE && !(o & FS_UNDERLINE))
    out += "\\ul ";
  if (nw & FS_STRIKEOUT && !(o & FS_STRIKEOUT))
    out += "\\strike ";
  if ((nw & 0xf) == 7 && (o & 0xf) != 7)
    out += "\\b ";
  if (nw & FS_ITALIC && !(o & FS_ITALIC))
    out += "\\i ";
}

bool samecolour(bool a, const DzColor &x, bool b, const DzColor &y) {
  return a == b && (!a || ((x.red >> 8) == (y.red >> 8) &&
                           (x.green >> 8) == (y.green >> 8) &&
                           (x.blue >> 8) == (y.blue >> 8)));
}

void hexout(std::string &out, uint8_t byte) {
  char buf[8];
  snprintf(buf, sizeof buf, "\\'%02X", byte);
  out += buf;
}

void RtfWriter::paragraph(DzParagraph *p, std::string &out) {
  if (p->gettextsize() == 0 || !p->hasruns())
    return;
  const DzWriterFont f = styled_writerfont(owner);
  const char *text = p->gettext();
  Written w;
  w.face = f.face;
  w.size = f.size;
  w.style = f.style;
  w.charset = f.charset;
  DzBlock *run = p->blocks();
  do {
    const DzRunAtts a = styled_runatts(run, f);
    if (a.shift != w.shift && w.shift != 0)
      out += "}";
    if (a.style != w.style)
      closestyle(out, w.style, a.style);
    bool same = a.face == w.face && a.size == w.size &&
                a.charset == w.charset &&
                samecolour(a.hasfore, a.fore, w.hasfore, w.fore) &&
                samecolour(a.hasback, a.back, w.hasback, w.back);
    if (!same)
      writegroup(out, w, f, a);
    if (a.style != w.style) {
      openstyle(out, w.style, a.style);
      w.style = a.style;
    }
    if (a.shift != w.shift) {
      if (a.shift > 0)
        out += "{\\dn ";
      else if (a.shift < 0)
        out += "{\\up ";
      w.shift = a.shift;
    }
    if (run->getimagesource() == nullptr)
      writetext(out, run, text, a.charset);
    run = run->next();
  } while (run != p->blocks());
  if (w.shift != 0)
    out += "}";
  if (w.style != f.style)
    closestyle(out, w.style, f.style);
  if (w.group)
    out += "}";
}

void RtfWriter::writegroup(std::string &out, Written &w, const DzWriterFont &f,
                           const DzRunAtts &a) {
  if (w.group) {
    out += "}";
    w.group = false;
    w.hasfore = w.hasback = false;
    w.face = f.face;
    w.size = f.size;
    w.style = f.style;
    w.charset = f.charset;
  }
  if (a.face == f.face && a.charset == w.charset && a.size == f.size &&
      !a.hasfore && !a.hasback)
    return;
  out += "{";
  if (a.face != f.face || a.charset != w.charset) {
    out += "\\f" + std::to_string(fontindex(a.face, a.charset)) + " ";
    w.face = a.face;
  }
  if (a.size != f.size) {
    int rtfsize = 2 * (int)a.size - 8;
    out += "\\fs" + std::to_string(rtfsize < 2 ? 2 : rtfsize) + " ";
    w.size = a.size;
  }
  if (a.charset != f.charset)
    w.charset = a.charset;
  if (a.hasfore) {
    out += "\\cf" + std::to_string(colourindex(a.fore)) + " ";
    w.hasfore = true;
    w.fore = a.fore;
  }
  if (a.hasback) {
    out += "\\highlight" + std::to_string(colourindex(a.back)) + " ";
    w.hasback = true;
    w.back = a.back;
  }
  w.group = true;
}

void RtfWriter::writetext(std::string &out, DzBlock *run, const char *text,
                          uint16_t charset) {
  uint16_t at, count;
  run->getindex(at, count);
  if (!(run->flags & BF_UNICODE)) {
    for (uint16_t k = 0; k < count; k++) {
      uint8_t c = (uint8_t)text[at + k];
      if (c >= 32 && c <= 127 && c != '\\' && c != '{' && c != '}')
        out += (char)c;
      else
        hexout(out, c);
    }
    return;
  }
  for (uint16_t k = 0; k + 1 < count; k += 2) {
    uint16_t unit;
    memcpy(&unit, text + at + k, 2);
    char bytes[8];
    size_t made = 0;
    if (charset != CHARSET_UNICODE && charset != CHARSET_UTF8 &&
        util_unicode_to_multibyte(&unit, 2, bytes, 2, made, charset) &&
        made > 0 && !(made == 1 && bytes[0] == '?' && unit != '?')) {
      for (size_t m = 0; m < made; m++)
        hexout(out, (uint8_t)bytes[m]);
    } else {
      // no byte form in the run's set: the character by number, with "?"
      // as an escaped byte for readers without \u (an escape, so that no
      // reader takes a space after it as a delimiter)
      out += "\\u" + std::to_string((int16_t)unit) + "\\'3F";
    }
  }
}

void RtfWriter::header(std::string &out) {
  out = "{\\rtf1\\mac ";
  if (fontsused) {
    out += "{\\fonttbl";
    for (size_t k = 0; k < fonts.size(); k++) {
      std::string face = styled_faceof(fonts[k].name.c_str());
      out += "{\\f" + std::to_string(k) + "\\fnil \\fcharset" +
             std::to_string(util_charset_to_wincharset(fonts[k].charset)) +
             " " + (face.empty() ? std::string("nil") : face) + ";}";
    }
    out += "}";
  }
  if (coloursused) {
    out += "{\\colortbl";
    char buf[64];
    for (const DzColor &c : colours) {
      snprintf(buf, sizeof buf, "\\red%d\\green%d\\blue%d;", c.red >> 8,
               c.green >> 8, c.blue >> 8);
      out += buf;
    }
    out += "}";
  }
  out += "\n";
}

}  // namespace

void rtf_export(DzParagraphOwner *owner, DzParagraph *first, DzParagraph *last,
                std::string &out) {
  RtfWriter writer(owner);
  std::string body;
  DzParagraph *p = first;
  for (;;) {
    if (p != first)
      body += "\n\\par ";
    p->open();
    if (!p->haslines())
      p->mergeblocks();
    writer.paragraph(p, body);
    p->close();
    if (p == last)
      break;
    p = p->next();
    if (p == first)
      break;
  }
  writer.header(out);
  out += body;
  out += "}";
}

DzParagraph *rtf_import(DzParagraphOwner *owner, DzSlice text) {
  RtfReader reader(owner, text);
  return reader.read();
}
