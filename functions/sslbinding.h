// The engine's binding of OpenSSL 3, which it never links: the crypto
// library "libcrypto.so.3" and the SSL library "libssl.so.3" are opened by
// name at run time and each entry point used is looked up by its symbol
// name. Every use of OpenSSL in the engine calls through the pointers of
// namespace dzssl, which carry the OpenSSL names and prototypes, e.g.
// dzssl::EVP_CipherInit_ex(...). The entry points that OpenSSL 3 turned
// into macros are bound under the names the macros stand for
// (OPENSSL_init_crypto for the old set-up calls, EVP_CIPHER_CTX_new/free for
// the context's init and cleanup, TLS_method, OPENSSL_sk_num ...).
// The pointers are null until ssl_load succeeds; nothing here tests them.
#ifndef DZ_FUNCTIONS_SSLBINDING_H
#define DZ_FUNCTIONS_SSLBINDING_H

#include <cstddef>
#include <cstdint>

#include "platform/globaltable.h"

// The library's opaque types, under OpenSSL's own struct tags so that a
// file that also includes the OpenSSL headers sees the same types.
typedef struct evp_cipher_st EVP_CIPHER;
typedef struct evp_cipher_ctx_st EVP_CIPHER_CTX;
typedef struct evp_md_st EVP_MD;
typedef struct evp_pkey_st EVP_PKEY;
typedef struct engine_st ENGINE;
typedef struct rsa_st RSA;
typedef struct bio_st BIO;
typedef struct x509_st X509;
typedef struct X509_name_st X509_NAME;
typedef struct X509_extension_st X509_EXTENSION;
typedef struct x509_store_ctx_st X509_STORE_CTX;
typedef struct v3_ext_method X509V3_EXT_METHOD;
typedef struct asn1_object_st ASN1_OBJECT;
typedef struct stack_st OPENSSL_STACK;
typedef struct ossl_provider_st OSSL_PROVIDER;
typedef struct ossl_lib_ctx_st OSSL_LIB_CTX;
typedef struct ssl_st SSL;
typedef struct ssl_ctx_st SSL_CTX;
typedef struct ssl_method_st SSL_METHOD;
typedef struct X509_VERIFY_PARAM_st X509_VERIFY_PARAM;

// The pass-phrase callback of the PEM readers.
typedef int DzPemPasswordCallback(char *buf, int size, int rwflag, void *u);
// The verification callback of SSL_CTX_set_verify.
typedef int DzSslVerifyCallback(int ok, X509_STORE_CTX *ctx);

// Constants of the OpenSSL 3 interface used through the binding.
enum : uint64_t {
  DZ_OPENSSL_INIT_LOAD_CRYPTO_STRINGS = 0x00000002L,
  DZ_OPENSSL_INIT_ADD_ALL_CIPHERS = 0x00000004L,
  DZ_OPENSSL_INIT_LOAD_SSL_STRINGS = 0x00200000L,
};
enum : int {
  DZ_RSA_PKCS1_PADDING = 1,
  DZ_EVP_MAX_KEY_LENGTH = 64,
  DZ_EVP_MAX_IV_LENGTH = 16,
  DZ_EVP_MAX_BLOCK_LENGTH = 32,
};
// Cipher flags and modes (EVP_CIPHER_get_flags; the mode is its low bits).
enum : unsigned long {
  DZ_EVP_CIPH_MODE = 0xF0007,
  DZ_EVP_CIPH_GCM_MODE = 0x6,
  DZ_EVP_CIPH_CCM_MODE = 0x7,
  DZ_EVP_CIPH_XTS_MODE = 0x10001,
  DZ_EVP_CIPH_WRAP_MODE = 0x10002,
  DZ_EVP_CIPH_OCB_MODE = 0x10003,
  DZ_EVP_CIPH_SIV_MODE = 0x10004,
  DZ_EVP_CIPH_FLAG_AEAD_CIPHER = 0x200000,
};

// Entry points of the crypto library, in binding order:
// X(optional, result, name, parameters). An optional entry may be missing.
#define DZ_SSL_CRYPTO_ENTRIES(X)                                               \
  X(0, int, OPENSSL_init_crypto, (uint64_t opts, const void *settings))        \
  X(0, int, EVP_CipherInit_ex,                                                 \
    (EVP_CIPHER_CTX * ctx, const EVP_CIPHER *cipher, ENGINE *impl,             \
     const unsigned char *key, const unsigned char *iv, int enc))              \
  X(0, int, EVP_CipherUpdate,                                                  \
    (EVP_CIPHER_CTX * ctx, unsigned char *out, int *outl,                      \
     const unsigned char *in, int inl))                                        \
  X(0, int, EVP_CipherFinal_ex,                                                \
    (EVP_CIPHER_CTX * ctx, unsigned char *out, int *outl))                     \
  X(0, EVP_CIPHER_CTX *, EVP_CIPHER_CTX_new, (void))                           \
  X(0, void, EVP_CIPHER_CTX_free, (EVP_CIPHER_CTX * ctx))                      \
  X(0, int, EVP_CIPHER_CTX_set_key_length, (EVP_CIPHER_CTX * ctx, int keylen)) \
  X(0, int, EVP_CIPHER_CTX_get_key_length, (const EVP_CIPHER_CTX *ctx))        \
  X(0, int, EVP_CIPHER_CTX_get_iv_length, (const EVP_CIPHER_CTX *ctx))         \
  X(0, int, EVP_BytesToKey,                                                    \
    (const EVP_CIPHER *type, const EVP_MD *md, const unsigned char *salt,      \
     const unsigned char *data, int datal, int count, unsigned char *key,      \
     unsigned char *iv))                                                       \
  X(0, const EVP_CIPHER *, EVP_get_cipherbyname, (const char *name))           \
  X(0, EVP_CIPHER *, EVP_CIPHER_fetch,                                         \
    (OSSL_LIB_CTX * libctx, const char *algorithm, const char *properties))    \
  X(0, void, EVP_CIPHER_free, (EVP_CIPHER * cipher))                           \
  X(0, int, EVP_CIPHER_get_key_length, (const EVP_CIPHER *cipher))             \
  X(0, int, EVP_CIPHER_get_block_size, (const EVP_CIPHER *cipher))             \
  X(0, unsigned long, EVP_CIPHER_get_flags, (const EVP_CIPHER *cipher))        \
  X(0, const EVP_MD *, EVP_md5, (void))                                        \
  X(0, OSSL_PROVIDER *, OSSL_PROVIDER_load,                                    \
    (OSSL_LIB_CTX * libctx, const char *name))                                 \
  X(0, void, EVP_PKEY_free, (EVP_PKEY * pkey))                                 \
  X(0, RSA *, EVP_PKEY_get1_RSA, (EVP_PKEY * pkey))                            \
  X(0, unsigned long, ERR_get_error, (void))                                   \
  X(0, unsigned long, ERR_peek_last_error, (void))                             \
  X(0, void, ERR_clear_error, (void))                                          \
  X(0, void, ERR_error_string_n, (unsigned long e, char *buf, size_t len))     \
  X(0, void, RAND_seed, (const void *buf, int num))                            \
  X(0, int, RAND_bytes, (unsigned char *buf, int num))                         \
  X(0, ASN1_OBJECT *, X509_EXTENSION_get_object, (X509_EXTENSION * ex))        \
  X(0, char *, X509_NAME_oneline, (const X509_NAME *a, char *buf, int size))   \
  X(0, int, X509_NAME_get_text_by_NID,                                         \
    (const X509_NAME *name, int nid, char *buf, int len))                      \
  X(0, int, X509_STORE_CTX_get_error, (const X509_STORE_CTX *ctx))             \
  X(0, int, X509_STORE_CTX_get_error_depth, (const X509_STORE_CTX *ctx))       \
  X(0, X509 *, X509_STORE_CTX_get_current_cert, (const X509_STORE_CTX *ctx))   \
  X(0, const char *, X509_verify_cert_error_string, (long n))                  \
  X(0, X509_NAME *, X509_get_issuer_name, (const X509 *a))                     \
  X(0, X509_NAME *, X509_get_subject_name, (const X509 *a))                    \
  X(0, int, X509_get_ext_count, (const X509 *x))                               \
  X(0, EVP_PKEY *, X509_get_pubkey, (X509 * x))                                \
  X(0, X509_EXTENSION *, X509_get_ext, (const X509 *x, int loc))               \
  X(0, void, X509_free, (X509 * a))                                            \
  X(0, const X509V3_EXT_METHOD *, X509V3_EXT_get, (X509_EXTENSION * ext))      \
  X(0, int, BIO_free, (BIO * a))                                               \
  X(0, BIO *, BIO_new_mem_buf, (const void *buf, int len))                     \
  X(0, long, BIO_ctrl, (BIO * bp, int cmd, long larg, void *parg))             \
  X(0, X509 *, PEM_read_bio_X509_AUX,                                          \
    (BIO * bp, X509 * *x, DzPemPasswordCallback * cb, void *u))                \
  X(0, EVP_PKEY *, PEM_read_bio_PUBKEY,                                        \
    (BIO * bp, EVP_PKEY * *x, DzPemPasswordCallback * cb, void *u))            \
  X(0, EVP_PKEY *, PEM_read_bio_PrivateKey,                                    \
    (BIO * bp, EVP_PKEY * *x, DzPemPasswordCallback * cb, void *u))            \
  X(0, int, OBJ_obj2nid, (const ASN1_OBJECT *o))                               \
  X(0, const char *, OBJ_nid2sn, (int n))                                      \
  X(1, void, OBJ_NAME_do_all_sorted,                                           \
    (int type, void (*fn)(const void *name, void *arg), void *arg))            \
  X(0, void, RSA_free, (RSA * r))                                              \
  X(0, int, RSA_private_decrypt,                                               \
    (int flen, const unsigned char *from, unsigned char *to, RSA *rsa,         \
     int padding))                                                             \
  X(0, int, RSA_public_encrypt,                                                \
    (int flen, const unsigned char *from, unsigned char *to, RSA *rsa,         \
     int padding))                                                             \
  X(0, int, RSA_private_encrypt,                                               \
    (int flen, const unsigned char *from, unsigned char *to, RSA *rsa,         \
     int padding))                                                             \
  X(0, int, RSA_public_decrypt,                                                \
    (int flen, const unsigned char *from, unsigned char *to, RSA *rsa,         \
     int padding))                                                             \
  X(0, int, RSA_size, (const RSA *rsa))                                        \
  X(0, X509 *, d2i_X509_bio, (BIO * bp, X509 * *x))                            \
  X(0, EVP_PKEY *, d2i_PUBKEY_bio, (BIO * bp, EVP_PKEY * *a))                  \
  X(0, EVP_PKEY *, d2i_PrivateKey_bio, (BIO * bp, EVP_PKEY * *a))              \
  X(0, int, OPENSSL_sk_num, (const OPENSSL_STACK *st))                         \
  X(0, void *, OPENSSL_sk_value, (const OPENSSL_STACK *st, int i))             \
  X(0, void, X509_VERIFY_PARAM_set_hostflags,                                  \
    (X509_VERIFY_PARAM * param, unsigned int flags))                           \
  X(0, int, X509_VERIFY_PARAM_set1_ip_asc,                                     \
    (X509_VERIFY_PARAM * param, const char *ipasc))

// Entry points of the SSL library, in binding order (the secure sockets).
#define DZ_SSL_SSL_ENTRIES(X)                                                  \
  X(0, SSL *, SSL_new, (SSL_CTX * ctx))                                        \
  X(0, void, SSL_free, (SSL * ssl))                                            \
  X(0, int, SSL_accept, (SSL * ssl))                                           \
  X(0, int, SSL_connect, (SSL * ssl))                                          \
  X(0, int, SSL_read, (SSL * ssl, void *buf, int num))                         \
  X(0, int, SSL_write, (SSL * ssl, const void *buf, int num))                  \
  X(0, int, SSL_get_error, (const SSL *s, int ret_code))                       \
  X(0, int, SSL_clear, (SSL * s))                                              \
  X(0, int, SSL_set_fd, (SSL * s, int fd))                                     \
  X(0, int, SSL_shutdown, (SSL * s))                                           \
  X(0, void, SSL_set_connect_state, (SSL * s))                                 \
  X(0, void, SSL_set_accept_state, (SSL * s))                                  \
  X(0, int, OPENSSL_init_ssl, (uint64_t opts, const void *settings))           \
  X(0, X509 *, SSL_get1_peer_certificate, (const SSL *s))                      \
  X(0, long, SSL_get_verify_result, (const SSL *ssl))                          \
  X(0, int, SSL_CTX_set_default_verify_paths, (SSL_CTX * ctx))                 \
  X(0, int, SSL_CTX_load_verify_locations,                                     \
    (SSL_CTX * ctx, const char *cafile, const char *capath))                   \
  X(0, void, SSL_CTX_set_verify,                                               \
    (SSL_CTX * ctx, int mode, DzSslVerifyCallback *callback))                  \
  X(0, void, SSL_CTX_set_verify_depth, (SSL_CTX * ctx, int depth))             \
  X(0, SSL_CTX *, SSL_CTX_new, (const SSL_METHOD *meth))                       \
  X(0, void, SSL_CTX_free, (SSL_CTX * ctx))                                    \
  X(0, const SSL_METHOD *, TLS_method, (void))                                 \
  X(0, int, SSL_set1_host, (SSL * s, const char *hostname))                    \
  X(0, long, SSL_ctrl, (SSL * ssl, int cmd, long larg, void *parg))            \
  X(0, long, SSL_CTX_ctrl, (SSL_CTX * ctx, int cmd, long larg, void *parg))    \
  X(0, int, SSL_CTX_use_certificate_chain_file,                                \
    (SSL_CTX * ctx, const char *file))                                         \
  X(0, int, SSL_CTX_use_PrivateKey_file,                                       \
    (SSL_CTX * ctx, const char *file, int type))                               \
  X(0, X509_VERIFY_PARAM *, SSL_get0_param, (SSL * ssl))

namespace dzssl {
#define DZ_SSL_DECLARE(optional, result, name, params)                         \
  extern result(*name) params;
DZ_SSL_CRYPTO_ENTRIES(DZ_SSL_DECLARE)
DZ_SSL_SSL_ENTRIES(DZ_SSL_DECLARE)
#undef DZ_SSL_DECLARE
}  // namespace dzssl

// The file names the loader opens; tests point them elsewhere to play a
// machine without the libraries. sslbinding_reset_globals restores them.
#define DZ_SSLBINDING_GLOBALS(V, O, K)                                         \
  V(const char *, Dzsslcryptoname, "libcrypto.so.3")                           \
  V(const char *, Dzsslsslname, "libssl.so.3")
DZ_GLOBALS_DECLARE(sslbinding, DZ_SSLBINDING_GLOBALS)

// Opens a library by file name (the loader's own search); true with its
// handle stored, false with the handle untouched.
bool ssl_openlibrary(const char *name, void *&handle);
// Looks a symbol up in an open library; true with its address stored in
// the function pointer at slot, false with the pointer untouched.
bool ssl_bindsymbol(void *handle, const char *name, void *slot);
// Opens the crypto library and binds its entry points in order; false at
// the first required entry that is missing (earlier ones stay bound).
bool ssl_loadcrypto();
// The same for the SSL library.
bool ssl_loadssl();
// Both libraries: true only when the crypto library and then the SSL
// library loaded and bound. Nothing is unloaded; calling again rebinds.
bool ssl_load();

#endif
