// The tooltip: a small window with the toolTip text of the control under
// the pointer, shown after the toolTipDelay once the pointer rests and
// gone after a fixed time, when the pointer goes to another control, or
// on a key or button press. It is a stack of its own that never receives
// messages; two internal timers of the pending queue show and hide it.
#ifndef DZ_OBJECTS_TOOLTIP_H
#define DZ_OBJECTS_TOOLTIP_H

#include <cstdint>

#include "objects/stack.h"
#include "platform/globaltable.h"

struct DzFont;

// Milliseconds a shown tip stays; no property changes it.
enum : uint32_t { DZ_TOOLTIP_DURATION = 5000 };

class DzTooltip : public DzStack {
public:
  // Named "Tool Tip", one card from the template card; messages blocked.
  DzTooltip();
  ~DzTooltip() override;

  // The card's pointer moved to (x, y) with no button down: a tip waiting
  // or shown is timed again from now.
  void settarget(int16_t x, int16_t y, DzObject *card);
  // The control under the pointer changed or its toolTip did; the text is
  // the control's own (not copied; none clears the tip).
  void settip(const char *text);
  // A key or button press: the tip closes and stays away for this text.
  void closetip();
  // A card that closes stops being the target.
  void forgetcontrol(DzObject *object);
  // "internal" shows the tip; any other of its timers closes it.
  void timer(const char *message, DzParameter *params) override;
  // The tip draws its label itself when it opens: nothing to redraw.
  void updatewindow(const DzRect &area) override {}

  const char *gettip() const { return tip; }
  bool isshown() const { return shown; }

private:
  // Opens the window under the pointer when the target's stack is focused
  // or a palette.
  void opentip();
  void cancel();

  const char *tip = nullptr;
  DzFont *font = nullptr;
  int16_t mx = 0, my = 0;
  DzObject *target = nullptr;
  bool shown = false;  // shown for this tip already
};

// Dztooltip: the one tooltip, made at start-up.
#define DZ_TOOLTIP_GLOBALS(V, O, K)                                            \
  O(DzTooltip *, Dztooltip, nullptr, dz_delete)
DZ_GLOBALS_DECLARE(tooltip, DZ_TOOLTIP_GLOBALS)

#endif
