// The selection functions: the selected objects, the focused field and
// the image being painted, the selected chunk, line, location and text of
// a field or menu button, and the hilited button of a radio family.
#ifndef DZ_FUNCTIONS_SELECTION_H
#define DZ_FUNCTIONS_SELECTION_H

#include <cstdint>

#include "interpreter/factoryrows.h"
#include "interpreter/function.h"

class DzChunk;

// selectedObject (also selectedObjects, selObj, selObjs, selectedGraphic):
// the long ids of the selected objects, one per line.
class DzSelectedObject : public DzFunction {
public:
  bool eval(DzValueHolder &ep) override;
};
// selectedField, selectedImage: "field n" / "image n" of the focused field
// or the image being painted; empty without one.
class DzSelectedField : public DzFunction {
public:
  bool eval(DzValueHolder &ep) override;
};
class DzSelectedImage : public DzFunction {
public:
  bool eval(DzValueHolder &ep) override;
};
// selectedChunk, selectedLine, selectedLoc, selectedText [of object]: the
// selection of a field or menu button (the focused field without one).
class DzSelectedChunk : public DzFunction {
public:
  DzSelectedChunk() = default;
  explicit DzSelectedChunk(uint16_t c) : code(c) {}
  ~DzSelectedChunk() override;
  DzParseStatus parse(DzScanner &sp, bool the) override;
  bool eval(DzValueHolder &ep) override;

protected:
  DzChunk *object = nullptr;
  uint16_t code = 0;  // the function's: F_SELECTEDCHUNK ...
};
class DzSelectedLine : public DzSelectedChunk {
public:
  DzSelectedLine();
};
class DzSelectedLoc : public DzSelectedChunk {
public:
  DzSelectedLoc();
};
class DzSelectedText : public DzSelectedChunk {
public:
  DzSelectedText();
};
// The found text and the last click or the pointer in a field, described:
// foundChunk, foundField, foundLine, foundLoc, foundText, clickChunk,
// clickCharChunk, clickLine, clickText, clickChar, mouseChunk ... Empty
// when there is nothing to describe.
class DzTextDescription : public DzFunction {
public:
  explicit DzTextDescription(uint16_t c) : code(c) {}
  bool eval(DzValueHolder &ep) override;

private:
  uint16_t code;
};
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
