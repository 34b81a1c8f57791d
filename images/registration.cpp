/*
 * Passes the layer's registration call straight on to image_register().
 */
#include "images/registration.h"

#include "images/imageregister.h"

void images_register() { image_register(); }
