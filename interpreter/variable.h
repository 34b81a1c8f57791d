// Script variables: a named cell holding a text, a number, both, or an
// associative array (a hash table of elements keyed by text). Globals,
// locals, parameters, custom property sets and the arrays that value
// holders own are all DzVariables.
#ifndef DZ_INTERPRETER_VARIABLE_H
#define DZ_INTERPRETER_VARIABLE_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "interpreter/debugger.h"
#include "interpreter/types.h"
#include "interpreter/valueholder.h"
#include "platform/globaltable.h"

class DzVariable;
struct DzStream;

// The last stamp given to a variable write (see DzVariable::stamp). It only
// ever grows, and is deliberately kept by the engine's resets: a stamp
// given out again could match a stale remembered position.
#define DZ_VARIABLE_GLOBALS(V, O, K) K(uint64_t, Dzvariablestamps, 0)
DZ_GLOBALS_DECLARE(variable, DZ_VARIABLE_GLOBALS)

// The value of a variable or of one array element: state is one of the
// holder's VS_ values (VS_ARRAY only for a variable's own cell). The text
// lives in the owned buffer (or is empty); capacity is the buffer's size.
struct DzValueCell {
  uint32_t state = VS_NONE;
  DzSlice text;
  char *buffer = nullptr;
  size_t capacity = 0;
  double number = 0.0;
};

// One hash-table entry, allocated as a single block with its key stored
// right behind the fixed fields (NUL-terminated; keylen excludes the NUL).
// The fields a chain walk reads come first, so that passing over an
// element touches one cache line.
struct DzArrayElement {
  DzArrayElement *next = nullptr;  // chain link
  uint32_t hash = 0;
  uint32_t keylen = 0;
  char *key = nullptr;  // points into the same block
  DzValueCell value;

  // Allocates an element for the key (hash computed by the caller).
  static DzArrayElement *create(DzSlice key, uint32_t hash);
  // Frees the element's buffer and the element itself.
  static void destroy(DzArrayElement *e);
  DzSlice getkey() const { return DzSlice(key, keylen); }
};

// The key that an array index holding a whole number names (the number's
// digits, as DzValueHolder::writesdigits says) with its hash, made
// without a holder: a loop over an array indexed by number finds each
// element from these few bytes.
struct DzNumberKey {
  explicit DzNumberKey(uint32_t k) {
    char *p = digits + sizeof digits;
    do {
      *--p = (char)('0' + k % 10);
      k /= 10;
    } while (k != 0);
    len = (uint32_t)(digits + sizeof digits - p);
    uint32_t h = 0;
    for (; p < digits + sizeof digits; p++)
      h = h * 9u + (uint32_t)*p;  // DzVariable::hash of digits
    hash = h;
  }
  DzSlice text() const { return DzSlice(digits + sizeof digits - len, len); }
  char digits[10];
  uint32_t len;
  uint32_t hash;
};

// Smallest and largest index seen in one dimension of a numeric array.
struct DzExtent {
  uint16_t minimum = 0;
  uint16_t maximum = 0;
};

// Meaning of the dimensions byte while no extents are held.
enum : uint8_t {
  EXT_NOT_NUMERIC = 0,  // keys are not numeric: tracking has stopped
  EXT_STALE = 1,        // recompute from all keys
  EXT_FRESH = 2,        // nothing seen yet
};

// Copies n bytes (sizeof(T) <= n <= 2 * sizeof(T)) as two loads of T that
// may overlap, both read before either is written: the short texts of
// loops without a library call.
template <typename T>
inline void var_copytwo(char *dest, const char *src, size_t n) {
  T a, b;
  memcpy(&a, src, sizeof a);
  memcpy(&b, src + n - sizeof b, sizeof b);
  memcpy(dest, &a, sizeof a);
  memcpy(dest + n - sizeof b, &b, sizeof b);
}

// A copy of 1 to 7 bytes by var_copytwo, with no call.
inline void var_copyfew(char *dest, const char *src, size_t n) {
  if (n >= 4)
    var_copytwo<uint32_t>(dest, src, n);
  else if (n >= 2)
    var_copytwo<uint16_t>(dest, src, n);
  else
    dest[0] = src[0];
}

class DzVariable {
public:
  // An unnamed variable (array values of holders, temporaries).
  DzVariable();
  // A variable with the given name; with copy set the variable keeps its
  // own copy, else it borrows the bytes (for instance from script text,
  // which must then outlive the variable).
  DzVariable(DzSlice name, bool copy);
  // Copies the name (an owned copy when the source owns one) and the
  // cell's state, and deep-copies the array; the copy has no text buffer
  // and an empty text.
  DzVariable(const DzVariable &other);
  DzVariable &operator=(const DzVariable &) = delete;
  ~DzVariable();

  // Name access; setname replaces the name by an owned copy.
  DzSlice getname() const { return name; }
  void setname(DzSlice newname);
  // Gives the variable a name it borrows (see the constructor).
  void borrowname(DzSlice newname) {
    name = newname;
    special = specialname(newname);
  }
  bool isarray() const { return cell.state == VS_ARRAY; }
  bool hastable() const { return buckets != nullptr; }

  // h = h * 9 + c over the key's bytes, c being tolower(b) below 128 and
  // the signed byte value from 128 up. Keys differing only in ASCII case
  // hash alike.
  static uint32_t hash(DzSlice key);

  // Finds the element with the key (ASCII case folded unless
  // casesensitive); with create set a missing one is made. None without
  // a table, even with create: callers create the table first.
  DzArrayElement *lookupelement(DzSlice key, bool casesensitive, bool create);
  // lookupelement's two halves, for a caller that reads an element and
  // may then add it: h is hash(key), and key must not be none. The table
  // must exist; addelement's key must be missing from it.
  DzArrayElement *findelement(DzSlice key, uint32_t h,
                              bool casesensitive) const;
  DzArrayElement *addelement(DzSlice key, uint32_t h);
  // The element keyed by the digits of k (an index of a whole number, as
  // DzValueHolder::writesdigits says); none when missing or without a
  // table. Inline for an element found before: its slot remembers it.
  DzArrayElement *numberelement(uint32_t k) {
    if (k < nnumbered && numbered[k] != nullptr)
      return numbered[k];
    return findnumber(k);
  }
  // numberelement's look-up in the table, remembering what it finds.
  [[gnu::noinline]] DzArrayElement *findnumber(uint32_t k);
  // Unlinks the element at *link from its chain and frees it.
  void dropelement(DzArrayElement **link);

  // New empty table of n buckets (a power of two); dimensions fresh.
  // Any present table is freed first.
  void createtable(size_t n);
  // Doubles the bucket count and re-links every element.
  void growtable();
  // Clears this variable (with its buffer) and takes the other's table,
  // counts and extents; the other is left without a table. The state is
  // left empty: the caller sets VS_ARRAY.
  void takearray(DzVariable &other);
  // Deep copy of the other's table into this one, replacing any table
  // present; does not change this variable's state. Returns 1.
  int copyarray(const DzVariable &other);

  // State empty; freebuffer also frees the text buffer. The table, its
  // elements and the extents are always freed.
  void clear(bool freebuffer);
  // Drops the array (keeping the buffer) and stores a copy of the bytes.
  void setstring(DzSlice s);
  // Drops everything and stores the number.
  void setnumber(double n);
  // Stores a value (a VS_ state, a text copied, a number) into a variable
  // that holds no array and whose name is not special; the parameters of
  // a call are bound this way.
  void setplain(uint32_t state, DzSlice text, double number);
  // The same with a text that the cell borrows instead of copying (it
  // must outlive the value); the buffer is freed.
  void setborrowed(uint32_t state, DzSlice text, double number) {
    touch();
    if (cell.buffer != nullptr)
      freebuffer();
    cell.text = text.ptr != nullptr ? text : DzSlice("", 0);
    if (state != VS_STRING)
      cell.number = number;
    cell.state = state;
  }
  // Stores a number as set does, without a holder. False, with nothing
  // done, when the store needs set's full path (an array, a special name,
  // a watch). Inline: loop counters, sums and results come here.
  bool setnumberplain(double n) {
    if (cell.state == VS_ARRAY || buckets != nullptr || special ||
        dbg_watching())
      return false;
    touch();
    cell.number = n;
    cell.state = VS_NUMBER;
    return true;
  }
  // Stores a copy of a text (which may lie in the buffer) as set does,
  // without a holder: a character or a state name put into a variable in
  // a loop. False, with nothing done, when the store needs set's full
  // path (an array, a special name, a watch, a text the buffer cannot
  // hold). With state VS_BOTH the cell keeps the number beside the text
  // (a function's whole number with its digits), as set stores it.
  bool settextplain(DzSlice s, uint32_t state = VS_STRING, double number = 0.0);
  // settextplain of a text of 1 to 7 bytes, inline: a unit of a list
  // read into a variable in a loop.
  [[gnu::always_inline]] bool settextshort(DzSlice s, uint32_t state,
                                           double number) {
    if (!textstorable(s.len))
      return false;
    var_copyfew(cell.buffer, s.ptr, s.len);
    textstored(s.len, state, number);
    return true;
  }
  // settextplain's test of the cell for a text of n bytes, and its end
  // once the text is in the buffer.
  bool textstorable(uint32_t n) const {
    return cell.buffer != nullptr && n <= cell.capacity &&
           cell.state != VS_ARRAY && buckets == nullptr && !special &&
           !dbg_watching();
  }
  void textstored(uint32_t n, uint32_t state, double number) {
    cell.text = DzSlice(cell.buffer, n);
    touch();
    if (state == VS_BOTH)
      cell.number = number;
    cell.state = state;
  }
  // Appends a copy of a text (which may lie in the buffer) to a text
  // the buffer has room for, as set's append does, without a holder: a
  // character put after a variable in a loop. False, with nothing done,
  // when the append needs set's full path (no text yet, a number, a
  // borrowed text, an open gap, a buffer to grow, an array, a special
  // name, a watch).
  bool appendtextplain(DzSlice s);
  // Empties the cell as clear(false) does, quickly when there is nothing
  // but the cell.
  void empty() {
    if (!plaincell()) {
      clear(false);
      return;
    }
    touch();
    cell.state = VS_NONE;
    cell.text = DzSlice(cell.buffer != nullptr ? cell.buffer : "", 0);
  }
  // Whether stores into a variable of that name need more than its cell:
  // the "$" environment mirror and the message box ("msg").
  static bool specialname(DzSlice name) {
    if (name.len == 0)
      return false;
    char c = name.ptr[0];
    return c == '$' || (name.len == 3 && (c == 'm' || c == 'M') &&
                        (name.ptr[1] == 's' || name.ptr[1] == 'S') &&
                        (name.ptr[2] == 'g' || name.ptr[2] == 'G'));
  }
  // Whether clear would find nothing but the cell to empty: no table,
  // no extents.
  bool plaincell() const {
    return buckets == nullptr && extents.empty() && dimensions == EXT_FRESH;
  }

  // Stores the holder's value into the variable (element set: into the
  // element keyed by key). Handles append mode, the "$" environment
  // mirror, the message box ("msg") and watched variables. Returns 1, or
  // 0 after recording error 620 (an array stored into an element).
  int set(DzValueHolder &holder, DzSlice key, bool element, bool watch,
          bool append);
  // Fetches the value into the holder; with element set, the element
  // keyed by the holder's text. Texts are borrowed from the cell and stay
  // valid until the variable changes. Returns 1.
  int fetch(DzValueHolder &holder, bool element);
  // fetch of the element keyed by the holder's text, answering the element
  // read (none: a missing one).
  const DzArrayElement *fetchkeyed(DzValueHolder &holder);
  // Fetches an element's value (none: a missing one, the empty text with
  // the number 0) into the holder as fetch does.
  static void fetchelement(DzValueHolder &holder, const DzArrayElement *e);
  // Stores the holder's value into an element of this variable's array
  // as set does (not appending), the element found already. False, with
  // nothing done, when the store needs set's full path (no plain value,
  // no array, the environment mirror, the message box, a watch).
  bool setelementplain(DzArrayElement *e, DzValueHolder &holder);
  // Deletes the whole variable (unsetting a "$" environment variable) or,
  // with element set, the element keyed by the holder's text.
  void remove(DzValueHolder &holder, bool element);

  // The keys, one per line, in table order; state text.
  void getkeys(DzValueHolder &holder);
  // The number of lines of the keys' text without making it: the number
  // of keys while none is empty or holds a line feed (false otherwise).
  bool keylines(uint64_t &n);
  // Whether a line of the keys' text equals line (ASCII case folded
  // unless casesensitive), found in the table, into found; false when the
  // keys' lines are not the keys one by one (keylines) or line holds a
  // line feed, so that the answer would need the text.
  bool keyline(DzSlice line, bool casesensitive, bool &found);
  // Fills at most n key pointers in table order; returns how many.
  size_t listkeys(const char **keys, size_t n) const;
  // The extents, one "min,max" line per dimension; empty when none.
  void getextents(DzValueHolder &holder);
  // Recomputes stale extents from all keys.
  void computeextents();
  // Folds a new key into the extents.
  void updateextents(DzSlice key);
  // maximum - minimum + 1 of a dimension (16-bit); 0 without extents.
  uint16_t extentsize(size_t dim) const;
  // True without extents, or when the extents' product (16-bit) differs
  // from the element count.
  bool issparse() const;
  // True for a table with extents that is not sparse (recomputes first).
  bool ismatrix();
  // Makes sure the element holds a number (state number or both); a text
  // is converted and becomes both. 0 when it is no number (an empty text
  // is no number here).
  static int elementtonumber(DzArrayElement *e);

  // Array record of stack files (big-endian). The stack-file layer passes
  // its stream settings: stackkey is the key of a protected stack (none:
  // plain), translate the Latin-1 to Mac OS Roman mapping of keys read
  // from a Latin-1 platform (none: no translation).
  //
  // loadarray reads one record from the front of data and advances data
  // past what it consumed; every count and length is checked against the
  // bytes left before anything is allocated. IO_NORMAL, or IO_ERROR for a
  // truncated or malformed record (the elements read so far stay).
  DzIOStatus loadarray(DzSlice &data, const char *stackkey,
                       void (*translate)(char *bytes, size_t n));
  // Appends the record to out; number-only elements are first formatted
  // by the default numberFormat. A key longer than 254 bytes does not fit
  // its field: IO_ERROR and out is left as it was (nothing is cut).
  DzIOStatus savearray(std::string &out, const char *stackkey);
  // The same over a stack-file stream, with the stream layer's settings
  // (Dziostackkey, Dziocharsetmap). A read that ends early gives the
  // stream's status.
  DzIOStatus loadarray(DzStream *stream);
  DzIOStatus savearray(DzStream *stream);
  // Appends an array record of the elements (key and text each; texts
  // already formatted) in key order, whatever order they come in. A key
  // longer than 254 bytes or too many elements: IO_ERROR, out unchanged.
  struct RecordElement {
    DzSlice key, text;
  };
  static DzIOStatus writearrayrecord(std::string &out,
                                     std::vector<RecordElement> &elements,
                                     const char *stackkey);

  // Fields; the array operations work on them directly.
  // Borrowed, or pointing at ownedname; set by setname or borrowname.
  DzSlice name;
  char *ownedname = nullptr;
  DzVariable *next = nullptr;  // link of the list the variable is in
  DzValueCell cell;
  DzArrayElement **buckets = nullptr;
  size_t nbuckets = 0;  // a power of two
  // The elements keyed by the digits of 0, 1, 2 ... found so far by
  // numberelement (none where not yet found or missing): a loop over an
  // array indexed by number reaches each of them again without the key's
  // text. At most twice as many slots as elements, plus a few; freed with
  // the table, a slot emptied with its element.
  DzArrayElement **numbered = nullptr;
  uint32_t nnumbered = 0;
  size_t nelements = 0;
  size_t keybytes = 0;  // sum of key length + 1
  // The keys that are empty or hold a line feed, counted when the lines of
  // the keys are first asked (oddknown) and kept from then on: a table
  // whose keys nobody counts pays one test a key.
  size_t oddkeys = 0;
  bool oddknown = false;
  static bool oddkey(const char *key, size_t len) {
    return len == 0 || memchr(key, '\n', len) != nullptr;
  }
  uint8_t dimensions = EXT_FRESH;  // see the EXT_ values
  // specialname(name), known whenever the name is set, for the stores
  // that ask it every time.
  bool special = false;
  std::vector<DzExtent> extents;  // empty when unknown
  // Changes with every write to the variable (its cell or its table): a
  // value taken from Dzvariablestamps, so that no two writes of any
  // variables share one and a variable made at a freed one's address
  // never matches what was remembered of the old. 0: never written. Chunk
  // code remembers positions in a variable's text under this stamp, so
  // every writer of the cell must call touch (the methods below do).
  uint64_t stamp = 0;
  void touch() { stamp = ++Dzvariablestamps; }

  // A gap in the cell's text buffer, so that a run of chunk edits at
  // nearby places of a long text (put ... into line i of v for growing i)
  // moves only the bytes between one place and the next, not the whole
  // rest each time. While open, the text is buffer[0, gapat) followed,
  // gapsize bytes further on, by the rest; cell.text.len is its length.
  // Every reader of cell.text calls closegap first, and so does a writer
  // that keeps part of the old text; a writer that replaces the whole
  // text need not, as its touch leaves the gap stale.
  uint32_t gapat = 0;
  uint32_t gapsize = 0;
  uint64_t gapstamp = 0;  // the stamp the gap belongs to
  uint64_t gapunits = 0;  // the bytes equal to gapdelim before gapat
  char gapdelim = 0;
  bool gapopen() const { return gapsize != 0 && gapstamp == stamp; }
  // Makes the text contiguous again (a stale gap is just forgotten).
  void closegap() {
    if (gapsize != 0)
      closegapslow();
  }
  // Replaces the text range [start, end) by s (which must not lie in the
  // buffer) and leaves the gap just after s.
  // When no gap is open, units is the number of delim bytes before start;
  // an open gap must count delim. Touches the variable.
  void gapedit(uint32_t start, uint32_t end, DzSlice s, char delim,
               uint64_t units);
  // Puts s (which must not lie in the buffer) before the text, the gap
  // kept at the text's start with s just behind it, so that a run of them
  // moves only what each one puts there. Touches the variable.
  void gapprepend(DzSlice s, char delim);
  // Replaces the text range [start, start + s.len) by s (which may lie in
  // the buffer) where it lies, gap or not: for a text of the same length
  // with as many bytes equal to the gap's delimiter as the range. An open
  // gap stays open where it is. Touches the variable. Inline for a
  // range of 4 to 16 bytes on one side of the gap (an item of a list of
  // numbers written back where it lies): two loads that may overlap, both
  // read before either is written, with no call.
  [[gnu::always_inline]] void overwrite(uint32_t start, DzSlice s) {
    bool gapped = gapopen();
    uint32_t g = gapped ? gapat : cell.text.len, n = s.len;
    if (n - 4u > 12u || (start + n > g && start < g)) {
      overwritelong(start, s);
      return;
    }
    char *to = cell.buffer + start + (start >= g ? gapsize : 0);
    if (n >= 8)
      var_copytwo<uint64_t>(to, s.ptr, n);
    else
      var_copytwo<uint32_t>(to, s.ptr, n);
    cell.state = VS_STRING;
    touch();
    if (gapped)
      gapstamp = stamp;
  }
  // overwrite of any other range.
  [[gnu::noinline]] void overwritelong(uint32_t start, DzSlice s);

private:
  void freebuffer();
  // set's full path: arrays, elements, appends, long texts, the
  // environment mirror, the message box and watches.
  [[gnu::noinline]] int setslow(DzValueHolder &h, DzSlice key, bool element,
                                bool watch, bool append);
  // An array stored into the variable (a copy unless it is this one's
  // own); 0 after recording the error when it goes into an element.
  int setarray(DzValueHolder &h, bool element);
  void closegapslow();
  void appendbytes(DzSlice s);
  [[gnu::noinline]] bool appendcounted(DzSlice s);
  void movegap(uint32_t p);
  // Opens the gap (when closed; units as gapedit's) and moves it to start.
  void opengap(uint32_t start, char delim, uint64_t units);
  // Grows the buffer for more bytes into the gap, the text's length
  // without them being len; the rest moves to the new end.
  void growgap(uint32_t len, uint32_t more);
  void freetable();
  void dropextents(uint8_t dims);
  DzIOStatus loadrecord(void *source, const char *stackkey,
                        void (*translate)(char *bytes, size_t n));
};

#endif
