// The cipher commands: encrypt and decrypt run a symmetric cipher with a
// password or a key; rsaencrypt, rsadecrypt, rsasign and rsaverify run RSA
// with a public key, a certificate or a private key (functions/cipher.h).
// The outcome goes into "it"; failures a script is expected to handle are
// texts in the result, and "it" then keeps its value.
#ifndef DZ_COMMANDS_CIPHERCOMMANDS_H
#define DZ_COMMANDS_CIPHERCOMMANDS_H

#include <cstdint>

#include "interpreter/factoryrows.h"
#include "interpreter/statement.h"

enum : uint16_t {
  PE_RSA_DATA = 459,
  PE_CIPHER_USING = 460,
  PE_CIPHER_WITH = 461,  // also a failed RSA key or pass phrase
  PE_CIPHER_BIT = 462,
  PE_CIPHER_SOURCE = 463,
  PE_CIPHER_NAME = 464,
  PE_CIPHER_KEY = 465,
  PE_CIPHER_SALT = 466,
  PE_CIPHER_IV = 467,
  PE_CIPHER_BITS = 468,
  PE_CIPHER_AND = 469,     // "and" followed by the wrong word
  EE_CIPHER_VALUE = 368,   // a key, name, salt, IV or size fails
  EE_CIPHER_SOURCE = 471,  // the data fail
};

// encrypt SOURCE using CIPHER with [password] PASSWORD [and salt SALT]
//   [and iv IV] [at BITS bit]
// encrypt SOURCE using CIPHER with key KEY [and iv IV] [at BITS bit]
// and decrypt likewise.
class DzCipherOp : public DzStatement {
public:
  ~DzCipherOp() override;
  DzParseStatus parse(DzScanner &sp) override;
  DzExecStatus exec(DzValueHolder &ep) override;

  DzExpression *ciphername = nullptr;
  DzExpression *source = nullptr;
  DzExpression *keystr = nullptr;  // the password or the key
  DzExpression *keylen = nullptr;  // BITS
  DzExpression *salt = nullptr;
  DzExpression *iv = nullptr;
  DzVariableRef *it = nullptr;
  bool ispassword = false;
  bool isdecrypt = false;
};

class DzEncrypt : public DzCipherOp {};

class DzDecrypt : public DzCipherOp {
public:
  DzDecrypt() { isdecrypt = true; }
};

// rsaencrypt DATA with [publickey | cert | privatekey] KEY
//   [and password PASSPHRASE], and the other three likewise.
class DzRsaOp : public DzStatement {
public:
  ~DzRsaOp() override;
  DzParseStatus parse(DzScanner &sp) override;
  DzExecStatus exec(DzValueHolder &ep) override;

  DzExpression *data = nullptr;
  DzExpression *key = nullptr;
  DzExpression *passphrase = nullptr;
  DzVariableRef *it = nullptr;
  int keykind = 2;    // DzRsaKeyKind
  int operation = 0;  // DzRsaOperation
};

class DzRsaDecrypt : public DzRsaOp {
public:
  DzRsaDecrypt() { operation = 0; }
};
class DzRsaEncrypt : public DzRsaOp {
public:
  DzRsaEncrypt() { operation = 1; }
};
class DzRsaSign : public DzRsaOp {
public:
  DzRsaSign() { operation = 2; }
};
class DzRsaVerify : public DzRsaOp {
public:
  DzRsaVerify() { operation = 3; }
};

// The factory rows of the six commands.
extern const DzStatementTable Dzcipherstatements;

#endif
