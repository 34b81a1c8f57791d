/*
 * Keeps waiting effects in a singly linked list, in the order they were queued, until the player
 * service takes them. The base player frees them undrawn and reports no abort.
 */
#include "objects/visualeffects.h"

#include "objects/card.h"
#include "objects/stack.h"
#include "objects/stacklist.h"

void fx_freeeffects(DzQueuedEffect *&queue) {
  while (queue != nullptr) {
    // The link is read before the delete that destroys it.
    DzQueuedEffect *next = queue->next;
    delete queue;
    queue = next;
  }
}

DZ_GLOBALS_DEFINE(visualeffects, DZ_VISUALEFFECTS_GLOBALS, nullptr)

void fx_queueeffect(DzQueuedEffect *effect) {
  effect->next = nullptr;
  // Walking the links themselves lets an empty queue need no special case.
  DzQueuedEffect **tail = &Dzvisualeffects;
  while (*tail != nullptr)
    tail = &(*tail)->next;
  *tail = effect;
}

uint32_t fx_countqueued() {
  uint32_t n = 0;
  for (DzQueuedEffect *e = Dzvisualeffects; e != nullptr; e = e->next)
    n++;
  return n;
}

DzService<DzEffectService> Dzeffectservice;

bool DzEffectService::play(DzStack *, const DzRect &) {
  fx_freeeffects(Dzvisualeffects);
  return false;
}

bool fx_playeffects(DzStack *stack, const DzRect &area) {
  return Dzeffectservice->play(stack, area);
}

void fx_showscreen(bool redrawall) {
  DzStack *stack = Dzdefaultstack;
  // Without an open default stack the effects stay queued, but the redraw still happens.
  if (stack != nullptr && stack->getopencount() != 0 &&
      Dzvisualeffects != nullptr)
    fx_playeffects(stack, stack->getcurcard()->getrect());
  if (Dzstacks != nullptr)
    Dzstacks->redrawall(redrawall);
}
