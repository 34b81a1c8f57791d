// The field's properties: its behaviour and appearance flags, style, tab
// stops, margins, scrolling, its text (plain and formatted), hilited lines
// and the sizes of its laid-out text. A set that changes the layout lays
// the text out again, scrolls back to where the field was and redraws it
// once at its end. Every other code goes to the control's and the
// object's rows.
#include <cstdio>
#include <string>
#include <strings.h>

#include "interpreter/errorlist.h"
#include "interpreter/keywords.h"
#include "interpreter/util.h"
#include "interpreter/util_rect.h"
#include "interpreter/valueholder.h"
#include "objects/objectprops.h"
#include "text/carddata.h"
#include "text/field.h"
#include "text/fieldedit.h"
#include "text/paragraph.h"
#include "text/styledtext.h"

// Each property is served by a pair of static functions that read or write a DzField through a
// Call, which carries the field, the property code and the card id; testing the code lets one
// function serve several rows. A set converts the value first and returns false if it can't be
// used, then changes flags or members and, where the layout depends on them, hands over to finish.
// The table fieldrows ties codes to functions, and DzFieldPropLink puts it in front of the
// control's rows, settling a pending found range before a set runs. Much of the code turns on
// opened, since a field with opened at zero skips layout and redraw.
struct DzFieldProps {
  using Call = DzObjectPropCall<DzField>;

  enum : uint16_t {
    EE_FIELD_BAD_INDENT = 351,
    EE_FIELD_BAD_TABS = 204,
  };

  // The common end of a set that changed the layout: laid out again, the
  // text state reset when asked, scrolled back to where it was, the thumbs
  // moved and the old area (and the new one) redrawn.
  static bool finish(DzField &f, bool changed, bool reset, const DzRect &old) {
    // A closed field has nothing to lay out or redraw here, so a set on it ends with the stored
    // value alone.
    if (!changed || f.opened == 0)
      return true;
    // Only a field at 0,0 may take this short way: a scrolled one needs its offsets restored, and
    // that can only be done against a finished layout.
    if (f.layoutpending && f.scrollx == 0 && f.scrolly == 0) {
      // the layout put off is made when it is read, from what the set
      // changed; unscrolled, nothing else waits on it
      if (reset)
        f.resettext();
      f.layoutlater();
      f.redrawrect(util_union_rects(old, f.rect), true);
      return true;
    }
    // The offsets are read before recompute, which may move them. hscroll and vscroll take a
    // distance, not a position: a field that was at 120 and comes out of recompute at 0 is
    // scrolled by 120, and one still at 120 by 0.
    int32_t ox = f.scrollx, oy = f.scrolly;
    f.recompute();
    if (reset)
      f.resettext();
    f.hscroll(ox - f.scrollx, false);
    f.vscroll(oy - f.scrolly, false);
    f.resetscrollbars(true);
    // The union covers both places when the set moved or resized the field. Callers whose set can
    // alter the rectangle must therefore pass a copy taken beforehand; the others pass f.rect
    // itself.
    f.redrawrect(util_union_rects(old, f.rect), true);
    return true;
  }

  // Forwards a get to the rows behind the field's own, for properties where only the set needs
  // extra work here.
  static bool pass(Call &c, DzValueHolder &vh) {
    return objectprops_passget(c, vh);
  }

  // Geometry and appearance: the control's set without redraws in
  // between, then the own scrollbars follow and the text is laid out.
  static bool setgeometry(Call &c, DzValueHolder &vh) {
    // The rectangle is copied, not referenced, because the passed set may change f.rect and finish
    // needs the area the field covered before.
    DzField &f = c.object;
    DzRect old = f.rect;
    f.state |= FS_SETTING_GEOMETRY;
    bool ok = objectprops_passset(c, vh);
    // The bit is cleared before the result is tested, so a refused value can't leave the field
    // marked as still setting its geometry.
    f.state &= ~FS_SETTING_GEOMETRY;
    if (!ok)
      return false;
    // The scrollbars are controls with flags of their own, so these three are copied to them from
    // the field. Either bar may be missing. The flags are read after the passed set, so they are
    // the new ones.
    for (DzControl *sb : {f.hscrollbar, f.vscrollbar})
      if (sb != nullptr && (c.which == P_DISABLED || c.which == P_ENABLED ||
                            c.which == P_OPAQUE || c.which == P_THREED)) {
        sb->setflag((f.flags & F_3D) != 0, F_3D);
        sb->setflag((f.flags & F_OPAQUE) != 0, F_OPAQUE);
        sb->setflag((f.flags & F_DISABLED) != 0, F_DISABLED);
      }
    // The bars are placed before finish, as the field's rectangle or borders may have changed.
    // finish is told of a change even if the value was the same as before.
    f.setsbrects();
    return finish(f, true, true, old);
  }

  // A flag that changes the layout; with R the text state is reset too.
  template <uint32_t F, bool R>
  static bool setlayoutflag(Call &c, DzValueHolder &vh) {
    // F is both the bit to change and, as a compile-time constant, what selects the two wrap rules
    // below, so each instance keeps only the rules for its own flag.
    DzField &f = c.object;
    bool changed;
    if (!objectprops_flag(vh, f.flags, F, changed))
      return false;
    // A list field or one with a vertical grid can't wrap: turning dontWrap off there is accepted
    // without an error, but the bit is put straight back.
    if (F == F_DONT_WRAP && (f.flags & (F_LIST_BEHAVIOR | F_VGRID)))
      f.flags |= F_DONT_WRAP;
    // The rule works one way only. Turning the vertical grid on also turns wrapping off, while
    // turning the grid off later leaves dontWrap set.
    if (F == F_VGRID && (f.flags & F_VGRID))
      f.flags |= F_DONT_WRAP;
    return finish(f, changed, R, f.rect);
  }

  // The stored bit has the opposite sense of the property, so both the get and the set negate it.
  static bool getautohilite(Call &c, DzValueHolder &vh) {
    objectprops_setboolean(vh, !(c.object.flags & F_NO_AUTO_HILITE));
    return true;
  }
  static bool setautohilite(Call &c, DzValueHolder &vh) {
    bool on;
    if (!objectprops_boolean(vh, on))
      return false;
    c.object.setflag(!on, F_NO_AUTO_HILITE);
    return true;
  }

  // The style isn't stored but worked out from the flags, and the order of the tests matters. A
  // field with a vertical scrollbar reads as scrolling even if it also has a shadow, and a shadow
  // counts only on an opaque field.
  static bool getstyle(Call &c, DzValueHolder &vh) {
    uint32_t fl = c.object.flags;
    const char *s = (fl & F_VSCROLLBAR)    ? "scrolling"
                    : !(fl & F_OPAQUE)     ? "transparent"
                    : (fl & F_SHADOW)      ? "shadow"
                    : (fl & F_SHOW_BORDER) ? "rectangle"
                                           : "opaque";
    objectprops_setcstring(vh, s);
    return true;
  }
  static bool setstyle(Call &c, DzValueHolder &vh) {
    DzField &f = c.object;
    // A null pointer is replaced by an empty string, since std::string must not be built from
    // null. The later comparisons ignore case.
    std::string word(
        objectprops_text(vh).ptr != nullptr ? objectprops_text(vh).ptr : "",
        objectprops_text(vh).len);
    // Kept so that a style which ends with the same flags, such as rectangle set on a plain
    // rectangle field, causes no new layout.
    uint32_t before = f.flags;
    f.flags &= ~(F_SHOW_BORDER | F_OPAQUE | F_SHADOW);
    auto is = [&](const char *w) { return strcasecmp(word.c_str(), w) == 0; };
    if (is("scrolling")) {
      f.flags |= F_SHOW_BORDER | F_OPAQUE;
      // An existing vertical bar is kept as it is instead of being set up again.
      if (f.vscrollbar == nullptr)
        f.setscrollbar(true, true);
    } else {
      // The first argument picks the bar, true for the vertical one, and the second turns it on or
      // off. All styles but scrolling lose both bars. A word that matches no style isn't refused:
      // it falls through to the last branch and gives a bordered opaque field.
      f.setscrollbar(false, false);
      f.setscrollbar(true, false);
      if (is("transparent"))
        f.flags |= F_3D;
      else if (is("shadow"))
        f.flags |= F_SHOW_BORDER | F_OPAQUE | F_SHADOW;
      else if (is("opaque"))
        f.flags |= F_OPAQUE;
      else
        f.flags |= F_SHOW_BORDER | F_OPAQUE;
    }
    if (f.flags != before)
      f.setsbrects();
    return finish(f, f.flags != before, true, f.rect);
  }

  // traversalOn and lockText; a list field stays locked.
  static bool setlocking(Call &c, DzValueHolder &vh) {
    DzField &f = c.object;
    uint32_t bit = c.which == P_TRAVERSALON ? (uint32_t)F_TRAVERSAL_ON
                                            : (uint32_t)F_LOCK_TEXT;
    // The work is done on a copy so that the field's flags are written once, after the list rule
    // has been applied, and never hold an unlocked list field in between.
    uint32_t copy = f.flags;
    bool changed;
    if (!objectprops_flag(vh, copy, bit, changed))
      return false;
    // Setting lockText to false on a list field therefore succeeds but leaves it locked. changed
    // is forced, so a list field goes through the steps below on every such set.
    if (copy & F_LIST_BEHAVIOR) {
      copy |= F_LOCK_TEXT;
      changed = true;
    }
    if (changed) {
      f.flags = copy;
      // Called after the new flags are stored and before the layout is redone. The scrollbars then
      // have their own traversal bit cleared, whatever the field's is.
      DzFieldEdit::leavetext(f);
      for (DzControl *sb : {f.hscrollbar, f.vscrollbar})
        if (sb != nullptr)
          sb->setflag(false, F_TRAVERSAL_ON);
    }
    return finish(f, changed, false, f.rect);
  }

  static bool setlist(Call &c, DzValueHolder &vh) {
    DzField &f = c.object;
    bool changed;
    if (!objectprops_flag(vh, f.flags, F_LIST_BEHAVIOR, changed))
      return false;
    // Done for both directions of the switch, even when the value is unchanged, so setting
    // listBehavior on an open field also drops its hilited lines.
    if (f.opened != 0)
      f.clearhilites();
    // Becoming a list locks the text and stops wrapping. Leaving list behaviour doesn't undo
    // either; they have to be set back separately.
    if (changed && (f.flags & F_LIST_BEHAVIOR))
      f.flags |= F_LOCK_TEXT | F_DONT_WRAP;
    return finish(f, true, true, f.rect);
  }

  static bool setshared(Call &c, DzValueHolder &vh) {
    DzField &f = c.object;
    bool changed;
    if (!objectprops_flag(vh, f.flags, F_SHARED_TEXT, changed))
      return false;
    // The flag already has its new value when rehometext runs. A closed field only gets the flag.
    if (changed && f.opened != 0)
      f.rehometext();
    return finish(f, changed, true, f.rect);
  }

  // The first margin stands for all of them, here and in the comparison that setwide makes before
  // it changes anything.
  static bool getwide(Call &c, DzValueHolder &vh) {
    objectprops_setboolean(vh, c.object.margins[0] >= FIELD_WIDE_MARGIN);
    return true;
  }
  // Fails without an error on text other than true or false.
  static bool setwide(Call &c, DzValueHolder &vh) {
    // The length is compared first, so the whole text must be the word: "true" with a trailing
    // space fails. Case doesn't matter.
    DzSlice t = objectprops_text(vh);
    bool on;
    if (t.len == 4 && strncasecmp(t.ptr, "true", 4) == 0)
      on = true;
    else if (t.len == 5 && strncasecmp(t.ptr, "false", 5) == 0)
      on = false;
    else
      return false;
    DzField &f = c.object;
    int16_t m = on ? FIELD_WIDE_MARGIN : FIELD_MARGIN;
    if (f.margins[0] == m)
      return true;
    for (int16_t &x : f.margins)
      x = m;
    return finish(f, true, false, f.rect);
  }

  static bool getindent(Call &c, DzValueHolder &vh) {
    vh.setinteger(c.object.firstindent);
    return true;
  }
  static bool setindent(Call &c, DzValueHolder &vh) {
    double d;
    DzSlice t = objectprops_text(vh);
    if (!util_text_to_real(t, d, false))
      return objectprops_error(EE_FIELD_BAD_INDENT, &vh);
    // The number may have a fraction or be out of range; it is made an integer and then held to 16
    // bits, so 40000 is stored as 32767.
    c.object.firstindent = util_clamp_int16(util_real_to_int32(d));
    return finish(c.object, true, false, c.object.rect);
  }

  static bool getlabel(Call &c, DzValueHolder &vh) {
    if (c.object.label != nullptr) {
      vh.copystring(c.object.label->data(), (uint32_t)c.object.label->size());
      return true;
    }
    // without a label of its own, the field's selected text
    return c.object.describeselection(F_SELECTEDTEXT, vh);
  }
  static bool setlabel(Call &c, DzValueHolder &vh) {
    DzSlice t = objectprops_text(vh);
    // Setting an empty text still stores a string, so getlabel then returns empty and no longer
    // falls back to the selected text.
    c.object.label.reset(new std::string(t.ptr != nullptr ? t.ptr : "", t.len));
    return true;
  }

  static bool getformatted(Call &c, DzValueHolder &vh) {
    DzField &f = c.object;
    // Must come before the content sizes are read, because finish may have put the layout off.
    f.ensurelayout();
    if (f.opened == 0) {
      vh.setinteger(0);
      return true;
    }
    int32_t v;
    if (c.which == P_FORMATTEDWIDTH) {
      // The field's size is corrected by how far the content exceeds the text area. With a width
      // of 200, a text area of 180, content of 300 and side margins of 8 each, the result is 200 +
      // 300 - 180 + 16 = 336.
      v = f.rect.width + f.contentwidth - f.textareawidth() + f.margins[0] +
          f.margins[1];
      // The vertical bar's width is added only when lines don't wrap.
      if ((f.flags & F_VSCROLLBAR) && (f.flags & F_DONT_WRAP))
        v += f.scrollbarwidth;
    } else {
      v = f.rect.height + f.contentheight - f.textareaheight() + f.margins[2] +
          f.margins[3] - 6;
      if (f.flags & F_HSCROLLBAR)
        v += f.scrollbarwidth;
    }
    vh.setinteger(v);
    return true;
  }

  static bool getscroll(Call &c, DzValueHolder &vh) {
    c.object.ensurelayout();  // a found range may wait to be scrolled to
    vh.setinteger(c.which == P_HSCROLL ? c.object.scrollx : c.object.scrolly);
    return true;
  }
  static bool setscroll(Call &c, DzValueHolder &vh) {
    DzField &f = c.object;
    int32_t v;
    if (!util_text_to_int32(objectprops_text(vh), v))
      return objectprops_error(EE_OBJECT_NOT_NUMBER, &vh);
    bool horizontal = c.which == P_HSCROLL;
    // Without a layout there is nothing to scroll, so the value is stored as given.
    if (f.opened == 0) {
      (horizontal ? f.scrollx : f.scrolly) = v;
      return true;
    }
    // The property is a position but the scroll functions take a distance: setting 100 on a field
    // at 30 scrolls by 70. No layout changes, so finish isn't needed and only the thumbs are
    // updated.
    if (horizontal)
      f.hscroll(v - f.scrollx, true);
    else
      f.vscroll(v - f.scrolly, true);
    f.resetscrollbars(true);
    return true;
  }
  static bool setscrollbar(Call &c, DzValueHolder &vh) {
    DzField &f = c.object;
    bool on;
    if (!objectprops_boolean(vh, on))
      return false;
    DzRect old = f.rect;
    f.setscrollbar(c.which == P_VSCROLLBAR, on);
    return finish(f, true, false, old);
  }
  static bool getsbwidth(Call &c, DzValueHolder &vh) {
    vh.setinteger(c.object.scrollbarwidth);
    return true;
  }
  static bool setsbwidth(Call &c, DzValueHolder &vh) {
    DzField &f = c.object;
    uint16_t w;
    if (!objectprops_uint16(vh, w))
      return false;
    f.scrollbarwidth = w;
    for (int i = 0; i < 2; i++) {
      DzControl *sb = i == 0 ? f.hscrollbar : f.vscrollbar;
      if (sb == nullptr)
        continue;
      // The thickness of a bar is its height when horizontal and its width when vertical.
      // setsbrects then fits both bars to the field.
      DzRect r = sb->getrect();
      (i == 0 ? r.height : r.width) = w;
      sb->setrect(r);
    }
    f.setsbrects();
    return finish(f, true, false, f.rect);
  }

  static bool gettext(Call &c, DzValueHolder &vh) {
    if (c.which == P_FORMATTEDTEXT)
      c.object.getformattedtext(vh);
    else
      c.object.gettext(c.parid, vh);
    return true;
  }
  static bool settext(Call &c, DzValueHolder &vh) {
    DzField &f = c.object;
    DzSlice t = objectprops_text(vh);
    bool formatted = c.which == P_FORMATTEDTEXT;
    f.settext(c.parid, t, formatted);
    // For plain text both arguments are false and finish returns at once; only formatted text is
    // laid out again here.
    return finish(f, formatted, formatted, f.rect);
  }

  static bool getunicode(Call &c, DzValueHolder &vh) {
    c.object.getunicodetext(c.parid, vh);
    return true;
  }
  static bool setunicode(Call &c, DzValueHolder &vh) {
    c.object.setunicodetext(c.parid, objectprops_text(vh));
    return true;
  }

  // htmlText and rtfText: the card's text (0: the one shown) as HTML or
  // RTF, and set from it (an HTML title becomes the label).
  static DzParagraph *cardparagraphs(DzField &f, uint32_t cardid) {
    // An open field holds the shown text in its own paragraphs, and shared text is the same for
    // every card, so any card id leads there. Otherwise the text comes from the card's stored
    // data, with 0 standing for the current card.
    if (f.opened != 0 && (cardid == 0 || (f.flags & F_SHARED_TEXT)))
      return f.paragraphs;
    if (cardid == 0)
      cardid = f.currentcardid();
    return f.findcarddata(f.carddata, cardid, true)->getparagraphs();
  }
  static bool getstyled(Call &c, DzValueHolder &vh) {
    DzField &f = c.object;
    // The paragraphs form a ring, so the one before the first is the last, and the two together
    // give the export its whole range.
    DzParagraph *ring = cardparagraphs(f, c.parid);
    std::string out;
    if (c.which == P_HTMLTEXT)
      html_export(&f, ring, ring->prev(), out);
    else
      rtf_export(&f, ring, ring->prev(), out);
    vh.copystring(out.data(), (uint32_t)out.size());
    return true;
  }
  static bool setstyled(Call &c, DzValueHolder &vh) {
    DzField &f = c.object;
    DzSlice t = objectprops_text(vh);
    DzParagraph *ring;
    if (c.which == P_HTMLTEXT) {
      std::string title;
      bool hastitle = false;
      ring = html_import(&f, t, &title, &hastitle);
      // Without a title in the HTML the present label is left alone.
      if (hastitle)
        f.label.reset(new std::string(title));
    } else {
      ring = rtf_import(&f, t);
    }
    f.state &= ~FS_CHANGED;
    // The import has finished by now, so an open field gives up its old paragraphs only once the
    // new ring exists, and before setparagraphs puts that ring in place.
    if (f.opened != 0)
      f.givebackparagraphs();
    f.setparagraphs(ring, c.parid);
    return true;
  }

  static bool gethilites(Call &c, DzValueHolder &vh) {
    std::string s;
    c.object.hilitedlines(s);
    vh.copystring(s.data(), (uint32_t)s.size());
    return true;
  }
  static bool sethilites(Call &c, DzValueHolder &vh) {
    DzField &f = c.object;
    // A set on a closed field is ignored but counts as a success. The same holds for an open field
    // that isn't a list, which is merely redrawn; its text isn't even parsed.
    if (f.opened == 0)
      return true;
    if ((f.flags & F_LIST_BEHAVIOR) && !f.sethilitedlines(objectprops_text(vh)))
      return false;
    f.redrawrect(f.rect, true);
    return true;
  }

  // Lists the stored positions, not the text that was set: stops given as 100,50 read back as
  // 100,150.
  static bool gettabs(Call &c, DzValueHolder &vh) {
    std::string s;
    for (uint16_t t : c.object.tabs) {
      if (!s.empty())
        s += ',';
      s += std::to_string(t);
    }
    vh.copystring(s.data(), (uint32_t)s.size());
    return true;
  }
  static bool settabs(Call &c, DzValueHolder &vh) {
    DzField &f = c.object;
    DzSlice t = objectprops_text(vh);
    const char *at = t.ptr != nullptr ? t.ptr : "";
    uint32_t left = t.len;
    // Stops are gathered in a local list, so a bad entry leaves the field's old ones untouched.
    std::vector<uint16_t> stops;
    while (left != 0) {
      bool ok;
      int32_t v = util_scan_integer(at, left, ',', ok, false, false);
      // Zero and negative stops are refused as well as text that isn't a number.
      if (!ok || v <= 0)
        return objectprops_error(EE_FIELD_BAD_TABS, &vh);
      // a stop not past the one before counts from it
      if (!stops.empty() && v <= stops.back())
        v += stops.back();
      // For 100,50,60 the second becomes 150, and the third, not past 150, becomes 210. Values
      // above 65535 are cut to it to fit the 16-bit stop. An empty text skips the loop, which
      // removes all stops and clears the flag.
      stops.push_back((uint16_t)(v > 65535 ? 65535 : v));
    }
    f.tabs = stops;
    f.setflag(!f.tabs.empty(), F_TABSTOPS);
    return finish(f, true, true, f.rect);
  }

  // The heights of the pages the text is cut into, each as high as the
  // text area, breaking only between laid-out lines.
  static bool getpages(Call &c, DzValueHolder &vh) {
    DzField &f = c.object;
    f.ensurelayout();
    if (f.opened == 0 || f.paragraphs == nullptr) {
      vh.setempty();
      return true;
    }
    int32_t page = f.textareaheight();
    // room is the height still free on the current page. It carries over from one paragraph to the
    // next, so a page may hold several.
    int32_t room = page;
    std::string out;
    auto emit = [&](int32_t h) {
      if (!out.empty())
        out += '\n';
      out += std::to_string(h);
    };
    DzParagraph *p = f.paragraphs;
    do {
      DzLine *line = nullptr;
      for (;;) {
        // offset goes in as the free height and comes back as what the fitted lines left of it,
        // while line keeps the place in the paragraph between passes. With a page of 100 and five
        // lines of 30, three fit and leave 10, so 90 is emitted; the other two leave 40 on the
        // next page.
        int32_t offset = room;
        if (p->findline(f.fixedheight, offset, line)) {
          room = offset;  // every line fitted
          break;
        }
        // Both equal to the page means not one line fitted on an empty page. Another pass would
        // end the same way, so the loop has to be left here.
        if (room == page && offset == page) {
          // a line taller than a page: the paragraph is a page of its own
          emit(p->getheight(f.fixedheight));
          room = page;
          break;
        }
        emit(page - offset);
        room = page;
      }
      p = p->next();
    } while (p != f.paragraphs);
    // The last page is usually only partly filled; it is emitted unless nothing was placed on it.
    if (room != page)
      emit(page - room);
    vh.copystring(out.data(), (uint32_t)out.size());
    return true;
  }
};

namespace {
using R = DzObjectPropRow<DzField>;
using P = DzFieldProps;

// Each row holds the property code, its get, its set and its flags. A read-only row has a null set
// and PF_READONLY. Rows using pass for the get take the value from the control's rows and add only
// the field's work on a set. A plain objectprops_setflag suits flags that don't affect the layout;
// those that do need a set ending in finish.
const R fieldrows[] = {
    {P_SHOWBORDER, P::pass, P::setgeometry, 0},
    {P_HEIGHT, P::pass, P::setgeometry, 0},
    {P_DISABLED, P::pass, P::setgeometry, 0},
    {P_ENABLED, P::pass, P::setgeometry, 0},
    {P_OPAQUE, P::pass, P::setgeometry, 0},
    {P_RECTANGLE, P::pass, P::setgeometry, 0},
    {P_SHADOW, P::pass, P::setgeometry, 0},
    {P_THREED, P::pass, P::setgeometry, 0},
    {P_WIDTH, P::pass, P::setgeometry, 0},
    {P_BORDERWIDTH, P::pass, P::setgeometry, 0},
    {P_TEXTFONT, P::pass, P::setgeometry, 0},
    {P_TEXTHEIGHT, P::pass, P::setgeometry, 0},
    {P_TEXTSIZE, P::pass, P::setgeometry, 0},
    {P_TEXTSTYLE, P::pass, P::setgeometry, 0},
    {P_MARGINS, P::pass, P::setgeometry, 0},
    {P_LEFTMARGIN, P::pass, P::setgeometry, 0},
    {P_RIGHTMARGIN, P::pass, P::setgeometry, 0},
    {P_TOPMARGIN, P::pass, P::setgeometry, 0},
    {P_BOTTOMMARGIN, P::pass, P::setgeometry, 0},
    {P_STYLE, P::getstyle, P::setstyle, 0},
    {P_TRAVERSALON, P::pass, P::setlocking, 0},
    {P_AUTOARM, objectprops_getflag<DzField, F_AUTO_ARM>,
     objectprops_setflag<DzField, F_AUTO_ARM>, 0},
    {P_AUTOHILITE, P::getautohilite, P::setautohilite, 0},
    {P_LABEL, P::getlabel, P::setlabel, 0},
    {P_AUTOTAB, objectprops_getflag<DzField, F_AUTO_TAB>,
     objectprops_setflag<DzField, F_AUTO_TAB>, 0},
    {P_DONTSEARCH, objectprops_getflag<DzField, F_DONT_SEARCH>,
     objectprops_setflag<DzField, F_DONT_SEARCH>, 0},
    {P_DONTWRAP, objectprops_getflag<DzField, F_DONT_WRAP>,
     P::setlayoutflag<F_DONT_WRAP, true>, 0},
    {P_FIXEDLINEHEIGHT, objectprops_getflag<DzField, F_FIXED_HEIGHT>,
     P::setlayoutflag<F_FIXED_HEIGHT, false>, 0},
    {P_WIDEMARGINS, P::getwide, P::setwide, 0},
    {P_FIRSTINDENT, P::getindent, P::setindent, 0},
    {P_LOCKTEXT, objectprops_getflag<DzField, F_LOCK_TEXT>, P::setlocking, 0},
    {P_SHAREDTEXT, objectprops_getflag<DzField, F_SHARED_TEXT>, P::setshared,
     0},
    {P_SHOWLINES, objectprops_getflag<DzField, F_SHOW_LINES>,
     P::setlayoutflag<F_SHOW_LINES, false>, 0},
    {P_FORMATTEDWIDTH, P::getformatted, nullptr, PF_READONLY},
    {P_FORMATTEDHEIGHT, P::getformatted, nullptr, PF_READONLY},
    {P_HSCROLL, P::getscroll, P::setscroll, 0},
    {P_VSCROLL, P::getscroll, P::setscroll, 0},
    {P_HSCROLLBAR, objectprops_getflag<DzField, F_HSCROLLBAR>, P::setscrollbar,
     0},
    {P_VSCROLLBAR, objectprops_getflag<DzField, F_VSCROLLBAR>, P::setscrollbar,
     0},
    {P_SCROLLBARWIDTH, P::getsbwidth, P::setsbwidth, 0},
    {P_LISTBEHAVIOR, objectprops_getflag<DzField, F_LIST_BEHAVIOR>, P::setlist,
     0},
    {P_TEXT, P::gettext, P::settext, 0},
    {P_UNICODETEXT, P::getunicode, P::setunicode, 0},
    {P_HTMLTEXT, P::getstyled, P::setstyled, 0},
    {P_RTFTEXT, P::getstyled, P::setstyled, 0},
    {P_FORMATTEDTEXT, P::gettext, P::settext, 0},
    {P_MULTIPLELINES, objectprops_getflag<DzField, F_MULTIPLE_HILITES>,
     objectprops_setflag<DzField, F_MULTIPLE_HILITES>, 0},
    {P_NONCONTIGUOUSHILITES,
     objectprops_getflag<DzField, F_NONCONTIGUOUS_HILITES>,
     objectprops_setflag<DzField, F_NONCONTIGUOUS_HILITES>, 0},
    {P_HILITEDLINES, P::gethilites, P::sethilites, 0},
    {P_TABSTOPS, P::gettabs, P::settabs, 0},
    {P_TOGGLEHILITES, objectprops_getflag<DzField, F_TOGGLE_HILITES>,
     objectprops_setflag<DzField, F_TOGGLE_HILITES>, 0},
    {P_THREEDHILITE, objectprops_getflag<DzField, F_3D_HILITE>,
     P::setlayoutflag<F_3D_HILITE, false>, 0},
    {P_HGRID, objectprops_getflag<DzField, F_HGRID>,
     P::setlayoutflag<F_HGRID, false>, 0},
    {P_VGRID, objectprops_getflag<DzField, F_VGRID>,
     P::setlayoutflag<F_VGRID, false>, 0},
    {P_PAGEHEIGHTS, P::getpages, nullptr, PF_READONLY},
};

// The keys of the field's properties array.
const char fieldlisted[] =
    "autoHilite,autoTab,borderWidth,colors,disabled,dontSearch,dontWrap,"
    "firstIndent,fixedLineHeight,hGrid,hScroll,hScrollbar,id,label,layer,"
    "listBehavior,lockLoc,lockText,margins,multipleHilites,name,"
    "noncontiguousHilites,opaque,patterns,rect,scrollbarWidth,shadow,"
    "sharedText,showBorder,showLines,style,tabStops,text,textAlign,textFont,"
    "textHeight,textSize,textStyle,threeD,threeDHilite,toggleHilites,toolTip,"
    "traversalOn,vGrid,visible,vScroll,vScrollbar,wideMargins";

// Before a set of the field's own rows a found range still waiting to be
// scrolled into view is scrolled, as the field was when it was found.
class DzFieldPropLink : public DzObjectPropLink<DzField> {
public:
  using DzObjectPropLink<DzField>::DzObjectPropLink;
  // The settling comes first because the sets read the scroll offsets and finish restores them; a
  // range settled later would work against a changed layout. Gets don't pass through here, so
  // getscroll, getformatted and getpages call ensurelayout themselves.
  bool set(const void *row, DzObject &o, const DzPropArgs &a,
           DzValueHolder &vh) const override {
    static_cast<DzField &>(o).settlefound();
    return DzObjectPropLink<DzField>::set(row, o, a, vh);
  }
};
}  // namespace

// The link is built on the first call and kept for the life of the program, so every caller gets
// the same pointer and must not delete it.
const DzPropLink *field_proplink() {
  static const DzFieldPropLink link(fieldrows, control_proplink(), fieldlisted);
  return &link;
}
