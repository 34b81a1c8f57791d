// The base of every command node and the actual parameter of handler
// calls. Statements of one list are chained through next; the holder of the
// head owns the chain.
#ifndef DZ_INTERPRETER_STATEMENT_H
#define DZ_INTERPRETER_STATEMENT_H

#include <cstdint>
#include <new>

#include "interpreter/types.h"

class DzScanner;
class DzStatement;
class DzValueHolder;
class DzExpression;
class DzVariable;
class DzVariableRef;
class DzChunk;

// Parse errors of the shared statement parsers.
enum : uint16_t {
  PE_PARAM_EXPRESSION = 265,  // a parameter's expression does not parse
  PE_TARGET = 391,            // a target does not parse, or ends with "and"
  PE_DELAY = 392,             // the expression of an "in" delay
  PE_MODIFIER = 393,          // not a modifier-key word
  PE_PARAM_LIST = 394,        // a parameter fails, or the list ends with ","
  PE_COMREF = 395,            // a handler call's parameters
  PE_LIST_SEPARATOR = 396,    // something other than "," after an entry
  PE_NO_MODIFIER = 397,       // an empty modifier-key list
  PE_TARGET_END = 398,        // a target followed by something else
  PE_LIST_SCAN = 399,         // the scanner failed after a parameter
};

// Execution errors of parameters and handler calls.
enum : uint16_t {
  EE_PARAMETER = 380,  // a parameter's expression failed
  EE_COMREF_PARAMETER = 572,
  EE_COMREF_HANDLER = 573,  // token: the command name
};

// Modifier-key bits of DzStatement::getmods.
enum : uint16_t {
  MOD_SHIFT = 1,
  MOD_COMMAND = 2,
  MOD_OPTION = 4,
  MOD_CONTROL = 8,
};

// Units of an "in" delay.
enum DzDelayUnit : uint8_t {
  DU_TICKS = 0,
  DU_SECONDS = 1,
  DU_MILLISECONDS = 2,
};

// Runs the statement. An allocation that fails while it runs ends it with
// execution error 1 ("out of memory") at the statement, the frames in
// between freeing what they held as they unwind; ES_ERROR then, so that
// the handler reports it or a try catches it. Else exec's status.
// Inline (defined below the class): every statement run comes here.
inline DzExecStatus scr_execstatement(DzStatement *s, DzValueHolder &ep);
// Records the failed allocation at the statement; ES_ERROR.
DzExecStatus scr_nomemory(DzStatement *s);

// Sets unit to the unit a duration word names ("ticks", "secs" ...): false
// when the word names none.
bool scr_delayunit(const char *word, DzDelayUnit &unit);

class DzStatement {
public:
  DzStatement() = default;
  virtual ~DzStatement() = default;
  DzStatement(const DzStatement &) = delete;
  DzStatement &operator=(const DzStatement &) = delete;

  // Reads the operands after the command word: PS_NORMAL or PS_ERROR. The
  // default records the position and reads nothing.
  virtual DzParseStatus parse(DzScanner &sp);
  // Runs the statement with the running handler's holder. The default
  // writes "ERROR: tried to exec a statement" to standard error and fails
  // without an error code.
  virtual DzExecStatus exec(DzValueHolder &ep);
  // A declaration, all of whose work its parse did: running it does
  // nothing (global, local, constant).
  virtual bool declaresonly() const { return false; }

  // Records the scanner's line and the column of the token just read.
  void initpoint(const DzScanner &sp);
  // Deletes a chain (reading each next before deleting the node).
  static void deletelist(DzStatement *head);

  // Shared operand parsers of the commands.
  // Object references joined by "and", into a chain through DzChunk::next.
  DzParseStatus gettargets(DzScanner &sp, DzChunk *&targets, bool dest);
  static void deletetargets(DzChunk *&targets);
  // Comma-separated parameters up to the end of the line (or "else").
  DzParseStatus getparams(DzScanner &sp, class DzParameter *&params);
  // Comma-separated modifier-key words ORed into mods.
  DzParseStatus getmods(DzScanner &sp, uint16_t &mods);
  // An optional "in" expression and unit; no "in": delay stays none.
  DzParseStatus getdelay(DzScanner &sp, DzExpression *&delay,
                         DzDelayUnit &unit);
  // A reference to the handler's variable "it", made a local when absent.
  DzParseStatus getit(DzScanner &sp, DzVariableRef *&it);

  uint16_t line = 0;
  uint16_t column = 0;
  // What the statement loops of the commands learned of the statement's
  // class, so that they run the commonest classes without the virtual
  // step (0: not learned yet).
  uint8_t runkind = 0;
  DzStatement *next = nullptr;
};

// Where a run of statements stopped (see scr_runstatements in
// interpreter/runstatements.h): the statement that did not end normally or
// raised the attention word, with its status; none after the last
// statement ended normally.
struct DzRunStop {
  DzStatement *statement;
  DzExecStatus status;
};

inline DzExecStatus scr_execstatement(DzStatement *s, DzValueHolder &ep) {
  try {
    return s->exec(ep);
  } catch (const std::bad_alloc &) {
    return scr_nomemory(s);
  }
}

// One actual parameter of a handler call, a user function call or a
// message: an expression, or a stored value (kind 1 text, 2 number, 3
// both) when the sender evaluated it already or built it from a value.
class DzParameter {
public:
  enum : uint8_t {
    SHAPE_UNKNOWN,
    SHAPE_EXPRESSION,  // anything that must be evaluated (or no exp)
    SHAPE_LITERAL,     // a literal or constant
    SHAPE_VARIABLE,    // a variable reference without index
  };

  DzParameter() = default;
  // Deletes the expression and the buffer, not the rest of the chain.
  ~DzParameter();
  DzParameter(const DzParameter &) = delete;
  DzParameter &operator=(const DzParameter &) = delete;
  // Deletes a whole chain.
  static void deletelist(DzParameter *head);

  // Records the position and parses one expression (a comma ends it);
  // error 265 at the parameter's position on failure.
  DzParseStatus parse(DzScanner &sp);
  // The stored value when a kind is stored, else the expression's value
  // (error 380 on failure); none of either gives the empty text.
  bool eval(DzValueHolder &ep);
  // Stores the holder's value (a text copied into the own buffer, so it
  // survives changes of the holder or of a variable it came from).
  void setvalue(DzValueHolder &ep);
  // Before a call: evaluates an expression that the called handler cannot
  // read itself (neither a literal nor a plain variable) and stores its
  // value, a number without a text; the holder is scratch. False on an
  // error (380 recorded, nothing stored): the caller may retry with eval()
  // and setvalue(). Inline: most parameters are literals and plain
  // variables, which the called handler reads itself.
  // Defined in interpreter/expression.h, where the expression's class is.
  inline bool evalforcall(DzValueHolder &ep);
  // Whether evalforcall has anything to evaluate for some parameter of the
  // chain: false when each is a literal or a plain variable (or none),
  // which the called handler reads itself. A call site asks once parsed.
  static bool someevaluated(DzParameter *head);
  // Forgets the stored value, so that the expression is asked again.
  void clearvalue() { kind = 0; }
  // The variable the expression names (a reference without index).
  DzVariable *getvar();
  // What the expression is, found on first use (SHAPE_ values).
  uint8_t getshape() {
    if (shape == SHAPE_UNKNOWN)
      findshape();
    return shape;
  }
  // Whether the expression is a literal or a constant (and no value is
  // stored): its value is then literalstate, literaltext (borrowed from
  // the script, which outlives every call the parameter is passed to) and
  // literalnumber.
  bool isliteral() { return getshape() == SHAPE_LITERAL && kind == 0; }

  uint16_t line = 0;
  uint16_t column = 0;
  DzExpression *exp = nullptr;  // owned; none for a stored value
  DzParameter *next = nullptr;  // owned by the holder of the chain
  DzSlice text;                 // the stored text, in buffer
  char *buffer = nullptr;
  uint32_t capacity = 0;
  double number = 0.0;
  int32_t kind = 0;  // 0 none, 1 text, 2 number, 3 both
  // A piece of a message text that did not evaluate: the sender's own
  // words, which an unhandled message may run as written.
  bool aswritten = false;
  uint8_t shape = SHAPE_UNKNOWN;
  uint8_t literalstate = 0;
  DzSlice literaltext;
  double literalnumber = 0.0;
  DzVariableRef *plainvar = nullptr;  // exp, when its shape is a variable

private:
  void findshape();
  bool evalexpressionforcall(DzValueHolder &ep);
  bool storeforcall(DzValueHolder &ep, int st);
};

// Records the parse error at the scanner's position and answers PS_ERROR.
DzParseStatus cmd_parsefail(DzScanner &sp, uint16_t code);
// Records the execution error at line and column and answers ES_ERROR.
DzExecStatus cmd_execfail(uint16_t code, uint16_t line, uint16_t column);

#endif
