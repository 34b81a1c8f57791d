// The record tags of a stack file: the byte before each record says what
// follows. The stack, card, group and property-set records are read by the
// core; a control or clip kind reads the record of the tag its kind row
// names (objects/controlkinds.h).
#ifndef DZ_OBJECTS_STACKTAGS_H
#define DZ_OBJECTS_STACKTAGS_H

#include <cstdint>

enum : uint8_t {
  TAG_END = 0,  // after the last record of a file
  TAG_STACK = 3,
  TAG_CARD = 4,
  TAG_GROUP = 5,
  TAG_GROUP_END = 6,    // after a group's children
  TAG_CONTROL_REF = 7,  // a card's reference to one control, by id
  TAG_BUTTON = 8,
  TAG_FIELD = 10,
  TAG_IMAGE = 14,
  TAG_SCROLLBAR = 15,
  TAG_MAGNIFIER = 16,
  TAG_COLOR_PALETTE = 17,
  TAG_GRAPHIC = 18,
  TAG_EPS = 19,
  TAG_AUDIO_CLIP = 20,
  TAG_VIDEO_CLIP = 21,
  TAG_PROTECTED_STACK = 22,  // a stack with a password
  TAG_PLAYER = 23,
  TAG_PROPERTY_SET = 24,
  TAG_LAST = 31,  // the highest tag a kind may take
};

#endif
