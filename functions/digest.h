// md5Digest, matrixMultiply and transpose: the MD5 digest of a text, and
// the product and transpose of arrays holding two-dimensional numeric
// tables keyed "row,column".
#ifndef DZ_FUNCTIONS_DIGEST_H
#define DZ_FUNCTIONS_DIGEST_H

#include <cstdint>

#include "interpreter/factoryrows.h"
#include "interpreter/function.h"

enum : uint16_t {
  PE_MATRIXMULTIPLY = 238,
  PE_MD5DIGEST = 241,
  PE_TRANSPOSE = 423,
  EE_MATRIXMULTIPLY_NOVAR = 304,  // a parameter names no variable
  EE_MATRIXMULTIPLY_SHAPE = 305,  // not matrices, or sizes that do not fit
  EE_MD5DIGEST_PARAM = 308,
  EE_TRANSPOSE_NOVAR = 600,
  EE_TRANSPOSE_SHAPE = 601,
};

// The 16 raw digest bytes of the text (not hexadecimal).
class DzMd5Digest : public DzRowFunction {
public:
  DzMd5Digest();
};

// matrixMultiply(a, b): both parameters must be plain variable names; the
// value is a new array owned by the holder.
class DzMatrixMultiply : public DzRowFunction {
public:
  DzMatrixMultiply();
};

// transpose(a): a plain variable name; the value is a new array.
class DzTranspose : public DzRowFunction {
public:
  DzTranspose();
};

// The factory rows of the three functions.
extern const DzFunctionTable Dzdigestfunctions;

#endif
