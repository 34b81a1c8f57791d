// The keyboard focus's walk through the controls of a container: the
// card's ring of control references and a group's ring of children are
// asked one after the other, in layer order or against it, until one takes
// the focus.
#ifndef DZ_OBJECTS_FOCUSWALK_H
#define DZ_OBJECTS_FOCUSWALK_H

#include "objects/control.h"

// Which way the focus moves: up the layers (Tab) or down (shift-Tab).
enum class DzFocusDir { NEXT, PREV };

// Whether the control takes the focus coming from that direction.
inline bool focus_offer(DzControl *c, DzFocusDir dir, bool start) {
  return dir == DzFocusDir::NEXT ? c->focusnext(start) : c->focusprev(start);
}

// The node after (or before) this one in its ring.
template <class Node> Node *focus_step(Node *n, DzFocusDir dir) {
  return static_cast<Node *>(dir == DzFocusDir::NEXT ? n->getnext()
                                                     : n->getprev());
}

// Offers the focus to the controls of the ring from `from` on, stepping
// in `dir`, and answers the node whose control took it; none when the walk
// asked `last` (none: the whole ring, back to `from`) without a taker. The
// first control asked gets `start`, the later ones `later`. `controlof`
// maps a node to its control; a node without one is passed over.
template <class Node, class ControlOf>
Node *focus_walk(Node *from, Node *last, DzFocusDir dir, bool start, bool later,
                 ControlOf controlof) {
  for (Node *n = from;;) {
    DzControl *c = controlof(n);
    if (c != nullptr && focus_offer(c, dir, start))
      return n;
    if (n == last)
      return nullptr;
    n = focus_step(n, dir);
    if (n == from)
      return nullptr;
    start = later;
  }
}

#endif
