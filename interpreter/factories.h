// The node factories: the code of a keyword becomes a new, unparsed node of
// the class that handles it. The caller parses the node and deletes it when
// the parse fails.
#ifndef DZ_INTERPRETER_FACTORIES_H
#define DZ_INTERPRETER_FACTORIES_H

#include <cstdint>

class DzStatement;
class DzExpression;
class DzScanner;

// A statement node for a command code (DzCommandCode). Codes without a
// class of their own (0, 83, 114, anything above 127, and commands not yet
// built) give a plain DzStatement, whose exec fails.
DzStatement *scr_newstatement(int16_t code);

// The statement node for a command word the scanner has just read; none,
// after recording parse error 700 with the word, when the command has no
// node of its own yet (a plain statement would fail only when run).
DzStatement *scr_newcommand(int16_t code, const DzScanner &sp);

// A function node for a function code (DzFunctionCode). Codes outside 1 to
// 232, the template words (199-210) and 94, 95, 170, 229 give a plain
// DzExpression (its eval fails); functions not yet built give the DzFunction
// base (it parses "the name" and "name()", and its eval fails).
DzExpression *scr_newfunction(uint16_t code);

// Whether a function code makes a node that evaluates: false for a word
// of the function table whose node is not built yet (the DzFunction base).
bool scr_hasfunction(uint16_t code);

// An operator node for an operator code (DzOperatorCode) with its rank
// set; any other code gives a plain DzExpression.
DzExpression *scr_newoperator(uint16_t code);

#endif
