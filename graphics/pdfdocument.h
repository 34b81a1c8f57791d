// A PDF document being written: the printed pages of a print job. Pages
// are content streams in points with the origin at the paper's bottom
// left; the document keeps one resource dictionary for all of them, with
// the fonts (TrueType, embedded as subsets holding the glyphs used, text
// kept as text with a map back to Unicode; each size of a face shows its
// characters through one-byte codes, each as wide as the engine's pen
// moves for it, so that a line of text is one plain string) and the images
// (zlib-compressed image objects, with a soft mask where they are
// transparent).
#ifndef DZ_GRAPHICS_PDFDOCUMENT_H
#define DZ_GRAPHICS_PDFDOCUMENT_H

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct DzFont;

class DzPdfDocument {
public:
  DzPdfDocument();
  ~DzPdfDocument();
  DzPdfDocument(const DzPdfDocument &) = delete;
  DzPdfDocument &operator=(const DzPdfDocument &) = delete;

  // The text drawing operators of a line of text in the font (8-bit Mac OS
  // Roman text, or UTF-16 in a Unicode font) at the size of the font with
  // its left end at x on the baseline y of the current space (y down),
  // each character placed where the engine's pen puts it. False when the
  // font has no face to embed (nothing is written then).
  bool showtext(std::string &content, DzFont *font, double x, double y,
                const char *text, uint32_t length);

  // The resource name ("/Im3") of a new image of width x height pixels of
  // 32-bit premultiplied ARGB (stride in bytes). With coverage (one byte
  // per pixel, rows of width bytes) the image gets a soft mask of it;
  // otherwise pixels that are not opaque make one of their alpha. With
  // blackandwhite the colours become a one-bit picture. Empty when memory
  // is missing.
  std::string image(const uint32_t *pixels, int32_t width, int32_t height,
                    int32_t stride, const uint8_t *coverage,
                    bool blackandwhite);

  // The resource name of a graphics state with that fill and stroke
  // opacity (0-255).
  std::string opacity(uint8_t alpha);

  // Appends a page of the paper's size in points with its content (taken
  // over: content is left empty).
  void addpage(double width, double height, std::string &content);
  size_t pagecount() const { return pages.size(); }

  // The whole file; false when memory is missing or nothing was printed.
  bool write(std::string &out);

  // Numbers in content streams: at most three decimals, no trailing zeros.
  static void number(std::string &s, double v);
  // The same written at p, which has room for NUMBERROOM bytes; answers
  // the end of what was written.
  static constexpr size_t NUMBERROOM = 32;
  static char *number(char *p, double v);

private:
  struct Face;
  struct Font;
  struct Deflater;
  struct Page {
    double width, height;
    std::string stream;  // the content's stream object, made when added
  };
  // A new object number, its body given later.
  uint32_t reserve();
  void setobject(uint32_t n, const std::string &body);
  // A stream object with the dictionary entries given; compressed with
  // zlib when that is worth it and can be had.
  void setstream(uint32_t n, const std::string &dictionary,
                 const std::string &data);
  // The same body made into s.
  void makestream(const std::string &dictionary, const std::string &data,
                  std::string &s);
  Font *fontof(DzFont *font);
  // The code of a character in the font, given on first use, and in part
  // the number of the font's part that has it.
  uint8_t codeof(Font &f, DzFont *font, uint32_t cp, uint32_t &part);
  void writeface(Face &face);
  void writefont(Font &f, uint32_t encoding);

  std::vector<std::string> objects;  // bodies by number - 1
  // in the order first used (a document has few)
  std::vector<std::unique_ptr<Face>> faces;
  std::vector<std::unique_ptr<Font>> fonts;
  Font *lastfont = nullptr;  // the last one asked for
  uint32_t partcount = 0;    // fonts of the resources, named /F1 on
  std::map<uint8_t, std::string> states;  // opacity -> name
  std::string xobjects;                   // entries of the resources
  uint32_t imagecount = 0;
  std::vector<Page> pages;
  std::unique_ptr<Deflater> deflater;
};

#endif
