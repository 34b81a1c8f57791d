/*
 * Parses the visual effect statement and, when it runs, builds a DzQueuedEffect and hands it to
 * fx_queueeffect. Parsing takes the effect's name as an expression, then reads the words after it
 * with parsewords, which passes to parsewith at "with". Running evaluates the name and scans its
 * text with parsewords again, so that a phrase held in a variable can add to what the statement
 * itself said. cmd_parseeffect does the same parsing for a caller that wants the effect as an
 * object of its own.
 */
#include "commands/visual.h"

#include <cstring>
#include <memory>

#include "commands/statementlist.h"
#include "interpreter/errorlist.h"
#include "interpreter/expression.h"
#include "interpreter/keywords.h"
#include "interpreter/scanner.h"
#include "interpreter/util.h"
#include "interpreter/valueholder.h"
#include "objects/visualeffects.h"

namespace {

// Codes of the effect words.
enum : uint32_t {
  // The tests below compare ranges, so a code must lie between its group's first and last. Zero is
  // no word's code: parsewords takes it to mean that no kind or direction was given yet.
  VW_EFFECT = 1,
  VW_DIRECTION_FIRST = 3,
  VW_DIRECTION_LAST = 13,
  VW_KIND_FIRST = 14,
  VW_KIND_LAST = 28,
  VW_VERY = 29,
  VW_VERY_SLOW = 30,
  VW_SLOW = 31,
  VW_FAST = 33,
  VW_VERY_FAST = 34,
  VW_IMAGE_FIRST = 37,
  VW_IMAGE_LAST = 41,
  VW_WITH = 42,
  VW_SOUND = 43,
};

// The effect word the token just read names (an identifier or a quoted
// word); none when it is no effect word.
const DzKeywordEntry *effectword(const DzScanner &sp, DzCharClass cl) {
  const DzKeywordEntry *te = nullptr;
  if (cl == CC_ID) {
    if (sp.lookup(ST_VISUAL, te) == PS_NORMAL)
      return te;
    return nullptr;
  }
  const DzSlice &t = sp.gettoken();
  // Fifteen characters and the closing zero just fill word; a longer token is turned away before
  // the copy.
  if (t.len == 0 || t.len > 15)
    return nullptr;
  char word[16];
  for (uint32_t i = 0; i < t.len; i++)
    word[i] = (char)util_lower((unsigned char)t.ptr[i]);
  word[t.len] = '\0';
  return scr_findkeyword(ST_VISUAL, word);
}

// The holder's value as text (a number formatted); false for an array.
bool valuetext(DzValueHolder &ep, std::string &out) {
  if (!ep.maketext())
    return false;
  out.assign(ep.text.ptr, ep.text.len);
  return true;
}

}  // namespace

DzVisual::~DzVisual() {
  delete name;
  delete sound;
  for (Parameter &p : parameters)
    delete p.value;
}

DzParseStatus DzVisual::parse(DzScanner &sp) {
  initpoint(sp);
  sp.skip(ST_VISUAL, TT_VISUAL, VW_EFFECT);
  DzCharClass cl;
  if (sp.next(cl) != PS_NORMAL)
    return cmd_parsefail(sp, PE_VISUAL_EFFECT);
  const DzKeywordEntry *te = effectword(sp, cl);
  // Only looked at here: the token is put back, since the name expression starts with it.
  if (te != nullptr && te->code != VW_EFFECT)
    kind = te->code;
  sp.backup();
  if (scr_parseexp(sp, true, false, name) != PS_NORMAL)
    return cmd_parsefail(sp, PE_VISUAL_EFFECT);
  return parsewords(sp, false, kind, direction, speed, image);
}

// Works on the caller's values, so that parse can fill the statement and exec a queued effect.
// With fromtext an unknown word or a second direction ends the scan quietly, and what was read
// before it stays.
DzParseStatus DzVisual::parsewords(DzScanner &sp, bool fromtext,
                                   uint32_t &kindout, uint32_t &directionout,
                                   uint32_t &speedout, uint32_t &imageout) {
  for (;;) {
    DzCharClass cl;
    DzParseStatus st = sp.next(cl);
    if (st != PS_NORMAL)
      return st == PS_ERROR ? PS_ERROR : PS_NORMAL;
    if (cl != CC_ID && cl != CC_QUOTE) {
      sp.backup();
      return PS_NORMAL;
    }
    const DzKeywordEntry *te = effectword(sp, cl);
    if (te == nullptr)
      return fromtext ? PS_NORMAL : cmd_parsefail(sp, PE_VISUAL_EFFECT);
    uint32_t code = te->code;
    if (code >= VW_DIRECTION_FIRST && code <= VW_DIRECTION_LAST) {
      if (directionout != 0)
        return fromtext ? PS_NORMAL : cmd_parsefail(sp, PE_VISUAL_DIRECTION);
      directionout = code;
    } else if (code >= VW_KIND_FIRST && code <= VW_KIND_LAST) {
      // The first kind holds and later ones are passed over, while for speed and image the last
      // word wins.
      if (kindout == 0)
        kindout = code;
    } else if (code == VW_VERY) {
      // Needs the word after it: 29 then 33 gives 34, 29 then 31 gives 30. Any other word is put
      // back to be read in its own right, and "very" alone changes nothing.
      DzScanner saved(sp);
      DzCharClass ncl;
      const DzKeywordEntry *ne = nullptr;
      if (sp.next(ncl) == PS_NORMAL && (ne = effectword(sp, ncl)) != nullptr &&
          ne->code >= VW_SLOW && ne->code <= VW_FAST)
        speedout = ne->code == VW_FAST ? VW_VERY_FAST : VW_VERY_SLOW;
      else
        sp.restore(saved);
    } else if (code >= VW_SLOW && code <= VW_FAST) {
      speedout = code;
    } else if (code >= VW_IMAGE_FIRST && code <= VW_IMAGE_LAST) {
      imageout = code;
    } else if (code == VW_WITH) {
      return fromtext ? PS_NORMAL : parsewith(sp);
    }
    // "effect", "to", "from", "sound", "option": passed over.
  }
}

// After "with": an optional sound, then named parameters joined by "and".
DzParseStatus DzVisual::parsewith(DzScanner &sp) {
  if (sp.skip(ST_VISUAL, TT_VISUAL, VW_SOUND) == PS_NORMAL) {
    if (scr_parseexp(sp, true, false, sound) != PS_NORMAL)
      return cmd_parsefail(sp, PE_VISUAL_EFFECT);
    if (!cmd_skipword(sp, "and"))
      return PS_NORMAL;
  }
  do {
    DzCharClass cl;
    DzParseStatus st = sp.next(cl);
    if (st != PS_NORMAL)
      return st == PS_ERROR ? PS_ERROR : PS_NORMAL;
    Parameter p;
    bool good = cl == CC_ID;
    if (good) {
      p.name.assign(sp.gettoken().ptr, sp.gettoken().len);
      p.isid = cmd_skipword(sp, "id");
      good = scr_parseexp(sp, true, false, p.value) == PS_NORMAL;
    }
    if (!good) {
      // Recorded, and the parameter is left out; the list goes on after
      // the next "and".
      Dzparseerrors.adderror(PE_VISUAL_PARAMETER, sp);
      // It never reached parameters, so the destructor would not free it.
      delete p.value;
      for (;;) {
        if (cmd_skipword(sp, "and"))
          break;
        st = sp.next(cl);
        // The list ends normally here; the error is already recorded and the parameters read so
        // far are kept.
        if (st != PS_NORMAL)
          return st == PS_ERROR ? PS_ERROR : PS_NORMAL;
      }
      continue;
    }
    parameters.push_back(std::move(p));
    if (!cmd_skipword(sp, "and"))
      return PS_NORMAL;
  } while (true);
}

DzExecStatus DzVisual::exec(DzValueHolder &ep) {
  DzValueHolder vh;
  vh.copycontext(ep);
  auto effect = std::make_unique<DzQueuedEffect>();
  if (!name->eval(vh) || !valuetext(vh, effect->name))
    return cmd_execfail(EE_VISUAL_EVAL, line, column);
  // Copies, so that words found in the name's text change this run's effect and not the statement,
  // which may run again with another name.
  effect->kind = kind;
  effect->direction = direction;
  effect->speed = speed;
  effect->image = image;
  {
    // A name held in a variable may carry the whole phrase.
    DzErrorLock lock;
    DzScanner words(
        DzSlice(effect->name.data(), (uint32_t)effect->name.size()));
    DzCharClass cl;
    // This word is not put back, so parsewords starts at the second one. It counts only as a kind,
    // and only when the statement gave none.
    if (words.next(cl) == PS_NORMAL) {
      const DzKeywordEntry *te = effectword(words, cl);
      if (te != nullptr && te->code >= VW_KIND_FIRST &&
          te->code <= VW_KIND_LAST && effect->kind == 0)
        effect->kind = te->code;
      parsewords(words, true, effect->kind, effect->direction, effect->speed,
                 effect->image);
    }
  }
  if (sound != nullptr) {
    if (!sound->eval(vh) || !valuetext(vh, effect->sound))
      return cmd_execfail(EE_VISUAL_EVAL, line, column);
    effect->hassound = true;
  }
  for (Parameter &p : parameters) {
    DzQueuedEffect::Parameter q;
    q.name = p.name;
    if (!p.value->eval(vh) || !valuetext(vh, q.value))
      return cmd_execfail(EE_VISUAL_EVAL, line, column);
    // The mark travels in the text itself: a value of 128 given with "id" is queued as "id 128".
    if (p.isid)
      q.value.insert(0, "id ");
    effect->parameters.push_back(std::move(q));
  }
  // Until here each failing return frees the effect through the unique_ptr; release gives that
  // duty up.
  fx_queueeffect(effect.release());
  return ES_NORMAL;
}

DzParseStatus cmd_parseeffect(DzScanner &sp, DzVisual *&effect) {
  effect = nullptr;
  DzCharClass cl;
  DzScanner saved(sp);
  // No token left is no error: the caller gets PS_NORMAL and must check effect for null.
  if (sp.next(cl) != PS_NORMAL)
    return PS_NORMAL;
  sp.restore(saved);
  sp.skip(ST_REPEAT, TT_WORD);
  cmd_skipword(sp, "visual");
  effect = new DzVisual;
  if (effect->parse(sp) != PS_NORMAL) {
    delete effect;
    effect = nullptr;
    return PS_ERROR;
  }
  return PS_NORMAL;
}

static const DzStatementRow rows[] = {
    {C_VISUAL, factory_makestatement<DzVisual>},
};
const DzStatementTable Dzvisualstatements = {rows,
                                             sizeof rows / sizeof rows[0]};
