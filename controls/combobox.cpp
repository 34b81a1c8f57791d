// The fields a menu button owns: the combo box's entry field, in which the
// user types the label, and the list menu (a menu stack holding one list
// field) that a combo box opens, and an option menu under the Windows 95
// look: its lines limited by menuLines with a scrollbar of its own, a line
// hilited under the pointer or moved by the arrow keys, and the pick.
#include <algorithm>
#include <cstdlib>
#include <string>

#include "controls/buttonmenu.h"
#include "controls/menubuild.h"
#include "interpreter/globalprops.h"
#include "interpreter/globals.h"
#include "interpreter/keywords.h"
#include "interpreter/util.h"
#include "interpreter/util_cardcoords.h"
#include "interpreter/util_rect.h"
#include "interpreter/valueholder.h"
#include "objects/clipboard.h"
#include "objects/display.h"
#include "objects/stack.h"
#include "objects/undo.h"
#include "platform/sysservices.h"
#include "text/field.h"

namespace {
// The flags of the two fields: a locked list that arms the line under the
// pointer, and an editable line of text.
const uint32_t LIST_FLAGS = 0x80372960;
const uint32_t ENTRY_FLAGS = 0x136960;

void setnumber(DzObject *o, uint16_t which, int32_t n) {
  DzValueHolder vh;
  vh.setinteger(n);
  o->setprop(0, which, vh, DzSlice(), DzSlice(), false);
}

// The text height of the button's font.
uint16_t textheight(DzButton &b) {
  const char *name = nullptr;
  uint16_t th = 0, size = 0, style = 0;
  b.getfontattrs(name, th, size, style);
  return th != 0 ? th : 16;
}
uint16_t textsize(DzButton &b) {
  const char *name = nullptr;
  uint16_t th = 0, size = 0, style = 0;
  b.getfontattrs(name, th, size, style);
  return size != 0 ? size : 12;
}
}  // namespace

// ---- The entry field ----------------------------------------------------------

void DzButton::makeentry() {
  if (entry != nullptr || opened == 0 || getstyle() != STYLE_MENU ||
      menumode != MM_COMBOBOX)
    return;
  auto *f = static_cast<DzField *>(field_template()->clone(false, 0));
  f->setextraflag((extraflags & EF_CANT_SELECT) != 0, EF_CANT_SELECT);
  f->setparent(this);
  f->setid(getid());
  f->setname(getname());
  setnumber(f, P_BORDERWIDTH, 0);
  if (Dzlookandfeel == LOOK_WIN95) {
    const char *name = nullptr;
    uint16_t th = 0, size = 0, style = 0;
    getfontattrs(name, th, size, style);
    setnumber(f, P_TOPMARGIN, size > 10 ? 5 : 9);
    setnumber(f, P_LEFTMARGIN, 4);
  } else {
    setnumber(f, P_TOPMARGIN, 6);
  }
  f->setflag(false, 0xffffffff);
  f->setflag(true, ENTRY_FLAGS);
  f->settext(0, DzSlice(label.data(), (uint32_t)label.size()), false);
  entry = f;
  f->open();
  setrect(rect);
}

void DzButton::getentrytext() {
  if (entry == nullptr)
    return;
  DzValueHolder vh;
  entry->gettext(0, vh);
  label = util_holder_text(vh);
  // The flag follows the label, as the record keeps it.
  setflag(!label.empty(), F_HAS_LABEL);
}

void DzButton::freeentry() {
  if (entry == nullptr)
    return;
  getentrytext();
  DzField *f = entry;
  entry = nullptr;
  while (f->getopencount() != 0)
    f->close();
  Dzclipboarddata.freeobject(f);
  Dzdragdata.freeobject(f);
  Dzundolist.freeobject(f);
  Dzscreen->cancelmessageobject(f, nullptr);
  delete f;
}

void DzButton::setrect(const DzRect &r) {
  DzControl::setrect(r);
  if (entry != nullptr) {
    // Inside the border, left of the arrow box.
    DzRect e = util_inset_rect(rect, (int16_t)borderwidth);
    int32_t w = (int32_t)e.width - e.height;
    if (Dzlookandfeel == LOOK_MAC)
      w -= 5;
    e.width = (uint16_t)std::max(w, (int32_t)1);
    entry->setrect(e);
  }
  // A built menu is built again for the new size.
  if (menu != nullptr && menuname.empty() && !(state & S_MENU_SHOWN)) {
    freemenu(false);
    if (opened != 0)
      findmenu();
  }
}

bool DzButton::keyup(const char *string, uint32_t key) {
  if (entry != nullptr)
    return entry->keyup(string, key);
  if (DzControl::keyup(string, key))
    return true;
  // A key the button's scripts leave goes on to its open menu: its own,
  // or the stack the popup command opened for it.
  DzStack *open = nullptr;
  if (state & S_MENU_SHOWN)
    open = menu;
  else if (state & CS_MENU_OPEN)
    open = Dzmenustack;
  return open != nullptr && open->getopencount() != 0 &&
         open->keyup(string, key);
}

// A double click on the entry field edits there. One made while the menu
// shows, with the pointer over the menu, works the menu as a click does
// (its release chooses the item under the pointer); anywhere else it is
// the button's own double click, and the menu stays open.
bool DzButton::doubledown(uint16_t which) {
  if (menumode == MM_COMBOBOX && entry != nullptr &&
      util_point_in_rect(entry->getrect(), mx, my)) {
    state |= S_CHILD_PRESS;
    return entry->doubledown(which);
  }
  if ((state & S_MENU_SHOWN) && DzButtonMenu::overmenu(*this)) {
    state |= S_MENU_DOUBLE;
    return DzButtonMenu::mousedown(*this, which);
  }
  return DzControl::doubledown(which);
}

bool DzButton::doubleup(uint16_t which) {
  if (state & S_MENU_DOUBLE) {
    state &= ~S_MENU_DOUBLE;
    return !(state & S_MENU_SHOWN) || DzButtonMenu::mouseup(*this, which);
  }
  if (entry != nullptr && (state & S_CHILD_PRESS)) {
    state &= ~S_CHILD_PRESS;
    return entry->doubleup(which);
  }
  return DzControl::doubleup(which);
}

void DzButtonMenu::showlabel(DzButton &b) {
  if (b.entry == nullptr)
    return;
  const std::string &l = b.label;
  b.entry->settext(0, DzSlice(l.data(), (uint32_t)l.size()), false);
}

// ---- The list menu -------------------------------------------------------------

bool DzButtonMenu::islist(const DzButton &b) {
  return b.getstyle() == DzButton::STYLE_MENU &&
         (b.menumode == DzButton::MM_COMBOBOX ||
          (b.menumode == DzButton::MM_OPTION &&
           Dzlookandfeel == DzButton::LOOK_WIN95));
}

DzField *DzButtonMenu::listof(DzStack *menu) {
  auto *built = dynamic_cast<DzMenuStack *>(menu);
  return built != nullptr ? built->getlist() : nullptr;
}

DzStack *DzButtonMenu::buildlist(DzButton &b) {
  std::string text = b.menutext;
  if (text.empty())
    return nullptr;
  // A final line feed starts no line.
  if (text.back() == '\n')
    text.pop_back();
  uint32_t lines = 1 + (uint32_t)std::count(text.begin(), text.end(), '\n');
  uint16_t th = textheight(b);
  uint32_t shown = b.menulines != 0 ? b.menulines : 1;
  bool scrollbar = lines > shown;
  auto *f = new DzField;
  f->setflag(false, 0xffffffff);
  f->setflag(true, LIST_FLAGS);
  if (scrollbar)
    f->setscrollbar(true, true);
  b.state = scrollbar ? b.state | DzButton::S_LIST_SCROLLBAR
                      : b.state & ~DzButton::S_LIST_SCROLLBAR;
  setnumber(f, P_TEXTHEIGHT, th);
  setnumber(f, P_BORDERWIDTH, 0);
  setnumber(f, P_TOPMARGIN, 6);
  setnumber(f, P_BOTTOMMARGIN, 6);
  f->settext(0, DzSlice(text.data(), (uint32_t)text.size()), false);
  uint16_t height = (uint16_t)((scrollbar ? shown : lines) * th + 4);
  uint16_t width = b.rect.width;
  int16_t inset = Dzlookandfeel == DzButton::LOOK_MOTIF ? 2 : 1;
  auto *stack = new DzMenuStack;
  stack->addlist(f);
  f->setrect(util_inset_rect(DzRect{0, 0, width, height}, inset));
  stack->setrect(DzRect{0, 0, width, height});
  stack->setparent(&b);
  stack->setborder(1, false);
  return stack;
}

namespace {
// The line of the list under a point of the menu's window (from 1); 0
// outside the text or past the last line.
uint32_t lineat(DzButton &b, DzField *f, int32_t x, int32_t y) {
  DzRect tr = f->gettextrect();
  if (!menu_inrect(tr, x, y))
    return 0;
  uint32_t line = (uint32_t)((y - tr.y + f->getscrolly()) / textheight(b)) + 1;
  DzValueHolder vh;
  f->gettext(0, vh);
  std::string text = util_holder_text(vh);
  uint32_t count = 1 + (uint32_t)std::count(text.begin(), text.end(), '\n');
  return line <= count ? line : 0;
}

// The hilited line of the list (from 1), 0 when none is.
uint32_t hilited(DzField *f) {
  std::string lines;
  f->hilitedlines(lines);
  return lines.empty() ? 0 : (uint32_t)strtoul(lines.c_str(), nullptr, 10);
}

// Hilites one line (0: none) and scrolls it into view.
void hilite(DzButton &b, DzField *f, uint32_t line) {
  if (line == hilited(f))
    return;
  if (line == 0) {
    f->clearhilites();
    return;
  }
  std::string n = std::to_string(line);
  f->sethilitedlines(DzSlice(n.data(), (uint32_t)n.size()));
  int32_t th = textheight(b);
  int32_t top = (int32_t)(line - 1) * th, bottom = top + th;
  int32_t area = f->gettextrect().height;
  int32_t delta = 0;
  if (top < f->getscrolly())
    delta = top - f->getscrolly();
  else if (bottom > f->getscrolly() + area)
    delta = bottom - f->getscrolly() - area;
  if (delta != 0) {
    f->vscroll(delta, true);
    f->resetscrollbars(true);
  }
}

// The text of a line of the list.
std::string linetext(DzField *f, uint32_t line) {
  DzValueHolder vh;
  f->getlines(0, line, line, vh);
  return util_holder_text(vh);
}

// The menu's window as it shows on the screen.
DzRect screenof(DzStack *menu) { return menu->getrect(); }
}  // namespace

void DzButtonMenu::openlist(DzButton &b) {
  DzField *f = listof(b.menu);
  if (f == nullptr)
    return;
  f->clearhilites();
  hilite(b, f, b.menuhistory);
}

bool DzButtonMenu::listmousemove(DzButton &b, int16_t x, int16_t y) {
  recordpointer(b, x, y);
  int16_t lx = b.mx, ly = b.my;
  DzStack *s = b.getstack();
  DzField *f = listof(b.menu);
  if (f == nullptr || b.menu->getopencount() == 0)
    return true;
  DzRect mr = screenof(b.menu);
  int16_t mx = (int16_t)(x - mr.x), my = (int16_t)(y - mr.y);
  if (b.state & DzButton::S_CHILD_PRESS) {
    // The list's scrollbar follows the pointer.
    f->sbmousemove(mx, my, nullptr, f->getscrollbar(true));
  } else if (menu_inrect(mr, x, y)) {
    if (uint32_t line = lineat(b, f, mx, my))
      hilite(b, f, line);
  } else if (b.state & DzButton::S_MOUSE_DOWN) {
    // Dragged out of the list: it scrolls towards the pointer.
    int32_t step = textsize(b);
    DzRect br = s != nullptr ? util_card_rect_to_global(s, b.rect) : b.rect;
    f->vscroll(y < br.y + br.height ? -step : step, true);
    f->resetscrollbars(true);
  }
  b.messagewithints("mouseMove", lx, ly);
  return true;
}

bool DzButtonMenu::listmousedown(DzButton &b, uint16_t which) {
  b.state |= DzButton::S_MOUSE_DOWN;
  if (b.menubutton != 0 && b.menubutton != which)
    return true;
  DzField *f = listof(b.menu);
  if (f == nullptr)
    return true;
  DzRect mr = screenof(b.menu);
  int32_t x = Dzmenux, y = Dzmenuy;
  int32_t right = mr.x + mr.width;
  if ((b.state & DzButton::S_LIST_SCROLLBAR) && menu_inrect(mr, x, y) &&
      x > right - FIELD_SCROLLBAR_WIDTH - 1 && x < right) {
    // The press works the list's own scrollbar.
    DzControl *bar = f->getscrollbar(true);
    f->sbmousemove((int16_t)(x - mr.x), (int16_t)(y - mr.y), nullptr, bar);
    if (f->sbmousedown(which, nullptr, bar))
      b.state |= DzButton::S_CHILD_PRESS;
    return true;
  }
  return listmousemove(b, (int16_t)x, (int16_t)y);
}

bool DzButtonMenu::listmouseup(DzButton &b, uint16_t which) {
  if (which != 0 && b.menubutton != 0 && which != b.menubutton)
    return true;
  b.state &= ~DzButton::S_MOUSE_DOWN;
  if (b.state & DzButton::S_CHILD_PRESS) {
    b.state &= ~DzButton::S_CHILD_PRESS;
    if (DzField *f = listof(b.menu))
      f->sbmouseup(which, nullptr, f->getscrollbar(true));
    return true;
  }
  int32_t x = Dzmenux, y = Dzmenuy;
  bool first = !(b.state & DzButton::S_PULLDOWN_CLICKED);
  b.state |= DzButton::S_PULLDOWN_CLICKED;
  bool moved = abs(x - Dzmenuopenx) >= Dzdoubleclickdelta ||
               abs(y - Dzmenuopeny) >= Dzdoubleclickdelta;
  if (first && (!moved || sys_time() - Dzmenuopentime <= MENU_CLICK_TIME))
    return true;
  DzField *f = listof(b.menu);
  uint32_t line = 0;
  if (f != nullptr && menu_inrect(screenof(b.menu), x, y)) {
    DzRect mr = screenof(b.menu);
    line = lineat(b, f, x - mr.x, y - mr.y);
  }
  picklist(b, line, which);
  return true;
}

bool DzButtonMenu::listkeydown(DzButton &b, const char *string, uint32_t key) {
  DzField *f = listof(b.menu);
  if (f == nullptr)
    return false;
  DzValueHolder vh;
  f->gettext(0, vh);
  std::string text = util_holder_text(vh);
  uint32_t count = 1 + (uint32_t)std::count(text.begin(), text.end(), '\n');
  uint32_t at = hilited(f);
  switch (key) {
  case MENU_KEY_ESCAPE:
    b.closemenu(true, true);
    return true;
  case MENU_KEY_DOWN:
    hilite(b, f, at == 0 ? 1 : std::min(at + 1, count));
    return true;
  case MENU_KEY_UP:
    hilite(b, f, at <= 1 ? 1 : at - 1);
    return true;
  case MENU_KEY_RETURN:
  case MENU_KEY_ENTER:
  case ' ':
    picklist(b, at, b.menubutton);
    return true;
  default:
    return true;
  }
}

void DzButtonMenu::picklist(DzButton &b, uint32_t line, uint16_t which) {
  DzField *f = listof(b.menu);
  std::string text;
  if (f != nullptr && line != 0)
    text = linetext(f, line);
  b.closemenu(true, true);
  if (Dzmenubutton == &b)
    Dzmenubutton = nullptr;
  if (line == 0) {
    b.messagewithint("mouseRelease", which);
    b.redrawbutton();
    return;
  }
  b.menuhistory = (uint16_t)line;
  b.label = text;
  b.flags |= DzButton::F_HAS_LABEL;
  showlabel(b);
  b.redrawbutton();
  DzExecStatus status = b.messagewithstring(
      "menuPick", DzSlice(text.data(), (uint32_t)text.size()));
  if (status == ES_PASS || status == ES_NOT_HANDLED)
    b.messagewithint("mouseUp", b.menubutton);
}
