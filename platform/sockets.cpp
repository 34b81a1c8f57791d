#include "platform/sockets.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "interpreter/valueholder.h"
#include "platform/processes.h"
#include "platform/services.h"
#include "platform/sysservices.h"

DzService<DzSocketHostService> Dzsockethostservice;
DzService<DzTlsService> Dztlsservice;

bool DzSocketHostService::wait(double seconds) {
  sys_poll(seconds);
  return false;
}

void DzSocketHostService::added(DzSocket *socket) { delete socket; }

namespace {
// Bytes taken from the system in one readable pass.
const size_t READCHUNK = 65536;
}  // namespace

// livesockets: every live socket; livesocketserials: the serial number of
// each, so that a waiting command can tell whether the socket it waits on
// still exists. lastrequest: request numbers, so that a waiting command
// finds its own request. wakeup: the next wait must not block. The
// sockets leave the list as the stream tables' reset deletes them.
// Dzsocketreadbuffer: where a readable pass takes bytes from the system,
// holding nothing between passes. polledsockets and polledserials: the
// sockets the descriptor wait polls, from the wait's preparation to its
// end; polledfirst: where their entries start among the wait's.
#define SOCKETS_PRIVATE(V, O, K)                                               \
  V(std::vector<DzSocket *>, livesockets, {})                                  \
  V(std::vector<uint64_t>, livesocketserials, {})                              \
  V(uint64_t, lastserial, 0)                                                   \
  V(uint64_t, lastrequest, 0)                                                  \
  V(bool, wakeup, false)                                                       \
  V(std::vector<DzSocket *>, polledsockets, {})                                \
  V(std::vector<uint64_t>, polledserials, {})                                  \
  V(size_t, polledfirst, 0)                                                    \
  K(DzType<char[READCHUNK]>, Dzsocketreadbuffer, {})
DZ_GLOBALS_DEFINE_WITH_PRIVATE(netsockets, DZ_GLOBALS_NONE, SOCKETS_PRIVATE,
                               nullptr)

namespace {

// The service names a port may be given by; the first row of a name wins.
struct DzServiceRow {
  const char *name;
  uint16_t port;
};
const DzServiceRow Dzservices[] = {
    {"tcpmux", 1},
    {"echo", 7},
    {"discard", 9},
    {"sink", 9},
    {"null", 9},
    {"systat", 11},
    {"users", 11},
    {"daytime", 13},
    {"netstat", 15},
    {"qotd", 17},
    {"quote", 17},
    {"msp", 18},
    {"chargen", 19},
    {"ftp-data", 20},
    {"ftp", 21},
    {"fsp", 21},
    {"fspd", 21},
    {"ssh", 22},
    {"telnet", 23},
    {"private", 24},
    {"smtp", 25},
    {"mail", 25},
    {"unassigned", 26},
    {"timserver", 37},
    {"time", 37},
    {"rlp", 39},
    {"nameserver", 42},
    {"name", 42},
    {"whois", 43},
    {"re-mail-ck", 50},
    {"domain", 53},
    {"mtp", 57},
    {"bootps", 67},
    {"bootpc", 68},
    {"tftp", 69},
    {"gopher", 70},
    {"rje", 77},
    {"finger", 79},
    {"http", 80},
    {"www", 80},
    {"link", 87},
    {"ttylink", 87},
    {"kerberos", 88},
    {"kerberos5", 88},
    {"krb5", 88},
    {"supdup", 95},
    {"reserved", 100},
    {"hostnames", 101},
    {"hostname", 101},
    {"iso-tsap", 102},
    {"tsap", 102},
    {"csnet-ns", 105},
    {"3com-tsmux", 106},
    {"poppassd", 106},
    {"rtelnet", 107},
    {"pop-2", 109},
    {"postoffice", 109},
    {"pop-3", 110},
    {"portmapper", 111},
    {"sunrpc", 111},
    {"authentication", 113},
    {"auth", 113},
    {"tap", 113},
    {"sftp", 115},
    {"uucp-path", 117},
    {"nntp", 119},
    {"readnews", 119},
    {"ntp", 123},
    {"netbios-ns", 137},
    {"netbios-dgm", 138},
    {"netbios-ssn", 139},
    {"imap", 143},
    {"imap2", 143},
    {"snmp", 161},
    {"snmp-trap", 162},
    {"snmptrap", 162},
    {"cmip-man", 163},
    {"cmip-agent", 164},
    {"xdmcp", 177},
    {"nextstep", 178},
    {"bgp", 179},
    {"prospero", 191},
    {"irc", 194},
    {"smux", 199},
    {"at-rtmp", 201},
    {"at-nbp", 202},
    {"at-echo", 204},
    {"at-zis", 206},
    {"qmtp", 209},
    {"wais", 210},
    {"z3950", 210},
    {"ipx", 213},
    {"imap3", 220},
    {"rpc2portmap", 369},
    {"codaauth2", 370},
    {"ulistserv", 372},
    {"https", 443},
    {"snpp", 444},
    {"saft", 487},
    {"npmp-local", 610},
    {"npmp-gui", 611},
    {"hmmp-ind", 612},
    {"exec", 512},
    {"biff", 512},
    {"login", 513},
    {"who", 513},
    {"shell", 514},
    {"syslog", 514},
    {"printer", 515},
    {"talk", 517},
    {"ntalk", 518},
    {"route", 520},
    {"router", 520},
    {"routerd", 520},
    {"timed", 525},
    {"timeserver", 525},
    {"tempo", 526},
    {"newdate", 526},
    {"courier", 530},
    {"rpc", 530},
    {"conference", 531},
    {"chat", 531},
    {"netnews", 532},
    {"netwall", 533},
    {"uucp", 540},
    {"uucpd", 540},
    {"afpovertcp", 548},
    {"remotefs", 556},
    {"klogin", 543},
    {"kshell", 544},
    {"krcmd", 544},
    {"kerberos-adm", 749},
    {"webster", 765},
    {"ingreslock", 1524},
    {"prospero-np", 1525},
    {"datametrics", 1645},
    {"sa-msg-port", 1646},
    {"radius", 1812},
    {"radacct", 1813},
    {"cvspserver", 2401},
    {"venus", 2430},
    {"venus-se", 2431},
    {"codasrv", 2432},
    {"codasrv-se", 2433},
    {"mysql", 3306},
    {"rfe", 5002},
    {"cfengine", 5308},
    {"bbs", 7000},
    {"kerberos4", 750},
    {"kerberos_master", 751},
    {"passwd_server", 752},
    {"krb_prop", 754},
    {"krbupdate", 760},
    {"kpasswd", 761},
    {"kpop", 1109},
    {"knetd", 2053},
    {"zephyr-srv", 2102},
    {"zephyr-clt", 2103},
    {"zephyr-hm", 2104},
    {"eklogin", 2105},
    {"supfilesrv", 871},
    {"supfiledbg", 1127},
    {"rtmp", 1},
    {"nbp", 2},
    {"echo", 4},
    {"zip", 6},
    {"mailq", 174},
    {"ssmtp", 465},
    {"gdomap", 538},
    {"snews", 563},
    {"ssl-ldap", 636},
    {"omirr", 808},
    {"rsync", 873},
    {"simap", 993},
    {"spop3", 995},
    {"socks", 1080},
    {"rmtcfg", 1236},
    {"xtel", 1313},
    {"support", 1529},
    {"cfinger", 2003},
    {"ninstall", 2150},
    {"afbackup", 2988},
    {"icp", 3130},
    {"postgres", 5432},
    {"fax", 4557},
    {"hylafax", 4559},
    {"noclog", 5354},
    {"hostmon", 5355},
    {"ircd", 6667},
    {"webcache", 8080},
    {"tproxy", 8081},
    {"mandelspawn", 9359},
    {"amanda", 10080},
    {"kamanda", 10081},
    {"amandaidx", 10082},
    {"amidxtape", 10083},
    {"isdnlog", 20011},
    {"vboxd", 20012},
    {"binkp", 24554},
    {"asp", 27374},
    {"tfido", 60177},
    {"fido", 60179},
    {"linuxconf", 98},
    {"swat", 901},
};

// A receiver makes at most this many datagram peers; later senders are
// still delivered but cannot be answered through a socket of their own.
const size_t MAXPEERS = 1024;
// Unread bytes kept before the socket stops taking more from the system
// (the peer then waits), unless the pending read needs more to complete.
const size_t MAXUNREAD = 16384;
// Most bytes a read up to a delimiter may gather without finding it: past
// this the socket fails rather than growing without bound.
const size_t MAXPENDINGREAD = 16u << 20;
// How long a listener that ran out of descriptors leaves new connections
// waiting before it tries again.
const double ACCEPTPAUSE = 0.1;

bool isalive(DzSocket *socket, uint64_t serial) {
  for (size_t i = 0; i < livesockets.size(); i++)
    if (livesockets[i] == socket)
      return livesocketserials[i] == serial;
  return false;
}

uint64_t serialof(DzSocket *socket) {
  for (size_t i = 0; i < livesockets.size(); i++)
    if (livesockets[i] == socket)
      return livesocketserials[i];
  return 0;
}

// Waits a moment for a read or write that a script waits for. False when
// the wait is over: gone when a handler closed the socket meanwhile, else
// the user or a signal interrupted it ("interrupted" in the result).
bool waitamoment(DzSocket *socket, uint64_t serial, bool &gone) {
  bool aborted = Dzsockethostservice->wait(0.25);
  gone = !isalive(socket, serial);
  if (gone)
    return false;
  if (aborted) {
    sys_setresult("interrupted");
    return false;
  }
  return true;
}

// Takes the read or write of the id out of its queue.
template <class Request>
void dropqueued(std::deque<Request> &queue, uint64_t id) {
  for (size_t i = 0; i < queue.size(); i++) {
    if (queue[i].id == id) {
      queue.erase(queue.begin() + (ptrdiff_t)i);
      break;
    }
  }
}

DzSocket *findbyname(const std::string &name) {
  for (DzSocket *s : livesockets)
    if (s->name == name)
      return s;
  return nullptr;
}

void post(DzSocket *s, const std::string &message,
          std::vector<std::string> params) {
  Dzsockethostservice->post(s->object, message.c_str(), params);
}

// Descriptors of the sockets stay above the standard streams and are not
// inherited by child processes.
int keepdescriptor(int fd) {
  if (fd > 2)
    return fd;
  int moved = fcntl(fd, F_DUPFD_CLOEXEC, 3);
  close(fd);
  return moved;
}

std::string dotted(const sockaddr_in &a) {
  char text[INET_ADDRSTRLEN] = "";
  inet_ntop(AF_INET, &a.sin_addr, text, sizeof text);
  return text;
}

std::string addressname(const sockaddr_in &a) {
  return dotted(a) + ":" + std::to_string(ntohs(a.sin_port));
}

// The first IPv4 address of the host: a dotted address as it stands, else
// the resolver's first answer.
bool resolve(const std::string &host, in_addr &out) {
  if (inet_aton(host.c_str(), &out) != 0)
    return true;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo *list = nullptr;
  if (host.empty() || getaddrinfo(host.c_str(), nullptr, &hints, &list) != 0)
    return false;
  bool found = false;
  for (addrinfo *a = list; a != nullptr; a = a->ai_next) {
    if (a->ai_family == AF_INET) {
      out = reinterpret_cast<sockaddr_in *>(a->ai_addr)->sin_addr;
      found = true;
      break;
    }
  }
  freeaddrinfo(list);
  return found;
}

// The port of the text after the colon: a whole number 1-65535, or a
// service name; 0 when it is neither.
uint16_t porttext(const std::string &text) {
  if (text.empty())
    return 0;
  char *end = nullptr;
  errno = 0;
  double d = strtod(text.c_str(), &end);
  if (end != text.c_str() && *end == '\0' && errno == 0 && std::isfinite(d)) {
    d = std::trunc(d);
    return d >= 1 && d <= 65535 ? (uint16_t)d : 0;
  }
  return net_serviceport(text.c_str());
}

// The host part of a socket name: before the colon, else before the bar.
std::string hostofname(const std::string &name) {
  size_t cut = name.find(':');
  if (cut == std::string::npos)
    cut = name.find('|');
  return name.substr(0, cut);
}

}  // namespace

const std::vector<DzSocket *> &net_sockets() { return livesockets; }

void net_wake() { wakeup = true; }

void net_pollsockets() {
  std::vector<pollfd> fds;
  bool busy = false;
  Dzpollservice->pollprepare(fds, busy);
  if (!fds.empty() && poll(fds.data(), fds.size(), 0) > 0)
    Dzpollservice->polldone(fds);
  else
    Dzpollservice->polldone({});  // forgets what was prepared
  // what the sockets delivered keeps the next wait from sleeping
  if (busy)
    net_wake();
}

uint16_t net_serviceport(const char *name) {
  for (const DzServiceRow &row : Dzservices)
    if (strcmp(row.name, name) == 0)
      return row.port;
  return 0;
}

// ---- The socket record ------------------------------------------------------

DzSocket::DzSocket(const std::string &n, int fd) : name(n), descriptor(fd) {
  livesockets.push_back(this);
  livesocketserials.push_back(++lastserial);
  deadline = sys_time() + Dzsockethostservice->timeout();
}

DzSocket::~DzSocket() {
  closedescriptor();
  for (size_t i = 0; i < livesockets.size(); i++) {
    if (livesockets[i] == this) {
      livesockets.erase(livesockets.begin() + (ptrdiff_t)i);
      livesocketserials.erase(livesocketserials.begin() + (ptrdiff_t)i);
      break;
    }
  }
  for (DzSocket *s : livesockets)
    if (s->receiver == this)
      s->receiver = nullptr;
}

void DzSocket::closedescriptor() {
  if (ssl != nullptr) {
    Dztlsservice->close(ssl, (sslstate & SSL_HANDSHAKEN) != 0);
    ssl = nullptr;
  }
  sslstate = 0;
  if (descriptor > 0 && !shared) {
    close(descriptor);
    // The peers of a datagram receiver share its descriptor: they end too.
    for (DzSocket *s : livesockets)
      if (s->shared && s->receiver == this)
        s->descriptor = 0;
  }
  descriptor = 0;
}

short DzSocket::pollevents() {
  if (descriptor <= 0 || shared)
    return 0;
  if (listening)
    return acceptpause > sys_time() ? 0 : POLLIN;
  // A handshake waits only for the direction the library asked for.
  if (secure && connected && (sslstate & (SSL_CONNECTING | SSL_ACCEPTING)))
    return sslwant != 0 ? sslwant : POLLOUT;
  short events = 0;
  if (connected && !closing &&
      (unread() < MAXUNREAD ||
       (!reads.empty() && !readdone(false, nullptr, nullptr))))
    events |= POLLIN;
  if (!connected || !writes.empty())
    events |= POLLOUT;
  if (secure)
    events |= sslwant;  // a transfer that the library must finish first
  return events;
}

void DzSocket::consume(size_t n, std::string &out) {
  out.assign(buffer, start, n);
  start += n;
  if (start == buffer.size()) {
    // A buffer that grew for a long read gives its room back.
    if (buffer.capacity() > 4 * MAXUNREAD)
      std::string().swap(buffer);
    else
      buffer.clear();
    start = 0;
  }
}

bool DzSocket::readdone(bool take, std::string *out, bool *eof) {
  if (reads.empty())
    return false;
  DzSocketRead &r = reads.front();
  bool ended = descriptor == 0 && !haserror;
  size_t avail = unread();
  size_t n = 0;
  bool ateof = false;
  if (r.hasuntil && r.until.empty()) {
    n = avail;
    ateof = descriptor == 0;
  } else if (r.hasuntil && r.until == "\x04") {
    if (!ended)
      return false;
    n = avail;
    ateof = true;
  } else if (r.hasuntil) {
    size_t len = r.until.size();
    size_t from = r.scanned >= len ? r.scanned - (len - 1) : 0;
    size_t at = buffer.find(r.until, start + from);
    if (at != std::string::npos) {
      n = at - start + len;
    } else {
      r.scanned = avail;
      if (!ended)
        return false;
      n = avail;
      ateof = true;
    }
  } else if (r.count > 0 && avail >= r.count) {
    n = r.count;
  } else if (r.count == 0 && avail > 0) {
    n = avail;
  } else {
    if (!ended || (r.count == 0 && avail == 0))
      return false;
    n = avail;
    ateof = true;
  }
  if (!take)
    return true;
  consume(n, *out);
  // A line read that ended at the end of the stream drops a final return.
  if (ateof && r.hasuntil && r.until == "\n" && !out->empty() &&
      out->back() == '\r')
    out->pop_back();
  if (eof != nullptr)
    *eof = ateof;
  return true;
}

bool DzSocket::readoverlong() {
  if (reads.empty() || unread() <= MAXPENDINGREAD)
    return false;
  const DzSocketRead &r = reads.front();
  if (!r.hasuntil || r.until.empty() || r.until == "\x04" ||
      readdone(false, nullptr, nullptr))
    return false;
  haserror = true;
  errortext = "Error reading socket: no \"" +
              std::string(r.until == "\n" ? "return" : "delimiter") +
              "\" within " + std::to_string(MAXPENDINGREAD) + " bytes";
  doclose();
  return true;
}

// ---- TLS over the descriptor ------------------------------------------------

bool DzSocket::handshakeexpired(double now) {
  if (!secure || descriptor <= 0 ||
      !(sslstate & (SSL_CONNECTING | SSL_ACCEPTING)) || now <= deadline)
    return false;
  failtls("SSL handshake timed out");
  if (!waiting)
    doclose();
  return true;
}

void DzSocket::failtls(const std::string &why) {
  haserror = true;
  errortext = why;
}

bool DzSocket::sslstep() {
  std::string error;
  if (ssl == nullptr) {
    if (!Dztlsservice->available()) {
      failtls("cannot load SSL library");
      return false;
    }
    DzTlsSettings settings;
    settings.server = (sslstate & SSL_ACCEPTING) != 0;
    settings.verify = verify;
    settings.host = hostofname(name);
    settings.authorities = Dzsockethostservice->certificates();
    settings.certificate = certificate;
    ssl = Dztlsservice->open(descriptor, settings, error);
    if (ssl == nullptr) {
      failtls(error);
      return false;
    }
  }
  uint16_t pending = sslstate & (SSL_CONNECTING | SSL_ACCEPTING);
  sslstate &= (uint16_t)~pending;
  switch (Dztlsservice->handshake(ssl, error)) {
  case TLS_DONE:
    sslstate |= SSL_HANDSHAKEN;
    return true;
  case TLS_WANTREAD:
    sslstate |= pending;
    sslwant = POLLIN;
    return true;
  case TLS_WANTWRITE:
    sslstate |= pending;
    sslwant = POLLOUT;
    return true;
  default:
    failtls(error.empty() ? "SSL handshake failed" : error);
    return false;
  }
}

bool DzSocket::tlsready() {
  if ((sslstate & (SSL_CONNECTING | SSL_ACCEPTING)) && !sslstep()) {
    errno = EPIPE;
    return false;
  }
  if (sslstate & SSL_NOTREADY) {
    errno = EAGAIN;
    return false;
  }
  return true;
}

long DzSocket::tlsanswer(DzTlsStatus status, size_t count,
                         const std::string &error, bool writing) {
  sslwant = 0;
  switch (status) {
  case TLS_DONE:
    return (long)count;
  case TLS_WANTREAD:
    sslwant = POLLIN;
    errno = EAGAIN;
    return -1;
  case TLS_WANTWRITE:
    sslwant = POLLOUT;
    errno = EAGAIN;
    return -1;
  case TLS_CLOSED:
    if (!writing)
      return 0;
    // Nothing can be sent to a peer that ended the session.
    errno = EPIPE;
    return -1;
  default:
    failtls(error.empty() ? "SSL error" : error);
    errno = EPIPE;
    return -1;
  }
}

long DzSocket::readbytes(char *data, size_t size) {
  if (!secure)
    return (long)recv(descriptor, data, size, 0);
  if (!tlsready())
    return -1;
  if (ssl == nullptr)
    return 0;
  size_t count = 0;
  std::string error;
  DzTlsStatus status = Dztlsservice->read(ssl, data, size, count, error);
  return tlsanswer(status, count, error, false);
}

long DzSocket::writebytes(const char *data, size_t size) {
  if (!secure)
    return (long)send(descriptor, data, size, MSG_NOSIGNAL);
  if (!tlsready())
    return -1;
  if (ssl == nullptr) {
    errno = EPIPE;
    return -1;
  }
  size_t count = 0;
  std::string error;
  DzTlsStatus status = Dztlsservice->write(ssl, data, size, count, error);
  return tlsanswer(status, count, error, true);
}

// ---- Handlers of the descriptor wait ---------------------------------------

void DzSocket::doclose() {
  writes.clear();
  closedescriptor();
  // Reads that the end completes come before socketClosed.
  if (!waiting && !haserror)
    deliverreads();
  if (!waiting) {
    if (haserror) {
      post(this, "socketError", {name, errortext});
    } else if (unread() == 0 && !closedposted) {
      closedposted = true;
      post(this, "socketClosed", {name});
    }
  }
  activity = true;
}

// Takes what the head reads can have now, in order, and sends their
// messages; after the last unread byte of a closed socket, socketClosed.
void DzSocket::deliverreads() {
  while (!waiting && readdone(false, nullptr, nullptr)) {
    std::string bytes;
    readdone(true, &bytes, nullptr);
    DzSocketRead r = std::move(reads.front());
    reads.pop_front();
    if (r.hasmessage)
      Dzsockethostservice->post(r.object, r.message.c_str(), {name, bytes});
    if (unread() == 0 && descriptor == 0 && !haserror && !closedposted) {
      closedposted = true;
      post(this, "socketClosed", {name});
    }
    activity = true;
  }
}

void DzSocket::readable() {
  if (datagram) {
    readdatagrams();
    return;
  }
  if (listening) {
    acceptconnections();
    return;
  }
  // Enough is buffered: the system keeps the rest (the peer waits).
  bool full = unread() >= MAXUNREAD &&
              (reads.empty() || readdone(false, nullptr, nullptr));
  if (descriptor > 0 && !full) {
    if (start > 0 && start >= buffer.size() / 2) {
      buffer.erase(0, start);
      start = 0;
    }
    // TLS hands over one record at a time: take what is there.
    long n = 0;
    for (int i = 0; i < (secure ? 16 : 1); i++) {
      // A plain socket takes what fills the allowance; TLS takes a whole
      // record (it would keep the rest where the wait cannot see it).
      size_t want = sizeof Dzsocketreadbuffer;
      if (!secure && unread() < MAXUNREAD)
        want = std::max<size_t>(MAXUNREAD - unread(), 4096);
      else if (secure && i > 0 && unread() >= MAXUNREAD)
        break;
      errno = 0;
      long got = readbytes(Dzsocketreadbuffer, want);
      if (got > 0)
        buffer.append(Dzsocketreadbuffer, (size_t)got);
      if (got <= 0) {
        if (n == 0)
          n = got;  // errno is this read's
        break;
      }
      n += got;
    }
    if (n > 0) {
      if (!reads.empty())
        reads.front().deadline = sys_time() + Dzsockethostservice->timeout();
      if (readoverlong())
        return;
    } else if (!(n < 0 &&
                 (errno == EAGAIN || errno == EINTR || errno == EWOULDBLOCK))) {
      // Also in a recheck pass: an error met there is not met again.
      if (n < 0 && !haserror) {
        haserror = true;
        errortext = "Error " + std::to_string(errno) + " reading socket";
      }
      doclose();
    }
  }
  recheck = false;
  if (!waiting && !reads.empty())
    deliverreads();
}

void DzSocket::readdatagrams() {
  for (int i = 0; i < 64 && descriptor > 0; i++) {
    int avail = 0;
    if (ioctl(descriptor, FIONREAD, &avail) != 0 || avail < 0)
      avail = 0;
    std::string data((size_t)std::max(avail, 1) + 65536, '\0');
    sockaddr_in from{};
    socklen_t fromlen = sizeof from;
    ssize_t n = recvfrom(descriptor, &data[0], data.size(), 0,
                         reinterpret_cast<sockaddr *>(&from), &fromlen);
    if (n < 0) {
      if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
        haserror = true;
        errortext = "Error " + std::to_string(errno) + " reading socket";
        doclose();
      }
      break;
    }
    data.resize((size_t)n);
    activity = true;
    if (!hasmessage)
      continue;  // nobody asked for datagrams: dropped
    std::string sender = addressname(from);
    if (listening && findbyname(sender) == nullptr) {
      size_t peers = 0;
      for (DzSocket *s : livesockets)
        if (s->receiver == this)
          peers++;
      if (peers < MAXPEERS) {
        DzSocket *peer = new DzSocket(sender, descriptor);
        peer->datagram = true;
        peer->connected = true;
        peer->shared = true;
        peer->object = object;
        peer->receiver = this;
        Dzsockethostservice->added(peer);
      }
    }
    post(this, message, {sender, data, name});
  }
  recheck = false;
}

void DzSocket::acceptconnections() {
  for (int i = 0; i < 64 && descriptor > 0; i++) {
    sockaddr_in from{};
    socklen_t fromlen = sizeof from;
    int fd = accept4(descriptor, reinterpret_cast<sockaddr *>(&from), &fromlen,
                     SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
      // Out of descriptors or memory the connection stays queued, and the
      // listener stays readable: it waits a while instead of spinning.
      if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS ||
          errno == ENOMEM)
        acceptpause = sys_time() + ACCEPTPAUSE;
      return;
    }
    fd = keepdescriptor(fd);
    if (fd < 0)
      continue;
    DzSocket *s = new DzSocket(addressname(from), fd);
    s->connected = true;
    s->object = object;
    s->secure = secure;
    s->certificate = certificate;
    Dzsockethostservice->added(s);
    if (secure) {
      s->sslstate |= SSL_ACCEPTING;
      if (!s->sslstep())
        s->doclose();
    }
    if (hasmessage)
      post(this, message, {s->name, name});
    activity = true;
  }
}

void DzSocket::writable() {
  if (!datagram && !listening && !connected) {
    connected = true;
    if (hasmessage) {
      post(this, message, {name});
      hasmessage = false;
      message.clear();
      activity = true;
    }
  }
  connected = true;
  if (secure && (sslstate & (SSL_CONNECTING | SSL_ACCEPTING)) &&
      writes.empty()) {
    // Nothing to send: the handshake still moves on.
    if (!sslstep()) {
      doclose();
      return;
    }
  }
  int lasterror = 0;
  while (!writes.empty() && descriptor > 0) {
    DzSocketWrite &w = writes.front();
    if (w.done < w.data.size()) {
      errno = 0;
      long n = writebytes(w.data.data() + w.done, w.data.size() - w.done);
      if (n < 0) {
        lasterror = errno;
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
          break;
        if (!haserror) {
          haserror = true;
          errortext = "Error " + std::to_string(errno) + " on socket";
        }
        doclose();
        return;
      }
      w.done += (size_t)n;
      w.deadline = sys_time() + Dzsockethostservice->timeout();
    }
    if (w.done < w.data.size() || !w.hasmessage)
      break;
    DzSocketWrite done = std::move(w);
    writes.pop_front();
    Dzsockethostservice->post(done.object, done.message.c_str(), {name});
    activity = true;
  }
  if (closing && (writes.empty() || lasterror == EPIPE))
    closedescriptor();
}

// ---- Opening and accepting ----------------------------------------------------

// A new non-blocking IPv4 socket, stream or datagram, that the engine
// keeps; -1 after setting the result when there is none.
static int newsocket(bool datagram) {
  int fd = socket(
      AF_INET,
      (datagram ? SOCK_DGRAM : SOCK_STREAM) | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd >= 0)
    fd = keepdescriptor(fd);
  if (fd < 0)
    sys_setresult("can't create socket");
  return fd;
}

DzSocket *net_opensocket(const std::string &name, bool datagram,
                         DzObject *object, const char *message, bool secure,
                         bool verify) {
  std::string target = name.substr(0, name.find('|'));
  size_t colon = target.find(':');
  uint16_t port = 80;
  if (colon != std::string::npos) {
    port = porttext(target.substr(colon + 1));
    if (port == 0) {
      sys_setresult("not a valid port");
      return nullptr;
    }
  }
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  if (!resolve(target.substr(0, colon), address.sin_addr)) {
    sys_setresult("can't find host");
    return nullptr;
  }
  int fd = newsocket(datagram);
  if (fd < 0)
    return nullptr;
  DzSocket *s = new DzSocket(name, fd);
  s->datagram = datagram;
  s->connected = datagram;
  s->object = object;
  if (message != nullptr) {
    s->hasmessage = true;
    s->message = message;
  }
  s->secure = secure && !datagram;
  if (s->secure)
    s->sslstate |= SSL_CONNECTING;
  s->verify = verify;
  if (connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) !=
          0 &&
      errno != EINPROGRESS && errno != EINTR) {
    delete s;
    sys_setresult("can't connect to host");
    return nullptr;
  }
  return s;
}

DzSocket *net_acceptsockets(uint16_t port, DzObject *object,
                            const char *message, bool datagram, bool secure,
                            const std::string &certificate) {
  int fd = newsocket(datagram);
  if (fd < 0)
    return nullptr;
  int on = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_ANY);
  address.sin_port = htons(port);
  if (bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
      (!datagram && listen(fd, 128) != 0)) {
    close(fd);
    sys_setresult("Error binding socket");
    return nullptr;
  }
  DzSocket *s = new DzSocket(std::to_string(port), fd);
  s->listening = true;
  s->datagram = datagram;
  s->connected = datagram;
  s->object = object;
  if (message != nullptr) {
    s->hasmessage = true;
    s->message = message;
  }
  s->secure = secure && !datagram;
  s->certificate = certificate;
  return s;
}

// ---- Reading, writing, closing ------------------------------------------------

bool net_readsocket(DzSocket *socket, DzValueHolder &value, uint32_t count,
                    const char *until, const char *message) {
  value.setempty();
  if (socket->datagram) {
    // Datagrams are never waited for: later ones go to this reader.
    socket->object = value.object;
    socket->hasmessage = message != nullptr;
    socket->message = message != nullptr ? message : "";
    return message == nullptr;
  }
  if (socket->listening) {
    sys_setresult("can't read from this socket");
    return message == nullptr;
  }
  DzSocketRead r;
  r.count = count;
  if (until != nullptr) {
    r.hasuntil = true;
    r.until = until;
  }
  r.deadline = sys_time() + Dzsockethostservice->timeout();
  r.object = value.object;
  if (message != nullptr) {
    r.hasmessage = true;
    r.message = message;
  }
  uint64_t id = ++lastrequest;
  r.id = id;
  socket->reads.push_back(std::move(r));
  if (message != nullptr) {
    socket->recheck = true;
    return false;
  }
  uint64_t serial = serialof(socket);
  bool waswaiting = socket->waiting;
  socket->waiting = true;
  std::string bytes;
  bool got = false;
  for (;;) {
    if (!socket->reads.empty() && socket->reads.front().id == id &&
        socket->readdone(false, nullptr, nullptr)) {
      bool eof = false;
      socket->readdone(true, &bytes, &eof);
      if (eof)
        sys_setresult("eof");
      got = true;
      break;
    }
    if (socket->haserror) {
      sys_setresult(socket->errortext.c_str());
      break;
    }
    if (socket->descriptor == 0) {
      sys_setresult("eof");
      break;
    }
    double deadline = 0.0;
    for (const DzSocketRead &q : socket->reads)
      if (q.id == id)
        deadline = q.deadline;
    if (sys_time() > deadline) {
      sys_setresult("timeout");
      break;
    }
    // Data may already wait in the system: take it before waiting.
    socket->readable();
    if (!socket->reads.empty() && socket->reads.front().id == id &&
        socket->readdone(false, nullptr, nullptr))
      continue;
    bool gone;
    if (!waitamoment(socket, serial, gone)) {
      if (gone)
        return true;  // nothing was read
      break;
    }
  }
  dropqueued(socket->reads, id);
  socket->waiting = waswaiting;
  if (got)
    value.copystring(bytes.data(), (uint32_t)bytes.size());
  // The next read may be complete already.
  if (!socket->waiting && !socket->reads.empty())
    socket->recheck = true;
  return true;
}

void net_writesocket(DzSlice data, DzSocket *socket, DzObject *object,
                     const char *message) {
  if (socket->datagram) {
    ssize_t n = -1;
    if (socket->descriptor > 0) {
      if (socket->shared) {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        size_t colon = socket->name.find(':');
        std::string host = socket->name.substr(0, colon);
        if (colon != std::string::npos &&
            inet_aton(host.c_str(), &to.sin_addr) != 0) {
          to.sin_port = htons((uint16_t)atoi(socket->name.c_str() + colon + 1));
          n = sendto(socket->descriptor, data.ptr, data.len, MSG_NOSIGNAL,
                     reinterpret_cast<sockaddr *>(&to), sizeof to);
        }
      } else {
        n = send(socket->descriptor, data.ptr, data.len, MSG_NOSIGNAL);
      }
    }
    if (n < 0) {
      sys_setresult("error sending datagram");
      return;
    }
    if (message != nullptr) {
      Dzsockethostservice->post(object, message, {socket->name});
      socket->activity = true;
    }
    return;
  }
  if (socket->descriptor == 0 || socket->listening) {
    sys_setresult("socket closed");
    return;
  }
  DzSocketWrite w;
  w.deadline = sys_time() + Dzsockethostservice->timeout();
  w.object = object;
  if (message != nullptr) {
    w.hasmessage = true;
    w.message = message;
  }
  w.data.assign(data.ptr, data.len);
  uint64_t id = ++lastrequest;
  w.id = id;
  socket->writes.push_back(std::move(w));
  if (message != nullptr) {
    if (socket->connected)
      socket->writable();
    return;
  }
  uint64_t serial = serialof(socket);
  bool waswaiting = socket->waiting;
  socket->waiting = true;
  if (socket->connected)
    socket->writable();
  for (;;) {
    const DzSocketWrite *mine = nullptr;
    for (const DzSocketWrite &q : socket->writes)
      if (q.id == id)
        mine = &q;
    if (mine != nullptr && mine->done == mine->data.size() &&
        &socket->writes.front() == mine)
      break;
    if (socket->haserror) {
      sys_setresult(socket->errortext.c_str());
      break;
    }
    if (socket->descriptor == 0 || mine == nullptr) {
      sys_setresult("socket closed");
      break;
    }
    if (sys_time() > mine->deadline) {
      sys_setresult("timeout");
      break;
    }
    bool gone;
    if (!waitamoment(socket, serial, gone)) {
      if (gone)
        return;
      break;
    }
  }
  dropqueued(socket->writes, id);
  socket->waiting = waswaiting;
  // Writes queued behind this one go on.
  if (socket->connected && !socket->writes.empty() && socket->descriptor > 0)
    socket->writable();
}

void net_closesocket(DzSocket *socket) {
  socket->reads.clear();
  socket->buffer.clear();
  socket->start = 0;
  if (socket->writes.empty() || socket->datagram ||
      (socket->secure && (socket->sslstate & SSL_NOTREADY)))
    socket->closedescriptor();
  else
    socket->closing = true;
}

// ---- Host names and addresses -----------------------------------------------

std::string net_gethostname() {
  char name[256] = "";
  if (gethostname(name, sizeof name - 1) != 0)
    return {};
  name[sizeof name - 1] = '\0';
  return name;
}

// The dotted IPv4 address of one end of the socket's connection, asked
// with getsockname (this end) or getpeername (the other); false when the
// socket has no descriptor or the end is not IPv4.
static bool endaddress(DzSocket *socket,
                       int (*ask)(int, sockaddr *, socklen_t *),
                       std::string &address) {
  sockaddr_in a{};
  socklen_t len = sizeof a;
  if (socket->descriptor <= 0 ||
      ask(socket->descriptor, reinterpret_cast<sockaddr *>(&a), &len) != 0 ||
      a.sin_family != AF_INET)
    return false;
  address = dotted(a);
  return true;
}

bool net_gethostaddress(DzSocket *socket, std::string &address) {
  return endaddress(socket, getsockname, address);
}

bool net_getpeeraddress(DzSocket *socket, std::string &address) {
  if (socket->shared) {
    address = hostofname(socket->name);
    return true;
  }
  return endaddress(socket, getpeername, address);
}

bool net_hostnametoaddress(const std::string &text, std::string &addresses) {
  std::string host = text.substr(0, text.find_first_of("|:"));
  addresses.clear();
  in_addr direct{};
  if (inet_aton(host.c_str(), &direct) != 0) {
    char t[INET_ADDRSTRLEN] = "";
    inet_ntop(AF_INET, &direct, t, sizeof t);
    addresses = t;
    return true;
  }
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo *list = nullptr;
  if (host.empty() || getaddrinfo(host.c_str(), nullptr, &hints, &list) != 0)
    return false;
  std::vector<std::string> seen;
  for (addrinfo *a = list; a != nullptr; a = a->ai_next) {
    if (a->ai_family != AF_INET)
      continue;
    std::string d = dotted(*reinterpret_cast<sockaddr_in *>(a->ai_addr));
    if (std::find(seen.begin(), seen.end(), d) != seen.end())
      continue;
    seen.push_back(d);
    if (!addresses.empty())
      addresses += '\n';
    addresses += d;
  }
  freeaddrinfo(list);
  return !seen.empty();
}

bool net_hostaddresstoname(const std::string &text, std::string &name) {
  std::string host = text.substr(0, text.find_first_of("|:"));
  name.clear();
  sockaddr_in a{};
  a.sin_family = AF_INET;
  if (inet_pton(AF_INET, host.c_str(), &a.sin_addr) != 1)
    return false;
  char found[NI_MAXHOST] = "";
  if (getnameinfo(reinterpret_cast<sockaddr *>(&a), sizeof a, found,
                  sizeof found, nullptr, 0, NI_NAMEREQD) != 0)
    return false;
  name = found;
  return true;
}

std::string net_dnsservers(const char *path) {
  std::string list;
  FILE *f = fopen(path, "r");
  if (f == nullptr)
    return list;
  char line[1024];
  while (fgets(line, sizeof line, f) != nullptr) {
    char first[1024], second[1024];
    if (sscanf(line, "%1023s %1023s", first, second) != 2 ||
        strcmp(first, "nameserver") != 0)
      continue;
    if (!list.empty())
      list += '\n';
    list += second;
  }
  fclose(f);
  return list;
}

// ---- The descriptor wait's share ----------------------------------------------

namespace {

class DzSocketPoll : public DzPollService {
public:
  void pollprepare(std::vector<pollfd> &fds, bool &busy) override;
  void polldone(const std::vector<pollfd> &fds) override;
  double pollwithin() override;
};
DzSocketPoll pollservice;

void DzSocketPoll::pollprepare(std::vector<pollfd> &fds, bool &busy) {
  polledsockets.clear();
  polledserials.clear();
  polledfirst = fds.size();
  if (wakeup) {
    wakeup = false;
    busy = true;
  }
  // A read with a message may complete from bytes already here.
  for (size_t i = 0; i < livesockets.size(); i++)
    if (livesockets[i]->recheck)
      livesockets[i]->readable();
  // Handshakes past the socket timeout end.
  double now = sys_time();
  for (size_t i = 0; i < livesockets.size(); i++)
    if (livesockets[i]->handshakeexpired(now))
      busy = true;
  for (size_t i = 0; i < livesockets.size(); i++) {
    DzSocket *s = livesockets[i];
    if (s->activity) {
      busy = true;
      s->activity = false;
    }
    short events = s->pollevents();
    if (events == 0)
      continue;
    fds.push_back({s->descriptor, events, 0});
    polledsockets.push_back(s);
    polledserials.push_back(livesocketserials[i]);
  }
}

// The nearest of the handshake deadlines and the listeners' pauses.
double DzSocketPoll::pollwithin() {
  double now = sys_time(), within = -1.0;
  for (DzSocket *s : livesockets) {
    double at = 0.0;
    if (s->listening && s->acceptpause > now)
      at = s->acceptpause;
    else if (s->secure && s->descriptor > 0 &&
             (s->sslstate & (SSL_CONNECTING | SSL_ACCEPTING)))
      at = s->deadline;
    else
      continue;
    double left = at > now ? at - now : 0.0;
    if (within < 0.0 || left < within)
      within = left;
  }
  return within;
}

void DzSocketPoll::polldone(const std::vector<pollfd> &fds) {
  // Handlers only queue messages, so no socket goes meanwhile; the check
  // guards against one that did all the same.
  std::vector<DzSocket *> sockets;
  sockets.swap(polledsockets);
  std::vector<uint64_t> serialsnow;
  serialsnow.swap(polledserials);
  for (size_t i = 0; i < sockets.size() && polledfirst + i < fds.size(); i++) {
    short re = fds[polledfirst + i].revents;
    DzSocket *s = sockets[i];
    if (re == 0 || !isalive(s, serialsnow[i]) || s->descriptor <= 0 ||
        s->descriptor != fds[polledfirst + i].fd)
      continue;
    if (re & POLLNVAL) {
      if (!s->haserror) {
        s->haserror = true;
        s->errortext = "select error";
      }
      if (!s->waiting)
        s->doclose();
      continue;
    }
    if (!s->connected && !s->datagram && !s->listening &&
        (re & (POLLERR | POLLHUP))) {
      int error = 0;
      socklen_t len = sizeof error;
      getsockopt(s->descriptor, SOL_SOCKET, SO_ERROR, &error, &len);
      if (error == ECONNREFUSED || error == ETIMEDOUT ||
          error == EHOSTUNREACH || error == ENETUNREACH) {
        // The connection could not be made.
        s->haserror = true;
        s->errortext = "can't connect to host";
        s->doclose();
        continue;
      }
      if (error != 0) {
        // Made, then lost before anything was read.
        s->connected = true;
        s->haserror = true;
        s->errortext = "Error " + std::to_string(error) + " reading socket";
        s->readable();  // what arrived before the loss stays readable
        if (s->descriptor > 0)
          s->doclose();
        continue;
      }
    }
    if (re & (POLLOUT | POLLERR | POLLHUP))
      s->writable();
    if (s->descriptor > 0 && !s->shared && (re & (POLLIN | POLLERR | POLLHUP)))
      s->readable();
  }
}

}  // namespace

DzPollService *net_pollservice() { return &pollservice; }
