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

// ---- Images: snapshots, the paint selection and the images in use ----------
// An image's own picture the image offers itself (objects/imageowner.h).
class DzImageService {
public:
  // A new image (not attached; the caller owns it) of the object drawn over
  // the area (its rect cut to r) as its window shows it; none for a stack,
  // an empty area, and in the base.
  virtual DzObject *snapshot(DzObject *object, const DzRect &r) {
    return nullptr;
  }
  // The editing commands on the paint selection when an image holds one:
  // flip (1 left to right, 2 top to bottom), rotate counter-clockwise by
  // 1-359 degrees, crop or extend to a rect of the card. False when
  // nothing was done, and in the base.
  virtual bool flip(uint16_t direction) { return false; }
  virtual bool rotate(int32_t degrees) { return false; }
  virtual bool crop(const DzRect &r) { return false; }
  // Whether a stack in use holds an image of the id (a paint pattern or
  // brush shape); false in the base.
  virtual bool hasimage(uint32_t id) { return false; }
};
extern DzService<DzImageService> Dzimageservice;

// ---- Field text: the selection, find and the caret --------------------------
// What the text layer offers beyond one field's own text (which the field
// offers itself, objects/textowner.h): the active field's selection, the
// found text, find over a card's fields, the caret's blink and an input
// method's composition. The base knows no fields.
class DzCard;
class DzFieldTextService {
public:
  // The copy or cut command without targets: the selection of the active
  // field (the one with the focus, or that a script selected in) goes to
  // the clipboard (and out of its text); false when there is none (the
  // base).
  virtual bool copyselection(bool cut) { return false; }
  // The delete command without targets: the selection of the active field
  // leaves its text (the clipboard untouched); false when no field is
  // active (the base).
  virtual bool deleteselection() { return false; }
  // Drops the text selection (select empty).
  virtual void unselect() {}
  // A selection, found-text or click description (code: the function's,
  // F_SELECTEDCHUNK ...) of the active field into the holder; false when
  // the provider knows no such function (the base), the holder left alone.
  virtual bool describe(uint16_t code, DzValueHolder &ep) { return false; }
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
extern DzService<DzFieldTextService> Dzfieldtextservice;

#endif
