// The reader of HyperCard stack files: it recognises the container (a
// plain data fork, a MacBinary file or BinHex 4.0 text), walks the blocks
// of the stack and keeps what the conversion into a stack needs: cards and
// backgrounds with their buttons, fields and per-card contents, the
// pictures (decoded), the font and style tables, the card order, the stack
// script and card size. Numbers in the file are big-endian.
//
// The reader uses no part of the engine: every problem it meets becomes a
// line of its status text, which the import shows as hcImportStat.
#ifndef DZ_IMPORT_HYPERCARD_HCSTACK_H
#define DZ_IMPORT_HYPERCARD_HCSTACK_H

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "import/hypercard/hcbitmap.h"

struct DzResource;

// Text of one part (a field's text with its style runs, a button's label
// or hilite) on one card, or in the background for every card.
struct DzHcContents {
  uint16_t partid = 0;
  bool cardpart = false;  // the part is the card's own, not its background's
  uint32_t cardid = 0;    // 0: stored in the background
  std::string text;       // line feeds for carriage returns
  // Style runs: offset into the text and style number, in order.
  std::vector<std::pair<uint16_t, uint16_t>> runs;
};

enum : uint8_t { HC_BUTTON = 1, HC_FIELD = 2 };

// A button or a field.
struct DzHcPart {
  uint8_t type = 0;  // HC_BUTTON or HC_FIELD
  uint16_t id = 0;
  int16_t left = 0, top = 0;
  uint16_t width = 0, height = 0;
  // Byte 5 of the record in the high half, byte 14 in the low half.
  uint16_t flags = 0;
  uint8_t style = 0;
  uint16_t titlewidth = 0;  // buttons
  int16_t iconid = 0;       // buttons; a popup's chosen line
  int16_t textalign = 0;    // 1 centre, -1 right, else left
  uint16_t fontid = 0;
  uint16_t textsize = 0;
  uint16_t textstyle = 0;  // as stored: bold 0x100 ... group 0x8000
  uint16_t lineheight = 0;
  std::string name;
  std::string script;  // converted
};

// A card or a background: its parts in order and the contents it stores.
struct DzHcLayer {
  uint32_t id = 0;
  uint32_t bitmapid = 0;      // 0: no picture
  uint32_t backgroundid = 0;  // cards
  uint8_t flags = 0;  // 0x08 dontSearch, 0x20 picture hidden, 0x40 cantDelete
  std::string name;
  std::string script;
  std::vector<DzHcPart> parts;
  std::vector<DzHcContents> contents;
};

// A card or background picture: the picture and its mask, each in its
// rect (left rounded down to a multiple of 32, width a multiple of 32).
struct DzHcBitmap {
  uint32_t id = 0;
  int16_t left = 0, top = 0;
  uint16_t width = 0, height = 0;
  int16_t maskleft = 0, masktop = 0;
  uint16_t maskwidth = 0, maskheight = 0;
  bool haspicture = false;
  bool hasmask = false;
  DzHcLayer1 picture;
  DzHcLayer1 mask;
};

// An icon or cursor of the stack's resource fork: a one-bit picture (and
// a cursor's mask) placed on a grid of its own.
struct DzHcResourceImage {
  int16_t id = 0;
  std::string name;
  int16_t left = 0, top = 0;
  DzHcLayer1 picture;
  DzHcLayer1 mask;  // cursors
  int16_t xhot = 1, yhot = 1;
};

// A sampled sound of the stack's resource fork: signed 8-bit samples, one
// channel.
struct DzHcSound {
  int16_t id = 0;
  std::string name;
  uint16_t rate = 0;
  std::string samples;
};

struct DzHcStyle {
  uint16_t number = 0;
  uint16_t fontid = 65535;  // 65535: no font
  uint16_t size = 65535;    // 65535: no size
  uint16_t style = 65535;   // as stored; 65535: none
};

// A card in the stack's order, with its mark.
struct DzHcCardRef {
  uint32_t id = 0;
  bool marked = false;
};

// The largest picture a bitmap block may ask for, each way: a picture is
// as large as a card, and no card is larger than this.
enum : uint16_t { HC_MAX_PICTURE = 2048 };

class DzHcStack {
public:
  // Results of read: done, a file that is no HyperCard stack at all, a
  // HyperCard stack that could not be read (its reasons in the status).
  enum Result { HC_DONE = 0, HC_NOT_STACK = 1, HC_FAILED = 2 };

  // Reads the file data[0..size) (not kept). The name is the file's name
  // (BinHex and MacBinary files name the stack themselves).
  Result read(const uint8_t *data, size_t size, const std::string &filename);

  // The font name of a font id, or none (empty) when the table lacks it.
  std::string fontname(uint16_t fontid) const;
  // Reads the icons, cursors and sounds of the stack's resource fork (the
  // bytes of the fork). With report, every other resource (and a sound
  // that is not 8-bit samples) adds a "Not converting" line to the
  // status. A fork that does not read as one adds a line.
  void readresources(const uint8_t *fork, size_t size, bool report);
  // A style of the style table: the font name (empty for none), the size
  // (65535 for none) and the stored style word (65535 for none); a style
  // number not in the table gives none of them.
  void getstyle(uint16_t number, std::string &font, uint16_t &size,
                uint16_t &style) const;

  std::string name;      // the file name, or the name its container gives
  bool wrapped = false;  // MacBinary or BinHex, which carry their own fork
  uint16_t cardwidth = 512, cardheight = 342;
  std::string script;  // the stack's script, converted
  int format = 2;      // 1: the older block layout, 2: the newer
  uint32_t maxid = 0;  // the highest id of a card, background or picture
  std::vector<DzHcLayer> cards;
  std::vector<DzHcLayer> backgrounds;
  std::vector<DzHcBitmap> bitmaps;
  std::vector<std::pair<uint16_t, std::string>> fonts;
  std::vector<DzHcStyle> styles;
  // The card order from the page blocks; cardorder is false when the file
  // has none (every card is then taken in the order read).
  std::vector<DzHcCardRef> order;
  bool cardorder = false;
  // The stack's own icons and cursors (ICON and CURS resources).
  std::vector<DzHcResourceImage> icons;
  std::vector<DzHcResourceImage> cursors;
  std::vector<DzHcSound> sounds;  // "snd " resources
  // Problems met, one a line.
  std::string status;

private:
  struct Page {
    uint32_t id;
    size_t offset, length;  // into the data fork
  };
  bool walk(const uint8_t *fork, size_t size, bool strict);
  bool readstak(const uint8_t *b, size_t n);
  bool readlayer(const uint8_t *b, size_t n, bool card);
  bool readparts(const uint8_t *b, size_t n, size_t &o, uint32_t count,
                 DzHcLayer &layer, bool card);
  void readcontents(const uint8_t *b, size_t n, size_t o, uint32_t count,
                    DzHcLayer &layer, bool card);
  bool readbitmap(const uint8_t *b, size_t n);
  void readfonts(const uint8_t *b, size_t n);
  void readstyles(const uint8_t *b, size_t n);
  bool makeorder(const uint8_t *fork);
  void completeorder();
  bool noteid(uint32_t id, const char *kind);
  bool readsound(const DzResource &r);
  void addline(const std::string &line);

  // The style and font tables by number, made on first use.
  mutable std::map<uint16_t, const DzHcStyle *> styleindex;
  mutable std::map<uint16_t, const std::string *> fontindex;
  // Bytes the decoded pictures may still take: 64 per byte of the file,
  // at least 64 MB.
  size_t picturebudget = 0;
  std::vector<Page> pages;
  size_t listoffset = 0, listlength = 0;
  bool haslist = false;
  uint16_t pageentrysize = 0;
};

// Whether the file (or its first few kilobytes) is a HyperCard stack in a
// container the reader knows: a plain stack, MacBinary or BinHex.
bool hc_recognise(const uint8_t *data, size_t size);
// A copy with each carriage return made a line feed.
std::string hc_convertlines(const char *text, size_t length);
// A script's text as the engine writes it: carriage returns as line feeds,
// and the characters of not-equal, less-or-equal, greater-or-equal and
// the line continuation as "<>", "<=", ">=" and "\".
std::string hc_convertscript(const char *text, size_t length);
// The engine text style of a stored style word: 85 plain; 87 bold; 0x100
// italic, 0x1000 underline, 0x4000 group (link) ORed in. 65535 gives 85.
uint16_t hc_convertstyle(uint16_t word);

#endif
