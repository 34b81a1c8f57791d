// The commands that reach files, device drivers, child processes, sockets
// and the standard streams: open, close, read, write, seek and kill. Open
// files live in Dzopenfiletable, processes in Dzprocesstable
// (interpreter/streamio.h); outcomes a script is expected to handle are
// texts in the result, data read goes into "it".
#ifndef DZ_COMMANDS_FILES_H
#define DZ_COMMANDS_FILES_H
#include "interpreter/factoryrows.h"
#include "interpreter/statement.h"
#include "interpreter/types.h"
#include "platform/globaltable.h"
#include <cstddef>
#include <cstdint>

struct DzIOEntry;
struct DzStream;
class DzObject;

// What open, close, read and write act on (codes of the open words).
enum DzFileSource : uint8_t {
  FS_NONE = 0,
  FS_DIRECTORY = 1,
  FS_DRIVER = 2,
  FS_FILE = 3,
  FS_PRINTING = 5,
  FS_PROCESS = 6,
  FS_SOCKET = 7,
  FS_STDERR = 8,
  FS_STDIN = 9,
  FS_STDOUT = 10,
};

// Units of read and write.
enum DzFileUnit : uint8_t {
  FU_CHARACTER = 1,
  FU_INT1 = 2,
  FU_INT2 = 3,
  FU_INT4 = 4,
  FU_INT8 = 5,
  FU_ITEM = 6,
  FU_LINE = 7,
  FU_REAL4 = 8,
  FU_REAL8 = 9,
  FU_TOKEN = 10,
  FU_WORD = 11,
  FU_UINT1 = 12,
  FU_UINT2 = 13,
  FU_UINT4 = 14,
  FU_UINT8 = 15,
  FU_ELEMENT = 16,
};

// How a read ended; the result text follows from it.
enum DzReadStatus : uint8_t {
  RS_NORMAL = 0,
  RS_EOF = 1,      // "eof"
  RS_ERROR = 2,    // "error reading file"
  RS_TIMEOUT = 3,  // "timed out"
};

// Parse and execution errors of these commands.
enum : uint16_t {
  PE_CLOSE_STACK = 50,
  PE_CLOSE_NAME = 51,
  PE_CLOSE_EOL = 52,
  PE_KILL_NAME = 210,
  PE_KILL_PROCESS = 211,
  PE_OPEN_MESSAGE = 259,
  PE_OPEN_MODE = 260,
  PE_OPEN_NAME = 261,
  PE_OPEN_GO = 262,
  PE_OPEN_NOMODE = 263,
  PE_OPEN_EOL = 264,
  PE_READ_AT = 305,
  PE_READ_COUNT = 306,
  PE_READ_MESSAGE = 307,
  PE_READ_NAME = 308,
  PE_READ_SOURCE = 309,
  PE_READ_NOCLAUSE = 310,
  PE_READ_FROM = 311,
  PE_READ_CLAUSE = 312,
  PE_READ_EOL = 313,
  PE_SEEK_FORM = 357,
  PE_SEEK_NAME = 358,
  PE_SEEK_FILE = 359,
  PE_SEEK_OFFSET = 360,
  PE_SEEK_IN = 361,
  PE_SEEK_EOL = 362,
  PE_SEEK_NOFILE = 363,
  PE_READ_TIMEOUT = 449,
  PE_WRITE_AT = 453,
  PE_WRITE_DATA = 454,
  PE_WRITE_NAME = 455,
  PE_WRITE_DESTINATION = 456,
  PE_WRITE_TO = 457,
  PE_WRITE_EOL = 458,

  EE_CLOSE_NAME = 107,
  EE_CLOSE_STACK = 108,
  EE_WRITE_NUMBER = 222,  // token: the piece that is no number
  EE_KILL_NAME = 278,     // also: refused in secure mode
  EE_KILL_SIGNAL = 279,
  EE_OPEN_MESSAGE = 367,
  EE_OPEN_NAME = 368,  // also the name of read
  EE_OPEN_SECURE = 369,
  EE_READ_ABORT = 470,
  EE_READ_AT = 471,
  EE_READ_CLAUSE = 472,
  EE_READ_TIMEOUT = 473,
  EE_READ_TIMEOUT_NUMBER = 475,
  EE_READ_SENTINEL = 476,
  EE_READ_COUNT = 478,
  EE_SEEK_NAME = 521,
  EE_SEEK_OFFSET = 522,
  EE_SEEK_NOTOPEN = 523,  // token: the name
  EE_KILL_ABORT = 538,
  EE_WRITE_VALUE = 629,
};

// Secure mode (option -f, DZNOFILES): when it is on, records code at the
// statement's place and answers true, and the command must fail. Every
// command that touches files or processes asks this first.
bool files_securemode_refuses(uint16_t code, uint16_t line, uint16_t column);

// The file commands' table holds only file-private rows (the buffers of
// a target's name and of a delimited read); its reset installs the
// process service ("there is a process").
DZ_GLOBALS_DECLARE(filecommands, DZ_GLOBALS_NONE)

class DzOpen : public DzStatement {
public:
  ~DzOpen() override;
  DzParseStatus parse(DzScanner &sp) override;
  DzExecStatus exec(DzValueHolder &ep) override;

  uint8_t source = FS_NONE;
  DzExpression *name = nullptr;
  DzExpression *message = nullptr;
  int32_t mode = 5;  // update
  bool textmode = true;
  bool dialog = false;
  bool sheet = false;
  bool datagram = false;
  bool secure = false;
  bool verify = true;
  DzStatement *go = nullptr;  // open stack and the other go forms
};

class DzClose : public DzStatement {
public:
  ~DzClose() override;
  DzParseStatus parse(DzScanner &sp) override;
  DzExecStatus exec(DzValueHolder &ep) override;

  uint8_t source = FS_NONE;  // none: the stack form
  DzExpression *name = nullptr;
  DzChunk *stack = nullptr;  // none: the default stack
};

class DzRead : public DzStatement {
public:
  ~DzRead() override;
  DzParseStatus parse(DzScanner &sp) override;
  DzExecStatus exec(DzValueHolder &ep) override;

  // Reads count units of fixed size (characters, the typed units) from the
  // stream into the holder; with a process index the read waits for a live
  // process in quarter-second steps while the time-out lasts. With text
  // set, characters are those of the system's text (UTF-8): a character
  // may take several bytes, and none is cut.
  static DzReadStatus readcount(DzStream *stream, size_t process, uint8_t unit,
                                uint32_t count, DzValueHolder &ep,
                                double timeout, bool text = false);
  // Reads up to the count-th sentinel (LF also matches CR), or count words
  // in word mode; count 0 and an empty sentinel read to the end. The
  // holder's text may borrow bytes the stream holds read ahead: it is to
  // be taken before the stream is read again.
  static DzReadStatus readdelimited(DzStream *stream, size_t process,
                                    uint32_t count, DzSlice sentinel,
                                    DzValueHolder &ep, bool wordmode,
                                    double timeout);
  static const size_t noprocess = (size_t)-1;
  // The read from the socket of the table index.
  DzExecStatus readsocket(DzValueHolder &ep, size_t index);

  uint8_t source = FS_NONE;
  uint8_t clause = 0;  // 2 for, 5 until, 7 with
  uint8_t unit = FU_CHARACTER;
  DzDelayUnit timeoutunit = DU_TICKS;
  DzExpression *name = nullptr;
  DzExpression *count = nullptr;  // count or sentinel
  DzExpression *timeout = nullptr;
  DzExpression *at = nullptr;  // file position, or socket message
  DzVariableRef *it = nullptr;
  size_t fileindex = SIZE_MAX;  // the file's table index at the last read
  uint32_t fixedcount = 0;      // the count when it is a constant
  bool countfixed = false;
  bool atismessage = false;

private:
  // Where a read takes its bytes from: the stream, the process's table
  // index (noprocess: none), whether it was opened for text and whether it
  // is a file (not a process or a standard stream).
  struct ReadSource {
    DzStream *stream = nullptr;
    size_t process = noprocess;
    bool textflag = false;
    bool isfile = false;
  };
  // The time-out clause in seconds; false after recording the error.
  bool gettimeout(DzValueHolder &ep, double &seconds);
  // Finds the stream to read, moved to the at clause's position. False when
  // the read ends here (standard input at a terminal, a target not open, a
  // bad name or position, a socket's read done) with the status in ended.
  bool findsource(DzValueHolder &ep, bool quiet, DzSlice peeked,
                  ReadSource &src, DzExecStatus &ended);
  // read ... for count units: the units into the holder; plain is set when
  // the bytes need no text conversion. False after recording the error.
  bool readfor(DzValueHolder &ep, const ReadSource &src, double seconds,
               bool systemtext, DzReadStatus &status, bool &plain);
  // read ... until sentinel (the system's text when systemtext is set);
  // false after recording the error.
  bool readuntil(DzValueHolder &ep, const ReadSource &src, double seconds,
                 bool systemtext, DzReadStatus &status);
};

class DzWrite : public DzStatement {
public:
  ~DzWrite() override;
  DzParseStatus parse(DzScanner &sp) override;
  DzExecStatus exec(DzValueHolder &ep) override;

  DzExpression *data = nullptr;
  uint8_t destination = FS_NONE;
  uint8_t unit = FU_CHARACTER;
  DzExpression *name = nullptr;
  DzExpression *at = nullptr;   // file position, or socket message
  size_t fileindex = SIZE_MAX;  // the file's table index at the last write
  bool atismessage = false;

private:
  // Finds the open file, driver, process or socket to write to, a file
  // moved to the at clause's position. False when the write ends here (a
  // target not open, a bad name or position, a socket's write done) with
  // the status in ended; isfile is set for a file or a driver.
  bool finddestination(DzValueHolder &ep, DzIOEntry *&entry, bool &isfile,
                       DzExecStatus &ended);
  // The write to the socket of the table index.
  DzExecStatus writesocket(DzValueHolder &ep, size_t index);
  // Writes bytes in the command's unit (typed units: the numbers of the
  // comma-separated text packed); ok tells whether the stream took them.
  // False after recording a piece that is no number.
  bool writeunits(DzSlice bytes, DzStream *stream, bool &ok);
};

class DzSeek : public DzStatement {
public:
  ~DzSeek() override;
  DzParseStatus parse(DzScanner &sp) override;
  DzExecStatus exec(DzValueHolder &ep) override;

  uint8_t kind = 11;  // 11 absolute, 10 or 5 relative
  DzExpression *offset = nullptr;
  DzExpression *name = nullptr;
};

class DzKill : public DzStatement {
public:
  ~DzKill() override;
  DzParseStatus parse(DzScanner &sp) override;
  DzExecStatus exec(DzValueHolder &ep) override;
  // The signal number of a name ("term", "sigterm", "KILL" ...), from the
  // system's table; 15 when the name is unknown.
  static int getsignal(DzSlice name);

  DzExpression *signal = nullptr;
  DzExpression *name = nullptr;
};

// The rows of these commands for the statement factory.
extern const DzStatementTable Dzfilestatements;

#endif
