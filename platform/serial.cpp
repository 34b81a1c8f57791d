/*
 * Turns a serial control string into termios settings for an open port. sys_applyserialsettings
 * reads the port's settings, lays raw defaults over them and hands each word to
 * sys_parseserialsetting, which edits only the structure in memory; the port itself is set once,
 * at the end. Later words therefore override earlier ones.
 */
#include "platform/serial.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>

namespace {

struct DzBaudRow {
  long rate;
  speed_t speed;
};

// The rates a port can run at; 3600 is taken as 4800.
const DzBaudRow baudrows[] = {
    {300, B300},       {600, B600},     {1200, B1200},   {1800, B1800},
    {2400, B2400},     {3600, B4800},   {4800, B4800},   {9600, B9600},
    {19200, B19200},   {38400, B38400}, {57600, B57600}, {115200, B115200},
    {230400, B230400},
};

// Whether name is a prefix (of its own length) of keyword, ignoring case.
bool namematches(const std::string &name, const char *keyword) {
  // "b" and "BAUD" match "baud", while "bauds" is too long.
  return name.size() <= strlen(keyword) &&
         strncasecmp(name.c_str(), keyword, name.size()) == 0;
}

}  // namespace

bool sys_parseserialsetting(const char *word, struct termios &tio) {
  const char *eq = strchr(word, '=');
  if (eq == nullptr)
    return true;
  std::string name(word, (size_t)(eq - word));
  const char *value = eq + 1;
  if (namematches(name, "baud")) {
    // A value without digits reads as 0, which is no row, so it fails like an unknown rate.
    long rate = strtol(value, nullptr, 10);
    for (const DzBaudRow &row : baudrows)
      if (row.rate == rate) {
        cfsetispeed(&tio, row.speed);
        cfsetospeed(&tio, row.speed);
        return true;
      }
    // hanging the line up is never what a script means by a rate
    return false;
  }
  if (namematches(name, "parity")) {
    // Only the first letter counts, so "even" works like "E"; other values keep the parity.
    switch (value[0]) {
    case 'E':
    case 'e':
      tio.c_cflag = (tio.c_cflag | PARENB) & ~(tcflag_t)PARODD;
      break;
    case 'O':
    case 'o':
      tio.c_cflag |= PARENB | PARODD;
      break;
    case 'N':
    case 'n':
      tio.c_cflag &= ~(tcflag_t)(PARENB | PARODD);
      break;
    default:
      break;
    }
    return true;
  }
  if (namematches(name, "data")) {
    static const tcflag_t sizes[] = {CS6, CS7, CS8};
    long bits = strtol(value, nullptr, 10);
    // The size is a field of several bits, so the old one is cleared first; 7 picks sizes[1], CS7.
    if (bits >= 6 && bits <= 8)
      tio.c_cflag = (tio.c_cflag & ~(tcflag_t)CSIZE) | sizes[bits - 6];
    return true;
  }
  if (namematches(name, "stop")) {
    long stop = strtol(value, nullptr, 10);
    if (stop == 1)
      tio.c_cflag &= ~(tcflag_t)CSTOPB;
    else if (stop == 2)
      tio.c_cflag |= CSTOPB;
    return true;
  }
  return true;
}

bool sys_applyserialsettings(int fd, const char *controlstring) {
  struct termios tio;
  if (tcgetattr(fd, &tio) != 0)
    return false;
  cfmakeraw(&tio);
  cfsetispeed(&tio, B9600);
  // Without CREAD the port receives nothing, without CLOCAL an open waits
  // for a modem's carrier.
  tio.c_cflag = (tio.c_cflag & (CBAUD | CIBAUD)) | CS8 | CREAD | CLOCAL;
  // A blocking read waits for at least one byte, with no time limit.
  tio.c_cc[VMIN] = 1;
  tio.c_cc[VTIME] = 0;
  bool ok = true;
  std::string copy = controlstring != nullptr ? controlstring : "";
  size_t start = 0;
  // "baud=9600 data=7" gives words at 0 and 10, then start is 17, past the size of 16. Empty words
  // have no "=" and change nothing.
  while (start <= copy.size()) {
    size_t space = copy.find(' ', start);
    if (space == std::string::npos)
      space = copy.size();
    std::string word = copy.substr(start, space - start);
    if (!sys_parseserialsetting(word.c_str(), tio))
      ok = false;
    start = space + 1;
  }
  // The settings are applied even after an unknown rate, so the other words still take effect.
  return tcsetattr(fd, TCSANOW, &tio) == 0 && ok;
}
