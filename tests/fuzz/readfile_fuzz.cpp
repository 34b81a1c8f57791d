// Fuzz target of reading files: any bytes become the contents of a file
// that a fixed script reads in text and in binary mode, a line, an item,
// a few characters at a time and up to a delimiter, as scripts read the
// files users give them, and the whole of them decoded as base64 (lines of
// a mail's width take a path of their own) and encoded again. Whatever the bytes (CR and LF in any order, NUL,
// bytes above 127, a last line without its end), every read must end in
// text or "eof", never in a crash, a hang or memory touched outside its
// buffers.
// It links the whole engine library.
#include "tests/fuzz/enginehost.h"

#include <cstdlib>

namespace {

std::string path;    // the file the script reads, made once
std::string script;  // the script, naming it

const char READER[] = "on startUp\n"
                      "  put \"@\" into p\n"
                      "  repeat for each item m in \"text,binary\"\n"
                      "    if m is \"text\" then open file p for text read\n"
                      "    else open file p for binary read\n"
                      "    repeat 300 times\n"
                      "      read from file p for 1 line\n"
                      "      if the result is \"eof\" then exit repeat\n"
                      "    end repeat\n"
                      "    close file p\n"
                      "  end repeat\n"
                      "  open file p for text read\n"
                      "  read from file p for 2 items\n"
                      "  read from file p until \"b\"\n"
                      "  read from file p for 2 lines\n"
                      "  read from file p until numToChar(13)\n"
                      "  read from file p for 5 chars\n"
                      "  read from file p until eof\n"
                      "  close file p\n"
                      "  open file p for binary read\n"
                      "  read from file p for 3 lines\n"
                      "  read from file p until \"xyz\"\n"
                      "  read from file p for 1 word\n"
                      "  close file p\n"
                      "  open file p for binary read\n"
                      "  read from file p until eof\n"
                      "  close file p\n"
                      "  put base64Decode(it) into d\n"
                      "  get base64Encode(d)\n"
                      "end startUp\n";

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  initengine();
  char name[] = "/tmp/dzreadfuzzXXXXXX";
  int fd = mkstemp(name);
  if (fd < 0)
    abort();
  close(fd);
  path = name;
  script = READER;
  script.replace(script.find('@'), 1, path);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  FILE *f = fopen(path.c_str(), "wb");
  if (f == nullptr)
    abort();
  if (size != 0 && fwrite(data, 1, size, f) != size)
    abort();
  fclose(f);
  int base = 0;
  DzStack *stack = startengine(false);
  object_set_stack_base(&base);
  if (stack->setscriptfromfile(script.c_str())) {
    stepsleft = STEP_BUDGET;
    stack->getcurcard()->message(nt_message(MN_START_UP));
    util_reset_locks(true);
  }
  stopengine();
  return 0;
}
