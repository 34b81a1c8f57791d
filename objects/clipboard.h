// Data the engine transfers: what was cut or copied (the clipboard) and
// what is being dragged (drag data). While the engine holds entries of its
// own they are the data; without any, the display's platform data is read.
#ifndef DZ_OBJECTS_CLIPBOARD_H
#define DZ_OBJECTS_CLIPBOARD_H

#include <cstdint>
#include <string>

#include "interpreter/dllist.h"
#include "interpreter/types.h"
#include "platform/globaltable.h"
#include "platform/service.h"

class DzObject;
class DzValueHolder;

// Transfer types, numbered as the display's clipboard formats.
enum : uint16_t {
  CB_NONE = 0,
  CB_HTML = 1,
  CB_IMAGE = 2,
  CB_OBJECTS = 3,
  CB_TEXT = 4,
  CB_RTF = 5,
  CB_UNICODE = 6,
  CB_STYLED = 7,  // a platform format without a name
  CB_FILES = 8,
};

// Styled text of fields on the clipboard is a ring of paragraphs that
// only the text layer knows. It converts a ring to text of a type (CB_TEXT,
// CB_UNICODE, CB_HTML, CB_RTF, CB_STYLED; false when that gives nothing) and text of
// one type to another, frees a ring, tells whether one belongs to an
// object (the field its paragraphs came from, or that field's card or
// stack), and pastes a ring, or text of a type, into the field with the
// keyboard focus (false when none took it). The base knows no rings.
class DzClipboardTextService {
public:
  virtual bool totext(DzRing *ring, uint16_t type, std::string &out) {
    return false;
  }
  virtual bool convert(uint16_t from, const std::string &text, uint16_t type,
                       std::string &out) {
    return false;
  }
  virtual void freering(DzRing *ring) {}
  virtual bool refersto(DzRing *ring, DzObject *object) { return false; }
  virtual bool paste(DzRing *ring) { return false; }
  virtual bool pastetext(uint16_t from, const std::string &text) {
    return false;
  }
  // The engine's own selection (the selected text of the active field) as
  // plain text in the engine's character set: what the display serves as
  // the primary selection, and what a middle-button paste takes when the
  // display has no other. False when there is none (the base).
  virtual bool selectiontext(std::string &out) { return false; }
  // A ring made from the platform's styled text: plain text (or, with
  // unicode, UTF-16) and the style record beside it (CB_STYLED); none in
  // the base.
  virtual DzRing *importstyled(const std::string &text,
                               const std::string &styles, bool unicode) {
    return nullptr;
  }
};
extern DzService<DzClipboardTextService> Dzclipboardtextservice;

// The paint selection of an image and the clipboard: the image layer
// copies (1), cuts (2) or deletes (3) the selected pixels when an image
// holds a paint selection (false when none does), and pastes an image of
// the clipboard into the last image of the default stack's current card
// as a floating selection (a copy of it onto that card when it has no
// image). It also names the image that holds the paint selection. The
// base holds no selection and pastes nothing.
class DzClipboardImageService {
public:
  enum : uint16_t { SEL_COPY = 1, SEL_CUT = 2, SEL_DELETE = 3 };
  virtual bool editselection(uint16_t action) { return false; }
  virtual bool pasteimage(DzObject *image) { return false; }
  // A new image (not attached; the caller owns it) of the template image
  // whose picture is the image file's; none when the data are no picture.
  virtual DzObject *makeimage(DzSlice file) { return nullptr; }
  // The picture of an image as a PNG file into out; false without one.
  virtual bool exportpng(DzObject *image, std::string &out) { return false; }
  virtual DzObject *selectionimage() { return nullptr; }
};
extern DzService<DzClipboardImageService> Dzclipboardimageservice;

// One entry: an image or an object (owned), a text (styled paragraphs,
// owned, or plain text where no field made it; file paths for CB_FILES).
class DzClipboardEntry : public DzDLList {
public:
  DzClipboardEntry(uint16_t t, DzObject *o) : type(t), object(o) {}
  DzClipboardEntry(uint16_t t, std::string s) : type(t), text(std::move(s)) {}
  ~DzClipboardEntry() override;
  DzClipboardEntry *nextentry() const {
    return static_cast<DzClipboardEntry *>(getnext());
  }

  uint16_t type;
  DzObject *object = nullptr;
  std::string text;
  DzRing *paragraphs = nullptr;  // CB_TEXT from a field
  uint16_t format = CB_TEXT;     // CB_TEXT as text: the type it was set as
};

class DzClipboard {
public:
  // kind: 1 the clipboard, 2 drag data.
  explicit constexpr DzClipboard(uint16_t k) : kind(k) {}

  // With messages locked: deletes every entry, empties the undo list and
  // gives up the display's selection of this kind.
  void clear();
  // The same, keeping the display's selection.
  void clearentries();
  // An object is being deleted: when the first entry refers to it (the
  // object itself, or its owner), the entries go.
  void freeobject(DzObject *object);
  // Entries taken over; each claims the display's selection for the window
  // of the stack given.
  void addobject(DzObject *object);
  void addimage(DzObject *image);
  // Text joins a first text entry; with entries of another type nothing
  // is stored.
  void addtext(std::string text);
  // Styled text (a ring of paragraphs, taken over) joins a first text
  // entry or starts one; with entries of another type it is freed.
  void addparagraphs(DzRing *ring);
  // Drops the last paragraph of a first text entry of more than one.
  void trimtext();
  // The paragraphs of a first text entry, none otherwise.
  DzRing *getparagraphs() const;
  void addfiles(std::string files);
  bool isempty() const { return entries == nullptr; }
  // The first entry's type; without entries, the best format the display
  // holds for this kind.
  uint16_t gettype();
  // The clipboard function's text: the first entry's type name, else every
  // format the display holds, one per line.
  void gettypenames(DzValueHolder &vh);
  // The type of a name ("text", "image" ...; any case), CB_NONE when none;
  // the name of a type, none when it has none.
  static uint16_t typefromname(DzSlice name);
  static const char *typename_(uint16_t type);
  // The first entry's object when it is of that type, else none.
  DzObject *getobject(uint16_t type) const;
  // Pastes every entry: objects onto the current card (or, a stack, as a
  // substack), an image into the card's image, text into the focused
  // field. False when nothing could be pasted; pasted gets the last
  // object pasted (none for text).
  bool paste(DzObject *&pasted);
  // clipboardData[type] / dragData[type] into the emptied holder: false
  // when neither the engine nor the display holds data of the type.
  bool getdata(uint16_t type, DzValueHolder &vh);
  // Replaces the entries by the holder's text as data of the type.
  void setdata(uint16_t type, DzValueHolder &vh);

private:
  void takeselection(DzObject *object);

  uint16_t kind;
  DzClipboardEntry *entries = nullptr;
};

// Empties the clipboards with messages locked (they own objects): a reset
// runs it before any object is freed, after the selection and the undo
// list have gone (their own tables), and so does shut-down. It also
// installs the clipboard service of the global properties.
void edit_reset();
// Dzclipboarddata, Dzdragdata: the clipboard and the drag data. They live
// for the whole process (kept rows); the table's reset step, edit_reset,
// empties them before any object is freed.
#define DZ_EDIT_GLOBALS(V, O, K)                                               \
  K(DzClipboard, Dzclipboarddata, DzClipboard(1))                              \
  K(DzClipboard, Dzdragdata, DzClipboard(2))
DZ_GLOBALS_DECLARE(edit, DZ_EDIT_GLOBALS)

#endif
