// A group: the control that holds other controls and, shared by several
// cards of its stack, serves them as their background. Cards refer to it
// by id; the stack owns it in its control list.
//
// This is the group's core: what cards and navigation need of it (type,
// the backgroundBehavior bit, the new-object messages) and its stack-file
// record without children. Its children, properties, layout and drawing
// come with the controls.
#ifndef DZ_OBJECTS_GROUP_H
#define DZ_OBJECTS_GROUP_H

#include <cstdint>
#include <string>

#include "objects/object.h"
#include "platform/globaltable.h"

// Group flag bits (the saved flags word).
enum : uint32_t {
  F_GROUP_DONT_SEARCH = 0x20000,
  F_GROUP_MARGINS = 0x80000,           // the record holds the four margins
  F_GROUP_LABEL = 0x200000,            // the record holds the label
  F_GROUP_NOT_BACKGROUND = 0x1000000,  // backgroundBehavior is false
  F_GROUP_MINRECT = 0x2000000,         // the record holds the bounding rect
};

class DzGroup : public DzObject {
public:
  // A new group: not a background (backgroundBehavior false).
  DzGroup();
  // A copy of the object part (name, flags, rect, colours, script,
  // property sets), with no id, parent of the source.
  DzGroup(const DzGroup &src);
  ~DzGroup() override;
  DzGroup &operator=(const DzGroup &) = delete;

  uint16_t gettype() const override;
  const char *gettypestring() const override;
  DzStack *getstack() override;

  bool isbackground() const { return !(flags & F_GROUP_NOT_BACKGROUND); }
  void setbackground(bool on) { setflag(!on, F_GROUP_NOT_BACKGROUND); }
  // Sends "newGroup", then "newBackground", to the group.
  void newmessage();

  // The record after its tag 5: the object part, the label, margins and
  // bounding rect its flags announce, the property sets, and the children
  // up to the end tag 6. A child record ends the group (the stream steps
  // back to its tag) until the control classes read them.
  DzIOStatus loadrecord(DzStream *stream, const char *version) override;
  // Tag 5, the object part, the label, margins and bounding rect kept,
  // the property sets and the end tag.
  DzIOStatus saverecord(DzStream *stream) override;

private:
  std::string label;  // kept as read
  int16_t margins[4] = {4, 4, 4, 4};
  DzRect minrect;
};

// The template every new group and background is copied from.
#define DZ_GROUP_GLOBALS(V, O, K)                                              \
  O(DzGroup *, Dztemplategroup, nullptr, dz_delete)
DZ_GLOBALS_DECLARE(group, DZ_GROUP_GLOBALS)

#endif
