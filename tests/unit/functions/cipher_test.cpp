// The cipher layer over the run-time bound crypto library: the salted
// layout, key and IV sizes, bad input, a machine without the libraries,
// and the parse errors of the cipher commands.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "commands/comref.h"
#include "functions/cipher.h"
#include "functions/sslbinding.h"
#include "interpreter/errorlist.h"
#include "interpreter/expression.h"
#include "interpreter/handler.h"
#include "interpreter/handlerlist.h"
#include "interpreter/valueholder.h"
#include "interpreter/variable.h"

namespace {

struct CipherRun {
  // The status carries the CIPHER_ code; error is the text that goes with a refusal, and out the
  // bytes produced.
  int status = 0;
  std::string out, error;
};

// Runs a cipher operation over texts; an absent salt or IV is nullptr.
CipherRun cipher(bool decrypt, const char *name, const std::string &in,
                 const std::string &key, bool password, uint16_t bits = 0,
                 const std::string *salt = nullptr,
                 const std::string *iv = nullptr) {
  CipherRun r;
  // The null pointer marks an absent salt or IV and goes down with length 0, so a test can still
  // pass a string that is present but empty. The password flag selects whether key is a password
  // or the raw key bytes.
  r.status = ssl_cipheroperation(
      decrypt, name, in.data(), in.size(), r.out, key.data(), key.size(),
      password, bits, salt ? salt->data() : nullptr, salt ? salt->size() : 0,
      iv ? iv->data() : nullptr, iv ? iv->size() : 0, r.error);
  return r;
}

TEST(CipherCore, PasswordLayoutAndRoundTrip) {
  ASSERT_TRUE(ssl_initialise());
  const char *names[] = {"des-ede3-cbc", "bf-cbc", "aes-128-cbc", "aes-256-cbc",
                         "rc4"};
  for (const char *name : names) {
    SCOPED_TRACE(name);
    CipherRun e = cipher(false, name, "abc", "pw", true);
    ASSERT_EQ(e.status, CIPHER_OK) << e.error;
    // The 16 bytes are the header: the 8-byte marker "Salted__" followed by 8 bytes of salt. The
    // encrypted text comes after it, so even a stream cipher such as rc4 cannot give less.
    ASSERT_GE(e.out.size(), 16u);
    EXPECT_EQ(e.out.compare(0, 8, "Salted__"), 0);
    // Whatever salt was drawn, decrypting takes it from the header.
    CipherRun d = cipher(true, name, e.out, "pw", true);
    ASSERT_EQ(d.status, CIPHER_OK) << d.error;
    EXPECT_EQ(d.out, "abc");
  }
}

TEST(CipherCore, SaltAndKeySizes) {
  ASSERT_TRUE(ssl_initialise());
  std::string salt12 = "ABCDEFGHIJKL", salt8 = "ABCDEFGH", salt3 = "ABC";
  CipherRun a = cipher(false, "aes-256-cbc", "abc", "pw", true, 0, &salt12);
  CipherRun b = cipher(false, "aes-256-cbc", "abc", "pw", true, 0, &salt8);
  CipherRun c = cipher(false, "aes-256-cbc", "abc", "pw", true, 0, &salt3);
  EXPECT_EQ(a.out, b.out);  // cut to 8 bytes
  // Bytes 8 to 15 are the salt field of the header. A salt of 3 bytes is filled up with zeros to
  // 8.
  EXPECT_EQ(c.out.substr(8, 8), std::string("ABC\0\0\0\0\0", 8));
  // Key mode: exactly the cipher's key length, or the one BITS gives.
  EXPECT_EQ(cipher(false, "des", "abc", "1234567", false).status,
            CIPHER_BAD_KEYSIZE);
  EXPECT_EQ(cipher(false, "des", "abc", "123456789", false).status,
            CIPHER_BAD_KEYSIZE);
  EXPECT_EQ(cipher(false, "des", "abc", "12345678", false).status, CIPHER_OK);
  // BITS is turned into whole bytes by rounding down: 40 / 8 = 5, and 41 / 8 is also 5, so the
  // same 5-byte key fits both. Six bytes at 40 bits are refused.
  EXPECT_EQ(cipher(false, "rc4", "abc", "12345", false, 40).status, CIPHER_OK);
  EXPECT_EQ(cipher(false, "rc4", "abc", "12345", false, 41).status, CIPHER_OK);
  EXPECT_EQ(cipher(false, "rc4", "abc", "123456", false, 40).status,
            CIPHER_BAD_KEYSIZE);
  // 65535 is the largest value the 16-bit parameter holds. Such a size must end as a key size
  // error, with no attempt to read that much from a 5-byte key.
  CipherRun big = cipher(false, "rc4", "abc", "12345", false, 65535);
  EXPECT_EQ(big.status, CIPHER_BAD_KEYSIZE);
  // A 32-byte key and 16-byte IV fit: no fixed 24/8-byte buffers.
  std::string k32(32, 'k'), iv20(20, 'i'), iv16(16, 'i');
  CipherRun l = cipher(false, "aes-256-cbc", "abc", k32, false, 0, nullptr,
                       &iv20);
  CipherRun m = cipher(false, "aes-256-cbc", "abc", k32, false, 0, nullptr,
                       &iv16);
  ASSERT_EQ(l.status, CIPHER_OK);
  // The IV of 20 bytes starts with the same 16 bytes as the shorter one, so equal output shows
  // that the surplus 4 are ignored.
  EXPECT_EQ(l.out, m.out);
  // Three bytes are padded to one 16-byte block. The size also shows that key mode writes no
  // salted header, which would make it 32.
  EXPECT_EQ(l.out.size(), 16u);
  EXPECT_EQ(cipher(false, "no-such-cipher", "abc", "pw", true).status,
            CIPHER_BAD_NAME);
  EXPECT_EQ(cipher(false, "", "abc", "pw", true).error, "invalid cipher name");
}

TEST(CipherCore, BadInputIsAResultText) {
  ASSERT_TRUE(ssl_initialise());
  std::string salt = "12345678";
  CipherRun e = cipher(false, "aes-128-cbc", "some longer text", "pw", true, 0,
                       &salt);
  ASSERT_EQ(e.status, CIPHER_OK);
  // The first row cuts one byte, so the encrypted part is no longer a multiple of 16. The second
  // has a complete header with nothing behind it. The next three carry the marker but fewer than 8
  // salt bytes, being 13, 15 and 9 bytes long.
  struct Row {
    std::string input;
    const char *why;
  } rows[] = {
      {e.out.substr(0, e.out.size() - 1), "truncated"},
      {e.out.substr(0, 16), "header only"},
      {std::string("Salted__abcde"), "short header"},
      {std::string("Salted__abcdefg"), "15 bytes"},
      {std::string("Salted__x"), "9 bytes, no header"},
      {std::string(), "empty"},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.why);
    CipherRun d = cipher(true, "aes-128-cbc", r.input, "pw", true);
    EXPECT_EQ(d.status, CIPHER_FAILED);
    EXPECT_FALSE(d.error.empty());
  }
  EXPECT_EQ(cipher(true, "aes-128-cbc", "Salted__abcde", "pw", true).error,
            "invalid salted header");
}

TEST(CipherCore, RsaRefusesAndReportsText) {
  ASSERT_TRUE(ssl_initialise());
  std::string out, error;
  const char *garbage =
      "-----BEGIN PUBLIC KEY-----\nAAAA\n-----END PUBLIC KEY-----\n";
  // The key text is garbage too, yet the error names the missing private key. The kind of key must
  // therefore be checked before the key is loaded.
  EXPECT_FALSE(ssl_rsaoperation(RSA_OP_SIGN, "x", 1, out, garbage,
                                strlen(garbage), RSA_KEY_PUBLIC, nullptr,
                                error));
  EXPECT_EQ(error, "A private key is needed for this operation");
  struct Row {
    int kind;
    const char *text;
  } rows[] = {{RSA_KEY_PUBLIC, "unable to load Public Key"},
              {RSA_KEY_CERTIFICATE, "unable to load certificate"},
              {RSA_KEY_PRIVATE, "unable to load Private Key"}};
  for (const Row &r : rows) {
    // Clearing keeps the text of the previous row from satisfying this one.
    error.clear();
    EXPECT_FALSE(ssl_rsaoperation(RSA_OP_ENCRYPT, "x", 1, out, garbage,
                                  strlen(garbage), r.kind, "pw", error));
    // Only the start of the message is compared, which leaves room for further detail after it.
    EXPECT_EQ(error.compare(0, strlen(r.text), r.text), 0) << error;
  }
}

// A machine without the libraries: result texts, nothing else.
TEST(CipherCore, MissingLibrary) {
  struct Row {
    const char *crypto, *ssl;
  } rows[] = {{"libdz-no-such-crypto.so", "libssl.so.3"},
              {"libcrypto.so.3", "libdz-no-such-ssl.so"}};
  for (const Row &r : rows) {
    // The names must be in place before the reset and the reset before ssl_initialise, since
    // earlier tests have already initialised with the real libraries. Each row spoils one name
    // only: having just one of the two libraries must count as having none.
    Dzsslcryptoname = r.crypto;
    Dzsslsslname = r.ssl;
    cipher_reset_globals();
    EXPECT_FALSE(ssl_initialise());
    EXPECT_EQ(ssl_lasterror(), "ssl library not found");
    CipherRun c = cipher(false, "des", "abc", "pw", true);
    EXPECT_EQ(c.status, CIPHER_FAILED);
    EXPECT_EQ(c.error, "ssl library not found");
    std::string out, error;
    EXPECT_FALSE(ssl_rsaoperation(RSA_OP_ENCRYPT, "x", 1, out, "k", 1,
                                  RSA_KEY_PUBLIC, nullptr, error));
    EXPECT_EQ(error, "ssl library not found");
    DzValueHolder ep;
    ssl_ciphernames(ep);
    EXPECT_EQ(ep.text.len, 0u);
  }
  // Both resets are needed to get back to working libraries for the tests that follow in this
  // process; the last check proves that they did.
  sslbinding_reset_globals();
  cipher_reset_globals();
  EXPECT_TRUE(ssl_initialise());
}

TEST(CipherBinding, MissingSymbolLeavesPointer) {
  void *handle = nullptr;
  ASSERT_TRUE(ssl_openlibrary("libcrypto.so.3", handle));
  void (*fn)(void) = nullptr;
  // The binder gets the address of the function pointer and writes through it only on success, so
  // a caller can test the pointer itself. ssl_openlibrary keeps the same rule for its handle
  // below.
  EXPECT_FALSE(ssl_bindsymbol(handle, "DZ_no_such_symbol", (void *)&fn));
  EXPECT_EQ(fn, nullptr);
  EXPECT_TRUE(ssl_bindsymbol(handle, "ERR_clear_error", (void *)&fn));
  EXPECT_NE(fn, nullptr);
  void *none = nullptr;
  EXPECT_FALSE(ssl_openlibrary("libdz-no-such-library.so", none));
  EXPECT_EQ(none, nullptr);
}

class CipherParseTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The parser works on global tables and error lists, so each test starts from reset ones and
    // TearDown empties the error lists again.
    errorlist_reset_globals();
    expression_reset_globals();
    handlerlist_reset_globals();
    handler_reset_globals();
    commands_reset_globals();
  }
  void TearDown() override {
    Dzparseerrors.clear();
    Dzexecerrors.clear();
  }
  // The first statement code recorded (expression codes 109-126 skipped),
  // 0 when the handler parses.
  int firsterror(const std::string &body) {
    // Codes left by the previous body would otherwise be taken for this one's.
    Dzparseerrors.clear();
    script = "on test\n" + body + "\nend test\n";
    DzHandlerList hl;
    if (hl.parsescript(nullptr, script.c_str()))
      return 0;
    DzSlice t = Dzparseerrors.gettext();
    std::string text(t.ptr, t.len);
    // Each line of the error text starts with its code, where atoi stops at the first character
    // that is no digit. With lines starting 112 and 469, the first is skipped as an expression
    // code and 469 is returned.
    for (size_t at = 0; at < text.size();) {
      int code = atoi(text.c_str() + at);
      if (code < 109 || code > 126)
        return code;
      size_t nl = text.find('\n', at);
      at = nl == std::string::npos ? text.size() : nl + 1;
    }
    // The parse failed but only expression codes were recorded. No row expects -1, so this shows
    // up as a mismatch.
    return -1;
  }
  // A member, so the text outlives the local DzHandlerList that parses it.
  std::string script;
};

TEST_F(CipherParseTest, ErrorCodes) {
  // The rows fix which parts go together: a password may be followed by a salt and an IV, a raw
  // key by an IV but not by a salt (469). The word "password" itself may be left out, as in "with
  // p". The RSA commands take neither a salt nor "using", and both give 461.
  struct Row {
    const char *body;
    int code;
  } rows[] = {
      {"encrypt x using \"des\" with password p and salt s and iv v at 64 bit",
       0},
      {"decrypt x using c with p", 0},
      {"encrypt x using c with key k and iv v", 0},
      {"encrypt x using c with key k and salt s", 469},
      {"encrypt x using c with password p and pepper s", 469},
      {"encrypt x using c with password p and salt s and key k", 469},
      {"encrypt x with password p", 460},
      {"encrypt x using c password p", 461},
      {"encrypt x using c with password p at 64", 462},
      {"encrypt", 463},
      {"rsaencrypt x with publickey k", 0},
      {"rsadecrypt x with k and password p", 0},
      {"rsaverify x with cert k", 0},
      {"rsasign x with privatekey k and salt p", 461},
      {"rsasign x using k", 461},
  };
  for (const Row &r : rows)
    EXPECT_EQ(firsterror(r.body), r.code) << r.body;
}

}  // namespace
