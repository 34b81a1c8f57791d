/*
 * Registers the audio and video clip kinds, and reads and writes the part of a clip's record that
 * both share. clips_register turns each entry of a constant table into a registry row, so a
 * difference between the kinds belongs in the table and not in the loop. The two record functions
 * run fixed steps and call back for the kind's own fields in the middle. Their orders must stay
 * matched, or saved records no longer load.
 */
#include "controls/clipkinds.h"

#include "commands/imagecommands.h"
#include "controls/audioclip.h"
#include "controls/videoclip.h"
#include "interpreter/globals.h"
#include "interpreter/keywords.h"
#include "objects/controlkinds.h"
#include "objects/object.h"
#include "objects/stacktags.h"

static DzObject *makeaudioclip() { return new DzAudioClip; }
static DzObject *makevideoclip() { return new DzVideoClip; }

// What sets one clip kind apart from the other; the rest of their rows is
// the same.
struct DzClipKind {
  uint16_t type;
  const char *word, *plural, *shortword, *shortplural;
  uint8_t tag;
  DzRecordList list;
  DzObject *(*make)();
  uint16_t templateword;
  // Called when the row is built, so the property table need not be ready while static data is
  // being initialised.
  const DzPropLink *(*props)();
  uint16_t exportformat;  // the word's format in export and import
  uint32_t caps;          // beside KC_NOT_CREATED
};

static const DzClipKind clipkinds[] = {
    {CT_AUDIO_CLIP, "audioclip", "audioclips", "ac", "acs", TAG_AUDIO_CLIP,
     RL_AUDIO_CLIPS, makeaudioclip, F_TEMPLATEAUDIOCLIP, audioclip_proplink,
     IF_AUDIO_CLIP, KC_SOUND_SETTINGS},
    {CT_VIDEO_CLIP, "videoclip", "videoclips", "vc", "vcs", TAG_VIDEO_CLIP,
     RL_VIDEO_CLIPS, makevideoclip, F_TEMPLATEVIDEOCLIP, videoclip_proplink,
     IF_MOVIE, 0},
};

void clips_register() {
  dz_register_globals(&audioclip_globals);
  for (const DzClipKind &k : clipkinds) {
    DzControlKind row;
    row.type = k.type;
    row.word = k.word;
    row.plural = k.plural;
    row.shortword = k.shortword;
    row.shortplural = k.shortplural;
    row.tag = k.tag;
    row.list = k.list;
    row.make = k.make;
    row.templateword = k.templateword;
    row.caps = KC_NOT_CREATED | k.caps;
    row.props = k.props();
    row.commandtable = ST_EXPORT;
    row.commandcode = k.exportformat;
    controlkinds_register(row);
  }
}

// Reads no tag, though cliprecord_save writes one first: the caller must already have consumed it.
DzIOStatus
cliprecord_load(DzObject &clip, DzStream *stream, const char *version,
                std::string &data,
                const std::function<void(DzRecordReader &)> &fields) {
  DzRecordReader r(stream);
  r.read([&](DzStream *s) { return clip.load(s, version); });
  uint32_t n = 0;
  if (!r.readuint32(n).ok())
    return r.status();
  r.readbytes(data, n);
  // The bytes are not checked before this call, so fields must not rely on what it reads until the
  // reader answers ok.
  fields(r);
  if (!r.ok())
    return r.status();
  return r.read([&](DzStream *s) { return clip.loadpropsets(s); }).status();
}

DzIOStatus
cliprecord_save(DzObject &clip, DzStream *stream, uint8_t tag,
                const std::string &data,
                const std::function<void(DzRecordWriter &)> &fields) {
  DzRecordWriter w(stream);
  w.writeuint8(tag)
      .write([&](DzStream *s) { return clip.save(s); })
      .writebytes(data.data(), data.size());
  fields(w);
  return w.write([&](DzStream *s) { return clip.savepropsets(s); }).status();
}
