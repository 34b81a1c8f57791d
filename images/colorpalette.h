// The colour-palette control: the colours of the display's palette as a
// grid of cells, one of which the user picks with the browse tool; scripts
// read and set the pick as its selectedColor.
#ifndef DZ_IMAGES_COLORPALETTE_H
#define DZ_IMAGES_COLORPALETTE_H

#include <cstdint>

#include "objects/control.h"
#include "objects/display.h"

class DzColors : public DzControl {
public:
  DzColors() = default;
  // A copy of the control; no colour picked.
  DzColors(const DzColors &src) : DzControl(src) {}
  DzColors &operator=(const DzColors &) = delete;

  uint16_t gettype() const override;
  const char *gettypestring() const override;
  bool mousemove(int16_t x, int16_t y) override;
  bool mousedown(uint16_t which) override;
  bool mouseup(uint16_t which) override;
  void draw(DzDrawContext *dc, const DzRect &dirty) override;
  DzControl *clone(bool attach, uint16_t placement) override;
  DzIOStatus loadrecord(DzStream *stream, const char *version) override;
  DzIOStatus saverecord(DzStream *stream) override;

  // Columns and rows of the grid at the display's depth.
  static void gridsize(uint16_t &columns, uint16_t &rows);

  friend struct DzColorsProps;

private:
  bool picked = false;
  DzColor selected;
};

// The kind's registry row (called from images_register).
void colorpalette_register();

#endif
