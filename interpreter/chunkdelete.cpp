// Deleting a chunk and counting the units of a text.

#include "interpreter/chunkedit_internal.h"

// ---- Deleting and counting ----------------------------------------------------------

bool DzChunk::delchar(DzValueHolder &ep) {
  if (sourcekind != SRC_VARIABLE ||
      !(charform > 0 || (charform < 0 && plainchar())) || charindex == nullptr)
    return false;
  double x;
  if (!charindex->peeknumberhere(x) || !(x >= 1 && x < 1e15))
    return false;
  uint64_t k = (uint64_t)x;
  DzVariable *v;
  if ((double)k != x ||
      (v = editablevariable(variable, DzSlice("", 0))) == nullptr)
    return false;
  editchar(*v, ep, k - 1, DzSlice("", 0), PR_INTO);
  return true;
}

bool DzChunk::del(DzValueHolder &ep) {
  if (delchar(ep))
    return true;
  if (variable != nullptr && hastextparts()) {
    DzSlice none("", 0);
    if (DzVariable *v = editablevariable(variable, none)) {
      if (editthroughgap(*this, *v, ep, none, PR_INTO, true))
        return true;
      v->closegap();
      DzValueHolder wh;
      wh.copycontext(ep);
      wh.setstring(v->cell.text);
      uint32_t s, e;
      if (!mark(wh, s, e, true, true, v))
        return fail(EE_CHUNK_MARK);
      if (wh.text.ptr == v->cell.text.ptr && wh.text.len == v->cell.text.len) {
        editvariable(*v, s, e, none);
        return true;
      }
      // padded, or copied before a part expression ran: the holder has
      // its own text
      wh.replacerange(none, s, e);
      return v->set(wh, DzSlice(), false, false, false) != 0 ||
             fail(EE_CHUNK_STORE);
    }
    bool ok;
    if (editelement(ep, none, PR_INTO, true, ok))
      return ok;
    DzValueHolder wh;
    wh.copycontext(ep);
    if (!variable->eval(wh))
      return fail(EE_CHUNK_VARIABLE_READ);
    uint32_t s, e;
    if (!mark(wh, s, e, true, true))
      return fail(EE_CHUNK_MARK);
    wh.replacerange(none, s, e);
    return variable->set(wh, false) || fail(EE_CHUNK_STORE);
  }
  // A bare variable is no text range: its value must name the object to
  // delete (only "delete variable" deletes the variable itself).
  DzObject *obj;
  uint32_t parid;
  if (!getobj(ep, obj, parid, true))
    return fail(EE_CHUNK_NO_OBJECT);
  if (hastextparts() || sourcekind == SRC_FUNCTION) {
    if (!hastext(obj))
      return fail(EE_CHUNK_NOT_TEXT);
    // a char, word or item of a field, found without joining its text
    DzTextOwner::UnitPlace at;
    DzTextOwner *owner = obj->textowner();
    if (ownerunit(*this, ep, owner, parid, true, at) && at.start < at.len) {
      owner->settextindex(parid, at.start, at.end, DzSlice("", 0));
      return true;
    }
    // lines of a field, found through its own lines: their own line
    // break goes with them, or the one before the last line, as marking
    // the joined text takes it
    uint32_t s, e, zero, len;
    if (cline != nullptr && !hastextparts(cline) && owner != nullptr &&
        fieldlinerange(*this, ep, obj, parid, false, s, e) &&
        owner->linerange(parid, 0, 0, zero, len)) {
      if (e < len)
        e++;
      else if (s > 0)
        s--;
      owner->settextindex(parid, s, e, DzSlice("", 0));
      return true;
    }
    // the parts within lines of a field (a char or a word of line k),
    // found through its own lines, with what deleting them takes
    if (cline != nullptr && hastextparts(cline) && owner != nullptr &&
        fieldlinerange(*this, ep, obj, parid, true, s, e, true)) {
      owner->settextindex(parid, s, e, DzSlice("", 0));
      return true;
    }
    DzValueHolder wh;
    wh.copycontext(ep);
    if (!getobjecttext(obj, parid, wh))
      return false;
    uint32_t oldlen = wh.text.len;
    if (sourcekind == SRC_FUNCTION) {
      if (!functionrange(*this, wh, s, e))
        return fail(EE_CHUNK_FIELD_RANGE);
    } else if (!mark(wh, s, e, true, true)) {
      return fail(EE_CHUNK_MARK);
    }
    if (replaceinobject(obj, parid, wh, oldlen, s, e, DzSlice("", 0), ep))
      return true;
    wh.replacerange(DzSlice("", 0), s, e);
    return setobjecttext(obj, parid, wh);
  }
  if (!obj->del())
    return fail(EE_CHUNK_CANT_DELETE);
  if (obj->gettype() == CT_STACK && Dzpendingstacks != nullptr)
    Dzpendingstacks->remove(static_cast<DzStack *>(obj));
  obj->appendto(Dzpendingdeletes);
  return true;
}

// The unit counter of a text chunk type (57-61).
static DzCountFunction counterof(int32_t type) {
  static const DzCountFunction counters[] = {
      util_count_lines, util_count_items, util_count_words, util_count_tokens,
      util_count_chars};
  return counters[type - CT_LINE];
}

int DzChunk::countobjectunits(int32_t type, DzValueHolder &ep) {
  // the object a general eval would read its whole text from (evalpaths)
  if ((type != CT_LINE && type != CT_WORD && type != CT_ITEM) ||
      sourcekind != SRC_PARTS || object == nullptr || url != nullptr ||
      hastextparts() || (type == CT_LINE && ep.linedelimiter != '\n'))
    return 0;
  DzObject *obj;
  uint32_t parid;
  if (!getobj(ep, obj, parid, true)) {
    fail(EE_CHUNK_NO_OBJECT);
    return -1;
  }
  DzTextOwner *owner = hastext(obj) ? obj->textowner() : nullptr;
  DzSlice text;
  uint64_t stamp;
  if (owner == nullptr && hastext(obj) && obj->stampedtext(text, stamp)) {
    // a text kept whole under a stamp (a button's): its lines and items
    // counted by its text index, its words by the word memo
    const char *t = text.ptr != nullptr ? text.ptr : "";
    int64_t n = 0;  // an empty text has no unit
    if (text.len != 0 && type == CT_WORD)
      n = wordcount(obj, stamp, DzGapText(t, text.len), ep.linedelimiter);
    else if (text.len != 0)
      n = (int64_t)DzTextIndex::find(obj, stamp, t, text.len,
                                     type == CT_LINE ? ep.linedelimiter
                                                     : ep.itemdelimiter)
              .units();
    if (n >= 0) {
      ep.setnumber((double)n);
      return 1;
    }
    return getobjecttext(obj, parid, ep) ? 2 : -1;
  }
  if (owner != nullptr && type == CT_LINE) {
    // an object that keeps its text by lines counts them without joining
    ep.setnumber(owner->countlines(parid));
    return 1;
  }
  uint64_t items;
  if (type == CT_ITEM) {
    // or its items, kept until its text changes
    if (owner != nullptr && owner->countitems(parid, ep.itemdelimiter, items)) {
      ep.setnumber((double)items);
      return 1;
    }
    return getobjecttext(obj, parid, ep) ? 2 : -1;
  }
  // the joined text a text owner keeps: its words counted by the word memo
  const DzSharedText *sh = owner != nullptr ? heldtext(owner, parid) : nullptr;
  int64_t n = sh != nullptr ? wordcount(sh, SHAREDSTAMP,
                                        DzGapText(sh->text.data(),
                                                  (uint32_t)sh->text.size()),
                                        ep.linedelimiter)
                            : -1;
  if (n >= 0) {
    ep.setnumber((double)n);
    return 1;
  }
  return getobjecttext(obj, parid, ep) ? 2 : -1;
}

bool DzChunk::objectlength(DzValueHolder &ep, double &n, bool &ok) {
  // the object whose whole text evalpaths would read
  if (sourcekind != SRC_PARTS || object == nullptr || url != nullptr ||
      hastextparts())
    return false;
  DzObject *obj;
  uint32_t parid;
  DzSlice text;
  uint64_t stamp;
  if (!getobj(ep, obj, parid, true)) {
    ok = fail(EE_CHUNK_NO_OBJECT);
    return true;
  }
  if (hastext(obj) && obj->textowner() == nullptr &&
      obj->stampedtext(text, stamp)) {
    n = text.len;
  } else {
    if (!getobjecttext(obj, parid, ep)) {
      ok = false;
      return true;
    }
    // as the length function measures a holder's text
    bool istext = ep.state == VS_STRING || ep.state == VS_BOTH ||
                  (ep.state == VS_NUMBER && ep.numbertostring());
    n = istext ? ep.text.len : 0;
  }
  ok = true;
  return true;
}

// The number of lines, items or words of the text of a variable named
// alone (the number of words of v): its text index's count, or the word
// memo's, kept under its stamp. False when the chunk is not such.
static bool countvariable(DzChunk &c, int32_t type, DzValueHolder &ep) {
  if ((type != CT_LINE && type != CT_ITEM && type != CT_WORD) ||
      c.hastextparts() || c.url != nullptr || c.object != nullptr)
    return false;
  DzVariableRef *r = c.sourcekind == SRC_VARIABLE     ? plainref(c.variable)
                     : c.sourcekind == SRC_EXPRESSION ? plainref(c.source)
                                                      : nullptr;
  DzVariable *v = r != nullptr ? r->target() : nullptr;
  if (v == nullptr || v->stamp == 0 ||
      (v->cell.state != VS_STRING && v->cell.state != VS_BOTH) ||
      v->cell.text.len == 0)
    return false;
  if (v->gapopen()) {
    // a count the text's index kept across the edit that opened the gap;
    // else the text is read whole, as the general path would read it, and
    // its index counts it for the edits to come
    char d = type == CT_LINE ? ep.linedelimiter : ep.itemdelimiter;
    DzGapText t(*v);
    int64_t n = type == CT_WORD
                    ? -1
                    : DzTextIndex::knownunits(v, v->stamp, t.len, d,
                                              DzGapBytes(t)(t.len - 1) == d);
    if (n >= 0) {
      ep.setnumber((double)n);
      return true;
    }
    v->closegap();
  }
  const DzSlice &t = v->cell.text;
  if (type == CT_WORD) {
    int64_t n = wordcount(v, v->stamp, DzGapText(t.ptr, t.len),
                          ep.linedelimiter);
    if (n < 0)
      return false;
    ep.setnumber((double)n);
    return true;
  }
  char d = type == CT_LINE ? ep.linedelimiter : ep.itemdelimiter;
  ep.setnumber((double)DzTextIndex::find(v, v->stamp, t.ptr, t.len, d).units());
  return true;
}

bool DzChunk::count(int32_t type, int32_t owner, DzValueHolder &ep) {
  if (countvariable(*this, type, ep))
    return true;
  // the lines of a value known without its text (the keys of an array)
  uint64_t lines;
  if (type == CT_LINE && sourcekind == SRC_EXPRESSION && source != nullptr &&
      !hastextparts() && url == nullptr && object == nullptr &&
      ep.linedelimiter == '\n' && source->peeklines(lines)) {
    ep.setnumber((double)lines);
    return true;
  }
  if (type >= CT_LINE && type <= CT_CHARACTER) {
    int fromobject = countobjectunits(type, ep);
    if (fromobject < 0)
      return false;
    if (fromobject == 1)
      return true;
    if (fromobject == 0 && !eval(ep))
      return false;
    if (ep.state == VS_NUMBER)
      ep.numbertostring();
    if (ep.state == VS_ARRAY || ep.state == VS_NONE || ep.text.len == 0) {
      ep.setnumber(0);
      return true;
    }
    const char *t = textof(ep);
    ep.setnumber(counterof(type)(ep, t, t + ep.text.len));
    return true;
  }
  DzObject *obj = nullptr;
  uint32_t parid;
  bool found;
  if (stacks != nullptr) {
    found = getobj(ep, obj, parid, true);
    if (!found)
      return false;
  } else {
    DzErrorLock quiet;
    found = getobj(ep, obj, parid, true);
  }
  if (!found)
    obj = Dzdefaultstack;
  uint32_t n = 0;
  if (obj != nullptr && DzControl::iscontroltype((uint16_t)type) &&
      type != CT_MENU) {
    // Controls of a card (descending into its groups), or of a group.
    if (obj->gettype() == CT_GROUP) {
      DzControl *first = static_cast<DzGroup *>(obj)->getcontrols(), *c = first;
      if (c != nullptr)
        do {
          c->count((uint16_t)type, nullptr, n);
          c = c->nextcontrol();
        } while (c != first);
    } else {
      DzCard *cd = obj->gettype() == CT_CARD ? static_cast<DzCard *>(obj)
                   : obj->gettype() == CT_STACK
                       ? static_cast<DzStack *>(obj)->getcurcard()
                       : nullptr;
      if (cd != nullptr)
        // counted as the same words address them
        cd->count((uint16_t)type, (uint16_t)owner, nullptr, n, true);
    }
  } else if (obj != nullptr && obj->gettype() == CT_GROUP &&
             (type == CT_CARD || type == CT_MARKED)) {
    // the cards (or marked cards) of the stack that hold the group
    DzStack *st = obj->getstack();
    if (st != nullptr) {
      bool was = st->getstate(CS_STACK_MARKED_ONLY);
      st->setstate(was || type == CT_MARKED, CS_STACK_MARKED_ONLY);
      st->setbackgroundfilter(obj);
      n = st->countcards(nullptr);
      st->clearbackgroundfilter();
      st->setstate(was, CS_STACK_MARKED_ONLY);
    }
  } else if (obj != nullptr && obj->gettype() == CT_STACK &&
             type == CT_BACKGROUND) {
    DzObject *first = static_cast<DzStack *>(obj)->getcontrols(), *c = first;
    if (c != nullptr)
      do {
        n += c->gettype() == CT_GROUP &&
             static_cast<DzGroup *>(c)->isbackground();
        c = static_cast<DzObject *>(c->getnext());
      } while (c != first);
  } else if (obj != nullptr && controlkinds_isclip(type)) {
    // the clips of the object's stack
    DzStack *st = obj->getstack();
    if (st != nullptr)
      n = st->countclips((uint16_t)type);
  } else if (obj != nullptr && obj->gettype() == CT_STACK) {
    DzStack *st = static_cast<DzStack *>(obj);
    if (type == CT_CARD) {
      n = st->countcards(nullptr);
    } else if (type == CT_MARKED) {
      bool was = st->getstate(CS_STACK_MARKED_ONLY);
      st->setstate(true, CS_STACK_MARKED_ONLY);
      n = st->countcards(nullptr);
      st->setstate(was, CS_STACK_MARKED_ONLY);
    } else if (type == CT_STACK) {
      DzStack *first = st->getsubstacks(), *s = first;
      while (s != nullptr) {
        n++;
        s = s->nextstack();
        if (s == first)
          break;
      }
    }
  }
  ep.setnumber(n);
  return true;
}
