// Menus built from a button's menu text: the grammar of one line (depth,
// separators, disabled items, check and radio marks, mnemonics and
// accelerators) and the menu stack that holds one item button per line,
// with a further menu stack for each submenu.
#ifndef DZ_CONTROLS_MENUBUILD_H
#define DZ_CONTROLS_MENUBUILD_H

#include <cstdint>
#include <string>
#include <vector>

#include "interpreter/types.h"
#include "objects/stack.h"

class DzButton;
class DzField;

// One line of menu text taken apart.
struct DzMenuLine {
  std::string text;    // what the item shows (its name and label)
  uint16_t depth = 0;  // the tabs: how many submenus down
  bool separator = false;
  bool disabled = false;
  // The mark: 0 none, 'c' checked, 'n' unchecked, 'r' a hilited radio
  // item, 'o' a radio item that is not hilited.
  char mark = 0;
  uint8_t mnemonic = 0;  // 1-based position of the letter in text; 0 none
  char accelerator = 0;  // the key as written; 0 none
};

// Takes a line apart. Mnemonics are read unless the menu is an option
// menu, accelerators only for pulldown menus.
DzMenuLine menu_parseline(DzSlice line, bool mnemonics, bool accelerators);

// A menu stack made from menu text: a stack of its own (never sent
// messages) whose one card holds the items. Its parent is the button that
// owns it: the menu button, or the item that opens it as a submenu.
class DzMenuStack : public DzStack {
public:
  DzMenuStack();
  ~DzMenuStack() override;
  DzMenuStack(const DzMenuStack &) = delete;
  DzMenuStack &operator=(const DzMenuStack &) = delete;

  // Appends an item button (taken over) with its line of the menu text.
  void additem(DzButton *item, uint16_t line);
  // Puts the list field (taken over) of a list menu on the card.
  void addlist(DzField *field);
  DzField *getlist() const { return list; }
  const std::vector<DzButton *> &getitems() const { return items; }
  // The card's border around the items.
  void setborder(uint16_t width, bool threed);
  // The 1-based line of the menu text an item came from; 0 for a control
  // that is not one of the items.
  uint16_t lineof(const DzButton *item) const;

private:
  DzCard *card = nullptr;
  DzField *list = nullptr;
  std::vector<DzButton *> items;
  std::vector<uint16_t> lines;
};

#endif
