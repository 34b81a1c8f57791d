// The printer: the engine's one print job at a time and the print
// settings that scripts read and set (printMargins, printScale ...). It
// lays cards out on pages (rows or columns first, with margins, gutters
// and a scale, or fitted into a rectangle), prints each card by recording
// what it draws and playing that into a page of a PDF document, and when
// the job closes hands the document on standard input to the shell
// command in printCommand, or to lp where CUPS is installed. A command
// that only copies it into a file ("cat > file") gets the file written
// directly.
#ifndef DZ_GRAPHICS_PRINTER_H
#define DZ_GRAPHICS_PRINTER_H

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "graphics/recordingcontext.h"
#include "platform/globaltable.h"

class DzObject;
class DzPdfDocument;
class DzValueHolder;

class DzPrinter {
public:
  DzPrinter();
  ~DzPrinter();
  DzPrinter(const DzPrinter &) = delete;
  DzPrinter &operator=(const DzPrinter &) = delete;

  // The default settings (and no fit rectangle).
  void reset();
  // Opens a job, or one level deeper in the open one: true when open.
  bool open();
  // One level up; at the outermost (or forced) the pages are written and
  // sent. False with the reason in the result when that fails, and
  // without a job.
  bool close(bool force);
  // Ends the job's set-up with the message in the result; false.
  bool fail(const char *message);
  // Places a card of that rectangle (x, y the part's corner) on the pages.
  void placecard(const DzRect &cardrect);
  // Prints the card: it draws itself into a recording that is played into
  // the page. False when no job is open.
  bool printcard(DzObject *card, const DzRect &cardrect);
  // The same for whatever draw draws over the rectangle.
  bool printdrawing(const DzRect &cardrect,
                    const std::function<void(DzDrawContext &)> &draw);
  void newpage();
  // The next card goes into the destination, scaled to its width.
  void setfitrect(const DzRect &cardrect, const DzRect &dest);
  bool getcardborders() const { return cardborders; }
  uint16_t getdepth() const { return colors ? 32 : 1; }
  void rotatepaper() { std::swap(paperwidth, paperheight); }

  // The print properties (79-93); false after error 438 with the text.
  bool getprop(uint16_t which, DzValueHolder &vh);
  bool setprop(uint16_t which, DzSlice text);

  // Where the last card went on its page (left, top, right, bottom) and
  // the job's page count, for tests.
  struct Placed {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
  };
  Placed lastplaced() const;
  uint16_t pages() const { return pagecount; }
  int32_t opencount() const { return opened; }

private:
  // One placed card (its page drawing) or a page break.
  struct Entry {
    bool pagebreak = false;
    std::string content;
    Placed rect;
    DzRect card;
    bool border = false;  // printCardBorders when it was printed
  };
  // Writes the document and sends it; false with the reason.
  bool render();
  bool send(const std::string &pdf);

  int32_t opened = 0;
  bool session = false;  // a job is set up
  std::unique_ptr<DzPdfDocument> document;
  std::vector<Entry> entries;
  bool cardborders = false, colors = true, rowsfirst = true, rotated = false;
  bool fitmode = false;
  double scale = 1;
  double nextx = 0, nexty = 0;
  uint16_t lastwidth = 0, lastheight = 0;
  uint16_t paperwidth = 612, paperheight = 792;
  uint16_t margintop = 72, marginbottom = 72, marginleft = 72, marginright = 72;
  uint16_t largest = 0;
  uint16_t gutterh = 36, gutterv = 36;
  uint16_t pagecount = 0;
  uint32_t textflags = 0x200;
  std::string textfont;
  uint16_t textsize = 14, textheight = 18, textstyle = 0x55;
  std::string command;  // printCommand: the shell command the job goes to
  DzRecordingDevice device;
};

// Dzprinter: the printer, made when first asked for.
#define DZ_PRINTER_GLOBALS(V, O, K)                                            \
  O(DzPrinter *, Dzprinter, nullptr, dz_delete)
DZ_GLOBALS_DECLARE(printer, DZ_PRINTER_GLOBALS)

DzPrinter &printer_get();
// Registers the printer's globals and installs it as the engine's printer.
void printer_install();

#endif
