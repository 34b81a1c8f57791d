// The button: push buttons, check boxes, radio buttons, rectangles,
// shadows, transparent and opaque buttons, ovals, round rectangles and the
// menu kinds (their menu fields are kept and saved; building and tracking
// menus come later). A button holds a label, icon ids chosen by its state,
// a menu text (a tabbed button shows its lines as tabs), a hilite kept per
// card (or once for all cards with sharedHilite), a radio family, a
// keyboard accelerator and a mnemonic letter.
//
// Here: the model, copying, opening and closing, the per-card hilite,
// families, the default ring, the icon choice, mouse, focus and keyboard
// events and the stack-file record. The properties are in
// controls/buttonprops.cpp, the drawing in controls/buttondraw.cpp.
#ifndef DZ_CONTROLS_BUTTON_H
#define DZ_CONTROLS_BUTTON_H

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "objects/control.h"
#include "platform/globaltable.h"

class DzDrawContext;
class DzField;
class DzImage;
struct DzFont;

// The ids of the images a button shows in each state (0 none), and the id
// of the image shown now, which the button keeps open while it shows it.
struct DzButtonIcons {
  uint32_t current = 0;
  uint32_t armed = 0;
  uint32_t disabled = 0;
  uint32_t hilite = 0;
  uint32_t icon = 0;
  uint32_t visited = 0;
};

// One card's hilite: 0 false, 1 true, 2 mixed. Card id 0 is the hilite
// shared by all cards.
struct DzButtonHilite {
  uint32_t cardid = 0;
  uint8_t hilite = 0;
};

class DzButton : public DzControl {
public:
  // Saved flag bits of a button (the object's common bits are in
  // objects/object.h). The style is the low three bits.
  enum : uint32_t {
    F_STYLE = 0x7,
    F_ALIGNMENT = 0x600,
    F_AUTO_ARM = 0x4000,
    F_AUTO_HILITE = 0x8000,
    F_SHARED_HILITE = 0x10000,
    F_SHOW_ICON = 0x20000,
    F_SHOW_NAME = 0x40000,
    F_DEFAULT = 0x80000,
    F_SHOW_HILITE = 0x100000,
    F_HAS_LABEL = 0x200000,
    F_DEFAULT_MARGINS = 0x400000,
    F_HAS_MENU_TEXT = 0x800000,
    F_HAS_LABEL_WIDTH = 0x1000000,
    F_HAS_ICONS = 0x2000000,
    F_HAS_MENU_LINES = 0x4000000,
    F_ARM_FILL = 0x10000000,
    F_ARM_BORDER = 0x20000000,
    F_HILITE_FILL = 0x40000000,
    F_HILITE_BORDER = 0x80000000,
    // What a new button adds to the object's defaults.
    F_BUTTON_DEFAULT = 0xE005A200,
  };
  // Styles (the low three bits of the flags).
  enum : uint8_t {
    STYLE_STANDARD = 0,  // also transparent, opaque and shadow
    STYLE_ROUNDRECT = 1,
    STYLE_CHECKBOX = 3,
    STYLE_RADIO = 4,
    STYLE_MENU = 5,
    STYLE_OVAL = 6,
    STYLE_RECTANGLE = 7,
  };
  // Run-time state bits.
  enum : uint32_t {
    S_SELECTED = 0x8,
    S_FOCUSED = 0x10,
    S_MOUSE_DOWN = 0x20,
    S_HILITE = 0x40,
    S_ARMED = 0x2000,
    S_MENU_SHOWN = 0x4000,
    S_DEFAULT_RING = 0x10000,
    S_CHILD_PRESS = 0x20000,       // the press went to the entry or the list
    S_LIST_SCROLLBAR = 0x200000,   // the open list menu has a scrollbar
    S_PICK_DELIVERED = 0x40000,    // a cascade passed the pick to its owner
    S_PULLDOWN_CLICKED = 0x80000,  // the press that opened the menu ended
    S_MIXED = 0x100000,
    S_VISITED = 0x400000,
    S_MENU_DOUBLE = 0x800000,  // a double click went into the open menu
  };
  // Menu modes as kept in memory (the record writes those above 5 one
  // lower).
  enum : uint8_t {
    MM_NONE = 0,
    MM_TABBED = 1,
    MM_PULLDOWN = 7,
    MM_POPUP = 8,
    MM_OPTION = 9,
    MM_CASCADE = 10,
    MM_COMBOBOX = 11,
  };
  // The looks (lookAndFeel).
  enum : int16_t { LOOK_MOTIF = 2, LOOK_MAC = 4, LOOK_WIN95 = 5 };

  // A new button with the template's defaults.
  DzButton();
  // A copy: the same texts, icon ids, menu fields and per-card hilites; a
  // copy of the unnamed template is named "New Button"; a copy of an open
  // button has the closed size.
  DzButton(const DzButton &src);
  ~DzButton() override;
  DzButton &operator=(const DzButton &) = delete;

  uint16_t gettype() const override;
  const char *gettypestring() const override;
  // The first open shows the current card's hilite, chooses the icon,
  // grows the rect for the default ring and cuts a tabbed button's tabs;
  // the last close undoes that.
  void open() override;
  void close() override;
  // The width the rect is grown by while open: the default ring, and the
  // Motif focus border.
  uint16_t focusborder() override;
  DzControl *clone(bool attach, uint16_t placement) override;
  // Menu buttons of the pulldown kind also count as menus (48).
  DzControl *findnum(uint16_t type, uint32_t &counter) override;
  DzControl *findname(uint16_t type, DzSlice findname) override;
  bool count(uint16_t type, DzControl *stop, uint32_t &counter) override;
  // A hidden button is hit only while invisibles show; a tabbed button
  // only on its row of tabs, except with the pointer tool.
  bool within(const DzRect &r) override;
  // Keeps only the hilite used last, for the current card of the new
  // stack unless shared.
  void changestack(DzStack *oldstack) override;
  // Registers or drops the acceleratorKey for a stack (controls/menubar.cpp).
  void addaccelerators(DzStack *stack) override;
  void deleteaccelerators(DzStack *stack) override;

  // ---- Events (menu closed) ----
  bool focusnext(bool iselected) override;
  bool focusprev(bool bottom) override;
  void focusin() override;
  void focusout() override;
  bool keydown(const char *string, uint32_t key) override;
  bool mousemove(int16_t x, int16_t y) override;
  void mouseleave() override;
  bool mousedown(uint16_t which) override;
  bool mouseup(uint16_t which) override;
  void droppress() override;
  void timer(const char *message, DzParameter *params) override;
  // The key-up and double clicks also while the menu is open
  // (controls/combobox.cpp).
  bool keyup(const char *string, uint32_t key) override;
  bool doubledown(uint16_t which) override;
  bool doubleup(uint16_t which) override;

  // ---- The combo box's entry field (controls/combobox.cpp) ----
  // A combo box shows its label in a field of its own while it is open:
  // the user types the label there.
  void makeentry();
  void freeentry();
  // The label becomes the entry field's text.
  void getentrytext();
  DzField *getentry() const { return entry; }
  // The entry field takes its place inside the new rect; the menu is
  // built again when next needed.
  void setrect(const DzRect &r) override;

  // ---- Hilite, families, icons, keyboard ----
  // The hilite on a card (0: the current card): 0, 1 or 2; a record is
  // made for a card that has none.
  uint8_t gethilite(uint32_t cardid) override;
  // Stores a hilite; true when the shown state changed.
  bool storehilite(uint32_t cardid, uint8_t value);
  // storehilite, then the icon and a redraw when the shown state changed.
  void sethilite(uint32_t cardid, uint8_t value) override;
  uint16_t getfamily() const override { return family; }
  // Unhilites the other buttons of the family with the same owner on the
  // card (0: the current card).
  void unhilitefamily(uint32_t cardid = 0);
  // Chooses the image shown for the state (open buttons with icons only);
  // the button is one of that image's users while it shows it.
  void reseticon();
  // A new frame of the icon shown: the button is drawn again.
  void imagechanged(DzObject *image) override;
  // The icon shown is going: the button forgets it.
  void objectdeleted(DzObject *object) override;
  // Shows or hides the default ring (the rect grows or shrinks by it).
  void setdefault(bool on);
  // A click from the keyboard: hilites (radio), toggles (check box) or
  // flashes the button, marks it visited and sends "mouseUp" with 1.
  void activate(bool radio, uint32_t key) override;
  uint8_t getstyle() const { return (uint8_t)(flags & F_STYLE); }
  uint8_t getmenumode() const { return menumode; }
  bool istabbed() const {
    return getstyle() == STYLE_MENU && menumode == MM_TABBED;
  }
  // The label shown: the label when there is one, else the name (a combo
  // box's label is what its entry field holds).
  DzSlice getlabel() const;

  // ---- Menus (controls/buttonmenu.cpp, controls/menubuild.cpp) ----
  // A click from the keyboard on a button with a menu: with the option
  // key its menu opens, with the command key the item whose accelerator
  // is the key is chosen. False for a button without a menu.
  bool activatemenu(uint32_t key);
  // Makes the menu when it is missing (the stack menuName names, else the
  // menu text of a menu-style button); whether the button has one.
  bool findmenu();
  // Drops a built menu and its accelerators, or forgets a named one; not
  // while it shows unless forced.
  void freemenu(bool force);
  // Opens the menu by the button; with grab the menu takes the pointer
  // and the keys of every window until it closes.
  void openmenu(bool grab);
  // Closes the open menu (and the submenus open from it).
  void closemenu(bool kfocus, bool disarm) override;
  // Makes line n (kept between 1 and the lines) the chosen one: "menuPick"
  // when it changed, and an option or combo box shows it.
  void setmenuhistory(int32_t n);
  // Brings the label of an option or combo box in line with the chosen
  // line; true when it changed.
  bool updatelabel();
  DzStack *getmenu() const { return menu; }
  bool ismenushown() const { return (state & S_MENU_SHOWN) != 0; }
  bool isarmed() const { return (state & S_ARMED) != 0; }
  // Arms or disarms it (an item under the pointer in an open menu).
  void setarmed(bool on);
  uint8_t getmenubutton() const { return menubutton; }
  uint8_t getmnemonic() const { return mnemonic; }
  // Whether a menu comes with it: a menuName, or a menu-style button.
  bool hasmenu() const {
    return (!menuname.empty() || getstyle() == STYLE_MENU) && !istabbed();
  }
  void setmenumode(uint8_t mode) { menumode = mode; }

  // ---- Drawing (controls/buttondraw.cpp) ----
  void draw(DzDrawContext *dc, const DzRect &dirty) override;

  // ---- Record ----
  // The record after its tag 8 and its per-card hilites (tag 9 each).
  DzIOStatus loadrecord(DzStream *stream, const char *version) override;
  bool stampedtext(DzSlice &text, uint64_t &stamp) override;
  DzIOStatus saverecord(DzStream *stream) override;

private:
  friend struct DzButtonProps;
  friend struct DzButtonDraw;
  friend struct DzButtonMenu;

  // The card id a hilite is kept under.
  uint32_t hilitecard(uint32_t cardid);
  // The record of a card id, made when missing.
  DzButtonHilite &findcarddata(uint32_t cardid);
  // Shows a hilite value in the state bits.
  void showhilite(uint8_t value);
  // The ring width of the look.
  static int16_t ringwidth();
  bool ismotiffocused() const;
  // Whether the point lies in the rect.
  bool inside(int16_t x, int16_t y) const;
  // Cuts the menu text into the tab labels.
  void cuttabs();
  // The height of the row of tabs, and how far one tab advances the next.
  int16_t tabheight();
  int16_t tabadvance(DzSlice tab);
  // The tab under the pointer (index from 0), or 0xffff.
  uint16_t tabatx(int16_t x);
  void choosetab(uint16_t i);
  // The radio behaviour of a group parent after a click or activation.
  void groupradio();
  void detachicon();
  // The image shown now, found by its id in the button's stack; none.
  DzImage *iconimage();
  bool isnativechoice() const;
  // Redraws the rect (forced).
  void redrawbutton() { redrawrect(rect, true); }

  std::vector<DzButtonHilite> carddata;  // in the order made or read
  std::unique_ptr<DzButtonIcons> icons;  // exactly while F_HAS_ICONS
  std::string label;
  std::string menuname;
  std::string menutext;
  // menutext's stamp as stampedtext gave it; 0 once the text has changed
  // since (each write of menutext clears it, a copy starts without one).
  uint64_t textstamp = 0;
  std::string acceltext;
  std::vector<DzSlice> tabs;  // into menutext, while open and tabbed
  uint16_t menuhistory = 1;
  uint16_t menulines = 5;
  uint16_t accelkey = 0;
  uint16_t labelwidth = 0;
  uint16_t family = 0;
  uint8_t menubutton = 1;
  uint8_t menumode = MM_NONE;
  uint8_t accelmods = 0;
  uint8_t mnemonic = 0;
  uint8_t hovering = 0;
  DzStack *menu = nullptr;   // built (owned) or named (not owned)
  DzField *entry = nullptr;  // a combo box's entry field while open (owned)
  DzImage *iconsource = nullptr;  // the icon shown, which counts us a user
  uint8_t menudepth = 0;          // Dzmenudepth when this menu opened
};

// Registers the button's kind row; called by button_register.
const DzPropLink *button_proplink();

// The button module's globals: the hilite a press gave, the tab pressed.
#define DZ_BUTTON_GLOBALS(V, O, K)                                             \
  V(uint8_t, Dzpresshilite, 0)                                                 \
  V(uint16_t, Dzpressedtab, 0)                                                 \
  V(uint16_t, Dzhovertab, 0xffff)
DZ_GLOBALS_DECLARE(button, DZ_BUTTON_GLOBALS)

#endif
