/*
 * Describes the video clip kind in one registry row, then adds its two singular names as export
 * keywords.
 */
#include "controls/videoclipregister.h"

#include "commands/imagecommands.h"
#include "controls/videoclip.h"
#include "interpreter/keywords.h"
#include "objects/controlkinds.h"
#include "objects/stacktags.h"

static DzObject *makevideoclip() { return new DzVideoClip; }

void videoclip_register() {
  DzControlKind row;
  row.type = CT_VIDEO_CLIP;
  row.word = "videoclip";
  row.plural = "videoclips";
  row.shortword = "vc";
  row.shortplural = "vcs";
  row.tag = TAG_VIDEO_CLIP;
  row.list = RL_VIDEO_CLIPS;
  row.make = makevideoclip;
  row.templateword = F_TEMPLATEVIDEOCLIP;
  row.caps = KC_NOT_CREATED;
  row.props = videoclip_proplink();
  // A false return skips both keywords, so this function adds none without an accepted row.
  if (controlkinds_register(row)) {
    // Both spellings carry the same value, IF_MOVIE.
    scr_addkeyword(ST_EXPORT, row.shortword, TT_WORD, IF_MOVIE);
    scr_addkeyword(ST_EXPORT, row.word, TT_WORD, IF_MOVIE);
  }
}
