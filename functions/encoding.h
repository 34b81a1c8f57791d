// Encoding functions: Base64, numbers between bases 2 to 36, the packed
// binary data of binaryEncode and binaryDecode, the code of a character and
// the ISO 8859-1 to Mac OS Roman translation.
#ifndef DZ_FUNCTIONS_ENCODING_H
#define DZ_FUNCTIONS_ENCODING_H

#include <cstdint>

#include "functions/rowfunctions.h"
#include "interpreter/factoryrows.h"
#include "interpreter/function.h"

enum : uint16_t {
  PE_BASE64DECODE = 25,
  PE_BASE64ENCODE = 26,
  PE_BASECONVERT = 27,
  PE_BINARYDECODE = 28,
  PE_BINARYENCODE = 29,
  PE_CHARTONUM = 31,
  PE_ISOTOMAC = 208,
  EE_BASE64DECODE_PARAM = 37,
  EE_BASE64ENCODE_PARAM = 38,
  EE_BASECONVERT_DEST = 39,
  EE_BASECONVERT_VALUE = 40,  // fails, or does not fit 32 bits
  EE_BASECONVERT_SOURCE = 41,
  EE_BASECONVERT_CHAR = 42,  // token: the value's text
  EE_BINARYDECODE_NOVAR = 45,
  EE_BINARYDECODE_LETTER = 46,
  EE_BINARYDECODE_PARAM = 47,
  EE_BINARYDECODE_FORMAT = 48,
  EE_BINARYENCODE_LETTER = 49,  // also an invalid source text (its token)
  EE_BINARYENCODE_PARAM = 50,
  EE_BINARYENCODE_FORMAT = 51,
  EE_CHARTONUM_PARAM = 59,
  EE_ISOTOMAC_PARAM = 274,
};

class DzVariableRef;

// The rows of the row functions among these, and their nodes.
extern const DzFunctionDef Dzbase64encoderow;
extern const DzFunctionDef Dzbase64decoderow;
extern const DzFunctionDef Dzbaseconvertrow;
extern const DzFunctionDef Dzbinaryencoderow;
extern const DzFunctionDef Dzbinarydecoderow;
extern const DzFunctionDef Dzisotomacrow;

using DzBase64Encode = DzRowNode<Dzbase64encoderow>;
using DzBase64Decode = DzRowNode<Dzbase64decoderow>;
// baseConvert(value, sourceBase, destinationBase): the value's digits read
// into 32 bits (an overflow is error 40, not a wrapped result) and written
// in the destination base.
using DzBaseConvert = DzRowNode<Dzbaseconvertrow>;
// binaryEncode(format, value ...): the bytes the format's items make of the
// values.
using DzBinaryEncode = DzRowNode<Dzbinaryencoderow>;
// binaryDecode(format, data, variable ...): stores the values read from the
// data into the variables; the value is the number of values converted.
using DzBinaryDecode = DzRowNode<Dzbinarydecoderow>;
using DzIsoToMac = DzRowNode<Dzisotomacrow>;

class DzCharToNum : public DzFunction {
public:
  ~DzCharToNum() override;
  DzParseStatus parse(DzScanner &sp, bool the) override;
  bool eval(DzValueHolder &ep) override;
  DzExpression *source = nullptr;
  // source when it is a variable, whose text is read without the virtual
  // call (a loop's character)
  DzVariableRef *sourcevar = nullptr;
};

// The factory rows of the encoding functions.
extern const DzFunctionTable Dzencodingfunctions;

#endif
