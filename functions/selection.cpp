#include "functions/selection.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "interpreter/chunk.h"
#include "interpreter/errorlist.h"
#include "interpreter/expression.h"
#include "interpreter/keywords.h"
#include "interpreter/scanner.h"
#include "interpreter/util.h"
#include "interpreter/valueholder.h"
#include "objects/card.h"
#include "objects/clipboard.h"
#include "objects/controlkinds.h"
#include "objects/object.h"
#include "objects/selection.h"
#include "objects/services.h"
#include "objects/stack.h"
#include "objects/textowner.h"

namespace {

enum : uint16_t {
  PE_SELECTEDBUTTON_NUMBER = 122,
  PE_SELECTEDBUTTON_OF = 123,
  PE_SELECTEDBUTTON_FAMILY = 367,
  PE_SELECTEDBUTTON_OBJECT = 368,
  EE_SELECTED_OBJECT = 525,
  EE_SELECTEDBUTTON_FAMILY = 526,
  EE_SELECTEDBUTTON_OBJECT = 527,
};

}  // namespace

// selectedObject (also selectedObjects, selObj, selObjs, selectedGraphic):
// the long ids of the selected objects, one per line.
static bool evalselectedobject(DzRowFunction &, DzValueHolder &ep) {
  Dzselected.getids(ep);
  return true;
}

// The active field, described; no image is painted yet.
static bool evalselectedfield(DzRowFunction &, DzValueHolder &ep) {
  if (!Dzfieldtextservice->describe(F_SELECTEDFIELD, ep))
    ep.setempty();
  return true;
}

// The image that holds the paint selection, as "image" and its number.
static bool evalselectedimage(DzRowFunction &, DzValueHolder &ep) {
  DzObject *image = Dzclipboardimageservice->selectionimage();
  ep.setempty();
  if (image == nullptr)
    return true;
  DzValueHolder vh;
  if (image->getprop(0, P_NUMBER, vh, DzSlice(), false) != ES_NORMAL)
    return true;
  std::string text = "image " + util_holder_text(vh);
  ep.copystring(text.data(), (uint32_t)text.size());
  return true;
}

// A property of the object as text; empty when it has none.
static std::string proptext(DzObject *obj, uint16_t which) {
  DzValueHolder vh;
  if (obj->getprop(0, which, vh, DzSlice(), false) != ES_NORMAL)
    return std::string();
  return util_holder_text(vh);
}

// A button's chosen menu item (its menu history), described: "char s to e
// of button n" (bytes of the menu text), "line h of button n", or the
// item's text (a combo box: the text of its entry, the label). Its
// selectedLoc is empty.
static void describebutton(uint16_t code, DzObject *button, DzValueHolder &ep) {
  ep.setempty();
  if (code == F_SELECTEDLOC)
    return;
  uint32_t history = (uint32_t)atol(proptext(button, P_MENUHISTORY).c_str());
  double number = atof(proptext(button, P_NUMBER).c_str());
  long n = number > 0 ? lround(number) : 0;
  std::string text = proptext(button, P_TEXT);
  std::string out;
  if (code == F_SELECTEDLINE) {
    out = "line " + std::to_string(history) + " of button " + std::to_string(n);
  } else if (code == F_SELECTEDTEXT &&
             util_sametext(
                 DzSlice::fromcstr(proptext(button, P_MENUMODE).c_str()),
                 DzSlice::fromcstr("combobox"), false)) {
    out = proptext(button, P_LABEL);
  } else {
    // the bytes of line `history` of the menu text
    size_t start = 0;
    uint32_t line = 1;
    while (line < history && start <= text.size()) {
      size_t nl = text.find('\n', start);
      if (nl == std::string::npos) {
        start = text.size() + 1;
        break;
      }
      start = nl + 1;
      line++;
    }
    size_t end = start;
    if (history != 0 && start <= text.size()) {
      end = text.find('\n', start);
      if (end == std::string::npos)
        end = text.size();
    } else {
      start = end = 0;
    }
    if (code == F_SELECTEDTEXT)
      out = text.substr(start, end - start);
    else
      out = "char " + std::to_string(start + 1) + " to " + std::to_string(end) +
            " of button " + std::to_string(n);
  }
  ep.copystring(out.data(), (uint32_t)out.size());
}

// selectedChunk, selectedLine, selectedLoc, selectedText [of object]: the
// selection of a field or menu button (the focused field without one).
// Only the kinds that hold a text selection
// (fields) and buttons (their chosen menu item) have one.
template <uint16_t which>
static bool evalselected(DzRowFunction &node, DzValueHolder &ep) {
  DzObject *obj = nullptr;
  if (node.object != nullptr) {
    uint32_t parid = 0;
    if (!node.object->getobj(ep, obj, parid, true) || obj == nullptr)
      return fn_execfail(node, EE_SELECTED_OBJECT);
    if (obj->gettype() == CT_BUTTON) {
      describebutton(which, obj, ep);
      return true;
    }
    if (!controlkinds_has(obj->gettype(), KC_SELECTION))
      return fn_execfail(node, EE_SELECTED_OBJECT);
    DzTextOwner *owner = obj->textowner();
    if (owner == nullptr || !owner->describeselection(which, ep))
      ep.setempty();
    return true;
  }
  if (!Dzfieldtextservice->describe(which, ep))
    ep.setempty();
  return true;
}

// The found text and the last click or the pointer in a field, described:
// foundChunk, foundField, foundLine, foundLoc, foundText, clickChunk,
// clickCharChunk, clickLine, clickText, clickChar, mouseChunk ... Empty
// when there is nothing to describe.
template <uint16_t C>
static bool evaldescribed(DzRowFunction &, DzValueHolder &ep) {
  if (!Dzfieldtextservice->describe(C, ep))
    ep.setempty();
  return true;
}

template <uint16_t C>
const DzFunctionDef describeddef = fn_noparams(evaldescribed<C>);

// {parse error, fewest, most, "the" form, error at the token, evaluator}
template <uint16_t C>
const DzFunctionDef selecteddef = {
    0, 0, 1, FF_OPTOBJECT, false, evalselected<C>};

DzSelectedButton::~DzSelectedButton() {
  delete family;
  delete object;
}

DzParseStatus DzSelectedButton::parse(DzScanner &sp, bool the) {
  initpoint(sp);
  if (!cmd_skipword(sp, "of"))
    return fn_parsefail(*this, PE_SELECTEDBUTTON_OF);
  if (cmd_skipword(sp, "background") || cmd_skipword(sp, "bg") ||
      cmd_skipword(sp, "bkgnd"))
    background = true;
  else if (!cmd_skipword(sp, "card") && !cmd_skipword(sp, "cards") &&
           !cmd_skipword(sp, "cd"))
    cmd_skipword(sp, "cds");
  if (!cmd_skipword(sp, "family"))
    return fn_parsefail(*this, PE_SELECTEDBUTTON_FAMILY);
  if (scr_parseexp(sp, true, false, family) != PS_NORMAL)
    return fn_parsefail(*this, PE_SELECTEDBUTTON_NUMBER);
  if (cmd_skipword(sp, "of")) {
    object = new DzChunk(false);
    if (object->parse(sp, false) != PS_NORMAL)
      return fn_parsefail(*this, PE_SELECTEDBUTTON_OBJECT);
  }
  return PS_NORMAL;
}

// The first hilited button of the family on the card (a stack's current
// card; the default stack's without a reference).
bool DzSelectedButton::eval(DzValueHolder &ep) {
  if (!family->eval(ep))
    return fn_execfail(*this, EE_SELECTEDBUTTON_FAMILY);
  uint16_t n;
  if (!ep.getuint16(n, line, column, EE_SELECTEDBUTTON_FAMILY))
    return false;
  DzCard *card = nullptr;
  if (object != nullptr) {
    DzObject *obj = nullptr;
    uint32_t parid = 0;
    if (!object->getobj(ep, obj, parid, true) || obj == nullptr)
      return fn_execfail(*this, EE_SELECTEDBUTTON_OBJECT);
    if (obj->gettype() == CT_STACK)
      card = static_cast<DzStack *>(obj)->getcurcard();
    else if (obj->gettype() == CT_CARD)
      card = static_cast<DzCard *>(obj);
    else
      return fn_execfail(*this, EE_SELECTEDBUTTON_OBJECT);
  } else if (Dzdefaultstack != nullptr) {
    card = Dzdefaultstack->getcurcard();
  }
  if (card == nullptr)
    ep.setempty();
  else
    card->selectedbutton(n, background, ep);
  return true;
}

static const DzFunctionDef selectedobjectdef = fn_noparams(evalselectedobject);
static const DzFunctionDef selectedfielddef = fn_noparams(evalselectedfield);
static const DzFunctionDef selectedimagedef = fn_noparams(evalselectedimage);

static const DzFunctionRow rows[] = {
    {F_SELECTEDOBJECT, fn_makerow<selectedobjectdef>},
    {F_SELECTEDFIELD, fn_makerow<selectedfielddef>},
    {F_SELECTEDIMAGE, fn_makerow<selectedimagedef>},
    {F_SELECTEDCHUNK, fn_makerow<selecteddef<F_SELECTEDCHUNK>>},
    {F_SELECTEDLINE, fn_makerow<selecteddef<F_SELECTEDLINE>>},
    {F_SELECTEDLOC, fn_makerow<selecteddef<F_SELECTEDLOC>>},
    {F_SELECTEDTEXT, fn_makerow<selecteddef<F_SELECTEDTEXT>>},
    {F_SELECTEDBUTTON, factory_makefunction<DzSelectedButton>},
    {F_FOUNDCHUNK, fn_makerow<describeddef<F_FOUNDCHUNK>>},
    {F_FOUNDFIELD, fn_makerow<describeddef<F_FOUNDFIELD>>},
    {F_FOUNDLINE, fn_makerow<describeddef<F_FOUNDLINE>>},
    {F_FOUNDLOC, fn_makerow<describeddef<F_FOUNDLOC>>},
    {F_FOUNDTEXT, fn_makerow<describeddef<F_FOUNDTEXT>>},
    {F_CLICKCHAR, fn_makerow<describeddef<F_CLICKCHAR>>},
    {F_CLICKCHARCHUNK, fn_makerow<describeddef<F_CLICKCHARCHUNK>>},
    {F_CLICKCHUNK, fn_makerow<describeddef<F_CLICKCHUNK>>},
    {F_CLICKFIELD, fn_makerow<describeddef<F_CLICKFIELD>>},
    {F_CLICKLINE, fn_makerow<describeddef<F_CLICKLINE>>},
    {F_CLICKTEXT, fn_makerow<describeddef<F_CLICKTEXT>>},
    {F_DROPCHUNK, fn_makerow<describeddef<F_DROPCHUNK>>},
    {F_MOUSECHAR, fn_makerow<describeddef<F_MOUSECHAR>>},
    {F_MOUSECHARCHUNK, fn_makerow<describeddef<F_MOUSECHARCHUNK>>},
    {F_MOUSECHUNK, fn_makerow<describeddef<F_MOUSECHUNK>>},
    {F_MOUSELINE, fn_makerow<describeddef<F_MOUSELINE>>},
    {F_MOUSETEXT, fn_makerow<describeddef<F_MOUSETEXT>>},
};
const DzFunctionTable Dzselectionfunctions = {rows,
                                              sizeof rows / sizeof rows[0]};
