/*
 * Feeds single words of a serial control string to the parser and compares the terminal settings
 * that come out, field by field, with a table of expected values. No device is opened, as the
 * parser works on a termios structure in memory.
 */
#include "platform/serial.h"

#include <gtest/gtest.h>

// The control string's words on the settings a port starts from (eight
// data bits, no parity, one stop bit, 9600 baud); a pseudo-terminal cannot
// show data bits and parity, so they are checked here.
TEST(Serial, WordsChangeTheirOwnFieldOnly) {
  // The last column is the expected return value. Only a baud rate that is not accepted gives
  // false here (14400); unknown names and odd values for the other fields give true and leave the
  // starting settings standing. Names match in either case and may be shortened, even to nothing:
  // "=1200" sets the speed.
  struct Row {
    const char *word;
    tcflag_t size;
    bool parenb, parodd, cstopb;
    speed_t speed;
    bool known;
  } rows[] = {
      {"data=7", CS7, false, false, false, B9600, true},
      {"DATA=6", CS6, false, false, false, B9600, true},
      {"d=9", CS8, false, false, false, B9600, true},
      {"parity=even", CS8, true, false, false, B9600, true},
      {"PARITY=odd", CS8, true, true, false, B9600, true},
      {"par=x", CS8, false, false, false, B9600, true},
      {"stop=2", CS8, false, false, true, B9600, true},
      {"stop=1.5", CS8, false, false, false, B9600, true},
      {"baud=3600", CS8, false, false, false, B4800, true},
      {"b=115200", CS8, false, false, false, B115200, true},
      {"=1200", CS8, false, false, false, B1200, true},
      {"baud=14400", CS8, false, false, false, B9600, false},
      {"bauds=300", CS8, false, false, false, B9600, true},
      {"noequals", CS8, false, false, false, B9600, true},
  };
  for (const Row &r : rows) {
    struct termios t = {};
    // CREAD and CLOCAL are set beforehand so that a parser overwriting the whole flag word would
    // be noticed.
    t.c_cflag = CS8 | CREAD | CLOCAL;
    cfsetispeed(&t, B9600);
    cfsetospeed(&t, B9600);
    EXPECT_EQ(sys_parseserialsetting(r.word, t), r.known) << r.word;
    // The size is a field of several bits, so it is masked and compared whole; CS7 and CS8 share a
    // bit.
    EXPECT_EQ(t.c_cflag & CSIZE, r.size) << r.word;
    EXPECT_EQ((t.c_cflag & PARENB) != 0, r.parenb) << r.word;
    EXPECT_EQ((t.c_cflag & PARODD) != 0, r.parodd) << r.word;
    EXPECT_EQ((t.c_cflag & CSTOPB) != 0, r.cstopb) << r.word;
    EXPECT_EQ(cfgetospeed(&t), r.speed) << r.word;
    // termios is asked for input and output speed separately, so a word has to set both.
    EXPECT_EQ(cfgetispeed(&t), r.speed) << r.word;
    EXPECT_TRUE(t.c_cflag & CREAD) << r.word;
  }
}

TEST(Serial, ANonTerminalTakesNoSettings) {
  // -1 is never an open descriptor, so no terminal settings can be read from it.
  EXPECT_FALSE(sys_applyserialsettings(-1, "baud=9600"));
}
