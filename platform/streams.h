// DzStream, the one stream type of the system services: a buffered C
// library file stream (files, pipes, serial ports, the standard streams) or
// a read-only block of memory (a stack handed over as data). The byte
// readers and writers of the interpreter core sit on these operations and
// rely on their statuses: IO_NORMAL (0), IO_ERROR (2), IO_EOF (3).
#ifndef DZ_PLATFORM_STREAMS_H
#define DZ_PLATFORM_STREAMS_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "interpreter/types.h"

// Bits of DzStream::flags.
enum : uint16_t {
  SF_WRITTEN = 1,    // the write command wrote to it (closing may truncate)
  SF_APPEND = 2,     // opened for appending ("ab")
  SF_EOF = 4,        // a read met the end of the file
  SF_BORROWED = 8,   // the memory block is the caller's, never freed here
  SF_READONLY = 16,  // a file opened "rb": its size is taken once
};

// A file stream has only file set; a memory stream has file null and reads
// data[0..size) with position between data and data + size. Made by the
// sys_open* operations and freed only by sys_close.
struct DzStream {
  FILE *file = nullptr;
  char *data = nullptr;
  size_t size = 0;
  char *position = nullptr;
  uint16_t flags = 0;
  int64_t filesize = -1;  // of a read-only file, once known
};

// Opens a file by an engine path (Mac OS Roman; "~" and relative paths are
// resolved, links followed) with the C mode "rb", "wb", "ab" or "r+b". A
// missing file is created for every mode but "rb" ("r+b" through "wb+").
// With driver set the file (a serial port) is opened as it is, made
// non-blocking and given the serial settings (Dzserialservice). A
// non-zero offset positions the stream there. Null when nothing could be
// opened or the path names a folder. wholefile has no effect.
DzStream *sys_open(const char *path, const char *mode, bool wholefile,
                   bool driver, int64_t offset);

// A read-only stream over memory that the caller keeps alive until the
// stream is closed (flags SF_BORROWED).
DzStream *sys_openmemory(DzSlice data);

// A file stream over an open descriptor (fdopen with "rb" or "wb"); the
// stream owns the descriptor from then on. Null on failure.
DzStream *sys_openfd(int fd, const char *mode);

// A stream over an already open C stream, which it then owns (the standard
// streams are made this way and never closed).
DzStream *sys_openfile(FILE *file);

// Closes and frees the stream and sets *stream to null; a memory block is
// freed (free()) unless borrowed. Null is allowed. Answers 0.
int sys_close(DzStream **stream);

// Reads *count items of itemsize bytes. IO_NORMAL when all came; IO_EOF
// when the end cut the read (*count then says the whole items read, and
// SF_EOF is set on a file); IO_ERROR on a failure, a null stream or while
// Dzsignalinterrupt is set (nothing read).
int sys_read(void *dst, size_t itemsize, size_t *count, DzStream *stream);
// Reads exactly n bytes: IO_NORMAL, else IO_EOF when the end cut the read
// or the stream's error. Nothing to read is IO_NORMAL at once.
int sys_read_exact(DzStream *stream, void *dst, size_t n);
// Reads exactly n bytes onto the end of out in pieces of at most 64 KiB, so
// that a false length in a stream of unknown size cannot make a large
// allocation up front; the status as sys_read_exact's.
int sys_read_pieces(DzStream *stream, size_t n, std::string &out);

// Writes count items; IO_NORMAL when all were written, else IO_ERROR (also
// for null and memory streams, which are read-only).
int sys_write(const void *src, size_t itemsize, size_t count, DzStream *stream);

// Moves the position to offset from the start, the position or the end. A
// memory stream clamps into its block and always answers IO_NORMAL.
int sys_seekset(DzStream *stream, int64_t offset);
int sys_seekcur(DzStream *stream, int64_t offset);
// Puts back the one byte just read, so that the next read gives it again:
// the readers of tagged records look at a tag before they know whether it
// is theirs. Cheaper than a seek, which costs a file a system call.
int sys_unreadbyte(DzStream *stream, uint8_t byte);
int sys_seekend(DzStream *stream, int64_t offset);

// The bytes read ahead and not yet consumed, for a reader that scans them
// where they lie: a memory stream's rest, or what the C library holds in
// a file stream's buffer (none where its buffer cannot be seen). *bytes is
// valid until the stream is next read, moved or closed. sys_skipahead
// consumes the first n of them, as reading them would.
size_t sys_readahead(DzStream *stream, const char **bytes);
void sys_skipahead(DzStream *stream, size_t n);

// Position from the start (-1 on failure).
int64_t sys_tell(DzStream *stream);
// True at the end: the C end-of-file indicator, or a memory stream at its end.
bool sys_eof(DzStream *stream);
int sys_flush(DzStream *stream);
// Between reading and writing a stream opened for update.
int sys_sync(DzStream *stream);
// Truncates a file stream at its position.
int sys_trunc(DzStream *stream);
// Size of the file (0 when unknown) or of the memory block.
uint64_t sys_fsize(DzStream *stream);

// Bytes left to read when that can be known (a memory stream or a regular
// file): true with *left set; false for pipes, terminals and devices.
bool sys_remaining(DzStream *stream, uint64_t *left);

#endif
