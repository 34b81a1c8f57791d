// A property reference: an engine-wide property or an object's property.
// Stand-in until properties are built: every parse fails, so a property
// word reads as its own text (or fails under explicitVariables).
#ifndef DZ_INTERPRETER_PROPERTY_H
#define DZ_INTERPRETER_PROPERTY_H

#include "interpreter/expression.h"

class DzProperty : public DzExpression {
public:
  // Fails without an error of its own (the parser raises the error lock).
  DzParseStatus parse(DzScanner &sp, bool the) override;
};

#endif
