// The video clip: import, the temporary file it plays from, its
// stack-file record and its properties.
#include "controls/videoclip.h"

#include "controls/gstreamer.h"

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "controls/clipkinds.h"
#include "interpreter/keywords.h"
#include "interpreter/recordio.h"
#include "interpreter/streamio.h"
#include "interpreter/util.h"
#include "interpreter/valueholder.h"
#include "objects/objectprops.h"
#include "objects/stacktags.h"

// Keeps a movie's bytes in one string, which import, the stack-file record and the text property
// fill and which getfile() writes out for playing. Frame rate and scale are optional: each has a
// flag bit that its setter raises, and the same bit decides whether the value is written to and
// read from the record. The property rows work directly on these fields and pass other keys on to
// the object's rows.
uint16_t DzVideoClip::gettype() const { return CT_VIDEO_CLIP; }

const char *DzVideoClip::gettypestring() const { return "videoclip"; }

const DzPropLink *DzVideoClip::propchain() const {
  return videoclip_proplink();
}

void DzVideoClip::import(const std::string &path, const std::string &bytes) {
  size_t slash = path.rfind('/');
  // "clips/intro.mov" gives the name "intro.mov"; a path without a slash is used whole, and one
  // ending in a slash gives an empty name.
  setname(path.substr(slash == std::string::npos ? 0 : slash + 1).c_str());
  data = bytes;
}

std::string DzVideoClip::getfile() const {
  std::string path;
  if (!data.empty())
    gst_writetemp("dzmovie", data, path);
  return path;
}

// ---- Stack-file record -----------------------------------------------------

DzIOStatus DzVideoClip::loadrecord(DzStream *stream, const char *version) {
  // The optional fields have no markers of their own, so their order and flag tests must match
  // saverecord() exactly. With only F_SCALE set, the 32-bit scale is the first value read here.
  return cliprecord_load(*this, stream, version, data, [&](DzRecordReader &r) {
    if (flags & F_FRAME_RATE)
      r.readuint16(framerate);
    if (flags & F_SCALE) {
      uint32_t s = 0;
      // After a failed read the scale keeps its earlier value instead of being computed from the
      // placeholder 0.
      if (r.readuint32(s).ok())
        scale = scalefromrecord(s);
    }
  });
}

DzIOStatus DzVideoClip::saverecord(DzStream *stream) {
  return cliprecord_save(*this, stream, TAG_VIDEO_CLIP, data,
                         [&](DzRecordWriter &w) {
                           if (flags & F_FRAME_RATE)
                             w.writeuint16(framerate);
                           // The record holds the scale as a 32-bit integer made by
                           // scaletorecord(), which scalefromrecord() turns back on loading.
                           if (flags & F_SCALE)
                             w.writeuint32((uint32_t)scaletorecord(scale));
                         });
}

// ---- Properties ------------------------------------------------------------

struct DzVideoClipProps {
  using Call = DzObjectPropCall<DzVideoClip>;

  static bool getsize(Call &c, DzValueHolder &vh) {
    vh.setnumber((double)c.object.data.size());
    return true;
  }
  static bool getframerate(Call &c, DzValueHolder &vh) {
    // An unset rate reads as empty, which differs from a rate set to 0.
    if (c.object.flags & DzVideoClip::F_FRAME_RATE)
      vh.setnumber(c.object.framerate);
    else
      objectprops_empty(vh);
    return true;
  }
  static bool setframerate(Call &c, DzValueHolder &vh) {
    // Empty text clears only the flag. The old number stays in the field, but the getter and the
    // record no longer use it.
    if (objectprops_text(vh).len == 0) {
      c.object.flags &= ~DzVideoClip::F_FRAME_RATE;
      return true;
    }
    if (!objectprops_uint16(vh, c.object.framerate))
      return false;
    // Raised only after the text has been accepted, so a rejected value does not turn on an unset
    // rate.
    c.object.flags |= DzVideoClip::F_FRAME_RATE;
    return true;
  }
  static bool getscale(Call &c, DzValueHolder &vh) {
    // Read without testing F_SCALE: a clip whose scale was never set reports the default of 1.
    vh.setnumber(c.object.scale);
    return true;
  }
  static bool setscale(Call &c, DzValueHolder &vh) {
    double d;
    if (!util_text_to_real(objectprops_text(vh), d, false) || !std::isfinite(d))
      return objectprops_error(EE_OBJECT_NOT_NUMBER, &vh);
    c.object.scale = d;
    // Without this flag the new scale would work in memory but be left out of the saved record.
    c.object.flags |= DzVideoClip::F_SCALE;
    return true;
  }
  static bool gettext(Call &c, DzValueHolder &vh) {
    // The length is passed explicitly because movie data can contain zero bytes.
    vh.copystring(c.object.data.data(), (uint32_t)c.object.data.size());
    return true;
  }
  static bool settext(Call &c, DzValueHolder &vh) {
    DzSlice t = objectprops_text(vh);
    // Replaces the bytes with a copy and leaves name, frame rate and scale as they are.
    c.object.data.assign(t.ptr, t.len);
    return true;
  }
};

namespace {

using Props = DzVideoClipProps;

const DzObjectPropRow<DzVideoClip> videorows[] = {
    {P_SIZE, Props::getsize, objectprops_passset<DzVideoClip>, 0},
    {P_DONTREFRESH,
     objectprops_getflag<DzVideoClip, DzVideoClip::F_DONT_REFRESH>,
     objectprops_setflag<DzVideoClip, DzVideoClip::F_DONT_REFRESH>, 0},
    {P_FRAMERATE, Props::getframerate, Props::setframerate, 0},
    {P_SCALE, Props::getscale, Props::setscale, 0},
    {P_TEXT, Props::gettext, Props::settext, 0},
};

}  // namespace

const DzPropLink *videoclip_proplink() {
  // The text property has a row but is absent from this list of keys, so the movie's bytes are
  // reached by asking for text itself.
  static const DzObjectPropLink<DzVideoClip> link(
      videorows, object_proplink(),
      "altId,dontRefresh,frameRate,id,name,scale,size");
  return &link;
}
