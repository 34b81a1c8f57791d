/*
 * Evaluates three script functions: a text's MD5 digest, and the product and transpose of array
 * variables. Each node class only hands its definition to DzRowFunction; the definition carries
 * the parse limits and the static evaluator, and the row table at the end lets the factory make
 * the nodes. Evaluators leave their result in the holder and return true, or record an execution
 * error and return false.
 */
#include "functions/digest.h"

#include "functions/md5.h"
#include "interpreter/arrays.h"
#include "interpreter/errorlist.h"
#include "interpreter/keywords.h"
#include "interpreter/scanner.h"
#include "interpreter/valueholder.h"
#include "interpreter/variable.h"

static bool md5digest(DzRowFunction &node, DzValueHolder &ep) {
  if (!node.params[0]->eval(ep))
    return fn_execfail(node, EE_MD5DIGEST_PARAM);
  if (ep.state == VS_NUMBER)
    ep.numbertostring();
  // An array or an empty holder is digested as zero-length text, so it still yields 16 bytes and
  // no error.
  DzSlice text = ep.state == VS_ARRAY || ep.state == VS_NONE ? DzSlice()
                                                             : ep.text;
  uint8_t digest[16];
  md5_digest(text.ptr, text.len, digest);
  // The length is passed explicitly because raw digest bytes may include zeros.
  ep.copystring((const char *)digest, sizeof digest);
  return true;
}

static bool matrixmultiply(DzRowFunction &node, DzValueHolder &ep) {
  const uint16_t line = node.line, column = node.column;
  DzExpression *first = node.params[0], *second = node.params[1];
  DzVariable *a = first->getvar();
  // The second lookup runs only if the first succeeded, so testing b alone covers both operands.
  DzVariable *b = a ? second->getvar() : nullptr;
  if (!b)
    return fn_execfail(node, EE_MATRIXMULTIPLY_NOVAR);
  DzVariable *product = new DzVariable;
  if (!array_matrixmultiply(*product, *a, *b)) {
    delete product;
    Dzexecerrors.addexecerror(EE_MATRIXMULTIPLY_SHAPE, line, column);
    return false;
  }
  // Ownership passes to the holder here; until then a failure must delete the product.
  ep.setarray(product, true);
  return true;
}

static bool transpose(DzRowFunction &node, DzValueHolder &ep) {
  const uint16_t line = node.line, column = node.column;
  DzVariable *a = node.params[0]->getvar();
  if (!a)
    return fn_execfail(node, EE_TRANSPOSE_NOVAR);
  DzVariable *result = new DzVariable;
  if (!array_transpose(*result, *a)) {
    delete result;
    Dzexecerrors.addexecerror(EE_TRANSPOSE_SHAPE, line, column);
    return false;
  }
  ep.setarray(result, true);
  return true;
}

// {parse error, fewest, most, "the f of x", error at the token, evaluator}
static const DzFunctionDef md5digestdef = {PE_MD5DIGEST, 1,     1,
                                           FF_FACTOR,    false, md5digest};
// Both limits are 2 because the evaluator reads params[0] and params[1] unchecked.
static const DzFunctionDef matrixmultiplydef = {
    PE_MATRIXMULTIPLY, 2, 2, FF_LIST, true, matrixmultiply};
static const DzFunctionDef transposedef = {PE_TRANSPOSE, 1,    1,
                                           FF_FACTOR,    true, transpose};

DzMd5Digest::DzMd5Digest() : DzRowFunction(md5digestdef) {}
DzMatrixMultiply::DzMatrixMultiply() : DzRowFunction(matrixmultiplydef) {}
DzTranspose::DzTranspose() : DzRowFunction(transposedef) {}

static const DzFunctionRow rows[] = {
    {F_MD5DIGEST, factory_makefunction<DzMd5Digest>},
    {F_MATRIXMULTIPLY, factory_makefunction<DzMatrixMultiply>},
    {F_TRANSPOSE, factory_makefunction<DzTranspose>},
};
const DzFunctionTable Dzdigestfunctions = {rows, sizeof rows / sizeof rows[0]};
