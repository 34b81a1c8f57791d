// The field's events: keys (its own messages for Return, Enter and Tab,
// the object's key messages, then the editing step), the keyboard focus
// coming and going ("openField", "closeField", "exitField") and undo of its
// text edits. The pointer is text/fieldpointer.cpp.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "interpreter/charsets.h"
#include "interpreter/globalprops.h"
#include "interpreter/util_rect.h"
#include "objects/nametable.h"
#include "objects/stack.h"
#include "objects/undo.h"
#include "text/field.h"
#include "text/fieldedit.h"
#include "text/paragraph.h"

namespace {

enum : uint32_t {
  XK_TAB_KEY = 0xff09,
  XK_RETURN_KEY = 0xff0d,
  XK_ENTER_KEY = 0xff8d,
  XK_LEFT_KEY = 0xff51,
  XK_DOWN_KEY = 0xff54,
};

// Whether focusing grows the rect by the focus border.
bool growsforfocus(uint16_t borderwidth, uint8_t extraflags) {
  return Dzlookandfeel != 5 && borderwidth != 0 &&
         !(extraflags & EF_NO_FOCUS_BORDER);
}

}  // namespace

// ---- Keys ---------------------------------------------------------------------

bool DzField::keydown(const char *string, uint32_t key) {
  ensurelayout();
  // Text the input method composed comes without a key.
  if (key == 0 && string[0] != '\0' && (state & CS_KFOCUSED)) {
    DzFieldEdit::typecomposed(*this, DzSlice::fromcstr(string));
    return true;
  }
  if (key == XK_RETURN_KEY || key == XK_ENTER_KEY || key == XK_TAB_KEY) {
    char number[16];
    snprintf(number, sizeof number, "%u", key);
    if (messagewithstring(nt_message(MN_RAW_KEY_DOWN),
                          DzSlice::fromcstr(number)) == ES_NORMAL)
      return true;
    if (key != XK_TAB_KEY) {
      DzExecStatus s = message(nt_message(
          key == XK_RETURN_KEY ? MN_RETURN_IN_FIELD : MN_ENTER_IN_FIELD));
      if (s == ES_ERROR || s == ES_NORMAL)
        return true;
    }
  } else if (key >= XK_LEFT_KEY && key <= XK_DOWN_KEY && !Dztextarrows) {
    return DzObject::keydown(string, key);
  } else if (DzObject::keydown(string, key)) {
    return true;
  }
  // The key of a character the engine's set lacks (its Unicode keysym, or
  // a Latin-1 one), whose text is "?", types the character itself. (A
  // key below 256 with other text is a byte of the engine's set.)
  uint32_t c = key >= 0x1000100 && key <= 0x110ffff ? key - 0x1000000
               : key >= 0xa0 && key <= 0xff         ? key
                                                    : 0;
  if (c != 0 && strcmp(string, "?") == 0 && util_roman_byte(c) < 0 &&
      (state & CS_KFOCUSED)) {
    DzFieldEdit::typecharacter(*this, c);
    return true;
  }
  return DzFieldEdit::editkey(*this, string, key);
}

// ---- Focus --------------------------------------------------------------------

void DzField::focusin() {
  if (opened == 0 || (state & CS_KFOCUSED) || !(flags & F_TRAVERSAL_ON))
    return;
  ensurelayout();
  state |= CS_KFOCUSED;
  state &= ~FS_CHANGED;
  if (growsforfocus(borderwidth, extraflags)) {
    rect = util_inset_rect(rect, -(int16_t)FIELD_FOCUS_WIDTH);
    setsbrects();
  }
  if (focusedpara == nullptr)
    focusedpara = toppara;
  redrawrect(rect);
  if (flags & F_LIST_BEHAVIOR) {
    DzFieldEdit::showcursor(*this, true, true);
    message(nt_message(MN_FOCUS_IN));
    return;
  }
  if (Dzactivefield != nullptr && Dzactivefield != this)
    Dzactivefield->unselect(true);
  Dzactivefield = this;
  clearfound();
  DzFieldEdit::showcursor(*this, true, true);
  if (!(state & CS_MFOCUSED) && (flags & F_AUTO_TAB) && paragraphs != nullptr) {
    uint32_t end = paragraphoffset(paragraphs, paragraphs->prev()) +
                   paragraphs->prev()->gettextsize();
    selectrange(0, end);
    redrawrect(rect);
    DzFieldEdit::showcursor(*this, true, true);
  }
  message(nt_message(!(flags & F_LOCK_TEXT) ? MN_OPEN_FIELD : MN_FOCUS_IN));
}

void DzField::focusout() {
  if (!(state & CS_KFOCUSED))
    return;
  ensurelayout();
  DzFieldEdit::stopcomposition(*this, false, true);
  bool grown = growsforfocus(borderwidth, extraflags);
  state &= ~CS_KFOCUSED;
  DzRect old = rect;
  if (grown) {
    rect = util_inset_rect(rect, (int16_t)FIELD_FOCUS_WIDTH);
    setsbrects();
  }
  DzFieldEdit::removecursor(*this);
  redrawrect(old, true);
  if (flags & F_LIST_BEHAVIOR) {
    message(nt_message(MN_FOCUS_OUT));
    return;
  }
  if (flags & F_LOCK_TEXT) {
    message(nt_message(MN_FOCUS_OUT));
  } else if (state & FS_CHANGED) {
    message(nt_message(MN_CLOSE_FIELD));
    if (!(state & CS_KFOCUSED))
      state &= ~FS_CHANGED;
  } else {
    message(nt_message(MN_EXIT_FIELD));
  }
  // an active field without a selection is active no more
  if (!(state & CS_KFOCUSED) && Dzactivefield == this &&
      !DzFieldEdit::hasselection(*this))
    Dzactivefield = nullptr;
}

// ---- Undo ---------------------------------------------------------------------

void DzField::undo(DzUndostate *state) {
  ensurelayout();
  if (state->kind >= UK_TEXT_DELETED && state->kind <= UK_TEXT_TYPED)
    DzFieldEdit::undo(*this, state);
  else
    DzControl::undo(state);
}
