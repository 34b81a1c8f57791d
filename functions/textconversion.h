// Text conversion functions: case changes, a character from its code, Mac
// OS Roman to ISO Latin-1, conversions between a language's character set
// and UTF-16 (big-endian code units), and URL encoding.
#ifndef DZ_FUNCTIONS_TEXTCONVERSION_H
#define DZ_FUNCTIONS_TEXTCONVERSION_H

#include <cstdint>
#include <string>

#include "functions/rowfunctions.h"
#include "interpreter/factoryrows.h"
#include "interpreter/function.h"
#include "interpreter/types.h"

enum : uint16_t {
  PE_MACTOISO = 227,
  PE_NUMTOCHAR = 257,
  PE_TOLOWER = 420,
  PE_TOUPPER = 422,
  PE_UNICODE = 432,
  PE_URLDECODE = 437,
  PE_URLENCODE = 438,
  EE_MACTOISO_PARAM = 296,
  EE_NUMTOCHAR_PARAM = 341,
  EE_TOLOWER_PARAM = 597,
  EE_TOUPPER_PARAM = 599,
  EE_UNIDECODE_LANGUAGE = 608,
  EE_UNIDECODE_TEXT = 609,
  EE_UNIENCODE_LANGUAGE = 610,
  EE_UNIENCODE_TEXT = 611,
  EE_URLDECODE_PARAM = 614,
  EE_URLENCODE_PARAM = 615,
};

// Text in an engine character set (interpreter/charsets.h) to UTF-16 with
// big-endian code units, the form scripts see. Set 17 is such text
// already and is copied; a set without a converter gives empty.
std::string uni_encode_text(DzSlice text, uint16_t charset);
// UTF-16 big-endian (an odd last byte dropped) to an engine character set.
std::string uni_decode_text(DzSlice text, uint16_t charset);

// The holder's text URL-decoded; an escape cut short by the end of the
// text ("%" or "%X" last) is kept as it is.
void uni_url_decode(class DzValueHolder &ep);

// The rows of these functions, and their nodes; uniEncode and uniDecode
// take the text and an optional language.
extern const DzFunctionDef Dztolowerrow;
extern const DzFunctionDef Dztoupperrow;
extern const DzFunctionDef Dznumtocharrow;
extern const DzFunctionDef Dzuniencoderow;
extern const DzFunctionDef Dzunidecoderow;
extern const DzFunctionDef Dzurlencoderow;
extern const DzFunctionDef Dzurldecoderow;

using DzToLower = DzRowNode<Dztolowerrow>;
using DzToUpper = DzRowNode<Dztoupperrow>;
using DzNumToChar = DzRowNode<Dznumtocharrow>;
using DzUniEncode = DzRowNode<Dzuniencoderow>;
using DzUniDecode = DzRowNode<Dzunidecoderow>;
using DzUrlEncode = DzRowNode<Dzurlencoderow>;
using DzUrlDecode = DzRowNode<Dzurldecoderow>;

// The factory rows of the text conversion functions.
extern const DzFunctionTable Dztextconversionfunctions;

#endif
