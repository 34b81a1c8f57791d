// The button's properties: its style presets, behaviour flags, hilite,
// icons, label, menu fields, keyboard accelerator and mnemonic, and the
// formatted size. Every other code goes to the control's and the object's
// rows.
#include <cstdio>
#include <cstring>
#include <string>

#include "controls/button.h"
#include "controls/buttonmenu.h"
#include "images/image.h"
#include "interpreter/keywords.h"
#include "interpreter/util.h"
#include "interpreter/valueholder.h"
#include "objects/card.h"
#include "objects/fonts.h"
#include "objects/objectprops.h"
#include "objects/stack.h"
#include "text/field.h"

namespace {

// Execution errors of button properties.
enum : uint16_t {
  EE_BUTTON_BAD_MODIFIER = 52,  // an acceleratorModifiers word
  // This code covers both a value that does not parse as a number and one outside 0 to 15; the
  // mouse button's code is used the same way.
  EE_BUTTON_BAD_FAMILY = 53,
  EE_BUTTON_BAD_MOUSE_BUTTON = 54,
  EE_BUTTON_BAD_HISTORY = 55,
  EE_BUTTON_BAD_LINES = 56,
  EE_BUTTON_BAD_MNEMONIC = 57,
  EE_BUTTON_BAD_LABEL_WIDTH = 351,
};

// The named keys of acceleratorKey (X keysyms), searched in this order.
struct DzKeyName {
  // Wider than the stored key: accelkey has 16 bits, so setaccelkey() and getaccelkey() both work
  // with the low half only. "help", 0x1004FF6A here, is stored and looked up as 0xFF6A.
  uint32_t code;
  const char *name;
};
// Where two names share a code, either can be set but the earlier row is the one read back:
// setting "l1" stores 0xFFC8, which reads as "f11", and setting "f33" stores 0xFFDE, which reads
// as "r13". Moving rows therefore changes what scripts get back.
const DzKeyName keynames[] = {
    {0xFFBE, "f1"},
    {0xFFBF, "f2"},
    {0xFFC0, "f3"},
    {0xFFC1, "f4"},
    {0xFFC2, "f5"},
    {0xFFC3, "f6"},
    {0xFFC4, "f7"},
    {0xFFC5, "f8"},
    {0xFFC6, "f9"},
    {0xFFC7, "f10"},
    {0xFFC8, "f11"},
    {0xFFC8, "l1"},
    {0xFFC9, "f12"},
    {0xFFC9, "l2"},
    {0xFFCA, "f13"},
    {0xFFCA, "l3"},
    {0xFFCB, "f14"},
    {0xFFCB, "l4"},
    {0xFFCC, "f15"},
    {0xFFCC, "l5"},
    {0xFFCD, "f16"},
    {0xFFCD, "l6"},
    {0xFFCE, "f17"},
    {0xFFCE, "l7"},
    {0xFFCF, "f18"},
    {0xFFCF, "l8"},
    {0xFFD0, "f19"},
    {0xFFD0, "l9"},
    {0xFFD1, "f20"},
    {0xFFD1, "l10"},
    {0xFFD2, "f21"},
    {0xFFD2, "r1"},
    {0xFFD3, "f22"},
    {0xFFD3, "r2"},
    {0xFFD4, "f23"},
    {0xFFD4, "r3"},
    {0xFFD5, "f24"},
    {0xFFD5, "r4"},
    {0xFFD6, "f25"},
    {0xFFD6, "r5"},
    {0xFFD7, "f26"},
    {0xFFD7, "r6"},
    {0xFFD8, "f27"},
    {0xFFD8, "r7"},
    {0xFFD9, "f28"},
    {0xFFD9, "r8"},
    {0xFFDA, "f29"},
    {0xFFDA, "r9"},
    {0xFFDB, "f30"},
    {0xFFDB, "r10"},
    {0xFFDC, "f31"},
    {0xFFDC, "r11"},
    {0xFFDD, "f32"},
    {0xFFDD, "r12"},
    {0xFFDE, "r13"},
    {0xFFDE, "f33"},
    {0xFFDF, "f34"},
    {0xFFDF, "r14"},
    {0xFFE0, "f35"},
    {0xFFE0, "r15"},
    {0xFF08, "backspace"},
    {0xFF09, "tab"},
    {0xFF0A, "linefeed"},
    {0xFF0B, "clear"},
    {0xFF0D, "return"},
    {0xFF13, "pause"},
    {0xFF14, "scroll_lock"},
    {0xFF15, "sys_req"},
    {0xFF1B, "escape"},
    {0xFFFF, "delete"},
    {0xFF50, "home"},
    {0xFF51, "left"},
    {0xFF52, "up"},
    {0xFF53, "right"},
    {0xFF54, "down"},
    {0xFF57, "end"},
    {0xFF55, "page_up"},
    {0xFF56, "page_down"},
    {0xFF58, "begin"},
    {0xFF60, "select"},
    {0xFF61, "print"},
    {0xFF62, "execute"},
    {0xFF63, "insert"},
    {0xFF65, "undo"},
    {0xFF66, "redo"},
    {0xFF67, "menu"},
    {0xFF68, "find"},
    {0xFF69, "cancel"},
    {0xFF6B, "break"},
    {0xFF7E, "mode_switch"},
    {0xFF7E, "script_switch"},
    {0xFF7F, "num_lock"},
    {0x1004FF6A, "help"},
    {0xFF80, "kp_space"},
    {0xFF89, "kp_tab"},
    {0xFF8D, "kp_enter"},
    {0xFF91, "kp_f1"},
    {0xFF92, "kp_f2"},
    {0xFF93, "kp_f3"},
    {0xFF94, "kp_f4"},
    {0xFF95, "kp_begin"},
    {0xFF96, "kp_home"},
    {0xFF97, "kp_left"},
    {0xFF98, "kp_up"},
    {0xFF99, "kp_right"},
    {0xFF9A, "kp_down"},
    {0xFF9D, "kp_end"},
    {0xFF9E, "kp_insert"},
    {0xFF9F, "kp_delete"},
    {0xFF9B, "kp_page_up"},
    {0xFF9C, "kp_page_down"},
    {0xFFBD, "kp_equal"},
    {0xFFAA, "kp_multiply"},
    {0xFFAB, "kp_add"},
    {0xFFAC, "kp_separator"},
    {0xFFAD, "kp_subtract"},
    {0xFFAE, "kp_decimal"},
    {0xFFAF, "kp_divide"},
    {0xFFB0, "kp_0"},
    {0xFFB1, "kp_1"},
    {0xFFB2, "kp_2"},
    {0xFFB3, "kp_3"},
    {0xFFB4, "kp_4"},
    {0xFFB5, "kp_5"},
    {0xFFB6, "kp_6"},
    {0xFFB7, "kp_7"},
    {0xFFB8, "kp_8"},
    {0xFFB9, "kp_9"},
};

// The words of the menu modes, by their memory value.
struct DzModeName {
  // A menu mode value in modenames, but a bit of the accelmods mask in modifiernames; the two
  // tables share only the layout.
  uint8_t mode;
  const char *name;
};
const DzModeName modenames[] = {
    {DzButton::MM_TABBED, "tabbed"},   {DzButton::MM_PULLDOWN, "pulldown"},
    {DzButton::MM_POPUP, "popup"},     {DzButton::MM_OPTION, "option"},
    {DzButton::MM_CASCADE, "cascade"}, {DzButton::MM_COMBOBOX, "combobox"},
};

// The modifier words of acceleratorModifiers, in the order they are read
// back.
const DzModeName modifiernames[] = {
    {1, "shift"}, {2, "command"}, {8, "control"}, {4, "alt"}, {4, "option"}};

// The style presets: what each style word sets after the style bits,
// border, opacity, shadow and alignment were cleared.
struct DzStylePreset {
  const char *name;
  uint8_t style;
  // ORed into the button's flags by setstyle(), so a preset can turn bits on but cannot turn one
  // off.
  uint32_t bits;
};
enum : uint32_t { PRESET_CENTER = 0x200 };
// "menu" and "popup" are the same preset; which of the two words is read back depends on the
// stack, not on the word that was set. "standard" has no row, because it is the fallback.
const DzStylePreset presets[] = {
    {"menu", DzButton::STYLE_MENU,
     F_SHOW_BORDER | F_OPAQUE | PRESET_CENTER | DzButton::F_ARM_BORDER},
    {"popup", DzButton::STYLE_MENU,
     F_SHOW_BORDER | F_OPAQUE | PRESET_CENTER | DzButton::F_ARM_BORDER},
    {"checkbox", DzButton::STYLE_CHECKBOX, 0},
    {"radiobutton", DzButton::STYLE_RADIO, 0},
    {"roundrect", DzButton::STYLE_ROUNDRECT,
     F_SHOW_BORDER | F_OPAQUE | PRESET_CENTER | DzButton::F_HILITE_FILL},
    {"oval", DzButton::STYLE_OVAL, DzButton::F_HILITE_FILL},
    {"transparent", DzButton::STYLE_STANDARD, PRESET_CENTER},
    {"shadow", DzButton::STYLE_STANDARD,
     F_SHOW_BORDER | F_OPAQUE | F_SHADOW | PRESET_CENTER |
         DzButton::F_ARM_BORDER | DzButton::F_HILITE_FILL |
         DzButton::F_HILITE_BORDER},
    {"opaque", DzButton::STYLE_STANDARD,
     F_OPAQUE | PRESET_CENTER | DzButton::F_ARM_BORDER |
         DzButton::F_HILITE_FILL},
    {"rectangle", DzButton::STYLE_RECTANGLE,
     F_SHOW_BORDER | F_OPAQUE | PRESET_CENTER | DzButton::F_ARM_BORDER |
         DzButton::F_HILITE_FILL | DzButton::F_HILITE_BORDER},
};
// Used for "standard" itself and for every word without a row in presets, the empty text included,
// so setting a style never fails on an unknown word.
const DzStylePreset standardpreset = {
    "standard", DzButton::STYLE_STANDARD,
    F_SHOW_BORDER | F_OPAQUE | PRESET_CENTER | DzButton::F_ARM_BORDER |
        DzButton::F_HILITE_FILL | DzButton::F_HILITE_BORDER};

// Compares without regard to case, but lowers only the script's side: b must already be in lower
// case or it can never match.
bool sameword(DzSlice a, const char *b) {
  size_t n = strlen(b);
  // The lengths are compared first, so the loop stays inside a slice that need not end in a NUL,
  // and an empty slice is never read.
  if (a.len != n)
    return false;
  for (size_t i = 0; i < n; i++)
    if (util_lower((unsigned char)a.ptr[i]) != (unsigned char)b[i])
      return false;
  return true;
}

void settext(DzValueHolder &vh, const std::string &s) {
  vh.copystring(s.data(), (uint32_t)s.size());
}

}  // namespace

// The getters and setters that buttonrows points to. Each takes the call, which carries the
// button, the property code and the card's id, and the value to fill or read. A setter returns
// false when the value was refused. Several serve more than one property and tell them apart by
// c.which.
struct DzButtonProps {
  using Call = DzObjectPropCall<DzButton>;

  // S is a mask in the button's state, not in its flags. Making it a template argument gives each
  // state bit a plain function of its own for the property table.
  template <uint32_t S> static bool getstate(Call &c, DzValueHolder &vh) {
    objectprops_setboolean(vh, (c.object.state & S) != 0);
    return true;
  }
  template <uint32_t S> static bool setstate(Call &c, DzValueHolder &vh) {
    bool changed;
    if (!objectprops_flag(vh, c.object.state, S, changed))
      return false;
    // The icon is worked out again only when the bit really changed; setting armed to the value it
    // already has costs nothing here.
    if (changed)
      c.object.reseticon();
    return true;
  }

  // ---- Style ----
  static bool getstyle(Call &c, DzValueHolder &vh) {
    uint32_t f = c.object.flags;
    const char *word;
    switch (f & DzButton::F_STYLE) {
    case DzButton::STYLE_ROUNDRECT:
      word = "roundrect";
      break;
    case DzButton::STYLE_CHECKBOX:
      word = "checkbox";
      break;
    case DzButton::STYLE_RADIO:
      word = "radiobutton";
      break;
    case DzButton::STYLE_MENU: {
      // Stacks that address as HyperCard did call it by HyperCard's word.
      DzStack *stack = c.object.getstack();
      // A button without a stack gets "menu" too. Both words set the same preset, so what is read
      // here can always be set again.
      word = stack != nullptr && stack->getflag(F_STACK_HC_ADDRESSING) ? "popup"
                                                                       : "menu";
      break;
    }
    case DzButton::STYLE_OVAL:
      word = "oval";
      break;
    case DzButton::STYLE_RECTANGLE:
      word = "rectangle";
      break;
    default:
      // The remaining styles share one style value and differ only in flags, so the order of the
      // tests matters. The shadow preset sets opaque, shadow and border together and must be
      // tested for its shadow before its border, or it would read "standard". The word follows the
      // current flags: a standard button that loses its border reads "opaque".
      word = !(f & F_OPAQUE)       ? "transparent"
             : (f & F_SHADOW)      ? "shadow"
             : (f & F_SHOW_BORDER) ? "standard"
                                   : "opaque";
      break;
    }
    objectprops_setcstring(vh, word);
    return true;
  }
  static bool setstyle(Call &c, DzValueHolder &vh) {
    DzButton &b = c.object;
    DzSlice word = objectprops_text(vh);
    const DzStylePreset *p = &standardpreset;
    for (const DzStylePreset &row : presets)
      if (sameword(word, row.name)) {
        p = &row;
        break;
      }
    // The entry field goes before the flags change, and makeentry() runs once they are final, so
    // it sees the new style rather than the old one.
    b.freeentry();
    // The arming and hilite flags are not in this mask. A preset adds its own to those already
    // set, so a rectangle turned into a checkbox keeps the ones it had.
    b.flags &= ~(DzButton::F_STYLE | F_SHOW_BORDER | F_OPAQUE | F_SHADOW |
                 DzButton::F_ALIGNMENT);
    b.flags |= p->style | p->bits;
    // Presets only add bits, so the shared hilite has to be taken away separately for radio
    // buttons.
    if (p->style == DzButton::STYLE_RADIO)
      b.flags &= ~DzButton::F_SHARED_HILITE;
    // Tested after the flags were replaced, since the new style may decide whether the button is
    // tabbed. A closed button has no tabs cut here.
    if (b.opened != 0 && b.istabbed())
      b.cuttabs();
    b.makeentry();
    return true;
  }

  // ---- Hilite ----
  static bool gethilite(Call &c, DzValueHolder &vh) {
    // The hilite has three values: 0 is off, 2 is mixed and any other value reads as true. It is
    // asked for the card in c.parid, as sethilite() stores it.
    uint8_t h = c.object.gethilite(c.parid);
    objectprops_setcstring(vh, h == 2 ? "mixed" : h != 0 ? "true" : "false");
    return true;
  }
  static bool sethilite(Call &c, DzValueHolder &vh) {
    DzButton &b = c.object;
    DzSlice text = objectprops_text(vh);
    uint8_t value;
    bool on;
    // "mixed" is tried before the boolean reading, which would have to refuse it. Anything that is
    // neither fails with nothing stored.
    if (sameword(text, "mixed"))
      value = 2;
    else if (objectprops_boolean(vh, on))
      value = on ? 1 : 0;
    else
      return false;
    // The redraw happens here, and only when storehilite() reports true, which is why the row for
    // P_HILITE carries no PF_REDRAW. A mixed hilite does not clear the rest of the family below;
    // only a true one does.
    if (b.storehilite(c.parid, value)) {
      b.reseticon();
      b.redrawbutton();
    }
    // The family follows the hilite stored for the card, whether or not
    // the button shows it now (its stack may be closed).
    if (value == 1)
      b.unhilitefamily(c.parid);
    return true;
  }

  // ---- Icons ----
  static uint32_t *iconslot(DzButtonIcons &icons, uint16_t which) {
    // The one place that maps a property code to its icon id, shared by geticon() and seticon(). A
    // new icon property needs a case here, or it would read and overwrite the main icon.
    switch (which) {
    case P_ARMEDICON:
      return &icons.armed;
    case P_DISABLEDICON:
      return &icons.disabled;
    case P_HILITEICON:
      return &icons.hilite;
    case P_VISITEDICON:
      return &icons.visited;
    default:
      return &icons.icon;
    }
  }
  static bool geticon(Call &c, DzValueHolder &vh) {
    DzButtonIcons *icons = c.object.icons.get();
    vh.setinteger(icons != nullptr ? (int32_t)*iconslot(*icons, c.which) : 0);
    return true;
  }
  // A number, or the name of an image of the button's stack (0 when
  // there is none).
  static bool seticon(Call &c, DzValueHolder &vh) {
    DzButton &b = c.object;
    DzSlice text = objectprops_text(vh);
    uint32_t id = 0;
    // A number wins over a name: an image whose name is "1005" cannot be reached by that name,
    // because the text is taken as the id 1005.
    if (!util_text_to_uint32(text, id)) {
      // Cleared again so that nothing the failed parse may have written is kept when no image is
      // found.
      id = 0;
      DzStack *stack = b.getstack();
      DzObject *image = stack != nullptr
                            ? stack->findcontrolbyname(CT_IMAGE, text)
                            : nullptr;
      if (image != nullptr)
        id = image->getid();
    }
    if (b.icons == nullptr)
      b.icons.reset(new DzButtonIcons);
    *iconslot(*b.icons, c.which) = id;
    DzButtonIcons &i = *b.icons;
    bool any = i.armed != 0 || i.disabled != 0 || i.hilite != 0 ||
               i.icon != 0 || i.visited != 0;
    // Both flags follow the ids. Setting one icon also switches showIcon on, even if a script had
    // turned it off, and setting the last remaining id to 0 switches both off.
    b.setflag(any, DzButton::F_HAS_ICONS | DzButton::F_SHOW_ICON);
    if (any)
      b.reseticon();
    else {
      // The icon in use is let go while the ids still exist; after that a button without icons
      // keeps no record, which geticon() reads as 0.
      b.detachicon();
      b.icons.reset();
    }
    return true;
  }

  // ---- Numbers ----
  static bool getnumber(Call &c, DzValueHolder &vh) {
    DzButton &b = c.object;
    switch (c.which) {
    case P_MENUMOUSEBUTTON:
      vh.setinteger(b.menubutton);
      break;
    case P_MENUHISTORY:
      vh.setinteger(b.menuhistory);
      break;
    case P_MENULINES:
      vh.setinteger(b.menulines);
      break;
    case P_MNEMONIC:
      vh.setinteger(b.mnemonic);
      break;
    case P_LABELWIDTH:
      vh.setinteger(b.labelwidth);
      break;
    // Serves P_FAMILY, and would also serve any numeric property added to the table without a case
    // of its own.
    default:
      vh.setinteger(b.family);
      break;
    }
    return true;
  }
  // The family and the mouse button share one byte of the record, four
  // bits each: values beyond 15 are refused rather than lost on saving.
  static bool setfamily(Call &c, DzValueHolder &vh) {
    int16_t v;
    if (!objectprops_int16(vh, v, EE_BUTTON_BAD_FAMILY))
      return false;
    if (v < 0 || v > 15)
      return objectprops_error(EE_BUTTON_BAD_FAMILY, &vh);
    c.object.family = (uint16_t)v;
    return true;
  }
  // The mouse button keeps the low 8 bits of the number (259 is 3); those
  // beyond 15 are refused as the family's are.
  static bool setmousebutton(Call &c, DzValueHolder &vh) {
    int16_t v;
    if (!objectprops_int16(vh, v, EE_BUTTON_BAD_MOUSE_BUTTON))
      return false;
    // Masked before the range check, so the sign and the high byte do not count: 256 becomes 0 and
    // is accepted, while -1 becomes 255 and is refused.
    uint8_t low = (uint8_t)(v & 0xff);
    if (low > 15)
      return objectprops_error(EE_BUTTON_BAD_MOUSE_BUTTON, &vh);
    c.object.menubutton = low;
    return true;
  }
  // Kept between 1 and the number of menu lines.
  static bool sethistory(Call &c, DzValueHolder &vh) {
    int16_t v;
    if (!objectprops_int16(vh, v, EE_BUTTON_BAD_HISTORY))
      return false;
    c.object.setmenuhistory(v);
    return true;
  }
  static bool setlines(Call &c, DzValueHolder &vh) {
    DzButton &b = c.object;
    // The menu is freed before the value is looked at, so it is gone even when the number turns
    // out to be bad.
    b.freemenu(false);
    // Empty text goes back to the default of 5 lines and clears the flag that marks a count as
    // set.
    if (objectprops_text(vh).len == 0) {
      b.menulines = 5;
      b.flags &= ~DzButton::F_HAS_MENU_LINES;
      return true;
    }
    int16_t v;
    if (!objectprops_int16(vh, v, EE_BUTTON_BAD_LINES))
      return false;
    b.menulines = (uint16_t)v;
    b.flags |= DzButton::F_HAS_MENU_LINES;
    return true;
  }
  static bool setmnemonic(Call &c, DzValueHolder &vh) {
    int16_t v;
    if (!objectprops_int16(vh, v, EE_BUTTON_BAD_MNEMONIC))
      return false;
    c.object.mnemonic = (uint8_t)v;
    return true;
  }
  static bool setlabelwidth(Call &c, DzValueHolder &vh) {
    DzButton &b = c.object;
    int16_t v;
    if (!objectprops_int16(vh, v, EE_BUTTON_BAD_LABEL_WIDTH))
      return false;
    b.labelwidth = (uint16_t)v;
    // Zero means the button has no label width of its own, so the flag is cleared with it.
    b.setflag(v != 0, DzButton::F_HAS_LABEL_WIDTH);
    return true;
  }

  // ---- Menu mode and texts ----
  static bool getmenumode(Call &c, DzValueHolder &vh) {
    for (const DzModeName &m : modenames)
      if (m.mode == c.object.menumode) {
        objectprops_setcstring(vh, m.name);
        return true;
      }
    // Reached for MM_NONE, which has no word; a button without a menu mode reads as empty.
    vh.setempty();
    return true;
  }
  static bool setmenumode(Call &c, DzValueHolder &vh) {
    DzButton &b = c.object;
    DzSlice word = objectprops_text(vh);
    // Whatever was built for the old mode must go before menumode changes: the entry field if
    // there is one, otherwise the built menu.
    if (b.entry != nullptr)
      b.freeentry();
    else
      b.freemenu(false);
    // The mode starts at none, so an empty or unknown word turns the mode off instead of raising
    // an error.
    b.menumode = DzButton::MM_NONE;
    for (const DzModeName &m : modenames)
      if (sameword(word, m.name))
        b.menumode = m.mode;
    // Tabs of the old mode are dropped in every case, and cut again only for an open button that
    // is tabbed in the new mode.
    b.tabs.clear();
    if (b.opened != 0 && b.istabbed())
      b.cuttabs();
    b.makeentry();
    return true;
  }
  static bool gettext(Call &c, DzValueHolder &vh) {
    DzButton &b = c.object;
    switch (c.which) {
    case P_MENUNAME:
      settext(vh, b.menuname);
      break;
    case P_ACCELERATORTEXT:
      settext(vh, b.acceltext);
      break;
    case P_LABEL:
      // The effective label, and the label of a button with an entry field, come from getlabel().
      // Otherwise the stored label is returned as it is, so a plain "label" can be empty while its
      // effective form is not.
      if (c.effective || b.entry != nullptr) {
        DzSlice l = b.getlabel();
        vh.copystring(l.ptr, l.len);
      } else
        settext(vh, b.label);
      break;
    default:
      settext(vh, b.menutext);
      break;
    }
    return true;
  }
  static bool setmenuname(Call &c, DzValueHolder &vh) {
    DzSlice t = objectprops_text(vh);
    // A menu name is a C string in the record: it ends at a NUL.
    size_t n = strnlen(t.ptr != nullptr ? t.ptr : "", t.len);
    DzButton &b = c.object;
    // Freed before the name changes, so that findmenu() below starts from the new name and not
    // from the menu already held.
    b.freemenu(false);
    b.menuname.assign(t.ptr != nullptr ? t.ptr : "", n);
    // The order of the tests matters: a closed button or an empty name looks for no menu, and
    // getmenu() is used only after findmenu() succeeded.
    if (b.opened != 0 && !b.menuname.empty() && b.findmenu())
      DzButtonMenu::addnamedaccelerators(b, b.getmenu());
    return true;
  }
  static bool setacceltext(Call &c, DzValueHolder &vh) {
    DzSlice t = objectprops_text(vh);
    // An empty slice may carry a null pointer, hence the stand-by "". Unlike the menu name, this
    // text is taken at its full length, with any NUL inside it.
    c.object.acceltext.assign(t.ptr != nullptr ? t.ptr : "", t.len);
    return true;
  }
  static bool setlabel(Call &c, DzValueHolder &vh) {
    DzButton &b = c.object;
    DzSlice t = objectprops_text(vh);
    // Done before the assignment, so that if it brings text over from the entry field, the label
    // being set is still the last one stored.
    b.getentrytext();
    b.label.assign(t.ptr != nullptr ? t.ptr : "", t.len);
    b.setflag(!b.label.empty(), DzButton::F_HAS_LABEL);
    DzButtonMenu::showlabel(b);
    return true;
  }
  // A new menu text chooses its first line; the same text keeps the
  // choice.
  static bool setmenutext(Call &c, DzValueHolder &vh) {
    DzButton &b = c.object;
    DzSlice t = objectprops_text(vh);
    // The length test for 0 keeps memcmp() away from a null pointer. Returning here leaves the
    // built menu, the tabs and the chosen line as they are.
    if (t.len == b.menutext.size() &&
        (t.len == 0 || memcmp(t.ptr, b.menutext.data(), t.len) == 0))
      return true;
    b.freemenu(false);
    b.menutext.assign(t.ptr != nullptr ? t.ptr : "", t.len);
    b.textstamp = 0;
    b.setflag(!b.menutext.empty(), DzButton::F_HAS_MENU_TEXT);
    b.menuhistory = 1;
    b.tabs.clear();
    // An open button gets either its tabs or its menu from the new text; with empty text there is
    // no menu to build, and a closed button builds neither.
    if (b.opened != 0 && b.istabbed())
      b.cuttabs();
    else if (b.opened != 0 && !b.menutext.empty())
      b.findmenu();
    if (b.updatelabel())
      b.redrawbutton();
    return true;
  }

  // ---- Keyboard ----
  static bool getaccelkey(Call &c, DzValueHolder &vh) {
    // The stored number falls into three ranges: 0 is no key, 1 to 255 is a character (97 reads as
    // "a"), and anything higher is a named key. A higher code that is not in keynames reads as
    // empty.
    uint16_t k = c.object.accelkey;
    if (k == 0) {
      vh.setempty();
      return true;
    }
    if (k <= 255) {
      char ch = (char)k;
      vh.copystring(&ch, 1);
      return true;
    }
    for (const DzKeyName &row : keynames)
      if ((row.code & 0xffff) == k) {
        objectprops_setcstring(vh, row.name);
        return true;
      }
    vh.setempty();
    return true;
  }
  static bool setaccelkey(Call &c, DzValueHolder &vh) {
    DzSlice t = objectprops_text(vh);
    // The cast to unsigned keeps bytes above 127 in the character range: 0xE9 becomes 233, where a
    // signed char would widen to 0xFFE9 and look like a named key.
    uint16_t k = t.len == 0 ? 0 : (uint8_t)t.ptr[0];
    // Only longer texts are looked up as names. One that matches none keeps its first byte, so
    // "hello" sets the key "h".
    if (t.len > 1)
      for (const DzKeyName &row : keynames)
        if (sameword(t, row.name)) {
          k = (uint16_t)(row.code & 0xffff);
          break;
        }
    c.object.accelkey = k;
    // Must follow the store, since it is the new key that has to take effect; setaccelmods() does
    // the same for the modifiers.
    DzButtonMenu::changeaccelerator(c.object);
    return true;
  }
  static bool getaccelmods(Call &c, DzValueHolder &vh) {
    std::string words;
    uint8_t m = c.object.accelmods;
    // Stops before the fifth row: "option" has the same bit as "alt", and would otherwise be
    // listed beside it. A mask of 12 reads as "control,alt", whichever of the two words was set.
    for (size_t i = 0; i < 4; i++)
      if (m & modifiernames[i].mode) {
        if (!words.empty())
          words += ',';
        words += modifiernames[i].name;
      }
    settext(vh, words);
    return true;
  }
  // Reads a comma list into a mask. For "shift, control" the first word ends at the comma at 5,
  // the blank at 6 is skipped, the second word runs to the end, and the mask is 1 | 8 = 9. Empty
  // text gives 0, which clears the modifiers.
  static bool setaccelmods(Call &c, DzValueHolder &vh) {
    DzSlice t = objectprops_text(vh);
    uint8_t mods = 0;
    uint32_t i = 0;
    while (i < t.len) {
      // Blanks are skipped only in front of a word. Those after it stay part of it, so "shift
      // ,alt" is refused because "shift " matches no name.
      while (i < t.len && (t.ptr[i] == ' ' || t.ptr[i] == '\t'))
        i++;
      uint32_t start = i;
      while (i < t.len && t.ptr[i] != ',')
        i++;
      DzSlice word(t.ptr + start, i - start);
      bool found = false;
      for (const DzModeName &m : modifiernames)
        if (sameword(word, m.name)) {
          mods |= m.mode;
          found = true;
        }
      // An empty word is refused as well, as in "shift,,alt". A comma at the very end is accepted,
      // because the loop ends before another word starts.
      if (!found)
        return objectprops_error(EE_BUTTON_BAD_MODIFIER, &vh);
      // Steps over the comma. After the last word it leaves i one past the length, which ends the
      // loop.
      i++;
    }
    // Stored only once the whole list was read, so a bad word leaves the old modifiers in force.
    c.object.accelmods = mods;
    DzButtonMenu::changeaccelerator(c.object);
    return true;
  }

  // ---- Default ring ----
  static bool setdefault(Call &c, DzValueHolder &vh) {
    DzButton &b = c.object;
    bool changed;
    if (!objectprops_flag(vh, b.flags, DzButton::F_DEFAULT, changed))
      return false;
    bool on = (b.flags & DzButton::F_DEFAULT) != 0;
    // The flag is already stored at this point; what follows concerns only the ring on screen.
    // Nothing is left to do if the flag did not change, the button is closed, or the ring state
    // already agrees with it.
    if (!changed || b.opened == 0 ||
        on == ((b.state & DzButton::S_DEFAULT_RING) != 0))
      return true;
    // The card is told first, as it keeps track of its default button, and then the button's own
    // ring is switched. Without a card only the latter happens.
    DzCard *card = b.getcard(0);
    if (on && card != nullptr)
      card->setdefaultbutton(&b);
    else if (card != nullptr)
      card->cleardefaultbutton(&b);
    b.setdefault(on);
    return true;
  }

  // ---- Formatted size ----
  static bool getformatted(Call &c, DzValueHolder &vh) {
    DzButton &b = c.object;
    DzFont *font = b.getfont();
    uint8_t style = b.getstyle();
    bool choice = style == DzButton::STYLE_CHECKBOX ||
                  style == DzButton::STYLE_RADIO;
    bool icon = (b.flags & DzButton::F_SHOW_ICON) && b.icons != nullptr;
    DzImage *image = nullptr;
    if (icon) {
      // Brings the icon up to date with the button's current state before it is measured. Without
      // icon ids, or with icons hidden, image stays null and the size comes from the text.
      b.reseticon();
      image = b.iconimage();
    }
    int32_t v;
    if (c.which == P_FORMATTEDWIDTH) {
      DzSlice l = b.getlabel();
      v = 0;
      // An empty label adds nothing, not even the margins. With margins of 4 and 4 and a text 40
      // wide, v is 48.
      if (l.len != 0)
        v = b.margins[0] + b.margins[1] +
            (font != nullptr ? font_textwidth(font, l.ptr, l.len) : 0);
      // An icon does not add to the width: the wider of icon and label counts. The mark of a
      // checkbox or radio button takes room only when no icon is shown, and then the 48 above
      // become 48 + 4 + 13 = 65.
      if (icon) {
        if (image != nullptr && image->getrect().width > v)
          v = image->getrect().width;
      } else if (choice)
        v += b.margins[0] + 13;
      // Room for the menu's mark comes on top of either case: a fixed 18 for an option menu, and a
      // square as high as the button for a cascade.
      if (b.menumode == DzButton::MM_OPTION)
        v += 18;
      else if (b.menumode == DzButton::MM_CASCADE)
        v += b.rect.height;
    } else {
      // The height takes one line of the font whatever the label says. Margins of 4 and 4 with an
      // ascent of 10 and a descent of 3 give 21; an icon 32 high raises that to 32, and a checkbox
      // is never below 13.
      v = b.margins[2] + b.margins[3] +
          (font != nullptr ? font->ascent + font->descent : 0);
      if (icon) {
        if (image != nullptr && image->getrect().height > v)
          v = image->getrect().height;
      } else if (choice && v < 13)
        v = 13;
    }
    vh.setinteger((int32_t)(uint16_t)v);
    return true;
  }

  // ---- Codes the control handles, with the button's own work after ----
  static bool control(Call &c, DzValueHolder &vh) {
    // Adds nothing of its own. It is here because a row needs a getter too, even when only the
    // setting has extra work for the button.
    return objectprops_passget(c, vh);
  }
  // A combo box's entry field takes cantSelect too.
  static bool setcantselect(Call &c, DzValueHolder &vh) {
    if (!objectprops_passset(c, vh))
      return false;
    // Read back from the button after the control has stored it, so the field gets the value as it
    // was understood and the text is not parsed twice.
    if (c.object.entry != nullptr)
      c.object.entry->setextraflag(
          (c.object.getextraflags() & EF_CANT_SELECT) != 0, EF_CANT_SELECT);
    return true;
  }
  static bool passicon(Call &c, DzValueHolder &vh) {
    if (!objectprops_passset(c, vh))
      return false;
    DzButton &b = c.object;
    b.reseticon();
    // A built menu is built again with the new font or enabling.
    bool rebuild = c.which == P_DISABLED || c.which == P_ENABLED ||
                   c.which == P_TEXTFONT || c.which == P_TEXTHEIGHT ||
                   c.which == P_TEXTSIZE || c.which == P_TEXTSTYLE;
    // Only a menu built from the button's own text is rebuilt, not one found by menu name. A menu
    // that is on screen is left alone, since freeing it would pull it away while in use.
    if (rebuild && b.menu != nullptr && b.menuname.empty() &&
        !b.ismenushown()) {
      b.freemenu(false);
      // A closed button just loses the old menu and does not build a new one here.
      if (b.opened != 0)
        b.findmenu();
    }
    return true;
  }
};

namespace {

using Props = DzButtonProps;
using Row = DzObjectPropRow<DzButton>;

// For flags that need no work beyond storing the bit and redrawing. A flag with side effects, such
// as P_DEFAULT, has its own setter instead.
#define DZ_FLAG(code, bit) DZ_OBJECT_FLAG_ROW(DzButton, code, bit, PF_REDRAW)
#define DZ_NUMBER(code, setter)                                                \
  { code, Props::getnumber, Props::setter, PF_REDRAW }
#define DZ_TEXT(code, setter)                                                  \
  { code, Props::gettext, Props::setter, PF_REDRAW }
// For properties the control stores itself but whose change also affects the button's icon or
// built menu.
#define DZ_PASS(code)                                                          \
  { code, Props::control, Props::passicon, PF_REDRAW }

// Getters are shared, so a row added with getnumber, gettext or geticon also needs a case in that
// function, or it reads the default field. The rows with 0 ask for no redraw, and the formatted
// sizes have no setter, which PF_READONLY has to go with.
const Row buttonrows[] = {
    {P_STYLE, Props::getstyle, Props::setstyle, PF_REDRAW},
    DZ_FLAG(P_AUTOARM, DzButton::F_AUTO_ARM),
    DZ_FLAG(P_AUTOHILITE, DzButton::F_AUTO_HILITE),
    DZ_FLAG(P_ARMBORDER, DzButton::F_ARM_BORDER),
    DZ_FLAG(P_ARMFILL, DzButton::F_ARM_FILL),
    DZ_FLAG(P_HILITEBORDER, DzButton::F_HILITE_BORDER),
    DZ_FLAG(P_HILITEFILL, DzButton::F_HILITE_FILL),
    {P_ARMED, Props::getstate<DzButton::S_ARMED>,
     Props::setstate<DzButton::S_ARMED>, PF_REDRAW},
    {P_HILITE, Props::gethilite, Props::sethilite, 0},
    {P_ARMEDICON, Props::geticon, Props::seticon, PF_REDRAW},
    {P_DISABLEDICON, Props::geticon, Props::seticon, PF_REDRAW},
    {P_HILITEICON, Props::geticon, Props::seticon, PF_REDRAW},
    {P_ICON, Props::geticon, Props::seticon, PF_REDRAW},
    {P_VISITEDICON, Props::geticon, Props::seticon, PF_REDRAW},
    DZ_FLAG(P_SHAREDHILITE, DzButton::F_SHARED_HILITE),
    DZ_FLAG(P_SHOWHILITE, DzButton::F_SHOW_HILITE),
    DZ_FLAG(P_SHOWICON, DzButton::F_SHOW_ICON),
    DZ_FLAG(P_SHOWNAME, DzButton::F_SHOW_NAME),
    {P_MENUMOUSEBUTTON, Props::getnumber, Props::setmousebutton, 0},
    DZ_NUMBER(P_MENUHISTORY, sethistory),
    {P_MENULINES, Props::getnumber, Props::setlines, 0},
    {P_MENUMODE, Props::getmenumode, Props::setmenumode, PF_REDRAW},
    {P_MENUNAME, Props::gettext, Props::setmenuname, 0},
    DZ_TEXT(P_ACCELERATORTEXT, setacceltext),
    {P_ACCELERATORKEY, Props::getaccelkey, Props::setaccelkey, 0},
    {P_ACCELERATORMODIFIERS, Props::getaccelmods, Props::setaccelmods, 0},
    DZ_NUMBER(P_MNEMONIC, setmnemonic),
    {P_DEFAULT, objectprops_getflag<DzButton, DzButton::F_DEFAULT>,
     Props::setdefault, PF_REDRAW},
    DZ_TEXT(P_LABEL, setlabel),
    DZ_NUMBER(P_LABELWIDTH, setlabelwidth),
    {P_FAMILY, Props::getnumber, Props::setfamily, 0},
    {P_VISITED, Props::getstate<DzButton::S_VISITED>,
     Props::setstate<DzButton::S_VISITED>, PF_REDRAW},
    {P_FORMATTEDWIDTH, Props::getformatted, nullptr, PF_READONLY},
    {P_FORMATTEDHEIGHT, Props::getformatted, nullptr, PF_READONLY},
    DZ_TEXT(P_TEXT, setmenutext),
    DZ_PASS(P_NAME),
    {P_CANTSELECT, Props::control, Props::setcantselect, 0},
    DZ_PASS(P_SHOWBORDER),
    DZ_PASS(P_DISABLED),
    DZ_PASS(P_ENABLED),
    DZ_PASS(P_TEXTFONT),
    DZ_PASS(P_TEXTHEIGHT),
    DZ_PASS(P_TEXTSIZE),
    DZ_PASS(P_TEXTSTYLE),
};

#undef DZ_FLAG
#undef DZ_NUMBER
#undef DZ_TEXT
#undef DZ_PASS

// The keys of a button's properties array.
const char buttonlisted[] =
    "accelKey,accelMods,accelText,altId,armed,armedIcon,armBorder,armFill,"
    "autoArm,autoHilite,borderWidth,cantSelect,colors,default,disabled,"
    "disabledIcon,family,hilited,hiliteBorder,hiliteFill,hiliteIcon,icon,id,"
    "ink,label,labelWidth,layer,lockLoc,margins,menuHistory,menuLines,"
    "menuMouseButton,menuMode,menuName,mnemonic,name,opaque,patterns,rect,"
    "shadow,shadowOffset,sharedHilite,showBorder,showFocusBorder,showHilite,"
    "showIcon,showName,style,text,textAlign,textFont,textSize,textStyle,"
    "threeD,toolTip,traversalOn,visible,visited,visitedIcon";

}  // namespace

const DzPropLink *button_proplink() {
  // Built on the first call and kept for the rest of the program, so the pointer stays valid and
  // the caller must not free it. The control's link is passed as the next one to ask for codes
  // that have no row here.
  static const DzObjectPropLink<DzButton> link(buttonrows, control_proplink(),
                                               buttonlisted);
  return &link;
}
