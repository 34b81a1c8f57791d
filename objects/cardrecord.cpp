// The stack-file record of a card: tag 4, the object part, the named
// property sets, then one reference record (tag 7 and a control id) per
// control on the card, bottom layer first.
#include <cstring>

#include "interpreter/globalprops.h"
#include "interpreter/recordio.h"
#include "interpreter/streamio.h"
#include "objects/card.h"
#include "objects/stacktags.h"
#include "platform/streams.h"

// Starts at the object part: the card's tag, which save writes first, must already have been read
// from the stream. A failing step returns its status at once and leaves the card filled up to that
// point.
DzIOStatus DzCard::load(DzStream *stream, const char *version) {
  DzIOStatus status = DzObject::load(stream, version);
  if (status != IO_NORMAL)
    return status;
  if (strcmp(version, "2.7") < 0) {
    ink = 3;
    flags |= F_OPAQUE;
  }
  rect.y = 0;
  if ((status = loadpropsets(stream)) != IO_NORMAL)
    return status;
  for (;;) {
    uint8_t tag = 0;
    int s = io_read_uint8(tag, stream);
    if (s != IO_NORMAL)
      return (DzIOStatus)s;
    if (tag != TAG_CONTROL_REF) {
      // A tag of another kind is the normal end of the list. It belongs to whatever follows this
      // card, so it goes back into the stream for the caller to read.
      sys_unreadbyte(stream, tag);
      return IO_NORMAL;
    }
    uint32_t controlid = 0;
    if ((s = io_read_uint32(controlid, stream)) != IO_NORMAL)
      return (DzIOStatus)s;
    DzControlRef *ref = new DzControlRef;
    ref->setid(controlid);
    ref->setcard(this);
    ref->appendto(controls);
    refstamp = 0;
    object_controlsmoved();
  }
}

DzIOStatus DzCard::save(DzStream *stream) {
  DzRecordWriter w(stream);
  if (!w.writeuint8(TAG_CARD).ok())
    return w.status();
  if (Dzstackfileversion < 2700) {
    // F_OPAQUE is forced on just for what an old-format file receives; the saved copy puts the
    // live card's flags back afterwards.
    uint32_t oldflags = flags;
    flags |= F_OPAQUE;
    w.write([this](DzStream *s) { return DzObject::save(s); });
    flags = oldflags;
    ink = 3;
  } else {
    w.write([this](DzStream *s) { return DzObject::save(s); });
  }
  w.write([this](DzStream *s) { return savepropsets(s); });
  // The references form a ring, so the walk ends on coming back to the head, or at the first
  // failed write.
  DzControlRef *ref = controls;
  if (ref != nullptr)
    do {
      w.writeuint8(TAG_CONTROL_REF).writeuint32(ref->getid());
      ref = ref->nextref();
    } while (ref != controls && w.ok());
  return w.status();
}

DzIOStatus DzCard::loadrecord(DzStream *stream, const char *version) {
  return load(stream, version);
}

DzIOStatus DzCard::saverecord(DzStream *stream) { return save(stream); }
