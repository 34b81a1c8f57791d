// The property node: every "the ..." reference of the language. At parse
// time it decides whether it names an engine-wide property (read and set
// here, see globalprops.h), a property of an object or chunk (handed to the
// object through the target chunk), or a date, time, file or screen
// function written with an adjective ("the long time").
#ifndef DZ_INTERPRETER_PROPERTY_H
#define DZ_INTERPRETER_PROPERTY_H

#include <cstdint>

#include "interpreter/expression.h"

class DzChunk;
class DzObject;
class DzVariableRef;

// Property codes of the node beyond the keyword table's.
enum : int32_t {
  P_CUSTOM = 303,          // a word that is no keyword: a custom property
  P_VARIABLE = 304,        // named by the value of a handler variable
  P_ENGLISH_FORMS = 1000,  // + adjective: the "english" and "working" forms
  P_SYSTEM_FORMS = 2000,   // + adjective: the "system" forms
};

// Parse errors of property references.
enum : uint16_t {
  PE_PROPERTY_NOT_ALLOWED =
      122,  // a form not allowed after "internet"/"working"
  PE_PROPERTY_TOOL_PAREN = 125,  // "tool(" without ")"
  PE_PROPERTY_FUNCTION = 144,    // a function that takes no adjective
  PE_PROPERTY_ADJECTIVE = 145,   // no function or property after an adjective
  PE_PROPERTY_ADJECTIVE_EOL = 146,
  PE_PROPERTY_TARGET = 290,  // the target chunk does not parse
  PE_PROPERTY_KEY = 291,     // a bad "[" key "]" of a custom property
  PE_PROPERTY_ADJECTIVE_WORD =
      292,  // an adjective before a property other than name, id, owner
  PE_PROPERTY_COUNT_EOL = 293,     // "the number of lines" alone
  PE_PROPERTY_NO_TARGET = 294,     // nothing after "of"
  PE_PROPERTY_EOL = 295,           // nothing after "the" or "effective"
  PE_PROPERTY_NOT_PROPERTY = 296,  // a keyword that names no property
  PE_PROPERTY_NO_VARIABLE =
      297,  // a property word used as a name that cannot be one
  PE_PROPERTY_COUNT_OF = 298,  // "the number of lines" not followed by of/on/in
  PE_PROPERTY_DATA_KEY = 442,  // a bad key of dragData/clipboardData
  PE_PROPERTY_DATA_BRACKET = 443,  // no "]" after that key
};

// Execution errors of property references (the per-property ones of the
// engine-wide properties are in globalprops.h).
enum : uint16_t {
  EE_PROPERTY_COUNT = 418,       // counting the chunks failed
  EE_PROPERTY_KEY = 422,         // the key or naming variable failed
  EE_PROPERTY_CANT_SET = 448,    // an engine-wide property that cannot be set
  EE_PROPERTY_SET_OBJECT = 449,  // the object refused the setting
  EE_PROPERTY_GET_OBJECT = 456,  // the object refused the reading
};

// How a property code is handled.
enum DzPropertyClass {
  PC_OBJECT = 0,       // a property of the object or chunk after "of"
  PC_GLOBAL = 1,       // always engine-wide
  PC_CONDITIONAL = 2,  // engine-wide unless "of" follows
  PC_KEYED = 3,        // dragData, clipboardData: engine-wide with a [type]
  PC_TOOL = 4,         // the tool: engine-wide, a target is ignored
};
DzPropertyClass property_class(int32_t which);

class DzProperty : public DzExpression {
public:
  DzProperty() = default;
  // Deletes the target, the variable reference and the key.
  ~DzProperty() override;

  // Parses after "the" (the set: the caller consumed "the"; the set
  // command always passes true). PS_NORMAL, or PS_ERROR after recording a
  // parse error; a custom or variable-named property without "of", or
  // parsed without "the", fails without an error so that the expression
  // parser can read the words another way.
  DzParseStatus parse(DzScanner &sp, bool the) override;
  // Reads the property into the holder: true, or false after recording an
  // execution error.
  bool eval(DzValueHolder &ep) override;
  // Sets the property to the holder's value (owned text, as the set
  // command leaves it; the handler's own holder, so handler-local
  // properties land there): true, or false after recording an error.
  bool set(DzValueHolder &ep);
  // The object that the holder's text names (a chunk parsed in the
  // holder's context), or none. Never records an error.
  static DzObject *objectfromtext(DzValueHolder &ep);

  // Whether the node reads or sets the property itself (an engine-wide
  // property) rather than handing it to a target.
  bool isengine() const;

  // ---- Defined in globalprops.cpp -------------------------------------
  // The engine-wide property of code which: read into / set from the holder.
  bool evalglobal(DzValueHolder &ep);
  bool setglobal(DzValueHolder &ep);
  // The adjective function forms ("the long seconds", "the english date").
  bool evalfunction(DzValueHolder &ep);

  int32_t counttype = 0;       // chunk type of "the number of <plural>", else 0
  int32_t countowner = 0;      // 42/43 for "the number of card buttons"
  int32_t which = 0;           // the property code
  DzChunk *target = nullptr;   // owned; none for engine-wide
  int32_t function = 0;        // function code of an adjective form
  DzObject *object = nullptr;  // the object whose script holds the node
  DzVariableRef *variable = nullptr;  // owned
  bool effective = false;
  DzSlice customname;           // borrows the script text
  DzExpression *key = nullptr;  // owned

private:
  // parse's steps (interpreter/property.cpp).
  DzParseStatus parsename(DzScanner &sp, bool the, const DzScanner &wordpos);
  DzParseStatus parseadjective(DzScanner &sp, DzScanner &wordpos,
                               bool &finished);
  DzParseStatus parseadjectivefunction(DzScanner &sp, uint16_t code);
  DzParseStatus parseclassrest(DzScanner &sp, bool the,
                               const DzScanner &wordpos);
  DzParseStatus parsetarget(DzScanner &sp, bool the, const DzScanner &wordpos);
  DzParseStatus parsecount(DzScanner &sp);
  bool getobjectprop(DzValueHolder &ep);
  // The rest of getobjectprop for a property named by a word or variable.
  bool getnamedprop(DzValueHolder &ep);
  bool setobjectprop(DzValueHolder &ep);
  // Sets the property with that name, after evaluating the key when there
  // is one.
  bool setkeyed(DzValueHolder &ep, DzSlice name);
  // Hand the reading and setting to the target chunk (and so to its
  // object); false after recording the error.
  bool gettarget(DzValueHolder &ep, DzSlice keytext);
  bool settarget(DzValueHolder &ep, DzSlice name, DzSlice keytext);
};

#endif
