/*
 * Enters the audio clip in the table of control kinds, with its words, stack tag, property rows
 * and maker, after its globals are registered.
 */
#include "controls/audioclipregister.h"

#include "commands/imagecommands.h"
#include "controls/audioclip.h"
#include "interpreter/globals.h"
#include "interpreter/keywords.h"
#include "objects/controlkinds.h"
#include "objects/stacktags.h"

static DzObject *makeaudioclip() { return new DzAudioClip; }

void audioclip_register() {
  dz_register_globals(&audioclip_globals);
  DzControlKind row;
  row.type = CT_AUDIO_CLIP;
  row.word = "audioclip";
  row.plural = "audioclips";
  row.shortword = "ac";
  row.shortplural = "acs";
  row.tag = TAG_AUDIO_CLIP;
  row.list = RL_AUDIO_CLIPS;
  row.make = makeaudioclip;
  row.templateword = F_TEMPLATEAUDIOCLIP;
  row.caps = KC_NOT_CREATED;
  row.props = audioclip_proplink();
  // The export keywords wait for the table to take the row, so a refused kind adds no words.
  if (controlkinds_register(row)) {
    scr_addkeyword(ST_EXPORT, row.shortword, TT_WORD, IF_AUDIO_CLIP);
    scr_addkeyword(ST_EXPORT, row.word, TT_WORD, IF_AUDIO_CLIP);
  }
}
