// The engine's layer over the OpenSSL crypto library bound at run time
// (functions/sslbinding.h): initialisation, the library's last error as
// text, readers of certificates and keys held in memory, the four RSA
// operations with PKCS #1 padding, symmetric ciphers chosen by name with a
// password (the salted "Salted__" layout of openssl enc, key and IV derived
// by EVP_BytesToKey with MD5 and one round) or a raw key and IV, and the
// cipherNames function.
#ifndef DZ_FUNCTIONS_CIPHER_H
#define DZ_FUNCTIONS_CIPHER_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "functions/sslbinding.h"
#include "interpreter/factoryrows.h"
#include "interpreter/function.h"

class DzValueHolder;

// Formats of the key and certificate readers.
enum DzKeyFormat : int {
  KF_DER = 1,
  KF_PEM = 3,
};

// RSA operations (the command decides which).
enum DzRsaOperation : int {
  RSA_OP_DECRYPT = 0,  // with the private key
  RSA_OP_ENCRYPT = 1,  // with the public key
  RSA_OP_SIGN = 2,     // encrypt with the private key
  RSA_OP_VERIFY = 3,   // decrypt with the public key
};

// What the RSA key text is.
enum DzRsaKeyKind : int {
  RSA_KEY_PUBLIC = 0,
  RSA_KEY_CERTIFICATE = 1,  // its public key is used
  RSA_KEY_PRIVATE = 2,
};

// Outcomes of ssl_cipheroperation.
enum : int {
  CIPHER_OK = 0,
  CIPHER_FAILED = 1,         // the error text says why
  CIPHER_BAD_NAME = 789,     // "invalid cipher name"
  CIPHER_BAD_KEYSIZE = 790,  // "invalid keystring for specified keysize"
};

// The text of a missing library.
extern const char *const SSL_NOT_FOUND;  // "ssl library not found"

// Loads and binds the libraries at the first call that finds them, loads
// the "default" and "legacy" providers (so the old ciphers exist) and
// loads the error strings. True when the library is usable; a failure is
// tried again at the next call.
bool ssl_initialise();
// Shut-down: clears the library's error queue. The library's own tables
// are released by its exit handler.
void ssl_cleanup();
// A reset forgets that the library was initialised, so that the next use
// binds again (tests that play a missing library).
DZ_GLOBALS_DECLARE(cipher, DZ_GLOBALS_NONE)

// The library's most recent error as text ("ssl library not found" when
// the library is missing; empty when it reports none) and clears its queue.
std::string ssl_lasterror();

// Readers of a certificate, a private key and a public key from the bytes,
// in format KF_DER or KF_PEM. The pass phrase (none: an encrypted key
// fails, nothing prompts) opens an encrypted PEM private key. On failure
// none, and error holds "unable to load certificate" or "unable to load "
// and the label. The caller frees the result (X509_free, EVP_PKEY_free).
X509 *ssl_loadcertificate(std::string &error, const char *data, size_t length,
                          int format, const char *passphrase);
EVP_PKEY *ssl_loadprivatekey(std::string &error, const char *data,
                             size_t length, int format, const char *passphrase,
                             const char *label);
EVP_PKEY *ssl_loadpublickey(std::string &error, const char *data, size_t length,
                            int format, const char *passphrase,
                            const char *label);

// Runs an RSA operation with PKCS #1 padding over the whole input, the key
// read as PEM text of the given kind. True with the bytes in out; false
// with a non-empty text in error (decrypt and sign refuse a public key or
// certificate before the library is asked). An empty result is a failure.
bool ssl_rsaoperation(int operation, const char *input, size_t length,
                      std::string &out, const char *key, size_t keylength,
                      int keykind, const char *passphrase, std::string &error);

// Runs the cipher of that name over the input. Password mode derives key
// and IV from the password and an 8-byte salt (the given one cut or padded
// with zeros to 8 bytes; none given: random bytes); encrypting writes
// "Salted__" and the salt first; decrypting input of 16 bytes or more that
// begins with "Salted__" skips that header and takes its salt unless a
// non-empty salt is given. Key mode takes the key as it is (its length
// must be the cipher's key length) and writes no header. A given IV
// (non-empty) replaces the derived one, cut or padded to the cipher's IV
// length. keybits 0 keeps the cipher's key length; otherwise the key
// length becomes keybits / 8 bytes. Returns CIPHER_OK with the bytes in
// out, or a failure code with a non-empty text in error. salt and iv may
// be none.
int ssl_cipheroperation(bool decrypt, const char *name, const char *input,
                        size_t length, std::string &out, const char *password,
                        size_t passwordlength, bool passwordmode,
                        uint16_t keybits, const char *salt, size_t saltlength,
                        const char *iv, size_t ivlength, std::string &error);

// Sets the holder to the cipherNames list: "name,bits" lines of the
// ciphers the loaded library offers. Without the library the value is
// empty and the result is "ssl library not found".
void ssl_ciphernames(DzValueHolder &ep);

// The factory rows of the cipher functions.
extern const DzFunctionTable Dzcipherfunctions;

#endif
