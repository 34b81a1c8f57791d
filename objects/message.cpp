// The message path: sending a message to an object, the base handle
// operation with the script parsed on demand, the report of uncaught
// errors, the convenience senders, the "do" and evaluate wrappers and the
// messageMessages trace.
#include <sys/resource.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "interpreter/debugger.h"
#include "interpreter/definednames.h"
#include "interpreter/errorlist.h"
#include "interpreter/errortexts.h"
#include "interpreter/expression.h"
#include "interpreter/handler.h"
#include "interpreter/handlerlist.h"
#include "interpreter/keywords.h"
#include "interpreter/scanner.h"
#include "interpreter/services.h"
#include "interpreter/statement.h"
#include "interpreter/streamio.h"
#include "interpreter/util.h"
#include "interpreter/valueholder.h"
#include "interpreter/variable.h"
#include "objects/app.h"
#include "objects/card.h"
#include "objects/dispatch.h"
#include "objects/display.h"
#include "objects/errorreport.h"
#include "objects/messagepath.h"
#include "objects/nametable.h"
#include "objects/object.h"
#include "objects/services.h"
#include "objects/stack.h"
#include "platform/macroman.h"
#include "platform/sockets.h"
#include "platform/sysservices.h"

const char *const Dzhandlerkinds[5] = {"undefined", "message", "function",
                                       "getprop", "setprop"};

// Half the machine stack the process has (4 MB when unlimited).
static size_t halfmachinestack() {
  struct rlimit rl;
  if (getrlimit(RLIMIT_STACK, &rl) == 0 && rl.rlim_cur != RLIM_INFINITY)
    return (size_t)rl.rlim_cur / 2;
  return 4 * 1024 * 1024;
}

void object_freescriptlist(DzScriptnode *&list) {
  while (list != nullptr) {
    DzScriptnode *node = list->remove(list);
    delete node;
  }
}

static void installhooks();

// handledepth: nested runs of handle, a second guard beside the
// machine-stack depth, so that a recursion stops even where frames are
// unusually large. stackceiling: bytes of machine stack that may be used
// at most, whatever recursionLimit says. windowlow and windowspan: the
// addresses a frame may have, low to low + span, as made for the
// recursionLimit windowlimit and the stack base (none made: UINT64_MAX).
// passedon: the object whose own handler has already run and passed, so
// that its handle goes on along the path without running it again.
// unnamedmessages: engine messages found unhandled, by the address of
// their name (see knownunhandled). unhandlednames: short names of any
// kind found unhandled, by their text (see mayhandle).
// pendingscripts: objects whose script waits to be parsed (see
// notepending): while there are some, every message walks its path, whose
// scripts it may parse (reporting a script that fails, starting idle
// messages). Dzpendingcards: the cards among them (counted when known to be
// cards; a card counted as another object only makes messages walk more),
// made at the first and kept to the end of the run (a reset frees it).
// scriptlesshandlers: objects that answer messages without a script.
// keptnames: the names of the unloaded scripts that keep them counted, by
// object. Dzsortednametable: the entries of the names table by address,
// made at the first look and kept by resets, as the table is.
// nextsocketpoll: when a long-running script next serves the sockets.
namespace {
struct DzUnnamed {
  const char *name;
  uint64_t growth;
  bool operator==(const DzUnnamed &o) const {
    return name == o.name && growth == o.growth;
  }
};
struct DzUnhandledName {
  uint64_t growth;
  uint32_t len;
  uint8_t kind;  // 0: a free slot
  char text[19];
  bool operator==(const DzUnhandledName &o) const {
    return growth == o.growth && len == o.len && kind == o.kind &&
           memcmp(text, o.text, sizeof text) == 0;
  }
};
using DzKeptNames = std::unordered_map<const DzObject *, std::vector<uint16_t>>;
// What a call's walk along its object's path found: the first object
// whose own script holds the handler, with the stamps of that moment. A
// walk past a stack's own script (to the stacks in use, the main stack)
// depends on the target, and is noted only while no externals are
// loaded; none is kept from the root on (the back scripts). The walk is
// known by its message's name and parameters, which every step passes
// on; a message sent while it walks (a script's parsing error reported)
// is another walk.
struct DzPathRecord {
  const char *name = nullptr;
  DzParameter *params = nullptr;
  DzObject *holder = nullptr;
  DzHandler *handler = nullptr;
  uint64_t stamp = 0;
  uint64_t pathstamp = 0;
  DzObject *target = nullptr;
  bool pastastack = false;
};
}  // namespace

#define OBJECT_PRIVATE(V, O, K)                                                \
  V(uint32_t, handledepth, 0)                                                  \
  V(DzObject *, passedon, nullptr)                                             \
  V(DzPathRecord *, pathrecord, nullptr) /* a call's walk being noted */       \
  V(size_t, stackceiling, halfmachinestack())                                  \
  V(uint64_t, windowlimit, UINT64_MAX)                                         \
  V(uintptr_t, windowlow, 0)                                                   \
  V(uintptr_t, windowspan, UINTPTR_MAX)                                        \
  V(DzType<DzUnnamed[64]>, unnamedmessages, {})                                \
  V(DzType<DzUnhandledName[16]>, unhandlednames, {})                           \
  V(size_t, pendingscripts, 0)                                                 \
  O(std::unordered_set<const DzObject *> *, Dzpendingcards, nullptr,           \
    dz_delete)                                                                 \
  V(size_t, scriptlesshandlers, 0)                                             \
  V(DzKeptNames, keptnames, {})                                                \
  K(std::vector<const char *>, Dzsortednametable, {})                          \
  V(double, nextsocketpoll, 0.0)
DZ_GLOBALS_DEFINE_WITH_PRIVATE(object, DZ_OBJECT_GLOBALS, OBJECT_PRIVATE,
                               installhooks)

static std::unordered_set<const DzObject *> &pendingcards() {
  if (Dzpendingcards == nullptr)
    Dzpendingcards = new std::unordered_set<const DzObject *>;
  return *Dzpendingcards;
}

void object_countscriptlesshandler(int by) {
  scriptlesshandlers += (size_t)(ptrdiff_t)by;
}

void object_keepnames(const DzObject *obj, const DzHandlerList &list,
                      uint8_t handlerflags) {
  if (handlerflags & (HH_IDLE | HH_MOUSE_WITHIN | HH_MOUSE_STILL_DOWN))
    return;
  object_releasenames(obj);
  keptnames[obj] = handlerlist_keepnames(list);
}

void object_releasenames(const DzObject *obj) {
  if (keptnames.empty())
    return;
  auto kept = keptnames.find(obj);
  if (kept == keptnames.end())
    return;
  handlerlist_releasenames(kept->second);
  keptnames.erase(kept);
}

bool object_keepsnames(const DzObject *obj) {
  return !keptnames.empty() && keptnames.count(obj) != 0;
}

void object_set_stack_base(const void *base) {
  Dzstackbase = static_cast<const char *>(base);
  windowlimit = UINT64_MAX;
}

static bool object_oncard(DzObject *obj) {
  uint16_t type = obj->gettype();
  if (type == CT_CARD)
    return true;
  DzObject *parent = obj->getparent();
  return type != CT_GROUP && parent != nullptr && parent->gettype() == CT_CARD;
}

namespace {
// What the interpreter asks of the message path.
class DzObjectMessagePath : public DzMessagePathService {
public:
  DzExecStatus call(DzValueHolder &ep, DzObject *obj, uint8_t kind,
                    DzSlice name, DzParameter *params,
                    DzCallCache *cache) override;
  bool checkabort() override {
    // The display is asked when it raised its flag (or a signal came).
    if ((Dzsignalinterrupt || Dzpollwanted) && Dzscreen->checkabort())
      return true;
    // A long-running script keeps the sockets going, twice a second.
    if (Dzsocketcount != 0) {
      double now = sys_time();
      if (now >= nextsocketpoll) {
        nextsocketpoll = now + 0.5;
        net_pollsockets();
      }
    }
    return false;
  }
  void execerrorscleared() override { Dzerrorobject = nullptr; }
  void postmessage(DzObject *target, const char *message,
                   const char *parameter) override;
};
DzObjectMessagePath messagepathservice;
}  // namespace

// The handler of obj's own script that a call from a call site runs first
// (no front scripts, no dynamic path), when the site's cache still holds
// it; none else. Inline: every call of a site that found its handler
// before comes here, and the handler stays in a register.
static inline DzHandler *cachedhandler(DzObject *obj, DzCallCache *cache) {
  // a site's memory holds an object only with a stamp (which starts past
  // the empty memory's): an object found there is one
  if (cache != nullptr && Dzfrontscripts == nullptr &&
      Dzdynamiccard == nullptr && cache->stamp == Dzhandlerlistchanges &&
      cache->object == obj && obj->getparent() != nullptr)
    return cache->handler;
  return nullptr;
}

// cachedhandler's answer for a site whose cache does not hold it: the
// handler found in obj's own script (parsed if need be), which the cache
// then keeps; none when there are front scripts or a dynamic path, or the
// script has no such handler.
[[gnu::noinline]] static DzHandler *
ownhandler(DzObject *obj, uint8_t kind, DzSlice name, DzCallCache *cache) {
  if (cache == nullptr || Dzfrontscripts != nullptr || Dzdynamiccard != nullptr)
    return nullptr;
  if (obj == nullptr || obj->getparent() == nullptr)
    return nullptr;
  // the cache holds a handler further along the path: none in obj's own
  if (cache->object == obj && cache->stamp == Dzhandlerlistchanges &&
      cache->holder != nullptr)
    return nullptr;
  obj->parsescript(true, false);
  DzHandlerList *list = obj->gethandlers();
  DzHandler *h = nullptr;
  if (list == nullptr || list->findhandler(kind, name, h) != ES_NORMAL)
    return nullptr;
  cache->object = obj;
  cache->handler = h;
  cache->stamp = Dzhandlerlistchanges;
  cache->holder = nullptr;
  return h;
}

// The handler a call site remembers further along obj's path (see
// DzPathRecord), when the same walk would find it first now: no front
// scripts or dynamic path, no handler passed on, the handler lists and
// the paths as they were. None else.
static DzHandler *cachedpathhandler(DzObject *obj, DzCallCache *cache) {
  if (cache != nullptr && cache->holder != nullptr && cache->object == obj &&
      cache->stamp == Dzhandlerlistchanges &&
      cache->pathstamp == Dzpathchanges && Dzfrontscripts == nullptr &&
      Dzdynamiccard == nullptr && passedon == nullptr &&
      obj->getparent() != nullptr &&
      (!cache->pastastack ||
       (cache->pathtarget == Dztarget && stack_loadedexternals() == 0)))
    return cache->pathhandler;
  return nullptr;
}

// A call whose handler is not in obj's own script: the one the call site
// remembers further along the path, or the front scripts, then the walk
// along obj's path, which the call site then remembers. OnDynamic as for
// callfrom.
template <bool OnDynamic>
[[gnu::noinline]] static DzExecStatus
callalongpath(DzObject *obj, uint8_t kind, DzSlice name, DzParameter *params,
              DzCallCache *cache) {
  DzExecStatus status;
  if (DzHandler *h = cachedpathhandler(obj, cache)) {
    if (OnDynamic)
      Dzdynamicpath = false;
    status = obj->runhandler(cache->holder, h, kind, name, params);
    if (OnDynamic)
      Dzdynamicpath = true;
    return status;
  }
  status = util_send_front_scripts(kind, name, params);
  if ((status == ES_PASS || status == ES_NOT_HANDLED) && obj != nullptr) {
    // only a walk the call site may take again is noted: as for the
    // handler of obj's own script (see ownhandler)
    DzPathRecord found;
    found.name = name.ptr;
    found.params = params;
    bool noting = cache != nullptr && Dzfrontscripts == nullptr &&
                  Dzdynamiccard == nullptr && passedon == nullptr &&
                  obj->getparent() != nullptr;
    if (noting)
      pathrecord = &found;
    Dzdynamicpath = Dzdynamiccard != nullptr;
    status = obj->handle(kind, name, params, true, object_oncard(obj));
    Dzdynamicpath = OnDynamic;
    if (noting) {
      pathrecord = nullptr;
      if (found.holder != nullptr && found.holder != obj) {
        cache->object = obj;
        cache->handler = nullptr;
        cache->stamp = found.stamp;
        cache->holder = found.holder;
        cache->pathhandler = found.handler;
        cache->pathstamp = found.pathstamp;
        cache->pathtarget = found.target;
        cache->pastastack = found.pastastack;
      }
    }
  }
  return status;
}

// A user function call or command call by a script: the front scripts,
// then the object of the call (with the dynamic path while a dynamic card
// is set). OnDynamic: the dynamic path is on as the call starts, and the
// handler a call site remembers runs with it off; without, it is off
// already, and every run that turns it on turns it off again.
template <bool OnDynamic>
static inline DzExecStatus callfrom(DzValueHolder &ep, DzObject *obj,
                                    uint8_t kind, DzSlice name,
                                    DzParameter *params, DzCallCache *cache) {
  uint16_t contexts = dbg_entercontext(ep);
  DzExecStatus status;
  DzHandler *h = cachedhandler(obj, cache);
  if (h != nullptr || (h = ownhandler(obj, kind, name, cache)) != nullptr) {
    // runhandler is inlined here: every call of a call site that found
    // its handler before comes this way.
    if (OnDynamic)
      Dzdynamicpath = false;
    status = obj->runhandler(obj, h, kind, name, params);
    if (OnDynamic)
      Dzdynamicpath = true;
    dbg_leavecontext(contexts);
    return status;
  }
  status = callalongpath<OnDynamic>(obj, kind, name, params, cache);
  dbg_leavecontext(contexts);
  return status;
}

[[gnu::noinline]] static DzExecStatus
callondynamicpath(DzValueHolder &ep, DzObject *obj, uint8_t kind, DzSlice name,
                  DzParameter *params, DzCallCache *cache) {
  return callfrom<true>(ep, obj, kind, name, params, cache);
}

DzExecStatus DzObjectMessagePath::call(DzValueHolder &ep, DzObject *obj,
                                       uint8_t kind, DzSlice name,
                                       DzParameter *params,
                                       DzCallCache *cache) {
  if (__builtin_expect(Dzdynamicpath, 0))
    return callondynamicpath(ep, obj, kind, name, params, cache);
  return callfrom<false>(ep, obj, kind, name, params, cache);
}

static char *copytext(DzSlice s);

void DzObjectMessagePath::postmessage(DzObject *target, const char *message,
                                      const char *parameter) {
  if (target == nullptr)
    return;
  Dzscreen->postmessage(
      target, copytext(DzSlice::fromcstr(message)),
      parameter != nullptr ? copytext(DzSlice::fromcstr(parameter)) : nullptr,
      nullptr);
}

static void installhooks() {
  Dzmessagepathservice.install(&messagepathservice);
}

DzExecStatus util_send_front_scripts(uint8_t kind, DzSlice name,
                                     DzParameter *params) {
  DzExecStatus status = ES_NOT_HANDLED;
  DzScriptnode *head = Dzfrontscripts;
  if (head == nullptr)
    return status;
  DzScriptnode *node = head;
  do {
    if (!node->removed && node->object != nullptr) {
      status = node->object->handle(kind, name, params, false, false);
      if (status != ES_NOT_HANDLED && status != ES_PASS)
        return status;
    }
    node = static_cast<DzScriptnode *>(node->getnext());
  } while (node != head);
  return status;
}

static uint16_t object_tool(DzObject *obj, DzStack *stack) {
  if (stack != nullptr)
    return stack->gettool(obj);
  return Dztool;
}

// ---- The report of errors nobody caught, without a user interface -------

namespace {

// One line of an error list: code, line, column and token. A line that is
// no such record (the text of a throw) is all token, with code 0.
struct DzErrorEntry {
  unsigned long code = 0, line = 0, column = 0;
  std::string token;
};

std::vector<DzErrorEntry> errorentries(DzSlice text) {
  std::vector<DzErrorEntry> entries;
  std::string all(text.ptr != nullptr ? text.ptr : "", text.len);
  size_t start = 0;
  while (start < all.size()) {
    size_t end = all.find('\n', start);
    if (end == std::string::npos)
      end = all.size();
    std::string line = all.substr(start, end - start);
    start = end + 1;
    DzErrorEntry e;
    unsigned long *fields[3] = {&e.code, &e.line, &e.column};
    const char *p = line.c_str();
    bool record = true;
    for (int i = 0; i < 3 && record; i++) {
      char *after = nullptr;
      if (!isdigit((unsigned char)*p))
        record = false;
      else
        *fields[i] = strtoul(p, &after, 10);
      if (record && i < 2 && *after != ',')
        record = false;
      if (record)
        p = i < 2 ? after + 1 : after;
    }
    if (record && *p != '\0' && *p != ',')
      record = false;
    if (!record) {
      e = DzErrorEntry();
      e.token = line;
    } else if (*p == ',') {
      e.token = p + 1;
    }
    entries.push_back(e);
  }
  return entries;
}

// The name of the handler whose header is the last one at or before the
// line (counted from 1) of a script: where a parse error is.
std::string handlerbefore(const char *script, unsigned long line) {
  std::string name;
  unsigned long n = 1;
  for (const char *p = script; p != nullptr && *p != '\0' && n <= line; n++) {
    const char *eol = strchr(p, '\n');
    std::string text(p, eol != nullptr ? (size_t)(eol - p) : strlen(p));
    p = eol != nullptr ? eol + 1 : nullptr;
    size_t a = text.find_first_not_of(" \t");
    size_t b = text.find_first_of(" \t", a);
    if (a == std::string::npos || b == std::string::npos)
      continue;
    std::string word = text.substr(a, b - a);
    for (char &c : word)
      c = (char)tolower((unsigned char)c);
    if (word != "on" && word != "function" && word != "getprop" &&
        word != "setprop")
      continue;
    size_t c = text.find_first_not_of(" \t", b);
    size_t d = text.find_first_of(" \t", c);
    if (c != std::string::npos)
      name = text.substr(c, d == std::string::npos ? d : d - c);
  }
  return name;
}

// Line n (from 1) of a script, tabs shown as spaces so that a column
// still points at its character.
bool scriptline(const char *script, unsigned long n, std::string &text) {
  const char *p = script;
  for (unsigned long i = 1; p != nullptr && i < n; i++) {
    p = strchr(p, '\n');
    if (p != nullptr)
      p++;
  }
  if (p == nullptr || (*p == '\0' && n > 1))
    return false;
  const char *eol = strchr(p, '\n');
  text.assign(p, eol != nullptr ? (size_t)(eol - p) : strlen(p));
  for (char &c : text)
    if (c == '\t')
      c = ' ';
  return true;
}

// The file whose script the object's handlers are: its stack's file, or
// the script file the engine was started with when the object belongs to
// the stack made of it.
std::string objectfile(DzObject *obj) {
  DzStack *stack = obj->getstack();
  if (stack == nullptr)
    return std::string();
  const char *file = stack->getfilename();
  if (file != nullptr && *file != '\0')
    return file;
  if (!Dzscriptfile.empty() && Dzscriptstack == stack)
    return Dzscriptfile;
  return std::string();
}

unsigned long markcolumn(const char *script, const DzErrorEntry &e);

// The report's lines of one error list: each error's number with its words,
// its position and its token. With the script the parse entries point
// into, each position is where the report's mark would go.
void addentries(std::vector<std::string> &lines, DzSlice list, bool parse,
                const char *script) {
  const char *kind = parse ? "parse error" : "error";
  const DzErrorList &errors = parse ? Dzparseerrors : Dzexecerrors;
  for (const DzErrorEntry &e : errorentries(list)) {
    char head[96];
    const char *words = e.code <= UINT16_MAX
                            ? util_errortext(parse, (uint16_t)e.code)
                            : nullptr;
    std::string line;
    if (e.code == 0) {
      snprintf(head, sizeof head, "  %s", kind);
      line = head;
    } else {
      snprintf(head, sizeof head, "  %s %lu", kind, e.code);
      line = head;
      if (words != nullptr)
        line += std::string(" (") + words + ")";
      if (e.line != 0) {
        snprintf(head, sizeof head, " at line %lu, column %lu", e.line,
                 script != nullptr ? markcolumn(script, e) : e.column);
        line += head;
      }
    }
    if (!e.token.empty())
      line += ": " + e.token;
    lines.push_back(line);
    if (const char *remark = errors.remarkfor(e.code, e.line, e.column))
      lines.push_back(std::string("    ") + remark);
  }
}

// The entries as the report shows them: a run of lines that repeats the
// lines before it (a recursion adds the same ones at every level) is said
// once, and a long list keeps its first and last lines.
void addcollapsed(std::string &out, const std::vector<std::string> &lines) {
  enum : size_t { MOST_PERIOD = 4, MOST_LINES = 40, HEAD = 30, TAIL = 6 };
  std::vector<std::string> shown;
  size_t i = 0;
  while (i < lines.size()) {
    size_t period = 0, repeats = 0;
    for (size_t p = 1; p <= MOST_PERIOD && p <= i && repeats == 0; p++) {
      size_t k = i;
      while (k + p <= lines.size() &&
             std::equal(lines.begin() + (long)k, lines.begin() + (long)(k + p),
                        lines.begin() + (long)(k - p)))
        k += p;
      if ((k - i) / p >= 2)
        period = p, repeats = (k - i) / p;
    }
    if (repeats == 0) {
      shown.push_back(lines[i++]);
      continue;
    }
    char text[96];
    snprintf(text, sizeof text, "  ... the %s above again, %zu times",
             period == 1 ? "line" : (std::to_string(period) + " lines").c_str(),
             repeats);
    shown.push_back(text);
    i += period * repeats;
  }
  for (size_t k = 0; k < shown.size(); k++) {
    if (shown.size() > MOST_LINES && k == HEAD) {
      out += "  ... " + std::to_string(shown.size() - HEAD - TAIL) +
             " lines more\n";
      k = shown.size() - TAIL;
    }
    out += shown[k] + '\n';
  }
}

// Where a parse error's mark goes in its line: on the word that did not
// parse. The column an error records is the start of the token before that
// word: the mark goes to the entry's token when it has one, else to the
// word after the one at the column.
size_t badword(const std::string &text, size_t at, const std::string &token) {
  if (!token.empty()) {
    size_t found = text.find(token, at);
    if (found != std::string::npos)
      return found;
  }
  auto wordchar = [&](size_t i) {
    unsigned char c = (unsigned char)text[i];
    return isalnum(c) || c == '_' || c == '"' || c >= 0x80;
  };
  size_t i = at;
  if (i < text.size() && wordchar(i)) {
    bool quoted = text[i] == '"';
    i++;
    while (i < text.size() && (quoted ? text[i] != '"' : wordchar(i)))
      i++;
    if (quoted && i < text.size())
      i++;
  } else if (i < text.size()) {
    i++;
  }
  while (i < text.size() && text[i] == ' ')
    i++;
  return i;
}

// The column (from 1) where a parse entry's mark goes in its line of the
// script; the entry's own column when the script has no such line.
unsigned long markcolumn(const char *script, const DzErrorEntry &e) {
  std::string line;
  if (e.line == 0 || !scriptline(script, e.line, line))
    return e.column;
  size_t at = e.column > 0 ? (size_t)e.column - 1 : 0;
  if (at > line.size())
    at = line.size();
  return (unsigned long)badword(line, at, e.token) + 1;
}

// Where the report marks its error in a script: a line (from 1), a column
// (from 1) and the line's text.
struct DzMark {
  unsigned long line = 0, column = 0;
  std::string text;
};

// The mark of a script that did not parse: its first error with a line.
bool parsemark(const char *script, DzSlice parse, DzMark &mark) {
  for (const DzErrorEntry &e : errorentries(parse))
    if (e.line != 0) {
      if (!scriptline(script, e.line, mark.text))
        return false;
      mark.line = e.line;
      mark.column = markcolumn(script, e);
      return true;
    }
  return false;
}

// The mark of an execution error: its first entry with a position, up to
// the entry of the innermost handler that failed ("a statement failed"),
// whose script obj's is. A do statement's entry comes before that: the
// entries before it are positions in the do's own text.
bool execmark(const char *script, DzSlice exec, DzMark &mark) {
  if (script == nullptr)
    return false;
  std::vector<DzErrorEntry> entries = errorentries(exec);
  size_t failed = 0, from = 0;
  for (; failed < entries.size(); failed++) {
    uint16_t code = (uint16_t)std::min<unsigned long>(entries[failed].code,
                                                      UINT16_MAX);
    if (code == EE_HANDLER_STATEMENT)
      break;
    if (code >= EE_DO_INTERRUPT && code <= EE_DO_NOT_A_COMMAND)
      from = failed;
  }
  if (failed == entries.size())
    return false;
  for (size_t i = from; i <= failed; i++) {
    const DzErrorEntry &e = entries[i];
    if (e.line == 0)
      continue;
    if (!scriptline(script, e.line, mark.text) || e.column == 0 ||
        e.column > mark.text.size() + 1)
      return false;
    mark.line = e.line;
    mark.column = e.column;
    return true;
  }
  return false;
}

// The position of the first entry of a list that has one (0, 0: none), as
// the list's getfirstpos answers while it holds the text.
void firstpos(DzSlice list, uint16_t &line, uint16_t &column) {
  line = column = 0;
  for (const DzErrorEntry &e : errorentries(list))
    if (e.line != 0) {
      line = (uint16_t)std::min<unsigned long>(e.line, UINT16_MAX);
      column = (uint16_t)std::min<unsigned long>(e.column, UINT16_MAX);
      return;
    }
}

}  // namespace

std::string object_errorwords(DzSlice list, bool parse, const char *script) {
  std::vector<std::string> lines;
  addentries(lines, list, parse, parse ? script : nullptr);
  std::string out;
  for (const std::string &line : lines)
    out += line.substr(line.find_first_not_of(' ')) + '\n';
  if (!out.empty())
    out.pop_back();
  return out;
}

// The position of the first execution error, else (when there is none)
// of the first parse error.
static void firsterrorpos(uint16_t &line, uint16_t &column) {
  line = column = 0;
  Dzexecerrors.getfirstpos(line, column);
  if (line == 0 && Dzexecerrors.isempty())
    Dzparseerrors.getfirstpos(line, column);
}

void object_remarknowindow(const char *command, DzObject *used) {
  std::string stack = "the default stack";
  if (used != nullptr && used->getname() != nullptr)
    stack = std::string("stack \"") + used->getname() + "\"";
  Dzexecerrors.remark(std::string(command) +
                      " needs an open stack's window, and " + stack +
                      " has none: create a stack and go to it first");
}

void object_reporterrors(const char *kind, DzObject *obj) {
  uint16_t line, column;
  firsterrorpos(line, column);
  object_reportlists(kind, obj, Dzexecerrors.gettext(), Dzparseerrors.gettext(),
                     line, column);
}

void object_reportlists(const char *kind, DzObject *obj, DzSlice exec,
                        DzSlice parse, uint16_t firstline,
                        uint16_t firstcolumn) {
  std::string out;  // engine text
  std::string handler;
  for (const DzErrorEntry &e : errorentries(exec))
    if (handler.empty() && (e.code == EE_HANDLER_STATEMENT ||
                            (e.code == EE_HANDLER_PARAMS && !e.token.empty())))
      handler = e.token;
  uint16_t line = 0, column = 0;
  firstpos(parse, line, column);
  const char *script = obj != nullptr ? obj->getscript() : nullptr;
  bool scriptparse = exec.len == 0 && line != 0 && script != nullptr;
  if (scriptparse)
    handler = handlerbefore(script, line);
  // The report's position is its mark's, else the first error's.
  DzMark mark;
  bool marked = scriptparse ? parsemark(script, parse, mark)
                            : execmark(script, exec, mark);
  unsigned long headline = marked ? mark.line : firstline;
  unsigned long headcolumn = marked ? mark.column : firstcolumn;
  char first[128];
  snprintf(first, sizeof first, "%s at line %lu, column %lu", kind, headline,
           headcolumn);
  std::string heading = first;
  // A word that names nothing is said in the first line.
  bool parsefirst = exec.len == 0;
  uint16_t nosuchname = parsefirst ? (uint16_t)PE_NO_SUCH_NAME
                                   : (uint16_t)EE_NO_SUCH_NAME;
  std::vector<DzErrorEntry> leading = errorentries(parsefirst ? parse : exec);
  if (!leading.empty() && leading[0].code == nosuchname &&
      !leading[0].token.empty())
    heading += ": " + leading[0].token + ": " +
               util_errortext(parsefirst, nosuchname);
  if (obj != nullptr) {
    std::string file = objectfile(obj);
    if (!file.empty())
      out += "  file: " + file + "\n";
    DzValueHolder name(obj);
    obj->getprop(0, P_LONGNAME, name, DzSlice(), false);
    if (name.state == VS_NUMBER)
      name.numbertostring();
    if ((name.state == VS_STRING || name.state == VS_BOTH) &&
        name.text.len != 0)
      out += "  object: " + std::string(name.text.ptr, name.text.len) + "\n";
  }
  if (!handler.empty())
    out += "  handler: " + handler + "\n";
  std::vector<std::string> lines;
  addentries(lines, exec, false, nullptr);
  addentries(lines, parse, true, scriptparse ? script : nullptr);
  addcollapsed(out, lines);
  // The line of the error, with a mark under its column.
  if (marked) {
    std::string text = mark.text;
    size_t at = (size_t)mark.column - 1;
    if (at > text.size())
      at = text.size();
    // A long line shows the part around the column.
    enum : size_t { BEFORE = 60, AFTER = 20 };
    if (text.size() > BEFORE + AFTER) {
      size_t from = at > BEFORE ? at - BEFORE : 0;
      bool cut = from + BEFORE + AFTER < text.size();
      text = (from > 0 ? "..." : "") + text.substr(from, BEFORE + AFTER) +
             (cut ? "..." : "");
      at = at - from + (from > 0 ? 3 : 0);
    }
    char head[32];
    int width = snprintf(head, sizeof head, "  line %lu: ", mark.line);
    out += head + text + "\n";
    out += std::string((size_t)width + at, ' ') + "^\n";
  }
  fflush(stdout);
  fprintf(stderr, "%s: %s\n", Dzcommandname, heading.c_str());
  std::string utf8 = sys_texttosystem(out);
  fwrite(utf8.data(), 1, utf8.size(), stderr);
  fflush(stderr);
}

// The report of an execution error nobody caught, from the lists' texts;
// the run's exit status becomes 1 unless a quit chose one.
static void reportexecution(DzObject *obj, DzSlice exec, DzSlice parse,
                            uint16_t line, uint16_t column) {
  if (Dzexitcode == 0)
    Dzexitcode = 1;
  object_reportlists("Script execution error", obj, exec, parse, line, column);
}

// Whether errors are printed as they come: in a run without a user
// interface, but for a stack run that found no screen, which sends
// "errorDialog" as a window would (printed when no script takes it).
static bool printedatonce() { return Dznoui && !Dznoscreen; }

// Prints the headless report of the first execution error (or, when there
// is none, the first parse error) and forgets the errors.
static void printerrors(DzObject *target) {
  uint16_t line, column;
  firsterrorpos(line, column);
  reportexecution(Dzerrorobject != nullptr ? Dzerrorobject : target,
                  Dzexecerrors.gettext(), Dzparseerrors.gettext(), line,
                  column);
  Dzparseerrors.clear();
  Dzexecerrors.clear();
  Dzerrorobject = nullptr;
}

static bool knownunhandled(const DzObject *obj, const char *mname);
static bool messagenohandler(const DzObject *obj, const char *mname,
                             DzSlice &name);

// Empties "the result" after a message; one already empty, as after most
// messages, is left as it is.
static inline bool resultempty(const DzVariable *result) {
  return result->cell.state == VS_NONE && result->cell.text.len == 0 &&
         result->plaincell();
}

static inline void emptyresult() {
  DzVariable *result = Dzresultvar;
  if (result != nullptr && !resultempty(result))
    result->empty();
}

// The end of a message: "the result" emptied after one not sent by the
// send command, an error reported unless caught.
static DzExecStatus messagedone(DzObject *obj, DzExecStatus status, bool send) {
  if (status != ES_ERROR || Dzerrorlock != 0 || Dztrydepth != 0) {
    if (!send)
      emptyresult();
    return status;
  }
  if (printedatonce())
    printerrors(obj);
  else if (!send)
    obj->senderrors();
  return ES_ERROR;
}

static bool plainlyunhandled(const char *mname, bool send);

DzExecStatus DzObject::message(const char *mname, DzParameter *params,
                               bool changedefault, bool send) {
  // Most messages first, without a call or a frame: one to an enabled
  // object that no handler takes while nothing asks for more.
  if (!Dzlockmessages && !Dzexitall && !(state & CS_NO_MESSAGES) &&
      parent != nullptr && !(flags & F_DISABLED) &&
      mname != nt_message(MN_MOUSE_DOWN) && plainlyunhandled(mname, send)) {
    Dzdebugcontext = -1;
    return ES_NOT_HANDLED;
  }
  return sendmessage(mname, params, changedefault, send);
}

// Any message: what message does, in full.
[[gnu::noinline]] DzExecStatus DzObject::sendmessage(const char *mname,
                                                     DzParameter *params,
                                                     bool changedefault,
                                                     bool send) {
  if (Dzlockmessages || Dzexitall || (state & CS_NO_MESSAGES) ||
      parent == nullptr ||
      ((flags & F_DISABLED) && object_tool(this, getstack()) == T_BROWSE &&
       !send))
    return ES_NOT_HANDLED;
  if (Dzstackbase == nullptr)
    object_set_stack_base(__builtin_frame_address(0));
  if (mname == nt_message(MN_MOUSE_DOWN) && (hashandlers & HH_MOUSE_STILL_DOWN))
    Dzscreen->delaymessage(this, nt_message(MN_IDLE), (int32_t)Dzidlerate);
  // A message known to have no handler anywhere runs no script: the
  // default stack and target it would set are back before anyone looks,
  // and its stack is not even looked up.
  if (knownunhandled(this, mname)) {
    if (Dzscreen->abortasked()) {
      Dzerrorobject = this;
      return messagedone(this, ES_ERROR, send);
    }
    Dzdebugcontext = -1;
    if (!send)
      emptyresult();
    return ES_NOT_HANDLED;
  }
  return deliver(mname, params, changedefault, send);
}

// The rest of message, for one that some handler may take.
[[gnu::noinline]] DzExecStatus DzObject::deliver(const char *mname,
                                                 DzParameter *params,
                                                 bool changedefault,
                                                 bool send) {
  DzStack *stack = getstack();
  // Only a stack shown in a window has one to sync.
  if (stack != nullptr) {
    DzDrawable *window = stack->getwindow();
    if (window != nullptr)
      Dzscreen->syncwindow(window);
  }
  DzStack *oldstack = Dzdefaultstack;
  DzObject *oldtarget = Dztarget;
  if (changedefault) {
    Dzdefaultstack = stack;
    Dztarget = this;
  }
  bool olddynamic = Dzdynamicpath;
  Dzdynamicpath = false;
  DzExecStatus status;
  if (Dzscreen->abortasked()) {
    Dzerrorobject = this;
    status = ES_ERROR;
  } else {
    Dzdebugcontext = -1;
    DzSlice name;
    if (messagenohandler(this, mname, name)) {
      status = ES_NOT_HANDLED;
    } else {
      status = util_send_front_scripts(HT_MESSAGE, name, params);
      if ((status == ES_NOT_HANDLED || status == ES_PASS) &&
          (Dzdebugstack == nullptr || Dzdebugstack != stack))
        status = handle(HT_MESSAGE, name, params, true, object_oncard(this));
    }
  }
  if (!(send && changedefault && Dzdefaultstack != stack))
    Dzdefaultstack = oldstack;
  Dztarget = oldtarget;
  Dzdynamicpath = olddynamic;
  return messagedone(this, status, send);
}

// The addresses within the smaller of recursionLimit and the ceiling
// from the base, either way: one subtraction and comparison tell whether
// a frame is outside.
[[gnu::noinline]] static void makestackwindow() {
  windowlimit = Dzrecursionlimit;
  windowlow = 0;
  windowspan = UINTPTR_MAX;
  if (Dzstackbase == nullptr)
    return;
  uintptr_t most = std::min<size_t>(Dzrecursionlimit, stackceiling);
  uintptr_t base = reinterpret_cast<uintptr_t>(Dzstackbase);
  windowlow = base > most ? base - most : 0;
  uintptr_t high = UINTPTR_MAX - base > most ? base + most : UINTPTR_MAX;
  windowspan = high - windowlow;
}

// Inline into toodeep, which every message asks.
[[gnu::always_inline]] static inline bool stackexhausted() {
  if (!Dzcheckstackdepth)
    return false;
  if (__builtin_expect(windowlimit != Dzrecursionlimit, 0))
    makestackwindow();
  uintptr_t here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
  return here - windowlow > windowspan;
}

bool object_stack_exhausted() { return stackexhausted(); }

size_t object_stack_ceiling() { return stackceiling; }

// Whether this many bytes of machine stack are in use since the base, or
// this many handle runs nest, that a further one must not start.
[[gnu::always_inline]] static inline bool toodeep() {
  return handledepth >= Dzmaxrecursiondepth || stackexhausted();
}

// Whether a handler of the kind or an external may answer the name. While
// no externals are loaded, a short name that the counted names leave
// unanswered is remembered by its text until names are counted in again:
// a custom property read in a loop asks each time.
static bool plainnames() {
  return Dzbuiltinexternals == nullptr && Dzexternals == nullptr &&
         stack_loadedexternals() == 0;
}

static DzUnhandledName &unhandledslot(DzSlice name) {
  return unhandlednames[(reinterpret_cast<uintptr_t>(name.ptr) >> 3) & 15];
}

[[gnu::noinline]] static bool mayhandlenew(uint8_t kind, DzSlice name) {
  if (!plainnames() || name.len == 0 ||
      name.len > sizeof(DzUnhandledName::text))
    return handlerlist_maydefine(kind, name) ||
           dispatch_mayexternal(kind, name);
  if (handlerlist_maydefine(kind, name))
    return true;
  DzUnhandledName &u = unhandledslot(name);
  u.growth = Dzdefinedgrowth;
  u.kind = kind;
  u.len = name.len;
  memcpy(u.text, name.ptr, name.len);
  return false;
}

static inline bool mayhandle(uint8_t kind, DzSlice name) {
  const DzUnhandledName &u = unhandledslot(name);
  if (u.growth != Dzdefinedgrowth || u.kind != kind || u.len != name.len ||
      !plainnames())
    return mayhandlenew(kind, name);
  for (uint32_t i = 0; i < name.len; i++)
    if (u.text[i] != name.ptr[i])
      return mayhandlenew(kind, name);
  return false;
}

bool object_nohandler(uint8_t kind, DzSlice name) {
  return pendingscripts == 0 && scriptlesshandlers == 0 && !Dzmessagemessages &&
         !mayhandle(kind, name) && !toodeep();
}

// Whether a name is an entry of the names table: text that never moves
// or changes, so its address may stand for it.
static bool isnametableentry(const char *mname) {
  std::vector<const char *> &sorted = Dzsortednametable;
  if (sorted.empty()) {
    sorted.assign(Dznametable, Dznametable + NT_COUNT);
    std::sort(sorted.begin(), sorted.end(), std::less<const char *>());
  }
  return std::binary_search(sorted.begin(), sorted.end(), mname,
                            std::less<const char *>());
}

// The engine's own messages that no script names, remembered by address
// until names are counted in again (Dzdefinedgrowth), so that the card
// messages of a stack without scripts for them pass without hashing
// their names. Kept only while no externals are loaded, which would
// answer any name.
static DzUnnamed &unnamedslot(const char *mname) {
  return unnamedmessages[(reinterpret_cast<uintptr_t>(mname) >> 3) & 63];
}

// While scripts wait to be parsed every message walks its path, which may
// parse them. A card's path holds no other card (front and back scripts
// and a dynamic path aside), so when only other cards' scripts wait, none
// waits on the path of a message to a card. Every waiting object is then
// among the cards, so a card's own mark tells whether it is one.
[[gnu::noinline]] static bool cardpathwaitsnot(const DzObject *card) {
  return pendingscripts == pendingcards().size() && Dzfrontscripts == nullptr &&
         Dzbackscripts == nullptr && Dzdynamiccard == nullptr &&
         card->gettype() == CT_CARD && !card->waitsparse();
}

// A message remembered above, with nothing since that could answer it:
// no externals, script-less handlers or messageMessages.
static inline bool stillunnamed(const char *mname) {
  const DzUnnamed &u = unnamedslot(mname);
  return u.name == mname && u.growth == Dzdefinedgrowth && plainnames() &&
         scriptlesshandlers == 0 && !Dzmessagemessages;
}

// object_pathnohandler for a message remembered above, without its name.
static inline bool knownunhandled(const DzObject *obj, const char *mname) {
  return stillunnamed(mname) && !toodeep() &&
         (pendingscripts == 0 || cardpathwaitsnot(obj));
}

// knownunhandled while no script waits to be parsed, with the abort test
// and the emptying of "the result" that could do nothing: the part of
// message that needs no call.
[[gnu::always_inline]] static inline bool plainlyunhandled(const char *mname,
                                                           bool send) {
  if (!(stillunnamed(mname) && pendingscripts == 0 && !Dzsignalinterrupt &&
        !Dzpollwanted && !Dzscreen->takesinputonabort &&
        Dzstackbase != nullptr && handledepth < Dzmaxrecursiondepth))
    return false;
  if (Dzcheckstackdepth) {
    uintptr_t here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
    if (windowlimit != Dzrecursionlimit || here - windowlow > windowspan)
      return false;
  }
  return send || Dzresultvar == nullptr || resultempty(Dzresultvar);
}

// object_pathnohandler for a message, which sets name to the message's
// name; an engine message found unhandled is remembered.
static bool messagenohandler(const DzObject *obj, const char *mname,
                             DzSlice &name) {
  name = DzSlice::fromcstr(mname);
  if (!object_pathnohandler(obj, HT_MESSAGE, name))
    return false;
  if (isnametableentry(mname)) {
    DzUnnamed &u = unnamedslot(mname);
    u.name = mname;
    u.growth = Dzdefinedgrowth;
  }
  return true;
}

bool object_pathnohandler(const DzObject *obj, uint8_t kind, DzSlice name) {
  if (pendingscripts == 0)
    return object_nohandler(kind, name);
  return cardpathwaitsnot(obj) && scriptlesshandlers == 0 &&
         !Dzmessagemessages && !mayhandle(kind, name) && !toodeep();
}

// After a handler of obj failed: the object's long id joins the errors.
[[gnu::noinline]] static void addobjectid(DzObject *obj) {
  DzValueHolder idvh(obj);
  obj->getprop(0, P_LONGID, idvh, DzSlice(), false);
  if (idvh.state == VS_NUMBER)
    idvh.numbertostring();
  Dzexecerrors.add(EE_OBJECT_LONG_ID, 0, 0, idvh.text);
}

// Inline into both callers: every call of a handler comes here. The
// depths go back to what they were (every run in between leaves them so).
inline DzExecStatus DzObject::runfound(DzHandler *h, uint8_t kind,
                                       DzSlice mname, DzParameter *params) {
  if (Dzmessagemessages)
    reportmessage(kind, mname, true);
  uint8_t depth = scriptdepth;
  if (depth != 255 && ++scriptdepth == 255)
    Dzunloadscripts = false;
  uint32_t handled = handledepth;
  handledepth = handled + 1;
  DzValueHolder vh(this, hlist.get(), h);
  bool oldtrace = Dztrace;
  if (Dztracestack != nullptr && Dztracereturn && getstack() == Dztracestack)
    Dztrace = true;
  DzExecStatus status = h->exec(vh, params);
  if (Dztrace && !oldtrace) {
    dbg_done(vh);
    Dztrace = oldtrace;
  }
  if (status == ES_ERROR)
    addobjectid(this);
  handledepth = handled;
  scriptdepth = depth;
  return status;
}

// The walk of a call noted holder's handler h: the record takes it with
// the stamps under which the same walk finds it again, and the noting
// ends before h runs.
static bool notingwalk(DzSlice mname, DzParameter *params) {
  return mname.ptr == pathrecord->name && params == pathrecord->params;
}

[[gnu::noinline]] static void notepathholder(DzObject *holder, DzHandler *h) {
  pathrecord->holder = holder;
  pathrecord->handler = h;
  pathrecord->stamp = Dzhandlerlistchanges;
  pathrecord->pathstamp = Dzpathchanges;
  pathrecord->target = Dztarget;
  pathrecord = nullptr;
}

void object_pathreachesroot(DzSlice message, DzParameter *params) {
  if (pathrecord != nullptr && notingwalk(message, params))
    pathrecord = nullptr;
}

// A handler found on the message path runs from here: kept out of handle,
// whose frame every object of the path enters, most of them without a
// handler for the message.
[[gnu::noinline]] DzExecStatus DzObject::runpathhandler(DzHandler *h,
                                                        uint8_t kind,
                                                        DzSlice mname,
                                                        DzParameter *params) {
  return runfound(h, kind, mname, params);
}

DzExecStatus DzObject::handle(uint8_t kind, DzSlice mname, DzParameter *params,
                              bool passing, bool oncard) {
  // What parsescript(true, false) does, without the call for the objects
  // most paths hold: those without a script and those parsed already.
  if (!(hashandlers & HH_BAD_SCRIPT)) {
    if (script == nullptr || parent == nullptr)
      hashandlers = 0;
    else if (hlist == nullptr)
      parsescript(true, false);
  }
  DzExecStatus status = ES_NOT_HANDLED;
  if (toodeep()) {
    Dzexecerrors.addexecerror(EE_RECURSION, 0, 0);
    Dzerrorobject = this;
    return ES_ERROR;
  }
  DzHandler *h = nullptr;
  if (passedon == this) {
    passedon = nullptr;
    status = ES_PASS;
  } else if (hlist != nullptr &&
             hlist->findhandler(kind, mname, h) == ES_NORMAL) {
    if (pathrecord != nullptr && notingwalk(mname, params))
      notepathholder(this, h);
    status = runpathhandler(h, kind, mname, params);
  } else if (pathrecord != nullptr && gettype() == CT_STACK &&
             notingwalk(mname, params)) {
    // past the stack's own script, its externals come first
    if (stack_loadedexternals() != 0)
      pathrecord = nullptr;
    else
      pathrecord->pastastack = true;
  }
  if (passing && parent != nullptr &&
      (status == ES_PASS || status == ES_NOT_HANDLED)) {
    DzExecStatus pstatus = parent->handle(kind, mname, params, passing, oncard);
    if (!(status == ES_PASS && pstatus == ES_NOT_HANDLED))
      status = pstatus;
  }
  if (status == ES_ERROR && Dzerrorobject == nullptr)
    Dzerrorobject = this;
  return status;
}

inline DzExecStatus DzObject::runhandler(DzObject *holder, DzHandler *h,
                                         uint8_t kind, DzSlice mname,
                                         DzParameter *params) {
  if (toodeep()) {
    Dzexecerrors.addexecerror(EE_RECURSION, 0, 0);
    Dzerrorobject = this;
    return ES_ERROR;
  }
  DzExecStatus status = holder->runfound(h, kind, mname, params);
  if (__builtin_expect(status == ES_NORMAL, 1))
    return status;
  if (status == ES_PASS) {
    // the rest of the path, as handle goes on after this handler: the
    // walk finds none before holder, which passes it on
    passedon = holder;
    status = handle(kind, mname, params, true, object_oncard(this));
    passedon = nullptr;
  }
  if (status == ES_ERROR && Dzerrorobject == nullptr)
    Dzerrorobject = holder;
  return status;
}

// One parameter with a stored text (copied) or number.
static void setparam(DzParameter &p, DzSlice s) {
  DzValueHolder vh;
  vh.copystring(s.ptr != nullptr ? s.ptr : "", s.len);
  p.setvalue(vh);
}

static void setparam(DzParameter &p, int32_t n) {
  DzValueHolder vh;
  vh.setinteger(n);
  p.setvalue(vh);
}

// Sends the message with a list of parameters of the caller's stack; the
// links live only for the call.
static DzExecStatus sendlist(DzObject *obj, const char *mname, DzParameter *p,
                             int n) {
  for (int i = 1; i < n; i++)
    p[i - 1].next = &p[i];
  DzExecStatus status = obj->message(mname, &p[0], true, false);
  for (int i = 0; i < n; i++)
    p[i].next = nullptr;
  return status;
}

// The same with the values (texts or numbers) as the parameters, four at
// the most.
template <class T>
static DzExecStatus sendvalues(DzObject *obj, const char *mname,
                               std::initializer_list<T> values) {
  DzParameter p[4];
  int n = 0;
  for (const T &v : values)
    setparam(p[n++], v);
  return sendlist(obj, mname, p, n);
}

DzExecStatus DzObject::messagewithstring(const char *mname, DzSlice s) {
  return sendvalues<DzSlice>(this, mname, {s});
}

DzExecStatus DzObject::messagewithstrings(const char *mname, DzSlice s1,
                                          DzSlice s2) {
  return sendvalues<DzSlice>(this, mname, {s1, s2});
}

DzExecStatus DzObject::messagewithint(const char *mname, int32_t n) {
  return sendvalues<int32_t>(this, mname, {n});
}

DzExecStatus DzObject::messagewithints(const char *mname, int32_t n1,
                                       int32_t n2) {
  return sendvalues<int32_t>(this, mname, {n1, n2});
}

DzExecStatus DzObject::messagewithfourints(const char *mname, int32_t n1,
                                           int32_t n2, int32_t n3, int32_t n4) {
  return sendvalues<int32_t>(this, mname, {n1, n2, n3, n4});
}

void DzObject::notepending() {
  object_pathchanged();  // the script or its parse may have changed
  bool pending = script != nullptr && hlist == nullptr &&
                 !(hashandlers & HH_BAD_SCRIPT) && !object_keepsnames(this);
  if (pending == pendingparse)
    return;
  pendingparse = pending;
  if (pending) {
    pendingscripts++;
    if (gettype() == CT_CARD)
      pendingcards().insert(this);
  } else {
    pendingscripts--;
    pendingcards().erase(this);
  }
}

// The report of a script that does not parse, headed by where parsing
// stopped. The run goes on (the object acts as if it had no script), and
// its exit status stays the scripts' own.
static void reportparsing(DzObject *obj, DzSlice parse) {
  uint16_t line = 0, column = 0;
  firstpos(parse, line, column);
  object_reportlists("Script parsing error", obj, DzSlice(), parse, line,
                     column);
}

bool DzObject::parsescript(bool report, bool force) {
  if (!force && (hashandlers & HH_BAD_SCRIPT))
    return false;
  if (script == nullptr || parent == nullptr) {
    hashandlers = 0;
    notepending();
    return true;
  }
  if (!force && hlist != nullptr)
    return true;
  Dzscreen->cancelmessageobject(this, nt_message(MN_IDLE));
  hashandlers = 0;
  object_releasenames(this);  // the parse counts them anew
  if (hlist == nullptr)
    hlist.reset(new DzHandlerList);
  notepending();
  if (!hlist->parsescript(this, script.get())) {
    hashandlers |= HH_BAD_SCRIPT;
    hlist.reset();
    notepending();
    if (report && parent != nullptr) {
      DzValueHolder idvh(this);
      getlongid(idvh);
      Dzparseerrors.add(PE_SCRIPT_OBJECT, 0, 0, idvh.text);
      DzSlice errors = Dzparseerrors.gettext();
      std::string copy(errors.ptr != nullptr ? errors.ptr : "", errors.len);
      Dzparseerrors.clear();
      DzSlice list(copy.data(), (uint32_t)copy.size());
      // Nobody took the message: the parse error is reported as a script
      // file's is, so that a stack whose handlers never run says why.
      DzExecStatus status = messagewithstring(
          nt_message(MN_SCRIPT_PARSING_ERROR), list);
      if ((status == ES_NOT_HANDLED || status == ES_PASS) && Dzerrorlock == 0)
        reportparsing(this, list);
    }
    return false;
  }
  static const struct {
    const char *name;
    uint8_t flag;
  } watched[] = {
      {"idle", HH_IDLE},
      {"mouseWithin", HH_MOUSE_WITHIN},
      {"mouseStillDown", HH_MOUSE_STILL_DOWN},
  };
  for (const auto &w : watched) {
    DzHandler *h;
    if (hlist->findhandler(HT_MESSAGE, DzSlice::fromcstr(w.name), h) ==
        ES_NORMAL)
      hashandlers |= w.flag;
  }
  if ((hashandlers & HH_IDLE) && opened != 0)
    Dzscreen->delaymessage(this, nt_message(MN_IDLE), (int32_t)Dzidlerate);
  return true;
}

static char *copytext(DzSlice s) {
  char *copy = new char[s.len + 1];
  if (s.len != 0)
    memcpy(copy, s.ptr, s.len);
  copy[s.len] = '\0';
  return copy;
}

void DzObject::senderrors() {
  // A run ending delivers no more messages: its errors are printed.
  if (printedatonce() || (Dznoscreen && (Dzquit || Dzshuttingdown))) {
    if (!Dzexecerrors.isempty() || !Dzparseerrors.isempty())
      printerrors(this);
    return;
  }
  char *parsetext = nullptr;
  if (!Dzparseerrors.isempty()) {
    DzObject *obj = Dzerrorobject != nullptr ? Dzerrorobject : this;
    DzValueHolder idvh(obj);
    obj->getlongid(idvh);
    Dzparseerrors.add(PE_SCRIPT_OBJECT, 0, 0, idvh.text);
    parsetext = copytext(Dzparseerrors.gettext());
    Dzparseerrors.clear();
  }
  if (Dzerrorobject == nullptr)
    Dzerrorobject = this;
  DzObject *target = Dzerrordialogtarget != nullptr ? Dzerrordialogtarget
                                                    : Dzerrorobject;
  char *exectext = copytext(Dzexecerrors.gettext());
  Dzscreen->postmessage(
      target, copytext(DzSlice::fromcstr(nt_message(MN_ERROR_DIALOG))),
      exectext, parsetext);
  Dzexecerrors.clear();
  Dzerrorobject = nullptr;
}

// Whether a message name is one word that may run as a command.
static bool isbareword(const char *name) {
  if (*name == '\0')
    return false;
  for (const char *p = name; *p != '\0'; p++)
    if (Dzcharclasses[(unsigned char)*p] != CC_ID &&
        Dzcharclasses[(unsigned char)*p] != CC_NUMBER)
      return false;
  return true;
}

// The report of the errors an errorDialog message carries (its
// parameters: the execution and the parse error lists).
static void reporterrordialog(DzObject *obj, DzParameter *params) {
  DzValueHolder exec, parse;
  if (params == nullptr || !params->eval(exec) ||
      (params->next != nullptr && !params->next->eval(parse))) {
    if (Dzexitcode == 0)
      Dzexitcode = 1;
    return;
  }
  std::string exectext(exec.text.ptr, exec.text.len);
  std::string parsetext(parse.text.ptr, parse.text.len);
  DzSlice execlist(exectext.data(), (uint32_t)exectext.size());
  DzSlice parselist(parsetext.data(), (uint32_t)parsetext.size());
  uint16_t line = 0, column = 0;
  firstpos(execlist, line, column);
  if (line == 0 && execlist.len == 0)
    firstpos(parselist, line, column);
  reportexecution(obj, execlist, parselist, line, column);
}

// A pending message became due. An unhandled one runs as a command line
// of its name and pieces, as an immediate send's does; that it does not
// run is not reported, as nobody asked for the command.
void DzObject::timer(const char *mname, DzParameter *params) {
  if (mname == nt_message(MN_IDLE)) {
    if (opened == 0 || !(hashandlers & HH_IDLE))
      return;
    if (object_tool(this, getstack()) == T_BROWSE) {
      if (message(mname, nullptr, true, true) == ES_ERROR) {
        senderrors();
        return;
      }
    }
    Dzscreen->delaymessage(this, nt_message(MN_IDLE), (int32_t)Dzidlerate);
    return;
  }
  Dzmessagepassed = false;
  DzExecStatus status = message(mname, params, true, true);
  if (strcmp(mname, nt_message(MN_ERROR_DIALOG)) == 0) {
    // An error that no errorDialog handler took (none, or one that passed
    // it) is not lost: its report goes to standard error, the same as in a
    // run without a user interface. A handler that failed has its own
    // error reported after the one it was given.
    if (status == ES_NORMAL || status == ES_EXIT_HANDLER ||
        status == ES_EXIT_ALL)
      return;
    reporterrordialog(this, params);
    if (status == ES_ERROR &&
        (!Dzexecerrors.isempty() || !Dzparseerrors.isempty()))
      printerrors(this);
    return;
  }
  if (status == ES_NOT_HANDLED && !Dzmessagepassed)
    runcommand(mname, params);
  if (status == ES_ERROR)
    senderrors();
}

// Parses "on message" around the statements into a new handler list of
// this object; none when they do not parse (no errors are recorded). The
// list borrows text, which must outlive it.
static DzHandlerList *parsemessagehandler(DzObject *obj, std::string &text,
                                          const std::string &body,
                                          DzHandler *&h) {
  text = "on message\n";
  text += body;
  text += "\nend message\n";
  DzHandlerList *list = new DzHandlerList;
  bool parsed;
  {
    DzErrorLock quiet;
    parsed = list->parsescript(obj, text.c_str());
  }
  h = nullptr;
  if (!parsed ||
      list->findhandler(HT_MESSAGE, DzSlice("message", 7), h) != ES_NORMAL) {
    delete list;
    return nullptr;
  }
  return list;
}

// Runs the handler h of list (which it deletes) with obj as the target and
// error dialogs locked; true at a normal end, else the errors are dropped.
static bool runmessagehandler(DzObject *obj, DzHandlerList *list, DzHandler *h,
                              DzParameter *params,
                              DzExecStatus *statusout = nullptr) {
  DzObject *oldtarget = Dztarget;
  Dztarget = obj;
  DzValueHolder vh(obj, list, h);
  bool oldlock = Dzlockerrordialogs;
  Dzlockerrordialogs = true;
  DzExecStatus status = h->exec(vh, params);
  Dzlockerrordialogs = oldlock;
  delete list;
  Dztarget = oldtarget;
  if (statusout != nullptr)
    *statusout = status;
  if (status == ES_NORMAL || status == ES_EXIT_HANDLER)
    return true;
  Dzexecerrors.clear();
  return false;
}

bool DzObject::doscript(const char *statements, DzParameter *params,
                        DzExecStatus *status) {
  std::string text;
  DzHandler *h;
  if (status != nullptr)
    *status = ES_ERROR;
  DzHandlerList *list = parsemessagehandler(this, text, statements, h);
  return list != nullptr && runmessagehandler(this, list, h, params, status);
}

bool DzObject::runcommand(const char *name, DzParameter *params) {
  if (!isbareword(name))
    return false;
  std::string line = name;
  uint32_t n = 0;
  for (DzParameter *p = params; p != nullptr; p = p->next) {
    line += n == 0 ? " " : ",";
    n++;
    if (p->aswritten && p->kind == 1)
      line.append(p->text.ptr, p->text.len);
    else
      line += "param(" + std::to_string(n) + ")";
  }
  // One line and one statement: the sender's words can never add a
  // handler or a second statement of their own.
  if (line.find_first_of(std::string("\n\r\0", 3)) != std::string::npos)
    return false;
  std::string text;
  DzHandler *h;
  DzHandlerList *list = parsemessagehandler(this, text, line, h);
  if (list == nullptr)
    return false;
  DzStatement *first = h->getstatements();
  if (first == nullptr || first->next != nullptr) {
    delete list;
    return false;
  }
  return runmessagehandler(this, list, h, params);
}

bool DzObject::eval(const char *expression, DzValueHolder &vh) {
  static const char failure[] = "Error parsing expression\n";
  std::string text = "on eval\nreturn ";
  text += expression;
  text += "\nend eval\n";
  DzHandlerList *list = new DzHandlerList;
  DzHandler *h = nullptr;
  if (!list->parsescript(this, text.c_str()) ||
      list->findhandler(HT_MESSAGE, DzSlice("eval", 4), h) != ES_NORMAL) {
    delete list;
    vh.copystring(failure, sizeof failure - 1);
    return false;
  }
  DzObject *oldtarget = Dztarget;
  Dztarget = this;
  DzHandlerList *oldlist = vh.handlerlist;
  DzHandler *oldhandler = vh.handler;
  vh.handlerlist = list;
  vh.handler = h;
  bool oldlock = Dzlockerrordialogs;
  Dzlockerrordialogs = true;
  DzExecStatus status = h->exec(vh, nullptr);
  bool ok = status == ES_NORMAL && Dzresultvar != nullptr;
  if (ok) {
    Dzresultvar->fetch(vh, false);
    if (vh.state == VS_ARRAY)
      vh.ownarray();
    else
      vh.ownstring();
  } else {
    vh.copystring(failure, sizeof failure - 1);
  }
  Dzlockerrordialogs = oldlock;
  vh.handlerlist = oldlist;
  vh.handler = oldhandler;
  Dztarget = oldtarget;
  delete list;
  return ok;
}

void DzObject::reportmessage(uint8_t kind, DzSlice mname, bool handled) {
  Dzmessagemessages = false;
  DzValueHolder saved;
  if (Dzresultvar != nullptr) {
    Dzresultvar->fetch(saved, false);
    if (saved.state == VS_ARRAY)
      saved.ownarray();
    else
      saved.ownstring();
  }
  std::string name(mname.ptr != nullptr ? mname.ptr : "", mname.len);
  messagewithstrings(
      nt_message(handled ? MN_MESSAGE_HANDLED : MN_MESSAGE_NOT_HANDLED),
      DzSlice::fromcstr(Dzhandlerkinds[kind <= HT_SETPROP ? kind : 0]),
      DzSlice(name.data(), (uint32_t)name.size()));
  if (Dzresultvar != nullptr)
    Dzresultvar->set(saved, DzSlice(), false, false, false);
  Dzmessagemessages = true;
}

void DzObject::editscript() {
  DzStack *stack = getstack();
  if (stack == nullptr)
    return;
  DzObject *card = stack->getcurcard();
  if (card == nullptr)
    return;
  DzValueHolder idvh(this);
  getlongid(idvh);
  idvh.ownstring();
  card->messagewithstring(nt_message(MN_EDIT_SCRIPT), idvh.text);
}

void DzObject::help() {
  message(nt_message(MN_HELP), nullptr, true, false);
  Dztool = Dzoldtool;
  DzStack *stack = getstack();
  if (stack != nullptr)
    stack->resetcursor();
}
