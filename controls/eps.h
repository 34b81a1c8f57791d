// The EPS object: a control that carries an Encapsulated PostScript
// program and shows it scaled into its rect, with its bounding box, its
// scales and rotation, and the offsets of its pages.
//
// The class, its header scan, fitting, import, events and stack-file
// record are in controls/eps.cpp, its property rows in
// controls/epsprops.cpp, its drawing (the picture rendered by Ghostscript,
// run as a program) in controls/epsrender.cpp.
#ifndef DZ_CONTROLS_EPS_H
#define DZ_CONTROLS_EPS_H

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "objects/control.h"
#include "platform/globaltable.h"

class DzPropLink;

class DzEPS : public DzControl {
public:
  // The room kept round the picture for the focus border.
  enum : int16_t { FOCUS_WIDTH = 2 };
  // The EPS object's bits of the flags word (saved).
  enum : uint32_t {
    F_RETAIN_IMAGE = 0x4000,
    F_RETAIN_POSTSCRIPT = 0x8000,
    F_SCALE_INDEPENDENTLY = 0x10000,
  };

  DzEPS();
  DzEPS(const DzEPS &src);
  ~DzEPS() override;
  DzEPS &operator=(const DzEPS &) = delete;

  uint16_t gettype() const override;
  const char *gettypestring() const override;
  bool mousedown(uint16_t which) override;
  bool mouseup(uint16_t which) override;
  void draw(DzDrawContext *dc, const DzRect &dirty) override;
  DzControl *clone(bool attach, uint16_t placement) override;
  DzIOStatus loadrecord(DzStream *stream, const char *version) override;
  DzIOStatus saverecord(DzStream *stream) override;

  // Makes the object from the bytes of a PostScript file: its text, its
  // name (the path after its last "/"), its box and pages, and a rect of
  // the picture's size.
  void import(const std::string &path, const std::string &bytes);
  // Reads the header comments into the box and the page table.
  void scanheader();
  // Fits the box into the inner rect.
  void computescale();
  // The rect inside the border and the focus room.
  DzRect innerrect() const;
  // Sets the text (replacing the old) and its stored size.
  void settext(const char *bytes, size_t n, uint32_t storedsize);
  // The text up to its first NUL.
  const char *gettext() const { return postscript.c_str(); }

  // Pixels to points of the display.
  static double xpp();
  static double ypp();

  uint32_t size = 0;
  std::string postscript;  // the program (may hold NULs)
  std::string prolog;
  double xscale = 0.5;
  double yscale = 0.5;
  int16_t angle = 0;
  int16_t xoffset = 0;
  int16_t yoffset = 0;
  uint16_t xextent = 612;
  uint16_t yextent = 792;
  uint16_t currentpage = 1;
  std::vector<uint32_t> pageoffsets;
  std::unique_ptr<DzControl> preview;  // kept with the record, never drawn

private:
  friend struct DzEPSProps;
  // ---- The rendered picture (controls/epsrender.cpp) ----
  // Renders the page shown into R's size; false (and the reason in
  // renderfault) when Ghostscript is missing or fails.
  bool render(const DzRect &r);
  void drawcross(DzDrawContext *dc, const DzRect &r);
  std::unique_ptr<DzControl> picture;  // an image of the rendered page
  std::string renderedkey;             // what the picture shows
};

// The kind's property rows (controls/epsprops.cpp).
const DzPropLink *eps_proplink();

// The reason the last picture could not be made, empty when it was.
const std::string &eps_renderfault();

// The rendering's table holds only file-private rows (the last fault).
DZ_GLOBALS_DECLARE(epsrender, DZ_GLOBALS_NONE)

#endif
