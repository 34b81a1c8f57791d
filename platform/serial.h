// Serial ports: the line settings a port gets when the open driver command
// opens it, from the serial control string ("baud=9600 parity=N data=8
// stop=1": words of name "=" value, separated by single spaces).
#ifndef DZ_PLATFORM_SERIAL_H
#define DZ_PLATFORM_SERIAL_H

#include <termios.h>

// Applies one word of the control string to the settings. A word without
// "=" is ignored; the name matches "baud", "parity", "data" or "stop" when
// it equals that many first letters of one (case-insensitive, first match
// in that order). Answers false only for a baud rate the system lacks,
// which leaves the speed as it was.
bool sys_parseserialsetting(const char *word, struct termios &tio);

// Gives the open port fd the settings of the control string: 9600 baud in,
// eight data bits, no parity, one stop bit, receiver on and modem lines
// ignored, raw bytes (no echo, line editing or line-end translation), then
// every word in order. False when the port takes no settings (not a
// terminal device) or a baud rate was unknown.
bool sys_applyserialsettings(int fd, const char *controlstring);

#endif
