/*
 * Runs the accept command and joins the socket layer to the engine through two service objects.
 * One serves the layer: it queues socket messages on the display, waits through the display and
 * supplies the timeout and certificates. The other serves the interpreter: it reports a socket's
 * state and opens, reads, writes, closes and checks sockets. Sockets from accept, from open and
 * from the layer itself all enter one table through sockets_append. sockets_reset_globals has to
 * install both objects before they can be reached through their services.
 */
#include "commands/sockets.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "commands/files.h"
#include "commands/statementlist.h"
#include "interpreter/errorlist.h"
#include "interpreter/expression.h"
#include "interpreter/globalprops.h"
#include "interpreter/handlerlist.h"
#include "interpreter/keywords.h"
#include "interpreter/scanner.h"
#include "interpreter/services.h"
#include "interpreter/streamio.h"
#include "interpreter/util.h"
#include "interpreter/valueholder.h"
#include "objects/display.h"
#include "objects/object.h"
#include "platform/processes.h"
#include "platform/services.h"
#include "platform/sockets.h"
#include "platform/sysservices.h"

// The table is reallocated for each new socket, so a pointer into the old array is dead after this
// call; indexes of existing sockets stay the same.
void sockets_append(DzSocket *socket) {
  DzSocket **table = new DzSocket *[Dzsocketcount + 1];
  std::copy(Dzsockettable, Dzsockettable + Dzsocketcount, table);
  table[Dzsocketcount] = socket;
  delete[] Dzsockettable;
  Dzsockettable = table;
  Dzsocketcount++;
}

namespace {

// ---- The engine's side of the socket layer ------------------------------------

class DzSocketHost : public DzSocketHostService {
public:
  double timeout() override { return Dzsockettimeout; }
  void post(DzObject *object, const char *message,
            const std::vector<std::string> &params) override {
    if (object == nullptr)
      return;
    // tail points at the link to fill next, so the parameters keep the order of params and an
    // empty vector leaves head null.
    DzParameter *head = nullptr, **tail = &head;
    for (const std::string &text : params) {
      DzValueHolder vh;
      vh.copystring(text.data(), (uint32_t)text.size());
      DzParameter *p = new DzParameter;
      p->setvalue(vh);
      *tail = p;
      tail = &p->next;
    }
    // The n + 1 bytes take the closing NUL along; the queue gets this new array, not the caller's
    // pointer.
    size_t n = strlen(message);
    char *name = new char[n + 1];
    memcpy(name, message, n + 1);
    Dzscreen->postparameters(object, name, head);
  }
  bool wait(double seconds) override {
    bool aborted = Dzscreen->wait(seconds, true, true);
    return aborted || Dzsignalinterrupt;
  }
  void added(DzSocket *socket) override { sockets_append(socket); }
  std::string certificates() override { return Dzsslcertificates; }
};
DzSocketHost hostservice;

// What the interpreter asks of the sockets.
class DzSocketTable : public DzSocketService {
public:
  // Nothing is copied for the name and the deadlines: st points into the socket and its first
  // queued read and write, so it must not outlive them. An empty queue gives a null deadline.
  void state(DzSocket *s, DzSocketState &st) override {
    st.name = s->name.c_str();
    st.object = s->object;
    st.waiting = s->waiting;
    st.listening = s->listening;
    st.connected = s->connected;
    st.closing = s->closing;
    st.fd = s->descriptor;
    // After an error nothing more is delivered: what is left goes too.
    st.unread = s->haserror ? 0 : s->unread();
    st.connectdeadline = &s->deadline;
    st.readdeadline = s->reads.empty() ? nullptr : &s->reads.front().deadline;
    st.writedeadline = s->writes.empty() ? nullptr
                                         : &s->writes.front().deadline;
  }
  void deleted(DzSocket *s) override { delete s; }
  double check(double now) override {
    // Without sockets there is no deadline to wait for, hence infinity.
    if (Dzsocketcount == 0)
      return HUGE_VAL;
    // This call can shrink the table, which is why the count is tested again after it.
    double next = io_check_sockets(now);
    // The run loop ends once the last socket is gone: let it look.
    if (Dzsocketcount == 0)
      net_wake();
    // Never a time already past: the wait would not sleep at all.
    return next > now ? next : now + 0.001;
  }
  bool open(const char *name, bool datagram, DzObject *object,
            const char *message, bool secure, bool verify) override {
    DzSocket *s = net_opensocket(name, datagram, object, message, secure,
                                 verify);
    if (s != nullptr)
      sockets_append(s);
    return true;
  }
  bool read(size_t index, DzValueHolder &ep, uint32_t count,
            const char *sentinel, const char *message) override {
    // The index is not checked here; it must be below Dzsocketcount.
    return net_readsocket(Dzsockettable[index], ep, count, sentinel, message);
  }
  void write(size_t index, DzValueHolder &ep, DzObject *object,
             const char *message) override {
    net_writesocket(ep.text, Dzsockettable[index], object, message);
  }
  void close(size_t index) override { net_closesocket(Dzsockettable[index]); }
  bool peeraddress(DzSocket *s, std::string &address) override {
    return net_getpeeraddress(s, address);
  }
};
DzSocketTable tableservice;

// Skips one optional word of the socket table of that code.
bool skipsocketword(DzScanner &sp, int code) {
  DzCharClass cl;
  if (sp.next(cl) != PS_NORMAL)
    return false;
  const DzKeywordEntry *te = nullptr;
  if (cl == CC_ID && sp.lookup(ST_SOCKET, te) == PS_NORMAL &&
      (int)te->code == code)
    return true;
  // A word of another code is put back, so the caller can try the next code on the same token.
  sp.backup();
  return false;
}

// Skips the optional word that may stand before a message.
void skipmessageword(DzScanner &sp) {
  static const char *const words[] = {"callback", "empty", "keyword", "message",
                                      "new"};
  // At most one word is passed over; a second one is left to the message expression.
  for (const char *w : words)
    if (cmd_skipword(sp, w))
      return;
}

}  // namespace

void sockets_reset_globals() {
  Dzsocketservice.install(&tableservice);
  Dzsockethostservice.install(&hostservice);
  Dzpollservice.install(net_pollservice());
}

// ---- accept -------------------------------------------------------------------

DzAccept::~DzAccept() {
  delete port;
  delete message;
  delete certificate;
}

DzParseStatus DzAccept::parse(DzScanner &sp) {
  initpoint(sp);
  // Secure and datagram exclude each other: once one is read, the other is not looked for.
  if (skipsocketword(sp, 2))
    secure = true;
  else if (skipsocketword(sp, 1))
    datagram = true;
  // Up to three filler words of code 0 may follow, in any order; each try that finds none leaves
  // the scanner where it was.
  for (int i = 0; i < 3; i++)
    skipsocketword(sp, 0);
  if (scr_parseexp(sp, false, false, port) != PS_NORMAL)
    return cmd_parsefail(sp, PE_ACCEPT);
  cmd_skipword(sp, "with");
  skipmessageword(sp);
  if (scr_parseexp(sp, false, false, message) != PS_NORMAL)
    return cmd_parsefail(sp, PE_ACCEPT);
  // The clauses may repeat in any order and the last of a kind wins. The loop ends at the first
  // token that is neither "with" nor "without".
  for (;;) {
    if (cmd_skipword(sp, "with")) {
      if (cmd_skipword(sp, "verification")) {
        verification = true;
      } else if (cmd_skipword(sp, "certificate")) {
        // A repeated certificate clause would otherwise leak the expression parsed before it.
        delete certificate;
        certificate = nullptr;
        if (scr_parseexp(sp, false, false, certificate) != PS_NORMAL)
          return cmd_parsefail(sp, PE_ACCEPT);
      } else {
        return cmd_parsefail(sp, PE_ACCEPT_VERIFICATION);
      }
    } else if (cmd_skipword(sp, "without")) {
      if (!cmd_skipword(sp, "verification"))
        return cmd_parsefail(sp, PE_ACCEPT_VERIFICATION);
      verification = false;
    } else {
      break;
    }
  }
  return PS_NORMAL;
}

DzExecStatus DzAccept::exec(DzValueHolder &ep) {
  // Cleared first, so that a result left by an earlier command is not taken for this one's.
  handlerlist_setresult("");
  // secure mode refuses listeners with the error "open socket" gives
  if (files_securemode_refuses(EE_OPEN_SECURE, line, column))
    return ES_ERROR;
  double d;
  if (!port->eval(ep) || !ep.getreal(d, line, column, EE_ACCEPT))
    return cmd_execfail(EE_ACCEPT, line, column);
  // Rounds to the nearest whole port before the range test: 65535.4 becomes 65535 and passes,
  // 65535.5 becomes 65536 and is refused. A refusal goes into the result and the script runs on.
  d = std::floor(d + 0.5);
  if (d > 65535) {
    handlerlist_setresult("not a valid port");
    return ES_NORMAL;
  }
  // A negative number becomes port 0, since casting it straight to uint16_t would not be defined.
  uint16_t portnumber = d < 0 ? 0 : (uint16_t)d;
  std::string msg, file;
  if (!cmd_evaltext(message, ep, msg))
    return cmd_execfail(EE_ACCEPT, line, column);
  if (certificate != nullptr && !cmd_evaltext(certificate, ep, file))
    return cmd_execfail(EE_ACCEPT, line, column);
  DzSocket *s = net_acceptsockets(portnumber, ep.object, msg.c_str(), datagram,
                                  secure, file);
  // Without a listener nothing joins the table, and the statement still ends normally.
  if (s != nullptr)
    sockets_append(s);
  return ES_NORMAL;
}

namespace {
const DzStatementRow rows[] = {
    {C_ACCEPT, factory_makestatement<DzAccept>},
};
}  // namespace

const DzStatementTable Dzsocketstatements = {rows,
                                             sizeof rows / sizeof rows[0]};
