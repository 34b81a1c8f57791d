// A set of custom properties of an object: a name (empty for the default
// set) and its elements, each a key with a value as a variable holds one
// (a text, a number or both). Every object may have sets, a stack of ten
// thousand cards ten thousand of them, so a set is kept small: one block
// per element holding key and text, elements in the order they were made,
// and a hash index only once a set has more than a few.
//
// Keys compare as array keys do: ASCII letters alike unless the holder of
// the operation is case-sensitive.
#ifndef DZ_OBJECTS_PROPERTYSET_H
#define DZ_OBJECTS_PROPERTYSET_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "interpreter/types.h"
#include "platform/cellpool.h"

class DzValueHolder;
class DzVariable;
struct DzStream;

// One element: key and text share one run of bytes (key, NUL, text, NUL),
// in the element itself when they fit (a short name and a number, most
// often), else in a block of their own.
struct DzPropertyElement {
  static const uint32_t SMALL = 16;
  char *block = nullptr;  // new[]; none while the bytes lie in small
  uint32_t keylen = 0;
  uint32_t textlen = 0;
  double number = 0.0;
  uint32_t hash = 0;   // of the key, kept while the set has an index
  uint32_t state = 0;  // VS_NONE, VS_STRING, VS_NUMBER or VS_BOTH
  char small[SMALL] = {};

  // Where key, NUL, text, NUL lie.
  const char *bytes() const { return block != nullptr ? block : small; }
  char *bytes() { return block != nullptr ? block : small; }
  DzSlice getkey() const;
  DzSlice gettext() const;
};

class DzPropertySet {
public:
  // Every object's first custom property makes a set: from the cell pool.
  DZ_CELL_POOLED
  explicit DzPropertySet(DzSlice name);
  // A deep copy of the name and elements; not linked.
  DzPropertySet(const DzPropertySet &other);
  DzPropertySet &operator=(const DzPropertySet &) = delete;
  ~DzPropertySet();

  DzSlice getname() const;
  // Whether the set holds an array (perhaps of no elements); an emptied
  // set holds none.
  bool isarray() const { return array; }
  size_t count() const { return nelements; }
  const DzPropertyElement &element(size_t i) const { return elements[i]; }

  // Empties the set: no elements, no array.
  void clear();
  // The value of the element keyed by key into the holder (texts borrowed
  // from the set until it changes); empty when there is none.
  void fetch(DzValueHolder &vh, DzSlice key) const;
  // Stores the holder's value into the element keyed by key, made when
  // missing; the set becomes an array. 0 after recording error 620 when
  // the value is an array, else 1.
  int set(DzValueHolder &vh, DzSlice key);
  // The keys, one per line, in the order the elements were made.
  void getkeys(DzValueHolder &vh) const;
  // Replaces the elements by a copy of the array's (its order); the set
  // becomes an array.
  void copyfrom(const DzVariable &array);
  // A new array (the caller owns it) with a copy of the elements.
  DzVariable *toarray() const;
  // Keeps exactly the keys named by the text's non-empty lines, each with
  // its present value (looked up case-insensitively) or empty.
  void setkeys(DzSlice lines);

  // The array record of stack files, with the stream layer's settings
  // (Dziostackkey, Dziocharsetmap). Loading replaces the elements and
  // checks every count and length against what the stream has left; a
  // read that ends early gives the stream's status, a malformed record
  // IO_ERROR (the elements read whole so far stay). Saving writes the
  // elements in key order, number-only values first formatted by the
  // default numberFormat (they keep that text); a key too long for its
  // field is IO_ERROR, nothing written.
  DzIOStatus load(DzStream *stream);
  DzIOStatus save(DzStream *stream);

  DzPropertySet *next = nullptr;  // the object's list; the first is current

private:
  // The element with that key, or none; hash is the key's where the set
  // has an index (unused while it has none).
  DzPropertyElement *find(DzSlice key, uint32_t hash, bool casesensitive) const;
  // Appends an element without key, text or value, to be given them; the
  // hash of its key counts only once the set has an index, whose making
  // hashes every key.
  DzPropertyElement *append(uint32_t hash);
  // Replaces an element's value; the key stays.
  void settext(DzPropertyElement &e, DzSlice text);
  void reserve(size_t n);
  // Indexes every element. The first index hashes the keys of the first
  // `keyed` elements (a small set's elements are not hashed; one just
  // appended has its key stored after); a larger one keeps their hashes.
  void buildindex(uint32_t keyed);
  void indexinsert(uint32_t slot);
  void freeelements();
  // Takes over the other's elements and index; the other is left empty.
  void takeelements(DzPropertySet &other);

  char *name = nullptr;  // new[], NUL-terminated; none for the default set
  uint32_t namelen = 0;
  bool array = false;
  // Whether the elements were ever given a table (a set emptied by its
  // keys, or read with none, keeps one): such a set writes its record
  // with its flags even when it holds no element.
  bool table = false;
  uint32_t nelements = 0;
  uint32_t capacity = FEW;
  // The first few elements live in the set itself (most objects have one
  // or two custom properties); more go to an array of their own.
  static const uint32_t FEW = 2;
  DzPropertyElement few[FEW];
  DzPropertyElement *elements = few;  // few, or new[] of capacity
  // Open addressing over element numbers plus one (0: free), twice the
  // elements at least; made once there are more than INDEX_MIN.
  uint32_t *index = nullptr;
  uint32_t indexsize = 0;
};

#endif
