// The stack's record of a stack file and the records that belong to it:
// the stack's own fields after the object part (key seed and key of a
// protected stack, icon, label, decorations, size limits, externals, font
// table, stackFiles, menu bar, link attributes, property sets), then its
// cards, controls and clips, and for a main stack its substacks.
//
// Strings of a protected stack are scrambled with its key while its
// records are read or written (Dziostackkey); the key is put back as it
// was on every way out, so a failure never leaves a stale key installed.
#include <cstring>
#include <memory>
#include <string>

#include "interpreter/globalprops.h"
#include "interpreter/recordio.h"
#include "interpreter/scrambler.h"
#include "interpreter/streamio.h"
#include "objects/card.h"
#include "objects/controlkinds.h"
#include "objects/dispatch.h"
#include "objects/stack.h"
#include "objects/stacktags.h"
#include "platform/streams.h"

// Length of a scrambled key seed: nine letters and a trailing "0".
enum : size_t { SEED_PLAIN = 9, SEED_STORED = 10 };

namespace {

// Puts the current stack key back when it goes out of scope.
class KeyScope {
public:
  KeyScope() : saved(Dziostackkey) {}
  ~KeyScope() { Dziostackkey = saved; }
  KeyScope(const KeyScope &) = delete;
  KeyScope &operator=(const KeyScope &) = delete;

private:
  const char *saved;
};

int readtext(char *&text, DzStream *stream) {
  delete[] text;
  text = nullptr;
  return io_read_cstring(text, 2, stream);
}

}  // namespace

DzLinkAtts::~DzLinkAtts() {
  for (char *n : colornames)
    delete[] n;
}

// ---- Reading -------------------------------------------------------------

DzIOStatus DzStack::load(DzStream *stream, const char *version, uint8_t tag) {
  KeyScope keyscope;
  DzIOStatus status = loadfields(stream, version, tag);
  if (status != IO_NORMAL)
    return status;
  return loadchildren(stream, version);
}

// The stack's record up to and including its property sets.
DzIOStatus DzStack::loadfields(DzStream *stream, const char *version,
                               uint8_t tag) {
  DzIOStatus status = loadkey(stream, version, tag);
  if (status != IO_NORMAL)
    return status;
  if (strcmp(version, "2.7") < 0)
    flags |= F_STACK_OLD_FORMAT;
  if (Dziocharsetmap)
    state |= CS_STACK_CHARSET_ISO;
  DzRecordReader r(stream);
  loadwindowfields(r, version);
  if (!r.readcstring(externals, 2).ok())
    return r.status();
  if (strcmp(version, "1.3") > 0 && !loadfonttable(r, stream))
    return r.status();
  if (flags & F_STACK_HAS_STACKFILES) {
    std::unique_ptr<char[]> text;
    if (!r.readcstring(text, 2).ok())
      return r.status();
    setstackfiles(DzSlice::fromcstr(text.get()));
  }
  if (flags & F_STACK_HAS_MENUBAR)
    r.readcstring(menubar, 2);
  if (r.ok() && (flags & F_STACK_LINK_ATTS))
    loadlinkatts(r);
  return r.read([this](DzStream *s) { return loadpropsets(s); }).status();
}

// The key seed and the key, with the object part: a protected stack has
// them first and its strings scrambled with the key from there on; another
// stack has them after the object part and is unlocked without a key.
DzIOStatus DzStack::loadkey(DzStream *stream, const char *version,
                            uint8_t tag) {
  int status;
  uint32_t seedlength = 0;
  if (tag == TAG_PROTECTED_STACK) {
    bool charsetmap = Dziocharsetmap;
    Dziocharsetmap = false;
    status = loadseedandkey(stream, seedlength);
    Dziocharsetmap = charsetmap;
    if (status != IO_NORMAL)
      return (DzIOStatus)status;
    Dziostackkey = password;
    if ((status = DzObject::load(stream, version)) != IO_NORMAL)
      return (DzIOStatus)status;
    state &= ~CS_STACK_UNLOCKED;
  } else {
    if ((status = DzObject::load(stream, version)) != IO_NORMAL ||
        (status = loadseedandkey(stream, seedlength)) != IO_NORMAL)
      return (DzIOStatus)status;
    if (password != nullptr && *password == '\0') {
      delete[] password;
      password = nullptr;
    }
    if (password == nullptr)
      state |= CS_STACK_UNLOCKED;
    else
      state &= ~CS_STACK_UNLOCKED;
  }
  // the seed's terminator is the file's byte: make it a NUL
  if (passwordseed != nullptr)
    passwordseed[seedlength] = '\0';
  if (seedlength == SEED_STORED) {
    passwordseed[SEED_PLAIN] = '\0';
    cipher_unscramble(passwordseed, DZ_CIPHER_SEED_KEY, SEED_STORED);
  }
  return IO_NORMAL;
}

// The key seed (its length out) and the key, replacing the old ones.
DzIOStatus DzStack::loadseedandkey(DzStream *stream, uint32_t &seedlength) {
  delete[] passwordseed;
  passwordseed = nullptr;
  int status = io_read_string(passwordseed, seedlength, false, 2, stream);
  if (status == IO_NORMAL)
    status = readtext(password, stream);
  return (DzIOStatus)status;
}

// The icon, label, decorations and size limits of the stack's window, as
// far as the version and the flags have them; the flags the version does
// not know are cleared.
void DzStack::loadwindowfields(DzRecordReader &r, const char *version) {
  r.readuint32(iconid);
  if (strcmp(version, "1.0") <= 0) {
    flags &= ~(F_STACK_HAS_LABEL | F_STACK_DECORATIONS);
  } else {
    if (flags & F_STACK_HAS_LABEL)
      r.readcstring(label, 2);
    if (flags & F_STACK_DECORATIONS) {
      r.readuint16(decorations);
      if (r.ok() && !(decorations & WD_NUMBER) && (decorations & WD_SHAPE))
        r.readuint32(shapeid);
    }
  }
  if (strcmp(version, "2.3") < 0)
    flags &= ~(F_STACK_FORMAT_FOR_PRINTING | F_3D | F_STACK_OLD_FORMAT |
               F_STACK_LINK_ATTS);
  if (flags & F_STACK_RESIZABLE) {
    r.readuint16(minwidth)
        .readuint16(minheight)
        .readuint16(maxwidth)
        .readuint16(maxheight);
    if (r.ok() && maxwidth == 1280 && maxheight == 1024)
      maxwidth = maxheight = 65535;
  }
}

// The font table: false (the reader failed) on a read error or a count
// the rest of the stream cannot hold.
bool DzStack::loadfonttable(DzRecordReader &r, DzStream *stream) {
  uint16_t count = 0;
  if (!r.readuint16(count).ok())
    return false;
  // each entry takes at least its size, its style and a length field
  uint64_t left = 0;
  if (sys_remaining(stream, &left) && count > left / 6) {
    r.fail();
    return false;
  }
  freefonts();
  if (count == 0)
    return true;
  fonts = new DzFontEntry[count];
  for (; nfonts < count; nfonts++) {
    DzFontEntry &e = fonts[nfonts];
    if (!r.readuint16(e.size).readuint16(e.style).readcstring(e.name, 2).ok())
      return false;
    if (e.name == nullptr) {
      e.name = new char[1];
      e.name[0] = '\0';
    }
  }
  return true;
}

// The colours, colour names and underlining of links.
void DzStack::loadlinkatts(DzRecordReader &r) {
  delete linkatts;
  linkatts = new DzLinkAtts;
  for (int i = 0; i < 3; i++) {
    DzColor &c = linkatts->colors[i];
    r.readuint16(c.red).readuint16(c.green).readuint16(c.blue).readcstring(
        linkatts->colornames[i], 2);
    c.flags = DZ_COLOR_RGB;
  }
  r.readuint8(linkatts->underline);
}

// The records of cards, controls and clips that follow the stack's own.
DzIOStatus DzStack::loadchildren(DzStream *stream, const char *version) {
  for (;;) {
    uint8_t tag = 0;
    int status = io_read_uint8(tag, stream);
    if (status != IO_NORMAL)
      return (DzIOStatus)status;
    if (tag == TAG_CARD) {
      DzCard *card = new DzCard;
      card->setparent(this);
      if ((status = card->load(stream, version)) != IO_NORMAL) {
        delete card;
        return (DzIOStatus)status;
      }
      linkcard(card);
      continue;
    }
    // The kinds' records; a tag of no registered kind (a kind not built
    // yet, or no kind at all) ends the stack's records.
    const DzControlKind *row = Dzcontrolkinds.bytag(tag);
    if (row == nullptr) {
      sys_unreadbyte(stream, tag);
      return IO_NORMAL;
    }
    DzObject *obj = row->make();
    obj->setparent(this);
    if ((status = obj->loadrecord(stream, version)) != IO_NORMAL) {
      delete obj;
      return (DzIOStatus)status;
    }
    obj->appendto(ring(row->list));
    object_refsmoved();
    object_controlsmoved();
  }
}

DzIOStatus DzStack::loadsubstacks(DzStream *stream, const char *version) {
  KeyScope keyscope;
  if (strcmp(version, "1.0") > 0)
    Dziostackkey = password;
  for (;;) {
    uint8_t tag = 0;
    int status = io_read_uint8(tag, stream);
    if (status != IO_NORMAL)
      return (DzIOStatus)status;
    if (tag != TAG_STACK && tag != TAG_PROTECTED_STACK) {
      sys_unreadbyte(stream, tag);
      return IO_NORMAL;
    }
    DzStack *sub = new DzStack;
    sub->setparent(this);
    if ((status = sub->load(stream, version, tag)) != IO_NORMAL) {
      delete sub;
      return (DzIOStatus)status;
    }
    addsubstack(sub);
  }
}

// ---- Writing -------------------------------------------------------------

DzIOStatus DzStack::save(DzStream *stream) {
  KeyScope keyscope;
  DzIOStatus status = savefields(stream);
  if (status != IO_NORMAL) {
    dispatch_notesavefailure(this);
    return status;
  }
  int s;
  if (cards != nullptr) {
    DzCard *card = cards;
    do {
      if ((s = card->save(stream)) != IO_NORMAL) {
        dispatch_notesavefailure(card);
        return (DzIOStatus)s;
      }
      card = card->nextcard();
    } while (card != cards);
  }
  for (DzObject *list : {controls, aclips, vclips}) {
    if (list == nullptr)
      continue;
    DzObject *obj = list;
    do {
      if ((s = obj->saverecord(stream)) != IO_NORMAL) {
        dispatch_notesavefailure(obj);
        return (DzIOStatus)s;
      }
      obj = static_cast<DzObject *>(obj->getnext());
    } while (obj != list);
  }
  if (substacks != nullptr) {
    DzStack *sub = substacks;
    do {
      if ((s = sub->save(stream)) != IO_NORMAL)
        return (DzIOStatus)s;
      sub = sub->nextstack();
    } while (sub != substacks);
  }
  return IO_NORMAL;
}

// The tag, the object part and the stack's own fields up to its property
// sets; the key of a protected stack is left installed for what follows.
DzIOStatus DzStack::savefields(DzStream *stream) {
  int status;
  bool newformat = Dzstackfileversion >= 2700;
  setflag(linkatts != nullptr, F_STACK_LINK_ATTS);
  setflag(label != nullptr, F_STACK_HAS_LABEL);
  setflag(menubar != nullptr, F_STACK_HAS_MENUBAR);
  setflag(nstackfiles != 0, F_STACK_HAS_STACKFILES);
  uint32_t oldflags = flags;
  if (!newformat) {
    flags &= ~F_STACK_NEW_FORMAT_ONLY;
    oldflags = flags;
    flags |= F_STACK_OLD_FORMAT;
  }
  if (password != nullptr) {
    if ((status = io_write_uint8(TAG_PROTECTED_STACK, stream)) != IO_NORMAL) {
      flags = oldflags;
      return (DzIOStatus)status;
    }
    size_t seedlength = passwordseed != nullptr ? strlen(passwordseed) : 0;
    if (seedlength == SEED_PLAIN) {
      std::unique_ptr<char[]> scrambled(cipher_scramble(
          DzSlice(passwordseed, SEED_PLAIN), DZ_CIPHER_SEED_KEY));
      scrambled[SEED_PLAIN] = '0';
      status = io_write_string(scrambled.get(), SEED_STORED, false, 2, stream);
    } else {
      status = io_write_cstring(passwordseed, 2, stream);
    }
    if (status == IO_NORMAL)
      status = io_write_cstring(password, 2, stream);
    if (status == IO_NORMAL) {
      Dziostackkey = password;
      status = DzObject::save(stream);
    }
  } else {
    status = io_write_uint8(TAG_STACK, stream);
    if (status == IO_NORMAL)
      status = DzObject::save(stream);
    if (status == IO_NORMAL)
      status = io_write_cstring(nullptr, 2, stream);
    if (status == IO_NORMAL)
      status = io_write_cstring(nullptr, 2, stream);
  }
  flags = oldflags;
  if (status != IO_NORMAL)
    return (DzIOStatus)status;

  DzRecordWriter w(stream);
  w.writeuint32(iconid);
  if (flags & F_STACK_HAS_LABEL)
    w.writecstring(label, 2);
  if (flags & F_STACK_DECORATIONS) {
    w.writeuint16(decorations);
    if (!(decorations & WD_NUMBER) && (decorations & WD_SHAPE))
      w.writeuint32(shapeid);
  }
  if (flags & F_STACK_RESIZABLE)
    w.writeuint16(minwidth)
        .writeuint16(minheight)
        .writeuint16(maxwidth)
        .writeuint16(maxheight);
  // The table only grows: an entry whose name does not fit may have no
  // user left, and goes out empty. A user left fails the save in its own
  // record, which names it.
  w.writecstring(externals, 2).writeuint16(nfonts);
  for (uint16_t i = 0; i < nfonts; i++)
    w.writeuint16(fonts[i].size)
        .writeuint16(fonts[i].style)
        .writecstring(fontfits(i) ? fonts[i].name : "", 2);
  if (flags & F_STACK_HAS_STACKFILES)
    w.writecstring(stackfilestext().c_str(), 2);
  if (flags & F_STACK_HAS_MENUBAR)
    w.writecstring(menubar, 2);
  if (linkatts != nullptr) {
    for (int i = 0; i < 3; i++) {
      const DzColor &c = linkatts->colors[i];
      w.writeuint16(c.red)
          .writeuint16(c.green)
          .writeuint16(c.blue)
          .writecstring(linkatts->colornames[i], 2);
    }
    w.writeuint8(linkatts->underline);
  }
  return w.write([this](DzStream *s) { return savepropsets(s); }).status();
}
