#include "graphics/printer.h"

#include <algorithm>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "graphics/pdfcontext.h"
#include "graphics/pdfdocument.h"
#include "interpreter/errorlist.h"
#include "interpreter/handlerlist.h"
#include "interpreter/keywords.h"
#include "interpreter/services.h"
#include "interpreter/util.h"
#include "interpreter/valueholder.h"
#include "interpreter/variable.h"
#include "objects/card.h"
#include "objects/display.h"
#include "objects/stack.h"
#include "objects/textattrs.h"
#include "platform/files.h"
#include "platform/macroman.h"
#include "platform/processes.h"

DZ_GLOBALS_DEFINE(printer, DZ_PRINTER_GLOBALS, nullptr)

namespace {

// Execution error of a print property that does not parse.
constexpr uint16_t EE_PRINTER_VALUE = 438;
// A command line to print through, set in secure mode: refused as open
// process is.
constexpr uint16_t EE_PRINTER_COMMAND_SECURE = 369;

// The text of a shell word: single-quoted, quotes inside written '\''.
std::string shellquote(const std::string &s) {
  std::string q = "'";
  for (char c : s)
    q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// The file of a print command that only copies its input into one file:
// "cat > name" or "cat > 'name'", spaces around the words as the shell
// allows them. Anything the shell would expand or split is left to it.
bool plaincopydestination(const std::string &command, std::string &file) {
  const char *p = command.c_str();
  auto blanks = [&p]() {
    while (*p == ' ' || *p == '\t')
      p++;
  };
  blanks();
  if (strncmp(p, "cat", 3) != 0)
    return false;
  p += 3;
  blanks();
  if (*p++ != '>')
    return false;
  blanks();
  file.clear();
  if (*p == '\'') {
    const char *end = strchr(p + 1, '\'');
    if (end == nullptr || end == p + 1)
      return false;
    file.assign(p + 1, end);
    p = end + 1;
  } else {
    while (*p != '\0' &&
           (isalnum((unsigned char)*p) || strchr("_./,:@%+-", *p) != nullptr))
      file += *p++;
  }
  blanks();
  return *p == '\0' && !file.empty();
}

// Opens a copy's file for the engine to write itself, as the shell would;
// -1 leaves the copy to the shell. A name in a folder under /dev or /proc
// (the standard streams, /dev/fd/N, /proc/self/fd/N) stands for the
// shell's descriptors, not the engine's, and so may a link or a file that
// is not a plain one: those go to the shell, and so does a folder that
// does not resolve. The name is opened first (no link followed, no wait
// for a FIFO's reader) and what was opened checked after, so that nothing
// swapped in under the name between a look and the open is written.
int openprintfile(const std::string &path) {
  size_t slash = path.rfind('/');
  std::string folder = slash == std::string::npos ? "."
                       : slash == 0               ? "/"
                                                  : path.substr(0, slash);
  char *real = realpath(folder.c_str(), nullptr);
  if (real == nullptr)
    return -1;
  std::string resolved = real;
  free(real);
  for (const char *top : {"/dev", "/proc"}) {
    size_t n = strlen(top);
    if (resolved.compare(0, n, top) == 0 &&
        (resolved.size() == n || resolved[n] == '/'))
      return -1;
  }
  int fd = ::open(path.c_str(),
                  O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC,
                  0666);
  if (fd < 0)
    return -1;
  struct stat st;
  struct statfs fs;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || fstatfs(fd, &fs) != 0 ||
      fs.f_type == PROC_SUPER_MAGIC || ftruncate(fd, 0) != 0 ||
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// A page position in points as an int, held to a range where a position
// plus a size still fits: a scale of 1e300 places nothing sensible, but
// it places it without overflow.
int32_t pagepoints(double v) {
  if (std::isnan(v))
    return 0;
  return (int32_t)std::clamp(v, -1e9, 1e9);
}

// Writes all of data to fd; false on a write error.
bool writeall(int fd, const std::string &data) {
  size_t written = 0;
  while (written < data.size()) {
    ssize_t n = write(fd, data.data() + written, data.size() - written);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return false;
    written += (size_t)n;
  }
  return true;
}

}  // namespace

DzPrinter::DzPrinter() { reset(); }

DzPrinter::~DzPrinter() {}

void DzPrinter::reset() {
  paperwidth = 612;
  paperheight = 792;
  margintop = marginbottom = marginleft = marginright = 72;
  gutterh = gutterv = 36;
  scale = 1.0;
  rowsfirst = true;
  colors = true;
  cardborders = rotated = fitmode = false;
  nextx = nexty = 0;
  pagecount = 0;
  largest = 0;
  textflags = 0x200;
  textsize = 14;
  textheight = 18;
  textstyle = 0x55;
  textfont.clear();
}

bool DzPrinter::fail(const char *message) {
  session = false;
  handlerlist_setresult(message ? message : "");
  return false;
}

bool DzPrinter::open() {
  if (opened > 0) {
    opened++;
    return true;
  }
  // The device colours: the display's, on white paper without colours.
  device = DzRecordingDevice();
  if (Dzscreen->black.flags)
    device.black = Dzscreen->black;
  if (Dzscreen->white.flags)
    device.white = Dzscreen->white;
  if (Dzscreen->gray.flags)
    device.gray = Dzscreen->gray;
  if (colors && Dzscreen->background.flags)
    device.background = Dzscreen->background;
  if (!colors)
    device.background = device.white;
  device.depth = getdepth();
  // A job that failed before leaves its pages for this one.
  if (!document) {
    document.reset(new (std::nothrow) DzPdfDocument);
    entries.clear();
  }
  if (!document) {
    handlerlist_setresult("can't create printer session");
    return false;
  }
  session = true;
  nextx = nexty = 0;
  pagecount = 0;
  largest = 0;
  opened = 1;
  return true;
}

bool DzPrinter::close(bool force) {
  if (--opened > 0 && !force)
    return true;
  opened = 0;
  if (!session)
    return false;
  bool ok = render();
  session = false;
  document.reset();
  entries.clear();
  return ok;
}

void DzPrinter::newpage() {
  Entry e;
  e.pagebreak = true;
  entries.push_back(std::move(e));
  largest = 0;
  pagecount++;
}

void DzPrinter::setfitrect(const DzRect &cardrect, const DzRect &dest) {
  nextx = dest.x;
  nexty = dest.y;
  fitmode = true;
  scale = cardrect.width ? (double)dest.width / cardrect.width : 1.0;
}

// The layout works on where each card's part goes: its corner lands at the
// placement, whatever part of the card is printed.
void DzPrinter::placecard(const DzRect &r) {
  lastwidth = r.width;
  lastheight = r.height;
  largest = std::max(largest, rowsfirst ? r.height : r.width);
  double cx = nextx, cy = nexty;
  double sw = r.width * scale, sh = r.height * scale;
  uint16_t areawidth = (uint16_t)(paperwidth - marginleft - marginright);
  uint16_t areaheight = (uint16_t)(paperheight - margintop - marginbottom);
  auto beyond = [](double v, uint16_t area) {
    return (uint16_t)pagepoints(v) > area;
  };
  if (fitmode) {
    // Fitted into its rectangle: no layout.
  } else if (rowsfirst) {
    if (beyond(cx + sw, areawidth)) {
      cx = 0;
      cy += largest * scale + gutterv;
      if (beyond(cy + sh, areaheight)) {
        if (pagecount != 0)
          newpage();
        cy = 0;
      }
      nexty = cy;
      nextx = sw + gutterh;
    } else {
      nextx = cx + sw + gutterh;
    }
  } else {
    if (beyond(cy + sh, areaheight)) {
      cy = 0;
      cx += largest * scale + gutterh;
      if (beyond(cx + sw, areawidth)) {
        if (pagecount != 0)
          newpage();
        cx = 0;
      }
      nextx = cx;
      nexty = sh + gutterv;
    } else {
      nexty = cy + sh + gutterv;
    }
  }
  if (pagecount == 0)
    pagecount = 1;
  double h = fitmode ? 0 : marginleft, v = fitmode ? 0 : margintop;
  Entry e;
  e.rect.left = pagepoints(cx + h);
  e.rect.top = pagepoints(cy + v);
  e.rect.right = e.rect.left + pagepoints(sw);
  e.rect.bottom = e.rect.top + pagepoints(sh);
  e.card = r;
  e.border = cardborders;
  entries.push_back(std::move(e));
}

DzPrinter::Placed DzPrinter::lastplaced() const {
  for (auto it = entries.rbegin(); it != entries.rend(); ++it)
    if (!it->pagebreak)
      return it->rect;
  return Placed();
}

bool DzPrinter::printdrawing(const DzRect &cardrect,
                             const std::function<void(DzDrawContext &)> &draw) {
  if (!session || !document)
    return false;
  placecard(cardrect);
  DzRecordingContext recording(cardrect, device);
  draw(recording);
  DzPdfContext page(*document, cardrect, device);
  gfx_playpage(page, recording);
  entries.back().content = page.takecontent();
  return true;
}

bool DzPrinter::printcard(DzObject *card, const DzRect &cardrect) {
  return printdrawing(cardrect, [card, &cardrect](DzDrawContext &c) {
    static_cast<DzCard *>(card)->draw(&c, cardrect, false);
  });
}

// ---- Rendering and sending --------------------------------------------------

bool DzPrinter::render() {
  bool any = false;
  for (Entry &e : entries)
    any |= !e.pagebreak;
  if (!any) {
    handlerlist_setresult("");
    return true;  // nothing printed: no sheet is wasted
  }
  std::string content;
  double height = paperheight;
  for (Entry &e : entries) {
    if (e.pagebreak) {
      document->addpage(paperwidth, paperheight, content);
      content.clear();
      continue;
    }
    // The card's space onto its rectangle of the page (whose y goes up).
    const DzRect &c = e.card;
    double sx = c.width ? (double)(e.rect.right - e.rect.left) / c.width : 1;
    double sy = c.height ? (double)(e.rect.bottom - e.rect.top) / c.height : 1;
    content += "q ";
    DzPdfDocument::number(content, sx);
    content += " 0 0 ";
    DzPdfDocument::number(content, -sy);
    content += ' ';
    DzPdfDocument::number(content, e.rect.left - c.x * sx);
    content += ' ';
    DzPdfDocument::number(content, height - e.rect.top + c.y * sy);
    content += " cm\n";
    content += std::to_string(c.x) + ' ' + std::to_string(c.y) + ' ' +
               std::to_string(c.width) + ' ' + std::to_string(c.height) +
               " re W n\n";
    content += e.content;
    // Its drawing is in the page now: the room goes to the next pages.
    std::string().swap(e.content);
    content += "Q\n";
    if (e.border) {
      // A one-point black frame inside the card's rectangle.
      content += "q 0 G 1 w ";
      DzPdfDocument::number(content, e.rect.left + 0.5);
      content += ' ';
      DzPdfDocument::number(content, height - e.rect.bottom + 0.5);
      content += ' ';
      DzPdfDocument::number(content, e.rect.right - e.rect.left - 1);
      content += ' ';
      DzPdfDocument::number(content, e.rect.bottom - e.rect.top - 1);
      content += " re S Q\n";
    }
  }
  document->addpage(paperwidth, paperheight, content);
  std::string pdf;
  if (!document->write(pdf))
    return fail("can't begin document");
  return send(pdf);
}

bool DzPrinter::send(const std::string &pdf) {
  std::string line;
  if (!command.empty()) {
    // A command line of the script's: never in secure mode.
    if (Dzsecuremode)
      return fail("can't run the print command in secure mode");
    line = command;
  } else if (!sys_findprogram("lp").empty()) {
    // The job is named after the default stack.
    std::string name;
    if (Dzdefaultstack && Dzdefaultstack->getname())
      name = Dzdefaultstack->getname();
    line = "lp";
    if (!name.empty())
      line += " -t " + shellquote(name);
  } else {
    return fail("no printer: set the printCommand, or install CUPS for lp");
  }
  // A command that only copies the document into a file: written here,
  // as the shell would open it, without starting the shell and cat. A
  // file that does not open is left to the shell to report.
  std::string file;
  if (!command.empty() && plaincopydestination(line, file)) {
    int fd = openprintfile(sys_texttosystem(file));
    if (fd >= 0) {
      bool whole = writeall(fd, pdf);
      if (::close(fd) != 0)
        whole = false;
      if (!whole)
        return fail("can't write the print file");
      handlerlist_setresult("");
      return true;
    }
  }
  // The document goes in a temporary file given to the command as its
  // standard input.
  char path[] = "/tmp/dzprintXXXXXX";
  int fd = mkstemp(path);
  if (fd < 0)
    return fail("can't create the print file");
  bool whole = writeall(fd, pdf);
  ::close(fd);
  if (!whole) {
    unlink(path);
    return fail("can't write the print file");
  }
  std::string output;
  int status = 0;
  int error = sys_runshelltext("{\n" + line + "\n} < " + path, output, status);
  unlink(path);
  if (error != 0)
    return fail("can't start the print command");
  if (status != 0)
    return fail(("print command failed: " + output).c_str());
  handlerlist_setresult("");
  return true;
}

// ---- Properties ------------------------------------------------------------------

bool DzPrinter::getprop(uint16_t which, DzValueHolder &vh) {
  char buffer[64];
  auto text = [&](const char *t) { vh.copystring(t, (uint32_t)strlen(t)); };
  switch (which) {
  case P_PRINTCARDBORDERS:
    text(cardborders ? "true" : "false");
    break;
  case P_PRINTCOLORS:
    text(colors ? "true" : "false");
    break;
  case P_PRINTCOMMAND:
    vh.copystring(command.data(), (uint32_t)command.size());
    break;
  case P_PRINTFONTTABLE:
    vh.setempty();
    break;
  case P_PRINTGUTTERS:
    snprintf(buffer, sizeof buffer, "%d,%d", gutterh, gutterv);
    text(buffer);
    break;
  case P_PRINTMARGINS:
    snprintf(buffer, sizeof buffer, "%d,%d,%d,%d", marginleft, margintop,
             marginright, marginbottom);
    text(buffer);
    break;
  case P_PRINTPAPERSIZE:
    snprintf(buffer, sizeof buffer, "%d,%d", rotated ? paperheight : paperwidth,
             rotated ? paperwidth : paperheight);
    text(buffer);
    break;
  case P_PRINTROTATED:
    text(rotated ? "true" : "false");
    break;
  case P_PRINTROWSFIRST:
    text(rowsfirst ? "true" : "false");
    break;
  case P_PRINTSCALE:
    vh.setnumber(scale);
    break;
  case P_PRINTTEXTALIGN:
  case P_PRINTTEXTFONT:
  case P_PRINTTEXTHEIGHT:
  case P_PRINTTEXTSIZE:
  case P_PRINTTEXTSTYLE:
    text_formatattribute((uint16_t)(which + 157), vh, textflags,
                         textfont.c_str(), textheight, textsize, textstyle);
    break;
  default:
    break;
  }
  return true;
}

bool DzPrinter::setprop(uint16_t which, DzSlice s) {
  auto bad = [&]() {
    Dzexecerrors.add(EE_PRINTER_VALUE, 0, 0, s);
    return false;
  };
  auto boolean = [&](bool &b) { return util_text_to_boolean(s, b) || bad(); };
  switch (which) {
  case P_PRINTCARDBORDERS:
    return boolean(cardborders);
  case P_PRINTCOLORS:
    return boolean(colors);
  case P_PRINTCOMMAND:
    if (Dzsecuremode && s.len != 0) {
      Dzexecerrors.addexecerror(EE_PRINTER_COMMAND_SECURE, 0, 0);
      return false;
    }
    command.assign(s.ptr, s.len);
    return true;
  case P_PRINTFONTTABLE:
    return true;
  case P_PRINTGUTTERS: {
    int16_t h, v;
    if (!util_text_to_point(s, h, v))
      return bad();
    gutterh = (uint16_t)h;
    gutterv = (uint16_t)v;
    return true;
  }
  case P_PRINTMARGINS: {
    int16_t l, t, r, b;
    if (!util_text_to_rect(s, l, t, r, b))
      return bad();
    marginleft = (uint16_t)l;
    margintop = (uint16_t)t;
    marginright = (uint16_t)r;
    marginbottom = (uint16_t)b;
    return true;
  }
  case P_PRINTPAPERSIZE: {
    int16_t w, h;
    if (!util_text_to_point(s, w, h))
      return bad();
    paperwidth = (uint16_t)w;
    paperheight = (uint16_t)h;
    if (rotated)
      rotatepaper();
    return true;
  }
  case P_PRINTROTATED: {
    bool r;
    if (!util_text_to_boolean(s, r))
      return bad();
    if (r != rotated)
      rotatepaper();
    rotated = r;
    return true;
  }
  case P_PRINTROWSFIRST:
    return boolean(rowsfirst);
  case P_PRINTSCALE: {
    double d;
    if (!util_text_to_real(s, d, false) || !std::isfinite(d) || d <= 0)
      return bad();
    scale = d;
    return true;
  }
  case P_PRINTTEXTALIGN:
  case P_PRINTTEXTFONT:
  case P_PRINTTEXTHEIGHT:
  case P_PRINTTEXTSIZE:
  case P_PRINTTEXTSTYLE: {
    int16_t height = (int16_t)textheight;
    if (!text_parseattribute((uint16_t)(which + 157), s, textflags, textfont,
                             height, textsize, textstyle))
      return false;
    textheight = (uint16_t)height;
    return true;
  }
  default:
    return true;
  }
}

// ---- The engine's printer ----------------------------------------------------------

DzPrinter &printer_get() {
  if (!Dzprinter)
    Dzprinter = new DzPrinter;
  return *Dzprinter;
}

namespace {

class DzPrinterProvider : public DzPrinterService {
public:
  bool printerget(uint16_t which, DzValueHolder &ep) override {
    return printer_get().getprop(which, ep);
  }
  bool printerset(uint16_t which, DzValueHolder &ep) override {
    return printer_get().setprop(which, ep.text);
  }
  bool open() override { return printer_get().open(); }
  bool close(bool force) override { return printer_get().close(force); }
  void newpage() override { printer_get().newpage(); }
  bool printcard(DzObject *card, const DzRect &cardrect) override {
    return printer_get().printcard(card, cardrect);
  }
  void setfitrect(const DzRect &cardrect, const DzRect &dest) override {
    printer_get().setfitrect(cardrect, dest);
  }
  void reset() override { printer_get().reset(); }
  bool getcardborders() override { return printer_get().getcardborders(); }
};

DzPrinterProvider provider;

}  // namespace

void printer_install() { Dzprinterservice.install(&provider); }
