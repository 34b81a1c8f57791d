// A field's text as HTML. The writer emits a small fixed dialect: one "p"
// element a paragraph, "font" for face, size, language and colours, one
// element per text-style attribute, "sub" and "sup" for shifted text, "a"
// for link text and "img" for images shown in the text. The reader takes
// that dialect and a wider set of ordinary tags, mapping each to text
// attributes or paragraph breaks; it never fails.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "interpreter/charsets.h"
#include "interpreter/streamio.h"
#include "interpreter/util.h"
#include "objects/fonts.h"
#include "objects/textattrs.h"
#include "platform/macroman.h"
#include "text/block.h"
#include "text/paragraph.h"
#include "text/paragraphowner.h"
#include "text/styledtext.h"

namespace {

enum : uint16_t {
  HT_H1 = 4,
  HT_H6 = 9,
  HT_TITLE = 10,
  HT_BLOCKQUOTE = 11,
  HT_P = 12,
  HT_BR = 13,
  HT_HR = 14,
  HT_PRE = 15,
  HT_FONT = 19,
  HT_LI = 33,
  HT_UL = 34,
  HT_DL = 38,
  HT_DT = 39,
  HT_DD = 40,
  HT_A = 41,
  HT_IMG = 43,
};

// Style bits the tags give. Bold and the widths give only their own
// field of the style, so that bold condensed text stays condensed.
enum : uint16_t {
  ST_BOLD = 0x7,
  ST_CONDENSED = 0x30,
  ST_EXPANDED = 0x70,
};

constexpr const char *entitynames[96] = {
    "nbsp",   "iexcl",  "cent",   "pound",  "curren", "yen",    "brvbar",
    "sect",   "uml",    "copy",   "ordf",   "laquo",  "not",    "shy",
    "reg",    "macr",   "deg",    "plusmn", "sup2",   "sup3",   "acute",
    "micro",  "para",   "middot", "cedil",  "sup1",   "ordm",   "raquo",
    "frac14", "frac12", "frac34", "iquest", "Agrave", "Aacute", "Acirc",
    "Atilde", "Auml",   "Aring",  "AElig",  "Ccedil", "Egrave", "Eacute",
    "Ecirc",  "Euml",   "Igrave", "Iacute", "Icirc",  "Iuml",   "ETH",
    "Ntilde", "Ograve", "Oacute", "Ocirc",  "Otilde", "Ouml",   "times",
    "Oslash", "Ugrave", "Uacute", "Ucirc",  "Uuml",   "Yacute", "THORN",
    "szlig",  "agrave", "aacute", "acirc",  "atilde", "auml",   "aring",
    "aelig",  "ccedil", "egrave", "eacute", "ecirc",  "euml",   "igrave",
    "iacute", "icirc",  "iuml",   "eth",    "ntilde", "ograve", "oacute",
    "ocirc",  "otilde", "ouml",   "divide", "oslash", "ugrave", "uacute",
    "ucirc",  "uuml",   "yacute", "thorn",  "yuml",
};

constexpr DzStyledName tagrows[] = {
    {"html", 0},    {"head", 1},       {"body", 2},       {"address", 3},
    {"h1", 4},      {"h2", 5},         {"h3", 6},         {"h4", 7},
    {"h5", 8},      {"h6", 9},         {"title", 10},     {"blockquote", 11},
    {"p", 12},      {"br", 13},        {"hr", 14},        {"pre", 15},
    {"em", 16},     {"var", 17},       {"cite", 18},      {"font", 19},
    {"big", 20},    {"small", 21},     {"u", 22},         {"i", 23},
    {"strong", 24}, {"b", 25},         {"code", 26},      {"samp", 27},
    {"kbd", 28},    {"tt", 29},        {"key", 30},       {"dfn", 31},
    {"strike", 32}, {"li", 33},        {"ul", 34},        {"ol", 35},
    {"menu", 36},   {"dir", 37},       {"dl", 38},        {"dt", 39},
    {"dd", 40},     {"a", 41},         {"group", 42},     {"link", 42},
    {"img", 43},    {"table", 44},     {"tr", 45},        {"td", 46},
    {"th", 47},     {"caption", 48},   {"sub", 49},       {"sup", 50},
    {"box", 51},    {"threedbox", 52}, {"condensed", 53}, {"expanded", 54},
};

constexpr DzStyledName languagerows[] = {
    {"ar", 5},  {"el", 12}, {"en", 0},     {"en-UC", 17}, {"en-US", 0},
    {"he", 6},  {"ja", 2},  {"ko", 4},     {"po", 11},    {"ru", 7},
    {"th", 14}, {"uk", 10}, {"zh-CN", 13}, {"zh-TW", 3},
};

const char *const languagenames[19] = {
    "en", "en", "ja", "zh-TW", "ko", "ar", "he", "ru",    "tr",    "bg",
    "uk", "po", "el", "zh-CN", "th", "vn", "li", "en-UC", "en-UC",
};

const uint16_t htmlsizes[7] = {8, 10, 12, 14, 17, 20, 25};

// Whether a's name comes before b's in unsigned byte order.
constexpr bool namebefore(const DzStyledName &a, const DzStyledName &b) {
  const char *x = a.name, *y = b.name;
  while (*x != 0 && *x == *y)
    x++, y++;
  return (unsigned char)*x < (unsigned char)*y;
}

// The rows sorted by name (no name is there twice).
template <size_t N>
constexpr std::array<DzStyledName, N>
sortednames(std::array<DzStyledName, N> v) {
  for (size_t i = 1; i < N; i++)
    for (size_t j = i; j > 0 && namebefore(v[j], v[j - 1]); j--) {
      DzStyledName t = v[j];
      v[j] = v[j - 1];
      v[j - 1] = t;
    }
  return v;
}

template <size_t N>
constexpr std::array<DzStyledName, N> rowsof(const DzStyledName (&rows)[N]) {
  std::array<DzStyledName, N> v{};
  for (size_t i = 0; i < N; i++)
    v[i] = rows[i];
  return v;
}

// The one entity named past 255: the euro sign.
constexpr const char *EURONAME = "euro";
constexpr uint16_t EUROCODE = 0x20AC;

// The entities: the names of 160-255, the euro sign and the four of markup.
constexpr std::array<DzStyledName, 101> entityrows() {
  std::array<DzStyledName, 101> v{};
  for (uint16_t i = 0; i < 96; i++)
    v[i] = {entitynames[i], (uint16_t)(160 + i)};
  v[96] = {"amp", 38};
  v[97] = {"lt", 60};
  v[98] = {"gt", 62};
  v[99] = {"quot", 34};
  v[100] = {EURONAME, EUROCODE};
  return v;
}

// The tables sorted by byte order, made at compile time.
constexpr auto sortedtags = sortednames(rowsof(tagrows));
constexpr auto sortedentities = sortednames(entityrows());
constexpr auto sortedlanguages = sortednames(rowsof(languagerows));

template <size_t N>
bool lookup(const std::array<DzStyledName, N> &rows, DzSlice name,
            uint16_t &code) {
  return styled_lookup(rows.data(), (uint16_t)N, name, code);
}

// The state a tag gives.
DzTextState tagstate(uint16_t code) {
  static const uint16_t headingsizes[6] = {34, 24, 18, 14, 12, 10};
  DzTextState s;
  switch (code) {
  case 3:
  case 16:
  case 17:
  case 18:
  case 23:
    s.style = FS_ITALIC;
    break;
  case 4:
  case 5:
  case 6:
  case 7:
  case 8:
  case 9:
    s.size = headingsizes[code - 4];
    s.style = code == 8 ? (uint16_t)(ST_BOLD | FS_ITALIC) : (uint16_t)ST_BOLD;
    break;
  case 20:
    s.size = 18;
    break;
  case 21:
    s.size = 10;
    break;
  case 22:
    s.style = FS_UNDERLINE;
    break;
  case 24:
  case 25:
    s.style = ST_BOLD;
    break;
  case 26:
  case 27:
  case 28:
  case 29:
    s.fontname = "courier";
    break;
  case 32:
    s.style = FS_STRIKEOUT;
    break;
  case 41:
    s.style = FS_LINK;
    break;
  case 49:
    s.shift = 4;
    break;
  case 50:
    s.shift = -4;
    break;
  case 51:
    s.style = FS_BOX;
    break;
  case 52:
    s.style = FS_THREEDBOX;
    break;
  case 53:
    s.style = ST_CONDENSED;
    break;
  case 54:
    s.style = ST_EXPANDED;
    break;
  default:
    break;
  }
  return s;
}

bool isspace8(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' ||
         c == '\v';
}

// A decimal integer: leading white space, an optional sign, digits up to
// the first other character; no digits give 0.
long readint(DzSlice v) {
  uint32_t i = 0;
  while (i < v.len && isspace8(v.ptr[i]))
    i++;
  bool negative = false;
  if (i < v.len && (v.ptr[i] == '+' || v.ptr[i] == '-'))
    negative = v.ptr[i++] == '-';
  long n = 0;
  while (i < v.len && v.ptr[i] >= '0' && v.ptr[i] <= '9') {
    if (n < 100000)
      n = n * 10 + (v.ptr[i] - '0');
    i++;
  }
  return negative ? -n : n;
}

bool equalsnocase(DzSlice a, const char *b) {
  size_t n = strlen(b);
  if (a.len != n)
    return false;
  for (size_t i = 0; i < n; i++)
    if (tolower((unsigned char)a.ptr[i]) != b[i])
      return false;
  return true;
}

// The Mac OS Roman byte that is exactly this character (no look-alike),
// or -1.
int nativebyte(uint16_t code) {
  int native = sys_unicodetomacroman(code);
  return native >= 0 && sys_macromantounicode((uint8_t)native) == code ? native
                                                                       : -1;
}

class HtmlReader {
public:
  HtmlReader(DzParagraphOwner *owner, DzSlice text)
      : b(owner, styled_fieldcharset(owner)), s(text.ptr ? text.ptr : ""),
        n(text.len) {}

  DzParagraph *read(std::string *title, bool *hastitle);

private:
  void entity();
  void tag();
  bool tagname(uint16_t &code, bool &closing, size_t &nameend, size_t &close);
  void blocktag(uint16_t code, bool closing);
  void endtitle();
  void attributedtag(uint16_t code, bool closing, size_t nameend, size_t close);
  void attributes(uint16_t code, size_t from, size_t to);
  void paragraphbreak(uint16_t code, bool closing, bool atstart);
  void text(char c);

  DzStyledBuilder b;
  const char *s;
  size_t n;
  size_t i = 0;
  bool pre = false;
  bool newlineseen = false;
  // a closing tag broke the paragraph and no text came since
  bool justbroken = false;
  // a paragraph was ended, a "p" tag was read: the first "<p>" before
  // any text and any break (after a head, say) starts nothing new
  bool madeparagraph = false;
  bool seenp = false;
  std::string *title = nullptr;
  bool *hastitle = nullptr;
};

void HtmlReader::text(char c) {
  if (c == ' ' && !pre && b.collected().empty() && newlineseen &&
      (i + 1 >= n || s[i + 1] != ' '))
    return;
  justbroken = false;
  b.addbyte((uint8_t)c);
}

void HtmlReader::entity() {
  if (i + 1 < n && isspace8(s[i + 1])) {
    text('&');
    i++;
    return;
  }
  size_t start = i + 1;
  // at most 72 characters are looked at: no scan of the whole input for
  // every "&" of a text without ";"
  size_t window = n - start < 74 ? n - start : 74;
  const char *semi = (const char *)memchr(s + start, ';', window);
  if (semi == nullptr && window < n - start) {
    text('&');
    i++;
    return;
  }
  size_t end = semi != nullptr ? (size_t)(semi - s) : n;
  size_t next = semi != nullptr ? end + 1 : n;
  DzSlice name(s + start, (uint32_t)(end - start));
  if (name.len > 72)
    name.len = 0;  // too long to be an entity
  uint16_t code = 0;
  if (name.len > 0 && name.ptr[0] == '#') {
    if (!util_text_to_uint16(DzSlice(name.ptr + 1, name.len - 1), code)) {
      text('&');
      text('#');
      i += 2;
      return;
    }
  } else if (!lookup(sortedentities, name, code)) {
    text('&');
    i++;
    return;
  }
  i = next;
  if (code == 0)
    return;  // no NUL in text
  justbroken = false;
  // below 160 the codes an older writer gave Mac OS Roman's own characters
  // (through the Latin-1 table); from 160 on Unicode, and a character the
  // engine's own text has, given outside a language, is that byte, so that
  // what the writer gives reads back to the same text
  int native = code >= 160 && b.state().charset <= 0 ? nativebyte(code) : -1;
  if (code < 160)
    b.addcode(code);
  else if (native >= 0)
    b.addbyte((uint8_t)native);
  else
    b.addunicode(code);
}

void HtmlReader::paragraphbreak(uint16_t code, bool closing, bool atstart) {
  bool heading = (code >= HT_H1 && code <= HT_H6) || code == HT_BLOCKQUOTE;
  bool breaks = !closing || !b.collected().empty();
  // "</p>" ends nothing: the next "<p>" (or the end) does, so that the
  // writer's "<p>a</p>", line feed, "<p>b</p>" reads as two paragraphs
  if (closing && code == HT_P)
    breaks = false;
  // "</p><p>", "</li><li>": one break, not an empty paragraph between
  if (!closing && justbroken &&
      (code == HT_P || code == HT_LI || code == HT_DT || code == HT_DD))
    breaks = false;
  if (code == HT_P && !closing && atstart)
    breaks = false;
  if (breaks) {
    if (newlineseen)
      b.droptrailingspace();
    b.endparagraph();
    if (heading)
      b.endparagraph();
    madeparagraph = true;
    newlineseen = false;
    justbroken = closing;
  }
  if (heading) {
    if (closing)
      b.pop(code);
    else
      b.push(code, tagstate(code));
  }
}

void HtmlReader::attributes(uint16_t code, size_t at, size_t to) {
  DzTextState delta;
  bool image = false;
  while (at < to) {
    while (at < to && isspace8(s[at]))
      at++;
    size_t namestart = at;
    while (at < to && s[at] != '=')
      at++;
    if (at >= to)
      break;  // a name without "=" ends the list
    size_t nameend = at;
    while (nameend > namestart && isspace8(s[nameend - 1]))
      nameend--;
    DzSlice name(s + namestart, (uint32_t)(nameend - namestart));
    at++;  // past "="
    size_t vstart, vend;
    if (at < to && s[at] == '"') {
      vstart = ++at;
      while (at < to && s[at] != '"')
        at++;
    } else {
      vstart = at;
      while (at < to && s[at] != '"' && !isspace8(s[at]))
        at++;
    }
    vend = at;
    while (at < to && (s[at] == '"' || isspace8(s[at])))
      at++;
    DzSlice value(s + vstart, (uint32_t)(vend - vstart));
    std::string v(value.ptr, value.len);
    if (equalsnocase(name, "face")) {
      size_t comma = v.find(',');
      if (comma != std::string::npos &&
          !(comma + 2 == v.size() &&
            (v[comma + 1] == 'w' || v[comma + 1] == 'W')))
        v.resize(comma);
      if (delta.charset == -1)
        delta.charset = 0;
      delta.fontname = v;
    } else if (equalsnocase(name, "size")) {
      long size = readint(value);
      if (!v.empty() && (v[0] == '+' || v[0] == '-'))
        size += 4;
      if (size == 0)
        size = 14;
      else if (size >= 1 && size <= 7)
        size = htmlsizes[size - 1];
      if (size >= 1)
        delta.size = (uint16_t)std::min(size, 1024L);
    } else if (equalsnocase(name, "color") || equalsnocase(name, "bgcolor")) {
      bool back = name.len == 7;
      DzColor c;
      if (!DzDisplay::parsecolor(value, c, nullptr))
        c = DzColor();
      (back ? delta.backcolor : delta.forecolor) = c;
      (back ? delta.backset : delta.foreset) = true;
    } else if (equalsnocase(name, "lang")) {
      uint16_t cs = 0;
      if (!lookup(sortedlanguages, value, cs))
        cs = 0;
      delta.charset = (int16_t)cs;
    } else if (equalsnocase(name, "src")) {
      if (!image) {
        b.push(code, delta);
        b.addbyte(' ');
        b.pendingimage = v;
        b.hasimage = true;
        b.flush();
        b.haslink = false;
        b.pendinglink.clear();
        image = true;
        justbroken = false;
      }
    } else if (equalsnocase(name, "href")) {
      b.pendinglink = v;
      b.haslink = true;
      delta.style |= FS_LINK;
    } else if (equalsnocase(name, "name")) {
      b.pendinglink = v;
      b.haslink = true;
    }
  }
  if (image)
    b.pop(code);
  else
    b.push(code, delta);
}

// Reads the name of the tag at s[i] and moves i past its ">". False for
// a tag to skip: unfinished at the end, a name too long, or not known.
// Sets `closing` for "</name>", `nameend` and `close` (the ">") offsets.
bool HtmlReader::tagname(uint16_t &code, bool &closing, size_t &nameend,
                         size_t &close) {
  size_t j = i + 1;
  closing = s[j] == '/';
  if (closing)
    j++;
  size_t namestart = j;
  while (j < n && s[j] != '>' && !isspace8(s[j]))
    j++;
  nameend = j;
  const char *gt = j < n ? (const char *)memchr(s + j, '>', n - j) : nullptr;
  if (gt == nullptr) {
    i = n;  // an unfinished tag at the end is dropped
    return false;
  }
  close = (size_t)(gt - s);
  i = close + 1;
  // "<br/>" is "<br>"
  if (nameend > namestart && s[nameend - 1] == '/')
    nameend--;
  if (nameend - namestart > 72)
    return false;
  std::string name(s + namestart, nameend - namestart);
  for (char &c : name)
    c = (char)tolower((unsigned char)c);
  return lookup(sortedtags, DzSlice(name.data(), (uint32_t)name.size()), code);
}

// A heading, paragraph, line break, rule or list item tag: breaks the
// paragraph. Text between a "</p>" and the next tag is dropped.
void HtmlReader::blocktag(uint16_t code, bool closing) {
  paragraphbreak(code, closing,
                 !madeparagraph && !seenp && b.collected().empty());
  if (code == HT_P)
    seenp = true;
  if (code == HT_P && closing) {
    const char *lt = (const char *)memchr(s + i, '<', n - i);
    i = lt != nullptr ? (size_t)(lt - s) : n;
  }
}

// "</title>": the text collected since is the title, not field text.
void HtmlReader::endtitle() {
  if (title != nullptr)
    title->assign(b.collected());
  if (hastitle != nullptr)
    *hastitle = true;
  b.dropcollected();
}

// "font", "a" or "img": the text state comes from the attributes between
// `nameend` and the ">" at `close`; a bare "<a>" is link text.
void HtmlReader::attributedtag(uint16_t code, bool closing, size_t nameend,
                               size_t close) {
  b.flush();
  if (closing) {
    b.pop(code);
  } else if (code == HT_A && nameend == close) {
    DzTextState delta;
    delta.style = FS_LINK;
    b.push(code, delta);
  } else {
    attributes(code, nameend < close ? nameend + 1 : close, close);
  }
}

// The "<" at s[i]: before a space it is text, "<!" starts a comment or
// declaration that is skipped, else a tag that breaks the paragraph or
// changes the text state. i moves past what was read.
void HtmlReader::tag() {
  if (i + 1 >= n || isspace8(s[i + 1])) {
    text('<');
    i++;
    return;
  }
  if (s[i + 1] == '!') {
    const char *gt = (const char *)memchr(s + i, '>', n - i);
    i = gt != nullptr ? (size_t)(gt - s) + 1 : n;
    return;
  }
  uint16_t code;
  bool closing;
  size_t nameend, close;
  if (!tagname(code, closing, nameend, close))
    return;
  switch (code) {
  case 4:
  case 5:
  case 6:
  case 7:
  case 8:
  case 9:
  case HT_BLOCKQUOTE:
  case HT_P:
  case HT_BR:
  case HT_HR:
  case HT_LI:
  case HT_DT:
  case HT_DD:
    blocktag(code, closing);
    return;
  case HT_TITLE:
    if (closing)
      endtitle();
    return;
  case HT_PRE:
    pre = !closing;
    return;
  case HT_UL:
  case 35:
  case 36:
  case 37:
  case HT_DL:
    return;
  case HT_FONT:
  case HT_A:
  case HT_IMG:
    attributedtag(code, closing, nameend, close);
    return;
  default:
    b.flush();
    if (closing)
      b.pop(code);
    else
      b.push(code, tagstate(code));
    return;
  }
}

DzParagraph *HtmlReader::read(std::string *t, bool *has) {
  title = t;
  hastitle = has;
  while (i < n) {
    char c = s[i];
    if (c == '\r') {
      if (i + 1 < n && s[i + 1] == '\n')
        i++;
      c = '\n';
    }
    if (c == '\n') {
      if (pre) {
        b.endparagraph();
        madeparagraph = true;
        justbroken = false;
        i++;
        continue;
      }
      newlineseen = true;
      c = ' ';
    }
    if (c == '&') {
      entity();
    } else if (c == '<') {
      tag();
    } else {
      text(c);
      i++;
    }
  }
  // the line feeds at the end of the input add no space
  if (newlineseen && !pre)
    b.droptrailingspace();
  return b.finish();
}

// ---- Writing ----------------------------------------------------------------

bool isbold(uint16_t style) { return (style & 0xf) == 7; }
uint16_t widthof(uint16_t style) { return (uint16_t)((style >> 4) & 0xf); }

void closestyle(std::string &out, uint16_t oldstyle, uint16_t newstyle) {
  auto off = [&](bool was, bool is, const char *tag) {
    if (was && !is)
      out += tag;
  };
  off(oldstyle & FS_ITALIC, newstyle & FS_ITALIC, "</i>");
  off(isbold(oldstyle), isbold(newstyle), "</b>");
  off(oldstyle & FS_STRIKEOUT, newstyle & FS_STRIKEOUT, "</strike>");
  off(oldstyle & FS_LINK, newstyle & FS_LINK, "</a>");
  off(oldstyle & FS_UNDERLINE, newstyle & FS_UNDERLINE, "</u>");
  off(oldstyle & FS_BOX, newstyle & FS_BOX, "</box>");
  off(oldstyle & FS_THREEDBOX, newstyle & FS_THREEDBOX, "</threedbox>");
  off(widthof(oldstyle) == 3, widthof(newstyle) == 3, "</condensed>");
  off(widthof(oldstyle) == 7, widthof(newstyle) == 7, "</expanded>");
}

void openstyle(std::string &out, uint16_t oldstyle, uint16_t newstyle) {
  auto on = [&](bool was, bool is, const char *tag) {
    if (is && !was)
      out += tag;
  };
  on(widthof(oldstyle) == 7, widthof(newstyle) == 7, "<expanded>");
  on(widthof(oldstyle) == 3, widthof(newstyle) == 3, "<condensed>");
  on(oldstyle & FS_THREEDBOX, newstyle & FS_THREEDBOX, "<threedbox>");
  on(oldstyle & FS_BOX, newstyle & FS_BOX, "<box>");
  on(oldstyle & FS_UNDERLINE, newstyle & FS_UNDERLINE, "<u>");
  on(oldstyle & FS_LINK, newstyle & FS_LINK, "<a>");
  on(oldstyle & FS_STRIKEOUT, newstyle & FS_STRIKEOUT, "<strike>");
  on(isbold(oldstyle), isbold(newstyle), "<b>");
  on(oldstyle & FS_ITALIC, newstyle & FS_ITALIC, "<i>");
}

void appendcolour(std::string &out, const char *attribute, const DzColor &c) {
  char buf[32];
  snprintf(buf, sizeof buf, " %s=\"#%02X%02X%02X\"", attribute, c.red >> 8,
           c.green >> 8, c.blue >> 8);
  out += buf;
}

void appendtext(std::string &out, DzBlock *run, const char *text) {
  uint16_t i, size;
  run->getindex(i, size);
  if (run->flags & BF_UNICODE) {
    for (uint16_t k = 0; k + 1 < size; k += 2) {
      uint16_t unit;
      memcpy(&unit, text + i + k, 2);
      if (unit != 0)  // a NUL is not written: reading would drop it
        out += "&#" + std::to_string(unit) + ";";
    }
    return;
  }
  for (uint16_t k = 0; k < size; k++) {
    char c = text[i + k];
    if ((uint8_t)c >= 128) {
      // named by what the character is: the Latin-1 names, the euro sign
      // (Mac OS Roman 219) by its own name, the others by number
      uint32_t u = sys_macromantounicode((uint8_t)c);
      const char *name = u >= 160 && u <= 255 ? entitynames[u - 160]
                         : u == EUROCODE      ? EURONAME
                                              : nullptr;
      if (name != nullptr)
        out += std::string("&") + name + ";";
      else
        out += "&#" + std::to_string(u) + ";";
      continue;
    }
    char latin = c;
    io_macroman_to_latin1(&latin, 1);
    uint8_t code = (uint8_t)latin;
    if (code == 0)
      continue;  // a NUL is not written: reading would drop it
    if (code < 32 || (code >= 127 && code < 160))
      out += "&#" + std::to_string(code) + ";";
    else if (code == '"')
      out += "&quot;";
    else if (code == '&')
      out += "&amp;";
    else if (code == '<')
      out += "&lt;";
    else if (code == '>')
      out += "&gt;";
    else if (code >= 160)
      out += std::string("&") + entitynames[code - 160] + ";";
    else
      out += c;
  }
}

struct FontTag {
  bool open = false;
  std::string face;
  uint16_t size = 0;
  uint16_t charset = 0;
  bool hasfore = false, hasback = false;
  DzColor fore, back;
};

bool samecolour(bool a, const DzColor &x, bool b, const DzColor &y) {
  return a == b &&
         (!a || (x.red == y.red && x.green == y.green && x.blue == y.blue));
}

// What a run is written with: also its link, and its style without the
// link bit of a link run (the style as stored kept apart).
struct RunAtts : DzRunAtts {
  uint16_t stored = 0;
  const char *link = nullptr;
};

RunAtts runattsof(DzBlock *run, const DzWriterFont &f) {
  RunAtts a;
  static_cast<DzRunAtts &>(a) = styled_runatts(run, f);
  a.stored = a.style;
  a.link = run->getlinktext();
  if (a.link != nullptr)
    a.style &= (uint16_t)~FS_LINK;
  return a;
}

// What the tags written so far say: the open font tag, the style, the
// shift, and what was opened last (0x8000 the font tag, else the style
// bits of the last style tags).
struct Written {
  FontTag font;
  uint16_t current = 0;
  int16_t shift = 0;
  uint16_t marker = 0;
};

// A style the run turns off that was not opened last: the style tags and
// the font tag close in the reverse of the order they were opened in.
void closeoff(std::string &out, Written &w, uint16_t style,
              uint16_t fieldstyle) {
  uint16_t off = (uint16_t)(w.current & ~style);
  if (off == 0 || off == w.marker)
    return;
  bool fontlast = w.marker == 0x8000;
  if (!fontlast) {
    closestyle(out, w.current, fieldstyle);
    w.current = fieldstyle;
    w.marker = 0;
  }
  if (w.font.open) {
    out += "</font>";
    w.font = FontTag();
  }
  if (fontlast) {
    closestyle(out, w.current, fieldstyle);
    w.current = fieldstyle;
    w.marker = 0;
  }
}

// A run in another font or colours: the open font tag closes, and one
// opens for the run when it differs from the field's font.
void writefont(std::string &out, Written &w, const DzWriterFont &f,
               const RunAtts &a) {
  if (w.font.open) {
    out += "</font>";
    w.font = FontTag();
  }
  if (a.face == f.face && a.size == f.size && a.charset == f.charset &&
      !a.hasfore && !a.hasback)
    return;
  out += "<font";
  if (a.face != f.face)
    out += " face=\"" + a.face + "\"";
  if (a.size != f.size)
    out += " size=\"" + std::to_string(a.size) + "\"";
  if (a.charset != f.charset)
    out += std::string(" lang=\"") +
           (a.charset < 19 ? languagenames[a.charset] : "en") + "\"";
  if (a.hasfore)
    appendcolour(out, "color", a.fore);
  if (a.hasback)
    appendcolour(out, "bgcolor", a.back);
  out += ">";
  w.font.open = true;
  w.font.face = a.face;
  w.font.size = a.size;
  w.font.charset = a.charset;
  w.font.hasfore = a.hasfore;
  w.font.fore = a.fore;
  w.font.hasback = a.hasback;
  w.font.back = a.back;
  w.marker = 0x8000;
}

// The run itself: its text or image, inside its link's anchor.
void writerun(std::string &out, DzBlock *run, const RunAtts &a,
              const char *text) {
  if (a.link != nullptr)
    out += std::string(a.stored & FS_LINK ? "<a href=\"" : "<a name=\"") +
           a.link + "\">";
  const char *image = run->getimagesource();
  if (image != nullptr)
    out += std::string("<img src=\"") + image + "\">";
  else
    appendtext(out, run, text);
  if (a.link != nullptr)
    out += "</a>";
}

void exportparagraph(DzParagraphOwner *owner, DzParagraph *p,
                     std::string &out) {
  if (p->gettextsize() == 0 || !p->hasruns())
    return;
  const DzWriterFont f = styled_writerfont(owner);
  const char *text = p->gettext();
  Written w;
  w.current = f.style;
  DzBlock *run = p->blocks();
  do {
    const RunAtts a = runattsof(run, f);
    if (a.shift != w.shift) {
      if (w.shift > 0)
        out += "</sub>";
      else if (w.shift < 0)
        out += "</sup>";
    }
    closeoff(out, w, a.style, f.style);
    if (a.style != w.current)
      closestyle(out, w.current, a.style);
    bool samefont = w.font.open && w.font.face == a.face &&
                    w.font.size == a.size && w.font.charset == a.charset &&
                    samecolour(w.font.hasfore, w.font.fore, a.hasfore,
                               a.fore) &&
                    samecolour(w.font.hasback, w.font.back, a.hasback, a.back);
    if (!samefont)
      writefont(out, w, f, a);
    if (a.style != w.current) {
      openstyle(out, w.current, a.style);
      w.marker = (uint16_t)(a.style & ~w.current);
      w.current = a.style;
    }
    if (a.shift != w.shift) {
      if (a.shift > 0)
        out += "<sub>";
      else if (a.shift < 0)
        out += "<sup>";
      w.shift = a.shift;
    }
    writerun(out, run, a, text);
    run = run->next();
  } while (run != p->blocks());
  if (w.shift > 0)
    out += "</sub>";
  else if (w.shift < 0)
    out += "</sup>";
  if (w.current != f.style)
    closestyle(out, w.current, f.style);
  if (w.font.open)
    out += "</font>";
}

}  // namespace

void html_export(DzParagraphOwner *owner, DzParagraph *first, DzParagraph *last,
                 std::string &out) {
  out.clear();
  DzParagraph *p = first;
  for (;;) {
    if (p != first)
      out += '\n';
    out += "<p>";
    p->open();
    // equal runs are merged unless lines laid out refer to them
    if (!p->haslines())
      p->mergeblocks();
    exportparagraph(owner, p, out);
    p->close();
    out += "</p>";
    if (p == last)
      break;
    p = p->next();
    if (p == first)
      break;
  }
}

DzParagraph *html_import(DzParagraphOwner *owner, DzSlice text,
                         std::string *title, bool *hastitle) {
  HtmlReader reader(owner, text);
  return reader.read(title, hastitle);
}
