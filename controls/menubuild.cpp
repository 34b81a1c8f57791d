#include "controls/menubuild.h"

#include <cctype>
#include <cstdio>

#include "controls/buttonmenu.h"
#include "interpreter/globalprops.h"
#include "interpreter/keywords.h"
#include "interpreter/util.h"
#include "interpreter/valueholder.h"
#include "objects/card.h"
#include "objects/fonts.h"
#include "text/field.h"

// ---- One line ---------------------------------------------------------------

DzMenuLine menu_parseline(DzSlice line, bool mnemonics, bool accelerators) {
  DzMenuLine m;
  std::string s(line.ptr != nullptr ? line.ptr : "", line.len);
  // The first run of tabs, wherever it stands, is the depth.
  size_t tab = s.find('\t');
  if (tab != std::string::npos) {
    size_t end = tab;
    while (end < s.size() && s[end] == '\t')
      end++;
    m.depth = (uint16_t)(end - tab);
    s.erase(tab, end - tab);
  }
  if ((!s.empty() && s[0] == '-') || s.compare(0, 2, "(-") == 0) {
    m.separator = true;
    m.disabled = true;
    return m;
  }
  // A leading "(" disables; "((" stands for one "(": an odd run of them
  // at the start disables the item.
  size_t n = 0;
  while (n < s.size() && s[n] == '(')
    n++;
  m.disabled = (n & 1) != 0;
  std::string t(n / 2, '(');
  for (size_t i = n; i < s.size(); i++) {
    if (s[i] == '(' && i + 1 < s.size() && s[i + 1] == '(')
      i++;
    t += s[i];
  }
  if (t.size() >= 2 && t[0] == '!') {
    switch (t[1]) {
    case 'c':
      m.mark = 'c';
      break;
    case 'n':
      m.mark = 'n';
      break;
    case 'r':
      m.mark = 'r';
      break;
    default:
      m.mark = 'o';
      break;
    }
    t.erase(0, 2);
  }
  if (mnemonics) {
    std::string u;
    for (size_t i = 0; i < t.size(); i++) {
      if (t[i] != '&') {
        u += t[i];
      } else if (i + 1 < t.size() && t[i + 1] == '&') {
        u += '&';
        i++;
      } else if (m.mnemonic == 0 && i + 1 < t.size()) {
        m.mnemonic = (uint8_t)(u.size() + 1);
      }
    }
    t.swap(u);
  }
  if (accelerators) {
    std::string u;
    for (size_t i = 0; i < t.size(); i++) {
      if (t[i] != '/' || m.accelerator != 0) {
        u += t[i];
      } else if (i + 1 < t.size() && t[i + 1] == '/') {
        u += '/';
        i++;
      } else if (i + 1 < t.size()) {
        m.accelerator = t[i + 1];
        i++;
      }
    }
    t.swap(u);
  }
  m.text.swap(t);
  return m;
}

// ---- The menu stack ---------------------------------------------------------

DzMenuStack::DzMenuStack() {
  setname("Menu");
  allowmessages(false);
  card = Dztemplatecard != nullptr ? Dztemplatecard->clone(false, false)
                                   : new DzCard;
  card->setid(newid());
  card->allowmessages(false);
  linkcard(card);
}

DzMenuStack::~DzMenuStack() {
  while (opened != 0)
    close();
}

void DzMenuStack::additem(DzButton *item, uint16_t line) {
  item->setid(newid());
  item->allowmessages(false);
  appendcontrol(item);
  card->newcontrol(item, false);
  items.push_back(item);
  lines.push_back(line);
}

void DzMenuStack::addlist(DzField *field) {
  field->setid(newid());
  field->allowmessages(false);
  appendcontrol(field);
  card->newcontrol(field, false);
  list = field;
}

void DzMenuStack::setborder(uint16_t width, bool threed) {
  card->setflag(true, F_SHOW_BORDER);
  card->setflag(threed, F_3D);
  DzValueHolder vh;
  vh.setinteger(width);
  card->setprop(0, P_BORDERWIDTH, vh, DzSlice(), DzSlice(), false);
}

uint16_t DzMenuStack::lineof(const DzButton *item) const {
  for (size_t i = 0; i < items.size(); i++)
    if (items[i] == item)
      return lines[i];
  return 0;
}

// ---- Building ---------------------------------------------------------------

namespace {
// The flags of an item and of a separator.
const uint32_t ITEM_FLAGS = 0x20156947;
const uint32_t SEPARATOR_FLAGS = 0x1927;
}  // namespace

// One build of a menu from menu text: what every item takes from the menu
// button, and the submenu levels still open (the first is the menu itself).
struct DzButtonMenu::Builder {
  // One open submenu depth.
  struct Level {
    DzButton *owner = nullptr;
    DzMenuStack *stack = nullptr;
    uint16_t family = 1;
    int32_t width = 0;
    std::vector<DzButton *> items;
  };

  DzButton &b;
  bool checks = false;
  uint32_t itemflags = 0;
  DzFont *font = nullptr;
  uint16_t th = 0;
  bool mnemonics = false;
  bool accelerators = false;
  int16_t g = 0;
  int16_t leftmargin = 0;
  int16_t rightmargin = 0;
  std::vector<Level> levels;

  Builder(DzButton &button, const std::vector<DzSlice> &raw);
  int32_t width(const std::string &s) const;
  void openlevel(size_t depth);
  DzButton *newseparator(Level &lv);
  DzButton *newitem(const DzMenuLine &m, Level &lv);
  void setaccelerator(DzButton *item, char key, int32_t &w);
  int32_t levelwidth() const;
  int32_t placeitems(Level &lv, int32_t w);
  void closelevel();
};

// Takes the item style, font and margins from the button; a check mark in
// any line gives every item the checkbox style.
DzButtonMenu::Builder::Builder(DzButton &button,
                               const std::vector<DzSlice> &raw)
    : b(button) {
  for (const DzSlice &l : raw)
    if ((l.len >= 1 && l.ptr[0] == '!') ||
        (l.len >= 2 && l.ptr[0] == '(' && l.ptr[1] == '!'))
      checks = true;
  itemflags = (ITEM_FLAGS & ~(uint32_t)DzButton::F_STYLE) |
              (checks ? DzButton::STYLE_CHECKBOX : DzButton::STYLE_RECTANGLE);
  if (b.flags & F_DISABLED)
    itemflags |= F_DISABLED;
  font = b.getfont();
  const char *fontname = nullptr;
  uint16_t fsize = 0, fstyle = 0;
  b.getfontattrs(fontname, th, fsize, fstyle);
  mnemonics = b.menumode != DzButton::MM_OPTION;
  accelerators = b.menumode == DzButton::MM_PULLDOWN;
  g = Dzlookandfeel == DzButton::LOOK_MAC ? 1 : 2;
  leftmargin = (int16_t)(b.getmargin(0) & 0xff);
  rightmargin = (int16_t)(b.getmargin(1) & 0xff);
  levels.resize(1);
  levels[0].owner = &b;
  levels[0].stack = new DzMenuStack;
}

// The width of a text in the button's font (7 a character without one).
int32_t DzButtonMenu::Builder::width(const std::string &s) const {
  return font != nullptr ? font_textwidth(font, s.data(), (uint32_t)s.size())
                         : (int32_t)(s.size() * 7);
}

// A line one tab deeper than its level opens a submenu under the level's
// last item (at most 30 deep); a shallower one closes levels down to its
// depth.
void DzButtonMenu::Builder::openlevel(size_t depth) {
  size_t cur = levels.size() - 1;
  if (depth > cur && cur <= 29 && !levels[cur].items.empty()) {
    Level sub;
    sub.owner = levels[cur].items.back();
    sub.stack = new DzMenuStack;
    levels.push_back(sub);
  }
  while (levels.size() - 1 > depth)
    closelevel();
}

// A separator: two pixels high; it starts a new family of radio items.
DzButton *DzButtonMenu::Builder::newseparator(Level &lv) {
  DzButton *item = new DzButton;
  item->menubutton = b.menubutton;
  item->flags = SEPARATOR_FLAGS;
  item->rect = DzRect{0, 0, 1, 2};
  lv.family++;
  return item;
}

// An item of a line: its label, mnemonic, mark and accelerator; it widens
// its level to fit.
DzButton *DzButtonMenu::Builder::newitem(const DzMenuLine &m, Level &lv) {
  DzButton *item = new DzButton;
  item->menubutton = b.menubutton;
  item->flags = itemflags;
  if (m.disabled)
    item->flags |= F_DISABLED;
  item->setname(m.text.c_str());
  item->label = m.text;
  if (!m.text.empty())
    item->flags |= DzButton::F_HAS_LABEL;
  item->mnemonic = m.mnemonic;
  if (m.mark == 'r' || m.mark == 'o') {
    item->flags = (item->flags & ~(uint32_t)DzButton::F_STYLE) |
                  DzButton::STYLE_RADIO;
    item->family = lv.family;
  }
  if (m.mark == 'c' || m.mark == 'r')
    item->storehilite(0, 1);
  int32_t w = width(m.text);
  if (m.accelerator != 0)
    setaccelerator(item, m.accelerator, w);
  item->rect = DzRect{0, 0, 1, (uint16_t)(th + 4)};
  lv.width = std::max(lv.width, w);
  return item;
}

// The accelerator of an item: the command key and the text shown after the
// label, which widens the item by its width and a gap.
void DzButtonMenu::Builder::setaccelerator(DzButton *item, char key,
                                           int32_t &w) {
  char text[16];
  snprintf(text, sizeof text,
           Dzlookandfeel == DzButton::LOOK_MAC ? "Cmd+%c" : "Ctrl+%c", key);
  item->acceltext = text;
  item->accelkey = (uint16_t)tolower((unsigned char)key);
  item->accelmods = MS_COMMAND;
  w += width(item->acceltext) + 8;
}

// The width of the innermost level's items: the widest label with the
// margins and the room of a check mark; the menu itself of a Mac option
// menu or of a combo box is at least as wide as its button.
int32_t DzButtonMenu::Builder::levelwidth() const {
  const Level &lv = levels.back();
  int32_t w = lv.width + leftmargin + rightmargin;
  if (checks)
    w += leftmargin + 13;
  if (levels.size() == 1 && b.menumode == DzButton::MM_OPTION &&
      Dzlookandfeel == DzButton::LOOK_MAC)
    w = std::max(w, (int32_t)b.rect.width - b.rect.height - 12);
  // A combo box's list is as wide as the box.
  if (levels.size() == 1 && b.menumode == DzButton::MM_COMBOBOX)
    w = std::max(w, (int32_t)b.rect.width - 2 * g);
  return w;
}

// Stacks a level's items from the top, a separator with two pixels above
// and below; returns the bottom of the last one.
int32_t DzButtonMenu::Builder::placeitems(Level &lv, int32_t w) {
  int32_t y = g;
  for (DzButton *item : lv.items) {
    bool separator = item->rect.height == 2;
    if (separator)
      y += 2;
    item->rect = DzRect{g, (int16_t)y, (uint16_t)std::max(w, (int32_t)1),
                        item->rect.height};
    item->margins[0] = leftmargin;
    y += item->rect.height + (separator ? 2 : 0);
  }
  return y;
}

// Closes the innermost level: lays out its items and sizes its stack; a
// submenu becomes the menu of the item that opens it, which is then at
// least wide enough for its label and the cascade arrow.
void DzButtonMenu::Builder::closelevel() {
  Level &lv = levels.back();
  int32_t w = levelwidth();
  int32_t y = placeitems(lv, w);
  lv.stack->setrect(DzRect{0, 0, (uint16_t)std::max(w + 2 * g, 1),
                           (uint16_t)std::max(y + g, 1)});
  lv.stack->setparent(lv.owner);
  lv.stack->setborder((uint16_t)g, g != 1);
  if (levels.size() == 1) {
    levels.pop_back();
    return;
  }
  DzButton *owner = lv.owner;
  owner->menu = lv.stack;
  owner->menumode = DzButton::MM_CASCADE;
  owner->flags = (owner->flags & ~(uint32_t)DzButton::F_STYLE) |
                 DzButton::STYLE_MENU;
  if (checks)
    owner->margins[0] = (int16_t)(owner->margins[0] + leftmargin + 13);
  int32_t minimum =
      width(std::string(owner->getlabel().ptr, owner->getlabel().len)) + 16;
  levels.pop_back();
  levels.back().width = std::max(levels.back().width, minimum);
}

bool DzButtonMenu::isbuilt(const DzStack *menu) {
  return dynamic_cast<const DzMenuStack *>(menu) != nullptr;
}

DzStack *DzButtonMenu::build(DzButton &b) {
  if (b.menutext.empty())
    return nullptr;
  std::vector<DzSlice> raw;
  util_split_lines(DzSlice(b.menutext.data(), (uint32_t)b.menutext.size()), raw,
                   false);
  if (raw.empty())
    return nullptr;
  Builder builder(b, raw);
  DzStack *top = builder.levels[0].stack;
  for (size_t i = 0; i < raw.size(); i++) {
    DzMenuLine m = menu_parseline(raw[i], builder.mnemonics,
                                  builder.accelerators);
    builder.openlevel(m.depth);
    Builder::Level &lv = builder.levels.back();
    DzButton *item = m.separator ? builder.newseparator(lv)
                                 : builder.newitem(m, lv);
    lv.items.push_back(item);
    lv.stack->additem(item, (uint16_t)(i + 1));
  }
  while (!builder.levels.empty())
    builder.closelevel();
  return top;
}
