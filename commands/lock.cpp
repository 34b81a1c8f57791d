/*
 * Turns the lock words of a script into codes and sets or clears the matching global setting when
 * the command runs. Both commands read their word through parseword and keep the code in which,
 * and their exec methods switch on it. Most settings are plain flags, so locking twice needs one
 * unlock; the screen lock is a count, and the screen is shown again only when it returns to 0.
 */
#include "commands/lock.h"

#include "commands/visual.h"
#include "interpreter/errorlist.h"
#include "interpreter/globalprops.h"
#include "interpreter/keywords.h"
#include "interpreter/scanner.h"
#include "interpreter/util.h"
#include "interpreter/valueholder.h"
#include "objects/card.h"
#include "objects/display.h"
#include "objects/stack.h"
#include "objects/visualeffects.h"

namespace {

enum : uint16_t {
  PE_LOCK_NOTHING = 222,
  PE_LOCK_WORD = 223,
  PE_UNLOCK_EFFECT = 434,
  PE_UNLOCK_NOTHING = 435,
  PE_UNLOCK_WORD = 436,
  EE_UNLOCK_EFFECT = 613,
};

// Reads the lock word: its code, or LC_NONE after recording nothing or
// notword.
uint16_t parseword(DzScanner &sp, uint16_t nothing, uint16_t notword) {
  // The two error codes separate a line that ends too early from a word that is not in the lock
  // table. The error is already recorded when LC_NONE comes back, so callers only return PS_ERROR.
  DzCharClass cl;
  if (sp.next(cl) != PS_NORMAL) {
    cmd_parsefail(sp, nothing);
    return LC_NONE;
  }
  const DzKeywordEntry *te = nullptr;
  if (sp.lookup(ST_LOCK, te) != PS_NORMAL) {
    cmd_parsefail(sp, notword);
    return LC_NONE;
  }
  // "lock error dialogs": the second word says nothing more.
  if (te->code == LC_ERRORDIALOGS)
    sp.skip(ST_LOCK, TT_WORD);
  return te->code;
}

}  // namespace

DzParseStatus DzLock::parse(DzScanner &sp) {
  initpoint(sp);
  which = parseword(sp, PE_LOCK_NOTHING, PE_LOCK_WORD);
  return which == LC_NONE ? PS_ERROR : PS_NORMAL;
}

DzExecStatus DzLock::exec(DzValueHolder &ep) {
  switch (which) {
  case LC_COLORMAP:
    // applycolormaplock is given no argument, so the flag is changed before the call, here and in
    // unlock.
    Dzlockcolormap = true;
    Dzscreen->applycolormaplock();
    break;
  case LC_CURSOR:
    Dzlockcursor = true;
    break;
  case LC_ERRORDIALOGS:
    // The handler's object gets "errorDialog" for the errors that follow.
    Dzlockerrordialogs = true;
    Dzerrordialogtarget = ep.object;
    break;
  case LC_MENUS:
    Dzlockmenus = true;
    break;
  case LC_MESSAGES:
    Dzlockmessages = true;
    break;
  case LC_MOVES:
    Dzlockmoves = true;
    break;
  case LC_RECENT:
    Dzlockrecent = true;
    break;
  case LC_SCREEN:
    // The count stops at 65535. One more step would wrap it to 0, which means unlocked.
    if (Dzlockscreen != UINT16_MAX)
      Dzlockscreen++;
    break;
  }
  return ES_NORMAL;
}

DzUnlock::~DzUnlock() { delete effect; }

DzParseStatus DzUnlock::parse(DzScanner &sp) {
  initpoint(sp);
  which = parseword(sp, PE_UNLOCK_NOTHING, PE_UNLOCK_WORD);
  if (which == LC_NONE)
    return PS_ERROR;
  // An effect is looked for only after "screen". It may stay null, which exec tests for.
  if (which == LC_SCREEN && cmd_parseeffect(sp, effect) != PS_NORMAL)
    return cmd_parsefail(sp, PE_UNLOCK_EFFECT);
  return PS_NORMAL;
}

DzExecStatus DzUnlock::exec(DzValueHolder &ep) {
  switch (which) {
  case LC_COLORMAP:
    Dzlockcolormap = false;
    Dzscreen->applycolormaplock();
    break;
  case LC_CURSOR:
    Dzlockcursor = false;
    util_reset_cursor(Dzdefaultstack);
    break;
  case LC_ERRORDIALOGS:
    Dzlockerrordialogs = false;  // the target stays until the event ends
    break;
  case LC_MENUS:
    Dzlockmenus = false;
    Dzscreen->updatemenubar(true);
    break;
  case LC_MESSAGES:
    Dzlockmessages = false;
    break;
  case LC_MOVES:
    Dzlockmoves = false;
    break;
  case LC_RECENT:
    Dzlockrecent = false;
    break;
  case LC_SCREEN:
    // With no lock held, pending updates are processed and the count is left alone, as taking 1
    // from 0 would wrap to 65535. An effect is not played in this case.
    if (Dzlockscreen == 0) {
      Dzscreen->processupdates();
      break;
    }
    // After two locks the count is 2: the first unlock makes it 1 and stops here, the second makes
    // it 0 and goes on to the effect.
    if (--Dzlockscreen != 0)
      break;  // an effect waits for the last unlock
    if (effect != nullptr && effect->exec(ep) != ES_NORMAL) {
      Dzexecerrors.addexecerror(EE_UNLOCK_EFFECT, line, column);
      break;
    }
    // Reached without an effect too, so a plain unlock also shows the screen.
    fx_showscreen(false);
    break;
  }
  return ES_NORMAL;
}

static const DzStatementRow rows[] = {
    {C_LOCK, factory_makestatement<DzLock>},
    {C_UNLOCK, factory_makestatement<DzUnlock>},
};
const DzStatementTable Dzlockstatements = {rows, sizeof rows / sizeof rows[0]};
