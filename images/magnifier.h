// The magnifier control: an enlarged view of the image being painted, in
// the palette stack "Magnify". It keeps no picture of its own: it draws
// the magnified area of the image (images/magnify.cpp) and hands every
// press, move and release to the image as if the pointer were on the
// pixel it shows.
#ifndef DZ_IMAGES_MAGNIFIER_H
#define DZ_IMAGES_MAGNIFIER_H

#include <cstdint>

#include "objects/control.h"
#include "platform/globaltable.h"

class DzMagnify : public DzControl {
public:
  DzMagnify() = default;
  // A copy of the control; nothing of its own is copied.
  DzMagnify(const DzMagnify &src) : DzControl(src) {}
  DzMagnify &operator=(const DzMagnify &) = delete;

  uint16_t gettype() const override;
  const char *gettypestring() const override;
  // While open the control is the magnifier the image draws into.
  void open() override;
  void close() override;
  // It never takes the keyboard focus.
  bool focusnext(bool start) override { return false; }
  bool focusprev(bool bottom) override { return false; }
  bool mousemove(int16_t x, int16_t y) override;
  void mouseleave() override;
  bool mousedown(uint16_t which) override;
  bool mouseup(uint16_t which) override;
  bool doubledown(uint16_t which) override;
  bool doubleup(uint16_t which) override;
  void draw(DzDrawContext *dc, const DzRect &dirty) override;
  DzControl *clone(bool attach, uint16_t placement) override;
  DzIOStatus loadrecord(DzStream *stream, const char *version) override;
  DzIOStatus saverecord(DzStream *stream) override;

private:
  bool cursorset = false;
};

// The open magnifier, or none.
DzMagnify *magnifier_open();

// The table of the magnifier's state (a file-private row, kept by resets).
DZ_GLOBALS_DECLARE(magnify, DZ_GLOBALS_NONE)

// The kind's registry row (called from images_register).
void magnifier_register();

#endif
