#include "functions/digest.h"

#include "functions/md5.h"
#include "interpreter/arrays.h"
#include "interpreter/errorlist.h"
#include "interpreter/keywords.h"
#include "interpreter/scanner.h"
#include "interpreter/valueholder.h"
#include "interpreter/variable.h"

DzMd5Digest::~DzMd5Digest() { delete source; }

DzParseStatus DzMd5Digest::parse(DzScanner &sp, bool the) {
  if (get1param(sp, source, the) != PS_NORMAL) {
    Dzparseerrors.add(PE_MD5DIGEST, line, column, DzSlice());
    return PS_ERROR;
  }
  return PS_NORMAL;
}

bool DzMd5Digest::eval(DzValueHolder &ep) {
  if (!source->eval(ep)) {
    Dzexecerrors.addexecerror(EE_MD5DIGEST_PARAM, line, column);
    return false;
  }
  if (ep.state == VS_NUMBER)
    ep.numbertostring();
  DzSlice text = ep.state == VS_ARRAY || ep.state == VS_NONE ? DzSlice()
                                                             : ep.text;
  uint8_t digest[16];
  md5_digest(text.ptr, text.len, digest);
  ep.copystring((const char *)digest, sizeof digest);
  return true;
}

DzMatrixMultiply::~DzMatrixMultiply() {
  delete first;
  delete second;
}

DzParseStatus DzMatrixMultiply::parse(DzScanner &sp, bool) {
  initpoint(sp);
  if (get2params(sp, first, second) != PS_NORMAL) {
    Dzparseerrors.adderror(PE_MATRIXMULTIPLY, sp);
    return PS_ERROR;
  }
  return PS_NORMAL;
}

bool DzMatrixMultiply::eval(DzValueHolder &ep) {
  DzVariable *a = first->getvar();
  DzVariable *b = a ? second->getvar() : nullptr;
  if (!b) {
    Dzexecerrors.addexecerror(EE_MATRIXMULTIPLY_NOVAR, line, column);
    return false;
  }
  DzVariable *product = new DzVariable;
  if (!array_matrixmultiply(*product, *a, *b)) {
    delete product;
    Dzexecerrors.addexecerror(EE_MATRIXMULTIPLY_SHAPE, line, column);
    return false;
  }
  ep.setarray(product, true);
  return true;
}

DzTranspose::~DzTranspose() { delete source; }

DzParseStatus DzTranspose::parse(DzScanner &sp, bool the) {
  if (get1param(sp, source, the) != PS_NORMAL) {
    Dzparseerrors.adderror(PE_TRANSPOSE, sp);
    return PS_ERROR;
  }
  return PS_NORMAL;
}

bool DzTranspose::eval(DzValueHolder &ep) {
  DzVariable *a = source->getvar();
  if (!a) {
    Dzexecerrors.addexecerror(EE_TRANSPOSE_NOVAR, line, column);
    return false;
  }
  DzVariable *result = new DzVariable;
  if (!array_transpose(*result, *a)) {
    delete result;
    Dzexecerrors.addexecerror(EE_TRANSPOSE_SHAPE, line, column);
    return false;
  }
  ep.setarray(result, true);
  return true;
}

static const DzFunctionRow rows[] = {
    {F_MD5DIGEST, factory_makefunction<DzMd5Digest>},
    {F_MATRIXMULTIPLY, factory_makefunction<DzMatrixMultiply>},
    {F_TRANSPOSE, factory_makefunction<DzTranspose>},
};
const DzFunctionTable Dzdigestfunctions = {rows, sizeof rows / sizeof rows[0]};
