// The EPS object's drawing: the page shown is rendered by Ghostscript, run
// as a program ("gs" found on the PATH, started without a shell, its
// arguments passed as they are, in its safe mode, with an environment of
// the engine's making, inside a folder made for the one render) into a PNG
// picture that an image of the object's own keeps and draws; a dashed
// cross while the object is moved or resized.
#include <fcntl.h>
#include <ftw.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "controls/eps.h"
#include "interpreter/keywords.h"
#include "interpreter/util_rect.h"
#include "objects/controlkinds.h"
#include "objects/drawcontext.h"
#include "objects/imageowner.h"
#include "objects/services.h"
#include "platform/files.h"
#include "platform/processes.h"
#include "platform/sysservices.h"

// renderfault: the reason the last picture could not be made, empty when
// it was; forgotten with the run.
#define EPSRENDER_PRIVATE(V, O, K) V(std::string, renderfault, {})
DZ_GLOBALS_DEFINE_WITH_PRIVATE(epsrender, DZ_GLOBALS_NONE, EPSRENDER_PRIVATE,
                               nullptr)

namespace {

// A new folder of the engine's own (mode 0700) for one render; its path,
// or empty. Ghostscript may reach every file of the folder it is given as
// its temporary folder, so each render gets a fresh, empty one.
std::string privatefolder() {
  const char *dir = getenv("TMPDIR");
  // Ghostscript reads a "%" in its output name as a page number.
  std::string base = dir != nullptr && *dir != '\0' && !strchr(dir, '%')
                         ? dir
                         : "/tmp";
  std::string pattern = base + "/dzepsXXXXXX";
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  if (mkdtemp(buf.data()) == nullptr)
    return "";
  return buf.data();
}

// Removes the render's folder with whatever the PostScript left in it.
void removefolder(const std::string &folder) {
  nftw(
      folder.c_str(),
      [](const char *path, const struct stat *, int type, struct FTW *) {
        if (type == FTW_DP)
          rmdir(path);
        else
          unlink(path);
        return 0;
      },
      8, FTW_DEPTH | FTW_PHYS);
}

bool writefile(const std::string &path, const std::string &bytes) {
  FILE *f = fopen(path.c_str(), "wb");
  if (f == nullptr)
    return false;
  bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return fclose(f) == 0 && ok;
}

// Runs the program (args[0], a path) with the arguments and the
// environment and waits for it, at most seconds, and no longer once a
// termination request or an interrupt arrived; true when it ended with
// status 0.
bool runprogram(const std::vector<std::string> &args,
                const std::vector<std::string> &env, double seconds) {
  std::vector<char *> argv, envp;
  for (const std::string &a : args)
    argv.push_back(const_cast<char *>(a.c_str()));
  argv.push_back(nullptr);
  for (const std::string &e : env)
    envp.push_back(const_cast<char *>(e.c_str()));
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid;
  int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(),
                       envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0)
    return false;
  int status = 0;
  for (int waited = 0;; waited += 10) {
    pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid)
      break;
    if (r < 0)
      return false;
    if (waited >= seconds * 1000 || Dzsigtermcount || Dzsignalinterrupt) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return false;
    }
    struct timespec ts = {0, 10 * 1000 * 1000};
    nanosleep(&ts, nullptr);
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

const std::string &eps_renderfault() { return renderfault; }

// The page to show: with more than one page, the text before the first
// page comment followed by the page's own text; else the whole text.
static std::string pagetext(const DzEPS &eps) {
  const std::string &ps = eps.postscript;
  std::string text(eps.gettext());
  size_t count = eps.pageoffsets.size();
  if (count <= 1)
    return text;
  size_t c = eps.currentpage < 1 ? 1 : eps.currentpage;
  if (c > count)
    c = count;
  size_t start = eps.pageoffsets[c - 1] - 1;
  size_t end = c < count ? eps.pageoffsets[c] - 1 : ps.size();
  std::string header = ps.substr(
      0, std::min<size_t>(eps.pageoffsets[0], ps.size()));
  if (start > ps.size())
    start = ps.size();
  if (end > ps.size() || end < start)
    end = ps.size();
  return header + ps.substr(start, end - start);
}

bool DzEPS::render(const DzRect &r) {
  char geometry[256];
  snprintf(geometry, sizeof geometry, "%u %u %.9g %.9g %d %d %d %u %u %u",
           r.width, r.height, xscale, yscale, angle, xoffset, yoffset, xextent,
           yextent, currentpage);
  std::string key = geometry + prolog + '\n' + postscript;
  if (key == renderedkey)
    return picture != nullptr;
  renderedkey = key;
  picture.reset();
  renderfault.clear();
  if (r.width == 0 || r.height == 0)
    return false;
  std::string gs = sys_findprogram("gs");
  if (gs.empty()) {
    renderfault = "can't find the PostScript renderer (gs)";
    return false;
  }
  // One unit of the page is one pixel; the box's bottom-left corner goes
  // to the picture's, the picture's top to the top of the rect.
  double sx = xscale / xpp(), sy = yscale / ypp();
  char setup[512];
  snprintf(
      setup, sizeof setup,
      "%%!PS\n0 %.6f translate %.9f %.9f scale %d rotate %d %d translate\n",
      r.height - yextent * sy, sx, sy, angle, -xoffset, -yoffset);
  std::string program = std::string(setup) + prolog + "\n" + pagetext(*this) +
                        "\nshowpage\n";
  // The program and the picture live in a folder made for this render
  // alone, which is also Ghostscript's temporary folder: its safe mode
  // lets the PostScript reach that folder and nothing else of the user's.
  std::string folder = privatefolder();
  std::string input = folder + "/page.ps", output = folder + "/page.png";
  bool ok = !folder.empty() && writefile(input, program);
  char size[64];
  snprintf(size, sizeof size, "-g%ux%u", r.width, r.height);
  ok = ok && runprogram({gs, "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE",
                         "-dNOPROMPT", "-sDEVICE=pngalpha", "-r72", size,
                         "-sOutputFile=" + output, input},
                        sys_helperenvironment(folder), 20.0);
  std::string png;
  ok = ok && sys_readsystemfile(output, png) && !png.empty();
  if (!folder.empty())
    removefolder(folder);
  if (!ok) {
    renderfault = "the PostScript renderer (gs) failed";
    // A render cut short by a signal is tried again at the next drawing.
    if (Dzsigtermcount || Dzsignalinterrupt)
      renderedkey.clear();
    return false;
  }
  const DzControlKind *kind = Dzcontrolkinds.bytype(CT_IMAGE);
  DzObject *image = kind != nullptr ? kind->make() : nullptr;
  if (image == nullptr || image->imageowner() == nullptr ||
      !image->imageowner()->importimage(
          DzSlice(png.data(), (uint32_t)png.size()), DzSlice("", 0))) {
    delete image;
    renderfault = "the PostScript renderer (gs) failed";
    return false;
  }
  image->setparent(this);
  picture.reset(static_cast<DzControl *>(image));
  return true;
}

void DzEPS::drawcross(DzDrawContext *dc, const DzRect &r) {
  static const uint8_t dashes[] = {4, 4};
  dc->setlineatts(0, 3, 0, 2);
  dc->setforeground(dc->getblack());
  dc->setbackground(dc->getwhite());
  dc->setfillstyle(DZ_FILL_SOLID, nullptr, 0, 0);
  dc->setdashes(0, dashes, 2);
  DzSegment segs[2] = {
      {r.x, r.y, (int16_t)(r.x + r.width), (int16_t)(r.y + r.height)},
      {r.x, (int16_t)(r.y + r.height), (int16_t)(r.x + r.width), r.y}};
  dc->drawsegments(segs, 2);
  dc->setlineatts(0, 1, 0, 2);
  dc->setbackground(dc->getwhite());
}

void DzEPS::draw(DzDrawContext *dc, const DzRect &dirty) {
  DzRect r = innerrect();
  if (flags & F_OPAQUE) {
    setforeground(dc, 1, false);
    dc->fillrect(r);
  }
  if (state & (CS_MOVE | CS_SIZE)) {
    drawcross(dc, r);
  } else if (render(r)) {
    DzRect at = picture->getrect();
    if (at.x != r.x || at.y != r.y) {
      at.x = r.x;
      at.y = r.y;
      picture->setrect(at);
    }
    DzRect area = util_intersect_rects(util_intersect_rects(dirty, at), r);
    if (area.width != 0 && area.height != 0)
      picture->draw(dc, area);
  }
  if (flags & F_SHOW_BORDER) {
    DzRect b = util_inset_rect(r, -(int16_t)borderwidth);
    if (flags & F_3D)
      draw3dborder(dc, b, 2, borderwidth);
    else
      drawborder(dc, b, borderwidth);
  }
  if (state & CS_SELECTED)
    drawselected(dc);
}
