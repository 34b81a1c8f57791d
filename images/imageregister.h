// Images: the kind's row in the control-kinds registry.
#ifndef DZ_IMAGES_IMAGEREGISTER_H
#define DZ_IMAGES_IMAGEREGISTER_H

// Hands the kind's row (type, words, tag, maker, template, messages,
// property rows) to controlkinds_register().
void image_register();

#endif
