// The properties of an object's text reached through a chunk, and the
// cut, copy and select of a chunk.

#include "interpreter/chunkedit_internal.h"

// ---- Properties -------------------------------------------------------------------

// The range the text parts mark in an object's text, without padding;
// false when the object has no text or marking fails.
static bool textrange(DzChunk &c, DzObject *obj, uint32_t parid,
                      DzValueHolder &ep, uint32_t &s, uint32_t &e) {
  if (!hastext(obj))
    return false;
  if (fieldlinerange(c, ep, obj, parid, false, s, e))
    return true;
  DzValueHolder wh;
  wh.copycontext(ep);
  if (obj->getprop(parid, P_TEXT, wh, DzSlice(), false) != ES_NORMAL)
    return false;
  if (c.sourcekind == SRC_FUNCTION)
    return functionrange(c, wh, s, e);
  return c.mark(wh, s, e, false, false);
}

bool DzChunk::getprop(uint16_t which, DzValueHolder &ep, DzSlice key,
                      bool effective) {
  if (url != nullptr && !fetchurl(ep))
    return false;
  DzObject *obj;
  uint32_t parid;
  if (!getobj(ep, obj, parid, true))
    return fail(EE_CHUNK_NO_OBJECT);
  if (hastextparts() || sourcekind == SRC_FUNCTION) {
    // text attributes of a range: the kinds that keep them answer
    uint32_t s, e;
    if (!textrange(*this, obj, parid, ep, s, e))
      return fail(EE_CHUNK_NOT_TEXT);
    DzTextOwner *owner = obj->textowner();
    if (owner == nullptr)
      return fail(EE_CHUNK_NOT_TEXT);
    return owner->gettextatt(parid, which, ep, effective, s, e) ||
           fail(EE_CHUNK_FIELD_ATTRIBUTE);
  }
  if (obj->getprop(parid, which, ep, key, effective) != ES_NORMAL)
    return fail(EE_CHUNK_PROPERTY);
  return true;
}

bool DzChunk::setprop(uint16_t which, DzValueHolder &ep, DzSlice name,
                      DzSlice key, bool effective) {
  DzObject *obj;
  uint32_t parid;
  bool found;
  if (url != nullptr) {
    // The fetched stack comes in a holder of its own: ep holds the value.
    DzValueHolder wh;
    wh.copycontext(ep);
    if (!fetchurl(wh))
      return false;
    found = getobj(wh, obj, parid, true);
  } else {
    found = getobj(ep, obj, parid, true);
  }
  if (!found)
    return fail(EE_CHUNK_NO_OBJECT);
  if (hastextparts() || sourcekind == SRC_FUNCTION) {
    if (ep.state == VS_NUMBER)
      ep.numbertostring();
    if (controlkinds_can(obj, KC_MENU_ITEMS)) {
      // a menu item's enabled, disabled or hilite: its marker
      bool flag;
      if (!util_text_to_boolean(ep.text, flag))
        return failtext(EE_CHUNK_NOT_BOOLEAN, ep.text);
      if (which == P_ENABLED)
        which = P_DISABLED, flag = !flag;
      return setboolprop(ep, which, flag);
    }
    uint32_t s, e;
    if (!textrange(*this, obj, parid, ep, s, e))
      return fail(EE_CHUNK_NOT_TEXT);
    DzTextOwner *owner = obj->textowner();
    if (owner == nullptr)
      return fail(EE_CHUNK_NOT_TEXT);
    return owner->settextatt(parid, which, ep.text, s, e) ||
           fail(EE_CHUNK_SET_ATTRIBUTE);
  }
  if (obj->setprop(parid, which, ep, name, key, effective) != ES_NORMAL)
    return fail(EE_CHUNK_PROPERTY);
  return true;
}

// The markers of a button's menu items (lines of its text) from s: "(" at
// the start disables an item; "!c"/"!n" check and clear a check mark,
// "!r"/"!u" a radio mark. Answers whether the text changed.
static bool setmenumarker(DzValueHolder &wh, uint32_t s, uint16_t which,
                          bool flag) {
  const char *t = wh.text.ptr;
  uint32_t len = wh.text.len;
  bool open = s < len && t[s] == '(';
  if (which == P_DISABLED) {
    if (flag == open)
      return false;
    if (flag)
      wh.replacerange(DzSlice("(", 1), s, s);
    else
      wh.replacerange(DzSlice(), s, s + 1);
    return true;
  }
  uint32_t at = s + (open ? 1 : 0) + 1;
  if (at >= len)
    return false;
  static const char from[] = {'n', 'u', 'c', 'r'};
  static const char to[] = {'c', 'r', 'n', 'u'};
  for (int i = flag ? 0 : 2, end = i + 2; i < end; i++) {
    if (t[at] == from[i]) {
      char c = to[i];
      wh.replacerange(DzSlice(&c, 1), at, at + 1);
      return true;
    }
  }
  return false;
}

bool DzChunk::setboolprop(DzValueHolder &ep, uint16_t which, bool flag) {
  DzObject *obj;
  uint32_t parid;
  if (!getobj(ep, obj, parid, true))
    return fail(EE_CHUNK_BOOL_TARGET);
  if (hastextparts()) {
    // lines of a button are its menu items
    if (!controlkinds_can(obj, KC_MENU_ITEMS))
      return fail(EE_CHUNK_BOOL_TARGET);
    DzValueHolder wh;
    wh.copycontext(ep);
    if (!getobjecttext(obj, parid, wh))
      return false;
    uint32_t s, e;
    if (!mark(wh, s, e, true, false))
      return fail(EE_CHUNK_MARK);
    if (!setmenumarker(wh, s, which, flag))
      return true;
    return setobjecttext(obj, parid, wh);
  }
  DzValueHolder vh;
  vh.setstring(flag ? Dztruestring : Dzfalsestring);
  if (obj->setprop(parid, which, vh, DzSlice(), DzSlice(), false) != ES_NORMAL)
    return fail(EE_CHUNK_BOOL_TARGET);
  return true;
}

// The cut or copy command on a range of an object's text (text parts or a
// range function): the range (whole units for a cut) goes to the object's
// own copy or cut; error 65 when the object keeps no text ranges.
bool DzChunk::copytextrange(DzObject *obj, uint32_t parid, DzValueHolder &ep,
                            bool cut) {
  if (!hastext(obj))
    return fail(EE_CHUNK_NOT_TEXT);
  DzValueHolder wh;
  wh.copycontext(ep);
  if (!getobjecttext(obj, parid, wh))
    return false;
  uint32_t s = 0, e = 0;
  if (sourcekind == SRC_FUNCTION) {
    if (!functionrange(*this, wh, s, e))
      return fail(EE_CHUNK_FIELD_RANGE);
  } else if (!mark(wh, s, e, false, cut)) {
    return fail(EE_CHUNK_MARK);
  }
  DzTextOwner *owner = obj->textowner();
  if (owner == nullptr)
    return fail(EE_CHUNK_NOT_TEXT);
  owner->copytextrange(parid, s, e, cut);
  return true;
}

bool DzChunk::cut(DzValueHolder &ep, bool home) {
  DzObject *obj;
  uint32_t parid;
  if (!getobj(ep, obj, parid, true) || obj->gettype() == CT_STACK)
    return fail(EE_CHUNK_NO_OBJECT);
  if (hastextparts() || sourcekind == SRC_FUNCTION)
    return copytextrange(obj, parid, ep, true);
  if (islockedstack(obj))
    return true;
  return obj->cut(home) || fail(EE_CHUNK_NO_OBJECT);
}

bool DzChunk::copy(DzValueHolder &ep) {
  DzObject *obj;
  uint32_t parid;
  if (!getobj(ep, obj, parid, true))
    return fail(EE_CHUNK_NO_OBJECT);
  if (hastextparts() || sourcekind == SRC_FUNCTION)
    return copytextrange(obj, parid, ep, false);
  // The command emptied the clipboard: every object of its list joins.
  if (!islockedstack(obj))
    obj->copy(false);
  return true;
}

bool DzChunk::select(DzValueHolder &ep, uint16_t where, bool wholetext,
                     bool first) {
  DzObject *obj;
  uint32_t parid;
  if (!getobj(ep, obj, parid, true))
    return fail(EE_CHUNK_NO_OBJECT);
  if (obj->getopencount() == 0 && obj->getid() != 0)
    return fail(EE_CHUNK_CANT_SELECT);
  if (wholetext || hastextparts() || where != 3 || sourcekind == SRC_FUNCTION) {
    // a range of the text: the kinds that keep a text selection take it
    if (!hastext(obj))
      return fail(EE_CHUNK_NOT_TEXT);
    DzValueHolder wh;
    wh.copycontext(ep);
    if (!getobjecttext(obj, parid, wh))
      return false;
    uint32_t s = 0, e = wh.text.len;
    if (sourcekind == SRC_FUNCTION && !wholetext) {
      if (!functionrange(*this, wh, s, e))
        return fail(EE_CHUNK_FIELD_RANGE);
    } else if (hastextparts() && !mark(wh, s, e, false, false)) {
      return fail(EE_CHUNK_MARK);
    }
    if (where == PR_BEFORE)
      e = s;
    else if (where == PR_AFTER)
      s = e;
    DzTextOwner *owner = obj->textowner();
    if (owner == nullptr)
      return fail(EE_CHUNK_NOT_TEXT);
    owner->selecttextrange(s, e, true);
    return true;
  }
  if (first)
    Dzselected.clear(false);
  Dzselected.add(obj);
  return true;
}
