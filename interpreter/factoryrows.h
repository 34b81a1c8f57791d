// Rows by which the modules of commands and functions offer their node
// classes to the node factories: each module defines one table of rows for
// the codes it builds, and the factories look a code up in every table.
#ifndef DZ_INTERPRETER_FACTORYROWS_H
#define DZ_INTERPRETER_FACTORYROWS_H

#include <cstddef>
#include <cstdint>

class DzStatement;
class DzExpression;

struct DzStatementRow {
  int16_t code;              // DzCommandCode
  DzStatement *(*make)();    // a new, unparsed node
};

struct DzFunctionRow {
  uint16_t code;             // DzFunctionCode
  DzExpression *(*make)();   // a new, unparsed node
};

struct DzStatementTable {
  const DzStatementRow *rows;
  size_t count;
};

struct DzFunctionTable {
  const DzFunctionRow *rows;
  size_t count;
};

// Makes a node of class T, for the rows.
template <class T>
DzStatement *factory_makestatement() { return new T; }
template <class T>
DzExpression *factory_makefunction() { return new T; }

#endif
