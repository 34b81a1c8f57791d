#include "functions/cipher.h"

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "interpreter/handlerlist.h"
#include "interpreter/keywords.h"
#include "interpreter/valueholder.h"
#include "interpreter/variable.h"

using namespace dzssl;

const char *const SSL_NOT_FOUND = "ssl library not found";

// Whether the library was initialised; a reset forgets it so that the next
// use binds again (the providers stay loaded: defaultprovider and
// legacyprovider, loaded at the first use, are kept by resets).
// The cipherNames text is made once from what the library provides and
// kept by resets, as the library is.
#define CIPHER_PRIVATE(V, O, K)                                                \
  V(bool, initialised, false)                                                  \
  K(OSSL_PROVIDER *, defaultprovider, nullptr)                                 \
  K(OSSL_PROVIDER *, legacyprovider, nullptr)                                  \
  K(std::string, Dzciphernamelist, {})                                         \
  K(bool, Dzciphernamelistmade, false)
DZ_GLOBALS_DEFINE_WITH_PRIVATE(cipher, DZ_GLOBALS_NONE, CIPHER_PRIVATE, nullptr)

namespace {

const char SALT_MAGIC[] = "Salted__";
const size_t SALT_MAGIC_LENGTH = 8;
const size_t SALT_LENGTH = 8;
const size_t HEADER_LENGTH = SALT_MAGIC_LENGTH + SALT_LENGTH;

// The names cipherNames offers, in its order; only those the library
// provides are listed, with the key size it gives.
const char *const ciphernames[] = {
    "bf",
    "bf-cbc",
    "bf-cfb",
    "bf-ecb",
    "bf-ofb",
    "blowfish",
    "cast",
    "cast-cbc",
    "cast5-cbc",
    "cast5-cfb",
    "cast5-ecb",
    "cast5-ofb",
    "des",
    "des-cbc",
    "des-cfb",
    "des-ecb",
    "des-ede",
    "des-ede-cbc",
    "des-ede-cfb",
    "des-ede-ofb",
    "des-ede3",
    "des-ede3-cbc",
    "des-ede3-cfb",
    "des-ede3-ofb",
    "des-ofb",
    "des3",
    "desx",
    "desx-cbc",
    "rc2",
    "rc2-40-cbc",
    "rc2-64-cbc",
    "rc2-cbc",
    "rc2-cfb",
    "rc2-ecb",
    "rc2-ofb",
    "rc4",
    "rc4-40",
    "rc5",
    "rc5-cbc",
    "rc5-cfb",
    "rc5-ecb",
    "rc5-ofb",
    // The AES family, which every current library has.
    "aes-128-cbc",
    "aes-128-cfb",
    "aes-128-ctr",
    "aes-128-ecb",
    "aes-128-ofb",
    "aes-192-cbc",
    "aes-192-cfb",
    "aes-192-ctr",
    "aes-192-ecb",
    "aes-192-ofb",
    "aes-256-cbc",
    "aes-256-cfb",
    "aes-256-ctr",
    "aes-256-ecb",
    "aes-256-ofb",
};

// The library's most recent error as text, or empty; clears the queue.
std::string takeerror() {
  unsigned long code = ERR_peek_last_error();
  std::string text;
  if (code != 0) {
    char buffer[256];
    ERR_error_string_n(code, buffer, sizeof buffer);
    buffer[sizeof buffer - 1] = '\0';
    text = buffer;
  }
  ERR_clear_error();
  return text;
}

// Our own text, followed by the library's reason when it gave one.
std::string withreason(const char *text) {
  std::string reason = takeerror();
  std::string out = text;
  if (!reason.empty())
    out += ": " + reason;
  return out;
}

// The pass phrase of the PEM readers: the text handed as u, never a
// prompt. No pass phrase, or one too long for the library's buffer, fails.
int passphrasecallback(char *buf, int size, int, void *u) {
  if (u == nullptr || buf == nullptr || size <= 0)
    return -1;
  size_t n = strlen((const char *)u);
  if (n > (size_t)size)
    return -1;
  memcpy(buf, u, n);
  return (int)n;
}

// A read-only memory BIO over the bytes; none when they do not fit.
BIO *membio(const char *data, size_t length) {
  if (data == nullptr || length > (size_t)INT_MAX)
    return nullptr;
  return BIO_new_mem_buf(data, (int)length);
}

// Reads a key with the DER or PEM reader of its kind.
EVP_PKEY *loadkey(std::string &error, const char *data, size_t length,
                  int format, const char *passphrase, const char *label,
                  bool isprivate) {
  EVP_PKEY *key = nullptr;
  BIO *bio = membio(data, length);
  if (bio != nullptr) {
    if (format == KF_DER)
      key = isprivate ? d2i_PrivateKey_bio(bio, nullptr)
                      : d2i_PUBKEY_bio(bio, nullptr);
    else if (format == KF_PEM)
      key = isprivate
                ? PEM_read_bio_PrivateKey(bio, nullptr, passphrasecallback,
                                          (void *)passphrase)
                : PEM_read_bio_PUBKEY(bio, nullptr, passphrasecallback,
                                      (void *)passphrase);
    BIO_free(bio);
  }
  if (key == nullptr)
    error = withreason((std::string("unable to load ") + label).c_str());
  return key;
}

// Owns a fetched cipher and a context for the length of one operation.
struct DzCipherWork {
  EVP_CIPHER *cipher = nullptr;
  EVP_CIPHER_CTX *ctx = nullptr;
  unsigned char key[DZ_EVP_MAX_KEY_LENGTH] = {0};
  unsigned char iv[DZ_EVP_MAX_IV_LENGTH] = {0};
  unsigned char salt[SALT_LENGTH] = {0};
  ~DzCipherWork() {
    if (ctx != nullptr)
      EVP_CIPHER_CTX_free(ctx);
    if (cipher != nullptr)
      EVP_CIPHER_free(cipher);
    // The key material does not outlive the operation.
    volatile unsigned char *p = key;
    for (size_t i = 0; i < sizeof key; i++)
      p[i] = 0;
  }
};

// The failure of a cipher step: the library's text, or our own.
int cipherfailed(std::string &error, const char *text) {
  error = takeerror();
  if (error.empty())
    error = text;
  return CIPHER_FAILED;
}

// Whether encrypt and decrypt can use the cipher as they work: no cipher
// that authenticates (its tag would be lost, so its output could never be
// checked or decrypted) and no key-wrapping mode.
bool usablecipher(const EVP_CIPHER *cipher) {
  unsigned long flags = EVP_CIPHER_get_flags(cipher);
  if (flags & DZ_EVP_CIPH_FLAG_AEAD_CIPHER)
    return false;
  switch (flags & DZ_EVP_CIPH_MODE) {
  case DZ_EVP_CIPH_GCM_MODE:
  case DZ_EVP_CIPH_CCM_MODE:
  case DZ_EVP_CIPH_OCB_MODE:
  case DZ_EVP_CIPH_SIV_MODE:
  case DZ_EVP_CIPH_WRAP_MODE:
    return false;
  default:
    return true;
  }
}

// The cipherNames text, made once from what the library provides.
std::string &namelist() {
  std::string &list = Dzciphernamelist;
  if (Dzciphernamelistmade)
    return list;
  Dzciphernamelistmade = true;
  for (const char *name : ciphernames) {
    EVP_CIPHER *c = EVP_CIPHER_fetch(nullptr, name, nullptr);
    if (c == nullptr)
      continue;
    if (!usablecipher(c)) {
      EVP_CIPHER_free(c);
      continue;
    }
    if (!list.empty())
      list += '\n';
    list += name;
    list += ',';
    list += std::to_string(EVP_CIPHER_get_key_length(c) * 8);
    EVP_CIPHER_free(c);
  }
  ERR_clear_error();
  return list;
}

}  // namespace

bool ssl_initialise() {
  if (initialised)
    return true;
  if (!ssl_load())
    return false;
  OPENSSL_init_crypto(DZ_OPENSSL_INIT_LOAD_CRYPTO_STRINGS |
                          DZ_OPENSSL_INIT_ADD_ALL_CIPHERS,
                      nullptr);
  // Loading a provider by name turns off the implicit default provider, so
  // both are loaded; a library without the legacy module simply offers
  // fewer ciphers.
  if (defaultprovider == nullptr)
    defaultprovider = OSSL_PROVIDER_load(nullptr, "default");
  if (legacyprovider == nullptr)
    legacyprovider = OSSL_PROVIDER_load(nullptr, "legacy");
  ERR_clear_error();
  initialised = true;
  return true;
}

void ssl_cleanup() {
  if (initialised)
    ERR_clear_error();
}

std::string ssl_lasterror() {
  if (!ssl_initialise())
    return SSL_NOT_FOUND;
  return takeerror();
}

X509 *ssl_loadcertificate(std::string &error, const char *data, size_t length,
                          int format, const char *passphrase) {
  X509 *cert = nullptr;
  BIO *bio = membio(data, length);
  if (bio != nullptr) {
    if (format == KF_DER)
      cert = d2i_X509_bio(bio, nullptr);
    else if (format == KF_PEM)
      cert = PEM_read_bio_X509_AUX(bio, nullptr, passphrasecallback,
                                   (void *)passphrase);
    BIO_free(bio);
  }
  if (cert == nullptr)
    error = withreason("unable to load certificate");
  return cert;
}

EVP_PKEY *ssl_loadprivatekey(std::string &error, const char *data,
                             size_t length, int format, const char *passphrase,
                             const char *label) {
  return loadkey(error, data, length, format, passphrase, label, true);
}

EVP_PKEY *ssl_loadpublickey(std::string &error, const char *data, size_t length,
                            int format, const char *passphrase,
                            const char *label) {
  return loadkey(error, data, length, format, passphrase, label, false);
}

bool ssl_rsaoperation(int operation, const char *input, size_t length,
                      std::string &out, const char *key, size_t keylength,
                      int keykind, const char *passphrase, std::string &error) {
  if ((operation == RSA_OP_DECRYPT || operation == RSA_OP_SIGN) &&
      keykind != RSA_KEY_PRIVATE) {
    error = "A private key is needed for this operation";
    return false;
  }
  if (!ssl_initialise()) {
    error = SSL_NOT_FOUND;
    return false;
  }
  ERR_clear_error();
  EVP_PKEY *pkey = nullptr;
  switch (keykind) {
  case RSA_KEY_PUBLIC:
    pkey = ssl_loadpublickey(error, key, keylength, KF_PEM, passphrase,
                             "Public Key");
    break;
  case RSA_KEY_PRIVATE:
    pkey = ssl_loadprivatekey(error, key, keylength, KF_PEM, passphrase,
                              "Private Key");
    break;
  case RSA_KEY_CERTIFICATE: {
    X509 *cert = ssl_loadcertificate(error, key, keylength, KF_PEM, passphrase);
    if (cert != nullptr) {
      pkey = X509_get_pubkey(cert);
      X509_free(cert);
      if (pkey == nullptr)
        error = withreason("unable to load Certificate");
    }
    break;
  }
  default:
    error = "unknown key kind";
    break;
  }
  if (pkey == nullptr)
    return false;
  RSA *rsa = EVP_PKEY_get1_RSA(pkey);
  EVP_PKEY_free(pkey);
  if (rsa == nullptr) {
    error = withreason("Error getting RSA key");
    return false;
  }
  typedef int (*DzRsaFunction)(int, const unsigned char *, unsigned char *,
                               RSA *, int);
  const DzRsaFunction functions[] = {RSA_private_decrypt, RSA_public_encrypt,
                                     RSA_private_encrypt, RSA_public_decrypt};
  int size = RSA_size(rsa);
  int n = -1;
  if (operation >= 0 && operation <= 3 && size > 0 &&
      length <= (size_t)INT_MAX) {
    std::vector<unsigned char> buffer((size_t)size);
    n = functions[operation]((int)length, (const unsigned char *)input,
                             buffer.data(), rsa, DZ_RSA_PKCS1_PADDING);
    if (n > 0 && n <= size)
      out.assign((const char *)buffer.data(), (size_t)n);
  }
  RSA_free(rsa);
  if (n <= 0 || n > size) {
    error = withreason("RSA operation error");
    return false;
  }
  return true;
}

int ssl_cipheroperation(bool decrypt, const char *name, const char *input,
                        size_t length, std::string &out, const char *password,
                        size_t passwordlength, bool passwordmode,
                        uint16_t keybits, const char *salt, size_t saltlength,
                        const char *iv, size_t ivlength, std::string &error) {
  if (!ssl_initialise()) {
    error = SSL_NOT_FOUND;
    return CIPHER_FAILED;
  }
  ERR_clear_error();
  DzCipherWork w;
  w.cipher = name != nullptr && *name != '\0'
                 ? EVP_CIPHER_fetch(nullptr, name, nullptr)
                 : nullptr;
  if (w.cipher == nullptr || !usablecipher(w.cipher)) {
    ERR_clear_error();
    error = "invalid cipher name";
    return CIPHER_BAD_NAME;
  }
  int enc = decrypt ? 0 : 1;
  w.ctx = EVP_CIPHER_CTX_new();
  if (w.ctx == nullptr ||
      !EVP_CipherInit_ex(w.ctx, w.cipher, nullptr, nullptr, nullptr, enc))
    return cipherfailed(error, "cipher operation failed");
  if (keybits != 0) {
    // Keys beyond the library's maximum would not fit any key buffer.
    if (keybits / 8 > DZ_EVP_MAX_KEY_LENGTH) {
      error = "invalid keystring for specified keysize";
      return CIPHER_BAD_KEYSIZE;
    }
    if (!EVP_CIPHER_CTX_set_key_length(w.ctx, keybits / 8))
      return cipherfailed(error, "invalid keysize for this cipher");
  }
  int keylen = EVP_CIPHER_CTX_get_key_length(w.ctx);
  int ivlen = EVP_CIPHER_CTX_get_iv_length(w.ctx);
  if (keylen < 0 || keylen > DZ_EVP_MAX_KEY_LENGTH || ivlen < 0 ||
      ivlen > DZ_EVP_MAX_IV_LENGTH ||
      EVP_CIPHER_get_key_length(w.cipher) > DZ_EVP_MAX_KEY_LENGTH)
    return cipherfailed(error, "cipher not supported");

  const char *data = input;
  size_t datalength = length;
  if (passwordmode) {
    if (salt != nullptr)
      memcpy(w.salt, salt, saltlength < SALT_LENGTH ? saltlength : SALT_LENGTH);
    else if (RAND_bytes(w.salt, (int)SALT_LENGTH) != 1)
      return cipherfailed(error, "no random salt");
    if (decrypt && length > 9 &&
        memcmp(input, SALT_MAGIC, SALT_MAGIC_LENGTH) == 0) {
      // Shorter than its header: damaged, not data.
      if (length < HEADER_LENGTH) {
        error = "invalid salted header";
        return CIPHER_FAILED;
      }
      if (salt == nullptr || saltlength == 0)
        memcpy(w.salt, input + SALT_MAGIC_LENGTH, SALT_LENGTH);
      data += HEADER_LENGTH;
      datalength -= HEADER_LENGTH;
    }
    if (passwordlength > (size_t)INT_MAX ||
        EVP_BytesToKey(w.cipher, EVP_md5(), w.salt,
                       (const unsigned char *)password, (int)passwordlength, 1,
                       w.key, w.iv) <= 0)
      return cipherfailed(error, "cipher operation failed");
  } else {
    if (passwordlength != (size_t)keylen) {
      error = "invalid keystring for specified keysize";
      return CIPHER_BAD_KEYSIZE;
    }
    if (keylen > 0)
      memcpy(w.key, password, (size_t)keylen);
  }
  if (iv != nullptr && ivlength != 0) {
    memset(w.iv, 0, sizeof w.iv);
    memcpy(w.iv, iv, ivlength < (size_t)ivlen ? ivlength : (size_t)ivlen);
  }
  if (!EVP_CipherInit_ex(w.ctx, nullptr, nullptr, w.key, w.iv, enc))
    return cipherfailed(error, "cipher operation failed");

  int block = EVP_CIPHER_get_block_size(w.cipher);
  if (block < 1)
    block = 1;
  if (datalength > (size_t)INT_MAX - (size_t)block - HEADER_LENGTH) {
    error = "data too long for the cipher";
    return CIPHER_FAILED;
  }
  size_t header = passwordmode && !decrypt ? HEADER_LENGTH : 0;
  std::vector<unsigned char> buffer(header + datalength + (size_t)block);
  if (header != 0) {
    memcpy(buffer.data(), SALT_MAGIC, SALT_MAGIC_LENGTH);
    memcpy(buffer.data() + SALT_MAGIC_LENGTH, w.salt, SALT_LENGTH);
  }
  int n1 = 0, n2 = 0;
  if (!EVP_CipherUpdate(w.ctx, buffer.data() + header, &n1,
                        (const unsigned char *)data, (int)datalength) ||
      !EVP_CipherFinal_ex(w.ctx, buffer.data() + header + n1, &n2))
    return cipherfailed(error, "cipher operation failed");
  out.assign((const char *)buffer.data(), header + (size_t)n1 + (size_t)n2);
  return CIPHER_OK;
}

void ssl_ciphernames(DzValueHolder &ep) {
  ep.setempty();
  if (!ssl_initialise()) {
    if (Dzresultvar != nullptr)
      Dzresultvar->setstring(DzSlice::fromcstr(SSL_NOT_FOUND));
    return;
  }
  const std::string &list = namelist();
  ep.setstring(DzSlice(list.data(), (uint32_t)list.size()));
}

// The cipherNames function.
static bool evalciphernames(DzRowFunction &, DzValueHolder &ep) {
  ssl_ciphernames(ep);
  return true;
}

static const DzFunctionDef ciphernamesdef = fn_noparams(evalciphernames);

static const DzFunctionRow rows[] = {
    {F_CIPHERNAMES, fn_makerow<ciphernamesdef>},
};
const DzFunctionTable Dzcipherfunctions = {rows, sizeof rows / sizeof rows[0]};
