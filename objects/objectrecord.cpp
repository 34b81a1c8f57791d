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
#include "interpreter/streamio.h"
#include "interpreter/variable.h"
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
  int status;
  if ((status = io_read_uint32(id, stream)) != IO_NORMAL ||
      (status = readtext(name, 2, stream)) != IO_NORMAL ||
      (status = io_read_uint32(flags, stream)) != IO_NORMAL)
    return (DzIOStatus)status;
  if (flags & F_FONT) {
    if (strcmp(version, "1.3") > 0) {
      if ((status = io_read_uint16(fontindex, stream)) != IO_NORMAL ||
          (status = io_read_uint16(textheight, stream)) != IO_NORMAL)
        return (DzIOStatus)status;
    } else {
      std::unique_ptr<char[]> fontname;
      uint16_t size = 0, style = 0;
      if ((status = readtext(fontname, 2, stream)) != IO_NORMAL ||
          (status = io_read_uint16(textheight, stream)) != IO_NORMAL ||
          (status = io_read_uint16(size, stream)) != IO_NORMAL ||
          (status = io_read_uint16(style, stream)) != IO_NORMAL)
        return (DzIOStatus)status;
      DzStack *stack = getstack();
      if (stack != nullptr)
        fontindex = stack->addfont(fontname != nullptr ? fontname.get()
                                                       : Dzdefaultfontname,
                                   size, style);
    }
  }
  if ((flags & F_SCRIPT) && (status = readtext(script, 2, stream)) != IO_NORMAL)
    return (DzIOStatus)status;

  uint16_t mask = 0, count = 0;
  if ((status = io_read_uint16(mask, stream)) != IO_NORMAL ||
      (status = io_read_uint16(count, stream)) != IO_NORMAL)
    return (DzIOStatus)status;
  if (count != countbits(mask & 0xff))
    return IO_ERROR;
  colors.reset();
  colornames.reset();
  colormask = 0;
  ncolors = 0;
  if (count != 0) {
    std::unique_ptr<DzColor[]> c(new DzColor[count]);
    std::unique_ptr<std::unique_ptr<char[]>[]> n(
        new std::unique_ptr<char[]>[count]);
    for (uint16_t i = 0; i < count; i++) {
      if ((status = io_read_uint16(c[i].red, stream)) != IO_NORMAL ||
          (status = io_read_uint16(c[i].green, stream)) != IO_NORMAL ||
          (status = io_read_uint16(c[i].blue, stream)) != IO_NORMAL ||
          (status = readtext(n[i], 2, stream)) != IO_NORMAL)
        return (DzIOStatus)status;
      c[i].pixel = i;
      c[i].flags = DZ_COLOR_RGB;
    }
    colors = std::move(c);
    colornames = std::move(n);
    ncolors = count;
  }
  colormask = mask;

  uint16_t word = 0;
  if ((status = io_read_uint16(word, stream)) != IO_NORMAL)
    return (DzIOStatus)status;
  uint16_t npat = word & PW_COUNT;
  if (npat != countbits(mask >> 8)) {
    colormask &= 0xff;
    return IO_ERROR;
  }
  patternids.reset();
  patternpixmaps.reset();
  npatterns = 0;
  if (npat != 0) {
    std::unique_ptr<uint32_t[]> ids(new uint32_t[npat]);
    for (uint16_t i = 0; i < npat; i++)
      if ((status = io_read_uint32(ids[i], stream)) != IO_NORMAL) {
        colormask &= 0xff;
        return (DzIOStatus)status;
      }
    patternids = std::move(ids);
    patternpixmaps.reset(new void *[npat]());
    npatterns = npat;
  }

  if ((status = io_read_int16(rect.x, stream)) != IO_NORMAL ||
      (status = io_read_int16(rect.y, stream)) != IO_NORMAL ||
      (status = io_read_uint16(rect.width, stream)) != IO_NORMAL ||
      (status = io_read_uint16(rect.height, stream)) != IO_NORMAL)
    return (DzIOStatus)status;

  if (word & PW_PROPERTIES) {
    DzPropertySet *set = defaultset(props);
    // the empty set is the current one after loading
    if (set != props) {
      DzPropertySet **link = &props;
      while (*link != set)
        link = &(*link)->next;
      *link = set->next;
      set->next = props;
      props = set;
    }
    if ((status = set->load(stream)) != IO_NORMAL)
      return (DzIOStatus)status;
  }
  if ((word & PW_BORDER_WIDTH) &&
      (status = io_read_uint8(borderwidth, stream)) != IO_NORMAL)
    return (DzIOStatus)status;
  if ((word & PW_SHADOW_OFFSET) &&
      (status = io_read_int8(shadowoffset, stream)) != IO_NORMAL)
    return (DzIOStatus)status;
  if ((word & PW_TOOLTIP) &&
      (status = readtext(tooltip, 2, stream)) != IO_NORMAL)
    return (DzIOStatus)status;
  if ((word & PW_ALT_ID) &&
      (status = io_read_uint16(altid, stream)) != IO_NORMAL)
    return (DzIOStatus)status;
  if ((word & PW_INK) && (status = io_read_uint8(ink, stream)) != IO_NORMAL)
    return (DzIOStatus)status;
  if (word & PW_CANT_SELECT)
    extraflags |= EF_CANT_SELECT;
  if (word & PW_NO_FOCUS_BORDER)
    extraflags |= EF_NO_FOCUS_BORDER;
  if (word & PW_LONG_SCRIPT) {
    if ((status = readtext(script, 4, stream)) != IO_NORMAL)
      return (DzIOStatus)status;
    flags |= F_SCRIPT;
  }
  if (strcmp(version, "2.7") >= 0) {
    if ((word & PW_BLEND) &&
        (status = io_read_uint8(blendlevel, stream)) != IO_NORMAL)
      return (DzIOStatus)status;
    uint8_t reserved = 0;
    if ((status = io_read_uint8(reserved, stream)) != IO_NORMAL)
      return (DzIOStatus)status;
  }
  // a script without text is no script
  if (script == nullptr)
    flags &= ~F_SCRIPT;
  else if (script[0] == '\0') {
    script.reset();
    flags &= ~F_SCRIPT;
  }
  return IO_NORMAL;
}

DzIOStatus DzObject::save(DzStream *stream) {
  int status;
  size_t scriptlen = script != nullptr ? strlen(script.get()) : 0;
  bool longscript = (flags & F_SCRIPT) && scriptlen > SHORT_SCRIPT_MAX;
  uint32_t written = longscript ? flags & ~F_SCRIPT : flags;
  if ((status = io_write_uint32(id, stream)) != IO_NORMAL ||
      (status = io_write_cstring(name.get(), 2, stream)) != IO_NORMAL ||
      (status = io_write_uint32(written, stream)) != IO_NORMAL)
    return (DzIOStatus)status;
  if ((flags & F_FONT) &&
      ((status = io_write_uint16(fontindex, stream)) != IO_NORMAL ||
       (status = io_write_uint16(textheight, stream)) != IO_NORMAL))
    return (DzIOStatus)status;
  if ((written & F_SCRIPT) &&
      (status = io_write_cstring(script.get(), 2, stream)) != IO_NORMAL)
    return (DzIOStatus)status;
  if ((status = io_write_uint16(colormask, stream)) != IO_NORMAL ||
      (status = io_write_uint16(ncolors, stream)) != IO_NORMAL)
    return (DzIOStatus)status;
  for (uint16_t i = 0; i < ncolors; i++)
    if ((status = io_write_uint16(colors[i].red, stream)) != IO_NORMAL ||
        (status = io_write_uint16(colors[i].green, stream)) != IO_NORMAL ||
        (status = io_write_uint16(colors[i].blue, stream)) != IO_NORMAL ||
        (status = io_write_cstring(colornames[i].get(), 2, stream)) !=
            IO_NORMAL)
      return (DzIOStatus)status;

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
  uint8_t inkwritten = !newformat && ink > 24 ? 3 : ink;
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
  if ((status = io_write_uint16(word, stream)) != IO_NORMAL)
    return (DzIOStatus)status;
  for (uint16_t i = 0; i < npatterns; i++)
    if ((status = io_write_uint32(patternids[i], stream)) != IO_NORMAL)
      return (DzIOStatus)status;

  // a saved rect never includes the focus border
  DzRect r = rect;
  if (opened != 0) {
    int16_t fb = (int16_t)focusborder();
    r.x = (int16_t)(r.x + fb);
    r.y = (int16_t)(r.y + fb);
    r.width = (uint16_t)(r.width > 2 * fb ? r.width - 2 * fb : 1);
    r.height = (uint16_t)(r.height > 2 * fb ? r.height - 2 * fb : 1);
  }
  if ((status = io_write_int16(r.x, stream)) != IO_NORMAL ||
      (status = io_write_int16(r.y, stream)) != IO_NORMAL ||
      (status = io_write_uint16(r.width, stream)) != IO_NORMAL ||
      (status = io_write_uint16(r.height, stream)) != IO_NORMAL)
    return (DzIOStatus)status;

  if (word & PW_PROPERTIES) {
    DzPropertySet *set = props;
    while (set != nullptr && set->getname().len != 0)
      set = set->next;
    if (set != nullptr)
      status = set->save(stream);
    else
      status = io_write_uint32(0, stream);  // an empty set
    if (status != IO_NORMAL)
      return (DzIOStatus)status;
  }
  if ((word & PW_BORDER_WIDTH) &&
      (status = io_write_uint8(borderwidth, stream)) != IO_NORMAL)
    return (DzIOStatus)status;
  if ((word & PW_SHADOW_OFFSET) &&
      (status = io_write_int8(shadowoffset, stream)) != IO_NORMAL)
    return (DzIOStatus)status;
  if ((word & PW_TOOLTIP) &&
      (status = io_write_cstring(tooltip.get(), 2, stream)) != IO_NORMAL)
    return (DzIOStatus)status;
  if ((word & PW_ALT_ID) &&
      (status = io_write_uint16(altid, stream)) != IO_NORMAL)
    return (DzIOStatus)status;
  if ((word & PW_INK) &&
      (status = io_write_uint8(inkwritten, stream)) != IO_NORMAL)
    return (DzIOStatus)status;
  if (longscript &&
      (status = io_write_cstring(script.get(), 4, stream)) != IO_NORMAL)
    return (DzIOStatus)status;
  if (!newformat)
    return IO_NORMAL;
  if ((word & PW_BLEND) &&
      (status = io_write_uint8(blendlevel, stream)) != IO_NORMAL)
    return (DzIOStatus)status;
  return (DzIOStatus)io_write_uint8(0, stream);  // reserved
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
