// The stack's properties: names and identity, its cards, the window and
// its decorations, size limits, link colours and password protection.
// Every other code goes to the object's rows.
#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>

#include "interpreter/errorlist.h"
#include "interpreter/globalprops.h"
#include "interpreter/keywords.h"
#include "interpreter/scrambler.h"
#include "interpreter/util.h"
#include "interpreter/util_color.h"
#include "interpreter/valueholder.h"
#include "objects/app.h"
#include "objects/card.h"
#include "objects/dispatch.h"
#include "objects/display.h"
#include "objects/group.h"
#include "objects/objectprops.h"
#include "objects/services.h"
#include "objects/stack.h"
#include "objects/stacklist.h"
#include "platform/sysservices.h"

namespace {

// Decoration words in the order the property lists them, with the bits
// each sets when given.
struct DzDecorationWord {
  const char *word;
  uint16_t bit;   // the bit that reads as the word
  uint16_t sets;  // the bits the word sets
};
// The words other than title that need a title bar bring its bit along: setting "close" alone
// reads back as "title,close".
const DzDecorationWord decorationwords[] = {
    {"title", WD_TITLE, WD_TITLE},
    {"menu", WD_MENU, WD_TITLE | WD_MENU},
    {"minimize", WD_MINIMIZE, WD_TITLE | WD_MINIMIZE},
    {"maximize", WD_MAXIMIZE, WD_TITLE | WD_MAXIMIZE},
    {"close", WD_CLOSE, WD_TITLE | WD_CLOSE},
    {"metal", WD_METAL, WD_METAL},
    {"system", WD_SYSTEM, WD_SYSTEM},
    {"noshadow", WD_NOSHADOW, WD_NOSHADOW},
};

// Style words and the style they give.
struct DzStyleWord {
  const char *word;
  uint16_t style;
};
// Several words share a number, so a style need not read back as it was set: "dialog" stores 3,
// which reads as "modal".
const DzStyleWord stylewords[] = {
    {"modal", 3},    {"sheet", 3},   {"dialog", 3}, {"movable", 3},
    {"modeless", 1}, {"palette", 2}, {"shadow", 2}, {"roundrect", 2},
};
// Indexed by the style number, 0 to 4; getstyle checks the range before it looks here.
const char *const stylenames[] = {"toplevel", "modeless", "palette", "modal",
                                  "sheet"};

// Compares the whole slice without regard to case. The lengths are compared first because a slice
// carries no terminator, and an empty slice matches only the empty word without its pointer being
// read.
bool isword(DzSlice s, const char *word) {
  return strlen(word) == s.len &&
         (s.len == 0 || strncasecmp(s.ptr, word, s.len) == 0);
}

// Makes a copy that no longer depends on the holder the slice came from. A null pointer is
// replaced because std::string must not be built from one.
std::string tostring(DzSlice s) {
  return std::string(s.ptr != nullptr ? s.ptr : "", s.len);
}

void setstring(DzValueHolder &vh, const std::string &s) {
  vh.copystring(s.data(), (uint32_t)s.size());
}

}  // namespace

// The methods that the table of rows below points at. A getter fills the holder and a setter reads
// it; both answer false on failure. Where one method serves several properties, it tells them
// apart by the code in c.which.
struct DzStackProps {
  using Call = DzObjectPropCall<DzStack>;

  // Reopens an open stack so that its window takes the new settings.
  static void reopen(DzStack &s) {
    // On a closed stack nothing happens here: the changed fields are simply stored.
    if (s.opened != 0)
      Dzscreen->flushwindow(nullptr);
  }
  // Passes the call on to the object's rows.
  static bool object(Call &c, DzValueHolder &vh) {
    // Hands on the same call with its code unchanged, so the object's rule does the work. Setters
    // such as setname and setvisible call its counterpart first and then act on the result.
    return objectprops_passget(c, vh);
  }
  static bool setobject(Call &c, DzValueHolder &vh) {
    return objectprops_passset(c, vh);
  }
  // The refused rows use this in both columns, so reading such a property fails with the same
  // error as setting it. The layer row uses it for setting only.
  static bool refuse(Call &c, DzValueHolder &vh) {
    return objectprops_error(EE_OBJECT_CANT_SET);
  }

  // ---- Names and identity ----
  static bool setname(Call &c, DzValueHolder &vh) {
    // The object's rule stores the name first and what it stored is then adjusted: a missing name
    // becomes "Untitled", and commas turn into underscores in place, so "a,b" ends as "a_b" with
    // its length unchanged.
    if (!setobject(c, vh))
      return false;
    DzStack &s = c.object;
    if (s.name == nullptr) {
      s.setname("Untitled");
    } else {
      for (char *p = s.name.get(); *p != '\0'; p++)
        if (*p == ',')
          *p = '_';
    }
    return true;
  }
  // Serves the long name and the long id alike. A stack with a long label gives that label in
  // quotes, one without it falls back on its name, and one with neither gives empty.
  static bool getlongname(Call &c, DzValueHolder &vh) {
    DzStack &s = c.object;
    const char *label = s.getlonglabel();
    if (label != nullptr && *label != '\0') {
      // Every long id of a card or control ends in this: made in place
      // when it is short.
      char text[256];
      size_t n = strlen(label);
      // Seven characters stand before the label and one quote after it. A label of 4 takes 12
      // bytes, and 248 is the longest that fits; no terminator is stored, as the length goes
      // along.
      if (n + 8 <= sizeof text) {
        memcpy(text, "stack \"", 7);
        memcpy(text + 7, label, n);
        text[n + 7] = '"';
        vh.copystring(text, (uint32_t)(n + 8));
      } else {
        setstring(vh, std::string("stack \"") + label + "\"");
      }
    } else if (s.getname() != nullptr && *s.getname() != '\0') {
      s.getnameprop(P_LONGNAME, vh);  // a named substack
    } else {
      vh.setempty();
    }
    return true;
  }
  static bool setid(Call &c, DzValueHolder &vh) {
    uint32_t newid;
    if (!objectprops_uint32(vh, newid, EE_STACK_BAD_ID))
      return false;
    DzStack &s = c.object;
    // The id can stay or rise, but not fall. Setting the present value succeeds without a message.
    if (newid < s.id)
      return objectprops_error(EE_STACK_BAD_ID, &vh);
    if (newid != s.id) {
      uint32_t old = s.id;
      // Stored before the message goes out, so a handler that reads the id already sees the new
      // one; the old one comes as the first argument.
      s.id = newid;
      s.messagewithints("idChanged", (int32_t)old, (int32_t)newid);
    }
    return true;
  }
  // Answers the stack this one is a substack of, or null for a main stack. A parent that is a
  // stack does not prove a substack, because a main stack can have one too; so the dispatcher is
  // asked as well, and without a dispatcher the parent alone decides.
  static DzStack *mainstack(DzStack &s) {
    if (s.parent != nullptr && s.parent->gettype() == CT_STACK &&
        (Dzdispatcher == nullptr || !Dzdispatcher->ismainstack(&s)))
      return static_cast<DzStack *>(s.parent);
    return nullptr;
  }
  static bool getnumber(Call &c, DzValueHolder &vh) {
    DzStack *main = mainstack(c.object);
    // Stays 0 for a main stack. A substack counts from 1 in list order, so the second of three
    // gives 2.
    uint32_t n = 0;
    if (main != nullptr && main->substacks != nullptr) {
      DzStack *sub = main->substacks;
      do {
        n++;
        if (sub == &c.object)
          break;
        sub = sub->nextstack();
      } while (sub != main->substacks);
    }
    vh.setunsigned(n);
    return true;
  }
  static bool getmainstack(Call &c, DzValueHolder &vh) {
    DzStack *main = mainstack(c.object);
    // A main stack answers its own name, so the result names a main stack either way.
    const char *name = (main != nullptr ? main : &c.object)->getname();
    objectprops_setcstring(vh, name);
    return true;
  }
  // Moves a stack between the dispatcher's list and a main stack's list of substacks. The checks
  // come before the first unlinking, so a refused call leaves both lists as they were. Naming the
  // stack itself turns a substack into a main stack.
  static bool setmainstack(Call &c, DzValueHolder &vh) {
    DzStack &s = c.object;
    DzSlice text = objectprops_text(vh);
    std::string name = tostring(text);
    DzStack *found = Dzdispatcher != nullptr
                         ? Dzdispatcher->findstackname(
                               DzSlice(name.data(), (uint32_t)name.size()))
                         : nullptr;
    if (found == nullptr)
      return objectprops_error(EE_STACK_NO_STACK, &vh);
    bool ismain = Dzdispatcher != nullptr && Dzdispatcher->ismainstack(found);
    // The target has to be a main stack, since substacks do not nest. The stack itself is let
    // through although it may be a substack: that is how it asks to become a main one.
    if (found != &s && !ismain)
      return objectprops_error(EE_STACK_NOT_MAIN, &vh);
    bool first = Dzdispatcher != nullptr && Dzdispatcher->getstacks() == &s;
    // The first main stack cannot move, nor can one without a parent. A stack with substacks of
    // its own cannot go under another, as that would make a second level.
    if (s.parent == nullptr || first || (s.substacks != nullptr && found != &s))
      return objectprops_error(EE_STACK_CANT_MAIN, &vh);
    DzStack *oldmain = mainstack(s);
    if (found == &s && oldmain == nullptr)
      return true;  // a main stack already
    if (found == oldmain)
      return true;
    // The stack must leave its present list before it joins another, as the same links serve both.
    // Going from main stack A to B, it leaves A's substacks here, joins B's below, and gets B as
    // parent.
    if (oldmain != nullptr)
      s.remove(oldmain->substacks);
    else if (Dzdispatcher != nullptr)
      Dzdispatcher->removestack(&s);
    if (found == &s) {
      // No new parent is set on this path, so the old one may stay behind; mainstack() asks the
      // dispatcher for this reason.
      if (Dzdispatcher != nullptr)
        Dzdispatcher->appendstack(&s);
    } else {
      s.appendto(found->substacks);
      s.setparent(found);
    }
    s.message("mainStackChanged");
    return true;
  }
  static bool getsubstacks(Call &c, DzValueHolder &vh) {
    std::string text;
    DzStack *head = c.object.substacks, *sub = head;
    if (sub != nullptr)
      do {
        // The newline depends on the text so far. Unnamed substacks at the start leave no blank
        // line, while one after a named substack does.
        if (!text.empty())
          text += '\n';
        text += sub->getname() != nullptr ? sub->getname() : "";
        sub = sub->nextstack();
      } while (sub != head);
    setstring(vh, text);
    return true;
  }
  // Rebuilds the substack list in the order the lines give: a substack of
  // exactly that name (case counts) stays, another stack found by name
  // (an open main stack, a file) joins as a copy, and a name found nowhere
  // is error 559 after the other lines took effect. Substacks no line
  // names are deleted.
  static bool setsubstacks(Call &c, DzValueHolder &vh) {
    DzStack &s = c.object;
    if (mainstack(s) != nullptr)
      return objectprops_error(EE_STACK_NOT_MAIN, &vh);
    std::string text = tostring(objectprops_text(vh));
    // The present substacks are set aside as a list of their own and the stack starts with none.
    // Each line then moves one back or adds a copy, so what is left aside at the end is what no
    // line named.
    DzStack *aside = s.substacks;
    s.substacks = nullptr;
    std::string missing;
    std::vector<DzSlice> lines;
    util_split_lines(DzSlice(text.data(), (uint32_t)text.size()), lines, false);
    for (const DzSlice &line : lines) {
      if (line.len == 0)
        continue;
      std::string name(line.ptr, line.len);
      DzStack *kept = nullptr, *sub = aside;
      if (sub != nullptr)
        do {
          if (sub->getname() != nullptr && name == sub->getname()) {
            kept = sub;
            break;
          }
          sub = sub->nextstack();
        } while (sub != aside);
      if (kept != nullptr) {
        // Once moved back, a substack is no longer found aside. A second line with the same name
        // therefore goes on to the lookup through the dispatcher.
        kept->remove(aside);
        kept->appendto(s.substacks);
        continue;
      }
      DzStack *found = Dzdispatcher != nullptr
                           ? Dzdispatcher->findstackname(
                                 DzSlice(name.data(), (uint32_t)name.size()))
                           : nullptr;
      DzStack *copy = found != nullptr ? found->duplicate() : nullptr;
      if (copy == nullptr) {
        // Overwritten by each failing line, so with two unknown names the error carries the later
        // one.
        missing = name;
        continue;
      }
      // a substack has none of its own
      while (copy->substacks != nullptr) {
        // The head is read again in each round because removing it moves the list on.
        DzStack *extra = copy->substacks;
        extra->remove(copy->substacks);
        delete extra;
      }
      copy->setparent(&s);
      copy->appendto(s.substacks);
      copy->message("mainStackChanged");
    }
    // The ones left aside go as "delete stack" removes them; one whose
    // handler is running stays.
    while (aside != nullptr) {
      DzStack *old = aside;
      old->remove(aside);
      // Put back before del() is asked, so that it is deleted as an ordinary substack. If del()
      // refuses, it simply stays, behind those the lines named.
      old->appendto(s.substacks);
      if (old->del()) {
        // A stack waits for its end on one list only, so it leaves Dzpendingstacks before it joins
        // the other.
        if (Dzpendingstacks != nullptr)
          Dzpendingstacks->remove(old);
        old->appendto(Dzpendingdeletes);
      }
    }
    if (!missing.empty()) {
      DzValueHolder token;
      token.copystring(missing.data(), (uint32_t)missing.size());
      return objectprops_error(EE_STACK_NO_SUBSTACK, &token);
    }
    return true;
  }
  static bool getowner(Call &c, DzValueHolder &vh) {
    DzStack *main = mainstack(c.object);
    // A main stack has no owner in this sense and gives empty, even when it has a parent.
    if (main == nullptr) {
      vh.setempty();
      return true;
    }
    main->getlongid(vh);
    return true;
  }
  static bool getfilename(Call &c, DzValueHolder &vh) {
    DzStack *from = &c.object;
    // The effective form gives a substack the file name of its main stack. Without it a substack
    // shows only its own field.
    if (c.effective && mainstack(c.object) != nullptr)
      from = mainstack(c.object);
    objectprops_setcstring(vh, from->filename);
    return true;
  }
  static bool setfilename(Call &c, DzValueHolder &vh) {
    std::string path = tostring(objectprops_text(vh));
    // Empty text is passed on as null, which means no file name, and not as a name of length zero.
    c.object.setfilename(path.empty() ? nullptr : path.c_str());
    return true;
  }
  static bool getlabel(Call &c, DzValueHolder &vh) {
    objectprops_setcstring(vh, c.object.label);
    return true;
  }
  static bool setlabel(Call &c, DzValueHolder &vh) {
    DzStack &s = c.object;
    DzSlice text = objectprops_text(vh);
    stack_replacetext(s.label, text);
    // The flag must agree with the label: set for any text, cleared together with an empty one.
    s.setflag(text.len != 0, F_STACK_HAS_LABEL);
    return true;
  }

  // ---- Cards and lists ----
  static bool getcardlist(Call &c, DzValueHolder &vh) {
    std::string text;
    DzCard *head = c.object.cards, *card = head;
    if (card != nullptr)
      do {
        DzValueHolder one(card);
        card->getprop(0, c.which == P_CARDIDS ? P_SHORTID : P_SHORTNAME, one,
                      DzSlice(), false);
        DzSlice t = objectprops_text(one);
        if (!text.empty())
          text += '\n';
        text.append(t.ptr != nullptr ? t.ptr : "", t.len);
        card = card->nextcard();
      } while (card != head);
    setstring(vh, text);
    return true;
  }
  // The groups of the control list with backgroundBehavior, by short id or
  // short name, one a line.
  static bool getbackgrounds(Call &c, DzValueHolder &vh) {
    std::string text;
    DzObject *head = c.object.controls, *o = head;
    if (o != nullptr)
      do {
        if (o->gettype() == CT_GROUP &&
            static_cast<DzGroup *>(o)->isbackground()) {
          DzValueHolder one(o);
          o->getprop(0, c.which == P_BACKGROUNDIDS ? P_SHORTID : P_SHORTNAME,
                     one, DzSlice(), false);
          // A short id may come back as a number; it is turned into text before its characters are
          // read.
          if (one.state == VS_NUMBER)
            one.numbertostring();
          DzSlice t = objectprops_text(one);
          if (!text.empty())
            text += '\n';
          text.append(t.ptr != nullptr ? t.ptr : "", t.len);
        }
        o = static_cast<DzObject *>(o->getnext());
      } while (o != head);
    setstring(vh, text);
    return true;
  }
  static bool getrecent(Call &c, DzValueHolder &vh) {
    // Emptied first, so the answer is empty when no recent cards are put in.
    vh.setempty();
    stack_recentcards(c.which, vh);
    return true;
  }
  static bool geteditbackground(Call &c, DzValueHolder &vh) {
    objectprops_setboolean(vh, false);
    return true;
  }
  // Without backgrounds there is nothing to edit; a closed stack or a
  // value that is not a boolean fails without an error of its own.
  static bool seteditbackground(Call &c, DzValueHolder &vh) {
    bool on;
    return util_text_to_boolean(objectprops_text(vh), on) &&
           c.object.opened != 0;
  }
  static bool getstackfiles(Call &c, DzValueHolder &vh) {
    c.object.getstackfiles(vh);
    return true;
  }
  static bool setstackfiles(Call &c, DzValueHolder &vh) {
    std::string text = tostring(objectprops_text(vh));
    c.object.setstackfiles(DzSlice(text.data(), (uint32_t)text.size()));
    return true;
  }
  static bool getexternals(Call &c, DzValueHolder &vh) {
    setstring(vh, c.which == P_EXTERNALS ? c.object.getexternals()
                                         : c.object.externalnames(c.which));
    return true;
  }
  // Takes effect when the stack next opens; the stack of a script file,
  // which never opens, takes it at once.
  static bool setexternals(Call &c, DzValueHolder &vh) {
    DzStack &s = c.object;
    std::string list = util_holder_text(vh);
    s.setexternals(DzSlice(list.data(), (uint32_t)list.size()));
    if (s.isscriptstack()) {
      // The old set is unloaded before loading, so that externals dropped from the list do not
      // remain.
      s.unloadexternals();
      s.loadexternals();
    }
    return true;
  }

  // ---- Window and decorations ----
  static bool getstyle(Call &c, DzValueHolder &vh) {
    uint32_t style = c.object.flags & F_STACK_STYLE;
    // A style beyond the table reads as "toplevel" instead of indexing past its end.
    objectprops_setcstring(vh, style <= 4 ? stylenames[style] : "toplevel");
    return true;
  }
  static bool setstyle(Call &c, DzValueHolder &vh) {
    DzSlice text = objectprops_text(vh);
    // A word not in the table is no error: the style stays 0 and the stack becomes toplevel.
    uint16_t style = 0;
    for (const DzStyleWord &w : stylewords)
      if (isword(text, w.word)) {
        style = w.style;
        break;
      }
    DzStack &s = c.object;
    s.flags = (s.flags & ~F_STACK_STYLE) | style;
    if (s.opened != 0) {
      // Styles 1, 2 and 3 give modes 3, 4 and 5, and style 0 gives mode 1. Mode 2 is left out
      // because setcantmodify uses it for a toplevel stack that cannot be modified.
      s.mode = style != 0 ? style + 2 : 1;
      reopen(s);
    }
    return true;
  }
  static bool getmode(Call &c, DzValueHolder &vh) {
    vh.setinteger((int32_t)c.object.getmode());
    return true;
  }
  // Without this flag the decorations field has no say: the property reads "default" whatever bits
  // the field holds.
  static bool explicitdecorations(const DzStack &s) {
    return (s.flags & F_STACK_DECORATIONS) != 0;
  }
  static bool getdecorations(Call &c, DzValueHolder &vh) {
    DzStack &s = c.object;
    if (!explicitdecorations(s)) {
      objectprops_setcstring(vh, "default");
      return true;
    }
    // Decorations set as a number carry this marker bit and read back as a number again, from the
    // low 15 bits. The words are not consulted then.
    if (s.decorations & WD_NUMBER) {
      vh.setinteger(s.decorations & 0x7fff);
      return true;
    }
    std::string text;
    for (const DzDecorationWord &w : decorationwords)
      if (s.decorations & w.bit) {
        if (!text.empty())
          text += ',';
        text += w.word;
      }
    setstring(vh, text);
    return true;
  }
  static bool setdecorations(Call &c, DzValueHolder &vh) {
    DzStack &s = c.object;
    // Both old values are kept, so that the window is bothered only when the flag or the bits
    // really differ at the end.
    uint32_t oldflags = s.flags;
    uint16_t olddecorations = s.decorations;
    s.decorations = 0;
    DzSlice text = objectprops_text(vh);
    if (isword(text, "default")) {
      s.flags &= ~F_STACK_DECORATIONS;
    } else {
      s.flags |= F_STACK_DECORATIONS;
      int16_t number;
      if (util_text_to_int16(text, number)) {
        s.decorations = (uint16_t)(number | WD_NUMBER);
      } else {
        const char *p = text.ptr, *end = text.ptr + text.len;
        // Takes one word per round, dropping blanks only in front of it. "title, close" gives
        // title, then steps past the comma and the blank to close, where no further comma ends the
        // loop. The test allows p to equal the end, so "title," yields an empty last word, which
        // is an unknown one.
        while (p != nullptr && p <= end) {
          while (p < end && (*p == ' ' || *p == '\t'))
            p++;
          const char *comma = (const char *)memchr(p, ',', (size_t)(end - p));
          const char *stop = comma != nullptr ? comma : end;
          DzSlice word(p, (uint32_t)(stop - p));
          bool known = false;
          for (const DzDecorationWord &w : decorationwords)
            if (isword(word, w.word)) {
              s.decorations |= w.sets;
              known = true;
            }
          if (!known)
            return objectprops_error(EE_STACK_BAD_DECORATION, &vh);
          if (comma == nullptr)
            break;
          p = comma + 1;
        }
      }
    }
    if (oldflags != s.flags || olddecorations != s.decorations)
      reopen(s);
    return true;
  }
  // The decoration box properties read one bit and set another.
  struct DzBoxRow {
    uint16_t code;
    uint16_t reads;
    uint16_t sets;
  };
  // Answers null for a code without a line here. getbox and setbox use the result untested, so a
  // property given a DZ_BOX row below must have its line in this table too.
  static const DzBoxRow *boxrow(uint16_t which) {
    static const DzBoxRow rows[] = {
        {P_CLOSEBOX, WD_CLOSE, WD_CLOSE},
        {P_DRAGGABLE, WD_TITLE, 0},
        {P_MINIMIZEBOX, WD_TITLE, WD_MINIMIZE},
        {P_COLLAPSEBOX, WD_TITLE, WD_MINIMIZE},
        {P_ZOOMBOX, WD_MAXIMIZE, WD_MAXIMIZE},
        {P_MAXIMIZEBOX, WD_MAXIMIZE, WD_MAXIMIZE},
        {P_METAL, WD_METAL, WD_METAL},
        {P_SYSTEMWINDOW, WD_SYSTEM, WD_SYSTEM},
        {P_LIVERESIZING, WD_LIVERESIZING, WD_LIVERESIZING},
    };
    for (const DzBoxRow &r : rows)
      if (r.code == which)
        return &r;
    return nullptr;
  }
  static bool getbox(Call &c, DzValueHolder &vh) {
    const DzBoxRow *r = boxrow(c.which);
    // While the decorations are the default ones, these properties read false whatever the field
    // holds.
    objectprops_setboolean(vh, explicitdecorations(c.object) &&
                                   (c.object.decorations & r->reads) != 0);
    return true;
  }
  // Makes the decorations explicit (title, menu, minimize, maximize and
  // close when they were the default) and sets or clears one bit.
  static bool setdecorationbit(DzStack &s, bool on, uint16_t bit) {
    // The usual set has to be written out before one bit changes, or clearing one box would lose
    // the others. Turning closeBox off on a default stack thus leaves title, menu, minimize and
    // maximize.
    if (!explicitdecorations(s))
      s.decorations = WD_TITLE | WD_MENU | WD_MINIMIZE | WD_MAXIMIZE | WD_CLOSE;
    s.flags |= F_STACK_DECORATIONS;
    if (on)
      s.decorations |= bit;
    else
      s.decorations &= (uint16_t)~bit;
    reopen(s);
    return true;
  }
  static bool setbox(Call &c, DzValueHolder &vh) {
    bool on;
    if (!objectprops_boolean(vh, on))
      return false;
    return setdecorationbit(c.object, on, boxrow(c.which)->sets);
  }
  static bool getshadow(Call &c, DzValueHolder &vh) {
    // The stored bit means the opposite of the property, so both directions negate it. With
    // default decorations the shadow reads true.
    objectprops_setboolean(vh, !(explicitdecorations(c.object) &&
                                 (c.object.decorations & WD_NOSHADOW)));
    return true;
  }
  static bool setshadow(Call &c, DzValueHolder &vh) {
    bool on;
    if (!objectprops_boolean(vh, on))
      return false;
    return setdecorationbit(c.object, !on, WD_NOSHADOW);
  }
  static bool setresizable(Call &c, DzValueHolder &vh) {
    bool changed;
    if (!objectprops_flag(vh, c.object.flags, F_STACK_RESIZABLE, changed))
      return false;
    if (changed)
      reopen(c.object);
    return true;
  }
  // Returns a reference, so getlimit reads and setlimit writes through the same choice of field.
  // The maximum height is the default branch, which also takes in a code that is not listed.
  static uint16_t &limit(DzStack &s, uint16_t which) {
    switch (which) {
    case P_MINWIDTH:
      return s.minwidth;
    case P_MINHEIGHT:
      return s.minheight;
    case P_MAXWIDTH:
      return s.maxwidth;
    default:
      return s.maxheight;
    }
  }
  static bool getlimit(Call &c, DzValueHolder &vh) {
    vh.setinteger(limit(c.object, c.which));
    return true;
  }
  static bool setlimit(Call &c, DzValueHolder &vh) {
    uint32_t v;
    // The fields hold 16 bits; a larger value is refused here, since the cast below would cut it
    // short.
    if (!util_text_to_uint32(objectprops_text(vh), v) || v > 65535)
      return objectprops_error(EE_STACK_BAD_LIMIT, &vh);
    DzStack &s = c.object;
    limit(s, c.which) = (uint16_t)v;
    // Keeps each minimum at or below its maximum by moving the opposite limit; the value just set
    // wins. With a maximum width of 400, a minimum of 500 raises the maximum to 500.
    if (c.which == P_MINWIDTH && s.maxwidth < v)
      s.maxwidth = (uint16_t)v;
    if (c.which == P_MINHEIGHT && s.maxheight < v)
      s.maxheight = (uint16_t)v;
    if (c.which == P_MAXWIDTH && s.minwidth > v)
      s.minwidth = (uint16_t)v;
    if (c.which == P_MAXHEIGHT && s.minheight > v)
      s.minheight = (uint16_t)v;
    return true;
  }
  static bool geticonic(Call &c, DzValueHolder &vh) {
    objectprops_setboolean(vh, (c.object.state & CS_STACK_ICONIC) != 0);
    return true;
  }
  static bool seticonic(Call &c, DzValueHolder &vh) {
    bool on;
    if (!objectprops_boolean(vh, on))
      return false;
    DzStack &s = c.object;
    // Asking for the present state ends here, so the display is not called for nothing.
    if (on == ((s.state & CS_STACK_ICONIC) != 0))
      return true;
    // Without a window the state is only recorded; a window iconifies
    // through the display, which then calls back.
    if (s.opened == 0 || s.getwindow() == nullptr) {
      s.setstate(on, CS_STACK_ICONIC);
      return true;
    }
    if (on)
      Dzscreen->iconifywindow(s.getwindow());
    else
      Dzscreen->uniconifywindow(s.getwindow());
    return true;
  }
  static bool setvisible(Call &c, DzValueHolder &vh) {
    // The object's rule changes the flag first, and the window then follows the flag and not the
    // value in the holder. That lets one setter serve both visible and invisible, whose values
    // mean opposite things.
    if (!setobject(c, vh))
      return false;
    DzStack &s = c.object;
    DzDrawable *window = s.getwindow();
    // A stack that is closing keeps its window out of this, so showing it cannot bring the window
    // back halfway through.
    if (s.opened != 0 && !(s.state & CS_STACK_CLOSING) && window != nullptr) {
      if (s.flags & F_VISIBLE)
        Dzscreen->openwindow(window, s.mode > 6);
      else
        Dzscreen->closewindow(window);
      Dzscreen->flushwindow(window);
    }
    return true;
  }
  static bool geticon(Call &c, DzValueHolder &vh) {
    vh.setunsigned(c.object.iconid);
    return true;
  }
  static bool seticon(Call &c, DzValueHolder &vh) {
    uint32_t v;
    if (!objectprops_uint32(vh, v, EE_STACK_NOT_NUMBER))
      return false;
    if (c.object.opened != 0)  // a closed stack ignores it
      c.object.iconid = v;
    return true;
  }
  static bool getwindowshape(Call &c, DzValueHolder &vh) {
    vh.setunsigned(c.object.shapeid);
    return true;
  }
  static bool setwindowshape(Call &c, DzValueHolder &vh) {
    uint32_t v;
    if (!objectprops_uint32(vh, v, EE_STACK_NOT_NUMBER))
      return false;
    DzStack &s = c.object;
    s.shapeid = v;
    // A shape takes the place of all other decorations, and 0 returns the stack to the default
    // ones. The set it had before the shape is not kept. The id is stored without checking that
    // such an image exists.
    if (v != 0) {
      s.flags |= F_STACK_DECORATIONS;
      s.decorations = WD_SHAPE;
    } else {
      s.flags &= ~F_STACK_DECORATIONS;
      s.decorations &= (uint16_t)~WD_SHAPE;
    }
    reopen(s);
    return true;
  }
  static bool getscreen(Call &c, DzValueHolder &vh) {
    uint32_t n = 1;
    const DzScreenRec *screens = nullptr;
    uint32_t count = Dzscreen->getscreens(screens);
    const DzScreenRec *one = Dzscreen->getscreenforrect(c.object.rect);
    // The screen found is taken as an element of the array just fetched, so the pointer difference
    // is its index: the third element gives 2 + 1 = 3. When no screen is found the answer stays 1.
    if (one != nullptr && count != 0)
      n = (uint32_t)(one - screens) + 1;
    vh.setunsigned(n);
    return true;
  }
  static bool getwindowid(Call &c, DzValueHolder &vh) {
    DzDrawable *window = c.object.getwindow();
    // 0 stands for a stack that has no window.
    vh.setunsigned(window != nullptr ? Dzscreen->getdrawableid(window) : 0);
    return true;
  }
  static bool gettrue(Call &c, DzValueHolder &vh) {
    objectprops_setboolean(vh, true);
    return true;
  }
  static bool getzero(Call &c, DzValueHolder &vh) {
    vh.setinteger(0);
    return true;
  }
  static bool getmenubar(Call &c, DzValueHolder &vh) {
    objectprops_setcstring(vh, c.object.menubar);
    return true;
  }
  static bool setmenubar(Call &c, DzValueHolder &vh) {
    DzSlice text = objectprops_text(vh);
    DzStack &s = c.object;
    // A missing menu bar counts as empty text here. The comparison ignores case, so a name that
    // differs only in its capitals counts as no change and the old spelling stays.
    if (isword(text, s.menubar != nullptr ? s.menubar : ""))
      return true;
    stack_replacetext(s.menubar, text);
    // Follows the pointer that is now stored, so the flag and the field cannot disagree.
    s.setflag(s.menubar != nullptr, F_STACK_HAS_MENUBAR);
    if (s.opened != 0)
      Dzscreen->updatemenubar(true);
    return true;
  }
  static bool geteditmenus(Call &c, DzValueHolder &vh) {
    objectprops_setboolean(vh, (c.object.state & CS_STACK_EDIT_MENUS) != 0);
    return true;
  }
  static bool seteditmenus(Call &c, DzValueHolder &vh) {
    bool changed;
    if (!objectprops_flag(vh, c.object.state, CS_STACK_EDIT_MENUS, changed))
      return false;
    if (changed && c.object.opened != 0)
      Dzscreen->updatemenubar(true);
    return true;
  }
  static bool setcantmodify(Call &c, DzValueHolder &vh) {
    DzStack &s = c.object;
    // objectprops_flag writes the new bit before the lock is checked, so the old flags are kept to
    // put back. Setting the value the stack already has succeeds even while it is locked.
    uint32_t old = s.flags;
    bool changed;
    if (!objectprops_flag(vh, s.flags, F_STACK_CANT_MODIFY, changed))
      return false;
    if (!changed)
      return true;
    if (!s.isunlocked()) {
      s.flags = old;
      return objectprops_error(EE_OBJECT_PROTECTED);
    }
    if (s.opened != 0) {
      // Only toplevel stacks switch, between mode 1 for editable and 2 for not. In other modes the
      // flag changes and the mode stays.
      if (s.mode == 1 || s.mode == 2)
        s.mode = (s.flags & F_STACK_CANT_MODIFY) ? 2 : 1;
      s.resetcursor();
    }
    return true;
  }
  static bool getcharset(Call &c, DzValueHolder &vh) {
    objectprops_setcstring(
        vh, (c.object.state & CS_STACK_CHARSET_ISO) ? "ISO" : "MacOS");
    return true;
  }
  static bool getconstant(Call &c, DzValueHolder &vh) {
    objectprops_setcstring(vh, c.which == P_SIZE ? "10000" : "0");
    return true;
  }
  // Colours and text attributes: the object's rule; an open window
  // draws the stack again (nothing to draw without one).
  static bool setlook(Call &c, DzValueHolder &vh) {
    if (!setobject(c, vh))
      return false;
    reopen(c.object);
    return true;
  }
  static bool getlockscreen(Call &c, DzValueHolder &vh) {
    objectprops_setboolean(vh, Dzlockscreen != 0);
    return true;
  }
  static bool setlockscreen(Call &c, DzValueHolder &vh) {
    bool on;
    if (!objectprops_boolean(vh, on))
      return false;
    // The lock is a count shared by the whole engine and not a state of this stack. Locking twice
    // needs two unlocks, and an unlock at 0 is ignored so that the count cannot run below it.
    if (on)
      Dzlockscreen++;
    else if (Dzlockscreen != 0)
      Dzlockscreen--;
    return true;
  }

  // ---- Link attributes ----
  static int linkindex(uint16_t which) {
    return which == P_LINKCOLOR ? 0 : which == P_LINKHILITECOLOR ? 1 : 2;
  }
  static DzNamedColor *enginelink(int i) {
    return i == 0   ? &Dzlinkcolor
           : i == 1 ? &Dzlinkhilitecolor
                    : &Dzlinkvisitedcolor;
  }
  static bool getlink(Call &c, DzValueHolder &vh) {
    DzStack &s = c.object;
    int i = linkindex(c.which);
    // The stack's own colours come first, then the engine's if the effective value is asked for,
    // otherwise empty. Own attributes exist only as a set: once one has been given, the others
    // also read as the stack's own.
    if (s.linkatts != nullptr) {
      util_color_to_text(vh, s.linkatts->colornames[i], s.linkatts->colors[i]);
    } else if (c.effective) {
      const DzNamedColor *nc = enginelink(i);
      util_color_to_text(vh, nc->name.empty() ? nullptr : nc->name.c_str(),
                         nc->color);
    } else {
      vh.setempty();
    }
    return true;
  }
  static bool getunderline(Call &c, DzValueHolder &vh) {
    DzStack &s = c.object;
    if (s.linkatts != nullptr)
      objectprops_setboolean(vh, s.linkatts->underline != 0);
    else if (c.effective)
      objectprops_setboolean(vh, Dzunderlinelinks);
    else
      vh.setempty();
    return true;
  }
  static void setlinkname(DzLinkAtts &a, int i, const std::string &name) {
    // The old name must be null or an allocated text, so a new DzLinkAtts has to start with null
    // names. The pointer is cleared before the new text goes in, so the freed one is not met
    // again.
    delete[] a.colornames[i];
    a.colornames[i] = nullptr;
    stack_replacetext(a.colornames[i],
                      DzSlice(name.data(), (uint32_t)name.size()));
  }
  // A stack's own link attributes start as a copy of the engine's.
  static void ownlinks(DzStack &s) {
    // Calling this again changes nothing. The copy fills all three colours and the underline, so
    // setting one property leaves the others looking as they did.
    if (s.linkatts != nullptr)
      return;
    s.linkatts = new DzLinkAtts;
    for (int i = 0; i < 3; i++) {
      s.linkatts->colors[i] = enginelink(i)->color;
      setlinkname(*s.linkatts, i, enginelink(i)->name);
      // Each colour allocated here is given back by droplinks, or by setlink when another takes
      // its place.
      Dzscreen->alloccolor(s.linkatts->colors[i], false);
    }
    s.linkatts->underline = Dzunderlinelinks;
  }
  // Removes the whole set, so empty text for any one link property also drops the other colours
  // and the underline. The stack then uses the engine's values again.
  static void droplinks(DzStack &s) {
    if (s.linkatts == nullptr)
      return;
    for (int i = 0; i < 3; i++)
      Dzscreen->freecolor(s.linkatts->colors[i]);
    delete s.linkatts;
    s.linkatts = nullptr;
  }
  static bool setlink(Call &c, DzValueHolder &vh) {
    DzStack &s = c.object;
    DzSlice text = objectprops_text(vh);
    if (text.len == 0) {
      droplinks(s);
      return true;
    }
    DzColor color;
    std::string name;
    // Parsed before the stack gets attributes of its own, so a bad colour leaves it following the
    // engine.
    if (!DzDisplay::parsecolor(text, color, &name))
      return objectprops_error(EE_GPROP_COLOR, &vh);
    ownlinks(s);
    int i = linkindex(c.which);
    // The old colour is released before the new one is stored over it; afterwards nothing would
    // refer to it any more.
    Dzscreen->freecolor(s.linkatts->colors[i]);
    Dzscreen->alloccolor(color, false);
    s.linkatts->colors[i] = color;
    // The name is kept beside the colour so that getlink can pass both on when it makes the text.
    setlinkname(*s.linkatts, i, name);
    return true;
  }
  static bool setunderline(Call &c, DzValueHolder &vh) {
    DzStack &s = c.object;
    DzSlice text = objectprops_text(vh);
    if (text.len == 0) {
      droplinks(s);
      return true;
    }
    bool on;
    // As with the colours, a bad value is refused before ownlinks, and the stack keeps following
    // the engine.
    if (!objectprops_boolean(vh, on, EE_STACK_BAD_UNDERLINE))
      return false;
    ownlinks(s);
    s.linkatts->underline = on;
    return true;
  }

  // ---- Password protection ----
  // The stored key is never handed out while the stack is locked.
  static bool getpassword(Call &c, DzValueHolder &vh) {
    DzStack &s = c.object;
    if (!s.isunlocked())
      return objectprops_error(EE_OBJECT_PROTECTED);
    objectprops_setcstring(vh, s.password);
    return true;
  }
  static bool setpassword(Call &c, DzValueHolder &vh) {
    DzStack &s = c.object;
    if (!s.isunlocked())
      return objectprops_error(EE_OBJECT_PROTECTED);
    s.setpassword(objectprops_text(vh), nullptr);  // the root's seed
    return true;
  }
  static bool getpasskey(Call &c, DzValueHolder &vh) {
    DzStack &s = c.object;
    // No password gives empty, an unlocked stack gives the stored key, and a locked one gives a
    // fixed text that tells only that a password is set.
    if (!s.haspassword())
      vh.setempty();
    else if (s.isunlocked())
      objectprops_setcstring(vh, s.password);
    else
      objectprops_setcstring(vh, "aaaaaaaa");
    return true;
  }
  static bool setpasskey(Call &c, DzValueHolder &vh) {
    DzStack &s = c.object;
    if (s.matchpasskey(objectprops_text(vh))) {
      // Recorded in the state and not in the flags. From here on getpassword, setpassword and
      // setcantmodify let the stack pass, as they ask isunlocked().
      s.state |= CS_STACK_UNLOCKED;
      return true;
    }
    sys_sleep(1.0);  // a wrong guess costs a second
    return objectprops_error(EE_STACK_BAD_PASSKEY, &vh);
  }
};

namespace {

using Props = DzStackProps;
using Row = DzObjectPropRow<DzStack>;

// For bits whose change needs no further step. Where a window or the menu bar has to follow at
// once, the property needs a setter of its own, as setresizable is.
#define DZ_FLAG(code, bit) DZ_OBJECT_FLAG_ROW(DzStack, code, bit, 0)
#define DZ_BOX(code)                                                           \
  { code, Props::getbox, Props::setbox, 0 }
#define DZ_LOOK(code)                                                          \
  { code, Props::object, Props::setlook, 0 }
#define DZ_REFUSED(code)                                                       \
  { code, Props::refuse, Props::refuse, 0 }

// A code listed here is handled by the stack; any other goes on to the object's rows. A getter or
// setter shared by several rows picks its case by the code, often with a last branch that takes
// whatever is left, so a new row for one of them usually needs a new case in the method too.
const Row stackrows[] = {
    {P_NAME, Props::object, Props::setname, 0},
    {P_LONGNAME, Props::getlongname, nullptr, PF_READONLY},
    {P_LONGID, Props::getlongname, nullptr, PF_READONLY},
    {P_ID, Props::object, Props::setid, 0},
    {P_NUMBER, Props::getnumber, nullptr, PF_READONLY},
    {P_MAINSTACK, Props::getmainstack, Props::setmainstack, 0},
    {P_SUBSTACKS, Props::getsubstacks, Props::setsubstacks, 0},
    {P_OWNER, Props::getowner, nullptr, PF_READONLY},
    {P_FILENAME, Props::getfilename, Props::setfilename, 0},
    {P_LABEL, Props::getlabel, Props::setlabel, 0},
    {P_CARDIDS, Props::getcardlist, nullptr, PF_READONLY},
    {P_CARDNAMES, Props::getcardlist, nullptr, PF_READONLY},
    {P_BACKGROUNDIDS, Props::getbackgrounds, nullptr, PF_READONLY},
    {P_BACKGROUNDNAMES, Props::getbackgrounds, nullptr, PF_READONLY},
    {P_RECENTCARDS, Props::getrecent, nullptr, PF_READONLY},
    {P_RECENTNAMES, Props::getrecent, nullptr, PF_READONLY},
    {P_EDITBACKGROUND, Props::geteditbackground, Props::seteditbackground, 0},
    {P_STACKFILES, Props::getstackfiles, Props::setstackfiles, 0},
    {P_EXTERNALS, Props::getexternals, Props::setexternals, 0},
    {P_EXTERNALPACKAGES, Props::getexternals, nullptr, PF_READONLY},
    {P_EXTERNALCOMMANDS, Props::getexternals, nullptr, PF_READONLY},
    {P_EXTERNALFUNCTIONS, Props::getexternals, nullptr, PF_READONLY},
    {P_STYLE, Props::getstyle, Props::setstyle, 0},
    {P_MODE, Props::getmode, nullptr, PF_READONLY},
    {P_DECORATIONS, Props::getdecorations, Props::setdecorations, 0},
    DZ_BOX(P_CLOSEBOX),
    DZ_BOX(P_DRAGGABLE),
    DZ_BOX(P_MINIMIZEBOX),
    DZ_BOX(P_COLLAPSEBOX),
    DZ_BOX(P_ZOOMBOX),
    DZ_BOX(P_MAXIMIZEBOX),
    DZ_BOX(P_METAL),
    DZ_BOX(P_SYSTEMWINDOW),
    DZ_BOX(P_LIVERESIZING),
    {P_SHADOW, Props::getshadow, Props::setshadow, 0},
    {P_RESIZABLE, objectprops_getflag<DzStack, F_STACK_RESIZABLE>,
     Props::setresizable, 0},
    {P_MINWIDTH, Props::getlimit, Props::setlimit, 0},
    {P_MINHEIGHT, Props::getlimit, Props::setlimit, 0},
    {P_MAXWIDTH, Props::getlimit, Props::setlimit, 0},
    {P_MAXHEIGHT, Props::getlimit, Props::setlimit, 0},
    {P_ICONIC, Props::geticonic, Props::seticonic, 0},
    DZ_FLAG(P_STARTUPICONIC, F_STACK_START_UP_ICONIC),
    {P_VISIBLE, Props::object, Props::setvisible, 0},
    {P_INVISIBLE, Props::object, Props::setvisible, 0},
    {P_ICON, Props::geticon, Props::seticon, 0},
    {P_WINDOWSHAPE, Props::getwindowshape, Props::setwindowshape, 0},
    {P_SCREEN, Props::getscreen, nullptr, PF_READONLY},
    {P_WINDOWID, Props::getwindowid, nullptr, PF_READONLY},
    {P_VSCROLL, Props::getzero, nullptr, PF_READONLY},
    {P_MENUBAR, Props::getmenubar, Props::setmenubar, 0},
    {P_EDITMENUS, Props::geteditmenus, Props::seteditmenus, 0},
    DZ_FLAG(P_FORMATFORPRINTING, F_STACK_FORMAT_FOR_PRINTING),
    DZ_FLAG(P_WINDOWMANAGERPLACE, F_STACK_WINDOW_MANAGER_PLACE),
    DZ_FLAG(P_DESTROYSTACK, F_STACK_DESTROY_STACK),
    DZ_FLAG(P_DESTROYWINDOW, F_STACK_DESTROY_WINDOW),
    DZ_FLAG(P_ALWAYSBUFFER, F_STACK_ALWAYS_BUFFER),
    DZ_FLAG(P_CANTABORT, F_STACK_CANT_ABORT),
    DZ_FLAG(P_CANTDELETE, F_STACK_CANT_DELETE),
    DZ_FLAG(P_DYNAMICPATHS, F_STACK_DYNAMIC_PATHS),
    DZ_FLAG(P_HCADDRESSING, F_STACK_HC_ADDRESSING),
    {P_HCSTACK, objectprops_getflag<DzStack, F_STACK_HC_STACK>, nullptr,
     PF_READONLY},
    {P_CANTMODIFY, objectprops_getflag<DzStack, F_STACK_CANT_MODIFY>,
     Props::setcantmodify, 0},
    {P_CHARSET, Props::getcharset, nullptr, PF_READONLY},
    {P_LINKCOLOR, Props::getlink, Props::setlink, 0},
    {P_LINKHILITECOLOR, Props::getlink, Props::setlink, 0},
    {P_LINKVISITEDCOLOR, Props::getlink, Props::setlink, 0},
    {P_UNDERLINELINKS, Props::getunderline, Props::setunderline, 0},
    DZ_LOOK(P_FORECOLOR),
    DZ_LOOK(P_BACKCOLOR),
    DZ_LOOK(P_HILITECOLOR),
    DZ_LOOK(P_BORDERCOLOR),
    DZ_LOOK(P_TOPCOLOR),
    DZ_LOOK(P_BOTTOMCOLOR),
    DZ_LOOK(P_SHADOWCOLOR),
    DZ_LOOK(P_FOCUSCOLOR),
    DZ_LOOK(P_COLORS),
    DZ_LOOK(P_FOREPIXEL),
    DZ_LOOK(P_BACKPIXEL),
    DZ_LOOK(P_HILITEPIXEL),
    DZ_LOOK(P_FOURTHPIXEL),
    DZ_LOOK(P_TOPPIXEL),
    DZ_LOOK(P_BOTTOMPIXEL),
    DZ_LOOK(P_SHADOWPIXEL),
    DZ_LOOK(P_FOCUSPIXEL),
    DZ_LOOK(P_FOREPATTERN),
    DZ_LOOK(P_BACKPATTERN),
    DZ_LOOK(P_HILITEPATTERN),
    DZ_LOOK(P_BORDERPATTERN),
    DZ_LOOK(P_TOPPATTERN),
    DZ_LOOK(P_BOTTOMPATTERN),
    DZ_LOOK(P_SHADOWPATTERN),
    DZ_LOOK(P_FOCUSPATTERN),
    DZ_LOOK(P_TEXTFONT),
    DZ_LOOK(P_TEXTHEIGHT),
    DZ_LOOK(P_TEXTSIZE),
    DZ_LOOK(P_TEXTSTYLE),
    {P_LOCKSCREEN, Props::getlockscreen, Props::setlockscreen, 0},
    {P_SAVECOMPRESSED, Props::gettrue, nullptr, 0},
    {P_SIZE, Props::getconstant, nullptr, PF_READONLY},
    {P_FREESIZE, Props::getconstant, nullptr, PF_READONLY},
    {P_PIXMAPID, Props::getzero, nullptr, PF_READONLY},
    {P_LAYER, Props::getzero, Props::refuse, 0},
    DZ_REFUSED(P_SHOWBORDER),
    DZ_REFUSED(P_LOCKLOC),
    DZ_REFUSED(P_DISABLED),
    DZ_REFUSED(P_ENABLED),
    DZ_REFUSED(P_OPAQUE),
    DZ_REFUSED(P_THREED),
    DZ_REFUSED(P_BORDERWIDTH),
    DZ_REFUSED(P_TOOLTIP),
    {P_PASSWORD, Props::getpassword, Props::setpassword, 0},
    {P_PASSKEY, Props::getpasskey, Props::setpasskey, 0},
};

#undef DZ_FLAG
#undef DZ_BOX
#undef DZ_LOOK
#undef DZ_REFUSED

// The keys of a stack's properties array.
const char stacklisted[] =
    "altId,alwaysBuffer,cantAbort,cantDelete,cantModify,colors,decorations,"
    "destroyStack,destroyWindow,dynamicPaths,formatForPrinting,hcAddressing,"
    "icon,iconic,id,linkColor,linkHiliteColor,linkVisitedColor,liveresizing,"
    "maxHeight,maxWidth,menubar,metal,minHeight,minWidth,name,passkey,"
    "password,patterns,rect,resizable,scroll,shadow,startUpIconic,style,"
    "textFont,textSize,textStyle,title,underlineLinks,visible,"
    "windowManagerPlace,windowShape";

}  // namespace

const DzPropLink *DzStack::propchain() const {
  // Built on the first call and shared by all stacks, so the returned address stays valid. It
  // joins the stack's rows to the object's, where a search goes on.
  static const DzObjectPropLink<DzStack> link(stackrows, object_proplink(),
                                              stacklisted);
  return &link;
}

// Places count from 1 in the finished order. A card of another stack is ignored, since it cannot
// be unlinked from this list.
void DzStack::movecard(DzCard *card, uint32_t place) {
  if (cards == nullptr || card->getparent() != this)
    return;
  card->remove(cards);
  // Positions held in the index are wrong as soon as the card is unlinked, so it is dropped before
  // either way of putting the card back.
  cardindex.invalidate();
  // The list is empty when the stack's only card was taken out; that card must go back whatever
  // place was asked for.
  if (cards == nullptr || place <= 1) {
    card->prependto(cards);  // the head is the first card
    return;
  }
  DzCard *after = cards;
  // Counts through the cards without the moved one. Moving A to place 3 in A, B, C, D leaves B, C,
  // D; one step reaches C, and A goes behind it, giving B, C, A, D. A place past the end stops at
  // the last card, so the moved one becomes the last.
  for (uint32_t i = 2; i < place && after->nextcard() != cards; i++)
    after = after->nextcard();
  after->insertafter(card);
}
