#include "controls/videoclipregister.h"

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
  row.tag = TAG_VIDEO_CLIP;
  row.list = RL_VIDEO_CLIPS;
  row.make = makevideoclip;
  row.templateword = F_TEMPLATEVIDEOCLIP;
  row.caps = KC_NOT_CREATED;
  row.props = videoclip_proplink();
  controlkinds_register(row);
}
