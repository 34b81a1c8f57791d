// The engine's network layer: TCP and UDP sockets that scripts open,
// accept, read, write and close, each non-blocking and served by the one
// descriptor wait (sys_poll), and the host-name lookups. A command either
// waits for its operation (the outcome goes into the result) or names a
// message that is sent to the requesting object when the operation ends.
//
// Secure sockets run TLS through DzTlsService, which the SSL binding above
// this layer provides; what the socket layer needs of the engine (the
// time-out, the message queue, the waits, the socket table) comes through
// DzSocketHostService. Both are services in the sense of platform/service.h.
#ifndef DZ_PLATFORM_SOCKETS_H
#define DZ_PLATFORM_SOCKETS_H

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "interpreter/types.h"
#include "platform/globaltable.h"
#include "platform/service.h"

// The socket layer's table holds only file-private rows: the live sockets
// and the request numbers.
DZ_GLOBALS_DECLARE(netsockets, DZ_GLOBALS_NONE)

class DzObject;  // receives a socket's messages; never dereferenced here
class DzValueHolder;
struct DzTlsSession;

// ---- What the socket layer needs of the engine --------------------------------
class DzSocketHostService {
public:
  // Seconds a connect, read or write may go without progress.
  virtual double timeout() { return 10.0; }
  // Queues the message for the object, due now, with the parameters
  // (copied; they may hold any bytes). The base drops it.
  virtual void post(DzObject *object, const char *message,
                    const std::vector<std::string> &params) {}
  // Waits up to the seconds for something to happen, delivering what is
  // due; true when the user interrupted. The base only polls.
  virtual bool wait(double seconds);
  // A socket the layer made by itself (an accepted connection, a datagram
  // peer) joins the engine's socket table. The base deletes it.
  virtual void added(class DzSocket *socket);
  // The certificate authority files and folders (sslCertificates), one a
  // line; none in the base.
  virtual std::string certificates() { return {}; }
};
extern DzService<DzSocketHostService> Dzsockethostservice;

// ---- TLS, provided over the SSL library ---------------------------------------
// How one TLS step ended.
enum DzTlsStatus : uint8_t {
  TLS_DONE = 0,       // finished (for reads and writes: count bytes moved)
  TLS_WANTREAD = 1,   // try again when the descriptor is readable
  TLS_WANTWRITE = 2,  // try again when it is writable
  TLS_CLOSED = 3,     // the peer ended the session cleanly
  TLS_FAILED = 4,     // the session is broken; error holds why (or is empty)
};

// What a new session is given.
struct DzTlsSettings {
  bool server = false;
  bool verify = false;      // verify the peer's chain and host name
  std::string host;         // the host name to check (clients)
  std::string authorities;  // extra CA files and folders, one a line
  std::string certificate;  // server: PEM file with certificate and key
};

class DzTlsService {
public:
  // Whether TLS can be used (the library loads on the first call).
  virtual bool available() { return false; }
  // A new session over the descriptor, or none with the reason in error.
  virtual DzTlsSession *open(int fd, const DzTlsSettings &settings,
                             std::string &error) {
    error = "cannot load SSL library";
    return nullptr;
  }
  // One step of the handshake.
  virtual DzTlsStatus handshake(DzTlsSession *session, std::string &error) {
    return TLS_FAILED;
  }
  virtual DzTlsStatus read(DzTlsSession *session, char *buffer, size_t size,
                           size_t &count, std::string &error) {
    return TLS_FAILED;
  }
  virtual DzTlsStatus write(DzTlsSession *session, const char *data,
                            size_t size, size_t &count, std::string &error) {
    return TLS_FAILED;
  }
  // Ends the session (a closing alert when the handshake had finished)
  // and frees it.
  virtual void close(DzTlsSession *session, bool finished) {}
};
extern DzService<DzTlsService> Dztlsservice;

// ---- Requests and sockets -------------------------------------------------------

// A read waiting for its bytes: count bytes (0: whatever arrives) or up to
// and including the delimiter.
struct DzSocketRead {
  uint32_t count = 0;
  bool hasuntil = false;
  std::string until;
  double deadline = 0.0;  // pushed on each time data arrives
  DzObject *object = nullptr;
  bool hasmessage = false;
  std::string message;
  size_t scanned = 0;  // buffer bytes already searched for the delimiter
  uint64_t id = 0;     // tells a waiting command its own request
};

// Bytes waiting to be sent (a copy).
struct DzSocketWrite {
  double deadline = 0.0;  // pushed on after each partial send
  DzObject *object = nullptr;
  bool hasmessage = false;
  std::string message;
  std::string data;
  size_t done = 0;  // bytes sent so far
  uint64_t id = 0;
};

// TLS state bits.
enum : uint16_t {
  SSL_HANDSHAKEN = 2,
  SSL_CONNECTING = 4,   // client handshake pending
  SSL_READRETRY = 8,    // a read wanted more I/O
  SSL_WRITERETRY = 16,  // a write wanted more I/O
  SSL_ACCEPTING = 64,   // server handshake pending
  SSL_NOTREADY = 0x5c,  // any of 4, 8, 16, 64
};

// One open socket, connection, listener or datagram peer. A socket lives
// in the engine's socket table from its opening until the housekeeping
// frees it (closed, nothing unread, nobody waiting).
class DzSocket {
public:
  DzSocket(const std::string &name, int descriptor);
  ~DzSocket();
  DzSocket(const DzSocket &) = delete;
  DzSocket &operator=(const DzSocket &) = delete;

  // "host:port[|id]", "address:port" of an accepted connection or datagram
  // peer, or the port number of a listener.
  std::string name;
  bool closing = false;  // close when the pending writes are done
  bool waiting = false;  // a command waits on it synchronously
  bool datagram = false;
  bool listening = false;  // made by accept
  bool recheck = false;    // a read with a message was queued
  bool activity = false;   // something was delivered: the wait must not block
  bool connected = false;
  bool shared = false;  // a datagram peer: the descriptor is its receiver's
  DzObject *object = nullptr;
  bool hasmessage = false;
  std::string message;
  std::deque<DzSocketRead> reads;
  std::deque<DzSocketWrite> writes;
  std::string buffer;  // received bytes not yet delivered, from start
  size_t start = 0;
  bool haserror = false;
  std::string errortext;     // why the socket ended
  double deadline = 0.0;     // connect and TLS handshake deadline
  double acceptpause = 0.0;  // a listener out of descriptors waits till then
  uint16_t sslstate = 0;
  bool verify = false;
  int descriptor = 0;  // 0 once closed
  bool secure = false;
  DzTlsSession *ssl = nullptr;
  std::string certificate;       // a secure listener's certificate and key file
  DzSocket *receiver = nullptr;  // a datagram peer's receiving socket
  short sslwant = 0;             // the poll event a TLS step waits for
  bool closedposted = false;     // socketClosed was sent

  // Bytes received and not yet taken by a read.
  size_t unread() const { return buffer.size() - start; }

  // Handlers run by the descriptor wait.
  void readable();
  void writable();
  // Ends the socket after an error or the end of the stream: pending writes
  // go, the descriptor closes, socketError or socketClosed is posted unless
  // a command waits on it.
  void doclose();
  // Closes the descriptor (ending TLS first) without any message.
  void closedescriptor();
  // Whether the head read can complete now; with take, its bytes are moved
  // into out (eof set when it completed only because the socket ended).
  bool readdone(bool take, std::string *out, bool *eof);

  // Poll events wanted (POLLIN, POLLOUT), 0 for none.
  short pollevents();
  // Ends a TLS handshake that outlived its deadline (true when it did).
  bool handshakeexpired(double now);
  // Fails a socket whose head read holds more than it may without its
  // delimiter (true when it did).
  bool readoverlong();

  // Moves raw bytes through TLS on a secure socket: count moved, 0 at the
  // end, -1 with errno (EAGAIN: try later).
  long readbytes(char *data, size_t size);
  long writebytes(const char *data, size_t size);

private:
  void deliverreads();
  void readdatagrams();
  void acceptconnections();
  bool sslstep();  // one handshake step; false when it failed
  void failtls(const std::string &why);
  // Whether a TLS transfer may go ahead: a pending handshake moves on
  // first. False with errno EAGAIN (not yet) or EPIPE (it failed).
  bool tlsready();
  // What readbytes and writebytes answer for how a TLS transfer ended.
  long tlsanswer(DzTlsStatus status, size_t count, const std::string &error,
                 bool writing);
  void consume(size_t n, std::string &out);
};

// ---- Operations of the commands and functions -----------------------------------

// Opens a TCP or UDP socket to "host:port[|id]" without blocking. The
// caller appends it to the socket table. None after putting "not a valid
// port", "can't find host", "can't create socket" or "can't connect to
// host" into the result.
DzSocket *net_opensocket(const std::string &name, bool datagram,
                         DzObject *object, const char *message, bool secure,
                         bool verify);
// A listening TCP socket or a bound UDP receiver on the port, named by the
// port number; the caller appends it. None after putting "can't create
// socket" or "Error binding socket" into the result. certificate is the
// PEM file of a secure listener.
DzSocket *net_acceptsockets(uint16_t port, DzObject *object,
                            const char *message, bool datagram, bool secure,
                            const std::string &certificate);
// Queues a read of count bytes (or up to until, when given). With a
// message it completes later by that message to the holder's object;
// without one it waits and leaves the bytes in the holder, and the answer
// is true (the caller stores them).
bool net_readsocket(DzSocket *socket, DzValueHolder &value, uint32_t count,
                    const char *until, const char *message);
// Queues the bytes for sending; without a message it waits until they are
// sent (or fail: the result says why).
void net_writesocket(DzSlice data, DzSocket *socket, DzObject *object,
                     const char *message);
// Drops the pending reads and closes at once, or after the pending writes.
void net_closesocket(DzSocket *socket);

// The machine's host name.
std::string net_gethostname();
// The dotted local or remote IPv4 address of the socket's connection;
// false when there is none.
bool net_gethostaddress(DzSocket *socket, std::string &address);
bool net_getpeeraddress(DzSocket *socket, std::string &address);
// Every IPv4 address of the host (cut at "|" or ":"), one a line; false
// when the lookup fails.
bool net_hostnametoaddress(const std::string &text, std::string &addresses);
// The official name of the dotted address (cut at "|" or ":"); false when
// the text is no address or the lookup fails.
bool net_hostaddresstoname(const std::string &text, std::string &name);
// The name servers of /etc/resolv.conf, one a line (a "nameserver" line's
// second word).
std::string net_dnsservers(const char *path = "/etc/resolv.conf");

// The port of a service name ("http" 80, "echo" 7); 0 when unknown.
uint16_t net_serviceport(const char *name);

// The descriptor wait's share (DzPollService of platform/services.h):
// installed by the engine once sockets exist.
class DzPollService;
DzPollService *net_pollservice();

// Serves every socket once without waiting, as the descriptor wait would
// (handlers only queue their messages): long-running scripts call it
// through the abort test so that transfers and connections go on.
void net_pollsockets();

// Makes the next descriptor wait return at once (the socket table changed
// in a way the run loop must see, such as its last socket going).
void net_wake();

// Every live socket, in order of making (the layer's own registry).
const std::vector<DzSocket *> &net_sockets();

#endif
