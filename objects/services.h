// The services the object base and the engine-wide properties use and the
// stack, menu and editing modules provide. Each is an interface class whose
// base is inert (what it answers without the providing module is said
// above each operation) and one slot that holds the installed instance
// (platform/service.h). A provider derives from the class and installs its
// instance from its reset function.
#ifndef DZ_OBJECTS_SERVICES_H
#define DZ_OBJECTS_SERVICES_H

#include <cstdint>
#include <string>

#include "interpreter/types.h"
#include "platform/service.h"

class DzObject;
class DzStack;
class DzValueHolder;
struct DzDrawable;
struct DzColor;
struct DzFont;

// ---- Stacks: their windows, cards, tools and ids ----------------------------
class DzStackService {
public:
  // The stack as an object; none in the base.
  virtual DzObject *asobject(DzStack *stack) { return nullptr; }
  // The tool that applies to the object in its stack (1 browse); the
  // base gives Dztool.
  virtual uint16_t gettool(DzStack *stack, DzObject *obj);
  // A new object id of the stack; 0 (the base) gives out none.
  virtual uint32_t newid(DzStack *stack) { return 0; }
  // The window of the stack, none while it is closed (and in the base).
  virtual DzDrawable *getwindow(DzStack *stack) { return nullptr; }
  // What the stack's long id quotes (DzStack::getlonglabel); none in the
  // base.
  virtual const char *getlonglabel(DzStack *stack) { return nullptr; }
  // The stack's current card; none in the base.
  virtual DzObject *getcurrentcard(DzStack *stack) { return nullptr; }
  virtual void resetcursor(DzStack *stack, bool force) {}
  // The remembered cards into the holder, which the caller emptied: long
  // ids (272) or short names (273). The base remembers none.
  virtual void recentcards(uint16_t which, DzValueHolder &ep) {}
  // The stack of that name (defaultStack, traceStack); the base asks the
  // root object's search.
  virtual DzStack *findstack(DzSlice name);
};
extern DzService<DzStackService> Dzstackservice;

// ---- Stacks of other programs: the HyperCard importer ----------------------
struct DzStream;
class DzStackImportService {
public:
  enum : int { SI_NOT_MINE = 0, SI_DONE = 1, SI_FAILED = 2 };
  // Whether the stream, read from its start, holds a stack the importer
  // converts; the stream is put back at its start. False in the base.
  virtual bool recognises(DzStream *stream) { return false; }
  // Converts the file the stream holds (from its start; path, which may be
  // none, names it) into a new main stack, placed among the main stacks:
  // SI_DONE with the stack; SI_NOT_MINE for a file the importer does not
  // know (and in the base); SI_FAILED for one it knows but cannot read,
  // the reasons in hcImportStat.
  virtual int importstack(const char *path, DzStream *stream, DzStack *&stack) {
    return SI_NOT_MINE;
  }
};
extern DzService<DzStackImportService> Dzstackimportservice;

// ---- Menus: accelerators and open popup menus -------------------------------
class DzMenuService {
public:
  // The open stacks' menu accelerators; true when one matched.
  virtual bool doaccelerator(uint32_t key) { return false; }
  // Popup menu keys and mouse events of an object whose menu is open
  // (event 0 move with x, y; 1 press and 2 release with the button):
  // true when the menu took them.
  virtual bool menukey(DzObject *obj, const char *string, uint32_t key) {
    return false;
  }
  virtual bool menumouse(DzObject *obj, int event, int32_t a, int32_t b) {
    return false;
  }
  // Closes the menu stack of the object's popup menu.
  virtual void closemenu(DzObject *obj, bool kfocus, bool disarm) {}
  // While a button's menu is open it takes the pointer and the keys of
  // every window (event 0 a move to a, b in the window; 1 a press and 2 a
  // release of button a; 3 and 4 the press and release of a double
  // click): true when the menu took them.
  virtual bool windowmouse(DzDrawable *window, int event, int32_t a,
                           int32_t b) {
    return false;
  }
  virtual bool windowkey(DzDrawable *window, bool down, const char *string,
                         uint32_t key) {
    return false;
  }
  // The open menu stack whose window it is; none.
  virtual DzStack *findmenuwindow(DzDrawable *window) { return nullptr; }
  // A key typed with the option key that the stack did not take: the menu
  // button of the stack whose mnemonic it is opens its menu; true then.
  virtual bool mnemonic(DzStack *stack, const char *string, uint32_t key) {
    return false;
  }
};
extern DzService<DzMenuService> Dzmenuservice;

// ---- Drawing: what the object base draws itself -----------------------------
class DzDrawService {
public:
  // Fills the window's area in the colour and writes the text in black at
  // x on the baseline (the tooltip's picture). Nothing without a drawing
  // layer.
  virtual void drawlabel(DzDrawable *window, const DzRect &area,
                         const DzColor &back, const char *text, DzFont *font,
                         int16_t x, int16_t baseline) {}
};
extern DzService<DzDrawService> Dzdrawservice;

// ---- Images: the spline rescaler behind the display's scaleimage -------------
class DzDisplay;
struct DzBitmap;
class DzImageScaleService {
public:
  // The body of DzDisplay::scaleimage (its arguments, the display first):
  // shows an image's pixmaps at a new size, made from the unscaled ones it
  // keeps aside. The base does nothing (no image layer).
  virtual void scaleimage(DzDisplay &display, DzDrawable *&imagepixmap,
                          DzDrawable *&maskpixmap, uint16_t width,
                          uint16_t height, DzDrawable *&basemaskpixmap,
                          DzDrawable *&baseimagepixmap, uint16_t pixelwidth,
                          uint16_t pixelheight, DzBitmap *&maskbitmap,
                          DzBitmap *&alphabitmap, DzBitmap *&basealphabitmap,
                          bool best) {}
};
extern DzService<DzImageScaleService> Dzimagescaleservice;

// ---- Images: their pixels for snapshots, import and export -------------------
class DzImageService {
public:
  // Takes 32-bit pixels (premultiplied words, rows top first) as the new
  // picture of an image; false in the base.
  virtual bool setpixels(DzObject *image, const DzBitmap *pixels) {
    return false;
  }
  // The picture an image shows written as a file of the format (4 GIF, 5
  // JPEG, 7 PNG, any other PPM), and when mask is given its mask as PBM;
  // false (nothing written) on failure and in the base.
  virtual bool exportimage(DzObject *image, uint16_t format, std::string &out,
                           std::string *mask) {
    return false;
  }
  // An image file (and a PBM mask file, or empty) as the new picture of an
  // image; false when it is no image, and in the base.
  virtual bool importimage(DzObject *image, DzSlice data, DzSlice mask) {
    return false;
  }
  // A new image (not attached; the caller owns it) of the object drawn over
  // the area (its rect cut to r) as its window shows it; none for a stack,
  // an empty area, and in the base.
  virtual DzObject *snapshot(DzObject *object, const DzRect &r) {
    return nullptr;
  }
  // The editing commands on an image's whole picture, or (image none) on
  // the paint selection when an image holds one: flip (1 left to right, 2
  // top to bottom), rotate counter-clockwise by 1-359 degrees, crop or
  // extend to a rect of the card. False when nothing was done, and in the
  // base.
  virtual bool flip(DzObject *image, uint16_t direction) { return false; }
  virtual bool rotate(DzObject *image, int32_t degrees) { return false; }
  virtual bool crop(DzObject *image, const DzRect &r) { return false; }
  // Whether a stack in use holds an image of the id (a paint pattern or
  // brush shape); false in the base.
  virtual bool hasimage(uint32_t id) { return false; }
};
extern DzService<DzImageService> Dzimageservice;

// ---- Field text: ranges, selection, find and sort ---------------------------
class DzCard;
class DzExpression;
class DzFieldTextService {
public:
  // Replaces [start, end) of the object's text on the card by the text, the
  // styles of the text around kept; false (nothing done) when the object's
  // text is not kept by ranges (the base).
  virtual bool replacerange(DzObject *obj, uint32_t parid, uint32_t start,
                            uint32_t end, DzSlice text) {
    return false;
  }
  // The text of lines first to last (from 1) of the object's text on the
  // card into the holder, the lines that do not exist empty; false when
  // the object's text is not kept by lines (the base).
  virtual bool getlines(DzObject *obj, uint32_t parid, uint32_t first,
                        uint32_t last, DzValueHolder &ep) {
    return false;
  }
  // The offsets of lines first to last (from 1) of the object's text on the
  // card, from the start of the first to the end of the last without its
  // line break (first 0: the whole text), found without joining the text;
  // false when there is no line first, the object cannot tell the offsets
  // without joining its text, or its text is not kept by lines (the base).
  virtual bool linerange(DzObject *obj, uint32_t parid, uint32_t first,
                         uint32_t last, uint32_t &start, uint32_t &end) {
    return false;
  }
  // The number of lines of the object's text on the card, as counting the
  // lines of its whole text would give, found without joining the text;
  // false when its text is not kept by lines (the base).
  virtual bool countlines(DzObject *obj, uint32_t parid, uint32_t &count) {
    return false;
  }
  // Text attribute `which` of [start, end) of the object's text: 1 done, 0
  // the object has no such attributes (the base), -1 failed with the error
  // recorded.
  virtual int getrangeprop(DzObject *obj, uint32_t parid, uint16_t which,
                           uint32_t start, uint32_t end, DzValueHolder &ep,
                           bool effective) {
    return 0;
  }
  virtual int setrangeprop(DzObject *obj, uint32_t parid, uint16_t which,
                           uint32_t start, uint32_t end, DzValueHolder &ep) {
    return 0;
  }
  // Selects [start, end) of the object's text (start = end: the caret);
  // false when it holds no text selection (the base).
  virtual bool selectrange(DzObject *obj, uint32_t start, uint32_t end) {
    return false;
  }
  // The copy or cut command on [start, end) of the object's text on the
  // card: the range goes to the clipboard (and out of the text); false
  // when the object holds no text ranges (the base).
  virtual bool copyrange(DzObject *obj, uint32_t parid, uint32_t start,
                         uint32_t end, bool cut) {
    return false;
  }
  // The copy or cut command without targets: the selection of the active
  // field (the one with the focus, or that a script selected in) goes to
  // the clipboard (and out of its text); false when there is none (the
  // base).
  virtual bool copyselection(bool cut) { return false; }
  // Drops the text selection (select empty).
  virtual void unselect() {}
  // A selection, found-text or click description (code: the function's,
  // F_SELECTEDCHUNK ...) of the object, or without one of the active
  // field, into the holder; false when the provider knows no such function
  // (the base), the holder left alone.
  virtual bool describe(uint16_t code, DzObject *obj, DzValueHolder &ep) {
    return false;
  }
  // The field a chunk function names (selectedText, foundChunk ...: the
  // active field, the field of the found text); none in the base.
  virtual DzObject *functionobject(uint16_t code) { return nullptr; }
  // The range of that field's text a range function names (the selection,
  // the found text, their whole lines for selectedLine and foundLine);
  // false when it names none (the base).
  virtual bool functionrange(uint16_t code, uint32_t &start, uint32_t &end) {
    return false;
  }
  // A walk over the cards for find begins: the lookups of each field's
  // card text go on from where the last one ended.
  virtual void beginsearch() {}
  // Whether the text occurs in a field of the card (only in that field
  // when one is given) by the find mode; with record the match is kept as
  // the found text, searched on after the last one found on that card.
  virtual bool findincard(DzCard *card, int mode, DzSlice text, DzObject *field,
                          bool casesensitive, bool record) {
    return false;
  }
  // Forgets the found text (its box goes).
  virtual void clearfound() {}
  // Scrolls the found text into view once its card is shown.
  virtual void showfound() {}
  // Sorts the lines (or items) of the object's text on the card by the
  // sort command's unit, direction, kind and key; false when the object
  // does not sort itself (the base).
  virtual bool sort(DzObject *obj, uint32_t parid, DzValueHolder &ep, int unit,
                    int direction, int kind, DzExpression *key) {
    return false;
  }
};
extern DzService<DzFieldTextService> Dzfieldtextservice;

// ---- Field events the core hands on ------------------------------------------
// Text dragged over and dropped on fields, and the text caret's blink. The
// base knows no fields: nothing takes a drop and no caret blinks.
class DzFieldEventService {
public:
  // Data is dragged into the control and no handler took "dragEnter": true
  // when the control takes the dragged data (a field whose text is not
  // locked, the data text), which then shows where it would go.
  virtual bool dragenter(DzObject *control) { return false; }
  // The drag left the control: a field that took it hides its drop caret.
  virtual void dragleave(DzObject *control) {}
  // At the drop, no handler having taken "dragEnd": whether the source is
  // a field whose selected text is being dragged, so that it may move.
  virtual bool dragmovable(DzObject *source) { return false; }
  // The drop point in the target: false when it is no field that took
  // the drag, else its text offset under the pointer.
  virtual bool droppoint(DzObject *target, uint32_t &offset) { return false; }
  // Deletes the selected text of the field the text was dragged from.
  virtual void deletedragged(DzObject *source) {}
  // Drops the dragged text into the field at the offset: pasted there with
  // its styles, and selected.
  virtual void droptext(DzObject *target, uint32_t offset) {}
  // Called by the wait of a display that shows real windows: the caret
  // shows or hides when its blink is due. Answers when the next blink is
  // due (in sys_time seconds), negative when no caret blinks. The blink is
  // no pending message, so it never keeps the engine running.
  virtual double blink(double now) { return -1.0; }
  // An input method's composition in the field that has the keyboard
  // focus: the text being composed (UTF-8) shown marked in place of what
  // it showed before, the caret before its character `caret`; an empty
  // text ends the composition and takes it away. False without a focused
  // field that takes typing.
  virtual bool compose(DzSlice utf8, uint32_t caret) { return false; }
};
extern DzService<DzFieldEventService> Dzfieldeventservice;

#endif
