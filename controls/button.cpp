// The button's model, copying, opening and closing, its per-card hilite,
// radio families, default ring and icon choice, its mouse, focus and key
// events, and its stack-file record.
#include "controls/button.h"

#include <cstring>
#include <utility>

#include "controls/buttonmenu.h"
#include "images/image.h"
#include "interpreter/errorlist.h"
#include "interpreter/globalprops.h"
#include "interpreter/keywords.h"
#include "interpreter/recordio.h"
#include "interpreter/streamio.h"
#include "interpreter/util.h"
#include "interpreter/util_rect.h"
#include "interpreter/valueholder.h"
#include "interpreter/variable.h"
#include "objects/card.h"
#include "objects/controlkinds.h"
#include "objects/display.h"
#include "objects/fonts.h"
#include "objects/group.h"
#include "objects/stack.h"
#include "objects/stacktags.h"
#include "objects/undo.h"
#include "platform/streams.h"
#include "text/field.h"

DZ_GLOBALS_DEFINE(button, DZ_BUTTON_GLOBALS, nullptr)

namespace {

// The tag of a per-card hilite record after a button's record.
enum : uint8_t { TAG_BUTTON_HILITE = 9 };
// Key codes that click a focused button.
enum : uint32_t { KEY_SPACE = 32, KEY_RETURN = 0xff0d, KEY_ENTER = 0xff8d };
// The width of the Motif focus border.
enum : int16_t { FOCUS_WIDTH = 2 };

// Whether the file's format version is the given one or older (the first
// three characters compared as text).
bool versionatmost(const char *version, const char *than) {
  // Three characters are enough to tell "2.3" from "2.4", and "2.3.1" still counts as "2.3". A
  // null version counts as newer, so no old-format reading is chosen for it.
  return version != nullptr && strncmp(version, than, 3) <= 0;
}

}  // namespace

// ---- Construction ------------------------------------------------------------

DzButton::DzButton() { flags |= F_BUTTON_DEFAULT; }

// Copies the stored properties only. The entry field, the cut tabs and the attached icon image
// belong to an open button, so the copy gets its own when open runs on it.
DzButton::DzButton(const DzButton &src)
    : DzControl(src), carddata(src.carddata), label(src.label),
      menuname(src.menuname), menutext(src.menutext), acceltext(src.acceltext),
      menuhistory(src.menuhistory), menulines(src.menulines),
      accelkey(src.accelkey), labelwidth(src.labelwidth), family(src.family),
      menubutton(src.menubutton), menumode(src.menumode),
      accelmods(src.accelmods), mnemonic(src.mnemonic) {
  if (src.getname() == nullptr && &src == controlkinds_template(CT_BUTTON))
    setname("New Button");
  // A combo box's label is what its entry field holds.
  if (src.entry != nullptr) {
    // The label copied in the initialiser may be older than what was typed. getlabel first brings
    // the entry field's text into the source's label, so the label is taken a second time here.
    DzSlice l = src.getlabel();
    label.assign(l.ptr, l.len);
    setflag(!label.empty(), F_HAS_LABEL);
  }
  if (src.icons != nullptr) {
    icons.reset(new DzButtonIcons(*src.icons));
    // The copy has opened no image yet. A leftover id would make reseticon think the icon is
    // already shown, and detachicon would close an image that this button did not open.
    icons->current = 0;
  }
  // An open button's rect is grown by its default ring and focus border. The copy starts closed,
  // so that growth is taken off again; otherwise its own open would add it a second time.
  if (src.opened != 0)
    rect = util_inset_rect(rect,
                           (int16_t) const_cast<DzButton &>(src).focusborder());
}

// Opens are counted and close tears down only at the last one, hence the loop. The menu goes
// first, while the button is still whole, and detachicon then finds work only if an icon is still
// attached.
DzButton::~DzButton() {
  closemenu(false, true);
  freemenu(true);
  while (opened != 0)
    close();
  detachicon();
  DzButtonMenu::forget(*this);
}

uint16_t DzButton::gettype() const { return CT_BUTTON; }

const char *DzButton::gettypestring() const { return "button"; }

DzControl *DzButton::clone(bool attach, uint16_t placement) {
  DzButton *copy = new DzButton(*this);
  if (attach)
    copy->attach(placement);
  return copy;
}

// ---- Opening and closing -------------------------------------------------------

int16_t DzButton::ringwidth() { return Dzlookandfeel == LOOK_WIN95 ? 1 : 4; }

// The rect is grown and shrunk under this same test. Whoever changes one of its inputs while the
// button has the focus must adjust the rect too, or the border is taken off without having been
// added, or the reverse.
bool DzButton::ismotiffocused() const {
  return Dzlookandfeel == LOOK_MOTIF && (state & S_FOCUSED) &&
         !((flags & F_AUTO_ARM) && !(flags & F_SHOW_BORDER)) &&
         !(extraflags & EF_NO_FOCUS_BORDER) && !istabbed();
}

// How far the rect currently reaches beyond the button proper on each side. In Motif a focused
// button with the default ring gives 4 + 2 = 6; in the Windows 95 look the ring alone gives 1.
uint16_t DzButton::focusborder() {
  uint16_t w = (state & S_DEFAULT_RING) ? (uint16_t)ringwidth() : 0;
  if (ismotiffocused())
    w += FOCUS_WIDTH;
  return w;
}

// The hilite is fetched at each open, since it depends on the current card, but the rest is set up
// at the first open only. close undoes that part when the count is back at zero.
void DzButton::open() {
  DzControl::open();
  showhilite(gethilite(0));
  if (opened != 1)
    return;
  reseticon();
  if (flags & F_DEFAULT) {
    if (DzCard *card = getcard(0))
      card->setdefaultbutton(this);
    state |= S_DEFAULT_RING;
    rect = util_inset_rect(rect, (int16_t)-ringwidth());
  } else
    rect = util_inset_rect(rect, (int16_t)-focusborder());
  // The three cases exclude each other: a tabbed button cuts its text into tabs, a combo box
  // without a named menu gets an entry field, and another button with a named menu that is found
  // takes over that menu's accelerators.
  if (istabbed())
    cuttabs();
  else if (getstyle() == STYLE_MENU && menumode == MM_COMBOBOX &&
           menuname.empty())
    makeentry();
  else if (hasmenu() && findmenu() && !menuname.empty())
    DzButtonMenu::addnamedaccelerators(*this, menu);
  addaccelerators(getstack());
}

// Undoes open. Extra calls on a closed button do nothing, and while other opens remain only the
// count kept by DzControl goes down.
void DzButton::close() {
  if (opened == 0)
    return;
  if (opened == 1)
    closemenu(false, true);
  DzControl::close();
  if (opened != 0)
    return;
  detachicon();
  // Measured before the state bits are cleared, because focusborder reads S_DEFAULT_RING and
  // S_FOCUSED. Afterwards it would give 0 and the rect would stay grown.
  int16_t fb = (int16_t)focusborder();
  if (DzCard *card = getcard(0))
    card->cleardefaultbutton(this);
  state &= ~(S_DEFAULT_RING | S_FOCUSED);
  rect = util_inset_rect(rect, fb);
  tabs.clear();
  freemenu(false);
  if (entry != nullptr) {
    // The undo state goes before the entry field, so that it cannot outlast a field it may refer
    // to.
    Dzundolist.freestate();
    freeentry();
  }
  deleteaccelerators(getstack());
}

void DzButton::cuttabs() {
  // The tabs are slices into menutext, not copies, so they must be cut again whenever that text
  // changes.
  tabs.clear();
  util_split_lines(DzSlice(menutext.data(), (uint32_t)menutext.size()), tabs,
                   false);
}

// ---- Lookups ---------------------------------------------------------------------

// A pulldown menu button also answers to the menu type.
static uint16_t lookuptype(const DzButton &b, uint16_t type, bool &none) {
  // Sets none when a menu is asked for and this button is not a pulldown. For a pulldown the type
  // becomes CT_BUTTON, so that the inherited searches match it as the button it is.
  none = false;
  if (type != CT_MENU)
    return type;
  none = !(b.getstyle() == DzButton::STYLE_MENU &&
           b.getmenumode() == DzButton::MM_PULLDOWN);
  return CT_BUTTON;
}

DzControl *DzButton::findnum(uint16_t type, uint32_t &counter) {
  bool none;
  uint16_t t = lookuptype(*this, type, none);
  return none ? nullptr : DzControl::findnum(t, counter);
}

DzControl *DzButton::findname(uint16_t type, DzSlice findname) {
  bool none;
  uint16_t t = lookuptype(*this, type, none);
  return none ? nullptr : DzControl::findname(t, findname);
}

bool DzButton::count(uint16_t type, DzControl *stop, uint32_t &counter) {
  bool none;
  uint16_t t = lookuptype(*this, type, none);
  // A button that is no menu leaves the counter alone, but must still say whether it is the
  // control to stop at, or the count would run past it.
  if (none)
    return stop == this;
  return DzControl::count(t, stop, counter);
}

static uint16_t tooloftheobject(DzObject *o);

bool DzButton::within(const DzRect &r) {
  if (!(flags & F_VISIBLE) && !Dzshowinvisibles)
    return false;
  DzRect area = rect;
  // Except under the pointer tool, a tabbed button takes up just its row of tabs, so the area
  // below does not count as the button. Without a font the row is 12 + 8 = 20 high, and it is cut
  // to the button's own height.
  if (istabbed() && tooloftheobject(this) != T_POINTER) {
    DzFont *font = getfont();
    int32_t row = (font != nullptr ? font->ascent : 12) + 8;
    if (area.height > row)
      area.height = (uint16_t)row;
  }
  DzRect i = util_intersect_rects(r, area);
  return i.width > 0 && i.height > 0;
}

void DzButton::changestack(DzStack *oldstack) {
  // The hilite shown on the old stack's current card is the one kept.
  DzCard *oldcard = oldstack != nullptr ? oldstack->getcurcard() : nullptr;
  // The key of the record to keep: 0 for a shared hilite or when there was no old card, otherwise
  // the old stack's current card.
  uint32_t keep = (flags & F_SHARED_HILITE) || oldcard == nullptr
                      ? 0
                      : oldcard->getid();
  for (size_t i = 0; i < carddata.size(); i++)
    if (carddata[i].cardid == keep) {
      // Moving the wanted record to the front lets the resize below drop all the others. If none
      // matches, the record that happens to be first is the one kept.
      std::swap(carddata[0], carddata[i]);
      break;
    }
  if (carddata.size() > 1)
    carddata.resize(1);
  if (!carddata.empty() && !(flags & F_SHARED_HILITE)) {
    DzStack *stack = getstack();
    DzCard *card = stack != nullptr ? stack->getcurcard() : nullptr;
    // The old card's id means nothing in the new stack, so the record is keyed to the card current
    // there. Otherwise gethilite would not find it and would start a fresh one.
    carddata[0].cardid = card != nullptr ? card->getid() : 0;
  }
  DzControl::changestack(oldstack);
}

// ---- Hilite and families -----------------------------------------------------------

uint32_t DzButton::hilitecard(uint32_t cardid) {
  // Turns a card argument into a record key. A shared hilite has the one key 0 whatever card is
  // asked for; otherwise 0 stands for the current card, and the key is 0 as well when there is
  // none.
  if (flags & F_SHARED_HILITE)
    return 0;
  if (cardid != 0)
    return cardid;
  DzCard *card = getcard(0);
  return card != nullptr ? card->getid() : 0;
}

// Adds a record when the card has none, so even reading a hilite through gethilite can lengthen
// the list. Use the reference at once, since adding another record may move them.
DzButtonHilite &DzButton::findcarddata(uint32_t cardid) {
  for (DzButtonHilite &h : carddata)
    if (h.cardid == cardid)
      return h;
  DzButtonHilite h;
  h.cardid = cardid;
  carddata.push_back(h);
  return carddata.back();
}

// The records keep the order they were made or read in, so that a stack
// read and saved again writes the same bytes.
uint8_t DzButton::gethilite(uint32_t cardid) {
  return findcarddata(hilitecard(cardid)).hilite;
}

// Changes the state bits only; drawing and the icon are left to the caller. Hilited (1) and mixed
// (2) exclude each other, and a value above 2 leaves the bits as they are.
void DzButton::showhilite(uint8_t value) {
  if (value == 0)
    state &= ~(S_HILITE | S_MIXED);
  else if (value == 1)
    state = (state | S_HILITE) & ~S_MIXED;
  else if (value == 2)
    state = (state | S_MIXED) & ~S_HILITE;
}

// Writes the record for the card, but touches the visible state only if that card is the one
// shown. With card 5 current, storing 1 for card 7 changes its record and returns false. A caller
// that has already flipped S_HILITE itself also gets false and must redraw on its own.
bool DzButton::storehilite(uint32_t cardid, uint8_t value) {
  uint32_t id = hilitecard(cardid);
  bool show = opened != 0 && ((flags & F_SHARED_HILITE) || cardid == 0);
  if (!show && opened != 0) {
    DzCard *card = getcard(0);
    show = card != nullptr && card->getid() == id;
  }
  findcarddata(id).hilite = value;
  uint32_t old = state;
  if (show)
    showhilite(value);
  return state != old;
}

void DzButton::sethilite(uint32_t cardid, uint8_t value) {
  if (storehilite(cardid, value)) {
    reseticon();
    redrawbutton();
  }
}

void DzButton::unhilitefamily(uint32_t cardid) {
  if (family == 0)
    return;
  // Buttons of the card layer (no group) or of the same group.
  DzGroup *group = getgroup();
  // The family number counts only among buttons with the same owner: two buttons of family 1 in
  // different groups do not affect each other.
  auto other = [this, group, cardid](DzObject *o) {
    if (o == nullptr || o == this || o->gettype() != CT_BUTTON)
      return;
    DzButton *b = static_cast<DzButton *>(o);
    if (b->getgroup() == group && b->family == family)
      b->sethilite(cardid, 0);
  };
  // Both lists, the group's controls and the card's references, are rings, so each walk ends on
  // coming back to its first element. The first is tested for null because a do loop would
  // otherwise follow it.
  if (group != nullptr) {
    DzControl *first = group->getcontrols(), *c = first;
    if (c != nullptr)
      do {
        DzControl *next = c->nextcontrol();
        other(c);
        c = next;
      } while (c != first);
    return;
  }
  DzCard *card = getcard(cardid);
  DzControlRef *first = card != nullptr ? card->getrefs() : nullptr;
  DzControlRef *ref = first;
  if (ref != nullptr)
    do {
      other(ref->getcontrol());
      ref = ref->nextref();
    } while (ref != first);
}

void DzButton::groupradio() {
  if (DzGroup *g = getgroup())
    g->radiohilite(0, this);
}

// ---- Icons ---------------------------------------------------------------------

DzImage *DzButton::iconimage() {
  if (icons == nullptr || icons->current == 0)
    return nullptr;
  DzStack *stack = getstack();
  if (stack == nullptr)
    return nullptr;
  DzObject *o = stack->findcontrolbyid(CT_IMAGE, icons->current);
  // Else an image held in a group of the stack (as imported icons are).
  DzObject *first = stack->getcontrols(), *c = first;
  if (o == nullptr && c != nullptr)
    do {
      if (c->gettype() == CT_GROUP)
        o = static_cast<DzControl *>(c)->findid(CT_IMAGE, icons->current,
                                                false);
      c = static_cast<DzObject *>(c->getnext());
    } while (o == nullptr && c != first);
  return o != nullptr && o->gettype() == CT_IMAGE ? static_cast<DzImage *>(o)
                                                  : nullptr;
}

void DzButton::detachicon() {
  if (iconsource == nullptr && (icons == nullptr || icons->current == 0))
    return;
  // The image opened for the icon, though it may have left the stack.
  DzImage *image = iconsource != nullptr ? iconsource : iconimage();
  if (iconsource != nullptr)
    iconsource->removeuser(this);
  // Cleared before the image is closed, so that a notice the image sends while closing no longer
  // matches in imagechanged and draws nothing.
  iconsource = nullptr;
  if (image != nullptr && image->getopencount() != 0)
    image->close();
  if (icons != nullptr)
    icons->current = 0;
}

void DzButton::imagechanged(DzObject *image) {
  if (image == iconsource)
    redrawbutton();
}

void DzButton::objectdeleted(DzObject *object) {
  if (object != iconsource || object == nullptr)
    return;
  // The image is going away, so it is neither closed nor told to drop this user. Zeroing the
  // current id makes the next reseticon look the icon up afresh.
  iconsource = nullptr;
  if (icons != nullptr)
    icons->current = 0;
}

void DzButton::reseticon() {
  if (opened == 0 || icons == nullptr)
    return;
  uint32_t id;
  // The first state that applies picks the icon: disabled, armed, hilited, visited, then plain. An
  // armed button shows the hilite icon while a mouse button is down and the armed icon otherwise.
  if (flags & F_DISABLED)
    id = icons->disabled;
  else if (state & S_ARMED)
    id = Dzbuttonstate != 0 ? icons->hilite : icons->armed;
  else if (state & S_HILITE)
    id = icons->hilite;
  else if (state & S_VISITED)
    id = icons->visited;
  else
    id = icons->icon;
  // A state without an icon of its own falls back to the plain one: with icon 1005 and disabled 0,
  // a disabled button shows 1005.
  if (id == 0)
    id = icons->icon;
  // The wanted image is already attached; going on would close and reopen it for nothing at each
  // state change.
  if (icons->current == id)
    return;
  detachicon();
  if (id == 0)
    return;
  // Must be set before the call, because iconimage looks up whatever id is current.
  icons->current = id;
  DzImage *image = iconimage();
  if (image != nullptr) {
    image->open();
    image->adduser(this);
    iconsource = image;
  } else {
    // No image with this id was found. Back at 0, the button has nothing to detach later, and the
    // next reseticon tries the lookup again.
    icons->current = 0;
  }
}

// ---- Default ring and labels ---------------------------------------------------

void DzButton::setdefault(bool on) {
  if (((state & S_DEFAULT_RING) != 0) == on)
    return;
  int16_t w = ringwidth();
  DzRect old = rect;
  if (on) {
    state |= S_DEFAULT_RING;
    rect = util_inset_rect(rect, (int16_t)-w);
  } else {
    state &= ~S_DEFAULT_RING;
    rect = util_inset_rect(rect, w);
  }
  // The larger of the two rects is drawn in both cases: the grown one to paint the ring, the
  // former one to erase it.
  redrawrect(on ? rect : old, true);
}

DzSlice DzButton::getlabel() const {
  // A combo box shows what its entry field holds, even when that is empty.
  if (entry != nullptr) {
    // The cast is needed because getentrytext stores the typed text in label, so asking for the
    // label of a combo box can change the member.
    const_cast<DzButton *>(this)->getentrytext();
    return DzSlice(label.data(), (uint32_t)label.size());
  }
  if (flags & F_HAS_LABEL)
    return DzSlice(label.data(), (uint32_t)label.size());
  return DzSlice::fromcstr(getname());
}

bool DzButton::inside(int16_t x, int16_t y) const {
  return util_point_in_rect(rect, x, y);
}

// These check boxes and radio buttons treat a press differently from the rest: while the mouse is
// down only Dzpresshilite changes, and mouseup sets the real hilite. Other buttons change S_HILITE
// as soon as they are pressed.
bool DzButton::isnativechoice() const {
  uint8_t s = getstyle();
  return Dzlookandfeel != LOOK_MOTIF && !(flags & F_SHOW_ICON) &&
         (s == STYLE_CHECKBOX || s == STYLE_RADIO);
}

// ---- Tabs -----------------------------------------------------------------------

int16_t DzButton::tabheight() {
  DzFont *font = getfont();
  int16_t ascent = font != nullptr ? (int16_t)font->ascent : 12;
  return (int16_t)(ascent + (Dzlookandfeel == LOOK_MAC ? 8 : 10));
}

int16_t DzButton::tabadvance(DzSlice tab) {
  DzFont *font = getfont();
  // A leading "(" marks a tab that cannot be chosen and is not part of its measured text. "(Off"
  // without a font measures 3 * 7 = 21, giving 21 + 12 = 33, or 21 + 13 + 9 = 43 in the Macintosh
  // look.
  if (tab.len != 0 && tab.ptr[0] == '(') {
    tab.ptr++;
    tab.len--;
  }
  int16_t tw = font != nullptr ? (int16_t)font_textwidth(font, tab.ptr, tab.len)
                               : (int16_t)(tab.len * 7);
  if (Dzlookandfeel == LOOK_MAC)
    return (int16_t)(tw + (2 * tabheight()) / 3 + 9);
  return (int16_t)(tw + 12);
}

// Finds the tab under the last recorded mouse position; x is the left edge of the first tab. With
// x at 2 and advances of 33 and 40, mx 35 is just past the first tab and gives 1. Off the row or
// past the last tab the result is 0xffff, which choosetab refuses.
uint16_t DzButton::tabatx(int16_t x) {
  if (my < rect.y || my >= rect.y + tabheight())
    return 0xffff;
  for (size_t i = 0; i < tabs.size(); i++) {
    int16_t a = tabadvance(tabs[i]);
    if (mx >= x && mx < x + a)
      return (uint16_t)i;
    x = (int16_t)(x + a);
  }
  return 0xffff;
}

void DzButton::choosetab(uint16_t i) {
  // menuhistory counts from 1 and tabs from 0, hence the i + 1. The tab already chosen, one marked
  // with "(" and an index out of range, 0xffff included, change nothing and send no message.
  if (i >= tabs.size() || i + 1 == menuhistory ||
      (tabs[i].len != 0 && tabs[i].ptr[0] == '('))
    return;
  uint16_t old = menuhistory;
  menuhistory = (uint16_t)(i + 1);
  DzSlice was = old >= 1 && old <= tabs.size() ? tabs[old - 1] : DzSlice();
  // Both names are copied because the script that handles menuPick may change the menu text that
  // the slices point into.
  std::string now(tabs[i].ptr, tabs[i].len), before(was.ptr, was.len);
  redrawbutton();
  messagewithstrings("menuPick", DzSlice(now.data(), (uint32_t)now.size()),
                     DzSlice(before.data(), (uint32_t)before.size()));
}

// ---- Focus and keys ---------------------------------------------------------------

bool DzButton::focusnext(bool iselected) {
  // In the Macintosh look the focus skips ordinary buttons: only one with the default ring, an
  // auto-arm button or a combo box can take it. focusin makes the same test for a focus set
  // directly.
  if (Dzlookandfeel == LOOK_MAC && !(state & S_DEFAULT_RING) &&
      !(flags & F_AUTO_ARM) && entry == nullptr)
    return false;
  return DzControl::focusnext(iselected);
}

// A button is a single stop for the focus, so going backwards asks the same question as going
// forwards.
bool DzButton::focusprev(bool bottom) { return focusnext(false); }

void DzButton::focusin() {
  if (Dzlookandfeel == LOOK_MAC && !(state & S_DEFAULT_RING) &&
      !(flags & F_AUTO_ARM) && entry == nullptr)
    return;
  if (!(flags & F_TRAVERSAL_ON) || (state & S_FOCUSED))
    return;
  // The bits come first because ismotiffocused reads S_FOCUSED; only then can the rect grow by the
  // focus border.
  state |= S_FOCUSED | S_ARMED;
  reseticon();
  if (ismotiffocused())
    rect = util_inset_rect(rect, -FOCUS_WIDTH);
  if (entry != nullptr) {
    entry->focusin();
    redrawbutton();
  } else if (getstyle() == STYLE_STANDARD && (flags & F_SHOW_BORDER)) {
    DzCard *card = getcard(0);
    // A focused standard button borrows the default ring from the card's current default button.
    // If it has the ring already, or there is no other to take it from, a plain redraw is enough.
    // focusout gives the borrowed ring back.
    if ((state & S_DEFAULT_RING) || card == nullptr ||
        card->getdefaultbutton() == nullptr)
      redrawbutton();
    else
      setdefault(true);
    if (card != nullptr)
      card->setdefaultbutton(this);
  } else if (!istabbed())
    redrawbutton();
  message("focusIn");
}

void DzButton::focusout() {
  if (!(state & S_FOCUSED))
    return;
  // Kept before the rect shrinks, so that the redraw below also covers the border and ring being
  // removed.
  DzRect old = rect;
  // Has to run before S_FOCUSED is cleared, or the test fails and the border stays in the rect.
  if (ismotiffocused())
    rect = util_inset_rect(rect, FOCUS_WIDTH);
  if ((flags & F_AUTO_ARM) && (state & S_ARMED))
    state &= ~S_MOUSE_DOWN;
  state &= ~(S_ARMED | S_FOCUSED);
  reseticon();
  if (entry != nullptr) {
    entry->focusin();
    entry->focusout();
    entry->unselect(true);
    redrawbutton();
  }
  if (!istabbed()) {
    // Only a ring borrowed in focusin is given up here; a button with F_DEFAULT keeps its own.
    if ((state & S_DEFAULT_RING) && !(flags & F_DEFAULT)) {
      state &= ~S_DEFAULT_RING;
      rect = util_inset_rect(rect, ringwidth());
      if (DzCard *card = getcard(0))
        card->cleardefaultbutton(this);
    }
    redrawrect(old, true);
  }
  message("focusOut");
}

bool DzButton::keydown(const char *string, uint32_t key) {
  // A combo box's keys edit its entry field.
  if (entry != nullptr)
    return entry->keydown(string, key);
  // The object's key messages only: the click from the keyboard is the
  // button's own (activate).
  if (DzObject::keydown(string, key))
    return true;
  // Space clicks any focused button, while Return and Enter need it armed or wearing the default
  // ring. With the option key held none of them clicks, and the false result leaves the key
  // unused.
  bool click = key == KEY_SPACE || ((key == KEY_RETURN || key == KEY_ENTER) &&
                                    (state & (S_ARMED | S_DEFAULT_RING)));
  if (click && !(Dzmodifierstate & MS_OPTION)) {
    activate(false, key);
    return true;
  }
  return false;
}

void DzButton::activate(bool radio, uint32_t key) {
  if (flags & F_DISABLED)
    return;
  // A menu that takes the key ends the click here: no hilite changes and no mouseUp is sent from
  // this method.
  if (activatemenu(key))
    return;
  if (flags & F_AUTO_HILITE) {
    if (getstyle() == STYLE_RADIO) {
      storehilite(0, 1);
      if (radio)
        groupradio();
      reseticon();
      unhilitefamily();
    } else {
      // Dzbuttonstate is set to 1 for a moment so that reseticon picks the hilite icon for an
      // armed button, as it would during a real press, and is then put back.
      state ^= S_HILITE;
      uint16_t held = Dzbuttonstate;
      Dzbuttonstate = 1;
      reseticon();
      Dzbuttonstate = held;
      redrawbutton();
      if (getstyle() == STYLE_CHECKBOX)
        storehilite(0, (state & S_HILITE) ? 1 : 0);
      else {
        // Other styles only flash: the bit is flipped back before the wait, and the redraw after
        // it shows the button at rest. A check box instead stores its new hilite and keeps it.
        state ^= S_HILITE;
        Dzscreen->wait(0.2, false, false);
      }
    }
    state |= S_VISITED;
    reseticon();
    redrawbutton();
  }
  messagewithstring("mouseUp", Dzfirstbutton);
}

void DzButton::timer(const char *message, DzParameter *params) {
  // The internal tick redraws a button that has the default ring and goes no further; other
  // messages are the control's.
  if (strcmp(message, "internal") == 0) {
    if (state & S_DEFAULT_RING)
      redrawbutton();
    return;
  }
  DzControl::timer(message, params);
}

// ---- Mouse -----------------------------------------------------------------------

static uint16_t tooloftheobject(DzObject *o) {
  DzStack *stack = o->getstack();
  return stack != nullptr ? stack->gettool(o) : (uint16_t)T_BROWSE;
}

// Whether the tabs choose on release: the engine's own Macintosh look.
static bool tabsonrelease() { return Dzlookandfeel == DzButton::LOOK_MAC; }

bool DzButton::mousedown(uint16_t which) {
  if (state & CS_MENU_OPEN)
    return DzControl::mousedown(which);
  // A further press while one is under way starts nothing new. An auto-arm button comes here for
  // its first press too, since mousemove has already set S_MOUSE_DOWN on entering it.
  if (state & S_MOUSE_DOWN) {
    reseticon();
    redrawbutton();
    if (flags & F_AUTO_ARM)
      messagewithint("mouseDown", which);
    return false;
  }
  uint16_t tool = tooloftheobject(this);
  bool menubutton_ = !menuname.empty() || getstyle() == STYLE_MENU;
  bool inentry = entry != nullptr &&
                 util_point_in_rect(entry->getrect(), mx, my);
  // A menubutton of 0 lets any mouse button open the menu; otherwise only the one it names does. A
  // press inside the entry field is for editing and opens nothing.
  bool menupress = menubutton_ && (menubutton == 0 || menubutton == which) &&
                   !inentry && (tool == T_BROWSE || tool == T_HELP);
  // The other tools (editing, help) are the control's.
  if (!menupress && tool != T_BROWSE)
    return DzControl::mousedown(which);
  state |= S_MOUSE_DOWN;
  if (menupress) {
    messagewithint("mouseDown", which);
    if (istabbed() && !menutext.empty()) {
      // The pressed tab is remembered because the Macintosh look chooses on release, and only if
      // mouseup finds the pointer on the same tab again.
      Dzpressedtab = tabatx((int16_t)(rect.x + 2));
      if (tabsonrelease())
        redrawbutton();
      else
        choosetab(Dzpressedtab);
    } else if (!istabbed() && findmenu()) {
      openmenu(true);
    }
    return true;
  }
  if (which != 1) {
    messagewithint("mouseDown", which);
    return true;
  }
  if (inentry) {
    // The entry field takes the press (the button takes the focus first,
    // which hands it to the field).
    state |= S_CHILD_PRESS;
    if ((flags & F_TRAVERSAL_ON) && !(state & S_FOCUSED))
      if (DzStack *stack = getstack())
        stack->setfocus(this);
    entry->mousedown(1);
  } else if ((flags & F_AUTO_HILITE) || family != 0) {
    // Dzpresshilite records what the press should show for mousemove and mouseleave. For a radio
    // button already hilited it is 0, which tells them to leave the hilite on wherever the pointer
    // goes.
    if (isnativechoice())
      Dzpresshilite = 1;
    else if (getstyle() == STYLE_RADIO && (state & S_HILITE))
      Dzpresshilite = 0;
    else if (getstyle() == STYLE_RADIO) {
      state |= S_HILITE;
      Dzpresshilite = (uint8_t)S_HILITE;
      storehilite(0, 1);
    } else {
      // A press flips the hilite and remembers the result. A hilited check box goes to 0 here,
      // shows its old hilite again while dragged outside, and 0 once back inside. S_HILITE must
      // fit in the byte it is narrowed to.
      state ^= S_HILITE;
      Dzpresshilite = (uint8_t)(state & S_HILITE);
      storehilite(0, (state & S_HILITE) ? 1 : 0);
    }
    reseticon();
    redrawbutton();
  }
  messagewithstring("mouseDown", Dzfirstbutton);
  return true;
}

bool DzButton::mousemove(int16_t x, int16_t y) {
  if (state & CS_MENU_OPEN)
    return DzControl::mousemove(x, y);
  if (!(flags & F_VISIBLE) && !Dzshowinvisibles)
    return false;
  uint16_t tool = tooloftheobject(this);
  if ((flags & F_DISABLED) && tool == T_BROWSE)
    return false;
  if (tool != T_BROWSE && tool != T_HELP)
    return DzControl::mousemove(x, y);
  // Recorded before anything else is tried, since tabatx and mouseup work from mx and my and not
  // from a position passed to them.
  mx = x;
  my = y;
  if (entry != nullptr && entry->mousemove(x, y))
    return true;
  if (istabbed() && tabsonrelease() && (state & S_MOUSE_DOWN)) {
    redrawbutton();
    return DzControl::mousemove(x, y);
  }
  if (flags & F_AUTO_ARM) {
    if (inside(x, y)) {
      if (!(state & S_ARMED)) {
        // Arming also sets S_MOUSE_DOWN, although no press began here, so a mouse button pressed
        // elsewhere can be released on this one and count as a choice.
        state |= S_ARMED | S_MOUSE_DOWN;
        reseticon();
        redrawbutton();
      }
      messagewithints("mouseMove", x, y);
      return true;
    }
    if (!(state & S_ARMED))
      return false;
    // The border comes off while S_FOCUSED is still set. The pointer leaving ends the focus here
    // without going through focusout.
    if (ismotiffocused())
      rect = util_inset_rect(rect, FOCUS_WIDTH);
    state &= ~(S_ARMED | S_MOUSE_DOWN | S_FOCUSED);
    reseticon();
    redrawbutton();
    return false;
  }
  if ((Dzbuttonstate & 1) && (flags & F_AUTO_HILITE) && !istabbed() &&
      (state & S_MOUSE_DOWN) && !(state & S_SELECTED)) {
    bool in = inside(x, y);
    if (isnativechoice()) {
      uint8_t p = in ? 1 : 0;
      if (p != Dzpresshilite) {
        Dzpresshilite = p;
        redrawbutton();
      }
    } else {
      uint32_t want;
      // Inside, the button shows what the press gave it; outside, the opposite, which is how it
      // looked before. A radio button that was hilited from the start stays so in both places.
      if (getstyle() == STYLE_RADIO && Dzpresshilite == 0)
        want = S_HILITE;
      else
        want = in ? Dzpresshilite : (Dzpresshilite ^ S_HILITE);
      if ((state & S_HILITE) != want) {
        state ^= S_HILITE;
        reseticon();
        redrawbutton();
      }
      storehilite(0, (state & S_HILITE) ? 1 : 0);
    }
  }
  return DzControl::mousemove(x, y);
}

void DzButton::mouseleave() {
  if (entry != nullptr)
    entry->mouseleave();
  if ((flags & F_AUTO_ARM) && (state & S_ARMED)) {
    state &= ~S_ARMED;
    reseticon();
    redrawbutton();
  }
  if (state & S_MOUSE_DOWN) {
    // A press that leaves shows the hilite it had before (a hilited radio
    // button keeps its hilite).
    if ((flags & F_AUTO_HILITE) && !isnativechoice() &&
        !(getstyle() == STYLE_RADIO && Dzpresshilite == 0)) {
      // The press flipped the hilite to Dzpresshilite, so the opposite value is the one to go back
      // to.
      uint32_t before = Dzpresshilite ^ S_HILITE;
      if ((state & S_HILITE) != before) {
        state ^= S_HILITE;
        redrawbutton();
      }
    }
    if (storehilite(0, (state & S_HILITE) ? 1 : 0))
      redrawbutton();
    if (isnativechoice() && Dzpresshilite != 0)
      redrawbutton();
    Dzpresshilite = 0;
  }
  DzControl::mouseleave();
}

// The press ends unseen: the button is no longer down nor drawn pressed.
void DzButton::droppress() {
  state &= ~(S_MOUSE_DOWN | S_CHILD_PRESS);
  if (state & S_ARMED) {
    state &= ~S_ARMED;
    reseticon();
    redrawbutton();
  }
  DzControl::droppress();
}

bool DzButton::mouseup(uint16_t which) {
  if (state & CS_MENU_OPEN)
    return DzControl::mouseup(which);
  // The other tools (editing, help) are the control's.
  uint16_t tool = tooloftheobject(this);
  if (tool != T_BROWSE) {
    bool taken = DzControl::mouseup(which);
    state &= ~(S_MOUSE_DOWN | S_ARMED);
    return taken;
  }
  // The press did not begin on this button, so the release is reported but neither chooses nor
  // hilites anything.
  if (!(state & (S_MOUSE_DOWN | S_ARMED))) {
    reseticon();
    messagewithint("mouseUp", which);
    return false;
  }
  // The press ends with the release of the first button too, whatever
  // the engine's record of the buttons still says.
  if (Dzbuttonstate == 0 || which <= 1)
    state &= ~S_MOUSE_DOWN;
  // The later returns go through this, so that an armed button does not stay drawn armed after the
  // release. It yields true because the release has been used.
  auto disarm = [this]() {
    if (state & S_ARMED) {
      state &= ~S_ARMED;
      reseticon();
      redrawbutton();
    }
    return true;
  };
  if (state & S_CHILD_PRESS) {
    state &= ~S_CHILD_PRESS;
    if (entry != nullptr)
      entry->mouseup(1);
    return disarm();
  }
  bool in = inside(mx, my);
  // Buttons other than the first only send a message, mouseUp inside and mouseRelease outside; the
  // hilite and the family stay as they are.
  if (which != 1) {
    if (in) {
      state |= S_VISITED;
      messagewithint("mouseUp", which);
    } else
      messagewithint("mouseRelease", which);
    return disarm();
  }
  uint8_t style = getstyle();
  if (istabbed()) {
    if (tabsonrelease() && !tabs.empty() &&
        tabatx((int16_t)(rect.x + 2)) == Dzpressedtab)
      choosetab(Dzpressedtab);
    redrawbutton();
  } else {
    // The real hilite of these buttons changes here, and only for a release inside. A mixed check
    // box has S_HILITE off, so the flip hilites it and the mixed bit is then dropped.
    if (isnativechoice() && (flags & F_AUTO_HILITE) && !(flags & F_AUTO_ARM)) {
      if (in) {
        if (style == STYLE_CHECKBOX)
          state ^= S_HILITE;
        else
          state |= S_HILITE;
        state &= ~S_MIXED;
      }
      redrawbutton();
    } else if (((state & S_HILITE) &&
                ((flags & F_AUTO_HILITE) || family != 0)) ||
               ((state & S_ARMED) && (flags & F_AUTO_ARM))) {
      // An auto-arm button had S_MOUSE_DOWN before the press, so mousedown returned without
      // touching the hilite and it must be set here. Other check and radio buttons were changed on
      // the press and are left alone.
      bool armhilite = (flags & F_AUTO_ARM) && (flags & F_AUTO_HILITE);
      if (style == STYLE_CHECKBOX) {
        if (armhilite && (state & S_ARMED))
          state ^= S_HILITE;
      } else if (style == STYLE_RADIO) {
        if (armhilite)
          state = (state & S_ARMED) ? state | S_HILITE : state & ~S_HILITE;
      } else
        state &= ~S_HILITE;
      // Cleared before reseticon, which would otherwise pick the armed icon again.
      state &= ~S_ARMED;
      reseticon();
      redrawbutton();
    }
    Dzpresshilite = 0;
    // The record follows whatever the branches above left in the state. Only a button that ends up
    // hilited goes on to clear its family and inform its group.
    storehilite(0, (state & S_HILITE) ? 1 : 0);
    if (state & S_HILITE) {
      unhilitefamily();
      groupradio();
    }
  }
  if (in) {
    state |= S_VISITED;
    messagewithstring("mouseUp", Dzfirstbutton);
  } else
    messagewithstring("mouseRelease", Dzfirstbutton);
  return disarm();
}

// ---- Record -------------------------------------------------------------------------

// A counted text with a two-byte length (none when empty).
static int writetext(const std::string &text, DzStream *s) {
  // Empty text is handed over as null with length 0.
  return io_write_string(text.empty() ? nullptr : text.data(),
                         (uint32_t)text.size(), false, 2, s);
}

// The order of these writes is the file format, and loadrecord must read in the same order. The
// flags are settled before the first write, because they tell the reader which optional fields
// follow.
DzIOStatus DzButton::saverecord(DzStream *stream) {
  // A button whose margins are all the default writes none of them.
  setflag(!hasmargins(), F_DEFAULT_MARGINS);
  setflag(icons != nullptr, F_HAS_ICONS);
  // What the user typed into a combo box is its label.
  getentrytext();
  DzRecordWriter w(stream);
  w.writeuint8(TAG_BUTTON).write([this](DzStream *s) { return save(s); });
  if (icons != nullptr)
    w.writeuint32(icons->armed)
        .writeuint32(icons->disabled)
        .writeuint32(icons->hilite)
        .writeuint32(icons->icon)
        .writeuint32(icons->visited);
  if (flags & F_HAS_LABEL)
    w.write([this](DzStream *s) { return writetext(label, s); });
  if (flags & F_HAS_LABEL_WIDTH)
    w.writeuint16(labelwidth);
  if (!(flags & F_DEFAULT_MARGINS))
    for (int16_t m : margins)
      w.writeint16(m);
  w.writecstring(menuname.empty() ? nullptr : menuname.c_str(), 2);
  if (flags & F_HAS_MENU_TEXT)
    w.write([this](DzStream *s) { return writetext(menutext, s); });
  // Two values share a byte, the mouse button in the low four bits and the family in the high
  // four: button 1 of family 2 gives 0x21. Only values from 0 to 15 survive saving.
  w.writeuint8((uint8_t)((menubutton & 0xf) | (family & 0xf) << 4));
  w.writeuint8(menumode > 5 ? (uint8_t)(menumode - 1) : menumode);
  // loadrecord repeats this condition exactly. The two must change together, or every field after
  // this one is read from the wrong place.
  if ((menumode == MM_OPTION || menumode == MM_TABBED) &&
      (!menuname.empty() || (flags & F_HAS_MENU_TEXT)))
    w.writeuint16(menuhistory);
  if (flags & F_HAS_MENU_LINES)
    w.writeuint16(menulines);
  w.write([this](DzStream *s) { return writetext(acceltext, s); })
      .writeuint16(accelkey)
      .writeuint8(accelmods)
      .writeuint8(mnemonic)
      .write([this](DzStream *s) { return savepropsets(s); });
  // The hilites follow as small records with their own tag and without a count, so the reader
  // stops at the first different tag.
  for (const DzButtonHilite &h : carddata) {
    if (!w.ok())
      break;
    w.writeuint8(TAG_BUTTON_HILITE).writeuint32(h.cardid).writeuint8(h.hilite);
  }
  return w.status();
}

bool DzButton::stampedtext(DzSlice &text, uint64_t &stamp) {
  // A stamp of 0 means the text has not been stamped since it last changed. A new number is drawn
  // from the shared counter only then, so an equal stamp tells a caller that it has seen this text
  // before. The slice points into menutext.
  if (textstamp == 0)
    textstamp = ++Dzvariablestamps;
  text = DzSlice(menutext.data(), (uint32_t)menutext.size());
  stamp = textstamp;
  return true;
}

DzIOStatus DzButton::loadrecord(DzStream *stream, const char *version) {
  textstamp = 0;  // the menu text read in
  DzRecordReader r(stream);
  r.read([&](DzStream *s) { return load(s, version); });
  if (!r.ok())
    return r.status();
  // Files up to 2.3 hold just two icons: the plain one without condition, the hilite one only if
  // the flag is set. The flag is then worked out again from the ids, so a lone plain icon sets it
  // too.
  if (versionatmost(version, "2.3")) {
    uint32_t icon = 0, hilite = 0;
    r.readuint32(icon);
    if (flags & F_HAS_ICONS)
      r.readuint32(hilite);
    setflag(icon != 0 || hilite != 0, F_HAS_ICONS);
    if (icon != 0 || hilite != 0) {
      icons.reset(new DzButtonIcons);
      icons->icon = icon;
      icons->hilite = hilite;
    }
  } else if (flags & F_HAS_ICONS) {
    icons.reset(new DzButtonIcons);
    r.readuint32(icons->armed)
        .readuint32(icons->disabled)
        .readuint32(icons->hilite)
        .readuint32(icons->icon)
        .readuint32(icons->visited);
  }
  if (flags & F_HAS_LABEL)
    r.read([this](DzStream *s) { return io_read_text(label, 2, s); });
  if (flags & F_HAS_LABEL_WIDTH)
    r.readuint16(labelwidth);
  if (!(flags & F_DEFAULT_MARGINS)) {
    for (int16_t &m : margins)
      r.readint16(m);
    if (r.ok() && !hasmargins())
      flags |= F_DEFAULT_MARGINS;
  }
  r.read([this](DzStream *s) {
    char *text = nullptr;
    int status = io_read_cstring(text, 2, s);
    // A null text is taken as an empty name. The buffer is this reader's to free, and the status
    // is returned only after that, so a failed read leaks nothing.
    menuname.assign(text != nullptr ? text : "");
    delete[] text;
    return status;
  });
  if (flags & F_HAS_MENU_TEXT)
    r.read([this](DzStream *s) { return io_read_text(menutext, 2, s); });
  uint8_t packed = 0, mode = 0;
  r.readuint8(packed).readuint8(mode);
  // Undoes the packing of saverecord: 0x21 gives family 2 and mouse button 1.
  family = (uint16_t)(packed >> 4);
  menubutton = (uint8_t)(packed & 0xf);
  menumode = mode > 5 ? (uint8_t)(mode + 1) : mode;
  // Can be decided only here, once the flags, the menu name and the mode have all been read.
  if ((menumode == MM_OPTION || menumode == MM_TABBED) &&
      (!menuname.empty() || (flags & F_HAS_MENU_TEXT)))
    r.readuint16(menuhistory);
  if (flags & F_HAS_MENU_LINES)
    r.readuint16(menulines);
  r.read([this](DzStream *s) { return io_read_text(acceltext, 2, s); })
      .readuint16(accelkey)
      .readuint8(accelmods)
      .readuint8(mnemonic);
  if (!r.ok())
    return r.status();
  // What the flags say follows was there; an empty text keeps no flag.
  setflag(!label.empty(), F_HAS_LABEL);
  setflag(!menutext.empty(), F_HAS_MENU_TEXT);
  setflag(labelwidth != 0, F_HAS_LABEL_WIDTH);
  // In files up to 2.0 the rect is taken to include the default ring or focus border, so 4 or 2
  // comes off each side. open adds the border back, and without this step the button would grow.
  if (versionatmost(version, "2.0")) {
    if (flags & F_DEFAULT)
      rect = util_inset_rect(rect, 4);
    else if ((flags & F_TRAVERSAL_ON) && !(flags & F_AUTO_ARM))
      rect = util_inset_rect(rect, FOCUS_WIDTH);
    if (!menuname.empty()) {
      // Done before the F_AUTO_ARM test below, so that a menu button losing the flag here does not
      // also gain traversal from it.
      if (menumode != MM_CASCADE)
        flags &= ~F_AUTO_ARM;
      flags = (flags & ~F_STYLE) | STYLE_MENU | F_OPAQUE;
    }
    if (flags & F_AUTO_ARM)
      flags |= F_TRAVERSAL_ON | F_OPAQUE;
  }
  if (!r.read([this](DzStream *s) { return loadpropsets(s); }).ok())
    return r.status();
  for (;;) {
    uint8_t tag = 0;
    int status = io_read_uint8(tag, stream);
    if (status != IO_NORMAL)
      return (DzIOStatus)status;
    if (tag != TAG_BUTTON_HILITE) {
      // This byte is the tag of whatever comes after the button, so it is put back for the next
      // reader. A failed read of the tag instead ends the loading with that status.
      sys_unreadbyte(stream, tag);
      return IO_NORMAL;
    }
    DzButtonHilite h;
    uint8_t value = 0;
    DzRecordReader hr(stream);
    hr.readuint32(h.cardid).readuint8(value);
    if (!hr.ok())
      return hr.status();
    // A mixed hilite is kept; any other value that is not 0 is true.
    h.hilite = value == 0 ? 0 : value == 2 ? 2 : 1;
    carddata.push_back(h);
  }
}
