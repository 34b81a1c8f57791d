// The selection functions: the selected objects, the focused field and
// the image being painted, the selected chunk, line, location and text of
// a field or menu button, and the hilited button of a radio family.
#ifndef DZ_FUNCTIONS_SELECTION_H
#define DZ_FUNCTIONS_SELECTION_H

#include <cstdint>

#include "interpreter/factoryrows.h"
#include "interpreter/function.h"

class DzChunk;

// [the] selectedButton of [card | background] family n [of object]
class DzSelectedButton : public DzFunction {
public:
  ~DzSelectedButton() override;
  DzParseStatus parse(DzScanner &sp, bool the) override;
  bool eval(DzValueHolder &ep) override;

private:
  DzExpression *family = nullptr;
  DzChunk *object = nullptr;
  bool background = false;
};

extern const DzFunctionTable Dzselectionfunctions;

#endif
