// The graphic control: construction and copy, its pointer events and its
// stack-file record.
#include "controls/graphic.h"

#include <cstring>

#include "interpreter/globalprops.h"
#include "interpreter/keywords.h"
#include "interpreter/recordio.h"
#include "interpreter/streamio.h"
#include "objects/stacktags.h"

// Builds and copies graphics and carries them to and from the stack file. loadrecord and
// saverecord are mirror images and must change together: control part, angle and line size, the
// fields of the style, dashes, label, property sets. Nothing in the record marks which optional
// fields follow; the flags word inside the control part decides, through its style bits and
// F_HAS_DASHES and F_LABEL_SET. The vertices of a regular polygon are derived data, left out of
// copies and records and dropped when the mouse moves or resizes the graphic.
DzGraphic::DzGraphic() {
  flags &= ~(F_SHOW_BORDER | F_OPAQUE | F_TRAVERSAL_ON | F_ALIGN_CENTER |
             F_ALIGN_RIGHT);
  // The centre bit was cleared together with the right bit and is set again here, so centring is
  // the one alignment left whatever the base constructor chose.
  flags |= F_ROUND_ENDS | F_ANTIALIASED | F_ALIGN_CENTER;
}

DzGraphic::DzGraphic(const DzGraphic &src)
    : DzControl(src), linesize(src.linesize), angle(src.angle),
      startangle(src.startangle), arcangle(src.arcangle),
      roundradius(src.roundradius), arrowsize(src.arrowsize),
      polysides(src.polysides), markerlinesize(src.markerlinesize),
      dashes(src.dashes), points(src.points), markerpoints(src.markerpoints),
      labellength(src.labellength) {
  // labellength already holds the source's value here, from the initialiser list. One byte more is
  // copied for the NUL: a label of 5 bytes takes 6.
  if (src.label != nullptr) {
    label.reset(new char[labellength + 1]);
    memcpy(label.get(), src.label.get(), labellength + 1u);
  }
}

DzGraphic::~DzGraphic() = default;

uint16_t DzGraphic::gettype() const { return CT_GRAPHIC; }

const char *DzGraphic::gettypestring() const { return "graphic"; }

DzControl *DzGraphic::clone(bool attach, uint16_t placement) {
  DzGraphic *copy = new DzGraphic(*this);
  if (attach)
    copy->attach(placement);
  return copy;
}

// ---- Pointer events --------------------------------------------------------

bool DzGraphic::mousemove(int16_t x, int16_t y) {
  // A polygon moved or resized with the mouse makes its vertices again.
  if ((state & (CS_MOVE | CS_SIZE_LEFT | CS_SIZE_RIGHT | CS_SIZE_TOP |
                CS_SIZE_BOTTOM)) &&
      getstyle() != GS_RECTANGLE && getstyle() != GS_OVAL)
    freevertices();
  return DzControl::mousemove(x, y);
}

// ---- Stack-file record -----------------------------------------------------

// The first three characters of a version text against another's.
static int compareversion(const char *version, const char *other) {
  // "2.7.1" therefore equals "2.7", and a null version sorts before the versions it is compared
  // with, so such a record is read as the oldest format.
  return strncmp(version != nullptr ? version : "", other, 3);
}

static void readpoints(DzRecordReader &r, std::vector<DzPoint> &list) {
  uint16_t n = 0;
  list.clear();
  if (!r.readuint16(n).ok())
    return;
  // The loop ends at the first failed read, so a count larger than the data cannot run on, and a
  // half-read point is not added.
  for (uint16_t i = 0; i < n && r.ok(); i++) {
    DzPoint p;
    r.readint16(p.x).readint16(p.y);
    if (r.ok())
      list.push_back(p);
  }
}

static void writepoints(DzRecordWriter &w, const std::vector<DzPoint> &list) {
  w.writeuint16((uint16_t)list.size());
  for (const DzPoint &p : list)
    w.writeint16(p.x).writeint16(p.y);
}

DzIOStatus DzGraphic::loadrecord(DzStream *stream, const char *version) {
  DzRecordReader r(stream);
  r.read([&](DzStream *s) { return load(s, version); });
  if (!r.ok())
    return r.status();
  if (compareversion(version, "2.7") < 0)
    flags &= ~F_ANTIALIASED;
  r.readuint16(angle).readuint16(linesize);
  // Valid only now: the style bits arrive with the flags that load has just read.
  uint32_t style = getstyle();
  bool pointed = style == GS_POLYGON || style == GS_CURVE || style == GS_LINE;
  if (style == GS_ROUNDRECT)
    r.readuint16(roundradius);
  if (style == GS_POLYGON) {
    r.readuint16(markerlinesize);
    readpoints(r, markerpoints);
  }
  if (pointed) {
    r.readuint16(arrowsize);
    readpoints(r, points);
    // The stored size is still read, to keep the stream in step, and then replaced. Version 1.4
    // itself is included here but not in the dash test below.
    if (compareversion(version, "1.4") <= 0)
      arrowsize = 3;
  }
  if (style == GS_OVAL)
    r.readuint16(startangle).readuint16(arcangle);
  if (style == GS_REGULAR)
    r.readuint16(polysides);
  if (!r.ok())
    return r.status();
  // Records of pointed styles from before 1.4 hold a dash count even when the flag is off.
  if ((flags & F_HAS_DASHES) ||
      (pointed && compareversion(version, "1.4") < 0)) {
    uint16_t d = 0;
    dashes.clear();
    r.readuint16(d);
    for (uint16_t i = 0; i < d && r.ok(); i++) {
      int8_t v = 0;
      if (r.readint8(v).ok())
        dashes.push_back(v);
    }
  }
  // Taken from the list rather than the record, so a stored count of 0 clears the flag and the
  // next save writes no count.
  setflag(!dashes.empty(), F_HAS_DASHES);
  if (r.ok() && (flags & F_LABEL_SET))
    r.read([this](DzStream *s) {
      char *bytes = nullptr;
      uint32_t length = 0;
      int status = io_read_string(bytes, length, false, 2, s);
      if (status == IO_NORMAL) {
        // Cut to what the 16-bit length can hold; the buffer size is computed in a wider type, so
        // 65535 + 1 does not wrap to 0.
        labellength = (uint16_t)(length > 0xffff ? 0xffff : length);
        label.reset(new char[labellength + 1u]);
        if (labellength != 0)
          memcpy(label.get(), bytes, labellength);
        label[labellength] = '\0';
      }
      // Freed whatever the status; deleting a null pointer does nothing.
      delete[] bytes;
      return status;
    });
  return r.read([this](DzStream *s) { return loadpropsets(s); }).status();
}

DzIOStatus DzGraphic::saverecord(DzStream *stream) {
  DzRecordWriter w(stream);
  w.writeuint8(TAG_GRAPHIC);
  uint32_t kept = flags;
  // save writes the flags word, so the bit is taken out of the object just for that call and the
  // saved copy is put back right after it.
  if (Dzstackfileversion < 2700)
    flags &= ~F_ANTIALIASED;
  w.write([this](DzStream *s) { return save(s); });
  flags = kept;
  w.writeuint16(angle).writeuint16(linesize);
  uint32_t style = getstyle();
  if (style == GS_ROUNDRECT)
    w.writeuint16(roundradius);
  if (style == GS_POLYGON) {
    w.writeuint16(markerlinesize);
    writepoints(w, markerpoints);
  }
  if (style == GS_POLYGON || style == GS_CURVE || style == GS_LINE) {
    w.writeuint16(arrowsize);
    writepoints(w, points);
  }
  if (style == GS_OVAL)
    w.writeuint16(startangle).writeuint16(arcangle);
  if (style == GS_REGULAR)
    w.writeuint16(polysides);
  // The reader expects the count exactly when the flag is set, which is why the flag has to follow
  // the list at all times.
  if (flags & F_HAS_DASHES) {
    w.writeuint16((uint16_t)dashes.size());
    for (int8_t d : dashes)
      w.writeint8(d);
  }
  if (flags & F_LABEL_SET)
    w.write([this](DzStream *s) {
      return io_write_string(label.get(), labellength, false, 2, s);
    });
  return w.write([this](DzStream *s) { return savepropsets(s); }).status();
}
