/*
 * Checks how integers, counted strings and lines are written to and read from streams, and how the
 * tables of open files and sockets are kept. Writers run on a file whose bytes are then compared
 * in hex; readers run mostly on streams over memory with bytes written out by hand. The character
 * set flag, the stack key and both tables are globals, so the fixture resets them after each test.
 * The socket test also installs services of its own and has to take them out again.
 */
#include "interpreter/services.h"
#include "interpreter/streamio.h"

#include <cstring>
#include <gtest/gtest.h>
#include <memory>

#include "../platform/platformtestutil.h"
#include "interpreter/valueholder.h"
#include "platform/streams.h"

namespace {

class StreamioTest : public ::testing::Test {
protected:
  PlatformTestDir dir;
  void TearDown() override { streamio_reset_globals(); }
  // Runs the writer on a new file and answers the file's bytes in hex.
  template <typename F> std::string written_hex(F writer) {
    std::string path = dir.file("w");
    DzStream *s = sys_open(path.c_str(), "wb", false, false, 0);
    writer(s);
    // The stream is closed before xxd runs, so that buffered bytes are in the file. The file stays
    // in the directory, and a test may open "w" again to read it back.
    sys_close(&s);
    std::string hex = platformtest_run("xxd -p " + path);
    // xxd ends its output with a line feed, which is cut here. It also breaks lines after 30
    // bytes, so longer output still has line feeds inside; compare just its start.
    if (!hex.empty() && hex.back() == '\n')
      hex.pop_back();
    return hex;
  }
};

}  // namespace

TEST_F(StreamioTest, CountedStringLayouts) {
  // The field is the size of the count in bytes, and the count includes the terminator: "abc" with
  // field 2 is 0004, the three letters and 00. An empty string has count 1 and its NUL, while a
  // null pointer has count 0 and no bytes, so the two can be told apart on reading.
  struct Case {
    const char *text;
    uint8_t field;
    const char *hex;
  } cases[] = {
      {"abc", 2,
       "0004616263"
       "00"},
      {"", 2, "000100"},
      {nullptr, 2, "0000"},
      {"abc", 1, "0461626300"},
      {"a", 4, "000000026100"},
      {"abc", 3, ""},  // no such field size: nothing
  };
  for (const Case &c : cases)
    EXPECT_EQ(written_hex([&](DzStream *s) {
                EXPECT_EQ(io_write_cstring(c.text, c.field, s), IO_NORMAL);
              }),
              c.hex);
  // UTF-16 "AB" is stored big-endian on every host.
  const uint16_t ab[] = {0x0041, 0x0042};
  EXPECT_EQ(written_hex([&](DzStream *s) {
              // Two units are 4 bytes, and the terminator is a single NUL byte even for wide text,
              // so the count is 5.
              io_write_string((const char *)ab, 4, true, 2, s);
            }),
            "00050041004200");
  EXPECT_EQ(ab[0], 0x0041);  // the caller's text is left as it was
}

TEST_F(StreamioTest, IntegersAreBigEndian) {
  EXPECT_EQ(written_hex([](DzStream *s) {
              io_write_uint32(0x01020304, s);
              io_write_int16(-2, s);
              io_write_uint8(0xAB, s);
              io_write_int32(-1, s);
            }),
            "01020304fffeabffffffff");
  const char bytes[] = "\x01\x02\x03\x04\xff\xfe\xab";
  DzStream *m = sys_openmemory(DzSlice(bytes, 7));
  uint32_t u32;
  int16_t i16;
  uint8_t u8;
  EXPECT_EQ(io_read_uint32(u32, m), IO_NORMAL);
  EXPECT_EQ(io_read_int16(i16, m), IO_NORMAL);
  EXPECT_EQ(io_read_uint8(u8, m), IO_NORMAL);
  EXPECT_EQ(u32, 0x01020304u);
  EXPECT_EQ(i16, -2);
  EXPECT_EQ(u8, 0xAB);
  u32 = 77;
  // All 7 bytes have been read by now, so nothing is left for the integer.
  EXPECT_EQ(io_read_uint32(u32, m), IO_EOF);
  EXPECT_EQ(u32, 77u);  // untouched after a failed read
  sys_close(&m);
}

TEST_F(StreamioTest, CountedStringsReadBack) {
  // The pieces are a count of 0, an empty string, "abc", and a string with a NUL inside: 2 + 3 + 6
  // + 6 = 17 bytes. The literal is split before letters such as a and b, which would otherwise be
  // taken as further digits of the hex escape.
  std::string data("\x00\x00"
                   "\x00\x01\x00"
                   "\x00\x04"
                   "abc\x00"
                   "\x00\x04"
                   "a\x00"
                   "b\x00",
                   17);
  DzStream *m = sys_openmemory(DzSlice(data.data(), (uint32_t)data.size()));
  // A pointer that is not null at the start shows that the reader itself sets it to null for a
  // count of 0. Other strings come as new arrays, which the caller deletes.
  char *text = (char *)1;
  EXPECT_EQ(io_read_cstring(text, 2, m), IO_NORMAL);
  EXPECT_EQ(text, nullptr);
  EXPECT_EQ(io_read_cstring(text, 2, m), IO_NORMAL);
  EXPECT_STREQ(text, "");
  delete[] text;
  EXPECT_EQ(io_read_cstring(text, 2, m), IO_NORMAL);
  EXPECT_STREQ(text, "abc");
  delete[] text;
  char *bytes;
  uint32_t len;
  // The length given back leaves out the terminator: the count 4 becomes 3, and the NUL between a
  // and b is kept.
  EXPECT_EQ(io_read_string(bytes, len, false, 2, m), IO_NORMAL);
  EXPECT_EQ(std::string(bytes, len), std::string("a\0b", 3));
  delete[] bytes;
  sys_close(&m);
}

TEST_F(StreamioTest, LengthsBeyondTheDataFailWithoutAllocating) {
  const char huge[] = "\xff\xff\xff\xf0"
                      "abc";
  // The count claims 0xFFFFFFF0 bytes, but just 3 follow. A stream over memory knows its size, so
  // the count can be refused before a buffer of that size is made.
  DzStream *m = sys_openmemory(DzSlice(huge, 7));
  char *text = (char *)1;
  EXPECT_EQ(io_read_cstring(text, 4, m), IO_EOF);
  EXPECT_EQ(text, nullptr);
  sys_close(&m);
  // The same from a pipe, whose size is unknown: read in steps.
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  ASSERT_EQ(write(fds[1], huge, 7), 7);
  // Without this close the reader would wait for more data and not see the end of the pipe.
  close(fds[1]);
  DzStream *p = sys_openfd(fds[0], "rb");
  char *bytes = (char *)1;
  uint32_t len = 9;
  EXPECT_EQ(io_read_string(bytes, len, false, 4, p), IO_EOF);
  EXPECT_EQ(bytes, nullptr);
  // A failed string read clears both results, unlike a failed integer read, which leaves the
  // variable alone.
  EXPECT_EQ(len, 0u);
  sys_close(&p);
}

TEST_F(StreamioTest, TooLongForTheFieldFailsInsteadOfCutting) {
  // A count of one byte goes up to 255 with the terminator included. 300 letters would need 301,
  // so nothing is written, not even the count; 254 letters need exactly 255, which is the ff
  // checked below.
  std::string longtext(300, 'x');
  EXPECT_EQ(written_hex([&](DzStream *s) {
              EXPECT_EQ(io_write_cstring(longtext.c_str(), 1, s), IO_ERROR);
            }),
            "");
  std::string fits(254, 'y');
  std::string hex = written_hex([&](DzStream *s) {
    EXPECT_EQ(io_write_cstring(fits.c_str(), 1, s), IO_NORMAL);
  });
  EXPECT_EQ(hex.substr(0, 4), "ff79");
}

TEST_F(StreamioTest, CharacterSetTables) {
  // The bytes outside the parked list follow iconv's Latin-1 to Mac table.
  const uint8_t parked[] = {
      0x0E, 0x0F, 0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18,
      0x19, 0x1B, 0x1C, 0x1D, 0x1E, 0x1F, 0x80, 0x81, 0x82, 0x83, 0x84,
      0x85, 0x86, 0x87, 0x88, 0x89, 0x8A, 0x8B, 0x8C, 0x8D, 0x8E, 0x8F,
      0x90, 0x91, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99, 0x9A,
      0x9B, 0x9C, 0x9D, 0x9E, 0x9F, 0xA4, 0xA6, 0xAD, 0xB2, 0xB3, 0xB9,
      0xBC, 0xBD, 0xBE, 0xD0, 0xD7, 0xDD, 0xDE, 0xF0, 0xFD, 0xFE};
  ASSERT_EQ(sizeof parked, 65u);
  std::string shared;
  for (int b = 1; b < 256; b++)
    if (!memchr(parked, b, sizeof parked))
      shared += (char)b;
  // Of the 255 bytes from 1 up, 65 are parked, which leaves 190.
  EXPECT_EQ(shared.size(), 190u);  // and NUL: 191
  platformtest_write(dir.file("l1"), shared);
  std::string mac = shared;
  io_latin1_to_macroman(&mac[0], mac.size());
  EXPECT_EQ(platformtest_run("iconv -f LATIN1 -t MACINTOSH " + dir.file("l1")),
            mac);
  // Every byte goes to MacRoman and back. The two tables are not full inverses: 247 bytes return
  // to themselves and 9 do not, so a change to either table can show up here.
  int survivors = 0;
  for (int b = 0; b < 256; b++) {
    char c = (char)b;
    io_latin1_to_macroman(&c, 1);
    io_macroman_to_latin1(&c, 1);
    survivors += (uint8_t)c == b;
  }
  EXPECT_EQ(survivors, 247);
  // Reading a Latin-1 stack: E9 becomes 8E, low bytes stay.
  Dziocharsetmap = true;
  const char rec[] = "\x00\x04\xe9\x01\x0d\x00";
  DzStream *m = sys_openmemory(DzSlice(rec, 6));
  char *text;
  EXPECT_EQ(io_read_cstring(text, 2, m), IO_NORMAL);
  EXPECT_STREQ(text, "\x8e\x01\x0d");
  delete[] text;
  sys_close(&m);
}

TEST_F(StreamioTest, ScrambledStringsKeepPlainLengthsAndNul) {
  Dziostackkey = "abcdefgh";
  std::string hex = written_hex(
      [](DzStream *s) { io_write_cstring("secret", 2, s); });
  // The count takes 2 bytes, the scrambled letters 6 and the terminator 1, so 9 bytes or 18 hex
  // digits. The count 0007 and the final 00 stay plain, so a reader can find the length before it
  // unscrambles.
  ASSERT_EQ(hex.size(), 18u);
  EXPECT_EQ(hex.substr(0, 4), "0007");
  EXPECT_NE(hex.substr(4, 12), "736563726574");
  EXPECT_EQ(hex.substr(16), "00");
  // The key is still set, so the reader unscrambles what the writer left in the file.
  DzStream *s = sys_open(dir.file("w").c_str(), "rb", false, false, 0);
  char *text;
  EXPECT_EQ(io_read_cstring(text, 2, s), IO_NORMAL);
  EXPECT_STREQ(text, "secret");
  delete[] text;
  sys_close(&s);
}

TEST_F(StreamioTest, ReadLine) {
  const char data[] = "P6\n# a comment that is long\n";
  DzStream *m = sys_openmemory(DzSlice(data, (uint32_t)strlen(data)));
  char buf[8];
  EXPECT_EQ(io_read_line(buf, sizeof buf, m), IO_NORMAL);
  EXPECT_STREQ(buf, "P6");
  // The line feed is consumed but not stored, so the next call starts at the next line.
  EXPECT_EQ(sys_tell(m), 3);
  EXPECT_EQ(io_read_line(buf, sizeof buf, m), IO_NORMAL);
  EXPECT_STREQ(buf, "# a com");  // cut to n - 1
  // Seven characters fill the buffer beside its NUL. The byte that no longer fits, the m at offset
  // 10, has been read as well, so the position is 3 + 7 + 1 = 11.
  EXPECT_EQ(sys_tell(m), 11);
  sys_seekend(m, -3);
  EXPECT_EQ(io_read_line(buf, sizeof buf, m), IO_NORMAL);
  EXPECT_STREQ(buf, "ng");
  // At the end: an empty line, never a write before the buffer.
  EXPECT_EQ(io_read_line(buf, sizeof buf, m), IO_EOF);
  EXPECT_STREQ(buf, "");
  sys_close(&m);
  const char last[] = "end";
  m = sys_openmemory(DzSlice(last, 3));
  EXPECT_EQ(io_read_line(buf, sizeof buf, m), IO_NORMAL);
  EXPECT_STREQ(buf, "end");  // a last line without line feed stays whole
  sys_close(&m);
}

TEST_F(StreamioTest, ReadRest) {
  const char data[] = "header:body";
  DzStream *m = sys_openmemory(DzSlice(data, 11));
  sys_seekset(m, 7);
  DzValueHolder h;
  EXPECT_EQ(io_read_rest(h, m), IO_NORMAL);
  EXPECT_EQ(std::string(h.text.ptr, h.text.len), "body");
  // Reading the rest at the end of the data succeeds with an empty text, while io_read_line
  // answers IO_EOF there.
  EXPECT_EQ(io_read_rest(h, m), IO_NORMAL);
  EXPECT_EQ(h.text.len, 0u);
  sys_close(&m);
}

TEST_F(StreamioTest, OpenFileTable) {
  std::string a = dir.file("a"), b = dir.file("b");
  // The same name is entered twice on purpose: lookups and closing have to cope with a file that
  // is open more than once.
  for (const std::string &p : {a, b, a}) {
    DzIOEntry &e = io_append_entry(Dzopenfiletable, Dzopenfilecount);
    e.name = new char[p.size() + 1];
    strcpy(e.name, p.c_str());
    e.output = sys_open(p.c_str(), "r+b", false, false, 0);
  }
  size_t index;
  ASSERT_TRUE(io_find_file(a.c_str(), index));
  EXPECT_EQ(index, 2u);  // newest first
  // A written file is cut at its position on closing.
  platformtest_write(b, "0123456789");
  ASSERT_TRUE(io_find_file(b.c_str(), index));
  DzStream *out = Dzopenfiletable[index].output;
  sys_seekset(out, 0);
  sys_write("xy", 1, 2, out);
  // The flag is set by hand, as the test writes to the stream directly. The position is 2 after
  // "xy", so closing cuts off the old digits 2 to 9.
  out->flags |= SF_WRITTEN;
  EXPECT_TRUE(io_close_file(b.c_str()));
  EXPECT_EQ(platformtest_run("cat " + b), "xy");
  EXPECT_FALSE(io_close_file(b.c_str()));
  // Closing takes out one entry per call, so both entries for a are still there and need two
  // calls. With the last one gone, the table pointer is null again.
  EXPECT_EQ(Dzopenfilecount, 2u);
  EXPECT_TRUE(io_close_file(a.c_str()));
  EXPECT_TRUE(io_close_file(a.c_str()));
  EXPECT_EQ(Dzopenfilecount, 0u);
  EXPECT_EQ(Dzopenfiletable, nullptr);
}

namespace {

// A socket as the housekeeping sees it.
struct FakeSocket {
  DzSocketState st;
  double connectdeadline = 0, readdeadline = 0;
  bool hasread = false;
};
std::vector<std::string> posted;
int deleted = 0;

}  // namespace

TEST_F(StreamioTest, SocketHousekeeping) {
  struct FakeSockets : DzSocketService {
    void state(DzSocket *s, DzSocketState &st) override {
      // The table holds addresses of FakeSocket objects cast to DzSocket, so this cast gives back
      // their real type.
      FakeSocket *f = (FakeSocket *)s;
      st = f->st;
      // The deadlines are passed as pointers so that the housekeeping can move them on in the
      // socket itself. A null read deadline stands for a socket with no read waiting.
      st.connectdeadline = &f->connectdeadline;
      st.readdeadline = f->hasread ? &f->readdeadline : nullptr;
    }
    // The leading :: is needed, as inside the struct the plain name means this method and not the
    // counter.
    void deleted(DzSocket *) override { ::deleted++; }
  } sockets;
  struct Poster : DzMessagePathService {
    void postmessage(DzObject *, const char *m, const char *p) override {
      posted.push_back(std::string(m) + " " + p);
    }
  } poster;
  Dzsocketservice.install(&sockets);
  Dzmessagepathservice.install(&poster);
  FakeSocket closed, reading;
  closed.st.name = "gone:80";
  reading.st.name = "host:80";
  reading.st.fd = 5;
  reading.st.connected = true;
  reading.hasread = true;
  reading.readdeadline = 100.0;
  Dzsockettable = new DzSocket *[2] {
    (DzSocket *)&closed, (DzSocket *)&reading
  };
  Dzsocketcount = 2;

  // At 50 the socket that is not connected is dropped from the table and reported as deleted. The
  // other one waits until 100, which is returned as the next time to check.
  EXPECT_EQ(io_check_sockets(50.0), 100.0);
  EXPECT_EQ(deleted, 1);
  EXPECT_EQ(Dzsocketcount, 1u);
  EXPECT_TRUE(posted.empty());
  // 101 is past the deadline of 100, so one message is posted and the deadline becomes 101 + 10 =
  // 111. The call at 105 comes before that and posts nothing.
  EXPECT_EQ(io_check_sockets(101.0), 111.0);  // timed out: pushed on 10 s
  EXPECT_EQ(posted, std::vector<std::string>{"socketTimeout host:80"});
  io_check_sockets(105.0);
  EXPECT_EQ(posted.size(), 1u);  // once per period
  size_t index;
  EXPECT_TRUE(io_find_socket("host:80", index));
  EXPECT_FALSE(io_find_socket("gone:80", index));
  io_close_object_sockets(nullptr);
  EXPECT_EQ(Dzsocketcount, 0u);
  // Both services are locals of this test, so they have to be uninstalled before they go out of
  // scope.
  Dzsocketservice.reset();
  Dzmessagepathservice.reset();
}
