// Rows by which the modules of commands and functions offer their node
// classes to the node factories: each module defines one table of rows for
// the codes it builds, and its layer's registration hands the tables to
// the factories at start-up (the core names no class above it).
#ifndef DZ_INTERPRETER_FACTORYROWS_H
#define DZ_INTERPRETER_FACTORYROWS_H

#include <cstddef>
#include <cstdint>

class DzStatement;
class DzExpression;

struct DzStatementRow {
  int16_t code;            // DzCommandCode
  DzStatement *(*make)();  // a new, unparsed node
};

struct DzFunctionRow {
  uint16_t code;            // DzFunctionCode
  DzExpression *(*make)();  // a new, unparsed node
};

struct DzStatementTable {
  const DzStatementRow *rows;
  size_t count;
};

struct DzFunctionTable {
  const DzFunctionRow *rows;
  size_t count;
};

// Hands a table to the factories. A row replaces what an earlier table gave
// its code, and adding a table again changes nothing; codes out of range
// are ignored. The table must outlive the engine (a static table).
void factory_addstatements(const DzStatementTable &table);
void factory_addfunctions(const DzFunctionTable &table);

// Makes a node of class T, for the rows.
template <class T> DzStatement *factory_makestatement() { return new T; }
template <class T> DzExpression *factory_makefunction() { return new T; }

#endif
