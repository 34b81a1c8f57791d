// The EPS object: construction and copy, the header scan of its
// PostScript, fitting the box into the rect, import, pointer events and
// the stack-file record.
#include "controls/eps.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "interpreter/globalprops.h"
#include "interpreter/keywords.h"
#include "interpreter/recordio.h"
#include "interpreter/streamio.h"
#include "interpreter/util.h"
#include "interpreter/util_rect.h"
#include "objects/controlkinds.h"
#include "objects/display.h"
#include "objects/stacktags.h"

namespace {

// The text up to its first NUL from offset from.
DzSlice textfrom(const std::string &s, size_t from) {
  // An offset at or past the end gives an empty slice; without this test the subtraction below
  // could wrap round.
  if (from >= s.size())
    return DzSlice("", 0);
  size_t n = strnlen(s.data() + from, s.size() - from);
  return DzSlice(s.data() + from, (uint32_t)n);
}

// The first occurrence of the pattern, case ignored, from offset from (as
// an offset of the whole text); false when there is none.
bool find(const std::string &s, const char *pattern, size_t from, size_t &at) {
  // A NUL ends the search, so a match must lie wholly between from and the next NUL.
  uint32_t off = 0;
  if (!util_find_text(DzSlice::fromcstr(pattern), textfrom(s, from), off,
                      false))
    return false;
  // off counts from the start of the slice: a match 10 bytes into a search from 24 is at 34.
  at = from + off;
  return true;
}

// The caller must make sure that four bytes exist at the offset. Reading them as unsigned keeps
// bytes from 0x80 up from being sign-extended: 1E 01 00 00 gives 286.
uint32_t readle32(const std::string &s, size_t at) {
  const unsigned char *p = (const unsigned char *)s.data() + at;
  return p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 |
         (uint32_t)p[3] << 24;
}

}  // namespace

// A screen pixel in points; a display that tells no size counts 96 pixels
// to the inch.
double DzEPS::xpp() {
  // Millimetres become points through 72 points and 25.4 mm to the inch. A display 1920 pixels and
  // 508 mm wide gives 508 * 72 / (1920 * 25.4) = 0.75.
  uint16_t w = Dzscreen->getwidth(), mm = Dzscreen->getwidthmm();
  return w == 0 || mm == 0 ? 0.75 : mm * 72.0 / (w * 25.4);
}

double DzEPS::ypp() {
  uint16_t h = Dzscreen->getheight(), mm = Dzscreen->getheightmm();
  return h == 0 || mm == 0 ? 0.75 : mm * 72.0 / (h * 25.4);
}

// The rect is sized from the members' initial values: at 0.75 points to the pixel, 612 * 0.5 /
// 0.75 makes 408 pixels across and 792 * 0.5 / 0.75 makes 528 down, before focus room and border
// are added.
DzEPS::DzEPS() {
  flags |= F_RETAIN_POSTSCRIPT;
  rect.width = (uint16_t)(xextent * xscale / xpp());
  rect.height = (uint16_t)(yextent * yscale / ypp());
  if (flags & F_TRAVERSAL_ON) {
    rect.width += 2 * FOCUS_WIDTH;
    rect.height += 2 * FOCUS_WIDTH;
  }
  if (flags & F_SHOW_BORDER) {
    rect.width += 2 * borderwidth;
    rect.height += 2 * borderwidth;
  }
}

// The preview is owned, so the copy gets a clone with itself as parent. The rendered picture and
// its key are not copied; the new object starts without them.
DzEPS::DzEPS(const DzEPS &src)
    : DzControl(src), size(src.size), postscript(src.postscript),
      prolog(src.prolog), xscale(src.xscale), yscale(src.yscale),
      angle(src.angle), xoffset(src.xoffset), yoffset(src.yoffset),
      xextent(src.xextent), yextent(src.yextent), currentpage(src.currentpage),
      pageoffsets(src.pageoffsets) {
  if (src.preview != nullptr) {
    preview.reset(src.preview->clone(false, 0));
    preview->setparent(this);
  }
}

DzEPS::~DzEPS() = default;

uint16_t DzEPS::gettype() const { return CT_EPS; }

const char *DzEPS::gettypestring() const { return "EPS"; }

DzControl *DzEPS::clone(bool attach, uint16_t placement) {
  DzEPS *copy = new DzEPS(*this);
  if (attach)
    copy->attach(placement);
  return copy;
}

// Takes off the same focus room and border that the constructor and import add, so a picture
// fitted here matches the size they reckoned with.
DzRect DzEPS::innerrect() const {
  DzRect r = rect;
  if (flags & F_TRAVERSAL_ON)
    r = util_inset_rect(r, FOCUS_WIDTH);
  if (flags & F_SHOW_BORDER)
    r = util_inset_rect(r, borderwidth);
  return r;
}

void DzEPS::settext(const char *bytes, size_t n, uint32_t storedsize) {
  postscript.assign(bytes, n);
  size = storedsize;
}

// Changes the text as well as the fields: a binary header and a preview are cut out first, so the
// page offsets found at the end count in the shortened text. The box starts as 612 by 792 at the
// origin and stays so when no complete bounding box is found.
void DzEPS::scanheader() {
  xoffset = yoffset = 0;
  xextent = 612;
  yextent = 792;
  // A DOS EPS file: the PostScript section its binary header names, when
  // that section lies inside the data.
  if (!postscript.empty() && (unsigned char)postscript[0] == 0xC5 &&
      postscript.size() >= 30) {
    // Held in 64 bits so that the sum of two large 32-bit values cannot wrap and pass the test
    // below.
    uint64_t o = readle32(postscript, 4), n = readle32(postscript, 8);
    if (o + n <= postscript.size()) {
      postscript = postscript.substr((size_t)o, (size_t)n);
      size = (uint32_t)n;
    }
  }
  size_t b, e;
  if (find(postscript, "\n%%BeginPreview:", 0, b) &&
      find(postscript, "\n%%EndPreview", 0, e) && e > b) {
    // 13 is the length of the end pattern with its leading line feed. The cut starts at the line
    // feed before the begin comment and leaves the one after the end comment, so the next header
    // line can still be found by a pattern that starts with a line feed.
    size_t end = std::min(e + 13, postscript.size());
    postscript.erase(b, end - b);
    size = size > end - b ? (uint32_t)(size - (end - b)) : 0;
  }
  size_t m;
  if (find(postscript, "\n%%BoundingBox:", 0, m)) {
    bool found = true;
    // The pattern is 15 characters long, so with one space after the colon "(atend)" fills offsets
    // 16 to 22. The numbers then come from the next such comment, searched for past this one; if
    // there is none, the default box stays.
    if (m + 23 <= postscript.size() &&
        postscript.compare(m + 16, 7, "(atend)") == 0) {
      size_t m2;
      found = m + 24 <= postscript.size() &&
              find(postscript, "\n%%BoundingBox:", m + 24, m2);
      if (found)
        m = m2;
    }
    if (found) {
      // The four numbers as the C library reads them, from a copy that
      // ends where the text does.
      std::string rest(textfrom(postscript, m + 15).ptr,
                       textfrom(postscript, m + 15).len);
      const char *p = rest.c_str();
      double v[4];
      int i = 0;
      for (; i < 4; i++) {
        char *endp = nullptr;
        v[i] = strtod(p, &endp);
        // Stops at a missing number, an infinity or a NaN. Fewer than four good values change no
        // field.
        if (endp == p || !std::isfinite(v[i]))
          break;
        p = endp;
      }
      // Values are limited before the casts because converting a double outside the integer's
      // range is undefined. Extents come from the unrounded corners: "10.5 20 110.2 220" gives
      // offsets 10 and 20, width 99 (from 99.7) and height 200.
      if (i == 4) {
        xoffset = (int16_t)util_clamp_int16((int32_t)std::trunc(
            std::max(-2147483648.0, std::min(v[0], 2147483647.0))));
        yoffset = (int16_t)util_clamp_int16((int32_t)std::trunc(
            std::max(-2147483648.0, std::min(v[1], 2147483647.0))));
        xextent = (uint16_t)(int64_t)std::trunc(
            std::max(-1e9, std::min(v[2] - v[0], 1e9)));
        yextent = (uint16_t)(int64_t)std::trunc(
            std::max(-1e9, std::min(v[3] - v[1], 1e9)));
      }
    }
  }
  pageoffsets.clear();
  size_t p = 0, q;
  // Each offset points at the first "%" of its comment, just past the line feed, so offsets are at
  // least 1 and strictly ascending. "%%Pages:" does not match, as the colon must follow "Page".
  while (find(postscript, "\n%%Page:", p, q)) {
    p = q + 1;
    pageoffsets.push_back((uint32_t)p);
  }
}

void DzEPS::computescale() {
  DzRect r = innerrect();
  // 64 bits, since the cross products in the uniform case can exceed 32.
  int64_t w = r.width, h = r.height;
  uint16_t xe = xextent != 0 ? xextent : 1, ye = yextent != 0 ? yextent : 1;
  if (flags & F_SCALE_INDEPENDENTLY) {
    xscale = w * xpp() / xe;
    yscale = h * ypp() / ye;
  } else {
    // Comparing cross products finds the tighter side without dividing. An inner rect of 200 by
    // 400 with a box of 612 by 792 compares 158400 with 244800, so the width decides and the whole
    // box fits.
    double s = w * ye < h * xe ? w * xpp() / xe : h * xpp() / ye;
    xscale = yscale = s;
  }
}

// scanheader must follow settext, whose text it reads, and precede the sizing, which needs the new
// extents. The current scales are kept and the rect follows from them, the reverse of
// computescale.
void DzEPS::import(const std::string &path, const std::string &bytes) {
  settext(bytes.data(), bytes.size(), (uint32_t)bytes.size());
  size_t slash = path.rfind('/');
  setname(path.substr(slash == std::string::npos ? 0 : slash + 1).c_str());
  scanheader();
  int32_t w = util_real_to_int32(xextent * xscale / xpp());
  int32_t h = util_real_to_int32(yextent * yscale / ypp());
  if (flags & F_TRAVERSAL_ON) {
    w += 2 * FOCUS_WIDTH;
    h += 2 * FOCUS_WIDTH;
  }
  if (flags & F_SHOW_BORDER) {
    w += 2 * borderwidth;
    h += 2 * borderwidth;
  }
  // Limited first, as a plain cast would wrap a large picture to a small rect.
  rect.width = (uint16_t)std::clamp<int32_t>(w, 0, UINT16_MAX);
  rect.height = (uint16_t)std::clamp<int32_t>(h, 0, UINT16_MAX);
}

// ---- Pointer events --------------------------------------------------------

// The press and release every tool shares, except that no "mouseRelease"
// is sent and a click does not take the focus.
bool DzEPS::mousedown(uint16_t which) {
  // One press at a time: a second button is refused until mouseup clears the flag. The flag is set
  // even where the tool's case answers false.
  if (state & CS_MFOCUSED)
    return false;
  state |= CS_MFOCUSED;
  if (which == 1) {
    switch (gettool()) {
    case T_HELP:
      return true;
    case T_BROWSE:
      messagewithstring("mouseDown", Dzfirstbutton);
      return true;
    case T_POINTER:
      editmousedown(true);
      return true;
    default:
      return false;
    }
  }
  if (which == 2 || which == 3)
    messagewithint("mouseDown", which);
  return true;
}

bool DzEPS::mouseup(uint16_t which) {
  if (!(state & CS_MFOCUSED))
    return false;
  // Cleared before the tool is looked at, so each way out from here leaves the object ready for
  // the next press.
  state &= ~CS_MFOCUSED;
  bool inside = util_point_in_rect(rect, mx, my);
  if (which == 1) {
    switch (gettool()) {
    case T_HELP:
      help();
      return true;
    case T_BROWSE:
      if (inside)
        messagewithstring("mouseUp", Dzfirstbutton);
      return true;
    case T_POINTER:
      editmouseup();
      return true;
    default:
      return false;
    }
  }
  if ((which == 2 || which == 3) && inside)
    messagewithint("mouseUp", which);
  return true;
}

// ---- Stack-file record -----------------------------------------------------

DzIOStatus DzEPS::loadrecord(DzStream *stream, const char *version) {
  DzRecordReader r(stream);
  // The object part comes first because it brings in the flags, which decide below whether a
  // second scale and an image follow.
  r.read([&](DzStream *s) { return load(s, version); });
  uint32_t n = 0;
  if (!r.readuint32(n).ok())
    return r.status();
  r.readbytes(postscript, n);
  size = n;
  // readcstring hands over an allocated array, released here once copied; a null pointer becomes
  // an empty prolog.
  char *pro = nullptr;
  uint32_t xs = 0, ys = 0;
  r.readcstring(pro, 2);
  prolog = pro != nullptr ? pro : "";
  delete[] pro;
  r.readuint32(xs);
  if (!r.ok())
    return r.status();
  xscale = scalefromrecord(xs);
  yscale = xscale;
  if (flags & F_SCALE_INDEPENDENTLY) {
    r.readuint32(ys);
    yscale = scalefromrecord(ys);
  }
  r.readint16(angle)
      .readint16(xoffset)
      .readint16(yoffset)
      .readuint16(xextent)
      .readuint16(yextent);
  if (r.ok() && (flags & F_RETAIN_IMAGE)) {
    uint8_t tag = 0;
    DzObject *image = controlkinds_template(CT_IMAGE) != nullptr
                          ? Dzcontrolkinds.bytype(CT_IMAGE)->make()
                          : nullptr;
    // The image's tag is consumed here, before its own loadrecord runs. A wrong tag or an
    // unavailable image kind fails the whole load, since the rest of the record could not be
    // located.
    if (!r.readuint8(tag).ok() || tag != TAG_IMAGE || image == nullptr) {
      delete image;
      r.fail();
      return r.status();
    }
    image->setparent(this);
    r.read([&](DzStream *s) { return image->loadrecord(s, version); });
    preview.reset(static_cast<DzControl *>(image));
  }
  currentpage = 1;
  pageoffsets.clear();
  // Only the first three characters count: "1.3" has no page table to read and "2.0" has one. A
  // null version compares as empty and so reads none.
  if (r.ok() && strncmp(version != nullptr ? version : "", "1.3", 3) > 0) {
    uint16_t count = 0;
    r.readuint16(currentpage).readuint16(count);
    for (uint16_t i = 0; i < count && r.ok(); i++) {
      uint32_t o = 0;
      if (r.readuint32(o).ok())
        pageoffsets.push_back(o);
    }
    // Offsets that are not ascending within the text cannot be drawn: the
    // pages are found again.
    bool good = true;
    for (size_t i = 0; i < pageoffsets.size(); i++)
      if (pageoffsets[i] < 1 || pageoffsets[i] > postscript.size() ||
          (i > 0 && pageoffsets[i] <= pageoffsets[i - 1]))
        good = false;
    if (r.ok() && !good) {
      std::vector<uint32_t> kept;
      kept.swap(pageoffsets);
      // scanheader also resets the box from the text, so the record's own box is put aside and
      // restored; only the pages are meant to change.
      int16_t xo = xoffset, yo = yoffset;
      uint16_t xe = xextent, ye = yextent;
      scanheader();
      xoffset = xo, yoffset = yo, xextent = xe, yextent = ye;
    }
  }
  return r.read([this](DzStream *s) { return loadpropsets(s); }).status();
}

DzIOStatus DzEPS::saverecord(DzStream *stream) {
  DzRecordWriter w(stream);
  // A retained image is written only when there is one.
  uint32_t kept = flags;
  if (preview == nullptr)
    flags &= ~F_RETAIN_IMAGE;
  w.writeuint8(TAG_EPS).write([this](DzStream *s) { return save(s); });
  // Taken while the bit may still be cleared, so it agrees with the flags just written. A record
  // whose flags promised an image that did not follow would be misread on loading. The object's
  // own flags are then put back.
  bool withimage = (flags & F_RETAIN_IMAGE) != 0;
  flags = kept;
  // size may differ from the length of the text held; the smaller of the two is written, so the
  // write never runs past the string.
  w.writebytes(postscript.data(), std::min<size_t>(size, postscript.size()));
  w.writecstring(prolog.empty() ? nullptr : prolog.c_str(), 2)
      .writeuint32((uint32_t)scaletorecord(xscale));
  if (flags & F_SCALE_INDEPENDENTLY)
    w.writeuint32((uint32_t)scaletorecord(yscale));
  w.writeint16(angle)
      .writeint16(xoffset)
      .writeint16(yoffset)
      .writeuint16(xextent)
      .writeuint16(yextent);
  if (withimage)
    w.write([this](DzStream *s) { return preview->saverecord(s); });
  w.writeuint16(currentpage).writeuint16((uint16_t)pageoffsets.size());
  for (uint32_t o : pageoffsets)
    w.writeuint32(o);
  return w.write([this](DzStream *s) { return savepropsets(s); }).status();
}
