// The operations of the drawing-context interface (objects/drawcontext.h)
// that each context of the drawing back end (the PDF page, the QuickDraw
// surface, the recording) does in its own way: the fill and line set-up,
// the shapes, text, pictures and pixels. A context names them all with
// DZ_DRAWCONTEXT_OPERATIONS in its class and defines each in its source;
// the lists after it also define what they name.
#ifndef DZ_GRAPHICS_DRAWOPERATIONS_H
#define DZ_GRAPHICS_DRAWOPERATIONS_H

#define DZ_DRAWCONTEXT_OPERATIONS                                              \
  void setfillstyle(uint16_t style, DzDrawable *pattern, int16_t x, int16_t y) \
      override;                                                                \
  void getfillstyle(uint16_t &style, DzDrawable *&pattern, int16_t &x,         \
                    int16_t &y) override;                                      \
  void setlineatts(uint16_t width, uint16_t style, uint16_t cap,               \
                   uint16_t join) override;                                    \
  void drawline(int16_t x1, int16_t y1, int16_t x2, int16_t y2) override;      \
  void drawlines(const DzPoint *points, uint16_t count) override;              \
  void drawsegments(const DzSegment *segments, uint16_t count) override;       \
  void drawtext(int16_t x, int16_t y, const char *text, uint16_t length,       \
                DzFont *font, bool opaque) override;                           \
  void drawrect(const DzRect &rect) override;                                  \
  void fillrect(const DzRect &rect) override;                                  \
  void fillrects(const DzRect *rects, uint16_t count) override;                \
  void fillpolygon(const DzPoint *points, uint16_t count) override;            \
  void drawroundrect(const DzRect &rect, uint16_t corner) override;            \
  void fillroundrect(const DzRect &rect, uint16_t corner) override;            \
  void drawarc(const DzRect &rect, uint16_t start, uint16_t angle) override;   \
  void drawsector(const DzRect &rect, uint16_t start, uint16_t angle)          \
      override;                                                                \
  void fillarc(const DzRect &rect, uint16_t start, uint16_t angle) override;   \
  void drawpath(const DzPath *path) override;                                  \
  void fillpath(const DzPath *path) override;                                  \
  void drawpict(const uint8_t *picture, uint32_t size, const DzRect &dest,     \
                const DzRect &clip) override;                                  \
  void drawimage(DzBitmap *mask, DzBitmap *alpha, DzDrawable *maskpixmap,      \
                 DzDrawable *image, int16_t sx, int16_t sy, uint16_t width,    \
                 uint16_t height, int16_t dx, int16_t dy) override;            \
  void drawpixmap(DzDrawable *fullpixmap, DzDrawable *pixmap, int16_t sx,      \
                  int16_t sy, uint16_t width, uint16_t height, int16_t dx,     \
                  int16_t dy, uint16_t shownwidth, uint16_t shownheight,       \
                  uint16_t fullwidth, uint16_t fullheight) override;           \
  int32_t textwidth(DzFont *font, const char *text, uint16_t length) override; \
  void copypixmap(DzDrawable *pixmap, int16_t dx, int16_t dy, int16_t sx,      \
                  int16_t sy, uint16_t width, uint16_t height) override;

// The pen's state of a context that keeps it in its members clip, quality,
// ink, opacity and font (the PDF page and the recording).
#define DZ_DRAWCONTEXT_PEN_STATE                                               \
  void setclip(const DzRect &r) override { clip = r; }                         \
  const DzRect &getclip() override { return clip; }                            \
  void setquality(bool antialiased) override { quality = antialiased; }        \
  void setfunction(uint8_t i) override { ink = i; }                            \
  uint8_t getfunction() override { return ink; }                               \
  void setopacity(uint8_t o) override { opacity = o; }                         \
  uint8_t getopacity() override { return opacity; }                            \
  void setfont(const char *, uint16_t, uint16_t, DzFont *f) override {         \
    font = f;                                                                  \
  }

// The depth and colours of a context that draws for the device record in
// its member device.
#define DZ_DRAWCONTEXT_DEVICE_COLOURS                                          \
  uint16_t getdepth() override { return device.depth; }                        \
  const DzColor &getblack() override { return device.black; }                  \
  const DzColor &getwhite() override { return device.white; }                  \
  const DzColor &getgray() override { return device.gray; }                    \
  const DzColor &getbackground() override { return device.background; }

#endif
