// The part of a stack-file record that every object shares (id, name,
// flags, text attributes, script, colours, patterns, rectangle and the
// optional fields announced by the pattern word) and the records of the
// object's named custom property sets.
//
// Every count read from a file is checked before anything is sized by it:
// a colour count must match the colour slots of the mask and a pattern
// count the pattern slots, so no slot is ever looked up past its array.
#include <cstring>
#include <memory>
#include <string>

#include "interpreter/globalprops.h"
#include "interpreter/handlerlist.h"
#include "interpreter/keywords.h"
#include "interpreter/recordio.h"
#include "interpreter/streamio.h"
#include "interpreter/variable.h"
#include "objects/controlkinds.h"
#include "objects/display.h"
#include "objects/object.h"
#include "objects/propertyset.h"
#include "objects/stack.h"
#include "objects/stacktags.h"
#include "platform/streams.h"

// Bits of the pattern word: its low four bits count the pattern ids.
enum : uint16_t {
  PW_COUNT = 0xf,
  PW_BLEND = 0x20,
  PW_NO_FOCUS_BORDER = 0x40,
  PW_EXTRA_2 = 0x80,
  PW_LONG_SCRIPT = 0x100,
  PW_CANT_SELECT = 0x200,
  PW_INK = 0x400,
  PW_ALT_ID = 0x800,
  PW_TOOLTIP = 0x1000,
  PW_SHADOW_OFFSET = 0x2000,
  PW_BORDER_WIDTH = 0x4000,
  PW_PROPERTIES = 0x8000,
};

// Longest script that fits the two-byte string field (with its NUL).
enum : size_t { SHORT_SCRIPT_MAX = 65534 };

// Reads a counted string into an owned buffer.
static int readtext(std::unique_ptr<char[]> &text, uint8_t field,
                    DzStream *stream) {
  char *t = nullptr;
  int status = io_read_cstring(t, field, stream);
  text.reset(t);
  return status;
}

static int countbits(uint32_t bits) {
  int n = 0;
  for (; bits != 0; bits &= bits - 1)
    n++;
  return n;
}

// The empty-named set, made first in the list when the object has none.
static DzPropertySet *defaultset(DzPropertySet *&props) {
  for (DzPropertySet *v = props; v != nullptr; v = v->next)
    if (v->getname().len == 0)
      return v;
  DzPropertySet *v = new DzPropertySet(DzSlice("", 0));
  v->next = props;
  props = v;
  return v;
}

DzIOStatus DzObject::load(DzStream *stream, const char *version) {
  // Whatever script was read, on every way out.
  struct Noted {
    DzObject *object;
    ~Noted() { object->notepending(); }
  } noted{this};
  DzRecordReader r(stream);
  r.readuint32(id).readcstring(name, 2).readuint32(flags);
  if (r.ok() && (flags & F_FONT))
    loadfont(r, version);
  if (r.ok() && (flags & F_SCRIPT))
    r.readcstring(script, 2);
  DzIOStatus st = loadcolors(r);
  if (st == IO_NORMAL)
    st = loadpatterns(r, version);
  if (st != IO_NORMAL)
    return st;
  // a script without text is no script
  if (script == nullptr)
    flags &= ~F_SCRIPT;
  else if (script[0] == '\0') {
    script.reset();
    flags &= ~F_SCRIPT;
  }
  return IO_NORMAL;
}

// The font: an index into the stack's font table, or in files up to 1.3
// the font itself, added to the table.
void DzObject::loadfont(DzRecordReader &r, const char *version) {
  if (strcmp(version, "1.3") > 0) {
    r.readuint16(fontindex).readuint16(textheight);
    return;
  }
  std::unique_ptr<char[]> fontname;
  uint16_t size = 0, style = 0;
  r.readcstring(fontname, 2)
      .readuint16(textheight)
      .readuint16(size)
      .readuint16(style);
  DzStack *stack = getstack();
  if (r.ok() && stack != nullptr)
    fontindex = stack->addfont(
        fontname != nullptr ? fontname.get() : Dzdefaultfontname, size, style);
}

// The colour slots the mask's low byte names, with their names; an image's
// colours are its palette (up to 256), beyond the slots.
DzIOStatus DzObject::loadcolors(DzRecordReader &r) {
  uint16_t mask = 0, count = 0;
  r.readuint16(mask).readuint16(count);
  if (!r.ok())
    return r.status();
  if (count != countbits(mask & 0xff) &&
      !controlkinds_can(this, KC_COLOR_PALETTE))
    return IO_ERROR;
  colors.reset();
  colornames.reset();
  colormask = 0;
  ncolors = 0;
  if (count != 0) {
    std::unique_ptr<DzColor[]> c(new DzColor[count]);
    std::unique_ptr<std::unique_ptr<char[]>[]> n(
        new std::unique_ptr<char[]>[count]);
    for (uint16_t i = 0; i < count && r.ok(); i++) {
      r.readuint16(c[i].red)
          .readuint16(c[i].green)
          .readuint16(c[i].blue)
          .readcstring(n[i], 2);
      c[i].pixel = i;
      c[i].flags = DZ_COLOR_RGB;
    }
    if (!r.ok())
      return r.status();
    colors = std::move(c);
    colornames = std::move(n);
    ncolors = count;
  }
  colormask = mask;
  return IO_NORMAL;
}

// The word of what follows, the pattern ids of the slots the mask's high
// byte names (their pixmaps come when drawn), the rect, and the parts the
// word announces. A failure here keeps the colours but no patterns.
DzIOStatus DzObject::loadpatterns(DzRecordReader &r, const char *version) {
  uint16_t word = 0;
  if (!r.readuint16(word).ok())
    return r.status();
  uint16_t npat = word & PW_COUNT;
  if (npat != countbits(colormask >> 8)) {
    colormask &= 0xff;
    return IO_ERROR;
  }
  patternids.reset();
  patternpixmaps.reset();
  npatterns = 0;
  if (npat != 0) {
    std::unique_ptr<uint32_t[]> ids(new uint32_t[npat]);
    for (uint16_t i = 0; i < npat; i++)
      r.readuint32(ids[i]);
    if (!r.ok()) {
      colormask &= 0xff;
      return r.status();
    }
    patternids = std::move(ids);
    patternpixmaps.reset(new void *[npat]());
    npatterns = npat;
  }
  r.readint16(rect.x)
      .readint16(rect.y)
      .readuint16(rect.width)
      .readuint16(rect.height);
  if (r.ok() && (word & PW_PROPERTIES))
    loadcurrentset(r);
  return loadannounced(r, word, version);
}

// The custom properties of the empty-named set, which becomes the current
// set.
void DzObject::loadcurrentset(DzRecordReader &r) {
  DzPropertySet *set = defaultset(props);
  if (set != props) {
    DzPropertySet **link = &props;
    while (*link != set)
      link = &(*link)->next;
    *link = set->next;
    set->next = props;
    props = set;
  }
  r.read([set](DzStream *s) { return set->load(s); });
}

// The parts of the record its word announces: border width, shadow,
// tooltip, alternate id, ink, flags, a long script, and from 2.7 on the
// blend level.
DzIOStatus DzObject::loadannounced(DzRecordReader &r, uint16_t word,
                                   const char *version) {
  if (word & PW_BORDER_WIDTH)
    r.readuint8(borderwidth);
  if (word & PW_SHADOW_OFFSET)
    r.readint8(shadowoffset);
  if (word & PW_TOOLTIP)
    r.readcstring(tooltip, 2);
  if (word & PW_ALT_ID)
    r.readuint16(altid);
  if (word & PW_INK)
    r.readuint8(ink);
  if (!r.ok())
    return r.status();
  if (word & PW_CANT_SELECT)
    extraflags |= EF_CANT_SELECT;
  if (word & PW_NO_FOCUS_BORDER)
    extraflags |= EF_NO_FOCUS_BORDER;
  if (word & PW_LONG_SCRIPT) {
    if (!r.readcstring(script, 4).ok())
      return r.status();
    flags |= F_SCRIPT;
  }
  if (strcmp(version, "2.7") >= 0) {
    uint8_t reserved = 0;
    if (word & PW_BLEND)
      r.readuint8(blendlevel);
    r.readuint8(reserved);
    if (!r.ok())
      return r.status();
  }
  return IO_NORMAL;
}

DzIOStatus DzObject::save(DzStream *stream) {
  DzRecordWriter w(stream);
  size_t scriptlen = script != nullptr ? strlen(script.get()) : 0;
  bool longscript = (flags & F_SCRIPT) && scriptlen > SHORT_SCRIPT_MAX;
  uint32_t written = longscript ? flags & ~F_SCRIPT : flags;
  // a font whose name the stack's table cannot write fails here, where the
  // object is known
  DzStack *stack = getstack();
  if ((flags & F_FONT) && stack != nullptr && !stack->fontfits(fontindex))
    return IO_ERROR;
  w.writeuint32(id).writecstring(name.get(), 2).writeuint32(written);
  if (flags & F_FONT)
    w.writeuint16(fontindex).writeuint16(textheight);
  if (written & F_SCRIPT)
    w.writecstring(script.get(), 2);
  w.writeuint16(colormask).writeuint16(ncolors);
  for (uint16_t i = 0; i < ncolors; i++)
    w.writeuint16(colors[i].red)
        .writeuint16(colors[i].green)
        .writeuint16(colors[i].blue)
        .writecstring(colornames[i].get(), 2);

  bool newformat = Dzstackfileversion >= 2700;
  uint16_t word = npatterns & PW_COUNT;
  if (props != nullptr)
    word |= PW_PROPERTIES;
  if (borderwidth != 2)
    word |= PW_BORDER_WIDTH;
  if (shadowoffset != 4)
    word |= PW_SHADOW_OFFSET;
  if (tooltip != nullptr)
    word |= PW_TOOLTIP;
  if (altid != 0)
    word |= PW_ALT_ID;
  // Formats before 2.7 know the inks up to 24, and an image's blend ink in
  // its older form (bit 7 set), which stays.
  uint8_t inkwritten = !newformat && ink > 24 && !(ink & 0x80) ? 3 : ink;
  if (inkwritten != 3)
    word |= PW_INK;
  if (extraflags & EF_CANT_SELECT)
    word |= PW_CANT_SELECT;
  if (longscript)
    word |= PW_LONG_SCRIPT;
  if (extraflags & 0x2)
    word |= PW_EXTRA_2;
  if (extraflags & EF_NO_FOCUS_BORDER)
    word |= PW_NO_FOCUS_BORDER;
  if (newformat && blendlevel != 100)
    word |= PW_BLEND;
  w.writeuint16(word);
  for (uint16_t i = 0; i < npatterns; i++)
    w.writeuint32(patternids[i]);

  // a saved rect never includes the focus border
  DzRect r = rect;
  if (opened != 0) {
    int16_t fb = (int16_t)focusborder();
    r.x = (int16_t)(r.x + fb);
    r.y = (int16_t)(r.y + fb);
    r.width = (uint16_t)(r.width > 2 * fb ? r.width - 2 * fb : 1);
    r.height = (uint16_t)(r.height > 2 * fb ? r.height - 2 * fb : 1);
  }
  w.writeint16(r.x).writeint16(r.y).writeuint16(r.width).writeuint16(r.height);

  if (word & PW_PROPERTIES) {
    DzPropertySet *set = props;
    while (set != nullptr && set->getname().len != 0)
      set = set->next;
    if (set != nullptr)
      w.write([set](DzStream *s) { return set->save(s); });
    else
      w.writeuint32(0);  // an empty set
  }
  if (word & PW_BORDER_WIDTH)
    w.writeuint8(borderwidth);
  if (word & PW_SHADOW_OFFSET)
    w.writeint8(shadowoffset);
  if (word & PW_TOOLTIP)
    w.writecstring(tooltip.get(), 2);
  if (word & PW_ALT_ID)
    w.writeuint16(altid);
  if (word & PW_INK)
    w.writeuint8(inkwritten);
  if (longscript)
    w.writecstring(script.get(), 4);
  if (!newformat)
    return w.status();
  if (word & PW_BLEND)
    w.writeuint8(blendlevel);
  return w.writeuint8(0).status();  // reserved
}

DzIOStatus DzObject::loadpropsets(DzStream *stream) {
  for (;;) {
    uint8_t tag = 0;
    int status = io_read_uint8(tag, stream);
    if (status != IO_NORMAL)
      return (DzIOStatus)status;
    if (tag != TAG_PROPERTY_SET) {
      sys_unreadbyte(stream, tag);
      return IO_NORMAL;
    }
    std::unique_ptr<char[]> setname;
    if ((status = readtext(setname, 2, stream)) != IO_NORMAL)
      return (DzIOStatus)status;
    DzSlice n = DzSlice::fromcstr(setname.get());
    defaultset(props);
    DzPropertySet **tail = &props;
    while (*tail != nullptr)
      tail = &(*tail)->next;
    DzPropertySet *set = new DzPropertySet(n);
    *tail = set;
    if ((status = set->load(stream)) != IO_NORMAL)
      return (DzIOStatus)status;
  }
}

DzIOStatus DzObject::savepropsets(DzStream *stream) {
  for (DzPropertySet *set = props; set != nullptr; set = set->next) {
    if (set->getname().len == 0)
      continue;
    std::string n(set->getname().ptr, set->getname().len);
    // a name cut at a NUL would read back as another set
    if (n.find('\0') != std::string::npos)
      return IO_ERROR;
    int status;
    if ((status = io_write_uint8(TAG_PROPERTY_SET, stream)) != IO_NORMAL ||
        (status = io_write_cstring(n.c_str(), 2, stream)) != IO_NORMAL ||
        (status = set->save(stream)) != IO_NORMAL)
      return (DzIOStatus)status;
  }
  return IO_NORMAL;
}

DzIOStatus DzObject::loadrecord(DzStream *stream, const char *version) {
  DzIOStatus status = load(stream, version);
  return status != IO_NORMAL ? status : loadpropsets(stream);
}

// A class without a record of its own cannot be written: its tag and
// fields would be missing and the file unreadable.
DzIOStatus DzObject::saverecord(DzStream *stream) {
  if (Dzresultvar != nullptr) {
    std::string why = std::string("can't save a ") + gettypestring() + " yet";
    Dzresultvar->setstring(DzSlice(why.data(), (uint32_t)why.size()));
  }
  return IO_ERROR;
}
