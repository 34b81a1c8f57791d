#include "functions/securesockets.h"

#include <arpa/inet.h>
#include <sys/stat.h>

#include <cstring>
#include <string>

#include "functions/cipher.h"
#include "functions/sslbinding.h"
#include "platform/files.h"
#include "platform/sockets.h"

using namespace dzssl;

// One TLS connection (its context is one the service keeps).
struct DzTlsSession {
  SSL *ssl = nullptr;
  bool server = false;
};

namespace {

// Constants of the OpenSSL 3 interface used here.
enum : int {
  TLS_SSL_ERROR_SSL = 1,
  TLS_SSL_ERROR_WANT_READ = 2,
  TLS_SSL_ERROR_WANT_WRITE = 3,
  TLS_SSL_ERROR_SYSCALL = 5,
  TLS_SSL_ERROR_ZERO_RETURN = 6,
  TLS_SSL_VERIFY_NONE = 0,
  TLS_SSL_VERIFY_PEER = 1,
  TLS_SSL_FILETYPE_PEM = 1,
  TLS_SSL_CTRL_SET_TLSEXT_HOSTNAME = 55,
  TLS_SSL_CTRL_SET_MIN_PROTO_VERSION = 123,
  TLS_TLSEXT_NAMETYPE_HOST_NAME = 0,
  TLS_TLS1_2_VERSION = 0x0303,
  TLS_X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS = 0x4,
  TLS_OPENSSL_INIT_LOAD_SSL_STRINGS = 0x00200000,
};

// A context kept for one role and the settings it was made for.
struct DzTlsContext {
  SSL_CTX *context = nullptr;
  std::string key;
  bool operator==(const DzTlsContext &o) const {
    return context == o.context && key == o.key;
  }
};

// Frees the context (connections still using it keep it until they end).
void tls_forget(DzTlsContext &kept) {
  if (kept.context != nullptr)
    SSL_CTX_free(kept.context);
  kept.context = nullptr;
  kept.key.clear();
}

}  // namespace

// verifyerror: the text of the last certificate that failed verification,
// written by the callback inside the handshake step that is running and
// taken by it. tlsloaded: the SSL library was loaded and its strings set
// up. clientcontext and servercontext: the contexts kept for each role.
#define SECURESOCKETS_PRIVATE(V, O, K)                                         \
  V(std::string, verifyerror, {})                                              \
  V(bool, tlsloaded, false)                                                    \
  O(DzTlsContext, clientcontext, {}, tls_forget)                               \
  O(DzTlsContext, servercontext, {}, tls_forget)
DZ_GLOBALS_DEFINE_WITH_PRIVATE(securesockets, DZ_GLOBALS_NONE,
                               SECURESOCKETS_PRIVATE, nullptr)

namespace {

// The library's oldest queued error as text (the queue is emptied), or
// the fallback when the queue is empty.
std::string queuedtext(const char *fallback) {
  unsigned long code = ERR_get_error();
  ERR_clear_error();
  if (code == 0)
    return fallback;
  char text[256];
  ERR_error_string_n(code, text, sizeof text);
  return text;
}

// Records why a certificate was refused, as one line.
int verifycallback(int ok, X509_STORE_CTX *store) {
  if (ok)
    return ok;
  X509 *cert = X509_STORE_CTX_get_current_cert(store);
  char issuer[256] = "", subject[256] = "";
  if (cert != nullptr) {
    X509_NAME_oneline(X509_get_issuer_name(cert), issuer, sizeof issuer);
    X509_NAME_oneline(X509_get_subject_name(cert), subject, sizeof subject);
  }
  int error = X509_STORE_CTX_get_error(store);
  const char *why = X509_verify_cert_error_string(error);
  verifyerror = "-Error with certificate at depth: " +
                std::to_string(X509_STORE_CTX_get_error_depth(store)) +
                "  issuer   = " + issuer + "  subject  = " + subject +
                "  err " + std::to_string(error) + ":" +
                (why != nullptr ? why : "") + "\n";
  return 0;
}

// Loads the authorities of the sslCertificates lines; false with the
// reason when one that exists cannot be loaded.
bool loadauthorities(SSL_CTX *context, const std::string &lines,
                     std::string &error) {
  size_t from = 0;
  while (from <= lines.size()) {
    size_t to = lines.find('\n', from);
    if (to == std::string::npos)
      to = lines.size();
    std::string line = lines.substr(from, to - from);
    from = to + 1;
    if (line.empty())
      continue;
    std::string resolved;
    if (!sys_resolvepath(line.c_str(), resolved))
      continue;
    std::string path = sys_tofilesystempath(resolved);
    struct stat st;
    if (stat(path.c_str(), &st) != 0)
      continue;  // a missing path is skipped
    bool folder = S_ISDIR(st.st_mode);
    if (SSL_CTX_load_verify_locations(context, folder ? nullptr : path.c_str(),
                                      folder ? path.c_str() : nullptr) != 1) {
      ERR_clear_error();
      error = "Error loading CA file and/or directory " +
              resolved.substr(0, 255);
      return false;
    }
  }
  return true;
}

class DzOpenSslTls : public DzTlsService {
public:
  bool available() override {
    if (!tlsloaded) {
      if (!ssl_initialise())
        return false;
      OPENSSL_init_ssl(TLS_OPENSSL_INIT_LOAD_SSL_STRINGS, nullptr);
      tlsloaded = true;
    }
    return true;
  }

  DzTlsSession *open(int fd, const DzTlsSettings &settings,
                     std::string &error) override {
    if (!available()) {
      error = "cannot load SSL library";
      return nullptr;
    }
    ERR_clear_error();
    // A context is made once for each role and settings: reading the
    // system's authorities or a certificate for every connection would
    // cost more than the handshake.
    DzTlsContext &kept = settings.server ? servercontext : clientcontext;
    std::string key = contextkey(settings);
    if (kept.context == nullptr || kept.key != key) {
      SSL_CTX *context = makecontext(settings, error);
      if (context == nullptr)
        return nullptr;
      tls_forget(kept);
      kept.context = context;
      kept.key = key;
    }
    DzTlsSession *session = new DzTlsSession;
    session->server = settings.server;
    session->ssl = SSL_new(kept.context);
    if (session->ssl == nullptr || SSL_set_fd(session->ssl, fd) != 1) {
      error = queuedtext("can't make SSL connection");
      close(session, false);
      return nullptr;
    }
    if (settings.server) {
      SSL_set_accept_state(session->ssl);
      return session;
    }
    SSL_set_connect_state(session->ssl);
    in_addr address;
    bool numeric = inet_pton(AF_INET, settings.host.c_str(), &address) == 1;
    if (!numeric && !settings.host.empty())
      SSL_ctrl(session->ssl, TLS_SSL_CTRL_SET_TLSEXT_HOSTNAME,
               TLS_TLSEXT_NAMETYPE_HOST_NAME,
               const_cast<char *>(settings.host.c_str()));
    if (settings.verify) {
      X509_VERIFY_PARAM *param = SSL_get0_param(session->ssl);
      X509_VERIFY_PARAM_set_hostflags(param,
                                      TLS_X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
      bool set = numeric
                     ? X509_VERIFY_PARAM_set1_ip_asc(param,
                                                     settings.host.c_str()) == 1
                     : SSL_set1_host(session->ssl, settings.host.c_str()) == 1;
      if (!set || settings.host.empty()) {
        error = "invalid host name for verification";
        close(session, false);
        return nullptr;
      }
    }
    return session;
  }

  DzTlsStatus handshake(DzTlsSession *session, std::string &error) override {
    ERR_clear_error();
    verifyerror.clear();
    int r = session->server ? SSL_accept(session->ssl)
                            : SSL_connect(session->ssl);
    if (r == 1)
      return TLS_DONE;
    int code = SSL_get_error(session->ssl, r);
    if (code == TLS_SSL_ERROR_WANT_READ)
      return TLS_WANTREAD;
    if (code == TLS_SSL_ERROR_WANT_WRITE)
      return TLS_WANTWRITE;
    if (!verifyerror.empty()) {
      error = verifyerror;
      ERR_clear_error();
    } else {
      error = queuedtext(code == TLS_SSL_ERROR_SYSCALL
                             ? "connection closed during the SSL handshake"
                             : "SSL handshake failed");
    }
    return TLS_FAILED;
  }

  DzTlsStatus read(DzTlsSession *session, char *buffer, size_t size,
                   size_t &count, std::string &error) override {
    ERR_clear_error();
    int n = SSL_read(session->ssl, buffer,
                     size > 0x40000000 ? 0x40000000 : (int)size);
    if (n > 0) {
      count = (size_t)n;
      return TLS_DONE;
    }
    return failure(session, n, error);
  }

  DzTlsStatus write(DzTlsSession *session, const char *data, size_t size,
                    size_t &count, std::string &error) override {
    ERR_clear_error();
    int n = SSL_write(session->ssl, data,
                      size > 0x40000000 ? 0x40000000 : (int)size);
    if (n > 0) {
      count = (size_t)n;
      return TLS_DONE;
    }
    return failure(session, n, error);
  }

  void close(DzTlsSession *session, bool finished) override {
    if (session->ssl != nullptr) {
      if (finished)
        SSL_shutdown(session->ssl);
      SSL_free(session->ssl);
    }
    ERR_clear_error();
    delete session;
  }

private:
  // A new context for the settings; none with the reason.
  static SSL_CTX *makecontext(const DzTlsSettings &settings,
                              std::string &error) {
    SSL_CTX *context = SSL_CTX_new(TLS_method());
    if (context == nullptr) {
      error = queuedtext("can't make SSL context");
      return nullptr;
    }
    SSL_CTX_ctrl(context, TLS_SSL_CTRL_SET_MIN_PROTO_VERSION,
                 TLS_TLS1_2_VERSION, nullptr);
    if (settings.server) {
      std::string file = sys_tofilesystempath(settings.certificate);
      if (settings.certificate.empty()) {
        error = "a secure listener needs a certificate";
      } else if (SSL_CTX_use_certificate_chain_file(context, file.c_str()) !=
                     1 ||
                 SSL_CTX_use_PrivateKey_file(context, file.c_str(),
                                             TLS_SSL_FILETYPE_PEM) != 1) {
        error = queuedtext("can't load certificate");
      } else {
        SSL_CTX_set_verify(context, TLS_SSL_VERIFY_NONE, nullptr);
        return context;
      }
      SSL_CTX_free(context);
      return nullptr;
    }
    SSL_CTX_set_default_verify_paths(context);
    if (!loadauthorities(context, settings.authorities, error)) {
      SSL_CTX_free(context);
      return nullptr;
    }
    SSL_CTX_set_verify(
        context, settings.verify ? TLS_SSL_VERIFY_PEER : TLS_SSL_VERIFY_NONE,
        verifycallback);
    SSL_CTX_set_verify_depth(context, 9);
    return context;
  }

  // The files a context depends on, each with its size and time, so that
  // a changed file is read again: the certificate of a listener; the
  // authority lines of a client, after whether it verifies.
  static std::string contextkey(const DzTlsSettings &settings) {
    std::string key, lines = settings.certificate;
    if (!settings.server) {
      key = settings.verify ? "1" : "0";
      lines = settings.authorities;
    }
    size_t from = 0;
    while (from < lines.size()) {
      size_t to = lines.find('\n', from);
      if (to == std::string::npos)
        to = lines.size();
      std::string line = lines.substr(from, to - from);
      from = to + 1;
      std::string resolved;
      if (!sys_resolvepath(line.c_str(), resolved))
        resolved = line;
      key += '\n' + resolved;
      struct stat st;
      if (stat(sys_tofilesystempath(resolved).c_str(), &st) == 0)
        key += ' ' + std::to_string((long long)st.st_size) + ' ' +
               std::to_string((long long)st.st_mtim.tv_sec) + '.' +
               std::to_string((long long)st.st_mtim.tv_nsec);
    }
    return key;
  }

  // What a read or write that moved nothing means.
  DzTlsStatus failure(DzTlsSession *session, int n, std::string &error) {
    int code = SSL_get_error(session->ssl, n);
    switch (code) {
    case TLS_SSL_ERROR_WANT_READ:
      return TLS_WANTREAD;
    case TLS_SSL_ERROR_WANT_WRITE:
      return TLS_WANTWRITE;
    case TLS_SSL_ERROR_ZERO_RETURN:
      return TLS_CLOSED;
    case TLS_SSL_ERROR_SYSCALL:
      // The peer went without a closing alert: the end of the stream.
      if (ERR_peek_last_error() == 0)
        return TLS_CLOSED;
      break;
    default:
      break;
    }
    error = queuedtext("SSL error");
    return TLS_FAILED;
  }
};
DzOpenSslTls tlsservice;

}  // namespace

void securesockets_reset() { Dztlsservice.install(&tlsservice); }
