// The root object's stack-file operations: the frame's header, reading a
// stack or a plain script file, the search for a file along the folders
// and paths, and the start-up on the first stack or script.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "interpreter/errorlist.h"
#include "interpreter/globalprops.h"
#include "interpreter/handlerlist.h"
#include "interpreter/streamio.h"
#include "interpreter/valueholder.h"
#include "interpreter/variable.h"
#include "objects/app.h"
#include "objects/card.h"
#include "objects/dispatch.h"
#include "objects/display.h"
#include "objects/nametable.h"
#include "objects/services.h"
#include "objects/stack.h"
#include "objects/stacktags.h"
#include "platform/files.h"
#include "platform/macroman.h"
#include "platform/resources.h"
#include "platform/streams.h"
#include "platform/sysservices.h"

static const char binarymagic[] = "CORV2700";
static const char shellmarker[] = "# Quillon ";
enum : size_t { SHELL_HEADER_SIZE = 255 };

static bool resultisempty() {
  if (Dzresultvar == nullptr)
    return true;
  DzValueHolder vh;
  Dzresultvar->fetch(vh, false);
  return vh.state == VS_NONE ||
         ((vh.state == VS_STRING || vh.state == VS_BOTH) && vh.text.len == 0);
}

static std::string resulttext() {
  DzValueHolder vh;
  if (Dzresultvar == nullptr || !Dzresultvar->fetch(vh, false) ||
      (vh.state != VS_STRING && vh.state != VS_BOTH))
    return std::string();
  return std::string(vh.text.ptr, vh.text.len);
}

static char *copytext(const std::string &s) {
  char *copy = new char[s.size() + 1];
  memcpy(copy, s.c_str(), s.size() + 1);
  return copy;
}

// Longest script text read: a text's length is 32-bit.
static const size_t MAX_SCRIPT_TEXT = 0xFFFFFE00u;

// Reads the rest of the stream (files, pipes and devices alike) as a
// script's text: up to its first NUL byte, where the C text it is handed
// on as ends anyway (so a device of endless zeros ends at once). False on
// a read error, or when the text grows too long or finds no memory.
static bool readall(DzStream *stream, std::string &out) {
  char buffer[65536];
  try {
    for (;;) {
      size_t count = sizeof buffer;
      int status = sys_read(buffer, 1, &count, stream);
      const void *nul = memchr(buffer, '\0', count);
      if (nul != nullptr)
        count = (size_t)(static_cast<const char *>(nul) - buffer);
      if (count > MAX_SCRIPT_TEXT - out.size())
        return false;
      out.append(buffer, count);
      if (nul != nullptr || status == IO_EOF)
        return true;
      if (status != IO_NORMAL)
        return false;
    }
  } catch (const std::bad_alloc &) {
    std::string().swap(out);
    return false;
  }
}

DzIOStatus DzDispatch::readheader(DzStream *stream, char *version) {
  char header[SHELL_HEADER_SIZE + 1];
  size_t count = 8;
  if (sys_read(header, 1, &count, stream) != IO_NORMAL)
    return IO_ERROR;
  if (memcmp(header, binarymagic, 8) == 0) {
    snprintf(version, DISPATCH_VERSION_SIZE, "%c.%c.%c.%c", header[4],
             header[5], header[6], header[7]);
    if (header[7] == '0')
      version[header[6] == '0' ? 3 : 5] = '\0';
    return IO_NORMAL;
  }
  count = SHELL_HEADER_SIZE - 8;
  if (sys_read(header + 8, 1, &count, stream) != IO_NORMAL)
    return IO_ERROR;
  header[SHELL_HEADER_SIZE] = '\0';
  const char *marker = strstr(header, shellmarker);
  if (marker == nullptr)
    return IO_ERROR;
  if (marker > header && marker[-1] == '\n' &&
      (marker - 1 == header || marker[-2] != '\r')) {
    const char *v = marker + strlen(shellmarker);
    size_t n = strnlen(v, 3);
    memcpy(version, v, n);
    version[n] = '\0';
    return IO_NORMAL;
  }
  handlerlist_setresult("stack was corrupted by a non-binary file transfer");
  return IO_ERROR;
}

// Reads the fields of the frame after the header: the character set, the
// reserved byte and the discarded string.
static bool readframe(DzStream *stream) {
  uint8_t charset = 0, reserved = 0;
  char *discarded = nullptr;
  if (io_read_uint8(charset, stream) != IO_NORMAL ||
      io_read_uint8(reserved, stream) != IO_NORMAL ||
      io_read_cstring(discarded, 2, stream) != IO_NORMAL) {
    delete[] discarded;
    return false;
  }
  delete[] discarded;
  Dziocharsetmap = charset != 1;
  return true;
}

// The result of a stack file that does not read.
static const char CORRUPTED[] =
    "stack is corrupted (saves keep no ~ backup file)";

// Reads the tag, the stack record, its substacks and the end byte.
static bool readstack(DzStack *stack, DzStream *stream, const char *version) {
  uint8_t tag = 0, end = 1;
  if (io_read_uint8(tag, stream) != IO_NORMAL ||
      (tag != TAG_STACK && tag != TAG_PROTECTED_STACK))
    return false;
  if (stack->load(stream, version, tag) != IO_NORMAL ||
      stack->loadsubstacks(stream, version) != IO_NORMAL)
    return false;
  return io_read_uint8(end, stream) == IO_NORMAL && end == 0;
}

// The display of a run that reads its first file: with a real screen to
// show the windows on (and no -u) the run has a user interface, otherwise
// it has none.
static void makescreen() {
  bool windowed = !Dznoui && Dzdisplaymaker->windowed();
  if (display_install() && !windowed) {
    Dznoscreen = !Dznoui;
    Dznoui = true;
    Dzsysnoui = 1;
  }
}

// The main stack of that name in the ring of main stacks other than the
// one skipped (with the flag given, when it is not 0); none when no stack
// has the name.
static DzStack *findmainstack(DzStack *ring, const char *name,
                              const DzStack *skip, uint32_t flag) {
  DzStack *s = ring;
  if (s == nullptr || name == nullptr)
    return nullptr;
  do {
    if (s != skip && (flag == 0 || s->getflag(flag)) &&
        s->getname() != nullptr && strcmp(s->getname(), name) == 0)
      return s;
    s = s->nextstack();
  } while (s != ring);
  return nullptr;
}

// A stack of another program, through the importer: IO_NORMAL with the
// stack, or IO_ERROR with "file is not a stack" in the result.
static DzIOStatus readforeign(DzDispatch *d, const char *name, DzStream *stream,
                              DzStack *&stack) {
  if (d->getstacks() == nullptr)
    makescreen();
  DzStack *imported = nullptr;
  if (Dzstackimportservice->importstack(name, stream, imported) !=
      DzStackImportService::SI_DONE) {
    handlerlist_setresult("file is not a stack");
    return IO_ERROR;
  }
  handlerlist_setresult(nullptr);
  stack = imported;
  // A converted stack has no file to tell it from an earlier conversion of
  // the same stack: the stack converted first of that name is the one
  // opened.
  if (DzStack *first = findmainstack(d->getstacks(), imported->getname(),
                                     imported, F_STACK_HC_STACK)) {
    d->destroystack(imported, true);
    stack = first;
    return IO_NORMAL;
  }
  imported->loaded();
  return IO_NORMAL;
}

// A script file as the first file of a run: it becomes the script of a
// stack "script" and the run has no user interface.
static DzIOStatus readscript(DzDispatch *d, const char *name,
                             DzStream *stream) {
  Dznoui = true;
  Dzsysnoui = 1;
  display_install();
  DzStack *script = new DzStack;
  script->setparent(d);
  script->setname("script");
  d->appendstack(script);
  Dzdefaultstack = Dztopstack = script;
  std::string text;
  if (!readall(stream, text))
    return IO_ERROR;
  // old Mac (CR) and DOS (CR LF) line ends read as LF; a UTF-8 byte-order
  // mark that some editors write first is no part of it
  sys_crtolf(text);
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0)
    text.erase(0, 3);
  sys_textfromsystem(text);
  // the last line ends as the others do (and no empty line is added)
  if (text.empty() || text.back() != '\n')
    text += '\n';
  Dzscriptfile = name != nullptr ? name : "";
  Dzscriptstack = script;
  return script->setscriptfromfile(text.c_str()) ? IO_NORMAL : IO_ERROR;
}

// A stack file read while a main stack of the same name is loaded: the
// new stack is deleted. The same file (or two stacks of no file) gives the
// loaded stack; another file sends "reloadStack" to the default stack's
// card and gives the stack of that name its handler leaves, if any.
static DzStack *samename(DzDispatch *d, DzStack *loaded, DzStack *newstack,
                         const char *path) {
  std::string name(newstack->getname());
  const char *oldpath = loaded->getfilename();
  const char *newpath = newstack->getfilename();
  delete newstack;
  if ((oldpath == nullptr && newpath == nullptr) ||
      (oldpath != nullptr && path != nullptr && strcmp(oldpath, path) == 0))
    return loaded;
  if (Dzdefaultstack != nullptr)
    Dzdefaultstack->getcurcard()->messagewithstrings(
        nt_message(MN_RELOAD_STACK),
        DzSlice(name.data(), (uint32_t)name.size()), DzSlice::fromcstr(path));
  return findmainstack(d->getstacks(), name.c_str(), nullptr, 0);
}

DzIOStatus DzDispatch::readfile(const char *path, const char *name,
                                DzStream *stream, DzStack *&stack) {
  char version[DISPATCH_VERSION_SIZE] = "";
  if (readheader(stream, version) != IO_NORMAL) {
    sys_seekset(stream, 0);
    // A stack of another program goes to the importer: any file once main
    // stacks are loaded, the first file only when the importer knows it
    // (anything else is a script).
    if (stacks != nullptr || Dzstackimportservice->recognises(stream))
      return readforeign(this, name, stream, stack);
    return readscript(this, name, stream);
  }
  makescreen();
  Dzscreen->setstatus("loading");
  if (strcmp(version, Dznametable[NT_FILE_VERSION]) > 0) {
    handlerlist_setresult("stack was produced by a newer version");
    return IO_ERROR;
  }
  // Saves replace a file whole through a temporary one and leave no "~"
  // backup beside it, so the text sends nobody looking for one.
  if (!readframe(stream)) {
    handlerlist_setresult(CORRUPTED);
    return IO_ERROR;
  }
  DzStack *newstack = new DzStack;
  newstack->setparent(stacks != nullptr ? static_cast<DzObject *>(stacks)
                                        : this);
  newstack->setfilename(path);
  handlerlist_setresult(nullptr);
  if (!readstack(newstack, stream, version)) {
    Dziostackkey = nullptr;
    if (resultisempty())
      handlerlist_setresult(CORRUPTED);
    destroystack(newstack, false);
    return IO_ERROR;
  }
  if (DzStack *loaded = findmainstack(stacks, newstack->getname(), nullptr,
                                      0)) {
    stack = samename(this, loaded, newstack, path);
    return IO_NORMAL;
  }
  appendstack(newstack);
  newstack->loaded();
  stack = newstack;
  return IO_NORMAL;
}

// A folder path without its trailing slash (the root stays "/").
static std::string dropslash(std::string folder) {
  while (folder.size() > 1 && folder.back() == '/')
    folder.pop_back();
  return folder;
}

bool DzDispatch::openinfolders(const char *leaf, char *&path,
                               DzStream *&stream) {
  for (const char *folder : {startfolder, enginefolder}) {
    if (folder == nullptr || *folder == '\0')
      continue;
    std::string p = dropslash(folder) + "/" + leaf;
    stream = sys_open(p.c_str(), "rb", true, false, 0);
    if (stream != nullptr) {
      path = copytext(p);
      return true;
    }
  }
  return false;
}

bool DzDispatch::openinpath(const char *leaf, const char *envname, char *&path,
                            DzStream *&stream, int64_t offset) {
  std::string list;
  if (!sys_getenv(envname, list))
    return false;
  size_t start = 0;
  while (start <= list.size()) {
    size_t end = list.find(':', start);
    if (end == std::string::npos)
      end = list.size();
    std::string folder = list.substr(start, end - start);
    start = end + 1;
    if (folder.empty())
      continue;
    std::string p = dropslash(folder) + "/" + leaf;
    stream = sys_open(p.c_str(), "rb", true, false, offset);
    if (stream != nullptr) {
      path = copytext(p);
      return true;
    }
  }
  return false;
}

// A regular file is read whole into data, to be parsed from memory: a stack
// file is read a few bytes at a time, and each read from the stream is a
// call into the C library. False, with the stream at its start, for other
// files (devices and pipes are read as they come), files too large for a
// slice, and a failed read.
static bool readregular(DzStream *stream, std::string &data) {
  uint64_t left = 0;
  if (!sys_remaining(stream, &left) || left >= UINT32_MAX)
    return false;
  try {
    data.resize((size_t)left);
  } catch (const std::bad_alloc &) {
    return false;
  }
  size_t count = data.size();
  int status = count != 0 ? sys_read(&data[0], 1, &count, stream) : IO_NORMAL;
  if ((status == IO_NORMAL || status == IO_EOF) && count == data.size())
    return true;
  data.clear();
  sys_seekset(stream, 0);
  return false;
}

// Whether a file may hold a stack, told by its first bytes alone: ours or
// one the importer knows. The stream is back at its start. A pipe or a
// device cannot be read twice and counts as one, to be read as it comes.
static bool maybestack(DzDispatch *d, DzStream *stream) {
  uint64_t left = 0;
  if (!sys_remaining(stream, &left))
    return true;
  char version[DISPATCH_VERSION_SIZE] = "";
  bool ours = d->readheader(stream, version) == IO_NORMAL;
  sys_seekset(stream, 0);
  return ours || Dzstackimportservice->recognises(stream);
}

DzIOStatus DzDispatch::loadfile(const char *name, DzStack *&stack) {
  if (name == nullptr || *name == '\0')
    return IO_ERROR;
  std::string given(name);
  char *path = nullptr;
  DzStream *stream = sys_open(given.c_str(), "rb", true, false, 0);
  if (stream != nullptr) {
    if (given[0] == '/' || (given.size() > 1 && given[1] == ':'))
      path = copytext(given);
    else
      path = copytext(dropslash(sys_getcurdir()) + "/" + given);
  } else {
    size_t slash = given.rfind('/');
    std::string leaf = slash == std::string::npos ? given
                                                  : given.substr(slash + 1);
    if (!leaf.empty()) {
      std::string p = dropslash(sys_getcurdir()) + "/" + leaf;
      stream = sys_open(p.c_str(), "rb", true, false, 0);
      if (stream != nullptr)
        path = copytext(p);
      if (stream == nullptr && !openinfolders(leaf.c_str(), path, stream) &&
          !openinpath(leaf.c_str(), "DZPATH", path, stream, 0) &&
          !openinpath(leaf.c_str(), "PATH", path, stream, 0)) {
        std::string home;
        if (sys_getenv("HOME", home)) {
          home = dropslash(home);
          for (const char *format : {"/", "/stacks/", "/components/"}) {
            std::string p2 = home + format + leaf;
            stream = sys_open(p2.c_str(), "rb", true, false, 0);
            if (stream != nullptr) {
              path = copytext(p2);
              break;
            }
          }
        }
      }
    }
  }
  if (stream == nullptr)
    return IO_ERROR;
  // Once stacks are loaded a file can only be another stack (the first may
  // be a script): a large file of another kind is never read whole.
  if (stacks != nullptr && !maybestack(this, stream)) {
    handlerlist_setresult("file is not a stack");
    sys_close(&stream);
    delete[] path;
    return IO_ERROR;
  }
  DzIOStatus status;
  std::string data;
  if (readregular(stream, data)) {
    DzStream *memory = sys_openmemory(
        DzSlice(data.data(), (uint32_t)data.size()));
    status = readfile(path, name, memory, stack);
    sys_close(&memory);
  } else {
    status = readfile(path, name, stream, stack);
  }
  sys_close(&stream);
  delete[] path;
  return status;
}

// Prints a line on standard error with the program name first; the text
// is engine text and goes out as UTF-8.
static void printerror(const char *format, const char *word) {
  std::string w = word != nullptr ? sys_texttosystem(word) : std::string();
  fprintf(stderr, format, Dzcommandname, w.c_str());
}

// "dz -": the stack or script comes on standard input, read whole first
// (a script is told from a stack by its first bytes, and a pipe cannot be
// read twice).
static DzIOStatus loadstandardinput(DzDispatch *d, DzStack *&stack) {
  std::string data;
  char buffer[65536];
  int status = IO_NORMAL;
  try {
    while (status == IO_NORMAL) {
      size_t count = sizeof buffer;
      status = sys_read(buffer, 1, &count, Dzstdin);
      if (count > MAX_SCRIPT_TEXT - data.size())
        return IO_ERROR;
      data.append(buffer, count);
    }
  } catch (const std::bad_alloc &) {
    return IO_ERROR;
  }
  if (status != IO_EOF)
    return IO_ERROR;
  DzStream *stream = sys_openmemory(
      DzSlice(data.data(), (uint32_t)data.size()));
  DzIOStatus result = d->readfile(nullptr, "-", stream, stack);
  sys_close(&stream);
  return result;
}

// The stack appended to the executable: its offset in the marker.
static DzIOStatus startappended(DzDispatch *d) {
  makescreen();
  Dzscreen->setstatus("loading");
  int64_t offset = strtoll(Dzstandalonemarker + 8, nullptr, 10);
  std::string self = sys_utf8tomacroman(Dzcommandname);
  DzStream *stream = sys_open(self.c_str(), "rb", true, false, offset);
  char *path = nullptr;
  if (stream == nullptr &&
      !d->openinpath(self.c_str(), "PATH", path, stream, offset)) {
    fprintf(stderr, "%s: Can't dopen file %s, error was %d\n", Dzcommandname,
            Dzcommandname, sys_geterrno());
    return IO_ERROR;
  }
  char version[DISPATCH_VERSION_SIZE] = "";
  DzStack *stack = new DzStack;
  stack->setparent(d);
  stack->setfilename(path != nullptr ? path : self.c_str());
  d->appendstack(stack);
  if (d->readheader(stream, version) != IO_NORMAL || !readframe(stream) ||
      !readstack(stack, stream, version)) {
    fprintf(stderr, "%s: Error reading file %s\n", Dzcommandname,
            Dzcommandname);
    sys_close(&stream);
    delete[] path;
    return IO_ERROR;
  }
  sys_close(&stream);
  delete[] path;
  Dztopstack = Dzdefaultstack = stack;
  stack->loaded();
  Dzscreen->resetcursors();
  stack->getcurcard()->message(nt_message(MN_START_UP));
  stack->open();
  return IO_NORMAL;
}

// The -g text given to the rectangle of the stack a run opens first; a text
// that is no geometry is told on standard error and changes nothing.
static void applygeometry(DzStack *stack, const char *geometry) {
  if (geometry == nullptr || Dzscreen == nullptr)
    return;
  DzRect rect = stack->getrect();
  if (Dzscreen->parsegeometry(DzSlice::fromcstr(geometry), rect))
    stack->setrect(rect);
  else
    printerror("%s: bad geometry %s\n", geometry);
}

DzIOStatus DzDispatch::startup(const char *name, const char *geometry) {
  delete[] startfolder;
  startfolder = copytext(sys_getcurdir());
  std::string engine = sys_utf8tomacroman(Dzcommandname);
  size_t slash = engine.rfind('/');
  delete[] enginefolder;
  enginefolder = copytext(slash == std::string::npos ? std::string()
                                                     : engine.substr(0, slash));
  if (Dzstandalonemarker[8] != 'X')
    return startappended(this);
  if (name == nullptr)
    return IO_ERROR;
  DzStack *loaded = nullptr;
  bool fromstdin = strcmp(name, "-") == 0;
  DzIOStatus status = fromstdin ? loadstandardinput(this, loaded)
                                : loadfile(name, loaded);
  if (status != IO_NORMAL) {
    // Why, when the file could not be read, or what the reader said;
    // a script that did not parse has said so already.
    std::string why;
    if (const char *e = fromstdin ? nullptr : sys_whycantread(name))
      why = e;
    else if (!resultisempty())
      why = sys_texttosystem(resulttext());
    if (why.empty()) {
      printerror("%s: Can't load stack or script %s\n", name);
    } else {
      std::string w = sys_texttosystem(name);
      fprintf(stderr, "%s: Can't load stack or script %s: %s\n", Dzcommandname,
              w.c_str(), why.c_str());
    }
    return status;
  }
  if (!Dznoui) {
    Dzdefaultstack = Dztopstack = stacks;
    stacks->getcurcard()->message(nt_message(MN_START_UP));
    applygeometry(stacks, geometry);
    Dzscreen->resetcursors();
    stacks->open();
    return IO_NORMAL;
  }
  // A stack file run without a user interface (-u, or no display) becomes
  // the default stack, gets "startUp" and opens like a stack in a window
  // would.
  if (Dzdefaultstack == nullptr && stacks != nullptr) {
    Dzdefaultstack = Dztopstack = stacks;
    stacks->getcurcard()->message(nt_message(MN_START_UP));
    applygeometry(stacks, geometry);
    if (Dzdefaultstack != nullptr)
      stacks->open();
    return IO_NORMAL;
  }
  if (Dzdefaultstack == nullptr) {
    fprintf(stderr, "%s: No script supplied\n", Dzcommandname);
    return IO_ERROR;
  }
  Dzdefaultstack->getcurcard()->message(nt_message(MN_START_UP));
  return IO_NORMAL;
}

// ---- Saving ----------------------------------------------------------------

// Permission bits of a new stack file: read and write where the creation
// mask allows them. A stack file is data, never made executable; a file
// saved over keeps its own bits.
static uint16_t newfilemode() { return (uint16_t)(0666 & ~sys_getumask()); }

// The longest text a record holds (its size field of 16 bits counts the
// ending NUL).
static const size_t MAX_RECORD_TEXT = 65534;

// savefailure: the object whose record failed first while the stack was
// written; only compared and asked for its properties before the save
// returns.
#define STACKFILE_PRIVATE(V, O, K) V(DzObject *, savefailure, nullptr)
DZ_GLOBALS_DEFINE_WITH_PRIVATE(stackfile, DZ_GLOBALS_NONE, STACKFILE_PRIVATE,
                               nullptr)

void dispatch_notesavefailure(DzObject *obj) {
  if (savefailure == nullptr)
    savefailure = obj;
}

static std::string propertytext(DzObject *obj, uint16_t which) {
  DzValueHolder vh;
  if (obj->getprop(0, which, vh, DzSlice(), false) != ES_NORMAL)
    return std::string();
  if (vh.state == VS_NUMBER)
    vh.numbertostring();
  return std::string(vh.text.ptr != nullptr ? vh.text.ptr : "", vh.text.len);
}

// True when an attribute value of the HTML text ("attr=\"...\"") is longer
// than a record's text may be.
static bool longattribute(const std::string &html, const char *attr) {
  std::string key = std::string(attr) + "=\"";
  for (size_t at = html.find(key); at != std::string::npos;
       at = html.find(key, at + 1)) {
    size_t start = at + key.size();
    size_t end = html.find('"', start);
    if (end == std::string::npos)
      end = html.size();
    if (end - start > MAX_RECORD_TEXT)
      return true;
  }
  return false;
}

// "Error writing stack (the toolTip of button "b" of card ... is too
// long)": the object that failed and the property whose text is too long
// for its field, found among the texts an object's record holds.
static std::string toolongtext(DzObject *obj) {
  static const struct {
    uint16_t code;
    const char *name;
  } texts[] = {
      {P_NAME, "name"},         {P_TOOLTIP, "toolTip"},
      {P_LABEL, "label"},       {P_TEXTFONT, "textFont"},
      {P_MENUNAME, "menuName"}, {P_ACCELERATORTEXT, "acceleratorText"},
      {P_FILENAME, "fileName"},
  };
  const char *what = nullptr;
  for (const auto &t : texts)
    if (what == nullptr && propertytext(obj, t.code).size() > MAX_RECORD_TEXT) {
      what = t.name;
      break;
    }
  if (what == nullptr) {
    std::string html = propertytext(obj, P_HTMLTEXT);
    what = longattribute(html, "name") || longattribute(html, "href")
               ? "linkText"
           : longattribute(html, "face") ? "textFont"
                                         : "a text";
  }
  // the object's name is the text at fault: its id names it
  std::string name = propertytext(obj, strcmp(what, "name") == 0 ? P_LONGID
                                                                 : P_LONGNAME);
  std::string out = "Error writing stack (";
  if (strcmp(what, "a text") != 0)
    out += std::string("the ") + what + " of ";
  else
    out += "a text of ";
  return out + name + " is too long for its field)";
}

// Writes the frame and the stack; the result says why when it fails.
static bool writestack(DzStack *stack, DzStream *stream) {
  bool newformat = Dzstackfileversion > 2699;
  int status;
  if (newformat) {
    status = sys_write(binarymagic, 1, 8, stream);
  } else {
    char header[SHELL_HEADER_SIZE] = {};
    static const char text[] =
        "#!/bin/sh\n# Quillon 2.4 stack\n# The following is not ASCII text,\n"
        "# so now would be a good time to q out of more\f\n"
        "exec dz $0 \"$@\"\n";
    memcpy(header, text, sizeof text - 1);
    status = sys_write(header, 1, SHELL_HEADER_SIZE, stream);
  }
  if (status == IO_NORMAL)
    status = io_write_uint8(1, stream);
  if (status == IO_NORMAL)
    status = io_write_uint8(2, stream);
  if (status == IO_NORMAL)
    status = io_write_cstring(nullptr, 2, stream);
  if (status != IO_NORMAL) {
    handlerlist_setresult("Error writing stack (disk full?)");
    return false;
  }
  handlerlist_setresult(nullptr);
  savefailure = nullptr;
  status = stack->save(stream);
  if (status == IO_NORMAL)
    status = io_write_uint8(TAG_END, stream);
  DzObject *failed = savefailure;
  savefailure = nullptr;
  if (status != IO_NORMAL) {
    Dziostackkey = nullptr;
    if (resultisempty()) {
      // A write the file took is a text too long for its field, which
      // is never cut.
      bool writefailed = stream->file == nullptr || ferror(stream->file);
      if (writefailed)
        handlerlist_setresult("Error writing stack (disk full?)");
      else if (failed != nullptr)
        handlerlist_setresult(toolongtext(failed).c_str());
      else
        handlerlist_setresult(
            "Error writing stack (a text is too long for its field)");
    }
    return false;
  }
  return true;
}

DzIOStatus DzDispatch::savestack(DzStack *stack, DzSlice path) {
  DzStack *main = stack->getmainstack();
  if (Dzstandalonemarker[8] != 'X' && main == stacks) {
    handlerlist_setresult("can't save into standalone");
    return IO_ERROR;
  }
  std::string target = path.len != 0 ? std::string(path.ptr, path.len)
                       : main->getfilename() != nullptr
                           ? std::string(main->getfilename())
                           : std::string();
  if (target.empty()) {
    handlerlist_setresult("stack does not have a filename");
    return IO_ERROR;
  }
  if (target[0] != '/')
    target = dropslash(sys_getcurdir()) + "/" + target;
  // a folder is no stack file (the rename over it would fail only after
  // the whole stack was written)
  if (sys_exists(target.c_str(), false)) {
    handlerlist_setresult("can't open stack file");
    return IO_ERROR;
  }
  if (sys_nopermission(target.c_str())) {
    handlerlist_setresult("can't open stack file, no permission");
    return IO_ERROR;
  }
  std::string temp, fspath;
  DzStream *stream = sys_openreplacement(target.c_str(), temp, fspath);
  if (stream == nullptr) {
    handlerlist_setresult("can't open stack file");
    return IO_ERROR;
  }
  if (!writestack(main, stream)) {
    sys_discardreplacement(&stream, temp);
    return IO_ERROR;
  }
  if (!sys_commitreplacement(&stream, temp, fspath, newfilemode(), true)) {
    handlerlist_setresult("Error writing stack (disk full?)");
    return IO_ERROR;
  }
  // a stack saved under a new name takes its old file's resources along
  const char *oldname = main->getfilename();
  if (oldname != nullptr && *oldname != '\0' && target != oldname)
    sys_copyresourcefork(oldname, target);
  main->setfilename(target.c_str());
  return IO_NORMAL;
}

void DzStack::requestsave(DzSlice path) {
  std::string p(path.ptr != nullptr ? path.ptr : "", path.len);
  DzExecStatus status = getcurcard()->message(
      nt_message(MN_SAVE_STACK_REQUEST));
  if ((status == ES_NOT_HANDLED || status == ES_PASS) &&
      Dzdispatcher != nullptr)
    Dzdispatcher->savestack(this, DzSlice(p.data(), (uint32_t)p.size()));
}
