// The expression node that names a variable, optionally with an array
// index in brackets. Commands that store into variables reach them through
// it too.
#ifndef DZ_INTERPRETER_VARREF_H
#define DZ_INTERPRETER_VARREF_H

#include <cstdint>

#include "interpreter/expression.h"
#include "interpreter/handler.h"
#include "interpreter/variable.h"

// Errors of variable references.
enum : uint16_t {
  PE_VARREF_INDEX = 442,  // the index expression does not parse
  PE_VARREF_CLOSE = 443,  // no closing bracket after the index
  EE_VARREF_INDEX = 620,  // the index expression fails to evaluate
};

class DzVariableRef : public DzExpression {
public:
  // A fixed variable: a global, a script local or a "$" variable.
  explicit DzVariableRef(DzVariable *v) : fixed(v) {}
  // A slot of the running call of a handler (parameter or local).
  DzVariableRef(DzHandler *h, uint16_t n, bool isparam)
      : handler(h), slot(n), param(isparam) {}
  ~DzVariableRef() override;

  // Parses an optional "[" index "]" (or braces) after the name.
  DzParseStatus parseindex(DzScanner &sp);
  // Learns whether the index is at hand (see indexathand).
  void learnindex();
  // The element named by the index, or the whole variable.
  bool eval(DzValueHolder &ep) override;
  // A variable holding only a number gives it without a holder.
  int evalnumber(DzValueHolder &ep, double &d) override;
  // A variable holding a number (also beside its text) gives it.
  int evaloperand(DzValueHolder &ep, double &d) override;
  bool peeknumber(double &d) override;
  // A variable without index holding a text only (its gap closed).
  bool peektext(DzValueHolder &ep, DzSlice &s) override;
  // The target variable without an index, none with one.
  DzVariable *getvar() override;

  // Evaluates the index into the holder as text (numbers formatted, an
  // array or nothing empty); error 620 at the node's position on failure.
  bool evalindex(DzValueHolder &ep);
  // What evalkey found.
  enum : int { KEY_ERROR, KEY_TEXT, KEY_WHOLE };
  // Evaluates the index for its key: a whole number that the holder's
  // numberFormat writes as its digits alone gives KEY_WHOLE with the
  // number in k and nothing made of its text (the holder served as
  // scratch); any other value is left in the holder as evalindex leaves
  // it (KEY_TEXT). KEY_ERROR after error 620.
  int evalkey(DzValueHolder &ep, uint32_t &k);
  // The index's number at hand, without evaluating anything: a plain
  // variable's that holds a number alone (A[j]), or such a variable's
  // number (also beside its text, as arithmetic reads it) plus or minus a
  // constant (A[j + 1]), whose value is always a number alone. False for
  // any other index or value.
  bool indexathand(double &d) const {
    DzVariable *iv = indexvar != nullptr ? indexvar->target() : nullptr;
    if (iv == nullptr)
      return false;
    if (!indexsum) {
      d = iv->cell.number;
      return iv->cell.state == VS_NUMBER;
    }
    d = iv->cell.number + indexoffset;  // x + -c is x - c to the last bit
    return iv->cell.state == VS_NUMBER || iv->cell.state == VS_BOTH;
  }
  // The whole number whose digits key the element that the index names,
  // when the index is at hand and the holder's numberFormat writes its
  // number as those digits alone.
  bool keyathand(const DzValueHolder &ep, uint32_t &k) const {
    double d;
    return indexathand(d) && ep.writesdigits(d, k);
  }
  // Stores the holder's value ("put into"), or appends its text with
  // append set ("put after"). False after an error.
  bool set(DzValueHolder &ep, bool append);
  // Deletes the element named by the index, or the whole variable.
  bool remove(DzValueHolder &ep);
  // repeat for each: a non-empty slice becomes the text of v, the target
  // found once before the loop (the variables of the running call stay
  // where they are while it runs), without a copy (the slice must outlive
  // its use); an empty one clears it. Inline for a cell with nothing to
  // free (every turn after the first): it runs once a character.
  bool setslice(DzVariable *v, DzSlice s) {
    if (v == nullptr || s.len == 0 || v->cell.buffer != nullptr ||
        !v->plaincell())
      return setsliceslow(s);
    v->touch();
    v->cell.text = s;
    v->cell.state = VS_STRING;
    return true;
  }
  // Clears the target with its buffer.
  void clear();
  // Clears the target when it still holds its own name as text (created
  // by being read as a literal and never set).
  void clearifunset();

  // The variable the node names in the running call; none when the slot
  // is not live. Inline: every read and store of a variable comes here.
  DzVariable *target() const {
    if (fixed != nullptr)
      return fixed;
    // found once while no call starts or ends (a loop's turns)
    if (epoch == Dzframeepoch)
      return found;
    return targetfound();
  }
  DzVariable *targetfound() const {
    found = handler != nullptr ? handler->getvar(slot, param) : nullptr;
    epoch = Dzframeepoch;
    return found;
  }

  // peeknumber and peektext without the virtual call, for a caller that
  // holds a DzVariableRef: the target's number (also beside its text), or
  // its text when it holds only a text and its gap is closed. False when
  // the node has an index or the value is not such.
  bool peeknumberhere(double &d) const {
    DzVariable *v = index == nullptr ? target() : nullptr;
    if (v == nullptr ||
        (v->cell.state != VS_NUMBER && v->cell.state != VS_BOTH))
      return false;
    d = v->cell.number;
    return true;
  }
  bool peektexthere(DzSlice &s) const {
    DzVariable *v = index == nullptr ? target() : nullptr;
    if (v == nullptr || v->cell.state != VS_STRING || v->gapopen())
      return false;
    s = v->cell.text.ptr != nullptr ? v->cell.text : DzSlice("", 0);
    return true;
  }

  // setslice's way for an empty slice or a cell to clear first.
  bool setsliceslow(DzSlice s);

  DzVariable *fixed = nullptr;
  DzHandler *handler = nullptr;
  DzExpression *index = nullptr;  // owned
  // The plain variable (no index of its own) that the index is, or that
  // it adds a constant number to or subtracts one from (indexsum set):
  // indexoffset is that number, negated for a subtraction.
  DzVariableRef *indexvar = nullptr;
  double indexoffset = 0.0;
  bool indexsum = false;
  // whether the index may give a number alone (a variable, arithmetic):
  // evaluated for its number, anything else for its text
  bool indexnumber = false;
  uint16_t slot = 0;
  bool param = false;
  // The element the last read of an element through the node fetched
  // (none: a missing one), for a chunk of it to know its text by.
  const DzArrayElement *lastelement = nullptr;

private:
  // target's variable, found while Dzframeepoch was epoch (0: never)
  mutable DzVariable *found = nullptr;
  mutable uint64_t epoch = 0;
};

#endif
