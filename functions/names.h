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

// The keys of an array variable (not evaluated: the variable itself), or
// the type names of the clipboard or drag data.
class DzKeys : public DzFunction {
public:
  ~DzKeys() override;
  DzParseStatus parse(DzScanner &sp, bool the) override;
  bool eval(DzValueHolder &ep) override;
  bool peeklines(uint64_t &n) override;
  DzVariable *keysource() override;
  DzExpression *source = nullptr;
  uint16_t which = 0;  // P_CLIPBOARDDATA or P_DRAGDATA instead of source
};

// The node classes of these functions, for the function factory.
extern const DzFunctionTable Dznamefunctions;

#endif
