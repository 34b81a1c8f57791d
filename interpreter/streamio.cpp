/*
 * Moves integers, counted strings and lines between memory and a DzStream, and keeps the engine's
 * socket table in order. Most integers pass through io_read_ordered and io_write_ordered, which
 * follow Dziobyteswap. A counted string is read as length and body, then unscrambled, then
 * converted; writing swaps pairs before it scrambles, so the two directions mirror each other.
 * Dziostackkey, Dziocharsetmap and Dziobyteswap are shared state that must be right before a
 * string is moved. Socket lookups run io_check_sockets first, which may delete entries and shift
 * the ones behind them.
 */
#include "interpreter/streamio.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <vector>

#include "interpreter/scrambler.h"
#include "interpreter/services.h"
#include "interpreter/valueholder.h"
#include "platform/processes.h"
#include "platform/streams.h"
#include "platform/sysservices.h"

namespace {

// Copies out the byte at the lowest address of a 16-bit 1: a little-endian host keeps the low byte
// there and gives 1, a big-endian one gives 0. The answer is the starting value of Dziobyteswap.
bool host_is_little_endian() {
  const uint16_t one = 1;
  uint8_t first;
  memcpy(&first, &one, 1);
  return first == 1;
}

}  // namespace

DZ_GLOBALS_DEFINE(streamio, DZ_STREAMIO_GLOBALS, iotables_reset_globals)

namespace {

// Character sets: characters both sets hold follow their Unicode
// correspondence; the others are parked on positions the other set leaves
// unused, so that 247 of the 256 bytes survive a round trip.
constexpr uint8_t latin1_to_macroman[256] = {
    0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B,
    0x0C, 0x0D, 0xAD, 0xB0, 0xB2, 0xB3, 0xB6, 0xB7, 0xB8, 0xB9, 0xBA, 0xBD,
    0xC3, 0xC5, 0x1A, 0xC6, 0xD7, 0xDA, 0xDE, 0xDF, 0x20, 0x21, 0x22, 0x23,
    0x24, 0x25, 0x26, 0x27, 0x28, 0x29, 0x2A, 0x2B, 0x2C, 0x2D, 0x2E, 0x2F,
    0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3A, 0x3B,
    0x3C, 0x3D, 0x3E, 0x3F, 0x40, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47,
    0x48, 0x49, 0x4A, 0x4B, 0x4C, 0x4D, 0x4E, 0x4F, 0x50, 0x51, 0x52, 0x53,
    0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5A, 0x5B, 0x5C, 0x5D, 0x5E, 0x5F,
    0x60, 0x61, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6A, 0x6B,
    0x6C, 0x6D, 0x6E, 0x6F, 0x70, 0x71, 0x72, 0x73, 0x74, 0x75, 0x76, 0x77,
    0x78, 0x79, 0x7A, 0x7B, 0x7C, 0x7D, 0x7E, 0x7F, 0xF0, 0xF5, 0xE2, 0xC4,
    0xE3, 0xC9, 0xA0, 0xE0, 0xF6, 0xE4, 0x01, 0xDC, 0xCE, 0xF9, 0xFA, 0xFB,
    0xFD, 0xD4, 0xD5, 0xD2, 0xD3, 0xA5, 0xD0, 0xD1, 0xF7, 0xAA, 0x02, 0xDD,
    0xCF, 0xFE, 0xFF, 0xD9, 0xCA, 0xC1, 0xA2, 0xA3, 0xDB, 0xB4, 0x03, 0xA4,
    0xAC, 0xA9, 0xBB, 0xC7, 0xC2, 0x04, 0xA8, 0xF8, 0xA1, 0xB1, 0x05, 0x06,
    0xAB, 0xB5, 0xA6, 0xE1, 0xFC, 0x07, 0xBC, 0xC8, 0x0B, 0x0C, 0x0E, 0xC0,
    0xCB, 0xE7, 0xE5, 0xCC, 0x80, 0x81, 0xAE, 0x82, 0xE9, 0x83, 0xE6, 0xE8,
    0xED, 0xEA, 0xEB, 0xEC, 0x0F, 0x84, 0xF1, 0xEE, 0xEF, 0xCD, 0x85, 0x10,
    0xAF, 0xF4, 0xF2, 0xF3, 0x86, 0x11, 0x12, 0xA7, 0x88, 0x87, 0x89, 0x8B,
    0x8A, 0x8C, 0xBE, 0x8D, 0x8F, 0x8E, 0x90, 0x91, 0x93, 0x92, 0x94, 0x95,
    0x13, 0x96, 0x98, 0x97, 0x99, 0x9B, 0x9A, 0xD6, 0xBF, 0x9D, 0x9C, 0x9E,
    0x9F, 0x14, 0x15, 0xD8,
};
// The way back: each byte to the one that maps to it (where two do, the
// later); a byte nothing maps to stays itself.
constexpr std::array<uint8_t, 256> invertcharset(const uint8_t (&to)[256]) {
  std::array<uint8_t, 256> back{};
  // The identity has to be laid down first; run after the inversion, it would overwrite every real
  // mapping.
  for (int i = 0; i < 256; i++)
    back[i] = (uint8_t)i;
  for (int i = 0; i < 256; i++)
    back[to[i]] = (uint8_t)i;
  return back;
}
constexpr std::array<uint8_t, 256> macroman_to_latin1 = invertcharset(
    latin1_to_macroman);

// Largest length (text + NUL) a field of that size can count; 0 for a size
// that is not 1, 2 or 4.
uint64_t field_limit(uint8_t fieldsize) {
  // The 0 doubles as the validity test: io_read_string and io_write_string use it to turn away
  // other field sizes before touching the stream.
  switch (fieldsize) {
  case 1:
    return 0xFF;
  case 2:
    return 0xFFFF;
  case 4:
    return 0xFFFFFFFFu;
  default:
    return 0;
  }
}

// Moves n bytes in file order into or out of an integer of the host,
// reversing them when Dziobyteswap is set.
void order_bytes(uint8_t *bytes, size_t n) {
  // Reversal undoes itself, so one function serves both reading and writing.
  if (Dziobyteswap)
    std::reverse(bytes, bytes + n);
}

// Reads a length field.
int read_length(uint8_t fieldsize, uint32_t &length, DzStream *stream) {
  // The default case stands for 4 bytes, as io_read_string has already refused other sizes. After
  // a failed read length is 0 or, for 4 bytes, unchanged, so the status must be tested first.
  switch (fieldsize) {
  case 1: {
    uint8_t v = 0;
    int status = io_read_int(v, stream);
    length = v;
    return status;
  }
  case 2: {
    uint16_t v = 0;
    int status = io_read_int(v, stream);
    length = v;
    return status;
  }
  default:
    return io_read_int(length, stream);
  }
}

// The narrowing casts lose nothing because io_write_string checks n + 1 against field_limit before
// calling; a new caller has to do the same.
int write_length(uint8_t fieldsize, uint32_t length, DzStream *stream) {
  switch (fieldsize) {
  case 1:
    return io_write_int((uint8_t)length, stream);
  case 2:
    return io_write_int((uint16_t)length, stream);
  default:
    return io_write_int(length, stream);
  }
}

// Reads the length bytes of a counted string into a new buffer. A length
// beyond what the stream still holds answers IO_EOF before anything is
// allocated; a stream whose size cannot be known is read in steps, so a
// false length cannot make a huge allocation either.
int read_counted(uint32_t length, char *&out, DzStream *stream) {
  // Cleared first so that a failure leaves the caller nothing to free.
  out = nullptr;
  uint64_t left;
  if (sys_remaining(stream, &left)) {
    if (length > left) {
      // The stream is left at its end, so that later reads do not go on from the middle of a
      // string whose length was false.
      sys_seekend(stream, 0);
      return IO_EOF;
    }
    std::unique_ptr<char[]> buf(new char[length]);
    size_t count = length;
    int status = sys_read(buf.get(), 1, &count, stream);
    if (status != IO_NORMAL)
      return status;
    out = buf.release();
    return IO_NORMAL;
  }
  // Each step is allocated only once the one before it was read in full: a length of 100000 takes
  // 65536 bytes, then 34464. A stream that ends early therefore costs memory in proportion to what
  // it delivered, not to the length it claimed.
  std::vector<char> acc;
  const size_t step = 65536;
  while (acc.size() < length) {
    size_t want = std::min<size_t>(step, length - acc.size());
    size_t at = acc.size();
    acc.resize(at + want);
    size_t count = want;
    int status = sys_read(acc.data() + at, 1, &count, stream);
    if (status != IO_NORMAL)
      return status;
  }
  // A vector cannot give its storage away, and callers free the result with delete[], so the bytes
  // are copied into an array of their own.
  out = new char[length];
  if (length)
    memcpy(out, acc.data(), length);
  return IO_NORMAL;
}

// Swaps every pair of bytes of a 16-bit text (an odd last byte stays).
void swap_pairs(char *bytes, size_t n) {
  // Testing i + 1 < n rather than i < n - 1 keeps n = 0 from wrapping round to a huge bound.
  for (size_t i = 0; i + 1 < n; i += 2)
    std::swap(bytes[i], bytes[i + 1]);
}

// Writes n text bytes then a plain NUL, scrambled with the stack key when
// one is installed.
int write_body(const char *bytes, size_t n, DzStream *stream) {
  int status = IO_NORMAL;
  if (Dziostackkey && n > 0) {
    // The scrambled bytes come in a separate buffer, owned here and freed after the write, so the
    // caller's text stays readable.
    std::unique_ptr<char[]> scrambled(
        cipher_scramble(DzSlice(bytes, (uint32_t)n), Dziostackkey));
    status = sys_write(scrambled.get(), 1, n, stream);
  } else if (n > 0) {
    status = sys_write(bytes, 1, n, stream);
  }
  if (status != IO_NORMAL)
    return status;
  // The terminator is written apart from the text and never scrambled, whereas io_read_string
  // unscrambles the whole counted length, this byte included. After reading with a key it may thus
  // be something other than 0.
  const char nul = 0;
  return sys_write(&nul, 1, 1, stream);
}

}  // namespace

// size must not exceed 8, the room in the local buffer; io_read_int asserts this at compile time,
// direct callers must see to it. value is written only on success. On a little-endian host the
// file bytes 12 34 are reversed to 34 12 in memory, which is the number 0x1234.
int io_read_ordered(void *value, size_t size, DzStream *stream) {
  uint8_t bytes[sizeof(uint64_t)];
  size_t count = size;
  int status = sys_read(bytes, 1, &count, stream);
  if (status != IO_NORMAL)
    return status;
  order_bytes(bytes, size);
  memcpy(value, bytes, size);
  return IO_NORMAL;
}

int io_write_ordered(const void *value, size_t size, DzStream *stream) {
  uint8_t bytes[sizeof(uint64_t)];
  memcpy(bytes, value, size);
  order_bytes(bytes, size);
  return sys_write(bytes, 1, size, stream);
}

// Walks the table once, deleting, notifying and gathering the next deadline together. With now =
// 100, Dzmaxwait = 60 and Dzsockettimeout = 10, a read deadline of 95 is late: it moves to 110,
// and 110 is returned instead of 160.
double io_check_sockets(double now) {
  double next = now + Dzmaxwait;
  for (size_t i = 0; i < Dzsocketcount;) {
    DzSocket *s = Dzsockettable[i];
    DzSocketState st;
    Dzsocketservice->state(s, st);
    if (!st.waiting && st.fd == 0 && st.unread == 0) {
      Dzsocketservice->deleted(s);
      // The later entries slide down one place, so the loop continues without advancing i;
      // otherwise the socket moved into this slot would be skipped. Copying forwards is right for
      // this overlap, as the target starts before the source.
      std::copy(Dzsockettable + i + 1, Dzsockettable + Dzsocketcount,
                Dzsockettable + i);
      Dzsocketcount--;
      continue;
    }
    if (!st.waiting && !st.listening) {
      bool late = (!st.connected && st.connectdeadline &&
                   now > *st.connectdeadline) ||
                  (st.readdeadline && now > *st.readdeadline) ||
                  (st.writedeadline && now > *st.writedeadline);
      if (late) {
        // The pointers lead into the socket itself, so these writes postpone its real deadlines.
        // Without that, the next housekeeping call would find the same socket late and post the
        // message again.
        double later = now + Dzsockettimeout;
        if (!st.connected && st.connectdeadline)
          *st.connectdeadline = later;
        if (st.readdeadline)
          *st.readdeadline = later;
        if (st.writedeadline)
          *st.writedeadline = later;
        Dzmessagepathservice->postmessage(st.object, "socketTimeout", st.name);
      }
    }
    // A command waiting on the socket watches its own deadlines.
    if (!st.waiting && st.readdeadline && *st.readdeadline < next)
      next = *st.readdeadline;
    if (!st.waiting && st.writedeadline && *st.writedeadline < next)
      next = *st.writedeadline;
    i++;
  }
  // An empty table is freed here, including one that io_close_object_sockets emptied on an earlier
  // call.
  if (Dzsocketcount == 0) {
    delete[] Dzsockettable;
    Dzsockettable = nullptr;
  }
  return next;
}

// The index holds only until the table next changes, since any deletion shifts the entries behind
// it. It is left alone when nothing is found.
bool io_find_socket(const char *name, size_t &index) {
  io_check_sockets(sys_time());
  for (size_t i = 0; i < Dzsocketcount; i++) {
    DzSocketState st;
    Dzsocketservice->state(Dzsockettable[i], st);
    // Comparing the pointers first lets a null name match a socket without a name and keeps strcmp
    // away from null.
    if (st.name == name || (st.name && name && strcmp(st.name, name) == 0)) {
      index = i;
      return true;
    }
  }
  return false;
}

// As in io_check_sockets, i advances only past sockets that stay, because a deletion brings the
// next one into the same slot.
void io_close_object_sockets(DzObject *object) {
  io_check_sockets(sys_time());
  for (size_t i = 0; i < Dzsocketcount;) {
    DzSocketState st;
    Dzsocketservice->state(Dzsockettable[i], st);
    if (st.object != object) {
      i++;
      continue;
    }
    Dzsocketservice->deleted(Dzsockettable[i]);
    std::copy(Dzsockettable + i + 1, Dzsockettable + Dzsocketcount,
              Dzsockettable + i);
    Dzsocketcount--;
  }
}

int io_read(void *buffer, size_t itemsize, size_t &count, DzStream *stream) {
  return sys_read(buffer, itemsize, &count, stream);
}

int io_write(const void *data, size_t itemsize, size_t count,
             DzStream *stream) {
  return sys_write(data, itemsize, count, stream);
}

int io_read_rest(DzValueHolder &holder, DzStream *stream) {
  uint64_t size = sys_fsize(stream);
  int64_t pos = sys_tell(stream);
  // A negative position, or one at or past the end, counts as nothing left; subtracting it
  // regardless would wrap to an enormous size.
  uint64_t left = (pos >= 0 && (uint64_t)pos < size) ? size - pos : 0;
  // The holder's buffer counts in 32 bits; what lies beyond is not read.
  if (left > 0xFFFFFE00u)
    left = 0xFFFFFE00u;
  holder.setempty();
  if (left == 0)
    return IO_NORMAL;
  char *buf = holder.reservebuffer((uint32_t)left);
  size_t count = (size_t)left;
  // The status is dropped on purpose of the contract: count tells how much arrived, and the text
  // is given that length, even when it is shorter than the buffer reserved.
  sys_read(buf, 1, &count, stream);
  holder.text = DzSlice(buf, (uint32_t)count);
  holder.state = VS_STRING;
  return IO_NORMAL;
}

// Reads a block of up to n bytes and moves back over what follows the line feed, so the stream
// must be able to seek. With n = 10 and "ab\ncdefghi", all 10 bytes are read, the line is "ab",
// and a move back of 7 leaves the position at 3.
int io_read_line(char *buffer, size_t n, DzStream *stream) {
  if (!buffer || n == 0)
    return IO_ERROR;
  size_t count = n;
  int status = sys_read(buffer, 1, &count, stream);
  // Only IO_ERROR stops here. IO_EOF may come with some bytes, and these still form a last line
  // without a line feed.
  if (status == IO_ERROR) {
    buffer[0] = '\0';
    return IO_ERROR;
  }
  if (count == 0) {
    buffer[0] = '\0';
    return IO_EOF;
  }
  char *lf = (char *)memchr(buffer, '\n', count);
  if (lf) {
    size_t after = count - (size_t)(lf - buffer) - 1;
    *lf = '\0';
    if (after > 0 && sys_seekcur(stream, -(int64_t)after) != IO_NORMAL)
      return IO_ERROR;
    return IO_NORMAL;
  }
  // No line feed: a short read keeps every byte, a full one n - 1.
  buffer[count < n ? count : n - 1] = '\0';
  return IO_NORMAL;
}

int io_write_double(double value, DzStream *stream) {
  return sys_write(&value, sizeof value, 1, stream);
}

int io_write_float(float value, DzStream *stream) {
  return sys_write(&value, sizeof value, 1, stream);
}

// The cast to uint8_t matters where char is signed: bytes from 0x80 up would otherwise index
// before the table.
void io_latin1_to_macroman(char *buffer, size_t n) {
  for (size_t i = 0; i < n; i++)
    buffer[i] = (char)latin1_to_macroman[(uint8_t)buffer[i]];
}

void io_macroman_to_latin1(char *buffer, size_t n) {
  for (size_t i = 0; i < n; i++)
    buffer[i] = (char)macroman_to_latin1[(uint8_t)buffer[i]];
}

// The write at text[length] stays inside the buffer, which holds length + 1 bytes. After a failure
// or a stored length of 0, text is null and is left so.
int io_read_cstring(char *&text, uint8_t fieldsize, DzStream *stream) {
  uint32_t length;
  int status = io_read_string(text, length, false, fieldsize, stream);
  if (text != nullptr)
    text[length] = '\0';  // the file's own terminator may be any byte
  return status;
}

// Takes the highest wanted byte first: 0x1234 with bytes = 2 appends 0x12, then 0x34. Bits above
// the wanted bytes are dropped.
void io_append_be(std::string &out, uint32_t v, int bytes) {
  for (int i = bytes - 1; i >= 0; i--)
    out += (char)((v >> (8 * i)) & 0xff);
}

uint32_t io_be_value(const unsigned char *b, int bytes) {
  uint32_t v = 0;
  for (int i = 0; i < bytes; i++)
    v = (v << 8) | b[i];
  return v;
}

// bytes may be at most 4, the size of the local buffer. v keeps its old value when the read fails.
int io_read_be(DzStream *stream, int bytes, uint32_t &v) {
  unsigned char b[4];
  int status = sys_read_exact(stream, b, (size_t)bytes);
  if (status != IO_NORMAL)
    return status;
  v = io_be_value(b, bytes);
  return IO_NORMAL;
}

// Copies by length, so embedded NULs survive and the terminator's value does not matter. On
// failure text keeps its former contents.
int io_read_text(std::string &text, uint8_t fieldsize, DzStream *stream) {
  char *bytes = nullptr;
  uint32_t length = 0;
  int status = io_read_string(bytes, length, false, fieldsize, stream);
  if (status == IO_NORMAL)
    text.assign(bytes != nullptr ? bytes : "", length);
  delete[] bytes;
  return status;
}

int io_write_cstring(const char *text, uint8_t fieldsize, DzStream *stream) {
  size_t n = text != nullptr ? strlen(text) : 0;
  // Tested before the cast to 32 bits, which would cut a huge length down to a small, wrong one.
  if (n >= UINT32_MAX)  // beyond every length field
    return field_limit(fieldsize) ? IO_ERROR : IO_NORMAL;
  return io_write_string(text, (uint32_t)n, false, fieldsize, stream);
}

int io_read_string(char *&bytes, uint32_t &length, bool sixteen,
                   uint8_t fieldsize, DzStream *stream) {
  bytes = nullptr;
  length = 0;
  if (!field_limit(fieldsize))
    return IO_NORMAL;
  uint32_t l;
  int status = read_length(fieldsize, l, stream);
  // A stored 0 means no string and leaves bytes null with IO_NORMAL. An empty string is stored as
  // 1, for its NUL alone, so the two stay distinct; it also means l - 1 below cannot wrap.
  if (status != IO_NORMAL || l == 0)
    return status;
  char *buf;
  status = read_counted(l, buf, stream);
  if (status != IO_NORMAL)
    return status;
  // Unscrambling must precede both conversions, because the key was applied to the bytes in their
  // file form.
  if (Dziostackkey)
    cipher_unscramble(buf, Dziostackkey, l);
  length = l - 1;
  if (!sixteen && Dziocharsetmap)
    io_latin1_to_macroman(buf, length);
  if (sixteen && Dziobyteswap)
    swap_pairs(buf, length);
  bytes = buf;
  return IO_NORMAL;
}

int io_write_string(const char *bytes, uint32_t n, bool sixteen,
                    uint8_t fieldsize, DzStream *stream) {
  uint64_t limit = field_limit(fieldsize);
  if (!limit)
    return IO_NORMAL;
  if (!bytes)
    return write_length(fieldsize, 0, stream);
  // Added in 64 bits so that the largest n does not wrap to 0 and pass. With a 1-byte field, 254
  // bytes give 255 and fit, while 255 give 256 and are refused before anything is written.
  if ((uint64_t)n + 1 > limit)
    return IO_ERROR;
  int status = write_length(fieldsize, n + 1, stream);
  if (status != IO_NORMAL)
    return status;
  // Swapping works on a copy, since the bytes belong to the caller. Below two bytes there is no
  // pair to swap.
  if (sixteen && Dziobyteswap && n > 1) {
    std::unique_ptr<char[]> copy(new char[n]);
    memcpy(copy.get(), bytes, n);
    swap_pairs(copy.get(), n);
    return write_body(copy.get(), n, stream);
  }
  return write_body(bytes, n, stream);
}

// A stream with a file behind it, or a null one, is left untouched.
void io_memory_seek(DzStream *stream, int64_t position) {
  if (stream && !stream->file)
    sys_seekset(stream, position);
}

// Must run while Dzsocketcount still matches the table. Neither the pointer nor the count is
// changed here, so both have to be set anew before the table is used again.
void streamio_deletesockets(DzSocket **&table) {
  if (table == nullptr)
    return;
  for (size_t i = 0; i < Dzsocketcount; i++)
    Dzsocketservice->deleted(table[i]);
  delete[] table;
}
