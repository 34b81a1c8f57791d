/*
 * Implements load, unload and post by turning each into a message to the running object. Parsing
 * stores the operand expressions; exec evaluates them to strings and passes these to sendtexts,
 * which wraps them as a parameter list. The transfer itself is left to whatever handles the
 * message, and post afterwards copies Dzurlresultvar into the variable it obtained while parsing.
 */
#include "commands/urlcommands.h"

#include <string>

#include "commands/statementlist.h"
#include "interpreter/expression.h"
#include "interpreter/handlerlist.h"
#include "interpreter/keywords.h"
#include "interpreter/scanner.h"
#include "interpreter/util.h"
#include "interpreter/valueholder.h"
#include "interpreter/variable.h"
#include "interpreter/varref.h"
#include "objects/nametable.h"
#include "objects/object.h"

namespace {

bool parseexp(DzScanner &sp, DzExpression *&e) {
  return scr_parseexp(sp, false, false, e) == PS_NORMAL;
}

// Sends the message with text parameters to the running object, as an
// explicit message that leaves the default stack alone.
void sendtexts(DzValueHolder &ep, const char *message, const std::string *texts,
               int n) {
  // Without a running object nothing is sent, and the command still ends normally.
  if (ep.object == nullptr)
    return;
  // Room for two texts, so n must not exceed 2.
  DzParameter params[2];
  for (int i = 0; i < n; i++) {
    DzValueHolder vh;
    vh.copystring(texts[i].data(), (uint32_t)texts[i].size());
    params[i].setvalue(vh);
    // Chains the array in order: with n = 2, params[0].next points at params[1].
    if (i > 0)
      params[i - 1].next = &params[i];
  }
  ep.object->message(message, n > 0 ? &params[0] : nullptr, false, true);
  // The parameters are local array elements, so the links are cut before the array is destroyed.
  for (int i = 0; i < n; i++)
    params[i].next = nullptr;
}

}  // namespace

// ---- load ---------------------------------------------------------------------

DzLoad::~DzLoad() {
  delete url;
  delete message;
}

DzParseStatus DzLoad::parse(DzScanner &sp) {
  initpoint(sp);
  cmd_skipword(sp, "url");
  if (!parseexp(sp, url))
    return cmd_parsefail(sp, PE_LOAD_URL);
  if (cmd_skipword(sp, "with")) {
    // At most one of these words is skipped; what follows it is read as the message expression.
    for (const char *w : {"callback", "empty", "keyword", "message", "new"})
      if (cmd_skipword(sp, w))
        break;
    if (!parseexp(sp, message))
      return cmd_parsefail(sp, PE_LOAD_MESSAGE);
  }
  return PS_NORMAL;
}

DzExecStatus DzLoad::exec(DzValueHolder &ep) {
  std::string texts[2];
  // The message is evaluated before the url although it is sent second. Each text is copied out of
  // ep at once, because the next evaluation reuses that holder. Without a message texts[1] stays
  // empty and is still sent, so the receiver gets two parameters either way.
  if (message != nullptr && !cmd_evaltext(message, ep, texts[1]))
    return cmd_execfail(EE_LOAD_MESSAGE, line, column);
  if (!cmd_evaltext(url, ep, texts[0]))
    return cmd_execfail(EE_LOAD_URL, line, column);
  sendtexts(ep, nt_message(MN_LOAD_URL), texts, 2);
  return ES_NORMAL;
}

// ---- unload -------------------------------------------------------------------

DzUnload::~DzUnload() { delete url; }

DzParseStatus DzUnload::parse(DzScanner &sp) {
  initpoint(sp);
  cmd_skipword(sp, "url");
  if (!parseexp(sp, url))
    return cmd_parsefail(sp, PE_UNLOAD_URL);
  return PS_NORMAL;
}

DzExecStatus DzUnload::exec(DzValueHolder &ep) {
  std::string text;
  if (!cmd_evaltext(url, ep, text))
    return cmd_execfail(EE_UNLOAD_URL, line, column);
  // A single string serves as an array of one.
  sendtexts(ep, nt_message(MN_UNLOAD_URL), &text, 1);
  return ES_NORMAL;
}

// ---- post ---------------------------------------------------------------------

DzPost::~DzPost() {
  delete data;
  delete url;
  delete it;
}

DzParseStatus DzPost::parse(DzScanner &sp) {
  initpoint(sp);
  if (!parseexp(sp, data))
    return cmd_parsefail(sp, PE_POST_DATA);
  // One of the two words is required, and exec does not distinguish between them.
  if (!cmd_skipword(sp, "to") && !cmd_skipword(sp, "relative"))
    return cmd_parsefail(sp, PE_POST_TO);
  cmd_skipword(sp, "url");
  if (!parseexp(sp, url))
    return cmd_parsefail(sp, PE_POST_URL);
  // Obtains the variable that exec stores the answer in; exec relies on it without a null test.
  return getit(sp, it);
}

DzExecStatus DzPost::exec(DzValueHolder &ep) {
  std::string texts[2];
  if (!cmd_evaltext(data, ep, texts[0]))
    return cmd_execfail(EE_POST_DATA, line, column);
  if (!cmd_evaltext(url, ep, texts[1]))
    return cmd_execfail(EE_POST_URL, line, column);
  sendtexts(ep, nt_message(MN_POST_URL), texts, 2);
  DzValueHolder vh;
  vh.copycontext(ep);
  // Fetched after the message has been sent, so that what its handlers put there is what gets
  // stored. When there is no such variable, the fresh holder is stored instead.
  if (Dzurlresultvar != nullptr)
    Dzurlresultvar->fetch(vh, false);
  it->set(vh, false);
  return ES_NORMAL;
}

namespace {
// Pairs each command code with the function that makes its node; a new command here needs a row.
const DzStatementRow rows[] = {
    {C_LOAD, factory_makestatement<DzLoad>},
    {C_UNLOAD, factory_makestatement<DzUnload>},
    {C_POST, factory_makestatement<DzPost>},
};
}  // namespace

// The count follows from the array size, 3 at present, and needs no upkeep when rows change.
const DzStatementTable Dzurlstatements = {rows, sizeof rows / sizeof rows[0]};
