// The byte layer of stack files and binary file commands over DzStream
// (big-endian integers, counted strings, character-set tables), and the
// engine's table of sockets (those of open files and processes are the
// platform's, platform/iotables.h, which this header brings along).
//
// Every read and write answers the stream layer's I/O status: IO_NORMAL,
// IO_ERROR, or IO_EOF when a read met the end of the data.
#ifndef DZ_INTERPRETER_STREAMIO_H
#define DZ_INTERPRETER_STREAMIO_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "interpreter/types.h"
#include "platform/attention.h"
#include "platform/globaltable.h"
#include "platform/iotables.h"

struct DzStream;
class DzValueHolder;
class DzObject;
class DzSocket;

// Dzsockettable: the sockets, an array grown by one entry per socket and
// closed up when one goes (new[] / delete[]); a reset hands each to
// DzSocketService::deleted. Dziobyteswap: multi-byte integers are byte-swapped so
// that files stay big-endian (set when the host is little-endian).
// Dziocharsetmap: 8-bit text read is translated from ISO Latin-1 to Mac OS
// Roman. Dziostackkey: key of the password-protected stack being read or
// written (8 bytes and a NUL), or none: counted strings are scrambled on
// writing and unscrambled on reading. Dzsockettimeout, Dzmaxwait: the
// socketTimeoutInterval (seconds) and the longest socket wait.
// Dzsocketlooks: abort tests of running scripts since the message path was
// last asked to serve the sockets (msg_checkabort). A reset
// first resets the open files and processes (iotables_reset_globals).
#define DZ_STREAMIO_GLOBALS(V, O, K)                                           \
  O(DzSocket **, Dzsockettable, nullptr, streamio_deletesockets)               \
  V(DzAlert<size_t>, Dzsocketcount, 0)                                         \
  V(unsigned, Dzsocketlooks, 0)                                                \
  V(bool, Dziobyteswap, host_is_little_endian())                               \
  V(bool, Dziocharsetmap, false)                                               \
  V(const char *, Dziostackkey, nullptr)                                       \
  V(double, Dzsockettimeout, 10.0)                                             \
  V(double, Dzmaxwait, 60.0)
DZ_GLOBALS_DECLARE(streamio, DZ_STREAMIO_GLOBALS)

// Hands every socket of the table to DzSocketService::deleted and frees the
// table (Dzsocketcount is read, not reset).
void streamio_deletesockets(DzSocket **&table);

// What the socket housekeeping sees of one socket, filled by the sockets
// module through DzSocketService::state. The deadline pointers point into the
// socket (null when it has no such pending request).
struct DzSocketState {
  const char *name = nullptr;
  DzObject *object = nullptr;
  bool waiting = false;  // a read or write command waits on it
  bool listening = false;
  bool connected = false;
  bool closing = false;  // closes once its pending writes are sent
  int fd = 0;            // 0 once closed
  size_t unread = 0;     // received bytes not yet read
  double *connectdeadline = nullptr;
  double *readdeadline = nullptr;
  double *writedeadline = nullptr;
};
// Deletes closed sockets nobody waits on, posts "socketTimeout" for those
// past a deadline (pushing their deadlines Dzsockettimeout on), and answers
// the time of the next deadline (at most now + Dzmaxwait).
double io_check_sockets(double now);
// Housekeeping, then the oldest socket of that name.
bool io_find_socket(const char *name, size_t &index);
// Housekeeping, then deletes every socket that notifies the object.
void io_close_object_sockets(DzObject *object);

// Stream primitives; the stream comes last.
int io_read(void *buffer, size_t itemsize, size_t &count, DzStream *stream);
int io_write(const void *data, size_t itemsize, size_t count, DzStream *stream);
// Reads from the position to the end into the holder's buffer; the holder
// then holds what was read as text. Always IO_NORMAL.
int io_read_rest(DzValueHolder &holder, DzStream *stream);
// Reads a line of at most n - 1 bytes (n >= 1) into buffer, NUL-terminated
// and without its line feed; the stream is left after the line feed. An
// empty read gives an empty line and IO_EOF; IO_ERROR when the read or the
// move back fails. A longer line is cut to n - 1 bytes, the stream left
// after the n bytes read.
int io_read_line(char *buffer, size_t n, DzStream *stream);

// Integers of up to 8 bytes in the file's byte order (see Dziobyteswap).
int io_read_ordered(void *value, size_t size, DzStream *stream);
int io_write_ordered(const void *value, size_t size, DzStream *stream);
// Big-endian unsigned numbers of 1 to 4 bytes, whatever the platform's
// order: appended to a string, decoded from bytes, read from a stream.
void io_append_be(std::string &out, uint32_t v, int bytes);
uint32_t io_be_value(const unsigned char *b, int bytes);
int io_read_be(DzStream *stream, int bytes, uint32_t &v);
template <typename T> int io_read_int(T &value, DzStream *stream) {
  static_assert(sizeof(T) <= sizeof(uint64_t), "an integer of a file");
  return io_read_ordered(&value, sizeof value, stream);
}
template <typename T> int io_write_int(T value, DzStream *stream) {
  static_assert(sizeof(T) <= sizeof(uint64_t), "an integer of a file");
  return io_write_ordered(&value, sizeof value, stream);
}
// The widths the file formats use, by name.
inline constexpr auto io_read_uint32 = io_read_int<uint32_t>;
inline constexpr auto io_read_int32 = io_read_int<int32_t>;
inline constexpr auto io_read_uint16 = io_read_int<uint16_t>;
inline constexpr auto io_read_int16 = io_read_int<int16_t>;
inline constexpr auto io_read_uint8 = io_read_int<uint8_t>;
inline constexpr auto io_read_int8 = io_read_int<int8_t>;
inline constexpr auto io_write_uint32 = io_write_int<uint32_t>;
inline constexpr auto io_write_int32 = io_write_int<int32_t>;
inline constexpr auto io_write_uint16 = io_write_int<uint16_t>;
inline constexpr auto io_write_int16 = io_write_int<int16_t>;
inline constexpr auto io_write_uint8 = io_write_int<uint8_t>;
inline constexpr auto io_write_int8 = io_write_int<int8_t>;
// The value's bytes as the host holds them, never swapped.
int io_write_double(double value, DzStream *stream);
int io_write_float(float value, DzStream *stream);

// Translate n bytes in place between ISO Latin-1 and Mac OS Roman.
void io_latin1_to_macroman(char *buffer, size_t n);
void io_macroman_to_latin1(char *buffer, size_t n);

// Counted strings: a length field of fieldsize bytes (1, 2 or 4; any other
// size moves nothing and answers IO_NORMAL) counting the bytes plus a NUL,
// 0 for none, then the bytes and the NUL.
//
// Reads a NUL-terminated text into a new buffer (delete[]) or none. A
// length beyond the bytes left in the stream answers IO_EOF without
// allocating.
int io_read_cstring(char *&text, uint8_t fieldsize, DzStream *stream);
// Writes a NUL-terminated text (none writes the length 0). A text too long
// for its field is not cut: nothing is written and the answer is IO_ERROR.
int io_write_cstring(const char *text, uint8_t fieldsize, DzStream *stream);
// As io_read_cstring for bytes that may hold NULs; length excludes the NUL.
// With sixteen set the text is UTF-16, stored big-endian.
int io_read_string(char *&bytes, uint32_t &length, bool sixteen,
                   uint8_t fieldsize, DzStream *stream);
// As io_read_string (8-bit) into a string; none reads as the empty text.
int io_read_text(std::string &text, uint8_t fieldsize, DzStream *stream);
// As io_write_cstring for n bytes (none: bytes null); the caller's bytes
// are not changed.
int io_write_string(const char *bytes, uint32_t n, bool sixteen,
                    uint8_t fieldsize, DzStream *stream);

// Sets a memory stream's position, clamped into its data.
void io_memory_seek(DzStream *stream, int64_t position);

#endif
