#include "interpreter/handlerlist.h"

#include <cctype>
#include <cstring>

#include "interpreter/debugger.h"
#include "interpreter/definednames.h"
#include "interpreter/errorlist.h"
#include "interpreter/expression.h"
#include "interpreter/factories.h"
#include "interpreter/keywords.h"
#include "interpreter/scanner.h"
#include "interpreter/statement.h"
#include "interpreter/util.h"
#include "interpreter/valueholder.h"
#include "interpreter/variable.h"
#include "interpreter/varref.h"

DzVariable *handlerlist_newvariable(const char *name) {
  return new DzVariable(DzSlice::fromcstr(name), true);
}

DzVariable *handlerlist_newglobals() {
  DzVariable *msg = handlerlist_newvariable("msg");
  msg->next = handlerlist_newvariable("each");
  return msg;
}

void handlerlist_setresult(DzSlice text) {
  if (Dzresultvar == nullptr)
    return;
  if (text.len == 0)
    Dzresultvar->clear(false);
  else
    Dzresultvar->setstring(text);
}

void handlerlist_freevariables(DzVariable *&list) {
  while (list != nullptr) {
    DzVariable *v = list;
    list = v->next;
    delete v;
  }
}

// Variable lists of the table are the same when they hold variables of
// the same names in the same order, none of them an array.
static bool dz_global_equal(DzVariable *const &a, DzVariable *const &b) {
  const DzVariable *x = a, *y = b;
  for (; x != nullptr && y != nullptr; x = x->next, y = y->next) {
    DzSlice nx = x->getname(), ny = y->getname();
    if (nx.len != ny.len || memcmp(nx.ptr, ny.ptr, nx.len) != 0 ||
        x->isarray() || y->isarray() || x->hastable() || y->hastable())
      return false;
  }
  return x == y;
}

enum : uint32_t {
  DEFINED_SLOT_BITS = 14,
  DEFINED_SLOTS = 1u << DEFINED_SLOT_BITS
};

// definedcounts: the number of handlers every parsed list holds, by kind
// and name, kept in slots by the hash of both: a message whose slot is
// empty has no handler anywhere and may pass the objects of its path by.
// Names that share a slot only make a message walk its path. Kept by
// resets: lists freed later (at exit too) still count themselves out.
#define HANDLERLIST_PRIVATE(V, O, K)                                           \
  K(DzType<uint32_t[DEFINED_SLOTS]>, definedcounts, {})
DZ_GLOBALS_DEFINE_WITH_PRIVATE(handlerlist, DZ_HANDLERLIST_GLOBALS,
                               HANDLERLIST_PRIVATE, nullptr)

bool handler_names_equal(DzSlice a, DzSlice b) {
  if (a.len != b.len)
    return false;
  for (uint32_t i = 0; i < a.len; i++) {
    unsigned char x = (unsigned char)a.ptr[i], y = (unsigned char)b.ptr[i];
    if (x != y && util_lower(x) != util_lower(y))
      return false;
  }
  return true;
}

DzVariable *handler_find_global(DzSlice name, bool create) {
  // The URL result is not in the list of globals, but a script that
  // declares it (a getURL handler filling it) means the engine's variable.
  if (Dzurlresultvar != nullptr &&
      handler_names_equal(Dzurlresultvar->getname(), name))
    return Dzurlresultvar;
  for (DzVariable *v = Dzglobals; v != nullptr; v = v->next)
    if (handler_names_equal(v->getname(), name))
      return v;
  if (!create)
    return nullptr;
  DzVariable *v = new DzVariable(name, true);
  v->next = Dzglobals;
  Dzglobals = v;
  return v;
}

DzHandlerList::DzHandlerList() {}

DzHandlerList::~DzHandlerList() { clear(); }

void DzHandlerList::clear() {
  Dzhandlerlistchanges++;
  if (counted)
    countnames(-1);
  for (auto &names : index)
    names.clear();
  for (DzHandler *&chain : handlers)
    deletehandlers(&chain);
  handlerlist_freevariables(locals);
  globals.clear();
  constants.clear();
}

void DzHandlerList::deletehandlers(DzHandler **list) {
  while (*list != nullptr) {
    DzHandler *h = *list;
    *list = h->next;
    delete h;
  }
}

DzHandler *DzHandlerList::gethandlers(uint8_t kind) const {
  return kind >= HT_MESSAGE && kind <= HT_SETPROP ? handlers[kind - 1]
                                                  : nullptr;
}

// Parses the script token by token: handler headers start handlers,
// declarations declare at script level, anything else is passed over.
bool DzHandlerList::parsescript(DzObject *obj, const char *script) {
  DzScanner sp(obj, this, script);
  DzVariable *kept = nullptr;
  if (Dzpreservevariables) {
    kept = locals;
    locals = nullptr;
  }
  clear();
  handlerlist_freevariables(Dzoldscriptlocals);
  Dzoldscriptlocals = kept;
  object = obj;
  // The end of each chain, so that appending a handler costs the same
  // however many came before.
  DzHandler **tails[4] = {&handlers[0], &handlers[1], &handlers[2],
                          &handlers[3]};
  bool ok = true;
  while (ok) {
    DzCharClass cl;
    DzParseStatus st = sp.next(cl);
    if (st == PS_EOF)
      break;
    if (st == PS_ERROR) {
      Dzparseerrors.adderror(PE_SCRIPT_SCAN, sp);
      ok = false;
      break;
    }
    if (st == PS_EOL) {
      if (sp.skipline() == PS_EOF) {
        Dzparseerrors.adderror(PE_SCRIPT_EOF, sp);
        ok = false;
      }
      continue;
    }
    const DzKeywordEntry *te = nullptr;
    if (cl == CC_ID)
      sp.lookup(ST_SCRIPT, te);
    if (te != nullptr && te->type == TT_HANDLER) {
      DzHandler *h = new DzHandler((uint8_t)te->code);
      if (h->parse(sp, te->code == HT_GETPROP || te->code == HT_SETPROP) !=
          PS_NORMAL) {
        delete h;
        Dzparseerrors.adderror(PE_HANDLER, sp);
        ok = false;
        break;
      }
      sp.sethandler(nullptr);
      h->next = nullptr;
      *tails[te->code - 1] = h;
      tails[te->code - 1] = &h->next;
    } else if (te != nullptr && te->type == TT_VARIABLE) {
      DzStatement *decl = scr_newstatement((int16_t)te->code);
      DzParseStatus ps = decl != nullptr ? decl->parse(sp) : PS_ERROR;
      delete decl;
      if (ps != PS_NORMAL) {
        Dzparseerrors.adderror(PE_DECLARATION, sp);
        ok = false;
        break;
      }
    } else if (sp.skipline() == PS_EOF) {
      break;
    }
  }
  handlerlist_freevariables(Dzoldscriptlocals);
  indexhandlers();
  countnames(1);
  return ok;
}

// Chains of at most this many handlers are walked, longer ones indexed.
static const size_t INDEX_MIN = 16;

size_t DzHandlerList::NameHash::operator()(DzSlice s) const {
  size_t h = 14695981039346656037u;  // FNV-1a over the lower-cased bytes
  for (uint32_t i = 0; i < s.len; i++)
    h = (h ^ util_lower((unsigned char)s.ptr[i])) * 1099511628211u;
  return h;
}

// Eight bytes at a time, each with bit 0x20 set: names that are the same
// as handler names compare (only A-Z fold) give the same bytes. Every
// message that no script handles is hashed here, so the name is taken a
// word at a time rather than byte by byte.
static uint32_t definedslot(uint8_t kind, DzSlice name) {
  const uint64_t MIX = 0x9e3779b97f4a7c15u;
  const unsigned char *p = reinterpret_cast<const unsigned char *>(name.ptr);
  uint32_t n = name.len;
  uint64_t h = ((uint64_t)kind << 56) ^ n;
  for (; n >= 8; n -= 8, p += 8) {
    uint64_t w;
    memcpy(&w, p, 8);
    h = (h ^ (w | 0x2020202020202020u)) * MIX;
    h ^= h >> 29;
  }
  uint64_t w = 0;
  for (uint32_t i = 0; i < n; i++)
    w |= (uint64_t)(p[i] | 0x20u) << (8 * i);
  h = (h ^ w) * MIX;
  return (uint32_t)(h >> (64 - DEFINED_SLOT_BITS));
}

bool handlerlist_maydefine(uint8_t kind, DzSlice name) {
  return definedcounts[definedslot(kind, name)] != 0;
}

std::vector<uint16_t> handlerlist_keepnames(const DzHandlerList &list) {
  Dzdefinedgrowth++;
  std::vector<uint16_t> slots;
  for (uint8_t k = 0; k < 4; k++)
    for (DzHandler *h = list.gethandlers((uint8_t)(k + 1)); h != nullptr;
         h = h->next) {
      uint32_t slot = definedslot((uint8_t)(k + 1), h->getname());
      definedcounts[slot]++;
      slots.push_back((uint16_t)slot);
    }
  return slots;
}

void handlerlist_releasenames(const std::vector<uint16_t> &slots) {
  for (uint16_t slot : slots)
    definedcounts[slot]--;
}

void DzHandlerList::countnames(int by) {
  if (by > 0)
    Dzdefinedgrowth++;
  for (int k = 0; k < 4; k++)
    for (DzHandler *h = handlers[k]; h != nullptr; h = h->next)
      definedcounts[definedslot((uint8_t)(k + 1), h->getname())] +=
          (uint32_t)by;
  counted = by > 0;
}

void DzHandlerList::indexhandlers() {
  for (int k = 0; k < 4; k++) {
    size_t n = 0;
    for (DzHandler *h = handlers[k]; h != nullptr && n <= INDEX_MIN;
         h = h->next)
      n++;
    if (n <= INDEX_MIN)
      continue;
    for (DzHandler *h = handlers[k]; h != nullptr; h = h->next)
      index[k].emplace(h->getname(), h);  // the first of a name stays
  }
}

DzExecStatus DzHandlerList::findhandler(uint8_t kind, DzSlice name,
                                        DzHandler *&hptr) {
  if (kind >= HT_MESSAGE && kind <= HT_SETPROP && !index[kind - 1].empty()) {
    auto found = index[kind - 1].find(name);
    if (found == index[kind - 1].end())
      return ES_NOT_FOUND;
    hptr = found->second;
    return ES_NORMAL;
  }
  for (DzHandler *h = gethandlers(kind); h != nullptr; h = h->next)
    if (handler_names_equal(h->getname(), name)) {
      hptr = h;
      return ES_NORMAL;
    }
  return ES_NOT_FOUND;
}

// Steps 1-3 of resolving a name at script level.
static DzVariable *findscriptvar(DzVariable *locals,
                                 const std::vector<DzVariable *> &globals,
                                 DzSlice name) {
  for (DzVariable *v = locals; v != nullptr; v = v->next)
    if (handler_names_equal(v->getname(), name))
      return v;
  for (DzVariable *v : globals)
    if (handler_names_equal(v->getname(), name))
      return v;
  if (handler_names_equal(name, DzSlice("msg", 3)))
    return Dzmessagevar;
  if (handler_names_equal(name, DzSlice("each", 4)))
    return Dzeachvar;
  return nullptr;
}

DzParseStatus DzHandlerList::findvar(DzSlice name, DzVariableRef **dptr) {
  DzVariable *v = findscriptvar(locals, globals, name);
  if (v != nullptr) {
    *dptr = new DzVariableRef(v);
    return PS_NORMAL;
  }
  if (Dzdebugcontext >= 0 && Dzdebugcontext < (int)Dznexeccontexts) {
    DzValueHolder *ctx = Dzexeccontexts[Dzdebugcontext];
    if (ctx->handlerlist != this) {
      if (ctx->handler != nullptr &&
          ctx->handler->findvar(name, dptr) == PS_NORMAL)
        return PS_NORMAL;
      if (ctx->handlerlist != nullptr) {
        v = findscriptvar(ctx->handlerlist->locals, ctx->handlerlist->globals,
                          name);
        if (v != nullptr) {
          *dptr = new DzVariableRef(v);
          return PS_NORMAL;
        }
      }
    }
  }
  return PS_NO_MATCH;
}

DzParseStatus DzHandlerList::newvar(DzSlice name, DzSlice init,
                                    DzVariableRef **dptr, bool initialise) {
  DzVariable *v = nullptr;
  if (!initialise) {
    for (DzVariable **p = &Dzoldscriptlocals; *p != nullptr; p = &(*p)->next)
      if (handler_names_equal((*p)->getname(), name)) {
        v = *p;
        *p = v->next;
        v->next = nullptr;
        v->setname(name);
        break;
      }
  }
  if (v == nullptr)
    v = new DzVariable(name, false);
  DzVariable **tail = &locals;
  while (*tail != nullptr)
    tail = &(*tail)->next;
  *tail = v;
  if (initialise) {
    if (init.len != 0)
      v->setstring(init);
    else
      v->clear(true);
  }
  *dptr = new DzVariableRef(v);
  return PS_NORMAL;
}

DzParseStatus DzHandlerList::findconstant(DzSlice name, DzExpression **dptr) {
  return handler_find_constant(constants, name, dptr);
}

void DzHandlerList::newconstant(DzSlice name, DzSlice value) {
  constants.push_back({name, value});
}

void DzHandlerList::newglobal(DzSlice name) {
  globals.push_back(handler_find_global(name, true));
}

void DzHandlerList::getlocalnames(DzValueHolder &vh) {
  bool first = true;
  for (DzVariable *v = locals; v != nullptr; v = v->next) {
    vh.append(v->getname(), SEP_COMMA, first);
    first = false;
  }
}

void DzHandlerList::getglobalnames(DzValueHolder &vh, bool first) {
  for (DzVariable *v : globals) {
    vh.append(v->getname(), SEP_COMMA, first);
    first = false;
  }
}
