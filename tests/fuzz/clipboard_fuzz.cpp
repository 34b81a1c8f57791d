// Fuzz target of the clipboard's text conversions: text that another
// program put on the clipboard, as plain text, UTF-16, HTML or RTF (the
// first byte picks which), is read into styled paragraphs and written out
// as every other type. Any bytes must convert without touching memory
// outside the input, without a leak and without a hang.
// It links the whole engine library.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/registration.h"
#include "objects/clipboard.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  engine_register();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0)
    return 0;
  static const uint16_t types[] = {CB_TEXT, CB_UNICODE, CB_HTML, CB_RTF};
  uint16_t from = types[data[0] % 4];
  std::string text(reinterpret_cast<const char *>(data + 1), size - 1);
  for (uint16_t to : types) {
    std::string out;
    Dzclipboardtextservice->convert(from, text, to, out);
  }
  return 0;
}
