/*
 * Parses and runs the convert command. parse works out once where the value comes from and reduces
 * each form phrase to a pair of codes; exec then evaluates the operand into the holder, has
 * date_convert rewrite it there, and stores the holder back. The operand is held either as a
 * container, with a shortcut to its variable where possible, or as an expression paired with "it".
 */
#include "commands/convert.h"

#include <cstring>

#include "functions/dates.h"
#include "interpreter/chunk.h"
#include "interpreter/errorlist.h"
#include "interpreter/expression.h"
#include "interpreter/handlerlist.h"
#include "interpreter/keywords.h"
#include "interpreter/scanner.h"
#include "interpreter/valueholder.h"
#include "interpreter/variable.h"
#include "interpreter/varref.h"

// variable is not deleted here, because it points at the reference inside container.
DzConvert::~DzConvert() {
  delete container;
  delete expression;
  delete it;
}

DzParseStatus DzConvert::parse(DzScanner &sp) {
  initpoint(sp);
  // A container is converted in place; anything else into "it".
  DzScanner saved(sp);
  container = new DzChunk(true);
  DzParseStatus st;
  {
    // A failed trial is no error yet, since the operand may still be an expression. The inner
    // scope ends the lock before that second attempt, whose errors count.
    DzErrorLock quiet;
    st = container->parse(sp, false);
  }
  if (st == PS_NORMAL) {
    DzVariableRef *v = container->getvariable();
    // The shortcut is taken only for a whole, unindexed variable; with an index or a text part,
    // writing through the reference would miss the part that was named.
    if (container->sourcekind == SRC_VARIABLE && v != nullptr &&
        v->index == nullptr && !container->hastextparts() &&
        container->url == nullptr && container->object == nullptr)
      variable = v;
  } else {
    // exec chooses its path by testing container for null, so the half-parsed chunk must be
    // cleared as well as deleted before the scanner goes back to the operand's start.
    delete container;
    container = nullptr;
    sp.restore(saved);
    if (scr_parseexp(sp, false, true, expression) != PS_NORMAL) {
      Dzparseerrors.adderror(PE_CONVERT_VALUE, sp);
      return PS_ERROR;
    }
    if (getit(sp, it) != PS_NORMAL) {
      Dzparseerrors.adderror(PE_CONVERT_VALUE, sp);
      return PS_ERROR;
    }
  }
  if (sp.skip(ST_FACTOR, TT_FROM) == PS_NORMAL &&
      parseform(sp, fromform1, fromform2) != PS_NORMAL)
    return PS_ERROR;
  if (sp.skip(ST_FACTOR, TT_TO) != PS_NORMAL) {
    Dzparseerrors.adderror(PE_CONVERT_NOTO, sp);
    return PS_ERROR;
  }
  return parseform(sp, toform1, toform2);
}

// Whether the token just read is the word "and".
static bool isand(const DzScanner &sp) {
  return strcmp(sp.gettokenbuffer(), "and") == 0;
}

// Loops over the words of one phrase, collecting prefix and adjective until a date or time word
// completes a part. The word that ends the phrase is backed up, so parse can still read "to" after
// the from forms.
DzParseStatus DzConvert::parseform(DzScanner &sp, int32_t &form1,
                                   int32_t &form2) {
  form1 = form2 = 0;
  // Not reset at "and", so in "english date and time" the prefix applies to both parts.
  int32_t prefix = 0;
  bool started = false;   // a form word of the phrase was read
  bool complete = false;  // the current part has its date or time word
  for (;;) {
    DzCharClass cl;
    DzParseStatus st = sp.next(cl);
    if (st == PS_ERROR)
      return PS_ERROR;
    if (st != PS_NORMAL) {
      Dzparseerrors.adderror(PE_CONVERT_NOFORM, sp);
      return PS_ERROR;
    }
    const DzKeywordEntry *te = nullptr;
    if (cl != CC_ID || sp.lookup(ST_CONVERT, te) != PS_NORMAL) {
      if (!started) {
        Dzparseerrors.adderror(PE_CONVERT_NOTFORM, sp);
        return PS_ERROR;
      }
      sp.backup();
      return PS_NORMAL;
    }
    started = true;
    int32_t code = te->code;
    switch (code) {
    case DF_ENGLISH:
    case DF_SYSTEM:
      prefix = code;
      break;
    case DF_SHORT:
    case DF_ABBREVIATED:
    case DF_LONG:
    case DF_INTERNET:
      if (form1 == 0)
        form1 = code;
      else
        form2 = code;
      break;
    case DF_TIME:
    case DF_DATE:
      // A form is the sum of prefix, date or time code, and adjective, with 1 standing in for a
      // missing adjective. For "short date and time", form1 first holds DF_SHORT, then DF_DATE +
      // DF_SHORT; that is no longer below DF_SECONDS, so the time goes to form2 as DF_TIME + 1.
      if (form1 == 0)
        form1 = prefix + code + 1;
      else if (form1 < DF_SECONDS)
        form1 = prefix + code + form1;
      else
        form2 = prefix + code + (form2 != 0 ? form2 : 1);
      complete = true;
      break;
    default:  // seconds, dateItems: the whole phrase
      form1 = code;
      return PS_NORMAL;
    }
    // "and" continues the phrase; without it a complete part ends it.
    st = sp.next(cl);
    if (st == PS_ERROR)
      return PS_ERROR;
    bool andnext = st == PS_NORMAL && cl == CC_ID && isand(sp);
    if (andnext) {
      if (!complete) {
        Dzparseerrors.adderror(PE_CONVERT_AND, sp);
        return PS_ERROR;
      }
      complete = false;
      continue;
    }
    if (st == PS_NORMAL)
      sp.backup();
    if (complete)
      return PS_NORMAL;
  }
}

DzExecStatus DzConvert::exec(DzValueHolder &ep) {
  // Cleared first, so a result left by an earlier command is not taken for this one's "invalid
  // date".
  if (Dzresultvar != nullptr)
    Dzresultvar->clear(false);
  // A bare variable is read and written through its reference, where the
  // container's paths end; the container runs again only to report.
  bool ok = variable != nullptr && variable->eval(ep);
  if (!ok)
    ok = container != nullptr ? container->eval(ep) : expression->eval(ep);
  if (!ok) {
    Dzexecerrors.addexecerror(EE_CONVERT_VALUE, line, column);
    return ES_ERROR;
  }
  if (!date_convert(ep, fromform1, fromform2, toform1, toform2)) {
    static const char invalid[] = "invalid date";
    if (Dzresultvar != nullptr)
      Dzresultvar->setstring(DzSlice(invalid, sizeof invalid - 1));
    return ES_NORMAL;
  }
  // The converted text is the holder's own, never the variable's.
  bool stored = variable != nullptr && variable->set(ep, false);
  if (!stored)
    stored = container != nullptr ? container->set(ep, PR_INTO)
                                  : it->set(ep, false);
  if (!stored) {
    Dzexecerrors.add(EE_CONVERT_STORE, line, column, ep.text);
    return ES_ERROR;
  }
  return ES_NORMAL;
}

namespace {
const DzStatementRow rows[] = {
    {C_CONVERT, factory_makestatement<DzConvert>},
};
}  // namespace

const DzStatementTable Dzconvertstatements = {rows,
                                              sizeof rows / sizeof rows[0]};
