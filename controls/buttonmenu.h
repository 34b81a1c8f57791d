// What the menu files share about a button's menu: building it from the
// menu text (controls/menubuild.cpp), opening and tracking it, picks and
// the menu history (controls/buttonmenu.cpp), and the accelerators and
// mnemonics of menu items (controls/menubar.cpp). One menu is open at a
// time: Dzmenuowner is its button while it shows.
#ifndef DZ_CONTROLS_BUTTONMENU_H
#define DZ_CONTROLS_BUTTONMENU_H

#include <cstdint>
#include <string>

#include "controls/button.h"
#include "platform/globaltable.h"

class DzField;
class DzStack;

// The keys an open menu answers to.
enum : uint32_t {
  MENU_KEY_TAB = 0xff09,
  MENU_KEY_RETURN = 0xff0d,
  MENU_KEY_ESCAPE = 0xff1b,
  MENU_KEY_LEFT = 0xff51,
  MENU_KEY_UP = 0xff52,
  MENU_KEY_RIGHT = 0xff53,
  MENU_KEY_DOWN = 0xff54,
  MENU_KEY_ENTER = 0xff8d,
};

// The release of the press that opened an option menu or a list keeps it
// open when it comes this soon (seconds).
const double MENU_CLICK_TIME = 0.249;

// Whether a rect holds a point.
inline bool menu_inrect(const DzRect &r, int32_t x, int32_t y) {
  return x >= r.x && y >= r.y && x < r.x + r.width && y < r.y + r.height;
}

struct DzButtonMenu {
  // ---- Building (controls/menubuild.cpp) ----
  // The state of one build (defined there).
  struct Builder;
  // The menu stack made from the button's menu text; none without lines.
  static DzStack *build(DzButton &b);
  // Whether the menu stack was built from menu text (else it is a stack
  // that menuName names).
  static bool isbuilt(const DzStack *menu);

  // ---- Tracking (controls/buttonmenu.cpp), in screen coordinates ----
  // Where the pointer is while the menu shows: on the screen, and in the
  // button's window.
  static void recordpointer(DzButton &b, int16_t x, int16_t y);
  static bool mousemove(DzButton &b, int16_t x, int16_t y);
  // Opens the submenu of an item of an open menu beside the item.
  static void opencascade(DzButton &item);
  static bool mousedown(DzButton &b, uint16_t which);
  static bool mouseup(DzButton &b, uint16_t which);
  static bool keydown(DzButton &b, const char *string, uint32_t key);
  // Whether the pointer (Dzmenux, Dzmenuy) is over one of the button's
  // open menus.
  static bool overmenu(DzButton &b);
  // The item a pick or a key chose: sends "menuPick" (and "mouseUp" when
  // no handler takes it) after the menu has closed.
  static void pick(DzButton &b, DzButton *item, uint16_t which);
  // The text "menuPick" carries for an item: the labels of the items
  // whose submenus lead to it, each followed by "|", then its own label.
  static std::string picktext(DzButton &b, DzButton *item);

  // ---- List menus and the entry field (controls/combobox.cpp) ----
  // Whether the button's menu is a list: a combo box's, and an option
  // menu's under the Windows 95 look.
  static bool islist(const DzButton &b);
  // The menu stack holding one list field with the lines of the menu text.
  static DzStack *buildlist(DzButton &b);
  // The list field of a list menu; none for other menus.
  static DzField *listof(DzStack *menu);
  // The chosen line shows hilited as the list opens.
  static void openlist(DzButton &b);
  static bool listmousemove(DzButton &b, int16_t x, int16_t y);
  static bool listmousedown(DzButton &b, uint16_t which);
  static bool listmouseup(DzButton &b, uint16_t which);
  static bool listkeydown(DzButton &b, const char *string, uint32_t key);
  // Line n of the list (0: none) chosen: the label and "menuPick", or
  // "mouseRelease" without a line.
  static void picklist(DzButton &b, uint32_t line, uint16_t which);
  // The entry field shows the label.
  static void showlabel(DzButton &b);

  // ---- Accelerators and mnemonics (controls/menubar.cpp) ----
  // The items of a built pulldown menu register their keys; freeing the
  // menu removes them.
  static void addaccelerators(DzButton &b);
  static void deleteaccelerators(DzButton &b);
  // The buttons of the stack a menuName names register their keys for the
  // menu button's stack while the menu button is open.
  static void addnamedaccelerators(DzButton &b, DzStack *menu);
  static void deletenamedaccelerators(DzButton &b);
  // A new acceleratorKey or acceleratorModifiers of an open button.
  static void changeaccelerator(DzButton &b);
  // Drops every entry of a button that goes (as a button and as an owner).
  static void forget(DzButton &b);
  // Runs the item whose accelerator is the key: the menu button of an
  // open stack with the keyboard focus sends "menuPick". True when one ran.
  static bool doaccelerator(uint32_t key);
  // Sends "menuPick" with the item of the button's menu whose accelerator
  // is the key (empty when none has it).
  static void accelpick(DzButton &b, uint32_t key);
};

// Registers the menu services (controls/buttonmenu.cpp).
void buttonmenu_register();

// The button whose menu is open, where the pointer was (on the screen)
// and when, as the menu opened.
#define DZ_BUTTONMENU_GLOBALS(V, O, K)                                         \
  V(DzButton *, Dzmenuowner, nullptr)                                          \
  V(int16_t, Dzmenuopenx, 0)                                                   \
  V(int16_t, Dzmenuopeny, 0)                                                   \
  V(double, Dzmenuopentime, 0.0)                                               \
  V(int16_t, Dzmenux, 0) /* the pointer on the screen while it shows */        \
  V(int16_t, Dzmenuy, 0)                                                       \
  V(int16_t, Dzlastmenux, 0) /* the pointer of a command's stack menu */       \
  V(int16_t, Dzlastmenuy, 0)                                                   \
  V(DzStack *, Dzstackmenuopen, nullptr)                                       \
  V(int16_t, Dzstackmenux, 0) /* the click that opened it */                   \
  V(int16_t, Dzstackmenuy, 0)
DZ_GLOBALS_DECLARE(buttonmenu, DZ_BUTTONMENU_GLOBALS)

// The accelerator table of menu items (controls/menubar.cpp).
DZ_GLOBALS_DECLARE(menubar, DZ_GLOBALS_NONE)
void menubar_register();

#endif
