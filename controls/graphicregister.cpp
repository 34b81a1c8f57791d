/*
 * Describes the graphic control kind once, as a row of names, tag, factory function, template word
 * and messages, and hands it to the registry, which can then make graphics through the row's make
 * pointer.
 */
#include "controls/graphicregister.h"

#include "controls/graphic.h"
#include "interpreter/keywords.h"
#include "objects/controlkinds.h"
#include "objects/stacktags.h"

static DzObject *makegraphic() { return new DzGraphic; }

void graphic_register() {
  DzControlKind row;
  row.type = CT_GRAPHIC;
  row.word = "graphic";
  row.plural = "graphics";
  row.shortword = "grc";
  row.shortplural = "grcs";
  row.tag = TAG_GRAPHIC;
  row.make = makegraphic;
  row.templateword = F_TEMPLATEGRAPHIC;
  row.tool = 9;  // the graphic tool
  row.newmessage = "newGraphic";
  row.deletemessage = "deleteGraphic";
  row.props = graphic_proplink();
  controlkinds_register(row);
}
