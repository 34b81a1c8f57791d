/*
 * Implements a run: a stretch of a paragraph's text, given by byte index and size, drawn with one
 * set of attributes. The flags say which attributes count, and their values sit in a record that
 * several runs may share until one of them writes to it through own(). Opening a run resolves its
 * font and allocates its colours, and closing gives the colours back. Measuring, line fitting and
 * drawing then work on the paragraph's text with either the run's font or the field's, which the
 * caller passes in. Widths are cached, with 0 meaning not measured, so changes to text or font
 * reset them.
 */
#include "text/block.h"

#include <algorithm>
#include <cstring>

#include "interpreter/globalprops.h"
#include "interpreter/streamio.h"
#include "objects/drawcontext.h"
#include "objects/fonts.h"
#include "objects/textattrs.h"
#include "text/charclass.h"
#include "text/paragraph.h"
#include "text/paragraphowner.h"

// One run for each line of a plain field, and a record for the runs of an
// edit: a member more may take a larger cell of the node pool.
static_assert(sizeof(void *) != 8 || sizeof(DzBlock) <= 56,
              "a run outgrows its 56-byte cell");
static_assert(sizeof(void *) != 8 || sizeof(DzBlockAtts) <= 72,
              "a run's attribute record outgrows its 72-byte cell");

namespace {

// Languages (character sets) whose two-byte text breaks anywhere.
bool breaksanywhere(uint16_t language) {
  return language == 2 || language == 4 || language == 5 || language == 13 ||
         language == 14;
}

// Copied bytewise because a position in the text need not be aligned for a 16-bit read; the unit
// is in the machine's byte order.
uint16_t unitat(const char *p) {
  uint16_t u;
  memcpy(&u, p, 2);
  return u;
}

// Limits instead of wrapping: -5 becomes 0 and 70000 becomes 65535.
uint16_t clamp16(int32_t v) {
  return (uint16_t)std::max<int32_t>(0, std::min<int32_t>(v, 65535));
}

// This pixel value marks a colour that cannot be drawn with; draw() then leaves the context's
// colour as it is.
bool drawable(const DzColor &c) { return c.pixel != 0xffffffffu; }

}  // namespace

// The colours are held by pointer, so each is duplicated and the two records can change apart. The
// reference count is not taken over: the copy has a holder of its own.
DzBlockAtts::DzBlockAtts(const DzBlockAtts &o)
    : forecolorname(o.forecolorname), backcolorname(o.backcolorname),
      linktext(o.linktext), imagesource(o.imagesource), fontname(o.fontname),
      fontsize(o.fontsize), fontindex(o.fontindex), fontstyle(o.fontstyle),
      shift(o.shift) {
  if (o.forecolor)
    forecolor.reset(new DzColor(*o.forecolor));
  if (o.backcolor)
    backcolor.reset(new DzColor(*o.backcolor));
}

// Every write to a record goes through here. With three runs on one record, the caller gets a copy
// of its own and the other two keep the old one at a count of 2. A run without a record gets an
// empty one.
DzBlockAtts &DzAttsRef::own() {
  if (record == nullptr)
    record = new DzBlockAtts;
  else if (record->refs > 1) {
    record->refs--;
    record = new DzBlockAtts(*record);
  }
  return *record;
}

// The old record is let go before the new one is read, so the source must be held by someone else.
void DzAttsRef::copy(const DzBlockAtts &from) {
  reset();
  record = new DzBlockAtts(from);
}

// Both references end up on one record, which neither may change except through own().
void DzAttsRef::share(const DzAttsRef &other) {
  if (other.record != nullptr)
    other.record->refs++;
  if (record != nullptr)
    reset();
  record = other.record;
}

// The last holder deletes the record. Allocated colours are not given back here, as a reference
// knows no owner; freeatts() does that first.
void DzAttsRef::reset() {
  if (record != nullptr && --record->refs == 0)
    delete record;
  record = nullptr;
}

// The copy is not linked into the ring and does not take over the open count, so whoever makes it
// inserts and opens it, as fit() does with the tail of a split run.
DzBlock::DzBlock(const DzBlock &o)
    : DzRing(), parent(o.parent), flags(o.flags), font(o.font), index(o.index),
      size(o.size) {
  // Copied rather than shared, so that opening the copy allocates colours in its own record.
  if (o.atts)
    atts.copy(*o.atts);
}

// Closing down to zero gives the colours back once; freeatts() then finds the run closed and does
// not free them a second time.
DzBlock::~DzBlock() {
  while (opened)
    close();
  freeatts();
}

// A run without a paragraph still gets an owner, which is why callers use the result without
// testing it.
DzParagraphOwner *DzBlock::owner() const {
  return parent ? parent->owner() : text_defaultowner();
}

// Null without a paragraph; measuring then yields 0 and searches find nothing.
const char *DzBlock::text() const { return parent ? parent->text : nullptr; }

DzBlockAtts &DzBlock::makeatts() { return atts.own(); }

// ---- Record -----------------------------------------------------------------

namespace {

// Only the three components are in the stream. The pixel is not stored, since open() has the owner
// allocate the colour.
int readcolour(DzColor &c, DzStream *stream) {
  int s;
  if ((s = io_read_uint16(c.red, stream)) != IO_NORMAL ||
      (s = io_read_uint16(c.green, stream)) != IO_NORMAL ||
      (s = io_read_uint16(c.blue, stream)) != IO_NORMAL)
    return s;
  c.flags = DZ_COLOR_RGB;
  return IO_NORMAL;
}

int writecolour(const DzColor &c, DzStream *stream) {
  int s;
  if ((s = io_write_uint16(c.red, stream)) != IO_NORMAL ||
      (s = io_write_uint16(c.green, stream)) != IO_NORMAL)
    return s;
  return io_write_uint16(c.blue, stream);
}

// Reads a counted text into the string or run text; none leaves it as it
// was.
template <class Text> int readtext(Text &out, DzStream *stream) {
  char *t = nullptr;
  int s = io_read_cstring(t, 2, stream);
  if (s == IO_NORMAL && t)
    out = t;
  // Deleting null does nothing, so this line serves a failed read and an absent text as well.
  delete[] t;
  return s;
}

int writetext(const DzRunText &t, DzStream *stream) {
  return io_write_cstring(t.empty() ? nullptr : t.c_str(), 2, stream);
}

}  // namespace

// The flags come first because they decide which fields follow, and the order must match save().
// The byte that save() writes ahead of the flags is not read here, so the caller has to have
// consumed it.
int DzBlock::load(DzStream *stream, const char *version) {
  int s;
  if ((s = io_read_uint32(flags, stream)) != IO_NORMAL)
    return s;
  // Made even if no attribute follows, so there is a record behind whatever flag bits were read.
  DzBlockAtts &a = makeatts();
  if (flags & BF_FONT) {
    // Runs up to version 1.3 carry the font's name, size and style themselves, and these are
    // entered in the owner's table now. Later versions hold just the index into that table.
    if (strncmp(version, "1.3", 3) <= 0) {
      std::string name;
      uint16_t fsize = 0, fstyle = 0;
      if ((s = readtext(name, stream)) != IO_NORMAL ||
          (s = io_read_uint16(fsize, stream)) != IO_NORMAL ||
          (s = io_read_uint16(fstyle, stream)) != IO_NORMAL)
        return s;
      a.fontindex = owner()->addfont(name.c_str(), fsize, fstyle);
    } else if ((s = io_read_uint16(a.fontindex, stream)) != IO_NORMAL)
      return s;
  }
  if (flags & BF_FORECOLOR) {
    a.forecolor.reset(new DzColor);
    if ((s = readcolour(*a.forecolor, stream)) != IO_NORMAL)
      return s;
    if (flags & BF_FORECOLORNAME &&
        (s = readtext(a.forecolorname, stream)) != IO_NORMAL)
      return s;
  }
  if (flags & BF_BACKCOLOR) {
    a.backcolor.reset(new DzColor);
    if ((s = readcolour(*a.backcolor, stream)) != IO_NORMAL)
      return s;
    // Before version 2.0 a name always follows the background colour, whatever the name bit says,
    // so the bit is derived from whether the name is empty.
    if (strncmp(version, "2.0", 3) < 0) {
      if ((s = readtext(a.backcolorname, stream)) != IO_NORMAL)
        return s;
      flags = a.backcolorname.empty() ? flags & ~BF_BACKCOLORNAME
                                      : flags | BF_BACKCOLORNAME;
    } else if (flags & BF_BACKCOLORNAME &&
               (s = readtext(a.backcolorname, stream)) != IO_NORMAL)
      return s;
  }
  if (flags & BF_SHIFT && (s = io_read_int16(a.shift, stream)) != IO_NORMAL)
    return s;
  if (flags & BF_LINK && (s = readtext(a.linktext, stream)) != IO_NORMAL)
    return s;
  if (flags & BF_IMAGE && (s = readtext(a.imagesource, stream)) != IO_NORMAL)
    return s;
  if ((s = io_read_uint16(index, stream)) != IO_NORMAL)
    return s;
  // The status of this last read is kept and returned after the flags have been put in order.
  s = io_read_uint16(size, stream);
  // A name bit without its colour has nothing to name.
  if (!(flags & BF_FORECOLOR))
    flags &= ~BF_FORECOLORNAME;
  if (!(flags & BF_BACKCOLOR))
    flags &= ~BF_BACKCOLORNAME;
  // Whether a link was visited is not part of the record: save() masks the bit out too.
  flags &= ~BF_VISITED;
  width = 0;
  return s;
}

// Writes the fields in the order load() reads them, behind a leading byte that load() leaves to
// its caller.
int DzBlock::save(DzStream *stream) {
  int s;
  if ((s = io_write_uint8(13, stream)) != IO_NORMAL ||
      (s = io_write_uint32(flags & ~BF_VISITED, stream)) != IO_NORMAL)
    return s;
  // Stands in for a missing record, so a flag bit without one still writes the field that load()
  // will expect.
  static const DzBlockAtts none;
  const DzBlockAtts &a = atts ? *atts : none;
  if (flags & BF_FONT && !owner()->fontfits(a.fontindex))
    return IO_ERROR;  // the stack's table cannot write its name
  // From here on any nonzero status counts as a failure, which relies on IO_NORMAL being 0.
  if (flags & BF_FONT && (s = io_write_uint16(a.fontindex, stream)))
    return s;
  if (flags & BF_FORECOLOR) {
    // A flagged colour that is absent is written as a default one, since the reader expects three
    // components wherever the bit is set.
    if ((s = writecolour(a.forecolor ? *a.forecolor : DzColor(), stream)))
      return s;
    if (flags & BF_FORECOLORNAME && (s = writetext(a.forecolorname, stream)))
      return s;
  }
  if (flags & BF_BACKCOLOR) {
    if ((s = writecolour(a.backcolor ? *a.backcolor : DzColor(), stream)))
      return s;
    if (flags & BF_BACKCOLORNAME && (s = writetext(a.backcolorname, stream)))
      return s;
  }
  if (flags & BF_SHIFT && (s = io_write_int16(a.shift, stream)))
    return s;
  if (flags & BF_LINK && (s = writetext(a.linktext, stream)))
    return s;
  if (flags & BF_IMAGE && (s = writetext(a.imagesource, stream)))
    return s;
  if ((s = io_write_uint16(index, stream)))
    return s;
  return io_write_uint16(size, stream);
}

// ---- Resources --------------------------------------------------------------

void DzBlock::resolvefont() {
  // A run without its own font keeps whatever font it has; the measuring and drawing calls give it
  // the field's.
  if (!(flags & BF_FONT) || !atts)
    return;
  const char *name = nullptr;
  uint16_t fsize = 0, fstyle = 0;
  DzFont *f = nullptr;
  // The record keeps the table's name pointer, not a copy, and the test below compares pointers.
  // The owner must therefore keep its names in place while runs refer to them.
  owner()->getfontentry(atts->fontindex, name, fsize, fstyle, f);
  // a shared record stays shared: its runs find the same entry
  if (atts->fontname != name || atts->fontsize != fsize ||
      atts->fontstyle != fstyle) {
    DzBlockAtts &a = atts.own();
    a.fontname = name;
    a.fontsize = fsize;
    a.fontstyle = fstyle;
  }
  font = f;
  // The flag follows the loaded font and decides whether the text is read in one-byte or two-byte
  // units, so it has to be current before any search or measuring.
  if (f && f->unicode)
    flags |= BF_UNICODE;
  else
    flags &= ~BF_UNICODE;
}

// Opens nest, and only the first one does the work; each needs its own close().
void DzBlock::open() {
  if (opened++)
    return;
  resolvefont();
  if (atts) {
    // own() comes first so that the allocated colour belongs to this run alone and close() can
    // give it back without touching other runs.
    if (flags & BF_FORECOLOR && atts->forecolor)
      owner()->alloccolor(*atts.own().forecolor);
    if (flags & BF_BACKCOLOR && atts->backcolor)
      owner()->alloccolor(*atts.own().backcolor);
  }
  // The font may have been resolved anew, so a width from before no longer counts.
  width = 0;
}

// Only the close that matches the first open gives the colours back: after two opens, the first
// close just lowers the count to 1. Closing a closed run does nothing.
void DzBlock::close() {
  if (opened == 0 || --opened)
    return;
  if (atts) {
    if (flags & BF_FORECOLOR && atts->forecolor)
      owner()->freecolor(*atts.own().forecolor);
    if (flags & BF_BACKCOLOR && atts->backcolor)
      owner()->freecolor(*atts.own().backcolor);
  }
}

// ---- Attributes -------------------------------------------------------------

bool DzBlock::getfontattrs(const char *&name, uint16_t &fsize,
                           uint16_t &fstyle) const {
  // On false the outputs are left alone, so a caller can set its defaults beforehand. The values
  // are those resolvefont() last stored, not a fresh look into the table.
  if (!(flags & BF_FONT) || !atts)
    return false;
  name = atts->fontname;
  fsize = atts->fontsize;
  fstyle = atts->fontstyle;
  return true;
}

// Also remembers the field's font in the run, where later measuring finds it.
DzFont *DzBlock::getfont(DzFont *fieldfont) {
  if (flags & BF_FONT)
    return font;
  font = fieldfont;
  return font;
}

uint16_t DzBlock::getcharkind(DzFont *f) {
  if (!opened)
    return 0;
  if (!f)
    f = flags & BF_FONT ? font : owner()->getfont();
  if (!f)
    return 0;
  // 1 stands for two-byte text, 2 for one-byte text in a font with a nonzero language, and 0 for
  // the rest, including a closed run or no font.
  return f->unicode ? 1 : f->language ? 2 : 0;
}

uint16_t DzBlock::getfontlanguage(DzFont *f) {
  if (!opened)
    return 0;
  if (!f)
    f = flags & BF_FONT ? font : owner()->getfont();
  return f ? f->language : 0;
}

bool DzBlock::getshift(int16_t &out) const {
  if (!(flags & BF_SHIFT))
    return false;
  // Read without testing the record, because setshift() and load() make one whenever the bit is
  // set.
  out = atts->shift;
  return true;
}

void DzBlock::setshift(int16_t value) {
  if (value == 0) {
    flags &= ~BF_SHIFT;
    // Tested first so that a shared record is not split just to store a zero it already holds.
    if (atts && atts->shift != 0)
      atts.own().shift = 0;
    return;
  }
  makeatts().shift = value;
  flags |= BF_SHIFT;
}

bool DzBlock::getforecolor(DzColor &out) const {
  if (!(flags & BF_FORECOLOR) || !atts->forecolor)
    return false;
  out = *atts->forecolor;
  return true;
}

bool DzBlock::getbackcolor(DzColor &out) const {
  if (!(flags & BF_BACKCOLOR) || !atts->backcolor)
    return false;
  out = *atts->backcolor;
  return true;
}

void DzBlock::setcolor(uint16_t property, const DzColor *colour,
                       const char *name) {
  // the fore and back colours differ only in their slots and flag bits
  bool fore = property == P_RUN_FORECOLOR;
  std::unique_ptr<DzColor> DzBlockAtts::*slot = fore ? &DzBlockAtts::forecolor
                                                     : &DzBlockAtts::backcolor;
  DzRunText DzBlockAtts::*slotname = fore ? &DzBlockAtts::forecolorname
                                          : &DzBlockAtts::backcolorname;
  uint32_t bit = fore ? BF_FORECOLOR : BF_BACKCOLOR;
  uint32_t namebit = fore ? BF_FORECOLORNAME : BF_BACKCOLORNAME;
  if (!colour) {
    if (atts) {
      DzBlockAtts &a = atts.own();
      // A closed run has no colour allocated, so there is nothing to give back.
      if (opened && a.*slot)
        owner()->freecolor(*(a.*slot));
      (a.*slot).reset();
      (a.*slotname).clear();
    }
    flags &= ~(bit | namebit);
    return;
  }
  DzBlockAtts &a = makeatts();
  if (!(a.*slot))
    (a.*slot).reset(new DzColor);
  *(a.*slot) = *colour;
  flags |= bit;
  (a.*slotname).clear();
  // The old name belonged to the old colour, so it goes even when no new name is given.
  flags &= ~namebit;
  // Image runs carry no colour names; setatts() clears existing ones when the image source is set.
  if (name && *name && !(flags & BF_IMAGE)) {
    a.*slotname = name;
    flags |= namebit;
  }
}

// Returns true only when a run without attributes takes over the record that an earlier run left
// in share. What share holds is not compared with the arguments, so one share may serve only one
// property and value across runs of one owner.
bool DzBlock::setatts(uint16_t property, const char *value, uint16_t fsize,
                      uint16_t fstyle, DzRunShare *share) {
  if (!value)
    value = "";
  // A text of the run and its flag: the empty text clears both. The
  // record when the text was set.
  auto settext = [&](DzRunText DzBlockAtts::*slot,
                     uint32_t bit) -> DzBlockAtts * {
    if (*value) {
      DzBlockAtts &a = makeatts();
      a.*slot = value;
      flags |= bit;
      return &a;
    }
    if (atts && !((*atts).*slot).empty())
      (atts.own().*slot).clear();
    flags &= ~bit;
    return nullptr;
  };
  switch (property) {
  case P_RUN_LINKTEXT:
    settext(&DzBlockAtts::linktext, BF_LINK);
    return false;
  case P_RUN_IMAGESOURCE:
    // Images are found by the field once image controls exist; the source
    // is kept and the run measures and draws as its character meanwhile.
    if (DzBlockAtts *a = settext(&DzBlockAtts::imagesource, BF_IMAGE)) {
      // an image run keeps no colour names
      a->forecolorname.clear();
      a->backcolorname.clear();
      flags &= ~(BF_FORECOLORNAME | BF_BACKCOLORNAME);
    }
    return false;
  case P_RUN_TEXTFONT:
  case P_RUN_TEXTSIZE:
  case P_RUN_TEXTSTYLE: {
    // The text stays: its tab flag changes only with the width of its
    // characters (a scan of every restyled run otherwise).
    const uint32_t wasunicode = flags & BF_UNICODE;
    // An empty name returns the run to the field's font. The old font index stays in the record,
    // where sameatts() ignores it while the bit is off.
    if (property == P_RUN_TEXTFONT && !*value) {
      flags &= ~BF_FONT;
      // fit() and usefont() set this bit again from the field's font.
      flags &= ~BF_UNICODE;
      width = 0;
      if (wasunicode) {
        sethastab(text());
        if (share != nullptr)
          share->widthchanged = true;
      }
      return false;
    }
    // Only a run with no record at all may take a shared one whole; any other would lose its
    // colours, shift or texts.
    const bool plain = !(flags & BF_FONT) && !atts;
    if (plain && share != nullptr && share->have) {
      // Skips the table lookup: the font, its index and its character width were worked out by the
      // run that filled share.
      atts.share(share->atts);
      font = share->font;
      flags = (flags & ~BF_UNICODE) | BF_FONT | share->unicode;
      width = 0;
      if ((flags & BF_UNICODE) != wasunicode) {
        sethastab(text());
        share->widthchanged = true;
      }
      return true;
    }
    // makeatts() leaves this run the sole holder, so resolvefont() further down updates the same
    // record and the reference stays good.
    DzBlockAtts &a = makeatts();
    DzParagraphOwner *o = owner();
    const char *fname = nullptr;
    uint16_t fs = 0, fy = 0;
    o->getfontattrs(fname, fs, fy);
    // Kept apart because the run's own values may replace fs and fy, while a size or style of 0
    // means the field's. A Courier 18 run in a 12 point field that is given size 0 becomes Courier
    // 12.
    const uint16_t fieldsize = fs, fieldstyle = fy;
    // the names are the caller's, the field's and the font table's: they
    // stand until addfont has copied the one it keeps
    const char *name = fname ? fname : "";
    if (flags & BF_FONT && a.fontname) {
      name = a.fontname;
      fs = a.fontsize;
      fy = a.fontstyle;
    }
    flags |= BF_FONT;
    if (property == P_RUN_TEXTFONT)
      name = value;
    else if (property == P_RUN_TEXTSIZE)
      fs = fsize ? fsize : fieldsize;
    else
      fy = fstyle ? fstyle : fieldstyle;
    // A change asks for another table entry instead of altering the current one, which other runs
    // may use. Setting Courier and then 18 on a Helvetica 12 field asks for Courier 12 first and
    // Courier 18 after it.
    a.fontindex = o->addfont(name, fs, fy);
    resolvefont();
    width = 0;
    // Tabs are searched in units of one or two bytes, so a change of width makes the old tab flag
    // worthless.
    if ((flags & BF_UNICODE) != wasunicode) {
      sethastab(text());
      if (share != nullptr)
        share->widthchanged = true;
    }
    if (plain && share != nullptr) {
      // Done after resolvefont(), so that later runs receive finished font values. The record now
      // has two holders, and a later write by this run makes a copy.
      share->atts.share(atts);
      share->font = font;
      share->unicode = flags & BF_UNICODE;
      share->have = true;
    }
    return false;
  }
  default:
    return false;
  }
}

const char *DzBlock::getlinktext() const {
  return flags & BF_LINK ? atts->linktext.c_str() : nullptr;
}

const char *DzBlock::getimagesource() const {
  return flags & BF_IMAGE ? atts->imagesource.c_str() : nullptr;
}

void DzBlock::sethilite(bool on) {
  flags = on ? flags | BF_HILITE : flags & ~BF_HILITE;
}

bool DzBlock::sameatts(const DzBlock *o) const {
  if (flags & BF_IMAGE || o->flags & BF_IMAGE)
    return false;
  // The flags are compared whole, so runs that differ only in hilite, tabs or character width
  // count as different too.
  if (flags != o->flags)
    return false;
  if (!(flags & BF_ATTS))
    return true;
  // A font entry left behind by a cleared font no longer counts.
  if (flags & BF_FONT && atts->fontindex != o->atts->fontindex)
    return false;
  // Two missing colours are equal, one missing is not. Only the components are compared, because
  // the pixel depends on whether the run was opened.
  auto samecolour = [](const std::unique_ptr<DzColor> &a,
                       const std::unique_ptr<DzColor> &b) {
    if (!a || !b)
      return !a && !b;
    return a->red == b->red && a->green == b->green && a->blue == b->blue;
  };
  if (flags & BF_FORECOLOR && !samecolour(atts->forecolor, o->atts->forecolor))
    return false;
  if (flags & BF_BACKCOLOR && !samecolour(atts->backcolor, o->atts->backcolor))
    return false;
  if (flags & BF_SHIFT && atts->shift != o->atts->shift)
    return false;
  return true;
}

void DzBlock::freerefs() {
  // Tested first so that a shared record without such texts stays shared.
  if (atts && (!atts->linktext.empty() || !atts->imagesource.empty())) {
    DzBlockAtts &a = atts.own();
    a.linktext.clear();
    a.imagesource.clear();
  }
  flags &= ~(BF_LINK | BF_IMAGE);
}

void DzBlock::freeatts() {
  freerefs();
  // An open run must give its colours back now: close() would later find no record to take them
  // from.
  if (atts && opened) {
    if (atts->forecolor)
      owner()->freecolor(*atts.own().forecolor);
    if (atts->backcolor)
      owner()->freecolor(*atts.own().backcolor);
  }
  atts.reset();
  // The width was measured in the font that is being dropped.
  if (flags & BF_FONT)
    width = 0;
  flags &= ~BF_ATTS;
}

// ---- Range ------------------------------------------------------------------

void DzBlock::sethastab(const char *t) {
  // The search reads the paragraph's text over the current index and size, and t only tells
  // whether there is any. The text, the range and the character width must all be in place before
  // the call.
  flags &= ~BF_HASTAB;
  if (t && textfindchar(index, size, 9) >= 0)
    flags |= BF_HASTAB;
}

void DzBlock::setindex(const char *t, uint16_t newindex, uint16_t newsize) {
  index = newindex;
  size = newsize;
  width = 0;
  sethastab(t);
  // An image run whose character was deleted has nothing left to show, so its attributes go as
  // well.
  if (flags & BF_IMAGE && size == 0)
    freeatts();
}

void DzBlock::moveindex(const char *t, int32_t delta, int32_t growth) {
  // delta moves the run and growth changes its length. Three bytes inserted into an earlier run
  // mean delta 3 and growth 0 here, and then the cached width and tab flag still hold.
  index = clamp16(index + delta);
  if (growth == 0)
    return;
  size = clamp16(size + growth);
  width = 0;
  // a run that only lost bytes keeps no tab it did not have
  if (growth > 0 || (flags & BF_HASTAB))
    sethastab(t);
  if (flags & BF_IMAGE && size == 0)
    freeatts();
}

// ---- Measuring --------------------------------------------------------------

int32_t DzBlock::measure(DzDrawContext *context, const char *p, uint16_t n) {
  // n counts bytes. The run's font must be set by now, which is why the callers first store the
  // field's font in a run without its own.
  if (n == 0)
    return 0;
  return context ? context->textwidth(font, p, n)
                 : owner()->textwidth(font, p, n);
}

int32_t DzBlock::getsubwidth(DzDrawContext *context, int32_t x, uint16_t from,
                             uint16_t count, DzFont *fieldfont) {
  if (count == 0)
    return 0;
  if (!(flags & BF_FONT))
    font = fieldfont;
  const char *t = text();
  if (!t)
    return 0;
  int32_t w = 0;
  uint16_t pos = from;
  int32_t left = count;
  // x is where the run starts on its line, needed because a tab's width depends on where it is
  // reached. With x 10, "ab" 20 wide and the next stop at 50, the tab is 50 - 30 = 20 wide and the
  // text after it starts at 40 within the run.
  if (flags & BF_HASTAB) {
    uint16_t cs = getcharsize();
    int32_t tab;
    while (left > 0 && (tab = textfindchar(pos, (uint16_t)left, 9)) >= 0) {
      uint16_t seg = (uint16_t)(tab - pos);
      w += measure(context, t + pos, seg);
      w += gettabwidth(x + w, t, (uint16_t)tab);
      // The text before the tab and the tab itself, one or two bytes, are done.
      left -= seg + cs;
      pos = (uint16_t)(tab + cs);
    }
  }
  if (left > 0)
    w += measure(context, t + pos, (uint16_t)left);
  return w;
}

int32_t DzBlock::getwidth(DzDrawContext *context, int32_t x,
                          DzFont *fieldfont) {
  if (!(flags & BF_FONT))
    font = fieldfont;
  // Printer widths come from the context and are not cached, since the cache holds widths measured
  // by the owner.
  if (context && context->gettype() == DZ_DEVICE_PRINT)
    return getsubwidth(context, x, index, size, fieldfont);
  // The width of a run with tabs changes with x, so its cached value is not used.
  if (width != 0 && !(flags & BF_HASTAB))
    return width;
  int32_t w = getsubwidth(nullptr, x, index, size, fieldfont);
  width = clamp16(w);
  return w;
}

int32_t DzBlock::gettabwidth(int32_t x, const char *t, uint16_t tabindex) {
  const uint16_t *tabs = nullptr;
  uint16_t count = 0;
  bool columns = false;
  DzParagraphOwner *o = owner();
  o->gettabs(tabs, count, columns);
  uint16_t defaultstop;
  if (count == 0 || !tabs) {
    // Every 8 spaces of the field's font.
    DzFont *ff = o->getfont();
    static const char space1[1] = {' '};
    static const uint16_t space2 = ' ';
    int32_t sw = ff && ff->unicode ? o->textwidth(ff, (const char *)&space2, 2)
                                   : o->textwidth(ff, space1, 1);
    // At least 1, so that the interval below cannot become zero. Spaces 4 wide give a stop every
    // 32.
    defaultstop = clamp16(8 * sw > 0 ? 8 * sw : 1);
    tabs = &defaultstop;
    count = 1;
  }
  // Past the last stop, the stops go on at the distance between the last two: 50 and 120 are
  // followed by 190, 260 and so on. A single stop repeats at its own distance.
  int32_t last = tabs[count - 1];
  int32_t interval = count > 1 ? last - tabs[count - 2] : last;
  // Equal or falling stops would give an interval unfit for the division below.
  if (interval <= 0)
    interval = last > 0 ? last : 1;
  // In column mode the stop is chosen by counting the tabs before this one from the start of the
  // paragraph, across its runs, not by the position reached.
  if (columns) {
    // The n-th tab of the paragraph ends at the n-th stop.
    int32_t n = 0;
    for (DzBlock *b = parent ? parent->blocks() : this;;) {
      uint16_t cs = b->getcharsize();
      for (uint16_t i = b->index; i < b->end() && i < tabindex; i += cs)
        if (b->textcomparechar(i, 9))
          n++;
      b = b->next();
      if (!parent || b == parent->blocks() || b->index >= tabindex)
        break;
    }
    // With stops 50 and 120, the third tab has n = 2 and ends at 120 + 70 * 1 = 190.
    int32_t stop = n < count ? tabs[n] : last + interval * (n - count + 1);
    // Text wider than its column makes this negative, which moves back to where the next column
    // begins.
    return stop == x ? 1 : stop - x;
  }
  // A position exactly on a stop moves on to the next one, so a tab here has some width.
  for (uint16_t i = 0; i < count; i++)
    if (tabs[i] > x)
      return tabs[i] - x;
  int32_t past = x - last;
  if (past < 0)
    past = 0;
  // With stops 50 and 120 and x at 130, past is 10 and the result is 120 + 70 - 130 = 60, which
  // reaches 190.
  return last + interval * (past / interval + 1) - x;
}

int32_t DzBlock::getcursorx(int32_t x, uint16_t i, DzFont *fieldfont) {
  if (!(flags & BF_FONT))
    font = fieldfont;
  // An index before the run counts as its start, and one past it as its end.
  uint16_t n = i <= index ? 0 : std::min<uint16_t>(i - index, size);
  return getsubwidth(nullptr, x, index, n, fieldfont);
}

// Walks the characters until dx, the distance from the run's start, is used up. With wholechar the
// character under dx is chosen, otherwise the nearer edge: for characters 10 wide and dx 16, the
// first gives the index after one character, the second the index after two.
uint16_t DzBlock::getcursorindex(int32_t runx, int32_t dx, bool wholechar,
                                 bool last, DzFont *fieldfont) {
  if (!(flags & BF_FONT))
    font = fieldfont;
  const char *t = text();
  uint16_t cs = getcharsize();
  uint16_t i = index;
  int32_t sofar = 0;
  uint16_t segstart = index;  // two-byte prefixes are measured from here
  while (t && i < end()) {
    int32_t cw;
    if (textcomparechar(i, 9)) {
      cw = gettabwidth(runx + sofar, t, i);
      // Prefix widths hold only between tabs. Taking differences of prefixes makes the characters
      // of a two-byte stretch add up to the width of the whole stretch.
      segstart = (uint16_t)(i + cs);
    } else if (flags & BF_UNICODE)
      cw = measure(nullptr, t + segstart, (uint16_t)(i + cs - segstart)) -
           measure(nullptr, t + segstart, (uint16_t)(i - segstart));
    else
      cw = measure(nullptr, t + i, 1);
    if (wholechar ? dx < cw : 2 * dx < cw)
      break;
    dx -= cw;
    sofar += cw;
    i = (uint16_t)(i + cs);
  }
  // The index behind the last character of a line is also the first of the next line. Stepping
  // back one character keeps the cursor on this line; the end of the paragraph has no next line
  // and stays.
  if (i >= end() && last && parent && i != parent->textsize &&
      getcharkind(nullptr) == 0 && i > index)
    i = (uint16_t)(i - cs);
  return std::min(i, end());
}

uint16_t DzBlock::getascent(DzFont *fieldfont) {
  DzFont *f = flags & BF_FONT ? font : fieldfont;
  int32_t shift = flags & BF_SHIFT ? atts->shift : 0;
  if (!f)
    return clamp16(-shift);
  // With ascent 12 and descent 3 this is 16 - 3 = 13. A shift of 4 moves the text down, leaving 9
  // here and making getdescent() 7.
  return clamp16(4 * f->ascent / 3 - f->descent - shift);
}

uint16_t DzBlock::getdescent(DzFont *fieldfont) {
  DzFont *f = flags & BF_FONT ? font : fieldfont;
  int32_t shift = flags & BF_SHIFT ? atts->shift : 0;
  return clamp16((f ? f->descent : 0) + shift);
}

// Returns 1 when the run, or a front part of it, stays on the line, and 0 when it has to move to
// the next or is empty. Whatever does not fit becomes a new run after this one. split is set to
// true then but not cleared otherwise, so the caller initialises it.
uint16_t DzBlock::fit(int32_t x, int32_t available, bool first,
                      DzFont *fieldfont, bool &split) {
  if (!(flags & BF_FONT)) {
    font = fieldfont;
    flags = font && font->unicode ? flags | BF_UNICODE : flags & ~BF_UNICODE;
  }
  if (size == 0)
    return 0;
  const char *t = text();
  uint16_t cs = getcharsize();
  // Measures characters until one passes the limit (a character that
  // ends exactly at it still fits, as a whole run that does).
  int32_t sum = 0;
  uint16_t c = index;
  while (c < end() && sum <= available) {
    sum += textcomparechar(c, 9) ? gettabwidth(x + sum, t, c)
                                 : measure(nullptr, t + c, cs);
    c = (uint16_t)(c + cs);
  }
  // With no room at all the loop measured nothing; one character is taken so that the step back
  // below does not leave the run.
  if (c == index)
    c = (uint16_t)std::min<int32_t>(index + cs, end());
  // This is the last character measured, normally the one that passed the limit. For "aa bb cc" at
  // 10 a character and 45 available it is the second b, and the line keeps "aa "; with 55 it is
  // the space after "bb", and the line keeps "aa bb ".
  uint16_t b = (uint16_t)(c - cs);
  if (!textisspace(b)) {
    // Back to the start of the word; a hyphen inside a word ends a piece
    // of it that may stay on the line.
    while (b > index && !textisspace((uint16_t)(b - cs)) &&
           !breaksafter((uint16_t)(b - cs)))
      b = (uint16_t)(b - cs);
    if (b == index && first) {
      // A word longer than the line stays whole, with the spaces after it
      // (or up to its first hyphen).
      bool hyphen = false;
      while (b < end() && !textisspace(b) && !hyphen) {
        hyphen = breaksafter(b);
        b = (uint16_t)(b + cs);
      }
      while (!hyphen && b < end() && textisspace(b))
        b = (uint16_t)(b + cs);
    }
  } else
    while (b < end() && textisspace(b))
      b = (uint16_t)(b + cs);
  if (flags & BF_UNICODE) {
    uint16_t language = font ? font->language : 0;
    // In two-byte text a break need not wait for a space: if the character at the break is above
    // 127, or the language breaks anywhere, the cut goes right behind the last character measured.
    if (language != 7) {
      uint32_t next = 0;
      bool have = false;
      if (b < end()) {
        next = unitat(t + b);
        have = true;
      } else if (parent && b < parent->textsize) {
        // The character after this run belongs to the next one, whose own font decides whether it
        // is one byte or two.
        DzBlock *n = this->next();
        have = true;
        next = n->flags & BF_UNICODE ? unitat(t + b) : (uint8_t)t[b];
      }
      if ((have && next > 127) || breaksanywhere(language))
        b = c;
    }
  }
  // Nothing fits and the line already holds something: the run moves on whole. The first run of a
  // line must take a part, or the line would stay empty.
  if (b > index || first) {
    if (b < end()) {
      DzBlock *tail = new DzBlock(*this);
      tail->setindex(t, b, (uint16_t)(end() - b));
      // The tail is made closed, so in an open paragraph it has to be opened to have its font and
      // colours ready.
      if (parent && parent->opened)
        tail->open();
      insertafter(tail);
      // Shortened only after the tail has its range, because end() is computed from this size.
      size = (uint16_t)(b - index);
      width = 0;
      // The tab may have gone to the tail.
      sethastab(t);
      split = true;
    }
    return 1;
  }
  return 0;
}

// ---- Drawing ----------------------------------------------------------------

void DzBlock::decorate(DzDrawContext *context, int32_t x, int32_t y, int32_t w,
                       uint16_t style, bool linkunderline) {
  // A column tab can make the width zero or negative, and then there is nothing to underline.
  if (w <= 0)
    return;
  if (style & FS_UNDERLINE || (style & FS_LINK && linkunderline))
    context->drawline((int16_t)x, (int16_t)(y + 1), (int16_t)(x + w - 1),
                      (int16_t)(y + 1));
  if (style & FS_STRIKEOUT && font) {
    // Strikeout runs half the ascent above the baseline: 6 above it for an ascent of 12.
    int32_t sy = y - font->ascent / 2;
    context->drawline((int16_t)x, (int16_t)sy, (int16_t)(x + w - 1),
                      (int16_t)sy);
  }
}

// x is the place in the drawing and linex the place on the line that tab stops are measured from.
// Both advance by the same widths.
void DzBlock::drawstring(DzDrawContext *context, int32_t x, int32_t linex,
                         int32_t y, const char *p, uint16_t count, DzFont *f,
                         bool opaque) {
  if (!(flags & BF_HASTAB)) {
    context->drawtext((int16_t)x, (int16_t)y, p, count, f, opaque);
    return;
  }
  const char *t = text();
  uint16_t cs = getcharsize();
  bool columns = false;
  const uint16_t *tabs = nullptr;
  uint16_t ntabs = 0;
  owner()->gettabs(tabs, ntabs, columns);
  DzRect oldclip = context->getclip();
  uint16_t pos = (uint16_t)(p - t);
  int32_t left = count;
  int32_t tab;
  while (left > 0 && (tab = textfindchar(pos, (uint16_t)left, 9)) >= 0) {
    uint16_t seg = (uint16_t)(tab - pos);
    int32_t segw = measure(context, t + pos, seg);
    int32_t tabw = gettabwidth(linex + segw, t, (uint16_t)tab);
    // In columns each piece is clipped to its own column, so that overlong text does not run into
    // the next.
    if (columns) {
      DzRect col = oldclip;
      int32_t w = segw + tabw - owner()->getleftmargin() + 2;
      int32_t x0 = std::max<int32_t>(x, oldclip.x);
      int32_t x1 = std::min<int32_t>(x + std::max(w, 0),
                                     oldclip.x + oldclip.width);
      col.x = (int16_t)x0;
      // The tab's width can be negative, so the clip is held at zero instead of wrapping.
      col.width = (uint16_t)std::max(0, x1 - x0);
      context->setclip(col);
    }
    context->drawtext((int16_t)x, (int16_t)y, t + pos, seg, f, opaque);
    x += segw + tabw;
    linex += segw + tabw;
    left -= seg + cs;
    pos = (uint16_t)(tab + cs);
  }
  // The full clip returns before the text after the last tab is drawn, as that piece has no column
  // end.
  if (columns)
    context->setclip(oldclip);
  if (left > 0)
    context->drawtext((int16_t)x, (int16_t)y, t + pos, (uint16_t)left, f,
                      opaque);
}

// Sets the run's own font, or takes the field's; returns the style the
// run is drawn in.
uint16_t DzBlock::usefont(DzDrawContext *context, uint16_t fieldstyle,
                          DzFont *fieldfont) {
  if (flags & BF_FONT) {
    context->setfont(atts->fontname, atts->fontsize, atts->fontstyle, font);
    return atts->fontstyle;
  }
  // The context is not touched: the caller has the field's font set, and draw() puts it back after
  // a run with its own.
  font = fieldfont;
  flags = font && font->unicode ? flags | BF_UNICODE : flags & ~BF_UNICODE;
  return fieldstyle;
}

// Link text takes the field's link colour (hilited or visited as the run
// is); returns whether links are underlined.
bool DzBlock::uselinkcolor(DzDrawContext *context) {
  DzColor link, hilite, visited;
  bool linkunderline = false;
  owner()->getlinkatts(link, hilite, visited, linkunderline);
  context->setforeground(flags & BF_HILITE    ? hilite
                         : flags & BF_VISITED ? visited
                                              : link);
  return linkunderline;
}

// Draws n bytes of the run from byte `from` with their underline and
// strikeout; returns their width.
int32_t DzBlock::drawpart(DzDrawContext *context, int32_t x, int32_t linex,
                          int32_t y, uint16_t from, uint16_t n, const char *t,
                          DzFont *fieldfont, uint16_t style, bool linkunderline,
                          bool opaque) {
  // Comes before the drawing because it also stores the field's font in a run without its own, and
  // the next call passes that font on.
  int32_t w = getsubwidth(context, linex, from, n, fieldfont);
  drawstring(context, x, linex, y, t + from, n, font, opaque);
  decorate(context, x, y, w, style, linkunderline);
  return w;
}

// Whether selected text is drawn in the field's background colour: always,
// unless the native look leaves it in its own (an autoArm field, or a
// hilite that is the text's colour, still changes it).
bool DzBlock::selectionswaps(DzColor fieldfore) {
  if (Dzlookandfeel != 4)
    return true;
  DzParagraphOwner *o = owner();
  DzColor hilite;
  o->getcolor(DZ_SLOT_HILITE, hilite);
  return o->autoarm() ||
         (hilite.red == fieldfore.red && hilite.green == fieldfore.green &&
          hilite.blue == fieldfore.blue);
}

// Draws a run that the selection touches: the part before it, the selected
// part and the part after it.
void DzBlock::drawselected(DzDrawContext *context, int32_t x, int32_t linex,
                           int32_t y, uint16_t selstart, uint16_t selend,
                           const char *t, DzFont *fieldfont, uint16_t style,
                           bool linkunderline, bool ownfore, bool ownback,
                           DzColor fieldfore) {
  int32_t cx = x, lx = linex;
  // For a run over bytes 5 to 10 and a selection from 7 to 20, the parts are 5 to 7 and 7 to 10,
  // with nothing after them.
  if (index < selstart) {
    int32_t w = drawpart(context, cx, lx, y, index,
                         (uint16_t)(selstart - index), t, fieldfont, style,
                         linkunderline, ownback);
    cx += w;
    lx += w;
  }
  uint16_t ss = std::max(selstart, index);
  uint16_t se = std::min(selend, end());
  // A selection that only touches an end of the run has no middle part; the part before or after
  // it then draws the whole run.
  if (se > ss) {
    // Text with a colour of its own keeps it when selected.
    bool swap = !ownfore && selectionswaps(fieldfore);
    if (swap) {
      DzColor back;
      owner()->getcolor(DZ_SLOT_BACK, back);
      context->setforeground(back);
    }
    int32_t w = drawpart(context, cx, lx, y, ss, (uint16_t)(se - ss), t,
                         fieldfont, style, linkunderline, ownback);
    if (swap)
      context->setforeground(fieldfore);
    cx += w;
    lx += w;
  }
  if (se < end())
    drawpart(context, cx, lx, y, se, (uint16_t)(end() - se), t, fieldfont,
             style, linkunderline, ownback);
}

// The box or 3-D box a boxed style draws around the run.
void DzBlock::drawbox(DzDrawContext *context, int32_t x, int32_t y,
                      int32_t runwidth, uint16_t style, DzColor fieldfore) {
  DzParagraphOwner *o = owner();
  DzRect r;
  r.x = (int16_t)(x - 1);
  // Uses the run's font without a test, so draw() calls this only when there is one.
  r.y = (int16_t)(y - font->ascent);
  r.height = (uint16_t)(font->ascent + font->descent);
  if (style & FS_BOX) {
    DzColor border;
    o->getcolor(DZ_SLOT_BORDER, border);
    context->setforeground(border);
    r.width = (uint16_t)(runwidth + 3);
    context->drawrect(r);
  } else {
    r.width = (uint16_t)(runwidth + 2);
    o->draw3dborder(context, r);
  }
  context->setforeground(fieldfore);
}

// The text is drawn on the baseline y, and selstart equal to selend means no selection. Attributes
// are set up in the context first and undone at the end, so that the next run finds the field's
// font and colour there.
void DzBlock::draw(DzDrawContext *context, int32_t x, int32_t linex, int32_t y,
                   uint16_t selstart, uint16_t selend, const char *t,
                   const char *fieldname, uint16_t fieldsize,
                   uint16_t fieldstyle, DzFont *fieldfont) {
  if (flags & BF_SHIFT)
    y += atts->shift;
  // Precedes all measuring, since a run without its own font takes the field's here.
  uint16_t style = usefont(context, fieldstyle, fieldfont);
  DzColor fieldfore;
  owner()->getcolor(DZ_SLOT_FORE, fieldfore);
  bool linkunderline = style & FS_LINK ? uselinkcolor(context) : false;
  bool ownfore = flags & BF_FORECOLOR && atts->forecolor &&
                 drawable(*atts->forecolor);
  bool ownback = flags & BF_BACKCOLOR && atts->backcolor &&
                 drawable(*atts->backcolor);
  // Set after the link colour so that the run's own colour wins over it.
  if (ownfore)
    context->setforeground(*atts->forecolor);
  if (ownback)
    context->setbackground(*atts->backcolor);
  int32_t runwidth = getwidth(context, linex, fieldfont);
  if (selstart == selend || selend < index || end() < selstart) {
    drawstring(context, x, linex, y, t + index, size, font, ownback);
    decorate(context, x, y, runwidth, style, linkunderline);
  } else {
    drawselected(context, x, linex, y, selstart, selend, t, fieldfont, style,
                 linkunderline, ownfore, ownback, fieldfore);
  }
  if (style & (FS_BOX | FS_THREEDBOX) && font)
    drawbox(context, x, y, runwidth, style, fieldfore);
  // The background goes back to white, not to what the context held before the run.
  if (ownback)
    context->setbackground(context->getwhite());
  if (flags & BF_FONT)
    context->setfont(fieldname, fieldsize, fieldstyle, fieldfont);
  if (ownfore || style & FS_LINK)
    context->setforeground(fieldfore);
}

// ---- Characters -------------------------------------------------------------

uint16_t DzBlock::prevcharsize(uint16_t i, uint16_t n, const char *t) const {
  // Without a text and at or before the run's start, the character in front lies in the previous
  // run, whose font decides its size. The first run has none before it and answers for itself.
  if (!t && index != 0 && i <= index && parent && this != parent->blocks())
    return prev()->nextcharsize(prev()->end(), n);
  return nextcharsize(i, n);
}

uint16_t DzBlock::alignindex(uint16_t i) const {
  // An index in the middle of a two-byte character moves to its start: in a run at 4, index 7
  // becomes 6. Offsets count from the run, which may itself start at an odd index.
  if (flags & BF_UNICODE && i > index && ((i - index) & 1))
    return (uint16_t)(i - 1);
  return i;
}

bool DzBlock::textcomparechar(uint16_t position, uint16_t c) const {
  const char *t = text();
  if (size == 0 || !t)
    return false;
  // Both bytes must lie in the run. In one-byte text a c above 255 matches nothing.
  if (flags & BF_UNICODE)
    return position + 2 <= end() && unitat(t + position) == c;
  return position < end() && (uint8_t)t[position] == c;
}

int32_t DzBlock::textfindchar(uint16_t position, uint16_t count,
                              uint16_t c) const {
  const char *t = text();
  if (!t)
    return -1;
  // Added in 32 bits, because the sum of two 16-bit values can pass 65535. The result is a
  // position in the paragraph, not in the run.
  uint32_t stop = std::min<uint32_t>((uint32_t)position + count, end());
  if (flags & BF_UNICODE) {
    // Steps by whole characters so that halves of two neighbours are not taken for a match;
    // position must be the start of a character.
    for (uint32_t i = position; i + 2 <= stop; i += 2)
      if (unitat(t + i) == c)
        return (int32_t)i;
    return -1;
  }
  // A position past the end searches zero bytes.
  const void *hit = memchr(t + position, c,
                           stop > position ? stop - position : 0);
  return hit ? (int32_t)((const char *)hit - t) : -1;
}

bool DzBlock::breaksafter(uint16_t position) const {
  if (!(textcomparechar(position, '-') || textcomparechar(position, 0x2010)))
    return false;
  // not a sign before a number or a dash standing alone
  uint16_t cs = getcharsize();
  // "well-known" may break after its hyphen, while "-5" and the second hyphen of "--" may not.
  // Only this run is looked at, so a hyphen that starts a run gives no break.
  return position >= index + cs && !textisspace((uint16_t)(position - cs)) &&
         !textcomparechar((uint16_t)(position - cs), '-');
}

bool DzBlock::textisspace(uint16_t position) const {
  const char *t = text();
  if (size == 0 || !t || position >= end())
    return false;
  // Only the plain space counts in two-byte text; one-byte text uses the character class table's
  // notion of a space.
  if (flags & BF_UNICODE)
    return position + 2 <= end() && unitat(t + position) == 0x20;
  return text_isspace((uint8_t)t[position]);
}

bool DzBlock::textispunct(uint16_t position) const {
  const char *t = text();
  if (size == 0 || !t || position >= end())
    return false;
  if (flags & BF_UNICODE) {
    if (position + 2 > end())
      return false;
    uint16_t u = unitat(t + position);
    // Higher two-byte characters are not looked up, as the test takes a single byte.
    return u <= 254 && text_ispunct((uint8_t)u);
  }
  return text_ispunct((uint8_t)t[position]);
}
