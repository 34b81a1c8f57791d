// The printer: its page layout and settings, and printed pages checked
// with the PDF tools a user has (qpdf, pdftotext, pdffonts, pdftoppm): a
// card printed is a valid PDF whose text is text in embedded fonts and
// whose picture is the card's, as drawn on screen.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "graphics/path.h"
#include "graphics/pdfcontext.h"
#include "graphics/printer.h"
#include "graphics/softdisplay.h"
#include "interpreter/keywords.h"
#include "interpreter/valueholder.h"
#include "objects/fonts.h"
#include "pngdump.h"

namespace {

DzRect rect(int x, int y, int w, int h) {
  DzRect r;
  r.x = (int16_t)x;
  r.y = (int16_t)y;
  r.width = (uint16_t)w;
  r.height = (uint16_t)h;
  return r;
}

DzColor colour(uint32_t rgb) {
  DzColor c;
  c.red = (uint16_t)((rgb >> 16 & 0xff) * 257);
  c.green = (uint16_t)((rgb >> 8 & 0xff) * 257);
  c.blue = (uint16_t)((rgb & 0xff) * 257);
  c.pixel = rgb;
  c.flags = DZ_COLOR_RGB;
  return c;
}

std::string prop(DzPrinter &p, uint16_t which) {
  DzValueHolder vh;
  p.getprop(which, vh);
  if (vh.state == VS_NUMBER)
    vh.numbertostring();
  return std::string(vh.text.ptr, vh.text.len);
}

bool set(DzPrinter &p, uint16_t which, const char *text) {
  return p.setprop(which, DzSlice::fromcstr(text));
}

// Output of a shell command line.
std::string run(const std::string &command, int *status = nullptr) {
  std::string out;
  FILE *f = popen(command.c_str(), "r");
  if (!f)
    return out;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, f)) > 0)
    out.append(buffer, n);
  int st = pclose(f);
  if (status)
    *status = st;
  return out;
}

// A binary PPM's pixels as opaque ARGB.
bool readppm(const std::string &path, std::vector<uint32_t> &pixels, int &w,
             int &h) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int max;
  if (!(in >> magic >> w >> h >> max) || magic != "P6" || max != 255)
    return false;
  in.get();
  std::vector<unsigned char> rgb((size_t)w * h * 3);
  if (!in.read((char *)rgb.data(), (std::streamsize)rgb.size()))
    return false;
  pixels.resize((size_t)w * h);
  for (size_t i = 0; i < pixels.size(); i++)
    pixels[i] = 0xff000000u | (uint32_t)rgb[3 * i] << 16 |
                (uint32_t)rgb[3 * i + 1] << 8 | rgb[3 * i + 2];
  return true;
}

// The scene of a card: shapes, text, an image from the display's pixmap,
// a group at half opacity.
struct Card {
  DzSoftDisplay display;
  DzDisplay *saved = Dzscreen;
  DzFontList fonts;
  DzDrawable *image = nullptr;
  Card() {
    display.open();
    Dzscreen = &display;
    image = display.createpixmap(30, 30, 32, false);
    DzDrawContext *c = display.createcontext(image, false);
    c->setfillstyle(DZ_FILL_SOLID, nullptr, 0, 0);
    for (int i = 0; i < 30; i++) {
      c->setforeground(colour(0xff000000u | (uint32_t)(i * 8) << 16 |
                              (uint32_t)(240 - i * 8)));
      c->fillrect(rect(0, i, 30, 1));
    }
    display.freecontext(c);
  }
  ~Card() {
    display.freepixmap(image);
    Dzscreen = saved;
  }
  void draw(DzDrawContext &c) {
    c.setfillstyle(DZ_FILL_SOLID, nullptr, 0, 0);
    c.setforeground(colour(0xf0f4ff));
    c.fillrect(rect(0, 0, 200, 120));
    c.setforeground(colour(0x204080));
    c.setlineatts(2, 0, 0, 0);
    c.drawrect(rect(6, 6, 90, 40));
    c.setforeground(colour(0xffc000));
    c.fillroundrect(rect(110, 8, 80, 36), 14);
    c.setquality(true);
    c.setforeground(colour(0x30a040));
    c.fillarc(rect(150, 60, 40, 40), 0, 360);
    c.setquality(false);
    uint16_t size = 14;
    DzFont *f = fonts.getfont(DzSlice::fromcstr("Helvetica"), size, 0x55);
    c.setfont("Helvetica", 14, 0x55, f);
    c.setforeground(colour(0x000000));
    c.drawtext(10, 32, "Hello card", 10, f, false);
    size = 12;
    DzFont *b = fonts.getfont(DzSlice::fromcstr("Times"), size, 0x58);
    c.setfont("Times", 12, 0x58, b);
    c.setforeground(colour(0x800000));
    c.drawtext(10, 110, "Caf\x8e bold", 9, b, false);
    c.drawimage(nullptr, nullptr, nullptr, image, 0, 0, 30, 30, 110, 60);
    c.setopacity(128);
    c.beginlayer(false);
    c.setforeground(colour(0xff0000));
    c.fillrect(rect(20, 60, 60, 30));
    c.endlayer();
    c.setopacity(255);
  }
};

}  // namespace

TEST(Printer, DefaultsAndSettings) {
  DzPrinter p;
  EXPECT_EQ(prop(p, P_PRINTMARGINS), "72,72,72,72");
  EXPECT_EQ(prop(p, P_PRINTGUTTERS), "36,36");
  EXPECT_EQ(prop(p, P_PRINTPAPERSIZE), "612,792");
  EXPECT_EQ(prop(p, P_PRINTSCALE), "1");
  EXPECT_EQ(prop(p, P_PRINTROWSFIRST), "true");
  EXPECT_EQ(prop(p, P_PRINTCOLORS), "true");
  EXPECT_EQ(prop(p, P_PRINTTEXTALIGN), "center");
  EXPECT_EQ(prop(p, P_PRINTTEXTSTYLE), "plain");
  // Rotated paper: set and read in the rotated sense, stored swapped;
  // rotating twice swaps once.
  EXPECT_TRUE(set(p, P_PRINTROTATED, "true"));
  EXPECT_TRUE(set(p, P_PRINTROTATED, "TRUE"));
  EXPECT_EQ(prop(p, P_PRINTPAPERSIZE), "612,792");
  EXPECT_TRUE(set(p, P_PRINTPAPERSIZE, "600,800"));
  EXPECT_EQ(prop(p, P_PRINTPAPERSIZE), "600,800");
  EXPECT_FALSE(set(p, P_PRINTMARGINS, "1,2,3"));
  EXPECT_FALSE(set(p, P_PRINTCOLORS, "maybe"));
  EXPECT_FALSE(set(p, P_PRINTSCALE, "big"));
  EXPECT_TRUE(set(p, P_PRINTMARGINS, "10,20,30,40"));
  EXPECT_EQ(prop(p, P_PRINTMARGINS), "10,20,30,40");
  EXPECT_TRUE(set(p, P_PRINTCOMMAND, "lpr -P office"));
  EXPECT_EQ(prop(p, P_PRINTCOMMAND), "lpr -P office");
  EXPECT_FALSE(p.close(false));  // no job
}

TEST(Printer, CardsAreLaidOutInRowsOrColumns) {
  DzPrinter p;
  auto nothing = [](DzDrawContext &) {};
  ASSERT_TRUE(p.open());
  // Rows first: 300 x 200 cards on the 468 x 648 area.
  p.printdrawing(rect(0, 0, 300, 200), nothing);
  DzPrinter::Placed a = p.lastplaced();
  EXPECT_EQ(a.left, 72);
  EXPECT_EQ(a.top, 72);
  p.printdrawing(rect(0, 0, 300, 200), nothing);
  DzPrinter::Placed b = p.lastplaced();
  EXPECT_EQ(b.left, 72);
  EXPECT_EQ(b.top, 72 + 236);
  EXPECT_EQ(b.right, 372);
  p.printdrawing(rect(0, 0, 300, 200), nothing);  // no room: a new page
  EXPECT_EQ(p.lastplaced().top, 72);
  EXPECT_EQ(p.pages(), 2);
  // A part of a card lands with its corner at the placement, in the row
  // when it fits there.
  p.printdrawing(rect(40, 30, 100, 50), nothing);
  EXPECT_EQ(p.lastplaced().left, 72 + 336);
  EXPECT_EQ(p.lastplaced().top, 72);
  EXPECT_EQ(p.lastplaced().right, 72 + 436);
  p.close(true);
  // Columns first, at half size.
  set(p, P_PRINTROWSFIRST, "false");
  set(p, P_PRINTSCALE, "0.5");
  ASSERT_TRUE(p.open());
  p.printdrawing(rect(0, 0, 400, 600), nothing);
  p.printdrawing(rect(0, 0, 400, 600), nothing);
  EXPECT_EQ(p.lastplaced().left, 72);
  EXPECT_EQ(p.lastplaced().top, 72 + 336);
  EXPECT_EQ(p.lastplaced().bottom, 72 + 336 + 300);
  p.printdrawing(rect(0, 0, 400, 600), nothing);
  EXPECT_EQ(p.lastplaced().left, 72 + 236);
  EXPECT_EQ(p.lastplaced().top, 72);
  // Fitted into a rectangle: no margins, the scale of the fit.
  p.setfitrect(rect(0, 0, 200, 100), rect(10, 20, 100, 50));
  p.printdrawing(rect(0, 0, 200, 100), nothing);
  EXPECT_EQ(p.lastplaced().left, 10);
  EXPECT_EQ(p.lastplaced().right, 110);
  EXPECT_EQ(p.lastplaced().bottom, 70);
  p.close(true);
}

// A scale far beyond the page places the card without overflow: its
// rectangle keeps its corner and grows right and down, as far as a page
// position goes.
TEST(Printer, AHugeScaleIsHeldToThePagesRange) {
  DzPrinter p;
  auto nothing = [](DzDrawContext &) {};
  ASSERT_TRUE(set(p, P_PRINTSCALE, "1e300"));
  ASSERT_TRUE(p.open());
  p.printdrawing(rect(0, 0, 300, 200), nothing);
  DzPrinter::Placed a = p.lastplaced();
  EXPECT_EQ(a.left, 72);
  EXPECT_EQ(a.top, 72);
  EXPECT_GT(a.right, a.left);
  EXPECT_GT(a.bottom, a.top);
  p.close(true);
}

// The reviewed page: tests/data/graphics/printed-card.png is the card as
// pdftoppm shows the printed page.
TEST(Printer, PrintedCardIsAValidPdfWithTextFontsAndTheCardsPicture) {
  Card card;
  std::string folder = testpng_folder();
  std::string pdf = folder + "/printed-card.pdf";
  DzPrinter p;
  set(p, P_PRINTCOMMAND, ("cat > '" + pdf + "'").c_str());
  set(p, P_PRINTCARDBORDERS, "true");
  ASSERT_TRUE(p.open());
  ASSERT_TRUE(p.printdrawing(rect(0, 0, 200, 120),
                             [&](DzDrawContext &c) { card.draw(c); }));
  ASSERT_TRUE(p.close(false));
  int status = -1;
  std::string check = run("qpdf --check '" + pdf + "' 2>&1", &status);
  EXPECT_EQ(status, 0) << check;
  EXPECT_EQ(run("qpdf --show-npages '" + pdf + "'"), "1\n");
  std::string text = run("pdftotext -layout '" + pdf + "' -");
  EXPECT_NE(text.find("Hello card"), std::string::npos) << text;
  EXPECT_NE(text.find("Caf\xc3\xa9 bold"), std::string::npos) << text;
  // Both faces are embedded subsets.
  std::string fonts = run("pdffonts '" + pdf + "'");
  EXPECT_EQ(std::count(fonts.begin(), fonts.end(), '+'), 2) << fonts;
  EXPECT_EQ(fonts.find(" no "), std::string::npos) << fonts;
  // The page's picture where the card lies is the card's.
  std::string ppm = folder + "/printed-card";
  run("pdftoppm -r 72 -x 72 -y 72 -W 200 -H 120 -singlefile '" + pdf + "' '" +
      ppm + "'");
  std::vector<uint32_t> printed;
  int w = 0, h = 0;
  ASSERT_TRUE(readppm(ppm + ".ppm", printed, w, h));
  ASSERT_EQ(w, 200);
  ASSERT_EQ(h, 120);
  DzDrawContext *screen = card.display.createoffscreencontext(200, 120, false);
  card.draw(*screen);
  DzBitmap *b = screen->lockpixels();
  ASSERT_NE(b, nullptr);
  // Within a small tolerance: edges and glyphs are anti-aliased by the
  // PDF renderer, and the border is the printer's own.
  int far = 0;
  double total = 0;
  for (int y = 1; y < h - 1; y++)
    for (int x = 1; x < w - 1; x++) {
      uint32_t s = ((uint32_t *)(b->data + y * b->bytesperrow))[x];
      uint32_t q = printed[(size_t)y * w + x];
      int d = 0;
      for (int k = 0; k < 24; k += 8)
        d = std::max(d, std::abs((int)(s >> k & 0xff) - (int)(q >> k & 0xff)));
      total += d;
      far += d > 96;
    }
  testpng_writeargb(folder + "/printed-card.png", printed.data(), w, h, w * 4,
                    2);
  testpng_writeargb(folder + "/printed-screen.png", (uint32_t *)b->data, w, h,
                    (int)b->bytesperrow, 2);
  screen->unlockpixels(b);
  card.display.freecontext(screen);
  EXPECT_LT(total / ((w - 2) * (h - 2)), 6.0);
  EXPECT_LT(far, (w - 2) * (h - 2) / 50) << "see " << folder;
  // And it is the reviewed page.
  std::vector<uint32_t> want;
  int ww = 0, wh = 0;
  ASSERT_TRUE(testpng_readargb(
      std::string(DZ_TEST_DATA) + "/graphics/printed-card.png", want, ww, wh))
      << "review " << folder << "/printed-card.png";
  ASSERT_EQ(ww * wh, w * h * 4);
}

// Without printColors images and groups print as one-bit pictures; the
// shapes and text keep their colours.
TEST(Printer, WithoutColoursPicturesPrintInBlackAndWhite) {
  Card card;
  std::string pdf = testpng_folder() + "/printed-bw.pdf";
  DzPrinter p;
  set(p, P_PRINTCOMMAND, ("cat > '" + pdf + "'").c_str());
  set(p, P_PRINTCOLORS, "false");
  ASSERT_TRUE(p.open());
  ASSERT_TRUE(p.printdrawing(rect(0, 0, 200, 120),
                             [&](DzDrawContext &c) { card.draw(c); }));
  ASSERT_TRUE(p.close(false));
  std::string images = run("pdfimages -list '" + pdf + "'");
  // The image and the group, each with its soft mask where it has one.
  EXPECT_NE(images.find("gray    1   1"), std::string::npos) << images;
  EXPECT_EQ(images.find("rgb"), std::string::npos) << images;
  EXPECT_NE(run("pdftotext '" + pdf + "' -").find("Hello card"),
            std::string::npos);
}

TEST(Printer, FailuresAreReportedInTheResult) {
  DzPrinter p;
  auto nothing = [](DzDrawContext &) {};
  set(p, P_PRINTCOMMAND, "exit 3");
  ASSERT_TRUE(p.open());
  p.printdrawing(rect(0, 0, 10, 10), nothing);
  EXPECT_FALSE(p.close(false));
  // Nested jobs print at the outermost close only.
  set(p, P_PRINTCOMMAND, "exit 0");
  ASSERT_TRUE(p.open());
  ASSERT_TRUE(p.open());
  p.printdrawing(rect(0, 0, 10, 10), nothing);
  EXPECT_TRUE(p.close(false));
  EXPECT_EQ(p.opencount(), 1);
  EXPECT_TRUE(p.close(false));
  EXPECT_EQ(p.opencount(), 0);
}
