#include "interpreter/chunk.h"

#include <strings.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "interpreter/errorlist.h"
#include "interpreter/keywords.h"
#include "interpreter/scanner.h"
#include "interpreter/services.h"
#include "interpreter/util.h"
#include "interpreter/valueholder.h"
#include "interpreter/varref.h"
#include "objects/card.h"
#include "objects/cardlist.h"
#include "objects/control.h"
#include "objects/controlkinds.h"
#include "objects/dispatch.h"
#include "objects/display.h"
#include "objects/group.h"
#include "objects/object.h"
#include "objects/selection.h"
#include "objects/services.h"
#include "objects/stack.h"
#include "objects/stacklist.h"
#include "platform/streams.h"

DzChunkPart::~DzChunkPart() {
  delete start;
  delete end;
}

// Deletes a list of parts.
static void freeparts(DzChunkPart *&list) {
  while (list != nullptr) {
    DzChunkPart *n = list->next;
    delete list;
    list = n;
  }
}

DzChunk::DzChunk(bool dest) : destination(dest) {
  if (dest)
    sourcekind = SRC_DEST;
}

DzChunk::~DzChunk() {
  freeparts(url);
  freeparts(stacks);
  freeparts(background);
  freeparts(card);
  freeparts(groups);
  freeparts(object);
  freeparts(cline);
  freeparts(token);
  freeparts(item);
  freeparts(word);
  freeparts(character);
  delete source;
  delete variable;
}

bool DzChunk::hasobjectparts() const {
  return stacks || background || card || groups || object;
}

bool DzChunk::fail(uint16_t code) {
  Dzexecerrors.addexecerror(code, line, column);
  return false;
}

bool DzChunk::failtext(uint16_t code, DzSlice text) {
  Dzexecerrors.add(code, line, column, text);
  return false;
}

void DzChunk::takeparts(DzChunk &other) {
  DzChunkPart *DzChunk::*slots[] = {&DzChunk::cline, &DzChunk::item,
                                    &DzChunk::word, &DzChunk::token,
                                    &DzChunk::character};
  for (auto slot : slots) {
    if (other.*slot == nullptr)
      continue;
    freeparts(this->*slot);
    this->*slot = other.*slot;
    other.*slot = nullptr;
  }
  // the forms worked out for the old parts
  charform = -1;
  unitform = -1;
}

// ---- Parsing ------------------------------------------------------------------

// The chunk functions and the source kind each gives: a range of a field,
// or an object (the field, control or card itself).
struct DzChunkFunctionRow {
  uint16_t code;
  int32_t kind;
};

static const DzChunkFunctionRow chunkfunctions[] = {
    {F_CLICKCHARCHUNK, SRC_FUNCTION},
    {F_CLICKCHUNK, SRC_FUNCTION},
    {F_CLICKFIELD, SRC_OBJECT_FUNCTION},
    {F_CLICKLINE, SRC_FUNCTION},
    {F_CLICKTEXT, SRC_FUNCTION},
    {F_FOCUSEDOBJECT, SRC_OBJECT_FUNCTION},
    {F_FOUNDCHUNK, SRC_FUNCTION},
    {F_FOUNDFIELD, SRC_OBJECT_FUNCTION},
    {F_FOUNDLINE, SRC_FUNCTION},
    {F_FOUNDTEXT, SRC_FUNCTION},
    {F_MOUSECHARCHUNK, SRC_FUNCTION},
    {F_MOUSECHUNK, SRC_FUNCTION},
    {F_MOUSECONTROL, SRC_OBJECT_FUNCTION},
    {F_MOUSETEXT, SRC_FUNCTION},
    {F_SELECTEDCHUNK, SRC_FUNCTION},
    {F_SELECTEDFIELD, SRC_OBJECT_FUNCTION},
    {F_SELECTEDIMAGE, SRC_OBJECT_FUNCTION},
    {F_SELECTEDLINE, SRC_FUNCTION},
    {F_SELECTEDTEXT, SRC_FUNCTION},
    {F_ME, SRC_ME},
    {F_MENUOBJECT, SRC_MENUOBJECT},
    {F_TARGET, SRC_TARGET},
    {F_SELECTEDOBJECT, SRC_SELECTED_OBJECT},
    {F_TOPSTACK, SRC_TOP_STACK},
    {F_CLICKSTACK, SRC_CLICK_STACK},
    {F_MOUSESTACK, SRC_MOUSE_STACK},
};

// The source kind a function word gives, 0 for other functions.
static int32_t functionkind(uint16_t code) {
  if (code >= F_TEMPLATEBUTTON && code <= F_TEMPLATESTACK)
    return code - 192;
  for (const DzChunkFunctionRow &r : chunkfunctions)
    if (r.code == code)
      return r.kind;
  return 0;
}

namespace {

// The parser's state for one chunk.
struct DzChunkParse {
  DzChunk &c;
  DzScanner &sp;
  DzChunkPart *curr = nullptr;  // the part made last
  int32_t ordinal = 0;
  int32_t prevtype = 1000;  // parts go from small units to large
  bool thepending;
  bool needpart = true;

  DzChunkParse(DzChunk &chunk, DzScanner &s, bool the)
      : c(chunk), sp(s), thepending(the) {}

  bool isdest() const { return c.sourcekind == SRC_DEST; }

  DzParseStatus fail(uint16_t code) {
    Dzparseerrors.adderror(code, sp);
    return PS_ERROR;
  }

  // Steps back over the token just read, and over "the" before it.
  void stepback() {
    sp.backup();
    if (thepending)
      sp.backup();
    thepending = false;
  }

  // One factor from here on as the source expression; the chunk ends.
  DzParseStatus source() {
    c.sourcekind = SRC_EXPRESSION;
    if (scr_parseexp(sp, true, true, c.source) != PS_NORMAL)
      return fail(PE_CHUNK_SOURCE);
    return PS_NORMAL;
  }

  DzParseStatus variable(DzSlice word);
  DzParseStatus part(int32_t type);
  DzParseStatus layercontrol(int32_t &type, int32_t &owner);
  DzParseStatus partexpression(DzChunkPart *p);
  DzChunkPart *file(DzChunkPart *p);
  DzParseStatus function(const DzKeywordEntry *te);
};

// A destination's bare word: the handler's variable, or a new one.
DzParseStatus DzChunkParse::variable(DzSlice word) {
  if (thepending)
    return fail(PE_CHUNK_BAD_DESTINATION);
  DzHandler *h = sp.gethandler();
  DzVariableRef *ref = nullptr;
  if (h != nullptr && Dzhandlerservice->findvar(h, word, &ref) == PS_NORMAL &&
      ref != nullptr) {
    c.variable = ref;
  } else {
    DzExpression *constant = nullptr;
    if (sp.lookupconstant(constant) == PS_NORMAL) {
      delete constant;
      return fail(PE_CHUNK_BAD_DESTINATION);
    }
    if (Dzexplicitvariables || h == nullptr ||
        Dzhandlerservice->newvar(h, word, Dzemptystring, &ref) != PS_NORMAL ||
        ref == nullptr)
      return fail(PE_CHUNK_BAD_DESTINATION);
    c.variable = ref;
  }
  ref->initpoint(sp);
  c.sourcekind = SRC_VARIABLE;
  return ref->parseindex(sp);
}

// A part word of that chunk type was read.
DzParseStatus DzChunkParse::part(int32_t type) {
  int32_t owner = 0;
  if ((type == CT_BACKGROUND || type == CT_CARD) &&
      layercontrol(type, owner) == PS_ERROR)
    return PS_ERROR;
  if (type > prevtype ||
      (type == prevtype && type != CT_STACK && type != CT_GROUP))
    return fail(PE_CHUNK_ORDER);
  prevtype = type;
  DzChunkPart *p = new DzChunkPart;
  p->type = type;
  p->owner = owner;
  if (ordinal != 0) {
    p->mode = ordinal;
    ordinal = 0;
  } else if (partexpression(p) != PS_NORMAL) {
    delete p;
    return fail(PE_CHUNK_PART);
  }
  curr = file(p);
  if (type <= CT_FIELD)
    needpart = false;
  thepending = false;
  return PS_NORMAL;
}

// "card field 2", "bg button 1": after "card" or "background", a control
// word makes the part a control of that layer (type becomes the control's,
// owner the layer's); any other word is given back.
DzParseStatus DzChunkParse::layercontrol(int32_t &type, int32_t &owner) {
  DzCharClass cl;
  const DzKeywordEntry *te = nullptr;
  DzParseStatus st = sp.next(cl);
  if (st != PS_NORMAL)
    return st == PS_ERROR ? PS_ERROR : PS_NORMAL;
  if (cl == CC_ID && sp.lookup(ST_FACTOR, te) == PS_NORMAL &&
      te->type == TT_CHUNK && te->code >= CT_LAYER && te->code <= CT_FIELD) {
    owner = type;
    type = te->code;
  } else {
    sp.backup();
  }
  return PS_NORMAL;
}

// The part's expression, after "id" when a property word comes first (a
// part by id); an object part takes a single factor.
DzParseStatus DzChunkParse::partexpression(DzChunkPart *p) {
  p->mode = CT_EXPRESSION;
  DzCharClass cl;
  const DzKeywordEntry *te = nullptr;
  DzParseStatus st = sp.next(cl);
  if (st == PS_NORMAL) {
    if (cl == CC_ID && sp.lookup(ST_FACTOR, te) == PS_NORMAL &&
        te->type == TT_PROPERTY)
      p->mode = CT_ID;
    else
      sp.backup();
  }
  return scr_parseexp(sp, p->type <= CT_FIELD, false, p->start);
}

// Files the part in the chunk by its type; the part, or none for a type
// no chunk has (the part is then deleted). A dispatch on the type.
DzChunkPart *DzChunkParse::file(DzChunkPart *p) {
  switch (p->type) {
  case CT_URL:
  case CT_URL_HEADER:
    freeparts(c.url);
    c.url = p;
    break;
  case CT_STACK:
    p->next = c.stacks;
    c.stacks = p;
    break;
  case CT_GROUP:
    p->next = c.groups;
    c.groups = p;
    break;
  case CT_BACKGROUND:
    c.background = p;
    break;
  case CT_CARD:
    c.card = p;
    break;
  case CT_LINE:
    c.cline = p;
    break;
  case CT_ITEM:
    c.item = p;
    break;
  case CT_WORD:
    c.word = p;
    break;
  case CT_TOKEN:
    c.token = p;
    break;
  case CT_CHARACTER:
    c.character = p;
    break;
  default:
    if (controlkinds_isclip(p->type) ||
        (p->type >= CT_LAYER && p->type <= CT_FIELD)) {
      c.object = p;
    } else {
      fprintf(stderr, "DzChunk: ERROR bad chunk type %d\n", (int)p->type);
      delete p;
      return nullptr;
    }
    break;
  }
  return p;
}

// A function word was read: a chunk function names the chunk's object (or
// range), any other is the start of a source expression.
DzParseStatus DzChunkParse::function(const DzKeywordEntry *te) {
  c.function = te->code;
  int32_t kind = functionkind(te->code);
  if ((kind == SRC_FUNCTION || kind == SRC_OBJECT_FUNCTION) && !isdest() &&
      c.hastextparts()) {
    stepback();
    return source();
  }
  if (kind == 0) {
    if (!needpart) {
      sp.backup();
      return PS_NORMAL;
    }
    if (isdest()) {
      sp.backup();
      return PS_ERROR;
    }
    stepback();
    return source();
  }
  c.sourcekind = kind;
  if (kind == SRC_ME)
    c.me = sp.getobject();
  if (sp.skip(ST_FACTOR, TT_LPAREN) == PS_NORMAL &&
      sp.skip(ST_FACTOR, TT_RPAREN) != PS_NORMAL)
    return fail(PE_CHUNK_SOURCE);
  return PS_NORMAL;
}

}  // namespace

DzParseStatus DzChunk::parse(DzScanner &sp, bool the) {
  initpoint(sp);
  DzChunkParse p(*this, sp, the);
  for (;;) {
    DzCharClass cl;
    DzParseStatus st = sp.next(cl);
    if (st == PS_ERROR)
      return PS_ERROR;
    if (st != PS_NORMAL) {
      if (p.needpart)
        return p.fail(PE_CHUNK_INCOMPLETE);
      return PS_NORMAL;
    }
    if (cl != CC_ID) {
      if (!p.needpart) {
        sp.backup();
        return PS_NORMAL;
      }
      if (object != nullptr)
        return p.fail(PE_CHUNK_INCOMPLETE);
      if (sourcekind != SRC_PARTS)
        return p.fail(PE_CHUNK_DESTINATION);
      p.stepback();
      return p.source();
    }
    const DzKeywordEntry *te = nullptr;
    if (sp.lookup(ST_FACTOR, te) != PS_NORMAL || te->type == TT_PROPERTY) {
      if (!p.needpart) {
        sp.backup();
        return PS_NORMAL;
      }
      if (p.isdest() && object == nullptr)
        return p.variable(sp.gettoken());
      p.stepback();
      return p.source();
    }
    switch (te->type) {
    case TT_THE:
      if (!p.isdest() && hastextparts()) {
        sp.backup();
        return p.source();
      }
      p.thepending = true;
      break;
    case TT_CHUNK:
      if (te->code >= CT_RECENT && te->code <= CT_ANY) {
        p.ordinal = te->code;
        break;
      }
      if (p.part(te->code) != PS_NORMAL)
        return PS_ERROR;
      break;
    case TT_FUNCTION:
      return p.function(te);
    case TT_PREP:
      if (!p.needpart) {
        sp.backup();
        return PS_NORMAL;
      }
      return p.fail(PE_CHUNK_PREPOSITION);
    case TT_OF:
      p.needpart = true;
      break;
    case TT_IN:
      if (!p.needpart) {
        sp.backup();
        return PS_NORMAL;
      }
      break;
    case TT_TO:
      if (p.curr == nullptr || p.curr->type <= CT_FIELD) {
        sp.backup();
        return PS_NORMAL;
      }
      if (p.curr->mode == CT_RANGE)
        return p.fail(PE_CHUNK_TWO_TO);
      p.curr->mode = CT_RANGE;
      if (scr_parseexp(sp, false, false, p.curr->end) != PS_NORMAL)
        return p.fail(PE_CHUNK_RANGE_END);
      break;
    case TT_CLASS:
      if (te->code != CT_MARKED)
        return p.fail(PE_CHUNK_INCOMPLETE);
      marked = true;
      break;
    default:
      if (!p.needpart) {
        sp.backup();
        return PS_NORMAL;
      }
      if (object != nullptr)
        return p.fail(PE_CHUNK_INCOMPLETE);
      if (p.isdest())
        return p.fail(PE_CHUNK_DESTINATION);
      p.stepback();
      return p.source();
    }
  }
}

// ---- Resolving the object -------------------------------------------------------

// Value of a part's expression as text in vh (numbers formatted); false
// when it fails to evaluate.
static bool parttext(DzChunkPart *p, DzValueHolder &vh, DzSlice &text) {
  if (p->start == nullptr || !p->start->eval(vh))
    return false;
  if (vh.state == VS_NUMBER)
    vh.numbertostring();
  if (vh.state == VS_ARRAY || vh.state == VS_NONE || vh.text.ptr == nullptr)
    text = DzSlice("", 0);
  else
    text = vh.text;
  return true;
}

// An id as the rounded value of the text: negatives give 0.
static bool textid(DzSlice text, uint32_t &id) {
  double d;
  if (!util_text_to_real(text, d, false))
    return false;
  id = d < 0 ? 0 : d >= 4294967295.0 ? 0xFFFFFFFFu : (uint32_t)(d + 0.5);
  return true;
}

// The stack with that altId: in the family of the current stack, else in
// the family of a main stack (the first found); none for 0.
static DzStack *stackbyaltid(DzStack *current, uint32_t alt) {
  if (alt == 0 || alt > 0xFFFF)
    return nullptr;
  if (current != nullptr)
    if (DzStack *s = current->findsubstackbyaltid((uint16_t)alt))
      return s;
  DzStack *ring = Dzdispatcher != nullptr ? Dzdispatcher->getstacks() : nullptr;
  DzStack *s = ring;
  if (s != nullptr)
    do {
      if (DzStack *found = s->findsubstackbyaltid((uint16_t)alt))
        return found;
      s = s->nextstack();
    } while (s != ring);
  return nullptr;
}

// The stack a stack part names: by altId or by name (or number) in the
// current stack's family, else among the open stacks, else as a stack
// file. within: the main stack whose substack is asked for (or none).
static DzStack *findstack(DzChunkPart *p, DzValueHolder &vh, DzStack *current,
                          DzStack *within, bool &evalfailed) {
  evalfailed = false;
  if (p->mode == CT_THIS)
    return within != nullptr ? within : current;
  if (p->mode != CT_ID && p->mode != CT_EXPRESSION) {
    evalfailed = true;
    return nullptr;
  }
  DzSlice text;
  if (!parttext(p, vh, text)) {
    evalfailed = true;
    return nullptr;
  }
  if (p->mode == CT_ID) {
    uint32_t id;
    if (!textid(text, id))
      return nullptr;
    if (within != nullptr)
      return id == 0 || id > 0xFFFF ? nullptr
                                    : within->findsubstackbyaltid((uint16_t)id);
    return stackbyaltid(current, id);
  }
  if (within != nullptr)
    return within->findsubstackbyname(text);
  if (current != nullptr)
    if (DzStack *s = current->findsubstackbyname(text))
      return s;
  if (Dzstacks != nullptr) {
    for (uint16_t i = 1;; i++) {
      DzStack *s = Dzstacks->getstackat(i);
      if (s == nullptr)
        break;
      if (s->getname() != nullptr && strlen(s->getname()) == text.len &&
          strncasecmp(s->getname(), text.ptr, text.len) == 0)
        return s;
    }
  }
  return Dzdispatcher != nullptr ? Dzdispatcher->findstackname(text) : nullptr;
}

// The text of a control part (its id, number or name) as a copy; ordinals
// have none. False when the part's expression fails or the mode is not
// one a control can be found by.
static bool controltext(DzChunkPart *p, DzValueHolder &vh, std::string &out) {
  out.clear();
  if (p->mode == CT_ID || p->mode == CT_EXPRESSION) {
    DzSlice text;
    if (!parttext(p, vh, text))
      return false;
    if (p->mode == CT_ID) {
      uint32_t id;
      if (!textid(text, id))
        return false;
      out = std::to_string(id);
    } else {
      out.assign(text.ptr != nullptr ? text.ptr : "", text.len);
    }
    return true;
  }
  return p->mode >= CT_FIRST && p->mode <= CT_ANY && p->mode != CT_NEXT &&
         p->mode != CT_PREV;
}

// Whether fetched URL data is a stack file.
static bool looksstack(DzSlice data) {
  static const char marker[] = "# Quillon ";
  if (data.len > 8 && memcmp(data.ptr, "CORV", 4) == 0)
    return true;
  if (data.len < sizeof marker - 1)
    return false;
  for (uint32_t i = 0; i + sizeof marker - 1 <= data.len; i++)
    if (memcmp(data.ptr + i, marker, sizeof marker - 1) == 0)
      return true;
  return false;
}

bool DzChunk::getobj(DzValueHolder &ep, DzObject *&obj, uint32_t &parid,
                     bool recurse) {
  // "this card" of the default stack, the object scripts name most: its
  // current card, as the walk below finds it, without a holder.
  if (sourcekind == SRC_PARTS && card != nullptr && card->mode == CT_THIS &&
      !marked && url == nullptr && stacks == nullptr && background == nullptr &&
      groups == nullptr && object == nullptr && Dzdefaultstack != nullptr) {
    DzCard *cd = Dzdefaultstack->getcurcard();
    obj = cd;
    parid = cd->getid();
    return true;
  }
  return getobjparts(ep, obj, parid, recurse);
}

// Where the walk from part to part stands: the stack and card reached so
// far, the background and group that narrow the rest, and the caller's
// result slots.
struct DzChunk::ObjWalk {
  ObjWalk(DzObject *&o, uint32_t &p) : obj(o), parid(p) {}
  DzObject *&obj;
  uint32_t &parid;
  DzValueHolder vh;
  DzStack *curstack = Dzdefaultstack;
  DzCard *curcard = nullptr;
  DzObject *bg = nullptr;
  DzGroup *within = nullptr;
  bool implied = false;  // the card is the current one, not named
};

bool DzChunk::getobjparts(DzValueHolder &ep, DzObject *&obj, uint32_t &parid,
                          bool recurse) {
  obj = nullptr;
  parid = 0;
  ObjWalk w(obj, parid);
  w.vh.copycontext(ep);
  std::optional<bool> result = walksource(ep, w, recurse);
  if (!result)
    result = walkurl(ep, w);
  if (!result)
    result = walkstacks(w);
  if (!result)
    result = walkbackground(w);
  if (!result)
    result = walkcard(w);
  if (!result)
    result = walkgroups(w);
  if (!result)
    result = walkcontrol(w);
  return *result;
}

// The object a source names by itself (me, the target, a stack the pointer
// or the selection names, a chunk function's object); direct tells whether
// the source is one of those.
DzObject *DzChunk::namedsource(bool &direct) const {
  direct = true;
  switch (sourcekind) {
  case SRC_ME:
    return me;
  case SRC_MENUOBJECT:
    return Dzmenubutton;
  case SRC_TARGET:
    return Dztarget;
  case SRC_SELECTED_OBJECT:
    return Dzselected.getfirst();
  case SRC_CLICK_STACK:
    return Dzclickstack;
  case SRC_MOUSE_STACK:
    return Dzmousestack;
  case SRC_TOP_STACK:
    return Dzfrontstack != nullptr ? Dzfrontstack : Dztopstack;
  case SRC_FUNCTION:
  case SRC_OBJECT_FUNCTION:
    if (function == F_FOCUSEDOBJECT && Dzdefaultstack != nullptr) {
      DzCard *cd = Dzdefaultstack->getcurcard();
      DzObject *focused = cd->getfocused();
      return focused != nullptr ? focused : cd;
    }
    if (function == F_MOUSECONTROL)
      return Dzmousestack != nullptr && Dzmousestack->getcurcard() != nullptr
                 ? Dzmousestack->getcurcard()->getpointercontrol()
                 : nullptr;
    return Dzfieldtextservice->functionobject(function);
  default:
    direct = false;
    return nullptr;
  }
}

// A variable or expression source whose value is itself an object
// reference: that text parsed as a whole chunk and resolved (one level
// deep); its text parts become this chunk's.
bool DzChunk::evalsource(DzValueHolder &ep, ObjWalk &w, DzObject *&found) {
  DzExpression *e = sourcekind == SRC_VARIABLE ? variable : source;
  if (e == nullptr || !e->eval(w.vh))
    return fail(EE_CHUNK_OBJECT);
  DzScanner sc(w.vh);
  DzChunk inner(false);
  inner.line = line;
  inner.column = column;
  bool ok;
  {
    DzErrorLock quiet;
    DzParseStatus st = inner.parse(sc, false);
    DzCharClass cl;
    bool whole = st == PS_NORMAL && sc.nextacrosslines(cl) == PS_EOF;
    ok = whole && inner.getobj(ep, found, w.parid, false);
  }
  if (!ok) {
    w.vh.ownstring();
    return failtext(EE_CHUNK_OBJECT, w.vh.text);
  }
  takeparts(inner);
  return true;
}

// The template objects (templateCard, templateStack, a control kind's).
bool DzChunk::templateobject(DzObject *&obj) {
  if (sourcekind == F_TEMPLATECARD - 192)
    obj = Dztemplatecard;
  else if (sourcekind == F_TEMPLATESTACK - 192)
    obj = Dztemplatestack;
  else
    obj = controlkinds_template_byword((uint16_t)(sourcekind + 192));
  return obj != nullptr || fail(EE_CHUNK_NO_SUCH_OBJECT);
}

// The source, when it names an object: a control is the answer at once, a
// stack or card is where the parts after it start. A chunk with neither
// such a source nor object parts is plain text: no object, no error.
std::optional<bool> DzChunk::walksource(DzValueHolder &ep, ObjWalk &w,
                                        bool recurse) {
  if (sourcekind >= SRC_TEMPLATE_FIRST && sourcekind <= SRC_TEMPLATE_LAST)
    return templateobject(w.obj);
  bool direct;
  DzObject *found = namedsource(direct);
  if ((sourcekind == SRC_VARIABLE || sourcekind == SRC_EXPRESSION) && recurse) {
    if (!evalsource(ep, w, found))
      return false;
    direct = true;
  }
  if (!direct) {
    if (!hasobjectparts())
      return false;
    return std::nullopt;
  }
  if (found == nullptr)
    return fail(EE_CHUNK_NO_SUCH_OBJECT);
  switch (found->gettype()) {
  case CT_STACK:
    w.curstack = static_cast<DzStack *>(found);
    break;
  case CT_CARD:
    w.curcard = static_cast<DzCard *>(found);
    w.curstack = w.curcard->getstack();
    break;
  default:
    // a control or clip is the result at once
    w.obj = found;
    if (w.parid == 0) {
      DzStack *s = found->getstack();
      DzCard *cd = s != nullptr ? s->getcurcard() : nullptr;
      w.parid = cd != nullptr ? cd->getid() : 0;
    }
    return true;
  }
  if (!hasobjectparts()) {
    w.obj = found;
    if (w.curcard != nullptr)
      w.parid = w.curcard->getid();
    return true;
  }
  return std::nullopt;
}

// A stack read from a URL: only from a file the script named, and only
// read, never opened or sent a message.
std::optional<bool> DzChunk::walkurl(DzValueHolder &ep, ObjWalk &w) {
  if (url == nullptr)
    return std::nullopt;
  if (!urlisfile || ep.state == VS_ARRAY || !looksstack(ep.text) ||
      Dzdispatcher == nullptr)
    return false;
  DzStream *stream = sys_openmemory(ep.text);
  DzStack *read = nullptr;
  DzIOStatus st = stream != nullptr
                      ? Dzdispatcher->readfile(nullptr, nullptr, stream, read)
                      : IO_ERROR;
  if (stream != nullptr)
    sys_close(&stream);
  if (st != IO_NORMAL || read == nullptr)
    return false;
  w.curstack = read;
  return std::nullopt;
}

// "no such stack" for a stack part that found none: the error names the
// stack asked for (the text of the part, which findstack left in vh) and
// points at it.
static bool nosuchstack(const DzChunkPart *p, const DzValueHolder &vh,
                        uint16_t line, uint16_t column) {
  DzSlice name;
  if (p->mode != CT_THIS && vh.state != VS_ARRAY && vh.state != VS_NONE &&
      vh.text.ptr != nullptr)
    name = vh.text;
  if (p->start != nullptr && p->start->line != 0) {
    line = p->start->line;
    column = p->start->column;
  }
  Dzexecerrors.add(EE_CHUNK_NO_STACK, line, column, name);
  return false;
}

// Stack parts, the main stack first; a second one names its substack. The
// stack is the answer when no part follows.
std::optional<bool> DzChunk::walkstacks(ObjWalk &w) {
  if (stacks != nullptr) {
    bool evalfailed;
    DzStack *s = findstack(stacks, w.vh, w.curstack, nullptr, evalfailed);
    if (evalfailed)
      return fail(EE_CHUNK_STACK);
    const DzChunkPart *failed = stacks;
    if (s != nullptr && stacks->next != nullptr) {
      failed = stacks->next;
      s = findstack(stacks->next, w.vh, w.curstack, s, evalfailed);
      if (evalfailed)
        return fail(EE_CHUNK_STACK);
    }
    if (s == nullptr)
      return nosuchstack(failed, w.vh, line, column);
    w.curstack = s;
    w.curcard = nullptr;
  }
  if (w.curstack == nullptr)
    return fail(EE_CHUNK_NO_STACK);
  if (background == nullptr && card == nullptr && groups == nullptr &&
      object == nullptr) {
    w.obj = w.curstack;
    return true;
  }
  return std::nullopt;
}

// The background part: the answer by itself, the filter of a card part
// that follows it, or else the group the remaining parts are looked up in.
std::optional<bool> DzChunk::walkbackground(ObjWalk &w) {
  if (background == nullptr)
    return std::nullopt;
  DzSlice text;
  if (background->mode == CT_RECENT ||
      !(background->mode == CT_ID || background->mode == CT_EXPRESSION ||
        (background->mode >= CT_THIS && background->mode <= CT_ANY)))
    return fail(EE_CHUNK_BACKGROUND);
  if ((background->mode == CT_ID || background->mode == CT_EXPRESSION) &&
      !parttext(background, w.vh, text))
    return fail(EE_CHUNK_BACKGROUND);
  w.bg = w.curstack->getbackground((uint16_t)background->mode, text,
                                   CT_BACKGROUND);
  if (w.bg == nullptr)
    return fail(EE_CHUNK_NO_GROUP);
  if (card == nullptr && groups == nullptr && object == nullptr) {
    w.obj = w.bg;
    w.parid = w.curstack->getcurcard()->getid();
    return true;
  }
  if (card == nullptr) {
    // no card named: the groups and controls that follow are the
    // background's own
    w.within = static_cast<DzGroup *>(w.bg);
    w.curcard = w.curstack->getcurcard();
  }
  return std::nullopt;
}

// The card part (of the background, when one is named, and of the marked
// cards with "marked"), else the current card; the answer when no group or
// control follows.
std::optional<bool> DzChunk::walkcard(ObjWalk &w) {
  if (card != nullptr) {
    DzSlice text;
    if (!(card->mode == CT_ID || card->mode == CT_EXPRESSION ||
          (card->mode >= CT_RECENT && card->mode <= CT_ANY)))
      return fail(EE_CHUNK_CARD);
    if ((card->mode == CT_ID || card->mode == CT_EXPRESSION) &&
        !parttext(card, w.vh, text))
      return fail(EE_CHUNK_CARD);
    if (card->mode == CT_RECENT) {
      // the card visited before the current one, in whatever stack
      w.curcard = Dzrecentcards != nullptr ? Dzrecentcards->getrelative(-1)
                                           : nullptr;
      if (w.curcard != nullptr)
        w.curstack = w.curcard->getstack();
    } else {
      DzStack *s = w.curstack;
      bool wasmarked = s->getstate(CS_STACK_MARKED_ONLY);
      if (marked)
        s->setstate(true, CS_STACK_MARKED_ONLY);
      if (w.bg != nullptr)
        s->setbackgroundfilter(w.bg);
      w.curcard = s->getcard((uint16_t)card->mode, text, CT_CARD);
      if (w.bg != nullptr)
        s->clearbackgroundfilter();
      s->setstate(wasmarked, CS_STACK_MARKED_ONLY);
    }
  } else if (w.curcard == nullptr) {
    w.curcard = w.curstack->getcurcard();
    w.implied = true;
  }
  if (w.curcard == nullptr)
    return fail(EE_CHUNK_NO_CARD);
  w.parid = w.curcard->getid();
  if (groups == nullptr && object == nullptr) {
    w.obj = w.curcard;
    return true;
  }
  return std::nullopt;
}

// Groups on the card, each further one inside the one before; the
// innermost is the answer when no control follows.
std::optional<bool> DzChunk::walkgroups(ObjWalk &w) {
  for (DzChunkPart *gp = groups; gp != nullptr; gp = gp->next) {
    std::string gtext;
    if (!controltext(gp, w.vh, gtext))
      return fail(EE_CHUNK_BACKGROUND);
    DzSlice gs(gtext.data(), (uint32_t)gtext.size());
    DzControl *g = w.within != nullptr
                       ? w.within->getchild(gp->mode, gs, CT_GROUP)
                       : w.curcard->getchild(gp->mode, gs, CT_GROUP,
                                             (uint16_t)gp->owner);
    if (g == nullptr || g->gettype() != CT_GROUP)
      return fail(EE_CHUNK_NO_GROUP);
    w.within = static_cast<DzGroup *>(g);
  }
  if (object == nullptr) {
    w.obj = w.within;
    return true;
  }
  return std::nullopt;
}

// A control of a type by id on any card of the stack, the first card first:
// an id on the current card that is not found there is looked for further.
static DzControl *findcontrolinstack(DzStack *stack, DzSlice text,
                                     uint16_t type) {
  DzControl *o = nullptr;
  DzCard *first = stack->getcards(), *cd = first;
  while (o == nullptr && cd != nullptr) {
    o = cd->getchild(CT_ID, text, type, 0);
    cd = cd->nextcard();
    if (cd == first)
      break;
  }
  return o;
}

// The control part: a clip of the stack, or a control on the card or in
// the innermost group. Always the walk's last step.
std::optional<bool> DzChunk::walkcontrol(ObjWalk &w) {
  if (object->type == CT_MENU)
    return fail(EE_CHUNK_NO_CONTROL);
  std::string otext;
  if (!controltext(object, w.vh, otext))
    return fail(EE_CHUNK_OBJECT);
  DzSlice text(otext.data(), (uint32_t)otext.size());
  uint16_t type = (uint16_t)object->type;
  if (controlkinds_isclip(type)) {
    // Clips belong to the stack, not to a card.
    DzObject *clip = w.curstack->getclip(type, object->mode, text);
    if (clip == nullptr)
      return failtext(EE_CHUNK_NO_CONTROL, text);
    w.obj = clip;
    return true;
  }
  DzControl *o = w.within != nullptr
                     ? w.within->getchild(object->mode, text, type)
                     : w.curcard->getchild(object->mode, text, type,
                                           (uint16_t)object->owner);
  if (o == nullptr && w.within == nullptr && w.implied && object->mode == CT_ID)
    o = findcontrolinstack(w.curstack, text, type);
  if (o == nullptr)
    return failtext(EE_CHUNK_NO_CONTROL, text);
  w.obj = o;
  return true;
}
