/*
 * Enters the EPS kind in the control-kinds registry: eps_register fills one row with its names,
 * messages, maker and property link, and registers the renderer's globals just before the row
 * itself.
 */
#include "controls/epsregister.h"

#include "commands/imagecommands.h"
#include "controls/eps.h"
#include "interpreter/globals.h"
#include "interpreter/keywords.h"
#include "objects/controlkinds.h"
#include "objects/stacktags.h"

static DzObject *makeeps() { return new DzEPS; }

void eps_register() {
  DzControlKind row;
  row.type = CT_EPS;
  row.word = "eps";
  row.plural = "epss";
  row.tag = TAG_EPS;
  row.make = makeeps;
  row.templateword = F_TEMPLATEEPS;
  row.newmessage = "newEPS";
  row.deletemessage = "deleteEPS";
  row.props = eps_proplink();
  row.commandtable = ST_EXPORT;
  row.commandcode = IF_EPS;
  dz_register_globals(&epsrender_globals);
  controlkinds_register(row);
}
