// The queue of visual effects: requests made by the visual command (and
// by hide, show and unlock screen) wait here until a card change or an
// explicit show plays them over an area of a stack's window. Playing
// empties the queue; nothing is drawn while no effect player exists (runs
// without a screen), and a card change while the screen is locked only
// discards them.
#ifndef DZ_OBJECTS_VISUALEFFECTS_H
#define DZ_OBJECTS_VISUALEFFECTS_H

#include <cstdint>
#include <string>
#include <vector>

#include "interpreter/types.h"
#include "platform/globaltable.h"
#include "platform/service.h"

class DzStack;

// One queued request: the evaluated name, sound and named parameters
// (in the order written) and the codes of the effect words.
struct DzQueuedEffect {
  struct Parameter {
    std::string name;
    std::string value;
  };
  DzQueuedEffect *next = nullptr;
  std::string name;
  std::string sound;
  bool hassound = false;
  std::vector<Parameter> parameters;
  uint32_t kind = 0;
  uint32_t direction = 0;
  uint32_t speed = 32;  // normal
  uint32_t image = 38;  // card
};

// Frees every request of a queue.
void fx_freeeffects(DzQueuedEffect *&queue);

#define DZ_VISUALEFFECTS_GLOBALS(V, O, K)                                      \
  O(DzQueuedEffect *, Dzvisualeffects, nullptr, fx_freeeffects)
DZ_GLOBALS_DECLARE(visualeffects, DZ_VISUALEFFECTS_GLOBALS)

// Appends a request (taken over) at the end of the queue.
void fx_queueeffect(DzQueuedEffect *effect);
// The number of requests waiting.
uint32_t fx_countqueued();
// Plays the queued requests in order over the area of the stack's window
// and empties the queue. True when the user aborted an effect.
bool fx_playeffects(DzStack *stack, const DzRect &area);
// The screen unlocked: the queued effects play over the default stack's
// card, then every stack draws what changed meanwhile (all of every card
// with redrawall).
void fx_showscreen(bool redrawall);

// The effect player, which the drawing layer provides. The base has none:
// the card shows at once, as without a screen, and the requests are used
// up.
class DzEffectService {
public:
  // Takes the whole queue and plays it; true when the user aborted.
  virtual bool play(DzStack *stack, const DzRect &area);
};
extern DzService<DzEffectService> Dzeffectservice;

#endif
