#include "commands/imagecommands.h"

#include <string>

#include "commands/services.h"
#include "commands/statementlist.h"
#include "interpreter/chunk.h"
#include "interpreter/errorlist.h"
#include "interpreter/expression.h"
#include "interpreter/globalprops.h"
#include "interpreter/handlerlist.h"
#include "interpreter/keywords.h"
#include "interpreter/scanner.h"
#include "interpreter/streamio.h"
#include "interpreter/util.h"
#include "interpreter/valueholder.h"
#include "objects/card.h"
#include "objects/control.h"
#include "objects/controlkinds.h"
#include "objects/display.h"
#include "objects/errorreport.h"
#include "objects/imageowner.h"
#include "objects/services.h"
#include "objects/stack.h"
#include "platform/files.h"
#include "platform/streams.h"

namespace {

// The format word the scanner reads next; 0 (stepped back) for none.
uint16_t formatword(DzScanner &sp) {
  DzCharClass cl;
  if (sp.next(cl) != PS_NORMAL)
    return 0;
  const DzKeywordEntry *te = nullptr;
  if (cl == CC_ID && sp.lookup(ST_EXPORT, te) == PS_NORMAL)
    return te->code;
  sp.backup();
  return 0;
}

// The words that name a snapshot's window by its id.
bool windowword(DzScanner &sp) {
  for (const char *w : {"window", "wd", "stack", "project", "proj"})
    if (cmd_skipword(sp, w))
      return true;
  return false;
}

// The from clause of a snapshot: [rect RECT [of | on]] [OBJECT | window
// WINDOW [of | on] [display DISPLAY]], ending before "to" or the end of
// the statement.
DzParseStatus parsefrom(DzScanner &sp, DzExpression *&rect, DzChunk *&object,
                        DzExpression *&window, DzExpression *&display,
                        uint16_t error) {
  if (cmd_skipword(sp, "rect") || cmd_skipword(sp, "rectangle")) {
    if (scr_parseexp(sp, false, false, rect) != PS_NORMAL)
      return cmd_parsefail(sp, error);
    if (!cmd_skipword(sp, "of") && !cmd_skipword(sp, "on"))
      return PS_NORMAL;
  }
  DzCharClass cl;
  DzParseStatus st = sp.next(cl);
  if (st != PS_NORMAL)
    return st == PS_ERROR ? PS_ERROR : PS_NORMAL;
  bool to = cmd_tokenis(sp, "to");
  sp.backup();
  if (to)
    return PS_NORMAL;
  if (windowword(sp)) {
    if (scr_parseexp(sp, false, false, window) != PS_NORMAL)
      return cmd_parsefail(sp, error);
    bool of = cmd_skipword(sp, "of") || cmd_skipword(sp, "on");
    if (cmd_skipword(sp, "display")) {
      if (scr_parseexp(sp, false, false, display) != PS_NORMAL)
        return cmd_parsefail(sp, error);
    } else if (of) {
      return cmd_parsefail(sp, error);
    }
    return PS_NORMAL;
  }
  object = new DzChunk(false);
  if (object->parse(sp, false) != PS_NORMAL)
    return cmd_parsefail(sp, error);
  return PS_NORMAL;
}

// The snapshot rectangle of a text: left, top, right, bottom.
bool torect(const std::string &text, DzRect &r) {
  int16_t l, t, rt, b;
  if (!util_text_to_rect(DzSlice(text.data(), (uint32_t)text.size()), l, t, rt,
                         b))
    return false;
  r.x = l;
  r.y = t;
  r.width = (uint16_t)(rt > l ? rt - l : 0);
  r.height = (uint16_t)(b > t ? b - t : 0);
  return true;
}

// The window id and display name of a snapshot's from clause; false when
// the id is not a number.
bool snapshotwindow(DzValueHolder &ep, DzExpression *window,
                    DzExpression *display, uint32_t &id, std::string &name) {
  id = 0;
  if (window != nullptr) {
    double v;
    if (!window->eval(ep) ||
        !util_text_to_real(DzSlice::fromcstr(util_holder_text(ep).c_str()), v,
                           false) ||
        v < 0 || v > 4294967295.0 || v != (double)(uint32_t)v)
      return false;
    id = (uint32_t)v;
  }
  if (display != nullptr) {
    if (!display->eval(ep))
      return false;
    name = util_holder_text(ep);
  }
  return true;
}

// A new image of the snapshot: of the object over the rectangle (its own
// rect when none is given), of the window (the rectangle within it, else
// all of it), or without either of the screen's rectangle. None when
// nothing could be drawn; the result then says why when a reason is known
// ("snapshot too large"), and is empty otherwise.
DzObject *takesnapshot(DzObject *obj, bool hasrect, const DzRect &r,
                       uint32_t window = 0, const char *display = nullptr) {
  handlerlist_setresult("");
  if (obj != nullptr)
    return Dzimageservice->snapshot(obj, hasrect ? r : obj->getrect());
  // A picture of the screen or a window holds no more than a window may.
  if ((uint64_t)r.width * r.height > DzDisplay::MAXWINDOWPIXELS) {
    handlerlist_setresult("snapshot too large");
    return nullptr;
  }
  DzBitmap *pixels = Dzscreen->snapshot(r, window, display);
  if (pixels == nullptr)
    return nullptr;
  DzObject *image = nullptr;
  DzControl *templ = DzControl::ascontrol(controlkinds_template(CT_IMAGE));
  if (templ != nullptr)
    image = templ->clone(false, 0);
  if (image != nullptr && (image->imageowner() == nullptr ||
                           !image->imageowner()->takepixels(pixels))) {
    delete image;
    image = nullptr;
  }
  Dzscreen->destroyimage(pixels);
  return image;
}

// The largest file an import reads: the image readers' own limit, and
// within what a slice of the stored bytes can hold.
constexpr uint64_t MAX_IMPORT_BYTES = uint64_t(1) << 30;

// The whole file as bytes, read into one buffer of the file's size where
// the size is known; false when it cannot be opened or holds more than an
// import takes (a device that never ends among them).
bool readfile(const std::string &path, std::string &out) {
  DzStream *s = sys_open(path.c_str(), "rb", true, false, 0);
  if (s == nullptr)
    return false;
  uint64_t left = 0;
  if (sys_remaining(s, &left) && left <= MAX_IMPORT_BYTES)
    out.reserve((size_t)left);
  char buf[65536];
  bool ok = true;
  for (;;) {
    size_t n = sizeof buf;
    int st = sys_read(buf, 1, &n, s);
    out.append(buf, n);
    if (out.size() > MAX_IMPORT_BYTES) {
      out.clear();
      ok = false;
      break;
    }
    if (st != IO_NORMAL || n == 0)
      break;
  }
  sys_close(&s);
  return ok;
}

// A file written a piece at a time into a new file beside it, opened by
// the first piece, which takes the old file's place only when complete: a
// picture that cannot be made or written leaves the old file as it was.
class FileWriter {
public:
  explicit FileWriter(const std::string &path) : path(path) {}
  ~FileWriter() {
    if (stream != nullptr)
      sys_discardreplacement(&stream, temp);
  }
  // False once the file could not be opened (openfailed) or written.
  bool put(const char *bytes, size_t count) {
    if (failed || (stream == nullptr && !open()))
      return false;
    if (count != 0 && io_write(bytes, 1, count, stream) != IO_NORMAL)
      failed = true;
    return !failed;
  }
  // The file, empty when nothing was put, takes the old one's place;
  // false when it could not be opened or written whole.
  bool finish() {
    if (failed || (stream == nullptr && !open()))
      return false;
    failed = !sys_commitreplacement(&stream, temp, target,
                                    (uint16_t)(0666 & ~sys_getumask()), false);
    return !failed;
  }
  bool openfailed = false;

private:
  bool open() {
    stream = sys_openreplacement(path.c_str(), temp, target);
    failed = openfailed = stream == nullptr;
    return !failed;
  }
  const std::string &path;
  std::string temp, target;
  DzStream *stream = nullptr;
  bool failed = false;
};

// The bytes as the whole file, written as the FileWriter writes.
// EE_EXPORT_CANT_OPEN or EE_EXPORT_CANT_WRITE on failure, else 0.
uint16_t writefile(const std::string &path, const std::string &bytes) {
  FileWriter out(path);
  if (out.put(bytes.data(), bytes.size()) && out.finish())
    return 0;
  return out.openfailed ? EE_EXPORT_CANT_OPEN : EE_EXPORT_CANT_WRITE;
}

}  // namespace

// ---- export ---------------------------------------------------------------------

DzExport::~DzExport() {
  delete rect;
  delete window;
  delete display;
  delete from;
  delete path;
  delete maskpath;
  delete source;
  delete dest;
}

DzParseStatus DzExport::parse(DzScanner &sp) {
  initpoint(sp);
  DzCharClass cl;
  if (sp.next(cl) != PS_NORMAL)
    return cmd_parsefail(sp, PE_EXPORT_NO_TYPE);
  sp.backup();
  first = formatword(sp);
  if (first == 0) {
    source = new DzChunk(false);
    if (source->parse(sp, false) != PS_NORMAL)
      return cmd_parsefail(sp, PE_EXPORT_BAD_SOURCE);
  }
  if (first == IF_SNAPSHOT && cmd_skipword(sp, "from") &&
      parsefrom(sp, rect, from, window, display, EE_EXPORT_NO_IMAGE) !=
          PS_NORMAL)
    return PS_ERROR;
  if (!cmd_skipword(sp, "to"))
    return cmd_parsefail(sp, PE_EXPORT_NO_TO);
  if (cmd_skipword(sp, "file")) {
    if (scr_parseexp(sp, false, false, path) != PS_NORMAL)
      return cmd_parsefail(sp, PE_EXPORT_BAD_PATH);
  } else {
    dest = new DzChunk(true);
    if (dest->parse(sp, false) != PS_NORMAL)
      return cmd_parsefail(sp, PE_EXPORT_BAD_DEST);
  }
  if (cmd_skipword(sp, "with")) {
    if (formatword(sp) == 0)
      return cmd_parsefail(sp, PE_EXPORT_NO_MASK);
    if (scr_parseexp(sp, false, false, maskpath) != PS_NORMAL)
      return cmd_parsefail(sp, PE_EXPORT_BAD_MASK);
  }
  if (cmd_skipword(sp, "as") && (format = formatword(sp)) == 0)
    return cmd_parsefail(sp, PE_EXPORT_BAD_SOURCE);
  return PS_NORMAL;
}

// Says in the report why a snapshot that drew nothing failed, where the
// cause is plain: an object whose stack has no window (a script run's own
// stack), or no rectangle, window or object to take the picture of.
static void snapshotremark(DzObject *of, bool placed) {
  DzStack *stack = of != nullptr ? of->getstack() : nullptr;
  if (of != nullptr && stack != nullptr && stack->getwindow() == nullptr)
    object_remarknowindow("export snapshot from an object", stack);
  else if (of == nullptr && !placed)
    Dzexecerrors.remark("export snapshot takes what a \"from\" names: "
                        "from rect <rect>, from <object> or from window <id>");
}

DzExecStatus DzExport::exec(DzValueHolder &ep) {
  DzObject *obj = nullptr;
  DzObject *made = nullptr;
  uint32_t parid = 0;
  if (source != nullptr &&
      (!source->getobj(ep, obj, parid, true) || obj == nullptr))
    return cmd_execfail(EE_EXPORT_NO_IMAGE, line, column);
  if (first == IF_SNAPSHOT) {
    DzRect r{-32768, -32768, 0, 0};
    if (rect != nullptr) {
      if (!rect->eval(ep) || !torect(util_holder_text(ep), r))
        return cmd_execfail(EE_EXPORT_NO_IMAGE, line, column);
    }
    DzObject *of = nullptr;
    if (from != nullptr &&
        (!from->getobj(ep, of, parid, true) || of == nullptr))
      return cmd_execfail(EE_EXPORT_NO_IMAGE, line, column);
    uint32_t id;
    std::string name;
    if (!snapshotwindow(ep, window, display, id, name))
      return cmd_execfail(EE_EXPORT_NO_IMAGE, line, column);
    made = obj = takesnapshot(of, rect != nullptr, r, id, name.c_str());
    // A snapshot refused for a reason writes nothing and leaves the reason
    // in the result, as an import does; one refused for none is an error
    // that says what the command needed.
    if (obj == nullptr) {
      if (!cmd_resultisempty())
        return ES_NORMAL;
      cmd_execfail(EE_EXPORT_NO_IMAGE, line, column);
      snapshotremark(of, rect != nullptr || id != 0);
      return ES_ERROR;
    }
  } else if (obj == nullptr) {
    // The last image of the current card of the default stack.
    DzCard *card = Dzdefaultstack != nullptr ? Dzdefaultstack->getcurcard()
                                             : nullptr;
    if (card != nullptr)
      obj = card->getchild(CT_LAST, DzSlice(), CT_IMAGE, 0);
    if (obj == nullptr || obj->getopencount() == 0)
      return cmd_execfail(EE_EXPORT_NO_IMAGE, line, column);
  }
  if (obj->gettype() != CT_IMAGE) {
    delete made;
    return cmd_execfail(EE_EXPORT_NOT_IMAGE, line, column);
  }
  std::string file, maskfile;
  if (path != nullptr) {
    if (!path->eval(ep)) {
      delete made;
      return cmd_execfail(EE_EXPORT_BAD_PATH, line, column);
    }
    file = util_holder_text(ep);
  }
  if (maskpath != nullptr) {
    if (!maskpath->eval(ep)) {
      delete made;
      return cmd_execfail(EE_EXPORT_BAD_PATH, line, column);
    }
    maskfile = util_holder_text(ep);
  }
  if (Dzsecuremode && (path != nullptr || maskpath != nullptr)) {
    delete made;
    return cmd_execfail(EE_EXPORT_CANT_OPEN, line, column);
  }
  std::string bytes, mask;
  bool empty = obj->getrect().width == 0 || obj->getrect().height == 0;
  if (path != nullptr) {
    // The file is written as it is made; a picture that cannot be made or
    // written leaves the old file as it was.
    FileWriter out(file);
    bool ok = empty ||
              (obj->imageowner() != nullptr &&
               obj->imageowner()->exportimage(
                   format,
                   [&out](const char *b, size_t n) { return out.put(b, n); },
                   maskpath != nullptr ? &mask : nullptr));
    delete made;
    if (!(ok && out.finish()))
      return cmd_execfail(out.openfailed ? EE_EXPORT_CANT_OPEN
                                         : EE_EXPORT_CANT_WRITE,
                          line, column);
    if (maskpath != nullptr) {
      if (uint16_t error = writefile(maskfile, mask))
        return cmd_execfail(error, line, column);
    }
    return ES_NORMAL;
  }
  bool ok = empty ||
            (obj->imageowner() != nullptr &&
             obj->imageowner()->exportimage(
                 format, bytes, maskpath != nullptr ? &mask : nullptr));
  delete made;
  if (!ok)
    return cmd_execfail(EE_EXPORT_CANT_WRITE, line, column);
  ep.copystring(bytes.data(), (uint32_t)bytes.size());
  if (!dest->set(ep, PR_INTO))
    return cmd_execfail(EE_EXPORT_CANT_WRITE, line, column);
  return ES_NORMAL;
}

// ---- import ---------------------------------------------------------------------

DzImportCommand::~DzImportCommand() {
  delete rect;
  delete window;
  delete display;
  delete path;
  delete maskpath;
  delete object;
}

DzParseStatus DzImportCommand::parse(DzScanner &sp) {
  initpoint(sp);
  DzCharClass cl;
  if (sp.next(cl) != PS_NORMAL)
    return cmd_parsefail(sp, PE_IMPORT_NO_TYPE);
  sp.backup();
  if ((format = formatword(sp)) == 0)
    return cmd_parsefail(sp, PE_IMPORT_NOT_FORMAT);
  if (format == IF_SNAPSHOT) {
    if (cmd_skipword(sp, "from"))
      return parsefrom(sp, rect, object, window, display, PE_IMPORT_BAD_PATH);
    return PS_NORMAL;
  }
  if (!cmd_skipword(sp, "from"))
    return cmd_parsefail(sp, PE_IMPORT_NO_FROM);
  if (!cmd_skipword(sp, "file"))
    return cmd_parsefail(sp, PE_IMPORT_NO_FILE);
  if (scr_parseexp(sp, false, false, path) != PS_NORMAL)
    return cmd_parsefail(sp, PE_IMPORT_BAD_PATH);
  if (cmd_skipword(sp, "with")) {
    if (formatword(sp) == 0)
      return cmd_parsefail(sp, PE_IMPORT_BAD_WITH);
    if (scr_parseexp(sp, false, false, maskpath) != PS_NORMAL)
      return cmd_parsefail(sp, PE_IMPORT_NO_MASK);
  }
  if (cmd_skipword(sp, "in") || cmd_skipword(sp, "into")) {
    object = new DzChunk(false);
    if (object->parse(sp, false) != PS_NORMAL)
      return cmd_parsefail(sp, PE_IMPORT_BAD_DEST);
  }
  return PS_NORMAL;
}

// A stack of another program (a HyperCard stack) becomes a new main stack,
// which opens; error 263 with the path when it is none the importer reads.
static DzExecStatus importstack(const std::string &file,
                                const std::string &bytes, uint16_t line,
                                uint16_t column) {
  DzStream *memory = sys_openmemory(
      DzSlice(bytes.data(), (uint32_t)bytes.size()));
  DzStack *imported = nullptr;
  int status = Dzstackimportservice->importstack(file.c_str(), memory,
                                                 imported);
  sys_close(&memory);
  if (status != DzStackImportService::SI_DONE) {
    Dzexecerrors.add(EE_IMPORT_CANT_READ, line, column,
                     DzSlice(file.data(), (uint32_t)file.size()));
    return ES_ERROR;
  }
  imported->openrect(imported->getrect(), STACK_MODE_OWN);
  return ES_NORMAL;
}

// Whether a stack that cannot be modified refuses what an import brings in:
// everything but a stack, which comes in as a stack of its own.
static bool refuses(DzStack *stack, uint16_t format) {
  return format != IF_STACK && stack != nullptr &&
         stack->getflag(F_STACK_CANT_MODIFY);
}

DzExecStatus DzImportCommand::exec(DzValueHolder &ep) {
  if (Dzsecuremode)
    return cmd_execfail(EE_IMPORT_CANT_OPEN, line, column);
  DzStack *stack = Dzdefaultstack;
  if (stack == nullptr || refuses(stack, format))
    return cmd_execfail(EE_IMPORT_LOCKED, line, column);
  // Reading and converting a file can take a while: the busy cursor.
  util_update_cursor(ep.object != nullptr ? ep.object->getstack() : stack,
                     false);
  uint32_t parid = 0;
  DzObject *obj = nullptr;
  if (object != nullptr &&
      (!object->getobj(ep, obj, parid, true) || obj == nullptr))
    return cmd_execfail(EE_IMPORT_BAD_VALUE, line, column);
  DzObject *image = nullptr;
  DzObject *owner = stack->getcurcard();
  if (format == IF_SNAPSHOT) {
    DzRect r{-32768, -32768, 0, 0};
    if (rect != nullptr &&
        (!rect->eval(ep) || !torect(util_holder_text(ep), r)))
      return cmd_execfail(EE_IMPORT_BAD_VALUE, line, column);
    uint32_t id;
    std::string name;
    if (!snapshotwindow(ep, window, display, id, name))
      return cmd_execfail(EE_IMPORT_BAD_VALUE, line, column);
    image = takesnapshot(obj, rect != nullptr, r, id, name.c_str());
    if (image == nullptr)
      return ES_NORMAL;
  } else {
    if (obj != nullptr) {
      if (obj->gettype() != CT_CARD && obj->gettype() != CT_GROUP)
        return cmd_execfail(EE_IMPORT_NOT_CARD, line, column);
      if (refuses(obj->getstack(), format))
        return cmd_execfail(EE_IMPORT_LOCKED, line, column);
      owner = obj;
    }
    std::string file, maskfile, bytes, mask;
    if (!path->eval(ep))
      return cmd_execfail(EE_IMPORT_BAD_VALUE, line, column);
    file = util_holder_text(ep);
    if (maskpath != nullptr) {
      if (!maskpath->eval(ep))
        return cmd_execfail(EE_IMPORT_BAD_VALUE, line, column);
      maskfile = util_holder_text(ep);
    }
    if (!readfile(file, bytes))
      return cmd_execfail(EE_IMPORT_CANT_OPEN, line, column);
    if (format == IF_STACK)
      return importstack(file, bytes, line, column);
    switch (Dzmediaservice->importmedia(format, file, bytes, stack, owner)) {
    case DzMediaService::IM_DONE:
      return ES_NORMAL;
    case DzMediaService::IM_BAD_FILE:
      return cmd_execfail(EE_IMPORT_CANT_READ, line, column);
    default:
      break;
    }
    if (maskpath != nullptr && !readfile(maskfile, mask))
      return cmd_execfail(EE_IMPORT_CANT_OPEN, line, column);
    DzControl *templ = DzControl::ascontrol(controlkinds_template(CT_IMAGE));
    image = templ != nullptr ? templ->clone(false, 0) : nullptr;
    if (image == nullptr || image->imageowner() == nullptr ||
        !image->imageowner()->importimage(
            DzSlice(bytes.data(), (uint32_t)bytes.size()),
            DzSlice(mask.data(), (uint32_t)mask.size()))) {
      delete image;
      return cmd_execfail(EE_IMPORT_CANT_READ, line, column);
    }
    // An image the file did not name is named after the file.
    size_t slash = file.rfind('/');
    if (image->getname() == nullptr)
      image->setname(
          file.substr(slash == std::string::npos ? 0 : slash + 1).c_str());
  }
  image->setparent(owner);
  static_cast<DzControl *>(image)->attach(PLACE_CENTER);
  return ES_NORMAL;
}

static const DzStatementRow rows[] = {
    {C_EXPORT, factory_makestatement<DzExport>},
    {C_IMPORT, factory_makestatement<DzImportCommand>},
};
const DzStatementTable Dzimagestatements = {rows, sizeof rows / sizeof rows[0]};
