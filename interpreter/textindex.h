// Where the lines or items of a variable's text begin, so that reading
// "line j of v" at scattered j over an unchanged text costs about the same
// for any j instead of a count of delimiters from the start (or back from
// the last place read).
#ifndef DZ_INTERPRETER_TEXTINDEX_H
#define DZ_INTERPRETER_TEXTINDEX_H

#include "interpreter/types.h"
#include "platform/globaltable.h"
#include <cstdint>
#include <vector>

class DzVariable;

// Just past the k-th byte equal to d in [p, e) (k >= 1); none when there
// are fewer, with found telling how many there are.
const char *util_skip_bytes(const char *p, const char *e, char d, uint64_t k,
                            uint64_t &found);

// The index of one delimiter over one variable's whole text under one
// stamp of that variable. It records where every STRIDE-th delimiter
// ends, but only over the part of the text that reads have reached so
// far: an index costs no more than the scans it saves, and a loop that
// edits each line after reading it keeps the part before its edit. The
// variable is only compared, never read through; the text must be the
// variable's own buffer, valid while the stamp is. The text of an element
// of a variable's array is known by the element, under the variable's
// stamp: an edit of the variable's own text never meets its index.
// Dzcountedtext: the key (a variable, or an element of its array) whose
// text index came to know its count of delimiters last; an edit of any
// other text notes nothing for the indexes (see DzTextIndex::maycount).
#define DZ_TEXTINDEX_GLOBALS(V, O, K) K(const void *, Dzcountedtext, nullptr)
DZ_GLOBALS_DECLARE(textindex, DZ_TEXTINDEX_GLOBALS)

class DzTextIndex {
public:
  enum : uint32_t { STRIDE = 16 };

  // The index of the delimiter over the variable's text, made empty when
  // none is kept for this text and stamp. Valid until the next call, or
  // until textindex_edited is told of a change.
  static DzTextIndex &find(const void *key, uint64_t stamp, const char *text,
                           uint32_t length, char delimiter);

  // Just past the s-th delimiter of the text (s >= 1), or none with found
  // telling how many the text has: as util_skip_bytes over the whole text.
  const char *skip(uint64_t s, uint64_t &found);

  // The number of units: 1 + the delimiters that are not the text's last
  // character, as util_count_lines and util_count_items count.
  uint64_t units();
  // units of the index of delimiter d over the text of key under stamp,
  // length bytes long and ending with d when lastisd, when an index knows
  // its count without reading the text (kept across an edit, whose gap may
  // still be open); -1 otherwise.
  static int64_t knownunits(const void *key, uint64_t stamp, uint32_t length,
                            char d, bool lastisd);

  // Before an edit of the text of key under stamp (length bytes long)
  // that replaces its bytes [first, end) by s: each index of it that knows
  // how many delimiters the text holds notes how many it will hold, for
  // edited to keep. removed(context, d) counts d in [first, end).
  using DzCountIn = uint64_t (*)(const void *context, char d);
  // Whether an index of the text of key may know its count: the key
  // whose index came to know it last (false: noteedit would note
  // nothing), so that an edit of any other text asks no more. An edit
  // without a note loses the count, never makes it wrong.
  static bool maycount(const void *key) {
    return key != nullptr && key == Dzcountedtext;
  }
  static void noteedit(const void *key, uint64_t stamp, uint32_t length,
                       uint32_t first, uint32_t end, DzSlice s,
                       DzCountIn removed, const void *context);

  // The text of key grew from length was by appending the bytes after it,
  // now under newstamp: an index of it that knows its count keeps it, with
  // the delimiters the bytes add, and its marks. Asked when maycount.
  static void appended(const void *key, uint64_t oldstamp, uint32_t was,
                       uint64_t newstamp, const char *text, uint32_t length);

  // The text of key (a variable, or an element of its array) [first, end)
  // was replaced, giving the text, its length and the stamp now given:
  // every index of that text keeps what lies before first, and the count
  // of its delimiters that noteedit noted for this edit; the others are
  // dropped.
  static void edited(const void *key, uint64_t oldstamp, uint32_t first,
                     uint64_t newstamp, const char *text, uint32_t length);

  // As edited, for bytes from first overwritten in place by as many bytes,
  // where neither the old nor the new bytes hold the delimiter kept (a
  // line or item replaced by a text of its length): the index of that
  // delimiter stays whole under the new stamp, so a loop that writes
  // units back where they lie does not rescan the text behind each one.
  // True, so that a writer may end in this call.
  static bool overwritten(const DzVariable *v, uint64_t oldstamp,
                          uint32_t first, uint64_t newstamp, const char *text,
                          char kept);

private:
  // overwritten past the indexes it keeps whole.
  [[gnu::noinline]] static bool
  keepoverwritten(const DzVariable *v, uint64_t oldstamp, uint32_t first,
                  uint64_t newstamp, const char *text, char kept);
  // The text's delimiters when known without scanning further; -1 not.
  int64_t counted() const;
  // Indexes the next STRIDE delimiters, or marks the text complete.
  void extend();
  // Frees the slot.
  void drop();
  // Keeps the marks before first, for the text now given under newstamp.
  void cut(uint32_t first, uint64_t newstamp, const char *newtext,
           uint32_t newlength);

  const void *key = nullptr;  // the variable or element; none: unused slot
  uint64_t stamp = 0;
  const char *text = nullptr;
  uint32_t length = 0;
  char delimiter = 0;
  // marks[m]: just past delimiter (m + 1) * STRIDE
  std::vector<uint32_t> marks;
  bool complete = false;  // no further mark: the text has been scanned
  // The text's delimiters when known without the marks reaching the end
  // (kept across an edit); -1 unknown.
  int64_t delimiters = -1;
  // noteedit's count for the edit at notedfirst that leaves notedlength
  // bytes; -1 none.
  int64_t noted = -1;
  uint32_t notedfirst = 0;
  uint32_t notedlength = 0;
  uint64_t tail = 0;  // delimiters after the last mark, once complete
  uint64_t used = 0;  // when the slot was last found, for reuse
};

// The index module's table holds only file-private rows (the kept indexes).
DZ_GLOBALS_DECLARE(textindex, DZ_GLOBALS_NONE)

#endif
