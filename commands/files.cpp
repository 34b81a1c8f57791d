#include "commands/files.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include <unistd.h>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "commands/statementlist.h"
#include "interpreter/chunk.h"
#include "interpreter/errorlist.h"
#include "interpreter/expression.h"
#include "interpreter/factories.h"
#include "interpreter/handlerlist.h"
#include "interpreter/keywords.h"
#include "interpreter/scanner.h"
#include "interpreter/services.h"
#include "interpreter/streamio.h"
#include "interpreter/util.h"
#include "interpreter/valueholder.h"
#include "interpreter/variable.h"
#include "interpreter/varref.h"
#include "objects/display.h"
#include "objects/object.h"
#include "objects/stack.h"
#include "platform/files.h"
#include "platform/iotables.h"
#include "platform/macroman.h"
#include "platform/processes.h"
#include "platform/streams.h"
#include "platform/sysservices.h"

namespace {

const char EOFCHAR = '\x04';

// ---- Shared helpers ---------------------------------------------------------

// Whether the text is the end-of-file character or the word "eof".
bool iseof(const std::string &t) {
  return (!t.empty() && t[0] == EOFCHAR) || strcasecmp(t.c_str(), "eof") == 0;
}

// A whole number in the text (64-bit, for large files); false when the text
// is none.
bool textinteger(const std::string &t, int64_t &v) {
  double d;
  if (!util_text_to_real(DzSlice(t.data(), (uint32_t)t.size()), d, false) ||
      !std::isfinite(d) || d != std::floor(d) || std::fabs(d) > 9.0e18)
    return false;
  v = (int64_t)d;
  return true;
}

// Reads the next token and looks it up in a sub-table; false (stepping
// back over a token that is not there) when it is no word of the table.
bool nextin(DzScanner &sp, DzKeywordTable table, const DzKeywordEntry *&te) {
  DzCharClass cl;
  if (sp.next(cl) != PS_NORMAL)
    return false;
  if (cl == CC_ID && sp.lookup(table, te) == PS_NORMAL)
    return true;
  sp.backup();
  return false;
}

// Parses one expression into e (no comma lists).
bool parseexp(DzScanner &sp, DzExpression *&e) {
  return scr_parseexp(sp, false, false, e) == PS_NORMAL;
}

// Reads the word naming what read or write uses (file, process, socket,
// a standard stream ...) into kind; PS_ERROR after noword when nothing
// follows, after badword when it is no such word.
DzParseStatus parsestreamword(DzScanner &sp, uint8_t &kind, uint16_t noword,
                              uint16_t badword) {
  DzCharClass cl;
  if (sp.next(cl) != PS_NORMAL)
    return cmd_parsefail(sp, noword);
  const DzKeywordEntry *te = nullptr;
  if (cl != CC_ID || sp.lookup(ST_OPEN, te) != PS_NORMAL)
    return cmd_parsefail(sp, badword);
  kind = (uint8_t)te->code;
  return PS_NORMAL;
}

// The expression of a socket's message, which stands where "at" would.
bool parsemessage(DzScanner &sp, DzExpression *&at, bool &atismessage) {
  delete at;
  at = nullptr;
  if (!parseexp(sp, at))
    return false;
  atismessage = true;
  return true;
}

// Looks the name up among the open files.
DzIOEntry *findfile(const std::string &name) {
  size_t index;
  if (!io_find_file(name.c_str(), index))
    return nullptr;
  return &Dzopenfiletable[index];
}

}  // namespace

static void installprocessservice();

// targetpath: the name of the file, process or socket findtarget looks
// for, filled after the name's evaluation and used at once; readbuffer:
// the bytes of a delimited read, used by one read at a time
// (readbufferinuse). The buffers are kept between calls so that a long
// name or a line costs no allocation; they hold nothing between commands.
#define FILECOMMANDS_PRIVATE(V, O, K)                                          \
  K(std::string, targetpath, {})                                               \
  K(std::string, readbuffer, {})                                               \
  V(bool, readbufferinuse, false)
DZ_GLOBALS_DEFINE_WITH_PRIVATE(filecommands, DZ_GLOBALS_NONE,
                               FILECOMMANDS_PRIVATE, installprocessservice)

namespace {

// What findtarget found.
enum DzTargetStatus {
  TG_FOUND,    // open the right way
  TG_CLOSED,   // not open the right way: the result says so
  TG_BADNAME,  // the name does not evaluate
};

// Whether an open file or process may be read (write false) or written.
bool isopenfor(const DzIOEntry &e, bool write) {
  if (write)
    return e.output != nullptr && e.mode != OM_NEITHER && e.mode != OM_READ;
  return e.input != nullptr && e.mode != OM_APPEND && e.mode != OM_NEITHER &&
         e.mode != OM_WRITE;
}

// The open file of the name if it is at the table index hint, else none.
inline DzIOEntry *hintedfile(DzSlice name, size_t hint) {
  if (hint >= Dzopenfilecount)
    return nullptr;
  const char *n = Dzopenfiletable[hint].name;
  if (n == nullptr || strlen(n) != name.len ||
      (name.len != 0 && memcmp(n, name.ptr, name.len) != 0))
    return nullptr;
  return &Dzopenfiletable[hint];
}

// The open file of the name, tried first at the table index hint (where
// this statement found its file the last time), which is then set to
// where it was found. Names are unique in the table.
DzIOEntry *findfile(DzSlice name, size_t &hint, std::string &path) {
  if (DzIOEntry *e = hintedfile(name, hint))
    return e;
  if (name.ptr != path.data())
    path.assign(name.ptr, name.len);
  if (!io_find_file(path.c_str(), hint))
    return nullptr;
  return &Dzopenfiletable[hint];
}

// The open file, process or socket (kind FS_FILE, FS_DRIVER, FS_PROCESS,
// FS_SOCKET) that a read or write names: the entry of a file or process,
// the table index of a process or socket. TG_CLOSED after putting "... is
// not open ..." into the result, also for every other kind. A file's name
// is the text peeked when given, else the name's value; hint as findfile's.
DzTargetStatus findtarget(uint8_t kind, DzExpression *name, bool write,
                          DzValueHolder &ep, DzIOEntry *&entry, size_t &index,
                          size_t &hint, const DzSlice *peeked = nullptr) {
  entry = nullptr;
  std::string &path = targetpath;
  switch (kind) {
  case FS_FILE:
  case FS_DRIVER: {
    DzSlice text;
    if (peeked != nullptr) {
      text = *peeked;
    } else {
      if (!cmd_evaltext(name, ep, path))
        return TG_BADNAME;
      text = DzSlice(path.data(), (uint32_t)path.size());
    }
    entry = findfile(text, hint, path);
    if (entry != nullptr && isopenfor(*entry, write))
      return TG_FOUND;
    break;
  }
  case FS_PROCESS:
    if (!cmd_evaltext(name, ep, path))
      return TG_BADNAME;
    if (io_find_process(path.c_str(), index) &&
        isopenfor(Dzprocesstable[index], write)) {
      entry = &Dzprocesstable[index];
      return TG_FOUND;
    }
    handlerlist_setresult(write ? "process is not open for write"
                                : "process is not open for read");
    return TG_CLOSED;
  case FS_SOCKET:
    if (!cmd_evaltext(name, ep, path))
      return TG_BADNAME;
    if (io_find_socket(path.c_str(), index))
      return TG_FOUND;
    handlerlist_setresult("socket is not open");
    return TG_CLOSED;
  default:
    // folders, printing and the standard streams of the other direction
    break;
  }
  handlerlist_setresult(write ? "file is not open for write"
                              : "file is not open for read");
  return TG_CLOSED;
}

// Moves a file's stream to the position an at clause gives: "eof", a
// negative offset from the end, or a position that counts from first.
// False when that fails ("error seeking in file" in the result, errcode
// recorded when the position is no number).
bool seekat(DzStream *stream, const std::string &where, int64_t first,
            uint16_t errcode, uint16_t line, uint16_t column) {
  int64_t p = 0;
  int st;
  if (iseof(where)) {
    st = sys_seekend(stream, 0);
  } else if (!textinteger(where, p)) {
    Dzexecerrors.addexecerror(errcode, line, column);
    st = IO_ERROR;
  } else {
    st = p < 0 ? sys_seekend(stream, p) : sys_seekset(stream, p - first);
  }
  if (st != IO_NORMAL) {
    handlerlist_setresult("error seeking in file");
    return false;
  }
  return true;
}

// Whether a read or write may go on with what findtarget found. When it may
// not, ended is the statement's status: errcode recorded for a name that
// does not evaluate, normal for what is not open (the result says so).
bool targetfound(DzTargetStatus found, uint16_t errcode, uint16_t line,
                 uint16_t column, DzExecStatus &ended) {
  if (found == TG_BADNAME)
    ended = cmd_execfail(errcode, line, column);
  return found == TG_FOUND;
}

// Moves a file's stream to the position of an at clause (see seekat). When
// that fails, ended is the statement's status: errcode recorded for an at
// clause that does not evaluate, normal otherwise.
bool seekatclause(DzExpression *at, DzValueHolder &ep, DzStream *stream,
                  int64_t first, uint16_t errcode, uint16_t line,
                  uint16_t column, DzExecStatus &ended) {
  std::string where;
  if (!cmd_evaltext(at, ep, where)) {
    ended = cmd_execfail(errcode, line, column);
    return false;
  }
  return seekat(stream, where, first, errcode, line, column);
}

// ---- Waiting and byte reading -----------------------------------------------

// Waits up to seconds for the stream to become readable (or for anything
// the display handles). True when the user or a signal interrupted.
bool waitforinput(DzStream *s, double seconds) {
  int old = Dzwaitfd;
  Dzwaitfd = s != nullptr && s->file != nullptr ? fileno(s->file) : -1;
  bool aborted = Dzscreen->wait(seconds, false, true);
  Dzwaitfd = old;
  return aborted || Dzsignalinterrupt;
}

// Whether the process of the entry index still runs.
bool processalive(size_t process) {
  if (process == DzRead::noprocess)
    return false;
  sys_checkprocesses();
  return process < Dzprocesscount && Dzprocesstable[process].pid > 0;
}

// One byte from the stream: 0..255, -1 at the true end of the data (the
// end mark is set), -2 when nothing is there for now (an empty pipe or
// device) or the read failed.
inline int getbyte(DzStream *s) {
  if (s->file != nullptr) {
    int c = getc_unlocked(s->file);
    if (c != EOF)
      return c;
    if (feof(s->file)) {
      s->flags |= SF_EOF;
      return -1;
    }
    clearerr_unlocked(s->file);
    return -2;
  }
  if (s->position < s->data + s->size)
    return (unsigned char)*s->position++;
  return -1;
}

void ungetbyte(DzStream *s, int c) {
  if (s->file != nullptr)
    ungetc(c, s->file);
  else if (s->position > s->data)
    s->position--;
}

// Internal status of an interrupted wait (error 470 is then recorded).
const DzReadStatus RS_ABORT = (DzReadStatus)4;

// What to do after a short read: keep going (true) or stop with status.
// While a live process may still send, the wait goes on in slices of a
// quarter second at most, the last one cut to what is left, so a read
// waits its whole timeout, a short one included.
bool afterShortRead(DzStream *s, size_t process, bool realend, double &timeout,
                    bool &retried, DzReadStatus &status) {
  if (Dzsignalinterrupt) {
    status = RS_ERROR;
    return false;
  }
  if (realend || process == DzRead::noprocess) {
    status = RS_EOF;
    return false;
  }
  if (!processalive(process)) {
    // what the child wrote just before it ended is still in the pipe
    if (!retried) {
      retried = true;
      return true;
    }
    status = RS_EOF;
    return false;
  }
  if (!(timeout > 0)) {
    status = RS_TIMEOUT;
    return false;
  }
  double slice = timeout < 0.25 ? timeout : 0.25;
  timeout -= slice;
  if (waitforinput(s, slice)) {
    status = RS_ABORT;
    return false;
  }
  return true;
}

// Bytes per value of each unit (0: not a fixed-size unit).
uint8_t unitsize(uint8_t unit) {
  switch (unit) {
  case FU_CHARACTER:
  case FU_TOKEN:
  case FU_ELEMENT:
  case FU_INT1:
  case FU_UINT1:
    return 1;
  case FU_INT2:
  case FU_UINT2:
    return 2;
  case FU_INT4:
  case FU_UINT4:
  case FU_REAL4:
    return 4;
  case FU_INT8:
  case FU_UINT8:
  case FU_REAL8:
    return 8;
  default:
    return 0;
  }
}

bool istyped(uint8_t unit) {
  return unit != FU_CHARACTER && unit != FU_TOKEN && unit != FU_ELEMENT &&
         unitsize(unit) != 0;
}

uint64_t getbigendian(const unsigned char *p, size_t n) {
  uint64_t v = 0;
  for (size_t i = 0; i < n; i++)
    v = v << 8 | p[i];
  return v;
}

// Appends the low n bytes of v, most significant first.
void putbigendian(uint64_t v, size_t n, std::string &out) {
  for (size_t i = n; i-- > 0;)
    out.push_back((char)(unsigned char)(v >> (8 * i)));
}

// The typed values of the bytes as decimal texts joined by commas.
void formattyped(const std::string &bytes, uint8_t unit, DzValueHolder &ep) {
  size_t size = unitsize(unit);
  std::string out;
  DzValueHolder tmp;
  tmp.copycontext(ep);
  char text[64];
  for (size_t i = 0; i + size <= bytes.size(); i += size) {
    uint64_t v = getbigendian((const unsigned char *)bytes.data() + i, size);
    switch (unit) {
    case FU_INT1:
      snprintf(text, sizeof text, "%d", (int)(int8_t)v);
      break;
    case FU_INT2:
      snprintf(text, sizeof text, "%d", (int)(int16_t)v);
      break;
    case FU_INT4:
      snprintf(text, sizeof text, "%d", (int)(int32_t)v);
      break;
    case FU_INT8:
      snprintf(text, sizeof text, "%lld", (long long)(int64_t)v);
      break;
    case FU_UINT8:
      snprintf(text, sizeof text, "%llu", (unsigned long long)v);
      break;
    case FU_REAL4:
    case FU_REAL8: {
      double d;
      if (unit == FU_REAL4) {
        uint32_t w = (uint32_t)v;
        float f;
        memcpy(&f, &w, 4);
        d = f;
      } else {
        memcpy(&d, &v, 8);
      }
      tmp.setreal(d, ep.nfwidth, ep.nfmaxdecimals, ep.nfmindecimals);
      snprintf(text, sizeof text, "%.*s", (int)tmp.text.len, tmp.text.ptr);
      break;
    }
    default:  // the unsigned ones up to four bytes
      snprintf(text, sizeof text, "%u", (unsigned)v);
      break;
    }
    if (!out.empty() || i > 0)
      out += ',';
    out += text;
  }
  ep.copystring(out.data(), (uint32_t)out.size());
}

// A count of units to read: rounded, from 0 up to UINT32_MAX.
uint32_t wholecount(double d) {
  return d <= 0 ? 0 : d >= 4294967295.0 ? UINT32_MAX : (uint32_t)(d + 0.5);
}

// The index of the first byte of p[0..n) that is the delimiter, a CR, a
// NUL or above 127 (n when none is): the bytes before it are the same as
// text and as binary data, and no line ends among them.
size_t firstspecial(const char *p, size_t n, char delimiter) {
  size_t i = 0;
#ifdef __SSE2__
  // Sixteen bytes at a time: the bytes equal to the delimiter, to CR or to
  // zero, and those with the high bit, are marked by their high bits.
  const __m128i d = _mm_set1_epi8(delimiter), cr = _mm_set1_epi8('\r'),
                zero = _mm_setzero_si128();
  for (; i + 16 <= n; i += 16) {
    __m128i v = _mm_loadu_si128((const __m128i *)(const void *)(p + i));
    __m128i hit = _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(v, d), _mm_cmpeq_epi8(v, cr)),
        _mm_or_si128(_mm_cmpeq_epi8(v, zero), v));
    unsigned mask = (unsigned)_mm_movemask_epi8(hit);
    if (mask != 0)
      return i + (size_t)__builtin_ctz(mask);
  }
#endif
  for (; i < n; i++) {
    unsigned char c = (unsigned char)p[i];
    if (c == (unsigned char)delimiter || c == '\r' || c == 0 || c >= 0x80)
      break;
  }
  return i;
}

// One line or item that the stream holds read ahead whole, of bytes that
// text mode leaves alone: the holder borrows it (until the stream is next
// read). False, with nothing read, for any other.
bool readaheadline(DzStream *stream, char delimiter, DzValueHolder &ep) {
  const char *p;
  size_t n = sys_readahead(stream, &p);
  size_t i = firstspecial(p, n, delimiter);
  if (i == n || p[i] != delimiter || i >= UINT32_MAX - 1)
    return false;
  if (stream->file != nullptr)
    clearerr_unlocked(stream->file);
  ep.setstring(DzSlice(p, (uint32_t)(i + 1)));
  sys_skipahead(stream, i + 1);
  return true;
}

// Puts a read's outcome into the result.
void setreadresult(DzReadStatus st) {
  struct Text {
    const char *text;
    uint32_t len;
  };
  static const Text texts[] = {{"", 0},
                               {"eof", 3},
                               {"error reading file", 18},
                               {"timed out", 9},
                               {"error reading file", 18}};
  const Text &t = texts[st <= RS_ABORT ? st : RS_ERROR];
  handlerlist_setresult(DzSlice(t.text, t.len));
}

// The typed values of the comma-separated text, big-endian. False with
// the failing piece when a piece is no number.
bool packtyped(DzSlice data, uint8_t unit, std::string &out, DzSlice &bad) {
  size_t size = unitsize(unit);
  const char *p = data.ptr, *end = data.ptr + data.len;
  while (p <= end && data.len > 0) {
    const char *q = p;
    while (q < end && *q != ',')
      q++;
    DzSlice piece(p, (uint32_t)(q - p));
    double d;
    if (!util_text_to_real(piece, d, false)) {
      bad = piece;
      return false;
    }
    uint64_t v;
    if (unit == FU_REAL4) {
      float f = (float)d;
      uint32_t w;
      memcpy(&w, &f, 4);
      v = w;
    } else if (unit == FU_REAL8) {
      memcpy(&v, &d, 8);
    } else {
      // whole numbers round half away from zero, held to 64 bits
      double r = std::round(d);
      if (std::isnan(r))
        v = 0;
      else if (r >= 18446744073709551615.0)
        v = UINT64_MAX;
      else if (r >= 9223372036854775807.0)
        v = (uint64_t)r;
      else if (r <= -9223372036854775808.0)
        v = (uint64_t)INT64_MIN;
      else
        v = (uint64_t)(int64_t)r;
    }
    putbigendian(v, size, out);
    p = q + 1;
  }
  return true;
}

// The signal-name table of the system, searched case-insensitively with
// or without the "sig" prefix.
int lookupsignal(const std::string &name) {
  const char *n = name.c_str();
  if (strncasecmp(n, "sig", 3) == 0)
    n += 3;
  for (int s = 1; s < NSIG; s++) {
    const char *abbrev = sigabbrev_np(s);
    if (abbrev != nullptr && strcasecmp(abbrev, n) == 0)
      return s;
  }
  return 0;
}

}  // namespace

// ---- Shared entry points ------------------------------------------------------

bool files_securemode_refuses(uint16_t code, uint16_t line, uint16_t column) {
  if (!Dzsecuremode)
    return false;
  Dzexecerrors.addexecerror(code, line, column);
  return true;
}

namespace {
// "there is a process": a process of the table, as the openProcesses
// lists them (ended ones collected first).
class DzOpenProcessService : public DzProcessService {
public:
  bool processopen(const char *name) override {
    io_collect_processes();
    size_t index;
    return io_find_process(name, index);
  }
};
DzOpenProcessService processservice;
}  // namespace

static void installprocessservice() {
  Dzprocessservice.install(&processservice);
}

// ---- open -------------------------------------------------------------------

// Looks up the process or socket that open or close names: true when it
// is open as wanted (index: its entry), else the result says otherwise.
static bool checkopen(uint8_t source, const std::string &path, bool wantopen,
                      size_t &index) {
  bool socket = source == FS_SOCKET;
  bool open = socket ? io_find_socket(path.c_str(), index)
                     : io_find_process(path.c_str(), index);
  if (open == wantopen)
    return true;
  std::string why = socket ? "socket" : "process";
  why += open ? " is already open" : " is not open";
  handlerlist_setresult(DzSlice(why.data(), (uint32_t)why.size()));
  return false;
}

DzOpen::~DzOpen() {
  delete name;
  delete message;
  delete go;
}

DzParseStatus DzOpen::parse(DzScanner &sp) {
  initpoint(sp);
  if (cmd_skipword(sp, "secure"))
    secure = true;
  else if (cmd_skipword(sp, "datagram") || cmd_skipword(sp, "datagrams"))
    datagram = true;
  DzCharClass cl;
  if (sp.next(cl) != PS_NORMAL)
    return cmd_parsefail(sp, PE_OPEN_EOL);
  const DzKeywordEntry *te = nullptr;
  if (cl != CC_ID || sp.lookup(ST_OPEN, te) != PS_NORMAL) {
    // open stack and the like do what go does
    sp.backup();
    go = scr_newstatement(C_GO);
    DzParseStatus st;
    {
      DzErrorLock quiet;
      st = go->parse(sp);
    }
    if (st != PS_NORMAL)
      return cmd_parsefail(sp, PE_OPEN_GO);
    return PS_NORMAL;
  }
  source = (uint8_t)te->code;
  if (source == FS_PRINTING) {
    if (cmd_skipword(sp, "with")) {
      if (!cmd_skipword(sp, "dialog") && !cmd_skipword(sp, "dialogs") &&
          !cmd_skipword(sp, "error"))
        return cmd_parsefail(sp, PE_OPEN_MESSAGE);
      dialog = true;
      if (cmd_skipword(sp, "as")) {
        if (!cmd_skipword(sp, "sheet"))
          return cmd_parsefail(sp, PE_OPEN_MESSAGE);
        sheet = true;
      }
    }
    return PS_NORMAL;
  }
  cmd_skipword(sp, "to");
  if (!parseexp(sp, name))
    return cmd_parsefail(sp, PE_OPEN_NAME);
  if (cmd_skipword(sp, "for")) {
    for (bool kindgiven = false;;) {
      if (sp.next(cl) != PS_NORMAL)
        return cmd_parsefail(sp, PE_OPEN_NOMODE);
      if (cl != CC_ID || sp.lookup(ST_MODE, te) != PS_NORMAL)
        return cmd_parsefail(sp, PE_OPEN_MODE);
      if (te->code == 6 || te->code == 7) {
        if (kindgiven)
          return cmd_parsefail(sp, PE_OPEN_MODE);
        kindgiven = true;
        textmode = te->code == 6;
        continue;
      }
      mode = te->code;
      break;
    }
  }
  if (cmd_skipword(sp, "with")) {
    if (cmd_skipword(sp, "verification"))
      return PS_NORMAL;
    if (nextin(sp, ST_SUGAR, te) && te->type != TT_CHUNK)
      sp.backup();
    if (!parseexp(sp, message))
      return cmd_parsefail(sp, PE_OPEN_MESSAGE);
    if (cmd_skipword(sp, "with") && !cmd_skipword(sp, "verification"))
      Dzparseerrors.adderror(PE_OPEN_MESSAGE, sp);
  }
  if (cmd_skipword(sp, "without")) {
    if (cmd_skipword(sp, "verification"))
      verify = false;
    else
      Dzparseerrors.adderror(PE_OPEN_MESSAGE, sp);
  }
  return PS_NORMAL;
}

DzExecStatus DzOpen::exec(DzValueHolder &ep) {
  if (go != nullptr)
    return go->exec(ep);
  handlerlist_setresult("");
  if (files_securemode_refuses(EE_OPEN_SECURE, line, column))
    return ES_ERROR;
  if (source == FS_PRINTING) {
    // The job opens (one level deeper when open); the reason it cannot is
    // in the result. There is no print dialog: the job takes the print
    // settings as they are.
    Dzprinterservice->open();
    return ES_NORMAL;
  }
  std::string path;
  if (!cmd_evaltext(name, ep, path))
    return cmd_execfail(EE_OPEN_NAME, line, column);
  switch (source) {
  case FS_FILE:
  case FS_DRIVER: {
    io_close_file(path.c_str());
    static const char *const cmodes[] = {"ab", nullptr, nullptr,
                                         "rb", "wb",    "r+b"};
    const char *cmode = mode >= 0 && mode <= 5 ? cmodes[mode] : nullptr;
    DzStream *s = cmode != nullptr ? sys_open(path.c_str(), cmode, false,
                                              source == FS_DRIVER, 0)
                                   : nullptr;
    if (s == nullptr) {
      handlerlist_setresult("can't open that file");
      return ES_NORMAL;
    }
    if (mode == OM_APPEND)
      s->flags |= SF_APPEND;
    DzIOEntry &e = io_append_entry(Dzopenfiletable, Dzopenfilecount);
    e.name = new char[path.size() + 1];
    memcpy(e.name, path.c_str(), path.size() + 1);
    e.mode = mode;
    e.flag = textmode;
    if (mode == OM_READ || mode == OM_UPDATE)
      e.input = s;
    if (mode != OM_READ)
      e.output = s;
    return ES_NORMAL;
  }
  case FS_PROCESS: {
    size_t index;
    if (!checkopen(source, path, false, index))
      return ES_NORMAL;
    char *command = new char[path.size() + 1];
    memcpy(command, path.c_str(), path.size() + 1);
    sys_startprocess(command, nullptr, mode);
    // A start that failed has said why in the result.
    if (io_find_entry(Dzprocesstable, Dzprocesscount, path.c_str(), index))
      Dzprocesstable[index].flag = textmode;
    return ES_NORMAL;
  }
  case FS_SOCKET: {
    size_t index;
    if (!checkopen(source, path, false, index))
      return ES_NORMAL;
    std::string msg;
    if (message != nullptr && !cmd_evaltext(message, ep, msg))
      return cmd_execfail(EE_OPEN_MESSAGE, line, column);
    if (!Dzsocketservice->open(path.c_str(), datagram, ep.object,
                               message != nullptr ? msg.c_str() : nullptr,
                               secure, verify))
      handlerlist_setresult("sockets are not available");
    return ES_NORMAL;
  }
  default:
    return ES_NORMAL;
  }
}

// ---- close ------------------------------------------------------------------

DzClose::~DzClose() {
  delete name;
  delete stack;
}

DzParseStatus DzClose::parse(DzScanner &sp) {
  initpoint(sp);
  DzCharClass cl;
  if (sp.next(cl) != PS_NORMAL)
    return cmd_parsefail(sp, PE_CLOSE_EOL);
  const DzKeywordEntry *te = nullptr;
  if (cl == CC_ID && sp.lookup(ST_OPEN, te) == PS_NORMAL) {
    source = (uint8_t)te->code;
    if (source == FS_PRINTING || source == FS_STDIN || source == FS_STDOUT ||
        source == FS_STDERR)
      return PS_NORMAL;
    if (!parseexp(sp, name))
      return cmd_parsefail(sp, PE_CLOSE_NAME);
    return PS_NORMAL;
  }
  if (cl == CC_ID && sp.lookup(ST_VISUAL, te) == PS_NORMAL) {
    cmd_skipword(sp, "window");
    return PS_NORMAL;
  }
  sp.backup();
  stack = new DzChunk(false);
  if (stack->parse(sp, false) != PS_NORMAL)
    return cmd_parsefail(sp, PE_CLOSE_STACK);
  return PS_NORMAL;
}

DzExecStatus DzClose::exec(DzValueHolder &ep) {
  std::string path;
  bool named = source == FS_FILE || source == FS_DRIVER ||
               source == FS_PROCESS || source == FS_SOCKET;
  if (named && !cmd_evaltext(name, ep, path))
    return cmd_execfail(EE_CLOSE_NAME, line, column);
  size_t index;
  switch (source) {
  case FS_NONE:
    break;
  case FS_FILE:
  case FS_DRIVER:
    handlerlist_setresult(io_close_file(path.c_str()) ? ""
                                                      : "file is not open");
    return ES_NORMAL;
  case FS_PROCESS: {
    if (!checkopen(source, path, true, index))
      return ES_NORMAL;
    int32_t pid = Dzprocesstable[index].pid;
    sys_closeprocess(index);
    // a filter ends when its input closes: give it a moment, so that the
    // process lists no longer show it
    for (int i = 0; i < 10 && pid > 0; i++) {
      sys_checkprocesses();
      size_t j;
      bool found = false;
      for (j = 0; j < Dzprocesscount; j++)
        if (Dzprocesstable[j].pid == pid)
          found = true;
      if (!found)
        break;
      sys_sleep(0.01);
    }
    io_collect_processes();
    return ES_NORMAL;
  }
  case FS_SOCKET: {
    if (!checkopen(source, path, true, index))
      return ES_NORMAL;
    Dzsocketservice->close(index);
    handlerlist_setresult("");
    return ES_NORMAL;
  }
  case FS_PRINTING:
    // The outermost close prints the job's pages; a failure leaves its
    // reason in the result.
    handlerlist_setresult("");
    Dzprinterservice->close(false);
    return ES_NORMAL;
  default:
    // the standard streams and folders have nothing to close (never the
    // default stack)
    handlerlist_setresult("");
    return ES_NORMAL;
  }
  // The stack form.
  DzObject *obj = Dzdefaultstack;
  if (stack != nullptr) {
    uint32_t parid = 0;
    obj = nullptr;
    if (!stack->getobj(ep, obj, parid, true) || obj == nullptr ||
        obj->gettype() != CT_STACK)
      return cmd_execfail(EE_CLOSE_STACK, line, column);
  }
  if (obj != nullptr)
    obj->close();
  return ES_NORMAL;
}

// ---- read -------------------------------------------------------------------

DzRead::~DzRead() {
  delete name;
  delete count;
  delete timeout;
  delete at;
  delete it;
}

DzParseStatus DzRead::parse(DzScanner &sp) {
  initpoint(sp);
  if (!cmd_skipword(sp, "from"))
    return cmd_parsefail(sp, PE_READ_FROM);
  if (parsestreamword(sp, source, PE_READ_EOL, PE_READ_SOURCE) != PS_NORMAL)
    return PS_ERROR;
  if (source != FS_STDIN && !parseexp(sp, name))
    return cmd_parsefail(sp, PE_READ_NAME);
  if (cmd_skipword(sp, "at")) {
    if (!parseexp(sp, at))
      return cmd_parsefail(sp, PE_READ_AT);
  }
  DzCharClass cl;
  const DzKeywordEntry *te = nullptr;
  if (sp.next(cl) != PS_NORMAL)
    return cmd_parsefail(sp, PE_READ_NOCLAUSE);
  if (cl != CC_ID || sp.lookup(ST_REPEAT, te) != PS_NORMAL)
    return cmd_parsefail(sp, PE_READ_CLAUSE);
  clause = (uint8_t)te->code;
  if (clause == 7) {
    if (!cmd_skipword(sp, "message") && !cmd_skipword(sp, "msg"))
      cmd_skipword(sp, "box");
    if (!parsemessage(sp, at, atismessage))
      return cmd_parsefail(sp, PE_READ_MESSAGE);
    return getit(sp, it);
  }
  if (cmd_skipword(sp, "no") || cmd_skipword(sp, "not")) {
    if (!nextin(sp, ST_SUGAR, te))
      return cmd_parsefail(sp, PE_READ_COUNT);
  } else if (!parseexp(sp, count)) {
    return cmd_parsefail(sp, PE_READ_COUNT);
  }
  double d;
  if (clause == 2 && count != nullptr && count->fixednumber(d)) {
    fixedcount = wholecount(d);
    countfixed = true;
  }
  if (clause == 2 && nextin(sp, ST_UNIT, te))
    unit = (uint8_t)te->code;
  if (getdelay(sp, timeout, timeoutunit) != PS_NORMAL)
    return cmd_parsefail(sp, PE_READ_TIMEOUT);
  if (cmd_skipword(sp, "with")) {
    if (cmd_skipword(sp, "message") && !parsemessage(sp, at, atismessage))
      return cmd_parsefail(sp, PE_READ_MESSAGE);
  }
  return getit(sp, it);
}

DzReadStatus DzRead::readcount(DzStream *stream, size_t process, uint8_t unit,
                               uint32_t count, DzValueHolder &ep,
                               double timeout, bool text) {
  size_t size = unitsize(unit);
  if (size == 0)
    size = 1;
  // The holder keeps at most 4 GB less one byte.
  uint64_t total = (uint64_t)count * size;
  if (total > UINT32_MAX - 1)
    total = UINT32_MAX - 1;
  // Characters of UTF-8 text: whole characters counted so far, the bytes
  // they take, and what an unfinished last one still lacks.
  bool utf8 = text && unit == FU_CHARACTER;
  size_t chars = 0, scanned = 0, pending = 0;
  std::string bytes;
  DzReadStatus status = RS_NORMAL;
  bool retried = false;
  if (stream->file != nullptr)
    clearerr_unlocked(stream->file);
  for (;;) {
    size_t want;
    if (!utf8) {
      if (bytes.size() >= total)
        break;
      want = (size_t)(total - bytes.size());
    } else {
      scanned += sys_utf8scan(bytes.data() + scanned, bytes.size() - scanned,
                              chars, pending);
      if (chars >= total && pending == 0)
        break;
      // One byte per character still wanted, or the bytes that finish the
      // last one first: never more than the characters asked for.
      want = pending != 0 ? pending : (size_t)(total - chars);
      if (bytes.size() + want > UINT32_MAX - 1)
        break;
    }
    if (want > 1u << 20)
      want = 1u << 20;
    size_t used = bytes.size();
    bytes.resize(used + want);
    size_t n = want;
    int st = sys_read(&bytes[used], 1, &n, stream);
    bytes.resize(used + n);
    if (st == IO_NORMAL)
      continue;
    bool realend = stream->file == nullptr || feof(stream->file);
    if (stream->file != nullptr && !feof(stream->file))
      clearerr_unlocked(stream->file);
    if (!afterShortRead(stream, process, realend, timeout, retried, status))
      break;
  }
  if (status == RS_ABORT)
    return status;
  if (istyped(unit))
    formattyped(bytes, unit, ep);
  else
    ep.copystring(bytes.data(), (uint32_t)bytes.size());
  return status;
}

namespace {

// A byte not yet read, or not yet looked at.
const int NOBYTE = INT_MIN;

// One line or item found whole in what the stream holds read ahead: the
// holder borrows it. False, with nothing read, when it is not there whole
// or a CR before it may end a line (with lfsentinel).
bool readaheaddelimited(DzStream *stream, char last, bool lfsentinel,
                        DzValueHolder &ep) {
  const char *p;
  size_t n = sys_readahead(stream, &p);
  const char *q = n > 0 ? (const char *)memchr(p, last, n) : nullptr;
  if (q == nullptr || q - p >= UINT32_MAX - 1 ||
      (lfsentinel && memchr(p, '\r', (size_t)(q - p)) != nullptr))
    return false;
  size_t len = (size_t)(q - p) + 1;
  ep.setstring(DzSlice(p, (uint32_t)len));
  sys_skipahead(stream, len);
  return true;
}

// A line or item longer than what is read ahead: the runs before the
// delimiter go into out whole. done is set when the delimiter was read;
// else the answer is the byte the byte loop is to look at first (a CR
// that may end a line, or a negative getbyte), or NOBYTE.
int readlongline(DzStream *stream, char last, bool lfsentinel, std::string &out,
                 bool &done) {
  for (;;) {
    const char *p;
    size_t n = sys_readahead(stream, &p);
    if (n > 0) {
      const char *q = (const char *)memchr(p, last, n);
      size_t len = q != nullptr ? (size_t)(q - p) + 1 : n;
      const char *cr = lfsentinel ? (const char *)memchr(p, '\r', len)
                                  : nullptr;
      if (cr != nullptr)
        len = (size_t)(cr - p);
      out.append(p, len);
      sys_skipahead(stream, len);
      if (cr != nullptr)
        return NOBYTE;
      if (q != nullptr) {
        done = true;
        return NOBYTE;
      }
    }
    // Nothing read ahead (or no buffer to see): a byte refills it.
    int c = getbyte(stream);
    if (c < 0 || (c == '\r' && lfsentinel))
      return c;
    out.push_back((char)c);
    if ((char)c == last) {
      done = true;
      return NOBYTE;
    }
  }
}

// Whether the byte c, just put at the end of out, ends a word whose count
// brings count to zero; inword tells whether a word has begun.
bool endsword(int c, bool &inword, uint32_t &count) {
  bool space = c == ' ' || c == '\t' || c == '\n' || c == '\r';
  if (!space) {
    inword = true;
    return false;
  }
  if (!inword)
    return false;
  inword = false;
  return count > 0 && --count == 0;
}

// The sentinel of a delimited read as the byte loop looks for it.
struct Sentinel {
  const char *ptr;
  size_t len;
  char last;        // its last byte, the one looked for first
  bool lfsentinel;  // it begins with LF: a CR stands for it
};

// Whether out, whose last byte c was just put there, ends with the
// sentinel. bycr is set when a lone CR matched a one-byte LF sentinel.
inline bool endssentinel(const std::string &out, int c, const Sentinel &s,
                         bool &bycr) {
  if (s.len == 1) {
    if ((char)c == s.last)
      return true;
    bycr = c == '\r' && s.lfsentinel;
    return bycr;
  }
  if ((char)c != s.last || out.size() < s.len)
    return false;
  const char *tail = out.data() + out.size() - s.len;
  return (tail[0] == s.ptr[0] || (s.lfsentinel && tail[0] == '\r')) &&
         memcmp(tail + 1, s.ptr + 1, s.len - 1) == 0;
}

// Reads byte by byte into out up to the count-th sentinel or word (held:
// a byte to look at first, or NOBYTE), waiting on a live process while the
// time-out lasts. Without a sentinel or words, reads to the end.
DzReadStatus readbytes(DzStream *stream, size_t process, uint32_t count,
                       DzSlice sentinel, bool wordmode, double timeout,
                       int held, std::string &out) {
  bool matching = !wordmode && sentinel.len > 0 && sentinel.ptr[0] != EOFCHAR;
  bool waits = wordmode || sentinel.len > 0;
  Sentinel sent = {sentinel.ptr, sentinel.len,
                   sentinel.len > 0 ? sentinel.ptr[sentinel.len - 1] : '\0',
                   sentinel.len > 0 && sentinel.ptr[0] == '\n'};
  bool inword = false;
  bool retried = false;
  DzReadStatus status = RS_NORMAL;
  for (;;) {
    int c = held != NOBYTE ? held : getbyte(stream);
    held = NOBYTE;
    if (c < 0) {
      if (!waits)
        return RS_EOF;
      if (!afterShortRead(stream, process, c == -1, timeout, retried, status))
        return status;
      continue;
    }
    out.push_back((char)c);
    if (wordmode) {
      if (endsword(c, inword, count))
        return status;
      continue;
    }
    bool bycr = false;
    if (!matching || !endssentinel(out, c, sent, bycr))
      continue;
    if (bycr) {
      // a line feed right after the CR belongs to the line end
      int d = getbyte(stream);
      if (d >= 0 && d != '\n')
        ungetbyte(stream, d);
    }
    if (count > 0 && --count == 0)
      return status;
  }
}

}  // namespace

DzReadStatus DzRead::readdelimited(DzStream *stream, size_t process,
                                   uint32_t count, DzSlice sentinel,
                                   DzValueHolder &ep, bool wordmode,
                                   double timeout) {
  size_t sl = sentinel.len;
  char last = sl > 0 ? sentinel.ptr[sl - 1] : 0;
  bool lfsentinel = sl > 0 && sentinel.ptr[0] == '\n';
  if (stream->file != nullptr)
    clearerr_unlocked(stream->file);
  // One line or item: its bytes are looked for where the stream holds them
  // read ahead. A CR that may end a line, and the end of what is read
  // ahead, are left to the ways below.
  bool single = !wordmode && sl == 1 && sentinel.ptr[0] != EOFCHAR &&
                count == 1;
  if (single && readaheaddelimited(stream, last, lfsentinel, ep))
    return RS_NORMAL;
  // A read started while another waits uses a buffer of its own.
  std::string own;
  bool usespare = !readbufferinuse;
  std::string &out = usespare ? readbuffer : own;
  readbufferinuse = true;
  out.clear();
  bool done = false;
  int held = NOBYTE;
  if (single)
    held = readlongline(stream, last, lfsentinel, out, done);
  DzReadStatus status = done ? RS_NORMAL
                             : readbytes(stream, process, count, sentinel,
                                         wordmode, timeout, held, out);
  if (status != RS_ABORT) {
    if (out.size() > UINT32_MAX - 1)
      out.resize(UINT32_MAX - 1);
    ep.copystring(out.data(), (uint32_t)out.size());
  }
  if (usespare) {
    readbufferinuse = false;
    if (readbuffer.capacity() > 1u << 16)
      std::string().swap(readbuffer);
  }
  return status;
}

DzExecStatus DzRead::exec(DzValueHolder &ep) {
  // A read of a file named by a plain variable or a literal, with nothing
  // else to evaluate, runs no script before the result is set at its end:
  // the result is not emptied first.
  DzSlice peeked;
  bool quiet = (source == FS_FILE || source == FS_DRIVER) &&
               timeout == nullptr && at == nullptr && clause == 2 &&
               (count == nullptr || countfixed) && name->peektext(ep, peeked);
  if (!quiet)
    handlerlist_setresult("");
  double seconds = 4294967295.0;
  if (timeout != nullptr && !gettimeout(ep, seconds))
    return ES_ERROR;
  ReadSource src;
  DzExecStatus ended;
  if (!findsource(ep, quiet, peeked, src, ended))
    return ended;
  if (src.stream == nullptr) {
    handlerlist_setresult("file is not open for read");
    return ES_NORMAL;
  }

  // Standard input and what was opened for text are the system's text
  // (UTF-8); typed units are bytes.
  bool systemtext = (source == FS_STDIN || src.textflag) && !istyped(unit);
  DzReadStatus status;
  bool plain = false;  // no byte that text mode would change
  if (clause == 2) {
    if (!readfor(ep, src, seconds, systemtext, status, plain))
      return ES_ERROR;
  } else if (clause == 5) {
    systemtext = source == FS_STDIN || src.textflag;
    if (!readuntil(ep, src, seconds, systemtext, status))
      return ES_ERROR;
  } else {
    return cmd_execfail(EE_READ_CLAUSE, line, column);
  }
  if (status == RS_ABORT) {
    Dzexecerrors.addexecerror(EE_READ_ABORT, line, column);
    handlerlist_setresult("error reading file");
    return ES_ERROR;
  }
  setreadresult(status);
  if (systemtext && !plain)
    sys_textfromsystem(ep);
  if (src.textflag && !plain)
    ep.crtolf();
  it->set(ep, false);
  return ES_NORMAL;
}

bool DzRead::gettimeout(DzValueHolder &ep, double &seconds) {
  if (!timeout->eval(ep)) {
    cmd_execfail(EE_READ_TIMEOUT, line, column);
    return false;
  }
  if (!ep.getreal(seconds, line, column, EE_READ_TIMEOUT_NUMBER))
    return false;
  if (timeoutunit == DU_MILLISECONDS)
    seconds /= 1000.0;
  else if (timeoutunit == DU_TICKS)
    seconds /= 60.0;
  return true;
}

inline bool DzRead::findsource(DzValueHolder &ep, bool quiet, DzSlice peeked,
                               ReadSource &src, DzExecStatus &ended) {
  ended = ES_NORMAL;
  if (source == FS_STDIN) {
    if (!Dznoui && isatty(0)) {
      handlerlist_setresult("eof");
      ep.setempty();
      it->set(ep, false);
      return false;
    }
    src.stream = Dzstdin;
    return true;
  }
  // The file of the last read first, without a call.
  DzIOEntry *e = quiet ? hintedfile(peeked, fileindex) : nullptr;
  size_t index;
  if (e == nullptr || !isopenfor(*e, false)) {
    if (!targetfound(findtarget(source, name, false, ep, e, index, fileindex,
                                quiet ? &peeked : nullptr),
                     EE_OPEN_NAME, line, column, ended))
      return false;
  }
  if (source == FS_SOCKET) {
    ended = readsocket(ep, index);
    return false;
  }
  src.stream = e->input;
  src.textflag = e->flag != 0;
  if (source == FS_PROCESS) {
    src.process = index;
  } else if (at != nullptr && !atismessage) {
    src.isfile = true;
    if (!seekatclause(at, ep, src.stream, 1, EE_READ_AT, line, column, ended))
      return false;
    src.stream->flags &= (uint16_t)~SF_WRITTEN;
  } else {
    src.isfile = true;
    if (src.stream->flags & SF_WRITTEN) {
      src.stream->flags &= (uint16_t)~SF_WRITTEN;
      sys_sync(src.stream);
    }
  }
  return true;
}

inline bool DzRead::readfor(DzValueHolder &ep, const ReadSource &src,
                            double seconds, bool systemtext,
                            DzReadStatus &status, bool &plain) {
  uint32_t n = fixedcount;
  if (count != nullptr && !countfixed) {
    double d;
    if (!count->eval(ep)) {
      cmd_execfail(EE_READ_COUNT, line, column);
      return false;
    }
    if (!ep.getreal(d, line, column, EE_READ_COUNT))
      return false;
    n = wholecount(d);
  }
  const char *delimiter = unit == FU_ITEM ? "," : "\n";
  if ((unit == FU_ITEM || unit == FU_LINE) && n == 1 &&
      readaheadline(src.stream, *delimiter, ep)) {
    status = RS_NORMAL;
    plain = true;
  } else if (unit == FU_ITEM || unit == FU_LINE) {
    status = readdelimited(src.stream, src.process, n, DzSlice(delimiter, 1),
                           ep, false, seconds);
  } else if (unit == FU_WORD) {
    status = readdelimited(src.stream, src.process, n, DzSlice(), ep, true,
                           seconds);
  } else {
    status = readcount(src.stream, src.process, unit, n, ep, seconds,
                       systemtext);
  }
  return true;
}

inline bool DzRead::readuntil(DzValueHolder &ep, const ReadSource &src,
                              double seconds, bool systemtext,
                              DzReadStatus &status) {
  std::string sentinel;
  if (count != nullptr && !cmd_evaltext(count, ep, sentinel)) {
    cmd_execfail(EE_READ_SENTINEL, line, column);
    return false;
  }
  if (systemtext)
    sentinel = sys_texttosystem(sentinel);
  if (src.isfile && !sentinel.empty() && sentinel[0] == EOFCHAR) {
    io_read_rest(ep, src.stream);
    status = RS_EOF;
  } else {
    status = readdelimited(src.stream, src.process, 1,
                           DzSlice(sentinel.data(), (uint32_t)sentinel.size()),
                           ep, false, seconds);
  }
  return true;
}

// A read from a socket: the socket layer reads and sets the result; what
// it read goes into it.
DzExecStatus DzRead::readsocket(DzValueHolder &ep, size_t index) {
  std::string msg;
  if (at != nullptr && atismessage && !cmd_evaltext(at, ep, msg))
    return cmd_execfail(EE_WRITE_VALUE, line, column);
  uint32_t n = 0;
  std::string sentinel;
  if (clause == 2 && count != nullptr) {
    double d;
    if (!count->eval(ep) || !ep.getreal(d, line, column, EE_READ_COUNT))
      return cmd_execfail(EE_READ_COUNT, line, column);
    n = wholecount(d);
    sentinel = unit == FU_ITEM   ? ","
               : unit == FU_LINE ? "\n"
               : unit == FU_WORD ? " "
                                 : "";
  } else if (count != nullptr && !cmd_evaltext(count, ep, sentinel)) {
    return cmd_execfail(EE_READ_SENTINEL, line, column);
  }
  bool store = Dzsocketservice->read(
      index, ep, n, sentinel.empty() ? nullptr : sentinel.c_str(),
      at != nullptr && atismessage ? msg.c_str() : nullptr);
  if (store)
    it->set(ep, false);
  return ES_NORMAL;
}

// ---- write ------------------------------------------------------------------

DzWrite::~DzWrite() {
  delete data;
  delete name;
  delete at;
}

DzParseStatus DzWrite::parse(DzScanner &sp) {
  initpoint(sp);
  if (scr_parseexp(sp, false, true, data) != PS_NORMAL)
    return cmd_parsefail(sp, PE_WRITE_DATA);
  if (!cmd_skipword(sp, "to") && !cmd_skipword(sp, "relative") &&
      !cmd_skipword(sp, "rel"))
    return cmd_parsefail(sp, PE_WRITE_TO);
  if (parsestreamword(sp, destination, PE_WRITE_EOL, PE_WRITE_DESTINATION) !=
      PS_NORMAL)
    return PS_ERROR;
  if (destination != FS_STDOUT && destination != FS_STDERR &&
      !parseexp(sp, name))
    return cmd_parsefail(sp, PE_WRITE_NAME);
  if (cmd_skipword(sp, "at")) {
    if (!parseexp(sp, at))
      return cmd_parsefail(sp, PE_WRITE_AT);
  } else if (cmd_skipword(sp, "with")) {
    if (!cmd_skipword(sp, "message") && !cmd_skipword(sp, "msg"))
      return cmd_parsefail(sp, PE_WRITE_AT);
    if (!parseexp(sp, at))
      return cmd_parsefail(sp, PE_WRITE_AT);
    atismessage = true;
  }
  // an optional preposition word and unit word
  DzCharClass cl;
  const DzKeywordEntry *te = nullptr;
  if (sp.next(cl) == PS_NORMAL) {
    if (cl == CC_ID && sp.lookup(ST_FACTOR, te) == PS_NORMAL &&
        te->type == TT_PREP) {
      if (nextin(sp, ST_UNIT, te))
        unit = (uint8_t)te->code;
    } else {
      sp.backup();
    }
  }
  return PS_NORMAL;
}

namespace {

// Cuts bytes for a process opened for text at their first EOF character:
// true when there was one, and the process's input is then to be closed.
bool cutateof(DzSlice &bytes) {
  const char *eof = bytes.len > 0
                        ? (const char *)memchr(bytes.ptr, EOFCHAR, bytes.len)
                        : nullptr;
  if (eof == nullptr)
    return false;
  bytes.len = (uint32_t)(eof - bytes.ptr);
  return true;
}

// Closes the entry's output; it stays open for what it could read.
void closeoutput(DzIOEntry &entry) {
  if (entry.input == entry.output)
    entry.output = nullptr;
  sys_close(&entry.output);
  entry.mode = entry.mode == OM_UPDATE ? OM_READ : OM_NEITHER;
}

}  // namespace

DzExecStatus DzWrite::exec(DzValueHolder &ep) {
  DzStream *stream = nullptr;
  DzIOEntry *entry = nullptr;
  bool isfile = false;
  if (destination == FS_STDOUT || destination == FS_STDERR) {
    stream = destination == FS_STDOUT ? Dzstdout : Dzstderr;
  } else {
    DzExecStatus ended;
    if (!finddestination(ep, entry, isfile, ended))
      return ended;
    stream = entry->output;
  }
  if (!data->eval(ep))
    return cmd_execfail(EE_WRITE_VALUE, line, column);
  if (ep.state == VS_NUMBER)
    ep.numbertostring();
  DzSlice bytes = ep.state == VS_ARRAY || ep.state == VS_NONE ? DzSlice()
                                                              : ep.text;
  // Text goes to the standard streams and to what was opened for text as
  // the system's text (UTF-8); typed units are numbers made into bytes.
  std::string converted;
  bool systemtext = destination == FS_STDOUT || destination == FS_STDERR ||
                    (entry != nullptr && entry->flag);
  if (systemtext && !istyped(unit))
    bytes = sys_texttosystem(bytes, converted);
  handlerlist_setresult("");
  // Text is written with line feeds as they are.
  bool closeafter = destination == FS_PROCESS && entry->flag && cutateof(bytes);
  bool ok = true;
  if (!writeunits(bytes, stream, ok))
    return ES_ERROR;
  if (!isfile)
    ok = sys_flush(stream) == IO_NORMAL && ok;
  if (closeafter)
    closeoutput(*entry);
  if (!ok) {
    if (stream != nullptr && stream->file != nullptr)
      clearerr(stream->file);
    handlerlist_setresult("error writing file");
    return ES_NORMAL;
  }
  if (isfile)
    stream->flags |= SF_WRITTEN;
  return ES_NORMAL;
}

inline bool DzWrite::finddestination(DzValueHolder &ep, DzIOEntry *&entry,
                                     bool &isfile, DzExecStatus &ended) {
  ended = ES_NORMAL;
  size_t index;
  DzSlice peeked;
  bool peek = (destination == FS_FILE || destination == FS_DRIVER) &&
              name->peektext(ep, peeked);
  if (!targetfound(findtarget(destination, name, true, ep, entry, index,
                              fileindex, peek ? &peeked : nullptr),
                   EE_WRITE_VALUE, line, column, ended))
    return false;
  if (destination == FS_SOCKET) {
    ended = writesocket(ep, index);
    return false;
  }
  if (destination == FS_PROCESS)
    return true;
  isfile = true;
  DzStream *stream = entry->output;
  if (at != nullptr && !atismessage)
    return seekatclause(at, ep, stream, 0, EE_WRITE_VALUE, line, column, ended);
  if (entry->input == stream && !(stream->flags & SF_WRITTEN)) {
    // a stream for update switches from reading to writing
    sys_sync(stream);
  }
  return true;
}

DzExecStatus DzWrite::writesocket(DzValueHolder &ep, size_t index) {
  std::string msg;
  if (at != nullptr && atismessage && !cmd_evaltext(at, ep, msg))
    return cmd_execfail(EE_WRITE_VALUE, line, column);
  if (!data->eval(ep))
    return cmd_execfail(EE_WRITE_VALUE, line, column);
  handlerlist_setresult("");
  Dzsocketservice->write(index, ep, ep.object,
                         at != nullptr && atismessage ? msg.c_str() : nullptr);
  return ES_NORMAL;
}

inline bool DzWrite::writeunits(DzSlice bytes, DzStream *stream, bool &ok) {
  if (unit == FU_TOKEN || unit == FU_ELEMENT) {
    ok = true;  // these units have no bytes of their own
  } else if (!istyped(unit)) {
    ok = sys_write(bytes.ptr, 1, bytes.len, stream) == IO_NORMAL;
  } else {
    std::string packed;
    DzSlice bad;
    if (!packtyped(bytes, unit, packed, bad)) {
      Dzexecerrors.add(EE_WRITE_NUMBER, line, column, bad);
      handlerlist_setresult("error writing file");
      return false;
    }
    ok = sys_write(packed.data(), 1, packed.size(), stream) == IO_NORMAL;
  }
  return true;
}

// ---- seek -------------------------------------------------------------------

DzSeek::~DzSeek() {
  delete offset;
  delete name;
}

DzParseStatus DzSeek::parse(DzScanner &sp) {
  initpoint(sp);
  DzCharClass cl;
  if (sp.next(cl) != PS_NORMAL)
    return cmd_parsefail(sp, PE_SEEK_EOL);
  if (cmd_tokenis(sp, "to"))
    kind = 11;
  else if (cmd_tokenis(sp, "relative") || cmd_tokenis(sp, "rel"))
    kind = 10;
  else if (cmd_tokenis(sp, "from"))
    kind = 5;
  else
    return cmd_parsefail(sp, PE_SEEK_FORM);
  if (!parseexp(sp, offset))
    return cmd_parsefail(sp, PE_SEEK_OFFSET);
  if (!cmd_skipword(sp, "in"))
    return cmd_parsefail(sp, PE_SEEK_IN);
  if (sp.next(cl) != PS_NORMAL)
    return cmd_parsefail(sp, PE_SEEK_NOFILE);
  if (!cmd_tokenis(sp, "file"))
    return cmd_parsefail(sp, PE_SEEK_FILE);
  if (!parseexp(sp, name))
    return cmd_parsefail(sp, PE_SEEK_NAME);
  return PS_NORMAL;
}

DzExecStatus DzSeek::exec(DzValueHolder &ep) {
  std::string path;
  if (!cmd_evaltext(name, ep, path))
    return cmd_execfail(EE_SEEK_NAME, line, column);
  DzIOEntry *e = findfile(path);
  DzStream *stream = e == nullptr          ? nullptr
                     : e->input != nullptr ? e->input
                                           : e->output;
  if (stream == nullptr) {
    Dzexecerrors.add(EE_SEEK_NOTOPEN, line, column,
                     DzSlice(path.data(), (uint32_t)path.size()));
    return ES_ERROR;
  }
  std::string where;
  if (!cmd_evaltext(offset, ep, where))
    return cmd_execfail(EE_SEEK_OFFSET, line, column);
  int64_t p = 0;
  int st;
  if (iseof(where))
    st = sys_seekend(stream, 0);
  else if (!textinteger(where, p))
    st = IO_ERROR;
  else if (kind == 11)
    st = p < 0 ? sys_seekend(stream, p) : sys_seekset(stream, p);
  else
    st = sys_seekcur(stream, p);
  stream->flags |= SF_APPEND;  // positioned: closing does not cut the file
  if (st != IO_NORMAL) {
    Dzexecerrors.add(EE_SEEK_OFFSET, line, column,
                     DzSlice(where.data(), (uint32_t)where.size()));
    return ES_ERROR;
  }
  return ES_NORMAL;
}

// ---- kill -------------------------------------------------------------------

DzKill::~DzKill() {
  delete signal;
  delete name;
}

DzParseStatus DzKill::parse(DzScanner &sp) {
  initpoint(sp);
  if (!cmd_skipword(sp, "process")) {
    if (scr_parseexp(sp, true, false, signal) != PS_NORMAL ||
        !cmd_skipword(sp, "process"))
      return cmd_parsefail(sp, PE_KILL_PROCESS);
  }
  if (!parseexp(sp, name))
    return cmd_parsefail(sp, PE_KILL_NAME);
  return PS_NORMAL;
}

int DzKill::getsignal(DzSlice name) {
  int s = lookupsignal(std::string(name.ptr ? name.ptr : "", name.len));
  return s != 0 ? s : SIGTERM;
}

DzExecStatus DzKill::exec(DzValueHolder &ep) {
  if (files_securemode_refuses(EE_KILL_NAME, line, column))
    return ES_ERROR;
  int sig = SIGTERM;
  if (signal != nullptr) {
    std::string text;
    if (!cmd_evaltext(signal, ep, text))
      return cmd_execfail(EE_KILL_SIGNAL, line, column);
    int64_t n;
    if (textinteger(text, n))
      sig = (int)(n < 0 ? -n : n) % 65536;
    else
      sig = getsignal(DzSlice(text.data(), (uint32_t)text.size()));
  }
  std::string path;
  if (!cmd_evaltext(name, ep, path))
    return cmd_execfail(EE_KILL_NAME, line, column);
  handlerlist_setresult("");
  size_t index;
  if (io_find_process(path.c_str(), index)) {
    int32_t pid = Dzprocesstable[index].pid;
    bool ending = sig == SIGTERM || sig == SIGKILL;
    if (ending)
      sys_closeprocess(index);
    sys_killprocess(pid, sig);
    if (ending && pid > 0) {
      bool alive = true;
      for (int i = 0; i < 19 && alive; i++) {
        sys_checkprocesses();
        alive = false;
        for (size_t j = 0; j < Dzprocesscount; j++)
          if (Dzprocesstable[j].pid == pid)
            alive = true;
        if (!alive)
          break;
        // a child that had not reached its program yet ran the engine's
        // own handler: send again
        if (i > 0)
          sys_killprocess(pid, sig);
        bool aborted = Dzscreen->wait(0.05, false, false);
        if (aborted) {
          Dzexecerrors.addexecerror(EE_KILL_ABORT, line, column);
          return ES_ERROR;
        }
      }
      if (alive) {
        handlerlist_setresult("process didn't die");
        for (size_t j = 0; j < Dzprocesscount; j++)
          if (Dzprocesstable[j].pid == pid)
            Dzprocesstable[j].pid = 0;
      }
    }
    io_collect_processes();
    return ES_NORMAL;
  }
  // A process id: only a single process other than the engine itself.
  int64_t pid;
  if (textinteger(path, pid) && pid >= 1 && pid <= INT_MAX &&
      pid != sys_getpid()) {
    sys_killprocess((int32_t)pid, sig);
    return ES_NORMAL;
  }
  handlerlist_setresult("process is not open");
  return ES_NORMAL;
}

// ---- Factory rows -------------------------------------------------------------

static const DzStatementRow rows[] = {
    {C_OPEN, factory_makestatement<DzOpen>},
    {C_CLOSE, factory_makestatement<DzClose>},
    {C_READ, factory_makestatement<DzRead>},
    {C_WRITE, factory_makestatement<DzWrite>},
    {C_SEEK, factory_makestatement<DzSeek>},
    {C_KILL, factory_makestatement<DzKill>},
};
const DzStatementTable Dzfilestatements = {rows, sizeof rows / sizeof rows[0]};
