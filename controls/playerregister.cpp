/*
 * Fills the registry row that tells the core how players are named, tagged, created and messaged,
 * after handing over the movie globals. The registry creates a player through the plain function
 * pointer makeplayer, without knowing its class.
 */
#include "controls/playerregister.h"

#include "commands/messages.h"
#include "controls/player.h"
#include "interpreter/globals.h"
#include "interpreter/keywords.h"
#include "objects/controlkinds.h"
#include "objects/stacktags.h"

static DzObject *makeplayer() { return new DzPlayer; }

void player_register() {
  dz_register_globals(&movie_globals);
  DzControlKind row;
  row.type = CT_PLAYER;
  row.word = "player";
  row.plural = "players";
  row.tag = TAG_PLAYER;
  row.make = makeplayer;
  row.templateword = F_TEMPLATEPLAYER;
  row.tool = 22;  // the player tool
  row.newmessage = "newPlayer";
  row.deletemessage = "deletePlayer";
  row.props = player_proplink();
  row.commandtable = ST_START;  // "start player", "stop player"
  row.commandcode = SF_PLAYER;
  controlkinds_register(row);
}
