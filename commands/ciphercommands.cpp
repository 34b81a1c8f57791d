/*
 * Turns the script's cipher and RSA statements into calls of the ssl_ functions. Parsing reads the
 * words in a fixed order and leaves the operands as expression trees that the statement owns;
 * execution evaluates them one after another through the same holder, copies their bytes out and
 * passes them on. Two classes hold this logic, and their subclasses differ only in the flag or
 * operation number set on construction. An operand that can't be evaluated is an execution error,
 * while a refused operation ends normally with its message in the result.
 */
#include "commands/ciphercommands.h"

#include <cmath>
#include <string>

#include "commands/statementlist.h"
#include "functions/cipher.h"
#include "interpreter/errorlist.h"
#include "interpreter/expression.h"
#include "interpreter/handlerlist.h"
#include "interpreter/keywords.h"
#include "interpreter/scanner.h"
#include "interpreter/util.h"
#include "interpreter/valueholder.h"
#include "interpreter/variable.h"
#include "interpreter/varref.h"

namespace {

// Words of the cipher keyword table (their codes).
enum : uint16_t {
  EW_BIT = 0,
  EW_IV = 1,
  EW_KEY = 2,
  EW_PASSWORD = 3,
  EW_SALT = 4,
  EW_USING = 5,
  EW_CERT = 6,
  EW_PRIVATEKEY = 7,
  EW_PUBLICKEY = 8,
};

// The parsers try several words in turn at one place, so a false return also has to serve as "try
// the next word"; a scan error is not told apart from a mismatch here.
bool skipword(DzScanner &sp, uint16_t code) {
  return sp.skip(ST_ENCRYPT, TT_WORD, code) == PS_NORMAL;
}

// A whole expression, or (single) one complete factor, so that a following
// "and" is not read as the operator.
bool parseexp(DzScanner &sp, DzExpression *&e, bool single) {
  return scr_parseexp(sp, single, false, e) == PS_NORMAL;
}

// Evaluates an expression into a copy of its bytes.
bool evalbytes(DzExpression *e, DzValueHolder &ep, std::string &out) {
  if (e == nullptr || !e->eval(ep))
    return false;
  // The copy is needed because the callers evaluate the next operand into the same holder, which
  // replaces this value.
  out = util_holder_text(ep);
  return true;
}

// Stores the bytes into the holder and "it"; the result is emptied.
void storeresult(DzValueHolder &ep, DzVariableRef *it, const std::string &out) {
  // The explicit length keeps zero bytes inside binary output, which a NUL-terminated copy would
  // cut short.
  ep.copystring(out.data(), (uint32_t)out.size());
  if (it != nullptr)
    it->set(ep, false);
  handlerlist_setresult("");
}

}  // namespace

// ---- encrypt and decrypt ------------------------------------------------

DzCipherOp::~DzCipherOp() {
  // Operands that were not given are still null, and deleting null does nothing, so a statement
  // whose parse stopped halfway can be destroyed too.
  delete ciphername;
  delete source;
  delete keystr;
  delete keylen;
  delete salt;
  delete iv;
  delete it;
}

DzParseStatus DzCipherOp::parse(DzScanner &sp) {
  initpoint(sp);
  if (!parseexp(sp, source, false))
    return cmd_parsefail(sp, PE_CIPHER_SOURCE);
  if (!skipword(sp, EW_USING))
    return cmd_parsefail(sp, PE_CIPHER_USING);
  if (!parseexp(sp, ciphername, false))
    return cmd_parsefail(sp, PE_CIPHER_NAME);
  if (!cmd_skipword(sp, "with"))
    return cmd_parsefail(sp, PE_CIPHER_WITH);
  if (skipword(sp, EW_KEY)) {
    ispassword = false;
  } else {
    // The word "password" is optional: with "abc" and with password "abc" parse alike, so the
    // outcome of the skip is ignored. Only the word "key" selects a raw key.
    ispassword = true;
    skipword(sp, EW_PASSWORD);
  }
  if (!parseexp(sp, keystr, true))
    return cmd_parsefail(sp, PE_CIPHER_KEY);
  if (cmd_skipword(sp, "and")) {
    if (skipword(sp, EW_SALT)) {
      // A salt is accepted only beside a password; with key k and salt s is a parse error, whereas
      // an IV may follow either form.
      if (!ispassword)
        return cmd_parsefail(sp, PE_CIPHER_AND);
      if (!parseexp(sp, salt, true))
        return cmd_parsefail(sp, PE_CIPHER_SALT);
      // The order is fixed as salt, then IV. After an IV no further "and" is looked for.
      if (cmd_skipword(sp, "and")) {
        if (!skipword(sp, EW_IV))
          return cmd_parsefail(sp, PE_CIPHER_AND);
        if (!parseexp(sp, iv, true))
          return cmd_parsefail(sp, PE_CIPHER_IV);
      }
    } else if (skipword(sp, EW_IV)) {
      if (!parseexp(sp, iv, true))
        return cmd_parsefail(sp, PE_CIPHER_IV);
    } else {
      return cmd_parsefail(sp, PE_CIPHER_AND);
    }
  }
  if (cmd_skipword(sp, "at")) {
    if (!parseexp(sp, keylen, false))
      return cmd_parsefail(sp, PE_CIPHER_BITS);
    if (!skipword(sp, EW_BIT))
      return cmd_parsefail(sp, PE_CIPHER_BIT);
  }
  return getit(sp, it);
}

DzExecStatus DzCipherOp::exec(DzValueHolder &ep) {
  handlerlist_setresult("");
  std::string name, key, saltbytes, ivbytes, data, out, error;
  if (!evalbytes(ciphername, ep, name) || !evalbytes(keystr, ep, key))
    return cmd_execfail(EE_CIPHER_VALUE, line, column);
  // The name ends at a NUL, as the library reads it.
  name = name.c_str();
  // Zero stands for no size given. With a size, 127.5 becomes floor(128.0) = 128 and 0.4 becomes
  // 0, the same as none. Testing against 65535 before the cast keeps the value in range: 65534.7
  // still rounds to 65535, which fits.
  uint16_t bits = 0;
  if (keylen != nullptr) {
    double d;
    if (!keylen->eval(ep) || !ep.getreal(d, line, column, EE_CIPHER_VALUE))
      return cmd_execfail(EE_CIPHER_VALUE, line, column);
    // Rounded half up; negative is the cipher's default, and sizes past
    // 16 bits are refused by the cipher as too long.
    if (d >= 65535.0)
      bits = 65535;
    else if (d > 0.0)
      bits = (uint16_t)std::floor(d + 0.5);
  }
  if (salt != nullptr && !evalbytes(salt, ep, saltbytes))
    return cmd_execfail(EE_CIPHER_VALUE, line, column);
  if (iv != nullptr && !evalbytes(iv, ep, ivbytes))
    return cmd_execfail(EE_CIPHER_VALUE, line, column);
  if (!evalbytes(source, ep, data))
    return cmd_execfail(EE_CIPHER_SOURCE, line, column);
  // An absent salt or IV goes in as a null pointer, but one that evaluates to empty text as a
  // non-null pointer with length 0, so the two cases stay distinct.
  int status = ssl_cipheroperation(
      isdecrypt, name.c_str(), data.data(), data.size(), out, key.data(),
      key.size(), ispassword, bits,
      salt != nullptr ? saltbytes.data() : nullptr, saltbytes.size(),
      iv != nullptr ? ivbytes.data() : nullptr, ivbytes.size(), error);
  if (status == CIPHER_OK)
    storeresult(ep, it, out);
  else
    handlerlist_setresult(error);
  return ES_NORMAL;
}

// ---- the RSA commands ---------------------------------------------------

DzRsaOp::~DzRsaOp() {
  delete data;
  delete key;
  delete passphrase;
  delete it;
}

DzParseStatus DzRsaOp::parse(DzScanner &sp) {
  initpoint(sp);
  if (!parseexp(sp, data, false))
    return cmd_parsefail(sp, PE_RSA_DATA);
  if (!cmd_skipword(sp, "with"))
    return cmd_parsefail(sp, PE_CIPHER_WITH);
  if (skipword(sp, EW_PUBLICKEY)) {
    keykind = RSA_KEY_PUBLIC;
  } else if (skipword(sp, EW_CERT)) {
    keykind = RSA_KEY_CERTIFICATE;
  } else {
    // With none of the three words the key counts as private, so with k and with privatekey k mean
    // the same.
    keykind = RSA_KEY_PRIVATE;
    skipword(sp, EW_PRIVATEKEY);
  }
  if (!parseexp(sp, key, true))
    return cmd_parsefail(sp, PE_CIPHER_WITH);
  if (cmd_skipword(sp, "and")) {
    // Unlike in the cipher commands, the word "password" is required here once "and" has been
    // read.
    if (!skipword(sp, EW_PASSWORD) || !parseexp(sp, passphrase, true))
      return cmd_parsefail(sp, PE_CIPHER_WITH);
  }
  return getit(sp, it);
}

DzExecStatus DzRsaOp::exec(DzValueHolder &ep) {
  handlerlist_setresult("");
  std::string keytext, pass, bytes, out, error;
  if (!evalbytes(key, ep, keytext))
    return cmd_execfail(EE_CIPHER_VALUE, line, column);
  // The pass phrase is later handed over without a length, so it ends at its first NUL; key and
  // data carry their sizes and may contain zero bytes.
  if (passphrase != nullptr && !evalbytes(passphrase, ep, pass))
    return cmd_execfail(EE_CIPHER_VALUE, line, column);
  if (!evalbytes(data, ep, bytes))
    return cmd_execfail(EE_CIPHER_SOURCE, line, column);
  // No pass phrase given: none at all, so an encrypted key fails.
  bool ok = ssl_rsaoperation(operation, bytes.data(), bytes.size(), out,
                             keytext.data(), keytext.size(), keykind,
                             passphrase != nullptr ? pass.c_str() : nullptr,
                             error);
  if (ok)
    storeresult(ep, it, out);
  else
    handlerlist_setresult(error);
  return ES_NORMAL;
}

// Ties each command code to a factory for its subclass. A new command needs a row here as well as
// its class; the row count below follows from the array's size.
static const DzStatementRow rows[] = {
    {C_ENCRYPT, factory_makestatement<DzEncrypt>},
    {C_DECRYPT, factory_makestatement<DzDecrypt>},
    {C_RSADECRYPT, factory_makestatement<DzRsaDecrypt>},
    {C_RSAENCRYPT, factory_makestatement<DzRsaEncrypt>},
    {C_RSASIGN, factory_makestatement<DzRsaSign>},
    {C_RSAVERIFY, factory_makestatement<DzRsaVerify>},
};
const DzStatementTable Dzcipherstatements = {rows,
                                             sizeof rows / sizeof rows[0]};
