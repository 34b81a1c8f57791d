/*
 * Holds what was cut, copied or dragged and hands it back as objects or as data of a requested
 * type. Each DzClipboard keeps a ring of entries whose first entry decides the type; the add
 * functions fill it and claim the display's selection for what they store, while gettype, getdata
 * and paste turn to the display's own data when the ring is empty. Styled text and pictures go
 * through the two services defined here, which convert, free and paste them. The global properties
 * reach both clipboards through the service that edit_reset installs, so edit_reset has to run
 * before they are used.
 */
#include "objects/clipboard.h"

#include <cstring>
#include <memory>

#include "interpreter/errorlist.h"
#include "interpreter/keywords.h"
#include "interpreter/services.h"
#include "interpreter/util.h"
#include "interpreter/valueholder.h"
#include "objects/display.h"
#include "objects/object.h"
#include "objects/selection.h"
#include "objects/stack.h"
#include "objects/undo.h"

DZ_GLOBALS_DEFINE(edit, DZ_EDIT_GLOBALS, edit_reset)

DzService<DzClipboardTextService> Dzclipboardtextservice;
DzService<DzClipboardImageService> Dzclipboardimageservice;

namespace {

enum : uint16_t { EE_PASTE_CANT_MODIFY = 384 };

// The type table, in the order the names are listed.
struct TypeRow {
  uint16_t type;
  const char *name;
};
// CB_STYLED has no row, so it cannot be asked for by name and typename_ gives nullptr for it.
const TypeRow typetable[] = {
    {CB_IMAGE, "image"},     {CB_TEXT, "text"},       {CB_HTML, "html"},
    {CB_RTF, "rtf"},         {CB_UNICODE, "unicode"}, {CB_FILES, "files"},
    {CB_OBJECTS, "objects"},
};

// The clipboard function's word for a type.
const char *kindword(uint16_t type) {
  // File entries and an empty clipboard have no word here, so a caller must expect nullptr.
  switch (type) {
  case CB_HTML:
  case CB_RTF:
  case CB_STYLED:
    return "styled text";
  case CB_IMAGE:
    return "image";
  case CB_OBJECTS:
    return "objects";
  case CB_TEXT:
    return "text";
  case CB_UNICODE:
    return "unicode text";
  default:
    return nullptr;
  }
}

// clipboardData and dragData for the global properties.
class DzEditClipboardService : public DzClipboardService {
public:
  // A which of 95 picks the drag data, any other value the clipboard. An empty type asks for
  // whatever type is held now. A name that is not in the table becomes CB_NONE, for which getdata
  // just empties the holder; the result is true even then, so a missing type reads as empty.
  bool dataget(uint16_t which, DzSlice type, DzValueHolder &ep) override {
    DzClipboard &cb = which == 95 ? Dzdragdata : Dzclipboarddata;
    uint16_t t = type.len == 0 ? cb.gettype() : DzClipboard::typefromname(type);
    cb.getdata(t, ep);
    return true;
  }
  // An empty type means plain text here. An unknown name becomes CB_NONE, and setdata then clears
  // the clipboard without storing anything.
  bool dataset(uint16_t which, DzSlice type, DzValueHolder &ep) override {
    DzClipboard &cb = which == 95 ? Dzdragdata : Dzclipboarddata;
    uint16_t t = type.len == 0 ? (uint16_t)CB_TEXT
                               : DzClipboard::typefromname(type);
    cb.setdata(t, ep);
    return true;
  }
  const char *clipboardkind() override {
    return kindword(Dzclipboarddata.gettype());
  }
};
DzEditClipboardService clipboardservice;

// The display's data of a format from this kind's selection; false when
// it holds none.
bool readplatform(uint16_t kind, uint16_t format, std::string &out) {
  if (!Dzscreen->hasclipboardformat(kind, format))
    return false;
  // The display hands over an array that is freed here with delete[], whether or not the call
  // succeeded, so the pointer has to start as nullptr.
  char *data = nullptr;
  uint32_t length = 0;
  DzDrawable *window = Dzdefaultstack != nullptr ? Dzdefaultstack->getwindow()
                                                 : nullptr;
  bool ok = Dzscreen->getclipboarddata(data, length, window, kind, format);
  if (ok && data != nullptr)
    out.assign(data, length);
  delete[] data;
  return ok;
}

// The platform's picture (another application's image file) as a new
// image the caller owns; none when the platform holds none.
DzObject *platformimage(uint16_t kind) {
  std::string data;
  if (!readplatform(kind, CB_IMAGE, data))
    return nullptr;
  return Dzclipboardimageservice->makeimage(
      DzSlice(data.data(), (uint32_t)data.size()));
}

}  // namespace

// ---- Entries -------------------------------------------------------------

DzClipboardEntry::~DzClipboardEntry() {
  delete object;
  if (paragraphs != nullptr)
    Dzclipboardtextservice->freering(paragraphs);
}

// ---- Clearing ------------------------------------------------------------

void DzClipboard::clearentries() {
  // Deleting an entry deletes its object, and messages stay locked meanwhile. The former setting
  // is put back instead of false, so a caller that had already locked them, as edit_reset does,
  // stays locked.
  bool oldlock = Dzlockmessages;
  Dzlockmessages = true;
  while (entries != nullptr) {
    // The head is unlinked before it is deleted, and entries moves on with it; the loop ends when
    // the ring is empty.
    DzClipboardEntry *entry = entries->remove(entries);
    delete entry;
  }
  Dzlockmessages = oldlock;
}

void DzClipboard::clear() {
  clearentries();
  Dzundolist.freestate();
  Dzscreen->releaseselection(nullptr, kind);
}

void DzClipboard::freeobject(DzObject *object) {
  // Only the first entry is examined, but a match drops all of them. Paragraphs are asked about
  // through the text service, since their ring cannot be read here.
  if (entries != nullptr && entries->paragraphs != nullptr &&
      Dzclipboardtextservice->refersto(entries->paragraphs, object)) {
    clearentries();
    return;
  }
  if (entries == nullptr || entries->object == nullptr)
    return;
  // A copy's owner may be a substack of the stack that goes.
  for (DzObject *p = entries->object; p != nullptr; p = p->getparent())
    if (p == object) {
      clearentries();
      return;
    }
}

// ---- Adding --------------------------------------------------------------

void DzClipboard::takeselection(DzObject *object) {
  Dzscreen->takeselection(object, kind, kind == 2, nullptr);
}

void DzClipboard::addobject(DzObject *object) {
  // The copy keeps its context: the stack it came from.
  if (object->gettype() != CT_STACK)
    object->setparent(object->getstack());
  DzClipboardEntry *entry = new DzClipboardEntry(CB_OBJECTS, object);
  entry->appendto(entries);
  takeselection(object);
}

void DzClipboard::addimage(DzObject *image) {
  DzClipboardEntry *entry = new DzClipboardEntry(CB_IMAGE, image);
  entry->appendto(entries);
  takeselection(image);
}

void DzClipboard::addtext(std::string text) {
  if (entries == nullptr) {
    DzClipboardEntry *entry = new DzClipboardEntry(CB_TEXT, std::move(text));
    entry->appendto(entries);
  } else if (entries->type == CB_TEXT) {
    entries->text += text;
  } else {
    // The text is dropped, and the display's selection stays as it was.
    return;
  }
  takeselection(nullptr);
}

// A ring passed in is given up by the caller in every case: it becomes the new entry's, joins the
// paragraphs already there, or is freed when the first entry holds another type. The caller must
// not use or free it afterwards.
void DzClipboard::addparagraphs(DzRing *ring) {
  if (ring == nullptr)
    return;
  if (entries == nullptr) {
    DzClipboardEntry *entry = new DzClipboardEntry(CB_TEXT, std::string());
    entry->paragraphs = ring;
    entry->appendto(entries);
  } else if (entries->type == CB_TEXT) {
    // text set by a script makes way for the paragraphs
    if (entries->paragraphs == nullptr) {
      // After the clearing, the nested call finds no entries and starts a new one, so this goes
      // one level deep.
      clearentries();
      addparagraphs(ring);
      return;
    }
    ring->appendto(entries->paragraphs);
  } else {
    Dzclipboardtextservice->freering(ring);
    return;
  }
  takeselection(nullptr);
}

void DzClipboard::trimtext() {
  if (entries == nullptr || entries->type != CB_TEXT ||
      entries->paragraphs == nullptr)
    return;
  // In a ring the head's previous link is the last paragraph. When that is the head itself there
  // is just one, and it stays: an entry without paragraphs would be taken for plain text.
  DzRing *last = entries->paragraphs->getprev();
  if (last == entries->paragraphs)
    return;
  last->remove(entries->paragraphs);
  Dzclipboardtextservice->freering(last);
}

DzRing *DzClipboard::getparagraphs() const {
  return entries != nullptr && entries->type == CB_TEXT ? entries->paragraphs
                                                        : nullptr;
}

void DzClipboard::addfiles(std::string files) {
  DzClipboardEntry *entry = new DzClipboardEntry(CB_FILES, std::move(files));
  entry->appendto(entries);
  takeselection(nullptr);
}

// ---- Types ---------------------------------------------------------------

uint16_t DzClipboard::gettype() {
  if (entries != nullptr)
    return entries->type;
  // A display that holds nothing still names text as its best format.
  uint16_t best = Dzscreen->getbestclipboardformat(kind);
  return Dzscreen->hasclipboardformat(kind, best) ? best : (uint16_t)CB_NONE;
}

void DzClipboard::gettypenames(DzValueHolder &vh) {
  vh.setempty();
  if (entries != nullptr) {
    const char *name = typename_(entries->type);
    if (name != nullptr)
      vh.setstring(DzSlice::fromcstr(name));
    return;
  }
  std::string out;
  for (const TypeRow &row : typetable)
    if (Dzscreen->hasclipboardformat(kind, row.type)) {
      if (!out.empty())
        out += '\n';
      out += row.name;
    }
  vh.copystring(out.data(), (uint32_t)out.size());
}

uint16_t DzClipboard::typefromname(DzSlice name) {
  // The lengths are compared first because strncasecmp alone would let a beginning through: "tex"
  // would match "text", and an empty name would match the first row.
  for (const TypeRow &row : typetable)
    if (name.len == strlen(row.name) &&
        strncasecmp(name.ptr, row.name, name.len) == 0)
      return row.type;
  return CB_NONE;
}

const char *DzClipboard::typename_(uint16_t type) {
  for (const TypeRow &row : typetable)
    if (row.type == type)
      return row.name;
  return nullptr;
}

DzObject *DzClipboard::getobject(uint16_t type) const {
  if (entries == nullptr || entries->type != type)
    return nullptr;
  return entries->object;
}

// ---- Pasting -------------------------------------------------------------

bool DzClipboard::paste(DzObject *&pasted) {
  pasted = nullptr;
  if (entries == nullptr) {
    // The display's data (another application's): its text goes into the
    // field that has the keyboard focus, as Unicode where the display
    // offers it, so that characters Mac OS Roman lacks are kept; a
    // picture is pasted as an image of the clipboard is.
    std::string data;
    // The first format that can be read decides. Its paste result is returned even when false,
    // without trying the other format or the picture.
    for (uint16_t format : {(uint16_t)CB_UNICODE, (uint16_t)CB_TEXT})
      if (readplatform(kind, format, data))
        return Dzclipboardtextservice->pastetext(format, data);
    // This block owns the image made from the platform's data and deletes it on return, after
    // pasteimage has used it.
    std::unique_ptr<DzObject> image(platformimage(kind));
    return image != nullptr && Dzclipboardimageservice->pasteimage(image.get());
  }
  if (entries->type == CB_OBJECTS)
    Dzselected.clear(false);
  // From here on each early way out of the loop is a break, not a return, so that the unlocking at
  // the end runs.
  Dzselected.setlocked(true);
  bool ok = true;
  DzClipboardEntry *entry = entries;
  do {
    DzClipboardEntry *next = entry->nextentry();
    if (entry->type == CB_OBJECTS) {
      DzObject *object = entry->object;
      // A default stack that can't be modified refuses every object but a stack. The refusal ends
      // the whole paste; what earlier entries pasted stays.
      if (object->gettype() != CT_STACK && Dzdefaultstack != nullptr &&
          Dzdefaultstack->getflag(F_STACK_CANT_MODIFY)) {
        Dzexecerrors.addexecerror(EE_PASTE_CANT_MODIFY, 0, 0);
        ok = false;
        break;
      }
      // A paste that makes nothing leaves pasted at the last object made so far.
      DzObject *made = object->paste();
      if (made != nullptr)
        pasted = made;
    } else if (entry->type == CB_TEXT) {
      // text goes into the field that has the keyboard focus
      if (entry->paragraphs != nullptr)
        Dzclipboardtextservice->paste(entry->paragraphs);
      else
        Dzclipboardtextservice->pastetext(entry->format, entry->text);
    } else if (entry->type == CB_IMAGE) {
      if (!Dzclipboardimageservice->pasteimage(entry->object))
        ok = false;
    } else {
      break;  // the rest is not pasted
    }
    if (entries == nullptr)
      break;  // a paste handler cleared the clipboard
    entry = next;
  } while (entry != entries);
  Dzselected.setlocked(false);
  return ok;
}

// ---- Data by type ----------------------------------------------------------

bool DzClipboard::getdata(uint16_t type, DzValueHolder &vh) {
  // The engine's entry is tried first. A text entry that cannot give the type does not end the
  // search: the code goes on to the display's data.
  vh.setempty();
  if (type == CB_NONE)
    return false;
  if (entries != nullptr) {
    if (type == CB_FILES && entries->type == CB_FILES) {
      vh.copystring(entries->text.data(), (uint32_t)entries->text.size());
      return true;
    }
    // A field's paragraphs give every text type they can be converted to.
    if (entries->type == CB_TEXT && entries->paragraphs != nullptr) {
      std::string out;
      if (Dzclipboardtextservice->totext(entries->paragraphs, type, out)) {
        vh.copystring(out.data(), (uint32_t)out.size());
        return true;
      }
    } else if (entries->type == CB_TEXT) {
      if (type == entries->format) {
        vh.copystring(entries->text.data(), (uint32_t)entries->text.size());
        return true;
      }
      std::string out;
      if (Dzclipboardtextservice->convert(entries->format, entries->text, type,
                                          out)) {
        vh.copystring(out.data(), (uint32_t)out.size());
        return true;
      }
    }
  }
  std::string data;
  if (type == CB_IMAGE) {
    // The picture as a PNG file: the image entry's, else the platform's.
    DzObject *image = getobject(CB_IMAGE);
    std::unique_ptr<DzObject> read;
    if (image == nullptr && entries == nullptr) {
      read.reset(platformimage(kind));
      image = read.get();
    }
    if (image == nullptr || !Dzclipboardimageservice->exportpng(image, data))
      return image != nullptr;
    vh.copystring(data.data(), (uint32_t)data.size());
    return true;
  }
  if (type == CB_OBJECTS)
    return false;
  if (!readplatform(kind, type, data)) {
    // the platform's styled text gives the other styled types
    std::string text, styles, out;
    if ((type != CB_HTML && type != CB_RTF && type != CB_UNICODE) ||
        !readplatform(kind, CB_STYLED, styles) ||
        !readplatform(kind, CB_TEXT, text))
      return false;
    // The ring serves this one conversion and is freed whether or not it succeeds. The last
    // argument is false because the text was read as CB_TEXT, not as UTF-16.
    DzRing *ring = Dzclipboardtextservice->importstyled(text, styles, false);
    if (ring == nullptr)
      return false;
    bool ok = Dzclipboardtextservice->totext(ring, type, out);
    Dzclipboardtextservice->freering(ring);
    if (!ok)
      return false;
    data = std::move(out);
  }
  vh.copystring(data.data(), (uint32_t)data.size());
  return true;
}

void DzClipboard::setdata(uint16_t type, DzValueHolder &vh) {
  // Clearing comes before the type is looked at, so CB_NONE, CB_OBJECTS and data that make no
  // picture all leave the clipboard empty.
  clear();
  if (type == CB_NONE || type == CB_OBJECTS)
    return;
  std::string text = util_holder_text(vh);
  if (type == CB_IMAGE) {
    // The text is an image file: a new image holds its picture.
    DzObject *image = Dzclipboardimageservice->makeimage(
        DzSlice(text.data(), (uint32_t)text.size()));
    if (image != nullptr) {
      image->setparent(Dzdefaultstack);
      addimage(image);
    }
    return;
  }
  if (type == CB_FILES) {
    addfiles(std::move(text));
    return;
  }
  addtext(std::move(text));
  // The entry's type is CB_TEXT for all texts; format remembers what the text was set as. HTML set
  // here is therefore returned unchanged when HTML is asked for, and converted for other types.
  // Any type but these three counts as plain text.
  if (entries != nullptr && entries->type == CB_TEXT)
    entries->format = type == CB_HTML || type == CB_RTF || type == CB_UNICODE
                          ? type
                          : (uint16_t)CB_TEXT;
}

// ---- Reset ---------------------------------------------------------------

void edit_reset() {
  // The reset uses clearentries and not clear, so it touches neither the undo list nor the
  // display's selection.
  bool oldlock = Dzlockmessages;
  Dzlockmessages = true;
  Dzclipboarddata.clearentries();
  Dzdragdata.clearentries();
  Dzlockmessages = oldlock;
  Dzclipboardservice.install(&clipboardservice);
}
