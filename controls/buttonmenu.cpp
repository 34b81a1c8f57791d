// A menu button's menu: finding or building it, opening it by the button,
// tracking the pointer and the keys while it shows (the open menu takes
// the events of every window), picks, "menuPick" and the menu history,
// and the popup command.
#include "controls/buttonmenu.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "commands/services.h"
#include "controls/menubuild.h"
#include "interpreter/errorlist.h"
#include "interpreter/globalprops.h"
#include "interpreter/globals.h"
#include "interpreter/keywords.h"
#include "interpreter/util.h"
#include "interpreter/util_cardcoords.h"
#include "objects/card.h"
#include "objects/dispatch.h"
#include "objects/display.h"
#include "objects/group.h"
#include "objects/services.h"
#include "objects/stack.h"
#include "objects/stacklist.h"
#include "platform/sysservices.h"

DZ_GLOBALS_DEFINE(buttonmenu, DZ_BUTTONMENU_GLOBALS, nullptr)

namespace {
// The buttons of a menu stack's current card, in their order.
std::vector<DzButton *> itemsof(DzStack *menu) {
  std::vector<DzButton *> out;
  if (menu == nullptr)
    return out;
  if (auto *built = dynamic_cast<DzMenuStack *>(menu))
    return built->getitems();
  DzCard *card = menu->getcurcard();
  DzControlRef *ref = card != nullptr ? card->getrefs() : nullptr;
  if (ref != nullptr)
    do {
      DzObject *c = ref->getcontrol();
      if (c != nullptr && c->gettype() == CT_BUTTON)
        out.push_back(static_cast<DzButton *>(c));
      ref = ref->nextref();
    } while (ref != card->getrefs());
  return out;
}

// Calls the function with every button of the card, in groups too.
template <class F> void visitbuttons(DzObject *owner, F f) {
  auto one = [&](DzObject *c) {
    if (c == nullptr)
      return;
    if (c->gettype() == CT_BUTTON)
      f(static_cast<DzButton *>(c));
    else if (c->gettype() == CT_GROUP)
      visitbuttons(c, f);
  };
  if (owner == nullptr)
    return;
  if (owner->gettype() == CT_GROUP) {
    DzControl *first = static_cast<DzGroup *>(owner)->getcontrols();
    DzControl *c = first;
    if (c != nullptr)
      do {
        one(c);
        c = static_cast<DzControl *>(c->getnext());
      } while (c != first);
  } else if (owner->gettype() == CT_CARD) {
    DzCard *card = static_cast<DzCard *>(owner);
    DzControlRef *ref = card->getrefs();
    if (ref != nullptr)
      do {
        one(ref->getcontrol());
        ref = ref->nextref();
      } while (ref != card->getrefs());
  }
}

// Where a menu stack's window is on the screen.
DzRect screenof(DzStack *menu) { return menu->getrect(); }

// The button's rect on the screen.
DzRect screenrect(DzButton &b) {
  DzStack *s = b.getstack();
  return s != nullptr ? util_card_rect_to_global(s, b.getrect()) : b.getrect();
}
}  // namespace

// ---- Finding and freeing ----------------------------------------------------

bool DzButton::findmenu() {
  if (istabbed()) {
    cuttabs();
    return false;
  }
  // A named menu is looked up at each opening: the stack may have gone.
  if (menu != nullptr && (menuname.empty() || (state & S_MENU_SHOWN)))
    return true;
  if (!menuname.empty()) {
    menu = nullptr;
    DzErrorLock quiet;
    DzStack *here = getstack();
    DzStack *named = nullptr;
    if (Dzdispatcher != nullptr)
      named = Dzdispatcher->findstackname(
          DzSlice(menuname.data(), (uint32_t)menuname.size()));
    if (named != nullptr && named != here)
      menu = named;
    return menu != nullptr;
  }
  if (getstyle() != STYLE_MENU)
    return false;
  menu = DzButtonMenu::islist(*this) ? DzButtonMenu::buildlist(*this)
                                     : DzButtonMenu::build(*this);
  if (menu != nullptr && menumode == MM_PULLDOWN)
    DzButtonMenu::addaccelerators(*this);
  return menu != nullptr;
}

void DzButton::freemenu(bool force) {
  if (!menuname.empty())
    DzButtonMenu::deletenamedaccelerators(*this);
  if (menu == nullptr || ((state & S_MENU_SHOWN) && !force))
    return;
  closemenu(false, true);
  // A named menu is only forgotten.
  if (!menuname.empty() || menu == nullptr) {
    menu = nullptr;
    return;
  }
  // The submenu of an item belongs to the menu that holds the item.
  if (menutext.empty() && !force)
    return;
  DzButtonMenu::deleteaccelerators(*this);
  delete menu;
  menu = nullptr;
}

bool DzButton::activatemenu(uint32_t key) {
  if (!hasmenu() || !findmenu())
    return false;
  if (Dzmodifierstate & MS_OPTION) {
    messagewithint("mouseDown", menubutton);
    if (findmenu())
      openmenu(true);
  } else if (Dzmodifierstate & MS_COMMAND) {
    DzButtonMenu::accelpick(*this, key);
  }
  return true;
}

// ---- Opening and closing ----------------------------------------------------

void DzButton::openmenu(bool grab) {
  if (opened == 0 || (state & S_MENU_SHOWN) || !findmenu())
    return;
  DzStack *s = getstack();
  if (s == nullptr || s->getwindow() == nullptr)
    return;
  state |= S_ARMED | S_MENU_SHOWN;
  state &= ~(S_PULLDOWN_CLICKED | S_PICK_DELIVERED);
  reseticon();
  if (Dzmenubutton == nullptr)
    Dzmenubutton = this;
  menudepth = ++Dzmenudepth;
  if (grab || Dzmenuowner != nullptr)
    Dzmenuowner = this;
  DzRect br = screenrect(*this);
  DzRect mr = menu->getrect();
  DzRect where = br;
  uint16_t mode = STACK_MODE_PULLDOWN;
  bool list = DzButtonMenu::listof(menu) != nullptr;
  // Where the pointer is on the screen.
  DzStack *ms = Dzmousestack != nullptr ? Dzmousestack : s;
  int16_t px = (int16_t)(ms->getrect().x + Dzmousex);
  int16_t py = (int16_t)(ms->getrect().y + Dzmousey);
  switch (list ? (uint8_t)MM_COMBOBOX : menumode) {
  case MM_POPUP:
    mode = menumode;
    mr.x = px;
    mr.y = py;
    where = mr;
    break;
  case MM_OPTION: {
    mode = menumode;
    // The chosen item lies over the button.
    int16_t itemmid = (int16_t)(mr.height / 2);
    std::vector<DzButton *> items = itemsof(menu);
    for (DzButton *item : items)
      if (auto *built = dynamic_cast<DzMenuStack *>(menu))
        if (built->lineof(item) == menuhistory)
          itemmid = (int16_t)(item->getrect().y + item->getrect().height / 2);
    mr.x = (int16_t)(br.x + labelwidth);
    if (Dzlookandfeel != LOOK_WIN95 && br.width > br.height)
      mr.x = (int16_t)(mr.x + 2);
    mr.y = (int16_t)(br.y + br.height / 2 - itemmid);
    where = mr;
    break;
  }
  case MM_COMBOBOX:
    mode = STACK_MODE_COMBO;
    break;
  default:
    break;
  }
  menu->setrect(mr);
  if (mode == STACK_MODE_PULLDOWN || mode == STACK_MODE_COMBO) {
    menu->openrect(where, mode);
  } else {
    menu->openrect(where, mode);
    menu->setrect(mr);
  }
  Dzmenuopenx = Dzmenux = px;
  Dzmenuopeny = Dzmenuy = py;
  Dzmenuopentime = sys_time();
  if (list) {
    // The list opens with the chosen line hilited.
    DzButtonMenu::openlist(*this);
  } else {
    DzButtonMenu::mousemove(*this, px, py);
  }
  if (!list && !(state & S_MOUSE_DOWN)) {
    // Opened from the keyboard: the first item is armed.
    DzButtonMenu::keydown(*this, "", MENU_KEY_DOWN);
  }
  redrawbutton();
  Dzlastclickx = Dzmousex;
  Dzlastclicky = Dzmousey;
}

void DzButton::closemenu(bool kfocus, bool disarm) {
  if (state & CS_MENU_OPEN) {
    DzObject::closemenu(kfocus, disarm);
    return;
  }
  if (!(state & S_MENU_SHOWN))
    return;
  state &= ~(S_MENU_SHOWN | S_PULLDOWN_CLICKED | S_CHILD_PRESS);
  // The submenus close first, and every item is disarmed for the next
  // opening.
  for (DzButton *item : itemsof(menu)) {
    if (item->state & S_MENU_SHOWN)
      item->closemenu(kfocus, true);
    if (item->state & S_ARMED) {
      item->state &= ~(S_ARMED | S_FOCUSED);
      item->reseticon();
    }
  }
  if (Dzmenuowner == this)
    Dzmenuowner = nullptr;
  if (disarm) {
    state &= ~S_ARMED;
    reseticon();
  }
  if (menu != nullptr && menu->getopencount() != 0)
    menu->close();
  if (menumode != MM_CASCADE && Dzmenudepth != 0)
    Dzmenudepth--;
  // A stack that menuName names is not kept (it may be deleted).
  if (!menuname.empty())
    menu = nullptr;
  redrawbutton();
}

void DzButton::setarmed(bool on) {
  if (on == ((state & S_ARMED) != 0))
    return;
  // The armed item of a menu also has the menu's focus.
  state = on ? state | S_ARMED | S_FOCUSED : state & ~(S_ARMED | S_FOCUSED);
  reseticon();
  redrawbutton();
}

// ---- Menu history -----------------------------------------------------------

void DzButton::setmenuhistory(int32_t n) {
  std::vector<DzSlice> lines;
  size_t count = util_split_lines(
      DzSlice(menutext.data(), (uint32_t)menutext.size()), lines, false);
  if (n > (int32_t)count)
    n = (int32_t)count;
  if (n < 1)
    n = 1;
  uint16_t old = menuhistory;
  menuhistory = (uint16_t)n;
  if (old != menuhistory && !(state & S_MOUSE_DOWN) &&
      (size_t)menuhistory <= count) {
    DzSlice now = lines[menuhistory - 1];
    DzSlice was = old >= 1 && old <= count ? lines[old - 1] : DzSlice();
    std::string a(now.ptr, now.len), b(was.ptr, was.len);
    messagewithstrings("menuPick", DzSlice(a.data(), (uint32_t)a.size()),
                       DzSlice(b.data(), (uint32_t)b.size()));
  }
  updatelabel();
  if (old != menuhistory)
    redrawbutton();
}

bool DzButton::updatelabel() {
  if (menumode == MM_TABBED) {
    if (opened != 0)
      cuttabs();
    return false;
  }
  if (menumode != MM_OPTION && menumode != MM_COMBOBOX)
    return false;
  getentrytext();
  std::string before = label;
  bool had = (flags & F_HAS_LABEL) != 0;
  std::vector<DzSlice> lines;
  size_t count = util_split_lines(
      DzSlice(menutext.data(), (uint32_t)menutext.size()), lines, false);
  if (menuhistory >= 1 && menuhistory <= count &&
      lines[menuhistory - 1].len != 0) {
    label.assign(lines[menuhistory - 1].ptr, lines[menuhistory - 1].len);
    flags |= F_HAS_LABEL;
  } else {
    label.clear();
    flags &= ~F_HAS_LABEL;
    if (count != 0)
      menuhistory = 1;
  }
  DzButtonMenu::showlabel(*this);
  return !(had && before == label);
}

// ---- Tracking ---------------------------------------------------------------

namespace {
bool armable(DzButton *item) {
  return item != nullptr && item->getflag(F_VISIBLE) &&
         !item->getflag(F_DISABLED);
}

// The open menus of the button, its own first, then each submenu open
// from the one before.
std::vector<DzStack *> chainof(DzButton &b) {
  std::vector<DzStack *> chain;
  DzStack *m = b.getmenu();
  while (m != nullptr && m->getopencount() != 0) {
    chain.push_back(m);
    DzStack *next = nullptr;
    for (DzButton *item : itemsof(m))
      if (item->getmenumode() == DzButton::MM_CASCADE && item->ismenushown())
        next = item->getmenu();
    m = next;
  }
  return chain;
}

// The item of a menu under a point of the screen.
DzButton *itemat(DzStack *menu, int32_t x, int32_t y) {
  DzRect r = screenof(menu);
  for (DzButton *item : itemsof(menu))
    if (item->getflag(F_VISIBLE) &&
        menu_inrect(item->getrect(), x - r.x, y - r.y))
      return item;
  return nullptr;
}

DzButton *armedin(DzStack *menu) {
  for (DzButton *item : itemsof(menu))
    if (item->isarmed())
      return item;
  return nullptr;
}

// The pulldown buttons of the button's menu bar (the same owner), in
// layer order.
std::vector<DzButton *> menubarof(DzButton &b) {
  std::vector<DzButton *> out;
  DzObject *owner = b.getparent();
  visitbuttons(owner, [&](DzButton *q) {
    if (q->getparent() == owner && q->getmenumode() == DzButton::MM_PULLDOWN)
      out.push_back(q);
  });
  return out;
}

// Moves the open menu to another menu of the menu bar: the next (step 1)
// or the previous one (-1), skipping hidden and disabled menus and those
// of another mouse button. False when there is no other.
bool walkmenubar(DzButton &b, int step) {
  std::vector<DzButton *> bar = menubarof(b);
  size_t n = bar.size(), at = n;
  for (size_t i = 0; i < n; i++)
    if (bar[i] == &b)
      at = i;
  if (at == n)
    return false;
  for (size_t k = 1; k < n; k++) {
    DzButton *q = bar[(at + n + (size_t)step * k) % n];
    if (!armable(q) || q->getmenubutton() != b.getmenubutton())
      continue;
    uint8_t which = b.getmenubutton();
    b.closemenu(true, true);
    q->messagewithint("mouseDown", which);
    if (q->findmenu()) {
      q->openmenu(true);
      return true;
    }
  }
  return false;
}

// Whether the button is armable and its mnemonic letter is c (lower case).
bool mnemonicis(DzButton *q, int c) {
  DzSlice l = q->getlabel();
  return armable(q) && q->getmnemonic() != 0 && q->getmnemonic() <= l.len &&
         tolower((unsigned char)l.ptr[q->getmnemonic() - 1]) == c;
}

// Arms the item next to the armed one in a menu (step 1 down, -1 up).
void armnext(DzStack *menu, int step);
}  // namespace

// Arms the item (none: disarms them all) of one of the open menus;
// arming a submenu's item opens its submenu, and the submenu of an item
// that loses the arming closes.
static void arm(DzStack *menu, DzButton *item) {
  for (DzButton *it : itemsof(menu)) {
    bool want = it == item;
    if (want == it->isarmed())
      continue;
    if (!want && it->ismenushown())
      it->closemenu(false, true);
    it->setarmed(want);
  }
  if (item != nullptr && item->getmenumode() == DzButton::MM_CASCADE &&
      !item->ismenushown() && item->findmenu())
    DzButtonMenu::opencascade(*item);
}

namespace {
void armnext(DzStack *menu, int step) {
  std::vector<DzButton *> items = itemsof(menu);
  size_t n = items.size(), at = n;
  for (size_t i = 0; i < n; i++)
    if (items[i]->isarmed())
      at = i;
  for (size_t k = 1; k <= n; k++) {
    int32_t from = at == n ? (step > 0 ? -1 : (int32_t)n) : (int32_t)at;
    int32_t j = (from + step * (int32_t)k) % (int32_t)n;
    size_t i = (size_t)(j < 0 ? j + (int32_t)n : j);
    if (armable(items[i])) {
      arm(menu, items[i]);
      return;
    }
  }
}
}  // namespace

void DzButtonMenu::opencascade(DzButton &item) {
  DzStack *parentmenu = item.getstack();
  if (parentmenu == nullptr || item.menu == nullptr)
    return;
  DzRect pr = screenof(parentmenu);
  DzRect mr = item.menu->getrect();
  mr.x = (int16_t)(pr.x + item.rect.x + item.rect.width);
  mr.y = (int16_t)(pr.y + item.rect.y - 2);
  item.state |= DzButton::S_MENU_SHOWN;
  item.menu->setrect(mr);
  item.menu->openrect(mr, DzButton::MM_CASCADE);
  item.menu->setrect(mr);
}

void DzButtonMenu::recordpointer(DzButton &b, int16_t x, int16_t y) {
  Dzmenux = x;
  Dzmenuy = y;
  b.mx = x;
  b.my = y;
  if (DzStack *s = b.getstack()) {
    b.mx = (int16_t)(x - s->getrect().x);
    b.my = (int16_t)(y - s->getrect().y);
  }
}

bool DzButtonMenu::mousemove(DzButton &b, int16_t x, int16_t y) {
  if (listof(b.menu) != nullptr)
    return listmousemove(b, x, y);
  bool moved = x != Dzmenux || y != Dzmenuy;
  recordpointer(b, x, y);
  int16_t lx = b.mx, ly = b.my;
  std::vector<DzStack *> chain = chainof(b);
  for (size_t i = chain.size(); i-- > 0;) {
    if (!menu_inrect(screenof(chain[i]), x, y))
      continue;
    DzButton *item = itemat(chain[i], x, y);
    arm(chain[i], armable(item) ? item : nullptr);
    b.messagewithints("mouseMove", lx, ly);
    return true;
  }
  if (b.menumode == DzButton::MM_PULLDOWN && moved &&
      !menu_inrect(screenrect(b), x, y)) {
    // The pointer went to another title of the menu bar.
    for (DzButton *q : menubarof(b)) {
      if (q == &b || !armable(q) || q->getmenubutton() != b.getmenubutton() ||
          !menu_inrect(screenrect(*q), x, y) || !q->findmenu())
        continue;
      uint8_t which = b.getmenubutton();
      bool down = (b.state & DzButton::S_MOUSE_DOWN) != 0;
      b.closemenu(true, true);
      if (down)
        q->state |= DzButton::S_MOUSE_DOWN;
      q->messagewithint("mouseDown", which);
      q->openmenu(true);
      return true;
    }
  }
  // The pointer left the menus: the item it armed is disarmed (one that
  // the keys armed stays while the pointer rests).
  if (!chain.empty() && moved) {
    DzButton *armed = armedin(chain.back());
    if (armed != nullptr && !armed->ismenushown())
      arm(chain.back(), nullptr);
  }
  b.messagewithints("mouseMove", lx, ly);
  return true;
}

bool DzButtonMenu::overmenu(DzButton &b) {
  if (listof(b.menu) != nullptr)
    return b.menu->getopencount() != 0 &&
           menu_inrect(screenof(b.menu), Dzmenux, Dzmenuy);
  for (DzStack *m : chainof(b))
    if (menu_inrect(screenof(m), Dzmenux, Dzmenuy))
      return true;
  return false;
}

bool DzButtonMenu::mousedown(DzButton &b, uint16_t which) {
  if (listof(b.menu) != nullptr)
    return listmousedown(b, which);
  b.state |= DzButton::S_MOUSE_DOWN;
  if (b.menubutton == 0 || b.menubutton == which)
    return mousemove(b, Dzmenux, Dzmenuy);
  return true;
}

bool DzButtonMenu::mouseup(DzButton &b, uint16_t which) {
  if (listof(b.menu) != nullptr)
    return listmouseup(b, which);
  if (which != 0 && b.menubutton != 0 && which != b.menubutton)
    return true;
  b.state &= ~DzButton::S_MOUSE_DOWN;
  int16_t x = Dzmenux, y = Dzmenuy;
  mousemove(b, x, y);
  if (!(b.state & DzButton::S_MENU_SHOWN))
    return true;
  bool first = !(b.state & DzButton::S_PULLDOWN_CLICKED);
  b.state |= DzButton::S_PULLDOWN_CLICKED;
  bool moved = abs(x - Dzmenuopenx) >= Dzdoubleclickdelta ||
               abs(y - Dzmenuopeny) >= Dzdoubleclickdelta;
  switch (b.menumode) {
  case DzButton::MM_OPTION:
  case DzButton::MM_COMBOBOX:
    if (first && (!moved || sys_time() - Dzmenuopentime <= MENU_CLICK_TIME))
      return true;
    break;
  case DzButton::MM_POPUP:
    if (first && !moved)
      return true;
    break;
  case DzButton::MM_PULLDOWN:
    if (menu_inrect(screenrect(b), x, y)) {
      if (first) {
        if (DzStack *m = b.getmenu())
          if (armedin(m) == nullptr)
            armnext(m, 1);
        return true;
      }
      b.closemenu(true, true);
      b.state |= DzButton::S_VISITED;
      b.messagewithint("mouseUp", which);
      return true;
    }
    break;
  default:
    break;
  }
  DzButton *item = nullptr;
  std::vector<DzStack *> chain = chainof(b);
  for (size_t i = chain.size(); i-- > 0 && item == nullptr;)
    if (menu_inrect(screenof(chain[i]), x, y))
      item = itemat(chain[i], x, y);
  if (item != nullptr && item->getmenumode() == DzButton::MM_CASCADE &&
      armable(item))
    return true;
  pick(b, armable(item) ? item : nullptr, which);
  return true;
}

// The keys go into the submenu of an armed item: it shows and its first
// item is armed. False for an item without a submenu.
static bool entersubmenu(DzButton *item) {
  if (item == nullptr || item->getmenumode() != DzButton::MM_CASCADE ||
      !item->findmenu())
    return false;
  if (!item->ismenushown())
    DzButtonMenu::opencascade(*item);
  armnext(item->getmenu(), 1);
  return true;
}

bool DzButtonMenu::keydown(DzButton &b, const char *string, uint32_t key) {
  if (listof(b.menu) != nullptr)
    return listkeydown(b, string, key);
  std::vector<DzStack *> chain = chainof(b);
  if (chain.empty())
    return false;
  // The keys work in the deepest menu with an armed item: arming an item
  // that opens a submenu shows the submenu without arming in it.
  DzStack *deep = chain.front();
  for (DzStack *m : chain)
    if (armedin(m) != nullptr)
      deep = m;
  DzButton *armed = armedin(deep);
  switch (key) {
  case MENU_KEY_ESCAPE:
    b.closemenu(true, true);
    return true;
  case MENU_KEY_DOWN:
    armnext(deep, 1);
    return true;
  case MENU_KEY_UP:
    armnext(deep, -1);
    return true;
  case MENU_KEY_RIGHT:
  case MENU_KEY_TAB:
    if (entersubmenu(armed))
      return true;
    if (b.menumode == DzButton::MM_PULLDOWN)
      walkmenubar(b, 1);
    return true;
  case MENU_KEY_LEFT:
    if (deep != chain.front()) {
      if (auto *owner = dynamic_cast<DzButton *>(deep->getparent()))
        owner->closemenu(true, false);
      return true;
    }
    if (b.menumode == DzButton::MM_PULLDOWN)
      walkmenubar(b, -1);
    return true;
  case MENU_KEY_RETURN:
  case MENU_KEY_ENTER:
  case ' ':
    if (entersubmenu(armed))
      return true;
    pick(b, armed, b.menubutton);
    return true;
  default:
    break;
  }
  if (string == nullptr || string[0] == '\0')
    return true;
  int c = tolower((unsigned char)string[0]);
  for (DzButton *item : itemsof(deep)) {
    if (!mnemonicis(item, c))
      continue;
    arm(deep, item);
    if (!entersubmenu(item))
      pick(b, item, b.menubutton);
    return true;
  }
  // With the option key, a letter no item has opens the menu of the
  // button of the open stacks whose mnemonic it is.
  if (!(Dzmodifierstate & MS_OPTION) || Dzstacks == nullptr)
    return true;
  DzButton *found = nullptr;
  for (DzStack *stack : Dzstacks->stacks())
    if (found == nullptr && !isbuilt(stack) && stack->getopencount() != 0)
      visitbuttons(stack->getcurcard(), [&](DzButton *q) {
        if (found == nullptr && q != &b && q->hasmenu() && mnemonicis(q, c))
          found = q;
      });
  if (found == nullptr)
    return true;
  uint8_t which = b.menubutton;
  b.closemenu(true, true);
  found->messagewithint("mouseDown", which);
  if (found->findmenu())
    found->openmenu(true);
  return true;
}

std::string DzButtonMenu::picktext(DzButton &b, DzButton *item) {
  DzSlice l = item->getlabel();
  std::string text(l.ptr, l.len);
  DzStack *m = item->getstack();
  while (m != nullptr && m != b.menu) {
    auto *owner = dynamic_cast<DzButton *>(m->getparent());
    if (owner == nullptr || owner == &b)
      break;
    DzSlice ol = owner->getlabel();
    text = std::string(ol.ptr, ol.len) + "|" + text;
    m = owner->getstack();
  }
  return text;
}

void DzButtonMenu::pick(DzButton &b, DzButton *item, uint16_t which) {
  std::string text;
  uint16_t line = 0;
  if (item != nullptr) {
    text = picktext(b, item);
    if (auto *built = dynamic_cast<DzMenuStack *>(item->getstack()))
      line = built->lineof(item);
    else {
      std::vector<DzButton *> items = itemsof(b.menu);
      for (size_t i = 0; i < items.size(); i++)
        if (items[i] == item)
          line = (uint16_t)(i + 1);
    }
  }
  bool named = b.menu != nullptr && !isbuilt(b.menu);
  b.closemenu(true, true);
  if (Dzmenubutton == &b)
    Dzmenubutton = nullptr;
  if (item == nullptr) {
    b.messagewithint("mouseRelease", which);
    b.redrawbutton();
    return;
  }
  if (line != 0)
    b.menuhistory = line;
  if (b.menumode == DzButton::MM_OPTION ||
      b.menumode == DzButton::MM_COMBOBOX) {
    b.label = text;
    b.flags |= DzButton::F_HAS_LABEL;
    showlabel(b);
  }
  b.redrawbutton();
  // An item of a menu stack that menuName names is clicked as well.
  if (named)
    item->messagewithstring("mouseUp", Dzfirstbutton);
  DzExecStatus status = b.messagewithstring(
      "menuPick", DzSlice(text.data(), (uint32_t)text.size()));
  if (status == ES_PASS || status == ES_NOT_HANDLED)
    b.messagewithint("mouseUp", b.menubutton);
}

// ---- The services -------------------------------------------------------------

namespace {
// A point of the window on the screen.
void toscreen(DzDrawable *window, int32_t &x, int32_t &y) {
  DzRect frame{0, 0, 0, 0};
  if (window != nullptr)
    Dzscreen->getwindowframe(window, frame);
  x += frame.x;
  y += frame.y;
}

// The object whose stack menu the popup and pulldown commands opened.
DzObject *stackmenuowner() {
  if (Dzmenustack == nullptr || Dzmenubutton == nullptr ||
      !Dzmenubutton->getstate(CS_MENU_OPEN))
    return nullptr;
  return Dzmenubutton;
}

// The object's point (in its stack's window) in the menu stack's window.
void tomenu(DzObject *obj, int32_t &x, int32_t &y) {
  DzStack *s = obj->getstack();
  if (s != nullptr) {
    x += s->getrect().x;
    y += s->getrect().y;
  }
  x -= Dzmenustack->getrect().x;
  y -= Dzmenustack->getrect().y;
}

// A double click while a stack menu of the popup command is open: over
// the menu its press and release work the menu as a click's do; elsewhere
// it is the object's double click, and the menu stays open.
bool stackmenudouble(DzObject *obj, bool down, uint16_t which) {
  if (down) {
    int32_t x = Dzlastmenux, y = Dzlastmenuy;
    tomenu(obj, x, y);
    DzCard *card = Dzmenustack->getcurcard();
    if (card != nullptr && menu_inrect(card->getrect(), x, y))
      obj->mousedown(which);
    else
      obj->doubledown(which);
  } else if (obj->getstate(CS_MENU_PRESS)) {
    obj->mouseup(which);
  } else {
    obj->doubleup(which);
  }
  return true;
}

class MenuService : public DzMenuService {
public:
  bool doaccelerator(uint32_t key) override {
    return DzButtonMenu::doaccelerator(key);
  }
  bool windowmouse(DzDrawable *window, int event, int32_t a,
                   int32_t b) override {
    if (DzButton *owner = Dzmenuowner) {
      if (event == 0) {
        toscreen(window, a, b);
        return DzButtonMenu::mousemove(*owner, (int16_t)a, (int16_t)b);
      }
      if (event == 1)
        return DzButtonMenu::mousedown(*owner, (uint16_t)a);
      if (event == 2)
        return DzButtonMenu::mouseup(*owner, (uint16_t)a);
      // The double click is the button's to share out.
      if (event == 3)
        owner->doubledown((uint16_t)a);
      else
        owner->doubleup((uint16_t)a);
      return true;
    }
    DzObject *obj = stackmenuowner();
    if (obj == nullptr)
      return false;
    if (event == 3 || event == 4)
      return stackmenudouble(obj, event == 3, (uint16_t)a);
    if (event == 0) {
      // Into the object's stack window, as its own moves come.
      toscreen(window, a, b);
      if (DzStack *s = obj->getstack()) {
        a -= s->getrect().x;
        b -= s->getrect().y;
      }
      return obj->mousemove((int16_t)a, (int16_t)b);
    }
    if (event == 1)
      return obj->mousedown((uint16_t)a);
    return obj->mouseup((uint16_t)a);
  }
  // The stack menus of the popup and pulldown commands: the menu stack
  // gets the pointer and the keys as its own window's.
  bool menumouse(DzObject *obj, int event, int32_t a, int32_t b) override {
    DzStack *menu = Dzmenustack;
    if (menu == nullptr)
      return false;
    if (Dzstackmenuopen != menu) {
      // A new menu: the click that opened it is where the pointer was.
      Dzstackmenuopen = menu;
      Dzstackmenux = Dzclickx;
      Dzstackmenuy = Dzclicky;
    }
    if (event == 0) {
      Dzlastmenux = (int16_t)a;
      Dzlastmenuy = (int16_t)b;
      tomenu(obj, a, b);
      menu->mousemove((int16_t)a, (int16_t)b);
      return true;
    }
    int32_t x = Dzlastmenux, y = Dzlastmenuy;
    tomenu(obj, x, y);
    DzCard *card = menu->getcurcard();
    bool inside = card != nullptr && menu_inrect(card->getrect(), x, y);
    if (event == 1) {
      if (!inside) {
        obj->closemenu(false, true);
        return false;
      }
      obj->setstate(true, CS_MENU_PRESS);
      menu->mousedown((uint16_t)a);
      return true;
    }
    // The release of the click that opened the menu keeps it open.
    if (abs(Dzmousex - Dzstackmenux) < Dzdoubleclickdelta &&
        abs(Dzmousey - Dzstackmenuy) < Dzdoubleclickdelta)
      return true;
    bool pressed = obj->getstate(CS_MENU_PRESS);
    obj->setstate(false, CS_MENU_PRESS);
    if (pressed && inside)
      menu->mouseup((uint16_t)a);
    obj->closemenu(true, true);
    return true;
  }
  bool menukey(DzObject *obj, const char *string, uint32_t key) override {
    DzStack *menu = Dzmenustack;
    if (menu == nullptr)
      return false;
    if (key == MENU_KEY_ESCAPE) {
      obj->closemenu(true, true);
      return true;
    }
    if (string == nullptr || string[0] == '\0')
      return false;
    int c = tolower((unsigned char)string[0]);
    DzButton *found = nullptr;
    visitbuttons(menu->getcurcard(), [&](DzButton *q) {
      if (found == nullptr && mnemonicis(q, c))
        found = q;
    });
    if (found == nullptr)
      return false;
    obj->closemenu(false, true);
    found->activate(false, key);
    return true;
  }
  void closemenu(DzObject *obj, bool kfocus, bool disarm) override {
    Dzstackmenuopen = nullptr;
    if (Dzmenustack != nullptr && Dzmenustack->getopencount() != 0)
      Dzmenustack->close();
    obj->redrawrect(obj->getrect(), false);
  }
  // The keys of every window go to the button whose menu shows: its own
  // key messages first, then the menu; a key-up also to the object whose
  // stack menu the popup command opened.
  bool windowkey(DzDrawable *window, bool down, const char *string,
                 uint32_t key) override {
    DzButton *owner = Dzmenuowner;
    if (owner == nullptr) {
      DzObject *obj = stackmenuowner();
      if (obj == nullptr || down)
        return false;
      obj->keyup(string, key);
      return true;
    }
    if (!down) {
      owner->keyup(string, key);
      return true;
    }
    if (owner->DzObject::keydown(string, key) || Dzmenuowner != owner ||
        !owner->ismenushown())
      return true;
    return DzButtonMenu::keydown(*owner, string, key);
  }
  DzStack *findmenuwindow(DzDrawable *window) override {
    if (Dzmenuowner != nullptr)
      for (DzStack *m : chainof(*Dzmenuowner))
        if (m->getwindow() == window)
          return m;
    if (Dzmenustack != nullptr && Dzmenustack->getwindow() == window)
      return Dzmenustack;
    return nullptr;
  }
  bool mnemonic(DzStack *stack, const char *string, uint32_t key) override {
    if (string == nullptr || string[0] == '\0')
      return false;
    int c = tolower((unsigned char)string[0]);
    DzCard *card = stack->getcurcard();
    DzButton *found = nullptr;
    visitbuttons(card, [&](DzButton *q) {
      if (found == nullptr && q->hasmenu() && mnemonicis(q, c))
        found = q;
    });
    if (found == nullptr)
      return false;
    found->activate(true, key);
    return true;
  }
};

class PopupService : public DzPopupService {
public:
  bool popupmenu(DzObject *button) override {
    if (button == nullptr || button->gettype() != CT_BUTTON)
      return false;
    auto *b = static_cast<DzButton *>(button);
    if (b->getmenumode() != DzButton::MM_POPUP) {
      // Built for another mode (accelerators, mnemonics): built again.
      b->freemenu(false);
      b->setmenumode(DzButton::MM_POPUP);
    }
    if (!b->findmenu())
      return false;
    b->openmenu(true);
    // The command waits while the menu shows; the events go on meanwhile.
    while (b->ismenushown() && Dzmenuowner == b && !Dzquit) {
      if (Dzscreen->wait(60.0, true, true))
        break;
    }
    return true;
  }
};

MenuService menuservice;
PopupService popupservice;
}  // namespace

void buttonmenu_register() {
  dz_register_globals(&buttonmenu_globals);
  menubar_register();
  Dzmenuservice.install(&menuservice);
  Dzpopupservice.install(&popupservice);
}
