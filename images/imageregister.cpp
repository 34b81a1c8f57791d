/*
 * Enters the image kind in the control-kinds registry, then calls the registration functions of
 * rescaling, the image and clipboard services, the colour palette, the magnifier and the pattern
 * cache. The global tables of painting, magnifying, brushes and image data are registered last.
 */
#include "images/imageregister.h"

#include "images/brushes.h"
#include "images/colorpalette.h"
#include "images/image.h"
#include "images/magnifier.h"
#include "images/paint.h"
#include "images/patterncache.h"
#include "images/rescale.h"
#include "interpreter/globals.h"
#include "interpreter/keywords.h"
#include "objects/controlkinds.h"
#include "objects/stacktags.h"

// The image service of the core (images/imageexport.cpp).
void imageservice_register();
// The paint selection's clipboard service (images/paintselect.cpp).
void paintclipboard_register();

// A plain function, so that the row can carry it as its maker; each call gives a new image.
static DzObject *makeimage() { return new DzImage; }

void image_register() {
  DzControlKind row;
  row.type = CT_IMAGE;
  row.word = "image";
  row.plural = "images";
  row.shortword = "img";
  row.shortplural = "imgs";
  row.tag = TAG_IMAGE;
  row.make = makeimage;
  row.templateword = F_TEMPLATEIMAGE;
  row.tool = 11;  // the image tool
  row.newmessage = "newImage";
  row.deletemessage = "deleteImage";
  row.caps = KC_PAINT_TEXT | KC_COLOR_PALETTE | KC_FRAME_TIMER |
             KC_ID_IN_GROUPS;
  row.props = image_proplink();
  controlkinds_register(row);
  rescale_register();
  imageservice_register();
  paintclipboard_register();
  colorpalette_register();
  magnifier_register();
  patterncache_register();
  // A further table of globals has to be added to this list to be registered here.
  for (const DzGlobalTable *t :
       {&painttools_globals, &paintselect_globals, &painttext_globals,
        &magnify_globals, &brushes_globals, &imagedata_globals})
    dz_register_globals(t);
}
