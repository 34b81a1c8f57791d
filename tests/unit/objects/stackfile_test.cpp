/*
 * Feeds file contents from memory to the dispatcher and checks which ones it takes as stacks. Each
 * check looks at the returned status and at the text left in the shared Dzresultvar, so the
 * globals are reset before every case to keep one message from passing for the next.
 */
#include <gtest/gtest.h>

#include <string>

#include "interpreter/globals.h"
#include "interpreter/handlerlist.h"
#include "interpreter/valueholder.h"
#include "interpreter/variable.h"
#include "objects/dispatch.h"
#include "platform/streams.h"

namespace {

// An empty result may come with a null pointer, which must not reach the std::string constructor,
// so "" takes its place.
std::string resulttext() {
  DzValueHolder vh;
  Dzresultvar->fetch(vh, false);
  return std::string(vh.text.ptr != nullptr ? vh.text.ptr : "", vh.text.len);
}

// The header is filled with zero bytes to exactly 255. Longer line ends use up filling and leave
// the total length alone.
std::string shellheader(const char *lineend) {
  std::string h = std::string("#!/bin/sh") + lineend + "# Quillon 2.4 stack" +
                  lineend + "# The following is not ASCII text," + lineend +
                  "# so now would be a good time to q out of more\f" + lineend +
                  "exec dz $0 \"$@\"" + lineend;
  h.resize(255, '\0');
  return h;
}

struct HeaderCase {
  std::string data;
  DzIOStatus status;
  const char *version;
  const char *result;
};

TEST(StackfileHeader, RecognisesFramesOnly) {
  // Errors come in two kinds. A file that still shows the stack's shell text but has changed line
  // ends or lost its first line gets the transfer message; other unknown data leaves the result
  // empty.
  const HeaderCase cases[] = {
      {std::string("CORV2700") + std::string(300, 'x'), IO_NORMAL, "2.7", ""},
      {std::string("CORV2400") + std::string(300, 'x'), IO_ERROR, "", ""},
      {shellheader("\n") + "rest", IO_NORMAL, "2.4", ""},
      {shellheader("\r\n") + "rest", IO_ERROR, "",
       "stack was corrupted by a non-binary file transfer"},
      {std::string("# Quillon 2.4") + std::string(300, ' '), IO_ERROR, "",
       "stack was corrupted by a non-binary file transfer"},
      {"short", IO_ERROR, "", ""},
      {"on startUp\nend startUp\n", IO_ERROR, "", ""},
  };
  for (const HeaderCase &c : cases) {
    dz_reset_globals();
    DzDispatch d;
    DzStream *s = sys_openmemory(
        DzSlice(c.data.data(), (uint32_t)c.data.size()));
    // Starting empty lets the failing cases show that no version is left behind.
    char version[DISPATCH_VERSION_SIZE] = "";
    EXPECT_EQ(d.readheader(s, version), c.status) << c.data.substr(0, 20);
    EXPECT_STREQ(version, c.version) << c.data.substr(0, 20);
    EXPECT_EQ(resulttext(), c.result) << c.data.substr(0, 20);
    sys_close(&s);
  }
  dz_reset_globals();
}

// A second non-stack file while a stack is loaded is not run as a script.
TEST(StackfileRead, NonStackWithMainStackLoaded) {
  dz_reset_globals();
  Dzdispatcher = new DzDispatch;
  std::string script = "on startUp\nend startUp\n";
  DzStream *s = sys_openmemory(DzSlice(script.data(), (uint32_t)script.size()));
  DzStack *stack = nullptr;
  // With no stack loaded the script is accepted: stack stays null, yet the dispatcher now holds a
  // main stack. That stack is what makes the second read fail.
  EXPECT_EQ(Dzdispatcher->readfile(nullptr, "a.dz", s, stack), IO_NORMAL);
  EXPECT_EQ(stack, nullptr);
  ASSERT_NE(Dzdispatcher->getstacks(), nullptr);
  sys_close(&s);
  s = sys_openmemory(DzSlice(script.data(), (uint32_t)script.size()));
  EXPECT_EQ(Dzdispatcher->readfile(nullptr, "b.dz", s, stack), IO_ERROR);
  EXPECT_EQ(resulttext(), "file is not a stack");
  sys_close(&s);
  dz_reset_globals();
}

}  // namespace
