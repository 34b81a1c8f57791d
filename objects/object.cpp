/*
 * Gives stacks, cards and controls the behaviour they share: copying and tearing down an object,
 * opening and closing it by count, turning keys into messages, passing pointer events to an open
 * menu, and spelling out names and ids. Colours and patterns are held from the first open to the
 * last close. Key events go through sendkey, whose answer decides whether the next candidate is
 * tried. The script text, its parsed handler list and the names kept for the message path depend
 * on each other, so code that changes them keeps a fixed order and ends with notepending. Editing
 * operations are refused here and left to the classes that can do them.
 */
#include "objects/object.h"
#include "objects/controlkinds.h"

#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "interpreter/debugger.h"
#include "interpreter/errorlist.h"
#include "interpreter/handlerlist.h"
#include "interpreter/keywords.h"
#include "interpreter/streamio.h"
#include "interpreter/util.h"
#include "interpreter/valueholder.h"
#include "interpreter/variable.h"
#include "objects/card.h"
#include "objects/control.h"
#include "objects/display.h"
#include "objects/messagepath.h"
#include "objects/nametable.h"
#include "objects/patterns.h"
#include "objects/propertyset.h"
#include "objects/selection.h"
#include "objects/services.h"
#include "objects/stack.h"
#include "objects/undo.h"

DzService<DzPatternService> Dzpatternservice;
DzService<DzImageCursorService> Dzimagecursorservice;

// Key codes (X keysyms) that the key messages tell apart.
enum : uint32_t {
  XK_BACKSPACE = 0xff08,
  XK_TAB = 0xff09,
  XK_RETURN = 0xff0d,
  XK_ESCAPE = 0xff1b,
  XK_LEFT = 0xff51,
  XK_UP = 0xff52,
  XK_RIGHT = 0xff53,
  XK_DOWN = 0xff54,
  XK_INSERT = 0xff63,
  XK_KP_ENTER = 0xff8d,
  // The function keys are numbered without gaps from here to XK_F35; keydown's range test and its
  // subtraction rely on that.
  XK_F1 = 0xffbe,
  XK_F35 = 0xffe0,
  XK_DELETE = 0xffff,
  XK_COPY = 0x1004ff02,
  XK_CUT = 0x1004ff03,
  XK_PASTE = 0x1004ff04,
  XK_UNDO = 0x1004ff65,
  XK_HELP = 0x1004ff6a,
};

// Null stays null, so an object copied from one without a name, script or tooltip has none either.
static std::unique_ptr<char[]> object_strdup(const char *s) {
  if (s == nullptr)
    return nullptr;
  size_t n = strlen(s) + 1;
  std::unique_ptr<char[]> copy(new char[n]);
  memcpy(copy.get(), s, n);
  return copy;
}

DzObject::DzObject() {}

// Copies what describes the object, not its place or its use: the list links start fresh, and the
// id, the open count and the parsed handlers are not taken over. A source without a parent puts
// the copy under the default stack.
DzObject::DzObject(const DzObject &src) : DzDLList() {
  setparent(src.parent != nullptr ? src.parent : Dzdefaultstack);
  name = object_strdup(src.name.get());
  rect = src.rect;
  flags = src.flags;
  fontindex = src.fontindex;
  textheight = src.textheight;
  colormask = src.colormask;
  ncolors = src.ncolors;
  if (ncolors != 0) {
    colors.reset(new DzColor[ncolors]);
    colornames.reset(new std::unique_ptr<char[]>[ncolors]);
    for (uint16_t i = 0; i < ncolors; i++) {
      colors[i] = src.colors[i];
      colornames[i] = object_strdup(src.colornames[i].get());
    }
  }
  npatterns = src.npatterns;
  if (npatterns != 0) {
    patternids.reset(new uint32_t[npatterns]);
    memcpy(patternids.get(), src.patternids.get(),
           npatterns * sizeof(uint32_t));
    // The slots start as null. Pixmaps are fetched by open() and released by the last close(), so
    // sharing the source's pointers would release them twice.
    patternpixmaps.reset(new void *[npatterns]());
  }
  script = object_strdup(src.script.get());
  notepending();
  borderwidth = src.borderwidth;
  shadowoffset = src.shadowoffset;
  ink = src.ink;
  extraflags = src.extraflags;
  blendlevel = src.blendlevel;
  tooltip = object_strdup(src.tooltip.get());
  altid = src.altid;
  // tail points at the link to fill next, so the copies keep the source's order and the first one
  // needs no special case.
  DzPropertySet **tail = &props;
  for (DzPropertySet *v = src.props; v != nullptr; v = v->next) {
    *tail = new DzPropertySet(*v);
    tail = &(*tail)->next;
  }
  // The copy is not in the selection list, so it must not carry the bit that says it is.
  state = src.state & ~CS_SELECTED;
}

// Undoes every opening first, so that colours, patterns and an open menu are given back while the
// object is still whole. In a destructor the call reaches this class's close, not a derived one; a
// derived class has to do its own closing earlier. After that the global pointers that may still
// name this object are cleared one by one. A new global that can point at an object needs its line
// here too.
DzObject::~DzObject() {
  object_pathchanged();
  while (opened != 0)
    close();
  dbg_forgetobject(this);
  if (Dzerrorobject == this)
    Dzerrorobject = nullptr;
  if (Dzerrordialogtarget == this)
    Dzerrordialogtarget = nullptr;
  if (Dztarget == this)
    Dztarget = nullptr;
  if (Dzmenubutton == this)
    Dzmenubutton = nullptr;
  Dzselected.forget(this);
  Dzundolist.freeobject(this);
  if (Dzdragsource == this)
    Dzdragsource = nullptr;
  if (Dzdragdest == this)
    Dzdragdest = nullptr;
  if (Dzdropfield == this)
    Dzdropfield = nullptr;
  Dzscreen->cancelmessageobject(this, nullptr);
  // Its sockets would report to an object that is gone.
  if (Dzsocketcount != 0)
    io_close_object_sockets(this);
  removefromscriptlist(Dzfrontscripts);
  removefromscriptlist(Dzbackscripts);
  hlist.reset();
  script.reset();
  object_releasenames(this);
  notepending();
  while (props != nullptr) {
    DzPropertySet *v = props;
    props = v->next;
    delete v;
  }
}

uint16_t DzObject::gettype() const { return 0; }

const char *DzObject::gettypestring() const { return "control"; }

// Counts up; the first opening gives an object without an id a new id of
// its stack and allocates its colours through the display. Patterns come
// from the pattern cache of the images.
void DzObject::open() {
  if (opened++ != 0)
    return;
  // Without a stack the id stays 0, and the next first opening tries again.
  if (id == 0) {
    DzStack *stack = getstack();
    if (stack != nullptr)
      id = stack->newid();
  }
  for (uint16_t i = 0; i < ncolors; i++)
    Dzscreen->alloccolor(colors[i], controlkinds_can(this, KC_COLOR_PALETTE) &&
                                        ncolors > 8);
  for (uint16_t i = 0; i < npatterns; i++)
    patternpixmaps[i] = Dzpatternservice->get(patternids[i], this);
}

// Counts down; the last closing closes an open popup menu, frees the
// colours, leaves the selection and frees the parsed script when nothing
// keeps it.
void DzObject::close() {
  // A close without an open does nothing, so the count cannot drop below zero.
  if (opened == 0)
    return;
  if (--opened != 0)
    return;
  if (state & CS_MENU_OPEN)
    closemenu(false, true);
  for (uint16_t i = 0; i < ncolors; i++)
    Dzscreen->freecolor(colors[i]);
  for (uint16_t i = 0; i < npatterns; i++)
    patterns_release(patternpixmaps[i]);
  if (state & CS_SELECTED)
    Dzselected.remove(this);
  // The parsed list goes only when no handler of the script is running, since that one would be
  // executing from it, and when the list holds no script locals, whose values would be lost with
  // it. The text in script stays.
  if (Dzunloadscripts && scriptdepth == 0 && hlist != nullptr &&
      hlist->getlocals() == nullptr) {
    // Reads the handler names out of the list, so it has to come before the reset.
    object_keepnames(this, *hlist, hashandlers);
    hlist.reset();
    notepending();
  }
}

void DzObject::focusin() {}

// The base moves nothing; it answers whether this object could take the focus. It must allow
// traversal, be enabled and not have the focus already, and a hidden one qualifies only while
// Dzshowinvisibles is set.
bool DzObject::focusnext(bool iselected) {
  return (flags & F_TRAVERSAL_ON) && !(state & CS_KFOCUSED) &&
         ((flags & F_VISIBLE) || Dzshowinvisibles) && !(flags & F_DISABLED);
}

bool DzObject::focusprev(bool bottom) { return focusnext(false); }

void DzObject::focusout() {}

// True only when the message ended normally. An error or any other status counts as not taken, and
// the caller goes on to its next choice. A null param sends the message without a parameter, while
// an empty string is still sent as one.
bool DzObject::sendkey(const char *message, const char *param) {
  DzExecStatus status =
      param != nullptr ? messagewithstring(message, DzSlice::fromcstr(param))
                       : this->message(message);
  return status == ES_NORMAL;
}

// What the key sends when it is one of the named keys: the message and an
// optional parameter; none when the key is not named here.
struct DzKeyMessage {
  uint32_t key;
  DzMessageName message;  // names-table entry
  const char *param;
};

// Searched from keydown's default case. Insert, tab, backspace and delete have cases of their own
// there, so an entry for them here would not be reached.
static const DzKeyMessage keymessages[] = {
    {XK_ESCAPE, MN_ESCAPE_KEY, nullptr},  {XK_RETURN, MN_RETURN_KEY, nullptr},
    {XK_KP_ENTER, MN_ENTER_KEY, nullptr}, {XK_LEFT, MN_ARROW_KEY, "left"},
    {XK_UP, MN_ARROW_KEY, "up"},          {XK_RIGHT, MN_ARROW_KEY, "right"},
    {XK_DOWN, MN_ARROW_KEY, "down"},      {XK_COPY, MN_COPY_KEY, nullptr},
    {XK_CUT, MN_CUT_KEY, nullptr},        {XK_PASTE, MN_PASTE_KEY, nullptr},
    {XK_UNDO, MN_UNDO_KEY, nullptr},      {XK_HELP, MN_HELP, nullptr},
};

// The emacs-free command shortcuts: command with these letters.
static const struct {
  // Lower case, because keydown lowers the key before comparing.
  char letter;
  DzMessageName message;
} commandletters[] = {
    {'c', MN_COPY_KEY},
    {'v', MN_PASTE_KEY},
    {'x', MN_CUT_KEY},
    {'z', MN_UNDO_KEY},
};

// Offers the key to one receiver after another and answers true as soon as one takes it.
// rawKeyDown comes first, with the key code in decimal. A function key then ends in its own
// branch. Other keys send either their named message or, as characters, a modifier message or
// keyDown. What is still untaken goes to the command letters and last to an open menu.
bool DzObject::keydown(const char *string, uint32_t key) {
  char number[16];
  snprintf(number, sizeof number, "%u", key);
  if (sendkey(nt_message(MN_RAW_KEY_DOWN), number))
    return true;
  if (key >= XK_F1 && key <= XK_F35) {
    // Gives the number on the key cap: XK_F1 is 0xffbe, and 0xffbe - 0xffbd is 1; XK_F35 gives 35.
    snprintf(number, sizeof number, "%u", key - 0xffbd);
    if (sendkey(nt_message(MN_FUNCTION_KEY), number))
      return true;
    if (key == XK_F1 && sendkey(nt_message(MN_HELP), string))
      return true;
    return false;
  }
  bool shift = (Dzmodifierstate & MS_SHIFT) != 0;
  bool command = (Dzmodifierstate & MS_COMMAND) != 0;
  bool option = (Dzmodifierstate & MS_OPTION) != 0;
  bool control = (Dzmodifierstate & MS_CONTROL) != 0;
  // A named key may leave this null, as insert without command or shift does. It then sends
  // nothing more, but it still skips the character branch.
  const char *chosen = nullptr;
  const char *param = nullptr;
  bool named = true;
  switch (key) {
  case XK_INSERT:
    if (command)
      chosen = nt_message(MN_COPY_KEY);
    else if (shift)
      chosen = nt_message(MN_PASTE_KEY);
    break;
  case XK_TAB:
    // The focus moves only when no handler takes tabKey. Whether it found a new place is not
    // looked at, so keydown still answers false afterwards unless an open menu takes the key.
    if (sendkey(nt_message(MN_TAB_KEY), nullptr))
      return true;
    if (DzStack *stack = getstack()) {
      DzObject *card = stack->getcurcard();
      if (card != nullptr) {
        if (shift)
          card->focusprev(false);
        else
          card->focusnext(false);
      }
    }
    break;
  case XK_BACKSPACE:
    chosen = nt_message(option ? MN_UNDO_KEY : MN_BACKSPACE_KEY);
    break;
  case XK_DELETE:
    chosen = nt_message(shift ? MN_CUT_KEY : MN_DELETE_KEY);
    break;
  default:
    named = false;
    for (const DzKeyMessage &km : keymessages)
      if (km.key == key) {
        chosen = nt_message(km.message);
        param = km.param;
        named = true;
        break;
      }
  }
  if (named) {
    if (chosen != nullptr && sendkey(chosen, param))
      return true;
  } else {
    char keytext[16];
    // The text sent with a modifier message. The typed character is used unless it is a control
    // character or command is down; then the key code stands in. Control with c may arrive as the
    // character 3, which is below 32, so key 99 gives "c". Keys from 256 up have no single
    // character and are sent as their decimal number.
    if (key < 256) {
      unsigned char first = (unsigned char)string[0];
      keytext[0] = (first < 32 || command) ? (char)key : (char)first;
      keytext[1] = '\0';
    } else {
      snprintf(keytext, sizeof keytext, "%u", key);
    }
    const char *modmessage = nullptr;
    // One message at most: command wins over option, and option over control.
    if (command)
      modmessage = nt_message(MN_COMMAND_KEY_DOWN);
    else if (option)
      modmessage = nt_message(MN_OPTION_KEY_DOWN);
    else if (control)
      modmessage = nt_message(MN_CONTROL_KEY_DOWN);
    if (modmessage != nullptr) {
      // A key that yields no text, such as a modifier pressed alone, sends nothing here. Space is
      // let through even with an empty string.
      if (string[0] != '\0' || strcmp(keytext, " ") == 0) {
        if (sendkey(modmessage, keytext))
          return true;
        if (Dzmenuservice->doaccelerator(key))
          return true;
      }
    } else if (string[0] != '\0') {
      // Sends the whole string rather than keytext, so a character of several bytes arrives
      // complete.
      if (sendkey(nt_message(MN_KEY_DOWN), string))
        return true;
    }
  }
  if (!Dzemacskeybindings && command) {
    char c = (char)tolower((unsigned char)key);
    // c holds just the low byte of the key, so without this test key 0x163 would pass for "c"
    // (0x63). A matching letter returns its message's result directly, and an open menu is not
    // asked after it.
    if (key < 256)
      for (const auto &cl : commandletters)
        if (cl.letter == c)
          return sendkey(nt_message(cl.message), nullptr);
  }
  if ((state & CS_MENU_OPEN) && Dzmenustack != nullptr)
    return Dzmenuservice->menukey(this, string, key);
  return false;
}

bool DzObject::keyup(const char *string, uint32_t key) {
  char number[16];
  snprintf(number, sizeof number, "%u", key);
  if (sendkey(nt_message(MN_RAW_KEY_UP), number))
    return true;
  // An empty string has 0 as its first byte, so it is turned away along with the control
  // characters and delete (127).
  unsigned char first = (unsigned char)string[0];
  if (first < 32 || first == 127)
    return false;
  return sendkey(nt_message(MN_KEY_UP), string);
}

bool DzObject::mousemove(int16_t x, int16_t y) {
  if (!(state & CS_MENU_OPEN) || Dzmenustack == nullptr)
    return false;
  // The second argument tells the menu service the kind of event: 0 a move, 1 a press, 2 a
  // release. A move passes the position; the other two pass the button in the place of x, and 0
  // after it.
  return Dzmenuservice->menumouse(this, 0, x, y);
}

void DzObject::setmousefocus(int16_t x, int16_t y) {
  if (parent != nullptr)
    parent->setmousefocus(x, y);
}

void DzObject::mouseleave() {}

bool DzObject::mousedown(uint16_t which) {
  if (!(state & CS_MENU_OPEN) || Dzmenustack == nullptr)
    return false;
  return Dzmenuservice->menumouse(this, 1, which, 0);
}

bool DzObject::mouseup(uint16_t which) {
  if (!(state & CS_MENU_OPEN) || Dzmenustack == nullptr)
    return false;
  return Dzmenuservice->menumouse(this, 2, which, 0);
}

bool DzObject::doubledown(uint16_t which) { return false; }
bool DzObject::doubleup(uint16_t which) { return false; }

// The question climbs the parents until a class answers it itself; an object at the top without a
// parent counts as uncovered.
bool DzObject::isuncovered(DzObject *target) {
  return parent == nullptr || parent->isuncovered(target);
}

bool DzObject::intersectsrect(const DzRect &r) {
  if (!(flags & F_VISIBLE) && !Dzshowinvisibles)
    return false;
  // A hidden group hides what is inside it at any depth, so the whole chain of parents is checked.
  // Dzshowinvisibles skips the walk.
  for (DzObject *p = parent; p != nullptr && !Dzshowinvisibles; p = p->parent)
    if (p->gettype() == CT_GROUP && !(p->flags & F_VISIBLE))
      return false;
  return display_overlap_area(rect, r) > 0;
}

// The base's answer to an operation only its classes can do.
static void refuse(const char *what, const char *name) {
  fprintf(stderr, "Object: ERROR tried to %s %s\n", what,
          name != nullptr ? name : "");
}

// A card or stack marks the area of its stack's window.
void DzObject::redrawrect(const DzRect &r, bool force) {
  if (opened == 0)
    return;
  if (DzStack *stack = getstack())
    stack->dirtyrect(r);
}

uint16_t DzObject::focusborder() { return 0; }

void DzObject::setrect(const DzRect &r) { rect = r; }

// This and deselect change only the state bit; the list in Dzselected is kept by its own methods.
void DzObject::select() { state |= CS_SELECTED; }

void DzObject::deselect() { state &= ~CS_SELECTED; }

bool DzObject::cut(bool home) {
  refuse("cut", getname());
  return false;
}

void DzObject::copy(bool home) { refuse("copy", getname()); }

bool DzObject::del() {
  refuse("delete", getname());
  return false;
}

DzObject *DzObject::paste() {
  refuse("paste", getname());
  return nullptr;
}

void DzObject::undo(DzUndostate *state) { refuse("undo", getname()); }

void DzObject::freeundo(DzUndostate *state) {}

// Climbs until a class answers for itself. An object outside any stack gets the default stack,
// which callers here still test for null.
DzStack *DzObject::getstack() {
  return parent != nullptr ? parent->getstack() : Dzdefaultstack;
}

// Closes this object's open popup menu; the menu stack itself is closed by
// the stack services.
void DzObject::closemenu(bool kfocus, bool disarm) {
  // Makes a second call harmless, so Dzmenudepth drops once for one openmenu. The bit is cleared
  // before the menu service is called, so a call coming back from there also returns at once.
  if (!(state & CS_MENU_OPEN))
    return;
  Dzscreen->releasemouse();
  state &= ~CS_MENU_OPEN;
  Dzmenuservice->closemenu(this, kfocus && !(state & CS_MENU_PRESS), disarm);
  Dzmenustack = nullptr;
  if (Dzmenudepth != 0)
    Dzmenudepth--;
  if (Dzmenubutton == this)
    Dzmenubutton = nullptr;
}

void DzObject::recompute() {}

// One menu at a time: false, with nothing changed, while another menu stack is set. The key and
// mouse methods need both Dzmenustack and the state bit, so the two are set together here and
// cleared together in closemenu.
bool DzObject::openmenu(DzStack *menustack) {
  if (Dzmenustack != nullptr)
    return false;
  Dzmenustack = menustack;
  state |= CS_MENU_OPEN;
  Dzmenudepth++;
  Dzmenubutton = this;
  int16_t x = 0, y = 0;
  Dzscreen->querymouse(x, y);
  Dzlastclickx = x;
  Dzlastclicky = y;
  return true;
}

void DzObject::setname(const char *newname) {
  if (gettype() == CT_CARD && parent != nullptr &&
      parent->gettype() == CT_STACK)
    static_cast<DzStack *>(parent)->cardrenamed();
  // Moving the name out leaves the object unnamed, which is the result for a null or empty
  // newname. The old text lives to the end of the method: object_controlrenamed needs it, and
  // newname may point into it.
  std::unique_ptr<char[]> oldname = std::move(name);
  if (newname != nullptr && *newname != '\0') {
    // A name stays on one line: "two", a newline and "lines" are stored as "two_lines".
    name = object_strdup(newname);
    for (char *p = name.get(); *p != '\0'; p++)
      if (*p == '\n')
        *p = '_';
  }
  if (DzControl::iscontroltype(gettype()))
    if (DzControl *c = dynamic_cast<DzControl *>(this))
      object_controlrenamed(c, oldname.get());
}

void DzObject::setextraflag(bool on, uint8_t f) {
  if (on)
    extraflags |= f;
  else
    extraflags &= (uint8_t)~f;
}

// Not to be called while a handler of this script runs, as the list it executes from is freed. The
// assert vanishes in builds with NDEBUG, so callers must see to it. The text must not be the
// object's own script buffer, which is freed before the copy is made. Null and "" both leave the
// object without a script and with F_SCRIPT clear.
void DzObject::setscript(const char *text) {
  assert(scriptdepth == 0);
  hlist.reset();
  script.reset();
  object_releasenames(this);
  hashandlers = 0;
  if (text != nullptr && *text != '\0') {
    script = object_strdup(text);
    flags |= F_SCRIPT;
  } else {
    flags &= ~F_SCRIPT;
  }
  notepending();
}

// The name forms 166-169 and the id forms 170-173: "button \"OK\"", "OK",
// the long name through the parent's, the ids likewise. An unnamed object
// answers its abbreviated id for a name and its long id for a long name.
void DzObject::getnameprop(uint16_t which, DzValueHolder &vh) {
  switch (which) {
  case P_NAME:
  case P_ABBREVNAME:
  case P_SHORTNAME:
  case P_LONGNAME:
  case P_ID:
  case P_SHORTID:
  case P_ABBREVID:
    break;
  default:
    // The long id, which "create" answers for every object it makes,
    // needs no type word.
    getplainlongid(vh);
    return;
  }
  std::string typeword = gettypestring();
  // With HyperCard addressing a control names its layer too.
  if (parent != nullptr && gettype() > CT_LAYER) {
    // A button in a group becomes "bkgnd button", any other "card button". The prefix shows in
    // names and the abbreviated id but not in the long id, which getplainlongid builds from the
    // bare type word.
    DzStack *stack = getstack();
    if (stack != nullptr && stack->getflag(F_STACK_HC_ADDRESSING))
      typeword = (parent->gettype() == CT_GROUP ? "bkgnd " : "card ") +
                 typeword;
  }
  const char *type = typeword.c_str();
  bool named = name != nullptr && name[0] != '\0';
  std::string text;
  switch (which) {
  case P_NAME:
  case P_ABBREVNAME:
  case P_SHORTNAME:
  case P_LONGNAME:
    if (!named) {
      // Calls itself once at most, because neither id form asks for the name.
      getnameprop(which == P_LONGNAME ? P_LONGID : P_ABBREVID, vh);
      return;
    }
    if (which == P_SHORTNAME) {
      text = name.get();
      break;
    }
    text = std::string(type) + " \"" + name.get() + "\"";
    if (which == P_LONGNAME && parent != nullptr) {
      // The parent answers with its own long name, so the chain builds itself upwards: a parent
      // answering card "Home" turns button "OK" into button "OK" of card "Home".
      DzValueHolder pv(parent);
      parent->getprop(0, P_LONGNAME, pv, DzSlice(), false);
      if (pv.state == VS_NUMBER)
        pv.numbertostring();
      text += " of ";
      text.append(pv.text.ptr ? pv.text.ptr : "", pv.text.len);
    }
    break;
  case P_ID:
  case P_SHORTID:
    vh.setunsigned(id);
    return;
  case P_ABBREVID:
    text = std::string(type) + " id " + std::to_string(id);
    break;
  default:
    getplainlongid(vh);
    return;
  }
  vh.copystring(text.data(), (uint32_t)text.size());
}

// The long id as the object's class answers it (a stack names its file).
void DzObject::getlongid(DzValueHolder &vh) {
  getprop(0, P_LONGID, vh, DzSlice(), false);
}

// "%s id %d of " and the parent's long id; without a parent
// "the template%s" with the type word capitalised.
void DzObject::getplainlongid(DzValueHolder &vh) {
  const char *type = gettypestring();
  char buf[64];
  if (parent == nullptr) {
    // Only the first letter is raised: "control" gives "the templateControl".
    snprintf(buf, sizeof buf, "the template%c%s",
             toupper((unsigned char)type[0]), type[0] ? type + 1 : "");
    vh.copystring(buf, (uint32_t)strlen(buf));
    return;
  }
  // "<type> id <id> of ", put together by hand in front of the parent's
  // part: "create" answers a long id for every object it makes
  char whole[256];
  size_t n = 0;
  // The limit of 40 keeps this part within the buffer: 40 for the type, 4 for " id ", at most 10
  // digits and 4 for " of " make 58 of 256 bytes.
  while (n < 40 && type[n] != '\0') {
    whole[n] = type[n];
    n++;
  }
  memcpy(whole + n, " id ", 4);
  n += 4;
  char digits[10];
  size_t k = 0;
  uint32_t v = id;
  // The digits come out last first and are written back in reverse: 120 is stored as 0, 2, 1.
  // Testing at the end lets id 0 still give one digit.
  do {
    digits[k++] = (char)('0' + v % 10);
    v /= 10;
  } while (v != 0);
  while (k != 0)
    whole[n++] = digits[--k];
  memcpy(whole + n, " of ", 4);
  n += 4;
  // Mostly one copy of both parts; a stack that names itself by its file
  // or name (what its long id quotes) is written in place.
  DzStack *stack = parent->gettype() == CT_STACK ? parent->getstack() : nullptr;
  const char *label = stack != nullptr && stack == parent
                          ? stack->getlonglabel()
                          : nullptr;
  size_t labellen = label != nullptr ? strlen(label) : 0;
  // The 8 is the seven characters of the word stack, a space and the opening quote, plus the
  // closing quote. With "button id 5 of " n is 15, and a label of 6 characters gives 29 in all. An
  // empty or overlong label falls through to the general way below.
  if (labellen != 0 && n + labellen + 8 <= sizeof whole) {
    memcpy(whole + n, "stack \"", 7);
    memcpy(whole + n + 7, label, labellen);
    whole[n + 7 + labellen] = '"';
    vh.copystring(whole, (uint32_t)(n + labellen + 8));
    return;
  }
  DzValueHolder pv(parent);
  parent->getprop(0, P_LONGID, pv, DzSlice(), false);
  if (pv.state == VS_NUMBER)
    pv.numbertostring();
  if (n + pv.text.len <= sizeof whole) {
    // An empty text may come with a null pointer, which memcpy must not be given even for a length
    // of 0.
    if (pv.text.len != 0)
      memcpy(whole + n, pv.text.ptr, pv.text.len);
    vh.copystring(whole, (uint32_t)(n + pv.text.len));
    return;
  }
  // Too long for the buffer: the front part goes in first and the parent's is appended, so nothing
  // is cut off.
  vh.copystring(whole, (uint32_t)n);
  vh.append(pv.text);
}

// Marks the first node of this object not yet marked and leaves it linked in the ring, so a walk
// in progress keeps its links. The node still holds the object's address, so a reader must test
// removed before using it.
void DzObject::removefromscriptlist(DzScriptnode *head) {
  if (head == nullptr)
    return;
  DzScriptnode *node = head;
  do {
    if (node->object == this && !node->removed) {
      node->removed = true;
      return;
    }
    node = static_cast<DzScriptnode *>(node->getnext());
  } while (node != head);
}
