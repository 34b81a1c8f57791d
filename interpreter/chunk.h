// Chunk expressions: the node through which commands, functions and
// properties reach objects (field 3 of card 2 of this stack) and text
// ranges (word 2 of line 5 of v), or both at once. chunk.cpp parses a
// chunk and resolves its object; the other chunk*.cpp files mark text
// ranges (chunkmark), remember the units and words last found
// (chunkmemo), evaluate (chunkread), put (chunkput), delete and count
// (chunkdelete) and reach the properties of a chunk (chunkprops).
#ifndef DZ_INTERPRETER_CHUNK_H
#define DZ_INTERPRETER_CHUNK_H

#include <cstdint>
#include <optional>

#include "interpreter/expression.h"
#include "platform/globaltable.h"

class DzComparison;
class DzObject;
struct DzSharedText;
class DzTextIndex;
class DzTextOwner;
class DzVariable;
struct DzArrayElement;
class DzVariableRef;

// Where the chunk's text or object comes from besides its parts.
enum DzChunkSource : int32_t {
  SRC_PARTS = 0,  // parts only
  SRC_DEST = 1,   // a destination not yet bound to a variable
  SRC_VARIABLE = 2,
  SRC_EXPRESSION = 3,
  SRC_ME = 4,
  SRC_MENUOBJECT = 5,
  SRC_TARGET = 6,
  SRC_TEMPLATE_FIRST = 7,  // templateButton ... templateStack: 7-18
  SRC_TEMPLATE_LAST = 18,
  SRC_SELECTED_OBJECT = 19,
  SRC_TOP_STACK = 21,
  SRC_CLICK_STACK = 22,
  SRC_MOUSE_STACK = 23,
  SRC_FUNCTION = 24,         // a range of a field named by a chunk function
  SRC_OBJECT_FUNCTION = 25,  // an object named by a chunk function
};

// Parse errors of chunks.
enum : uint16_t {
  PE_CHUNK_DESTINATION = 35,  // an expression where a destination is needed
  PE_CHUNK_SOURCE = 36,       // bad source expression or missing ")"
  PE_CHUNK_ORDER = 37,        // parts out of order or repeated
  PE_CHUNK_PREPOSITION = 38,  // a preposition where a part is expected
  PE_CHUNK_TWO_TO = 39,       // "to" twice on one part
  PE_CHUNK_INCOMPLETE = 41,   // incomplete chunk or an unexpected word
  PE_CHUNK_RANGE_END = 42,
  PE_CHUNK_PART = 43,  // bad part expression
  PE_CHUNK_BAD_DESTINATION = 44,
};

// Execution errors of chunks.
enum : uint16_t {
  EE_CHUNK_BACKGROUND = 62,  // background or group part
  EE_CHUNK_CARD = 63,
  EE_CHUNK_CHAR = 64,
  EE_CHUNK_NOT_TEXT = 65,  // a text chunk of an object without ranges
  EE_CHUNK_PART_EXPRESSION = 66,
  EE_CHUNK_ITEM = 67,
  EE_CHUNK_LINE = 68,
  EE_CHUNK_OBJECT = 69,  // object part or bad object reference
  EE_CHUNK_RANGE_END = 70,
  EE_CHUNK_RANGE_START = 71,
  EE_CHUNK_STACK = 72,
  EE_CHUNK_FIELD_RANGE = 73,
  EE_CHUNK_TOKEN = 74,
  EE_CHUNK_WORD = 75,
  EE_CHUNK_CANT_DELETE = 76,
  EE_CHUNK_NO_OBJECT = 77,
  EE_CHUNK_FIELD_ATTRIBUTE = 78,
  EE_CHUNK_VARIABLE = 79,  // variable or url
  EE_CHUNK_SOURCE = 81,
  EE_CHUNK_OF_TEXT = 82,  // with the text
  EE_CHUNK_MARK = 83,
  EE_CHUNK_SET_ATTRIBUTE = 84,
  EE_CHUNK_STORE = 85,
  EE_CHUNK_NO_GROUP = 87,
  EE_CHUNK_NO_CARD = 88,
  EE_CHUNK_NO_CONTROL = 89,  // with the name
  EE_CHUNK_PROPERTY = 90,
  EE_CHUNK_NO_STACK = 91,
  EE_CHUNK_NO_SUCH_OBJECT = 92,
  EE_CHUNK_CANT_SELECT = 93,
  EE_CHUNK_NO_TEXT = 94,
  EE_CHUNK_DEST_OBJECT = 95,
  EE_CHUNK_VARIABLE_READ = 96,
  EE_CHUNK_DEST_NO_TEXT = 97,
  EE_CHUNK_BOOL_TARGET = 145,
  EE_CHUNK_NOT_BOOLEAN = 352,
};

// One part of a chunk (owned by its chunk): how it selects (an ordinal
// code 8-24, 26 by id, 27 by number or name, 28 a range), its chunk type,
// the layer word written before a control word (42 "background", 43
// "card", else 0) and its expressions.
struct DzChunkPart {
  DzChunkPart() = default;
  ~DzChunkPart();
  DzChunkPart(const DzChunkPart &) = delete;
  DzChunkPart &operator=(const DzChunkPart &) = delete;

  int32_t mode = 0;
  int32_t type = 0;
  int32_t owner = 0;
  DzExpression *start = nullptr;  // owned; none for ordinals
  DzExpression *end = nullptr;    // owned; only in a range
  DzChunkPart *next = nullptr;    // next stack or group part (owned list)
  // Whether evaluating start and end can change no variable (-1: not yet
  // known); see chunkmark.cpp.
  int8_t pure = -1;
  // Whether start is a plain variable plus a constant ("j", "j + 1"),
  // read without evaluating (-1: not yet known); see chunkmark.cpp.
  int8_t sumform = -1;
  DzVariableRef *sumvariable = nullptr;  // start's variable, in that form
  double sumconstant = 0.0;              // what is added to it
  // Whether start may be a number below 0 read without evaluating: one
  // that reads as such where it is written ("-1"), or in sumform (-1: not
  // yet known); see chunkread.cpp.
  int8_t backform = -1;
};

// A text counting function: the number of units of the run [sptr, eptr)
// under the holder's delimiters.
typedef uint32_t (*DzCountFunction)(DzValueHolder &ep, const char *sptr,
                                    const char *eptr);

// The text index that counts the units of a run which is a variable's
// whole text, looked up only when the count is needed: after the part's
// expressions ran, since script they run may look up other indexes (whose
// slots the lookup reuses) or change the variable (the index then no
// longer serves). No variable: the run is counted by itself.
struct DzRunIndex {
  const DzVariable *variable = nullptr;
  // what the word memo knows the text by: the variable, or the element
  // of its array whose text the run is
  const void *key = nullptr;
  uint64_t stamp = 0;  // the variable's stamp the run is its text under
  const char *text = nullptr;
  uint32_t length = 0;
  char delimiter = 0;
  int64_t units = -1;  // the count when known beforehand, without a variable
  // a run of words: the variable's words are counted by the word memo, and
  // find is never asked
  bool words = false;
  // The index, or none when there is no variable or it has changed.
  DzTextIndex *find() const;
};

// An array element's text that a holder marking it borrows: the memos
// know the text by the element under its variable's stamp, which every
// write to the array moves on.
struct DzElementText {
  const DzVariable *owner = nullptr;
  const DzArrayElement *element = nullptr;
};

// A text owner's joined text held while a chunk's parts run script, which
// the holder marking it borrows: it stays as it was however script changes
// the owner (see DzSharedText). While the owner has not changed, lines are
// found through the owner's own (owner none: never), counted beforehand.
struct DzHeldText {
  DzTextOwner *owner = nullptr;
  uint32_t parid = 0;
  const DzSharedText *shared = nullptr;
  int64_t lines = -1;
};

class DzChunk : public DzExpression {
public:
  // dest: the chunk names a destination (put into, copy to ...), where a
  // bare variable name is allowed.
  explicit DzChunk(bool dest);
  // Deletes every part, the source expression and the variable reference
  // (never the chained next chunk).
  ~DzChunk() override;

  // Reads the chunk's parts; PS_NORMAL, or PS_ERROR after recording a
  // parse error (the caller deletes the partly built chunk). the: the
  // caller has already read "the".
  DzParseStatus parse(DzScanner &sp, bool the) override;
  // The chunk's value into the holder (the object's text narrowed to the
  // text parts, or the source's value narrowed).
  bool eval(DzValueHolder &ep) override;
  // "char k of" a plain variable holding a text, k and the source pure:
  // the character where it lies in the variable's text.
  bool peektext(DzValueHolder &ep, DzSlice &s) override;
  // Whether the chunk is line or item k of a plain variable, its only
  // part, k pure (worked out once): what peekunit reads.
  bool plainunit() { return unitread() != nullptr; }
  // evalunit's unit as a slice where it lies, for peektext; false also
  // when the variable's gap cuts it or the unit is not near the last one
  // found.
  [[gnu::noinline]] bool peekunit(DzValueHolder &ep, DzSlice &s);
  // The unit peekunit reads stored into the plain variable w as
  // chunk_storeathand stores it (put item j of v into w, get line k of
  // v), in one frame. False, with nothing but the unit memo changed, when
  // the read or the store needs the general way.
  [[gnu::noinline]] bool readunitinto(DzValueHolder &ep, DzVariable &w);
  // The comparison c of this chunk, which plainunit accepts, against a
  // plain variable (an insertion sort's "item j of v > w"): the unit's
  // plain digits against the variable's number beside its text, as
  // scr_compareathand would compare them, in one frame. Any other unit or
  // value takes c's general way, with nothing but the unit memo changed.
  [[gnu::noinline]] bool unittruth(DzComparison &c, DzValueHolder &ep, bool &b);
  // Whether the chunk is word k of a plain variable, its only part, k
  // pure (worked out once): all that peektext reads of it is then its
  // word where it lies, peekplainword.
  bool plainword();
  bool peekplainword(DzValueHolder &ep, DzSlice &s) { return peekword(ep, s); }
  // The length of the text of the object the chunk names with no text
  // part (the length of button 1), as of the text eval reads: an object
  // that keeps its text whole under a stamp (a button's,
  // DzObject::stampedtext) has it measured where it lies, without a copy.
  // False, nothing evaluated, when the chunk is not such; else true with
  // ok the result (false: the error recorded).
  bool objectlength(DzValueHolder &ep, double &n, bool &ok);

  // The object the chunk names and the id of the card it was found on (0:
  // none). The part expressions are evaluated in a copy of the holder's
  // context. recurse allows a variable or expression source whose value is
  // itself an object reference. False with no error when the chunk names
  // no object (so callers can treat it as text); false after an error
  // otherwise.
  bool getobj(DzValueHolder &ep, DzObject *&obj, uint32_t &parid, bool recurse);
  // getobj past "this card" of the default stack, which getobj answers
  // itself.
  [[gnu::noinline]] bool getobjparts(DzValueHolder &ep, DzObject *&obj,
                                     uint32_t &parid, bool recurse);
  // Moves the other chunk's text parts into this one, each replacing the
  // part of its type; the other loses them.
  void takeparts(DzChunk &other);

  // ---- Text ranges (chunkmark.cpp) ----
  // Start index (0-based) and count of one part over the run. index: the
  // run's text index for the counter's delimiter, which then counts.
  bool getextents(DzChunkPart *part, DzValueHolder &ep, const char *sptr,
                  const char *eptr, DzCountFunction counter, int64_t &start,
                  int64_t &count, const DzRunIndex *index = nullptr);
  // The range [start, end) of all text parts in the holder's text. pad
  // creates missing lines and items by inserting delimiters into the
  // holder's text; whole takes a delimiter or white space along with a
  // line, item or word (for deleting). source: the variable whose own
  // text the holder borrows, if known (its text index is then used).
  // done: a part already applied (the holder holds the text it selected).
  // A part expression that might change variables marks the text as it
  // was before it ran: a text borrowed from the source is lent to the
  // holder while it runs (see chunkmark.cpp), any other borrowed text is
  // copied first. held: the holder borrows that held text, which needs no
  // copy.
  // element: the array element whose text the holder borrows, if known
  // (its text is then known to the memos by the element).
  bool mark(DzValueHolder &ep, uint32_t &start, uint32_t &end, bool pad,
            bool whole, DzVariable *source = nullptr,
            const DzChunkPart *done = nullptr, const DzHeldText *held = nullptr,
            const DzElementText *element = nullptr);
  // Narrows the holder's text to the text parts' range.
  bool extract(DzValueHolder &ep, DzVariable *source = nullptr,
               const DzHeldText *held = nullptr,
               const DzElementText *element = nullptr);
  // Puts the holder's value into (PR_INTO), before (PR_BEFORE) or after
  // (PR_AFTER) the chunk.
  bool set(DzValueHolder &ep, uint16_t prep);
  // put line or item k of v into line or item m of the same v ("put item
  // j of v into item j + 1 of v", an insertion sort's shift), both found
  // next to the unit last found and as long as each other: the text moves
  // where it lies, as a read and setunit would move it, with the
  // variable's checks made once. False, with nothing done, when the put
  // is not such (the read and the put then run as they are).
  bool setunitfrom(DzChunk &from, DzValueHolder &ep);
  // setunit's write of the text s (a plain variable's, "put w into item j
  // + 1 of v") into the chunk, as put into would write it: false, with
  // nothing done, when the put is not such (set then runs as it is).
  bool setunittext(DzValueHolder &ep, DzSlice s);
  // setunittext past the write of the unit after the one last read.
  [[gnu::noinline]] bool setunitother(DzValueHolder &ep, DzSlice s);
  // The number of units (lines ... chars, chunk types 57-61) of the
  // chunk's text, or of objects of a type within its object, as a number
  // in the holder. owner is the layer (42 background, 43 card, 0 both).
  bool count(int32_t type, int32_t owner, DzValueHolder &ep);
  // Deletes the chunk's text range, or its object.
  bool del(DzValueHolder &ep);
  // Object properties through the chunk (text ranges need fields).
  bool getprop(uint16_t which, DzValueHolder &ep, DzSlice key, bool effective);
  bool setprop(uint16_t which, DzValueHolder &ep, DzSlice name, DzSlice key,
               bool effective);
  // enable, disable, hilite, unhilite: the object's property, or the menu
  // items of a button's lines.
  bool setboolprop(DzValueHolder &ep, uint16_t which, bool flag);
  // cut and copy of the object (text ranges need fields); home empties
  // the clipboard once the object is cut.
  bool cut(DzValueHolder &ep, bool home);
  bool copy(DzValueHolder &ep);
  // Selects the chunk's object (where: the preposition code, 3 for the
  // chunk itself), replacing the selection when first is set.
  bool select(DzValueHolder &ep, uint16_t where, bool wholetext, bool first);

  // True when the chunk has a line, item, word, token or char part
  // besides the one given.
  bool hastextparts(const DzChunkPart *besides = nullptr) const {
    return (cline && cline != besides) || (item && item != besides) || word ||
           token || character;
  }
  // True when the chunk names objects (stack ... control parts).
  bool hasobjectparts() const;
  // The variable a destination chunk is bound to (none otherwise).
  DzVariableRef *getvariable() const { return variable; }

  // Parts and sources (see the data model above).
  DzChunkPart *url = nullptr;
  DzChunkPart *stacks = nullptr;  // the main stack first
  DzChunkPart *background = nullptr;
  DzChunkPart *card = nullptr;
  DzChunkPart *groups = nullptr;  // the outermost group first
  DzChunkPart *object = nullptr;
  DzChunkPart *cline = nullptr;
  DzChunkPart *token = nullptr;
  DzChunkPart *item = nullptr;
  DzChunkPart *word = nullptr;
  DzChunkPart *character = nullptr;
  DzExpression *source = nullptr;     // owned
  DzVariableRef *variable = nullptr;  // owned
  DzObject *me = nullptr;
  int32_t sourcekind = SRC_PARTS;
  uint16_t function = 0;
  bool marked = false;

  DzChunk *next = nullptr;  // chain of a target list; owned by its holder
  bool destination;

private:
  // Evaluates the url part's expression and replaces the holder's value by
  // the URL's contents; urlisfile tells whether the URL was a file.
  bool fetchurl(DzValueHolder &ep);
  // char k of a source, both pure: the value as a slice of the source's
  // text, with no child holder. False, with the holder's value undefined
  // and no error recorded, when the chunk is not such or k raises an
  // error (the general path then runs); else true with ok the result.
  bool evalchar(DzValueHolder &ep, bool &ok);
  // line or item k of a plain variable, the chunk's only part, found next
  // to the unit last found in the variable's text (a loop that walks the
  // text by number): the unit is read where it lies. False when the
  // chunk is not such or the unit is not that near (the paths below then
  // run); else true with ok the result.
  bool evalunit(DzValueHolder &ep, bool &ok);
  // "delete char k of v", v a plain variable whose text may be edited in
  // place and k a whole number from 1 on at hand in a plain variable: the
  // char goes through the gap as the general path would take it, without
  // its reading of the part. False, with nothing done, when it is not such.
  bool delchar(DzValueHolder &ep);
  // peektext of a chunk that plainchar accepts.
  [[gnu::noinline]] bool peekchar(DzValueHolder &ep, DzSlice &s);
  // peekunit's unit read as its plain digits' number (scr_plaindigits),
  // for unittruth. False, nothing but the unit memo changed, when the
  // unit is not such.
  bool peekunitnumber(DzValueHolder &ep, double &a);
  // peekunit past a walk's step down, in a frame of its own.
  [[gnu::noinline]] bool peeknear(DzValueHolder &ep, DzSlice &s);
  // peekunit's and peekunitnumber's step of a walk down (see chunkread.cpp).
  bool stepdown(DzValueHolder &ep, uint32_t &start, uint32_t &end,
                const char *&at, uint64_t &word);
  // line or item k of a plain variable, the chunk's only part, k pure:
  // the part (none when the chunk is not such), its variable's reference
  // in unitsource. Worked out once for the parts the chunk has.
  DzChunkPart *unitread();
  // unitread's unit k of the variable's text for k a whole number below 0
  // (-1 the last unit), found by scanning back from the text's end: v and
  // [start, end). False when the chunk is not such or the text has fewer
  // units (the general path then finds it).
  bool unitfromend(DzValueHolder &ep, DzVariable *&v, uint32_t &start,
                   uint32_t &end);
  // word k of a plain variable, the chunk's only part, k pure: the
  // variable (none when the chunk is not such, or it names none now).
  DzVariable *wordsource();
  // wordsource's word read where it lies, found next to the last word
  // found in the variable's text (see chunkmemo.cpp); false when the chunk
  // is not such or k is no number from 1 on (the paths below then run);
  // else true with ok the result.
  bool evalword(DzValueHolder &ep, bool &ok);
  // evalword's word as a slice where it lies, for peektext; false also
  // when the variable's gap cuts it.
  bool peekword(DzValueHolder &ep, DzSlice &s);
  // The variable and [start, end) of the word that evalword reads, and
  // where the word lies when the variable's gap does not cut it (else
  // none).
  bool nearbyword(DzValueHolder &ep, DzVariable *&v, uint32_t &start,
                  uint32_t &end, const char *&q);
  // Whether word k, k pure, is the chunk's only text part (worked out
  // once), as fieldword and setfieldword take it.
  bool wordonly();
  // A char, word or item part alone of a text owner's text (a field),
  // found by the owner next to the last one found (a word else next to the
  // last word found in the text the owner keeps joined), without a copy
  // of the whole text: read into the holder, or the holder's text put
  // into (before, after) it. False, nothing done, when the chunk or the
  // owner is not such or the unit is missing (a put: the general path
  // pads the text or puts at the end).
  bool fieldunit(DzValueHolder &ep, DzObject *obj, uint32_t parid);
  bool setfieldunit(DzValueHolder &ep, uint16_t prep, DzObject *obj,
                    uint32_t parid);
  // A line, item, word or char part alone, k pure, of an object's text
  // that a stamp versions (a button's, DzObject::stampedtext): found
  // where the text lies through the text index and the word memo under
  // that stamp, as in a variable's text, and copied into the holder.
  // False when the chunk or the object is not such.
  bool stampedunit(DzValueHolder &ep, DzObject *obj);
  // put into, before or after line k of a field whose text has fewer
  // lines, k pure, the chunk's only part: the text goes at the end after
  // the line breaks it lacks, as marking the joined text pads it, without
  // joining it. False, nothing done, when the put is not such.
  bool fieldlinepastend(DzValueHolder &ep, DzObject *obj, uint32_t parid);
  // put into, before or after wordsource's word, found as evalword finds
  // it, of a variable whose text may be edited in place: the text goes
  // through the variable's gap. False, with nothing done, when the put is
  // not such.
  bool setword(DzValueHolder &ep, uint16_t prep);
  // put word j of v into word k of the same v (setunitfrom's move 4): the
  // word read is put as setword would put it, without its value going
  // through the holder. False, with nothing but the memo changed, when
  // the put is not such.
  bool setwordfrom(DzChunk &from, DzValueHolder &ep);
  // setword's and setwordfrom's put of s (which may lie in v's buffer
  // when it is short) into the word of v; plain: s is known to be one
  // plain word (no white space, no double quote, not empty). False, with
  // nothing done, when v may not be edited in place or the word is
  // missing.
  bool putword(DzVariable &v, DzValueHolder &ep, DzSlice s, bool plain);
  // putword into word x (the number as the part gives it).
  bool putwordat(DzVariable &v, DzValueHolder &ep, double x, DzSlice s,
                 bool plain);
  // Whether putword may edit v's text in place (as putwordat asks it).
  bool wordputfit(DzVariable &v);
  // setword's put of s before or after (prep) the word of v, through the
  // variable's gap. False, with nothing done, as for putword.
  bool putbesideword(DzVariable &v, DzValueHolder &ep, DzSlice s,
                     uint16_t prep);
  // The variable and [start, end) of the unit unitread names, found next
  // to the unit last found in its text; false when it is not that near.
  // wordhere: a short step back read in the caller's own frame (a walk
  // down compared item by item).
  template <bool wordhere>
  bool nearbyunit(DzValueHolder &ep, DzVariable *&v, uint32_t &start,
                  uint32_t &end);
  // The source when it is a variable or an expression with no URL or
  // object (the paths above read a variable's text where it lies);
  // nullptr for any other source.
  DzExpression *plainsource() const;
  // eval past evalunit, and set past setunit: apart, so that the common
  // unit read and write do not pay for the general paths' frames.
  [[gnu::noinline]] bool evalpaths(DzValueHolder &ep);
  [[gnu::noinline]] bool setpaths(DzValueHolder &ep, uint16_t prep);
  // The pieces of setpaths: a put into a whole text, and a put into (or
  // before, after) a range of a variable's, a URL's or an object's text.
  bool setwholetext(DzValueHolder &ep, DzObject *obj, uint32_t parid);
  bool setvariablerange(DzValueHolder &ep, uint16_t prep);
  bool seturlrange(DzValueHolder &ep, uint16_t prep);
  bool setobjectrange(DzValueHolder &ep, uint16_t prep, DzObject *obj,
                      uint32_t parid);
  // Whether the chunk is "char k of" a variable or an expression, both
  // pure (worked out once: evalchar and peektext serve only such).
  [[gnu::noinline]] bool plainchar();
  // line or item k (and parts within it) of a variable whose text has a
  // gap open (a loop that edits and reads lines), or next to the unit
  // last found in it: the line is read where it lies instead of closing
  // the gap, which would move the whole rest of the text, or counting
  // delimiters from the start. False when the chunk or the variable is
  // not such (the general path then runs); else true with ok the result.
  bool evalthroughgap(DzValueHolder &ep, bool &ok);
  // "the number of lines of", "items of" or "words of" an object (the
  // chunk names one, without a text part): 1 the count is in the holder (a
  // text owner's lines and items counted by it, its words by the word
  // memo), 2 the
  // holder has the object's text to count, -1 failed with the error
  // recorded; 0 for any other chunk or type, nothing evaluated.
  int countobjectunits(int32_t type, DzValueHolder &ep);
  // The text parts of a field's text shown, some part an expression
  // that may run script: the chunk read without a copy of the whole text,
  // as it was before the script ran. False, nothing evaluated, when the
  // chunk or object is not such; else true with ok the result.
  bool fieldtextscript(DzValueHolder &ep, DzObject *obj, uint32_t parid,
                       bool &ok);
  // The object text of a resolved object into the holder.
  bool getobjecttext(DzObject *obj, uint32_t parid, DzValueHolder &ep);
  bool setobjecttext(DzObject *obj, uint32_t parid, DzValueHolder &ep);
  // The cut (or copy) command on the range the text parts or the range
  // function name in the object's text.
  bool copytextrange(DzObject *obj, uint32_t parid, DzValueHolder &ep,
                     bool cut);
  // put into line or item k of a plain variable, the chunk's only part,
  // of a text as long as the unit and without its delimiter, the unit
  // found next to the unit last found: the text is written where the
  // unit lies. False, with nothing done, when the put is not such (the
  // general path then runs).
  bool setunit(DzValueHolder &ep, uint16_t prep);
  // setunitfrom's learning of moveform (then the move), and its way for
  // every move but the common one it takes itself.
  [[gnu::noinline]] bool learnmove(DzChunk &from, DzValueHolder &ep);
  [[gnu::noinline]] bool setunitfromany(DzChunk &from, DzValueHolder &ep);
  // The in-place edit of a plain text variable; false when the variable
  // is not such (the general path then runs).
  bool setvariablefast(DzValueHolder &ep, uint16_t prep, bool &done);
  // A put (whole unset) or delete (whole set, s empty) of text parts of
  // an array element, edited in place; false when the element or the
  // chunk is not such (the general path then runs), else true with ok
  // the result.
  bool editelement(DzValueHolder &ep, DzSlice s, uint16_t prep, bool whole,
                   bool &ok);
  // ---- getobjparts, one step per reference part (chunk.cpp) ----
  // Each step answers the walk (true with the object, or false) when it
  // ends it, and nothing when the walk goes on to the next part.
  struct ObjWalk;
  DzObject *namedsource(bool &direct) const;
  bool evalsource(DzValueHolder &ep, ObjWalk &w, DzObject *&found);
  bool templateobject(DzObject *&obj);
  std::optional<bool> walksource(DzValueHolder &ep, ObjWalk &w, bool recurse);
  std::optional<bool> walkurl(DzValueHolder &ep, ObjWalk &w);
  std::optional<bool> walkstacks(ObjWalk &w);
  std::optional<bool> walkbackground(ObjWalk &w);
  std::optional<bool> walkcard(ObjWalk &w);
  std::optional<bool> walkgroups(ObjWalk &w);
  std::optional<bool> walkcontrol(ObjWalk &w);
  // The element the source read last, as its reference remembers it.
  DzElementText sourceelement();
  // Records an execution error at the chunk's position.
  bool fail(uint16_t code);
  bool failtext(uint16_t code, DzSlice text);

  bool urlisfile = false;
  int8_t puresource = -1;    // whether evaluating source changes nothing
  int8_t charform = -1;      // plainchar's answer, once worked out
  int8_t unitform = -1;      // unitread's answer, once worked out
  int8_t wordform = -1;      // wordsource's form, once worked out
  int8_t wordonlyform = -1;  // wordonly's answer, once worked out
  // setunitfrom's checks of the parts against movefrom's, once worked
  // out: 0 they do not fit, else the way of the move (see learnmove)
  int8_t moveform = -1;
  DzChunk *movefrom = nullptr;
  DzChunkPart *unitp = nullptr;
  DzVariableRef *unitsource = nullptr;
  // The source when it is an array element's reference (a variable with
  // an index), else none; worked out with elementform.
  int8_t elementform = -1;
  DzVariableRef *elementsource = nullptr;
  // With plainchar: the source and k when each is a plain variable's
  // reference (no index), else none; worked out with charform.
  DzVariableRef *charsource = nullptr;
  DzVariableRef *charindex = nullptr;
};

// A text at hand put into a plain variable without a holder, its number
// kept beside it when it is plain digits (an item of a list of numbers,
// compared next as a number). False, nothing done, when the store needs
// set's full path.
bool chunk_storeathand(DzVariable *v, DzSlice text);

// put before a plain variable that holds its own text: the text goes in
// front through the variable's gap. False, with nothing done, when the
// variable or the value is not such (the caller then copies).
bool chunk_prepend(DzVariableRef *ref, DzValueHolder &ep);

// The object a chunk names, or none: no chunk, or one that names no object
// (the chunk records its own errors).
inline DzObject *chunk_object(DzChunk *chunk, DzValueHolder &ep) {
  DzObject *obj = nullptr;
  uint32_t parid = 0;
  if (chunk == nullptr || !chunk->getobj(ep, obj, parid, true))
    return nullptr;
  return obj;
}

// ---- Words -----------------------------------------------------------------
// White space of words: space, tab, LF, VT, FF, CR.
inline bool util_is_word_space(char c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}
// The offset where the word at offset p ends, not past e, the text read
// through at(offset): a quoted word ends after its closing quote or before
// a line feed, any other word at white space.
template <class At>
inline uint32_t util_word_end(const At &at, uint32_t p, uint32_t e) {
  if (p >= e)
    return p;
  if (at(p) == '"') {
    p++;
    while (p < e && at(p) != '"' && at(p) != '\n')
      p++;
    return p < e && at(p) == '"' ? p + 1 : p;
  }
  while (p < e && !util_is_word_space(at(p)))
    p++;
  return p;
}
// Moves sptr over one word (not past eptr), as util_word_end.
void util_skip_word(const char *&sptr, const char *eptr);

// The chunk files' table holds only their private rows (the last unit
// and word found: chunkedit_internal.h).
DZ_GLOBALS_DECLARE(chunkedit, DZ_GLOBALS_NONE)

#endif
