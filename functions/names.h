// Functions that list names: the commands, functions and constants of the
// language, the globals, the objects inserted into the message path, the
// keys and extents of an array, and the fonts with their sizes, styles
// and script language.
#ifndef DZ_FUNCTIONS_NAMES_H
#define DZ_FUNCTIONS_NAMES_H

#include <cstdint>

#include "interpreter/factoryrows.h"
#include "interpreter/function.h"

// Errors of these functions.
enum : uint16_t {
  PE_EXTENTS = 121,
  PE_KEYS_OF = 123,
  PE_FONTNAMES = 137,
  PE_FONTSIZES = 138,  // also fontLanguage
  PE_FONTSTYLES = 139,
  PE_KEYS = 209,
  EE_EXTENTS = 197,
  EE_FONTNAMES = 214,
  EE_FONTSIZES = 215,  // also fontLanguage
  EE_FONTSTYLES_NAME = 216,
  EE_FONTSTYLES_SIZE = 217,
  EE_KEYS = 277,
};

class DzCommandNames : public DzFunction {
public:
  bool eval(DzValueHolder &ep) override;
};

class DzConstantNames : public DzFunction {
public:
  bool eval(DzValueHolder &ep) override;
};

class DzFunctionNames : public DzFunction {
public:
  bool eval(DzValueHolder &ep) override;
};

// The globals that hold a value, separated by commas.
class DzGlobalNames : public DzFunction {
public:
  bool eval(DzValueHolder &ep) override;
};

// The long ids of the objects in the front or back script list, one a
// line, skipping removed entries.
class DzInsertedScripts : public DzFunction {
public:
  explicit DzInsertedScripts(bool f) : front(f) {}
  bool eval(DzValueHolder &ep) override;
  bool front;
};

class DzFrontScripts : public DzInsertedScripts {
public:
  DzFrontScripts() : DzInsertedScripts(true) {}
};

class DzBackScripts : public DzInsertedScripts {
public:
  DzBackScripts() : DzInsertedScripts(false) {}
};

// The keys of an array variable (not evaluated: the variable itself), or
// the type names of the clipboard or drag data.
class DzKeys : public DzFunction {
public:
  ~DzKeys() override;
  DzParseStatus parse(DzScanner &sp, bool the) override;
  bool eval(DzValueHolder &ep) override;
  DzExpression *source = nullptr;
  uint16_t which = 0;  // P_CLIPBOARDDATA or P_DRAGDATA instead of source
};

class DzExtents : public DzRowFunction {
public:
  DzExtents();
};

// The font functions ask the platform's font list; until fonts exist it
// holds no family (fontNames and fontSizes are empty).
class DzFontNames : public DzFunction {
public:
  ~DzFontNames() override;
  DzParseStatus parse(DzScanner &sp, bool the) override;
  bool eval(DzValueHolder &ep) override;
  DzExpression *type = nullptr;
};

class DzFontSizes : public DzRowFunction {
public:
  DzFontSizes();
};

class DzFontStyles : public DzRowFunction {
public:
  DzFontStyles();
};

class DzFontLanguage : public DzRowFunction {
public:
  DzFontLanguage();
};

// The node classes of these functions, for the function factory.
extern const DzFunctionTable Dznamefunctions;

#endif
