#include "commands/repeat.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "commands/runlist.h"
#include "commands/statementlist.h"
#include "interpreter/arrays.h"
#include "interpreter/debugger.h"
#include "interpreter/errorlist.h"
#include "interpreter/expression.h"
#include "interpreter/keywords.h"
#include "interpreter/scanner.h"
#include "interpreter/services.h"
#include "interpreter/util.h"
#include "interpreter/valueholder.h"
#include "interpreter/variable.h"
#include "interpreter/varref.h"

DzRepeat::~DzRepeat() {
  delete start;
  delete main;
  delete variable;
  delete stepexp;
  deletelist(body);
}

// The loop variable's name after "each chunk" or "with": a name that
// resolves to (or becomes) a variable of the handler.
static DzParseStatus loopvariable(DzScanner &sp, DzVariableRef *&variable,
                                  uint16_t missing) {
  DzCharClass cl;
  if (sp.next(cl) != PS_NORMAL || cl != CC_ID)
    return cmd_parsefail(sp, missing);
  variable = cmd_resolvevar(sp, sp.gettoken());
  return variable != nullptr ? PS_NORMAL
                             : cmd_parsefail(sp, PE_REPEAT_VARIABLE);
}

static DzParseStatus expression(DzScanner &sp, DzExpression *&e,
                                uint16_t code) {
  if (scr_parseexp(sp, false, false, e) != PS_NORMAL)
    return cmd_parsefail(sp, code);
  return PS_NORMAL;
}

DzParseStatus DzRepeat::parse(DzScanner &sp) {
  initpoint(sp);
  DzCharClass cl;
  DzParseStatus st = sp.next(cl);
  bool bare = st == PS_EOL || st == PS_EOF;
  if (st == PS_ERROR)
    return cmd_parsefail(sp, PE_REPEAT_NOTHING);
  if (!bare) {
    const DzKeywordEntry *te;
    if (cl == CC_ID && sp.lookup(ST_REPEAT, te) == PS_NORMAL) {
      form = (uint8_t)te->code;
    } else {
      sp.backup();
      form = RF_FOR;
      if (expression(sp, main, PE_REPEAT_MAIN) != PS_NORMAL)
        return PS_ERROR;
    }
  }
  switch (bare ? (uint8_t)RF_FOREVER : form) {
  case RF_FOREVER:
    break;
  case RF_FOR:
    if (main != nullptr)
      break;
    if (cmd_skipword(sp, "each")) {
      const DzKeywordEntry *te;
      if (sp.next(cl) != PS_NORMAL || cl != CC_ID ||
          sp.lookup(ST_UNIT, te) != PS_NORMAL)
        return cmd_parsefail(sp, PE_REPEAT_MAIN);
      chunk = (uint8_t)te->code;
      if (loopvariable(sp, variable, PE_REPEAT_MAIN) != PS_NORMAL)
        return PS_ERROR;
      if (sp.skip(ST_FACTOR, TT_IN, 0) != PS_NORMAL)
        return cmd_parsefail(sp, PE_REPEAT_IN);
    }
    if (expression(sp, main, PE_REPEAT_MAIN) != PS_NORMAL)
      return PS_ERROR;
    break;
  case RF_UNTIL:
  case RF_WHILE:
    if (expression(sp, main, PE_REPEAT_MAIN) != PS_NORMAL)
      return PS_ERROR;
    break;
  case RF_WITH: {
    if (loopvariable(sp, variable, PE_REPEAT_NO_VARIABLE) != PS_NORMAL)
      return PS_ERROR;
    if (sp.next(cl) != PS_NORMAL)
      return cmd_parsefail(sp, PE_REPEAT_NO_EQUAL);
    if (sp.gettoken().len != 1 || sp.gettoken().ptr[0] != '=')
      return cmd_parsefail(sp, PE_REPEAT_EQUAL);
    if (expression(sp, start, PE_REPEAT_START_EXP) != PS_NORMAL)
      return PS_ERROR;
    if (sp.skip(ST_FACTOR, TT_TO, 0) == PS_NORMAL) {
      step = 1.0;
    } else if (cmd_skipword(sp, "down")) {
      step = -1.0;
      if (sp.skip(ST_FACTOR, TT_TO, 0) != PS_NORMAL)
        return cmd_parsefail(sp, PE_REPEAT_DOWN_TO);
    } else {
      return cmd_parsefail(sp, PE_REPEAT_TO);
    }
    if (expression(sp, main, PE_REPEAT_END_EXP) != PS_NORMAL)
      return PS_ERROR;
    if (cmd_skipword(sp, "step") &&
        expression(sp, stepexp, PE_REPEAT_START_EXP) != PS_NORMAL)
      return PS_ERROR;
    break;
  }
  default:  // "each" or "step" as the first word
    fputs("Repeat: ERROR bad control form\n", stderr);
    return PS_ERROR;
  }
  if (!bare && sp.skipline() == PS_EOF)
    return cmd_parsefail(sp, PE_REPEAT_EOF);
  if (bare && (st == PS_EOF || sp.skipline() == PS_EOF))
    return cmd_parsefail(sp, PE_REPEAT_EOF_BARE);
  return parsebody(sp);
}

DzParseStatus DzRepeat::parsebody(DzScanner &sp) {
  static const DzBodyErrors repeatbody = {PE_REPEAT_END, PE_REPEAT_STATEMENT,
                                          PE_REPEAT_NOT_A_WORD,
                                          PE_REPEAT_STATEMENT};
  DzStatement **tail = &body;
  const DzKeywordEntry *te;
  DzParseStatus st = cmd_parsebody(sp, tail, repeatbody, te);
  if (st == PS_EOF)
    return cmd_parsefail(sp, PE_REPEAT_BODY_EOF);
  if (st != PS_NORMAL)
    return PS_ERROR;
  if (te->type != TT_END)
    return cmd_parsefail(sp, PE_REPEAT_STRUCTURE);
  DzCharClass cl;
  if (sp.next(cl) != PS_NORMAL || cl != CC_ID || !cmd_tokenis(sp, "repeat"))
    return cmd_unclosed(sp, PE_REPEAT_END, "repeat", line);
  return PS_NORMAL;
}

// ---- Running --------------------------------------------------------------------

// The holder's value as a number, without an error of its own.
static bool tonumber(DzValueHolder &h, double &d) {
  if (h.state == VS_STRING && !h.stringtonumber())
    return false;
  if (h.state == VS_ARRAY)
    return false;
  d = h.state == VS_NONE ? 0.0 : h.number;
  return true;
}

// The end of a turn while the attention word is set: "exit to top", the
// abort test, the debugger's trace of the repeat line.
DzExecStatus DzRepeat::attend(DzValueHolder &ep) {
  // A loop with an empty body has no statements to answer it between.
  if (Dzsigtermcount)
    sys_dispatchtermination();
  if (Dzexitall)
    return ES_EXIT_REPEAT;
  if (msg_checkabort()) {
    Dzexecerrors.addexecerror(EE_REPEAT_ABORT, line, column);
    return ES_ERROR;
  }
  if (dbg_active()) {
    dbg_trace(ep, line, column);
    if (Dzexitall)
      return ES_EXIT_REPEAT;
  }
  cmd_lowerattention();
  return ES_NORMAL;
}

// Inline: every turn of every loop comes here.
inline DzExecStatus DzRepeat::iterate(DzValueHolder &ep, DzStatement *head) {
  DzExecStatus st = cmd_runbody(ep, head, EE_REPEAT_STATEMENT, *this);
  if (st == ES_NEXT_REPEAT)
    st = ES_NORMAL;
  if (st != ES_NORMAL)
    return st;
  return Dzattention ? attend(ep) : ES_NORMAL;
}

// The loop's verdict on an iteration's status: true to go on.
static bool goon(DzExecStatus st, DzExecStatus &result) {
  if (st == ES_NORMAL)
    return true;
  result = st == ES_EXIT_REPEAT ? ES_NORMAL : st;
  return false;
}

DzExecStatus DzRepeat::exec(DzValueHolder &ep) {
  DzExecStatus result = ES_NORMAL;
  switch (form) {
  case RF_FOR: {
    if (variable != nullptr)
      return execeach(ep);
    DzValueHolder count;
    count.copycontext(ep);
    double n;
    if (!cmd_evalretry(ep, main, count, EE_REPEAT_CONTAINER, line, column))
      return ES_ERROR;
    if (!tonumber(count, n)) {
      Dzexecerrors.addexecerror(EE_REPEAT_CONTAINER, line, column);
      return ES_ERROR;
    }
    n = n < 0 ? std::ceil(n - 0.5) : std::floor(n + 0.5);
    for (double i = 0; i < n; i++)
      if (!goon(iterate(ep), result))
        break;
    return result;
  }
  case RF_UNTIL:
  case RF_WHILE:
    return execwhile(ep);
  case RF_WITH:
    return execwith(ep);
  default:
    for (;;)
      if (!goon(iterate(ep), result))
        return result;
  }
}

// The loop's parts are read once: no statement of its body changes them,
// and the calls in between would have them read again each turn.
DzExecStatus DzRepeat::execwhile(DzValueHolder &ep) {
  DzExpression *const condition = main;
  DzStatement *const head = body;
  const bool until = form == RF_UNTIL;
  const uint16_t code = until ? EE_REPEAT_UNTIL : EE_REPEAT_WHILE;
  DzExecStatus result = ES_NORMAL;
  for (;;) {
    bool b;
    while (!condition->evaltruth(ep, b)) {
      if (!cmd_retry(ep, code, line, column)) {
        Dzexecerrors.addexecerror(code, line, column);
        return ES_ERROR;
      }
    }
    if (b == until)
      return ES_NORMAL;
    if (!goon(iterate(ep, head), result))
      return result;
  }
}

DzExecStatus DzRepeat::execwith(DzValueHolder &ep) {
  DzValueHolder h;
  h.copycontext(ep);
  double by = step, from, to;
  if (stepexp != nullptr) {
    if (!cmd_evalretry(ep, stepexp, h, EE_REPEAT_STEP, line, column))
      return ES_ERROR;
    if (!tonumber(h, by) || by == 0.0 || !std::isfinite(by)) {
      Dzexecerrors.addexecerror(EE_REPEAT_STEP, line, column);
      return ES_ERROR;
    }
    step = by;
  }
  if (!cmd_evalretry(ep, start, h, EE_REPEAT_START, line, column))
    return ES_ERROR;
  if (!tonumber(h, from)) {
    Dzexecerrors.addexecerror(EE_REPEAT_START, line, column);
    return ES_ERROR;
  }
  h.setnumber(from - by);
  if (!variable->set(h, false)) {
    Dzexecerrors.addexecerror(EE_REPEAT_VARIABLE, line, column);
    return ES_ERROR;
  }
  if (!cmd_evalretry(ep, main, h, EE_REPEAT_END, line, column))
    return ES_ERROR;
  if (!tonumber(h, to)) {
    Dzexecerrors.addexecerror(EE_REPEAT_END, line, column);
    return ES_ERROR;
  }
  DzExecStatus result = ES_NORMAL;
  // a plain counter is found once, as the variables of the running call
  // stay where they are while it runs (see DzVariableRef::setslice)
  DzVariable *counter = variable->index == nullptr ? variable->target()
                                                   : nullptr;
  for (;;) {
    // a plain counter that holds a number is read without the holder
    double at;
    if (counter != nullptr && counter->cell.state == VS_NUMBER) {
      at = counter->cell.number;
    } else {
      int st = variable->evalnumber(h, at);
      if (st == NR_ERROR || (st == NR_HOLDER && !tonumber(h, at))) {
        Dzexecerrors.addexecerror(EE_REPEAT_VARIABLE, line, column);
        return ES_ERROR;
      }
    }
    // A step never takes the counter past the end (1 to 4 step 2 runs 1
    // and 3); the margin keeps a sum of fractional steps that lands a
    // rounding error past the end.
    double next = at + by, margin = std::fabs(by) * 1e-9;
    if (by < 0 ? next < to - margin : next > to + margin)
      return ES_NORMAL;
    // and takes its next number without the holder
    if (counter != nullptr && counter->setnumberplain(next)) {
      if (!goon(iterate(ep), result))
        return result;
      continue;
    }
    h.setnumber(next);
    if (!variable->set(h, false)) {
      Dzexecerrors.addexecerror(EE_REPEAT_VARIABLE, line, column);
      return ES_ERROR;
    }
    if (!goon(iterate(ep), result))
      return result;
  }
}

static bool isblank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The end of the next chunk of text from p (before end) and where the walk
// goes on from: items and lines up to their delimiter (skipped), words to
// white space (skipped after it; a quoted word to its closing quote or line
// end, included), any other kind one character.
static const char *nextchunk(uint8_t kind, const char *p, const char *end,
                             char delimiter, const char *&after) {
  const char *q;
  switch (kind) {
  case RC_ITEM:
  case RC_LINE:
    q = static_cast<const char *>(memchr(p, delimiter, (size_t)(end - p)));
    if (q == nullptr)
      q = after = end;
    else
      after = q + 1;
    return q;
  case RC_WORD:
    q = p + 1;
    if (*p == '"') {
      while (q < end && *q != '"' && *q != '\n')
        q++;
      if (q < end)
        q++;
    } else {
      while (q < end && !isblank(*q))
        q++;
    }
    after = q;
    while (after < end && isblank(*after))
      after++;
    return q;
  default:
    after = p + 1;
    return after;
  }
}

// Gives the loop variable its own copy of a text it still borrows from the
// walk, which ends now.
static void ownloopvariable(DzVariableRef *variable) {
  DzVariable *v = variable->target();
  if (v != nullptr && v->cell.state == VS_STRING && v->cell.buffer == nullptr &&
      v->cell.text.len != 0)
    v->setstring(v->cell.text);
}

// Releases what the walk made, however the walk ends.
namespace {
struct DzWalk {
  DzVariableRef *variable;
  DzScanner *scanner = nullptr;
  explicit DzWalk(DzVariableRef *v) : variable(v) {}
  ~DzWalk() {
    ownloopvariable(variable);
    delete scanner;
  }
  // The next token of the walk; a text that does not scan (an open
  // quote) ends the walk without an error.
  DzParseStatus nexttoken() {
    DzCharClass cl;
    DzErrorLock quiet;
    return scanner->nextacrosslines(cl);
  }
};
}  // namespace

DzExecStatus DzRepeat::execeach(DzValueHolder &ep) {
  DzValueHolder copy;
  copy.copycontext(ep);
  if (!cmd_evalretry(ep, main, copy, EE_REPEAT_CONTAINER, line, column))
    return ES_ERROR;
  // The texts of the elements walked, taken before the walk: the loop may
  // change the array. Declared before the walk, whose end reads the last.
  std::string elementtexts;
  std::vector<size_t> elementends;
  DzWalk walk(variable);
  // Sets the loop variable to a chunk: a slice of the walked copy, or a
  // full copy while tracing (the debugger may show it later).
  DzVariable *loopvar = variable->target();
  auto setchunk = [&](DzSlice s) {
    if (!Dztrace)
      return variable->setslice(loopvar, s);
    DzValueHolder h;
    h.copycontext(ep);
    h.copystring(s.ptr, s.len);
    return variable->set(h, false);
  };
  DzExecStatus result = ES_NORMAL;
  if (chunk == RC_ELEMENT) {
    if (copy.state != VS_ARRAY || copy.array == nullptr)
      return ES_NORMAL;
    array_elementtexts(*copy.array, ep, elementtexts, elementends);
    size_t from = 0;
    for (size_t end : elementends) {
      if (!setchunk(
              DzSlice(elementtexts.data() + from, (uint32_t)(end - from)))) {
        Dzexecerrors.addexecerror(EE_REPEAT_VARIABLE, line, column);
        return ES_ERROR;
      }
      from = end;
      if (!goon(iterate(ep), result))
        return result;
    }
    return ES_NORMAL;
  }
  if (copy.state == VS_NUMBER)
    copy.numbertostring();
  else if (copy.state != VS_STRING && copy.state != VS_BOTH)
    copy.setempty();
  copy.ownstring();
  const char *p = copy.text.ptr;
  const char *end = p + copy.text.len;
  DzParseStatus st = PS_EOF;
  if (chunk == RC_TOKEN) {
    walk.scanner = new DzScanner(copy.text);
    st = walk.nexttoken();
  } else if (chunk == RC_WORD) {
    while (p < end && isblank(*p))
      p++;
  }
  // characters, one byte each, while no trace wants copies
  if (chunk == RC_CHAR) {
    for (; p < end && !Dztrace; p++) {
      if (!variable->setslice(loopvar, DzSlice(p, 1))) {
        Dzexecerrors.addexecerror(EE_REPEAT_VARIABLE, line, column);
        return ES_ERROR;
      }
      if (!goon(iterate(ep), result))
        return result;
    }
  }
  char delimiter = chunk == RC_ITEM ? ep.itemdelimiter : ep.linedelimiter;
  for (;;) {
    DzSlice piece;
    if (chunk == RC_TOKEN) {
      if (st != PS_NORMAL)
        return ES_NORMAL;
      piece = walk.scanner->gettoken();
    } else {
      if (p >= end)
        return ES_NORMAL;
      const char *after;
      const char *q = nextchunk(chunk, p, end, delimiter, after);
      piece = DzSlice(p, (uint32_t)(q - p));
      p = after;
    }
    if (!setchunk(piece)) {
      Dzexecerrors.addexecerror(EE_REPEAT_VARIABLE, line, column);
      return ES_ERROR;
    }
    if (!goon(iterate(ep), result))
      return result;
    if (chunk == RC_TOKEN)
      st = walk.nexttoken();
  }
}
