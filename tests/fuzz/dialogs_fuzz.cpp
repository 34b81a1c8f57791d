// Fuzz target of the terminal dialogs, which read what a user types: the
// input after its first byte is standard input (the first byte picks the
// dialog). Every dialog ends at the end of input, a message dialog answers
// one of its buttons, and a file dialog answers absolute paths only.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/terminaldialogs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0 || size > 60000)  // what a pipe holds without a reader
    return 0;
  int fds[2];
  if (pipe(fds) != 0)
    return 0;
  if (write(fds[1], data + 1, size - 1) != (ssize_t)(size - 1))
    abort();
  close(fds[1]);
  int saved = dup(0);
  dup2(fds[0], 0);
  close(fds[0]);

  DzTerminalDialogs dialogs;
  std::string reply;
  const std::vector<std::string> buttons = {"No", "Yes", "Cancel"};
  switch (data[0] % 6) {
  case 0:
    if (dialogs.answer("plain", "Title", "Save?", buttons, reply) &&
        reply != "No" && reply != "Yes" && reply != "Cancel")
      abort();
    break;
  case 1:
    dialogs.ask("plain", "", "Name?", "Joe", false, reply);
    break;
  case 2:
  case 3:
  case 4: {
    DzFileRequest request;
    request.prompt = "Which?";
    request.initialpath = "/tmp";
    request.flags = data[0] % 6 == 2   ? (uint32_t)DLG_MULTIPLE
                    : data[0] % 6 == 3 ? (uint32_t)DLG_FOLDER
                                       : (uint32_t)DLG_SAVE;
    request.filters.push_back(dlg_parsefilter("Text|txt|TEXT"));
    size_t filter = 0;
    if (dialogs.choosefile(request, reply, filter)) {
      if (reply.empty() || reply[0] != '/' || filter >= 1)
        abort();
    }
    break;
  }
  default: {
    int r = 0, g = 0, b = 0;
    if (dialogs.choosecolor("", "", DzColorReader(), r, g, b) &&
        (r < 0 || r > 255 || g < 0 || g > 255 || b < 0 || b > 255))
      abort();
    break;
  }
  }
  dup2(saved, 0);
  close(saved);
  return 0;
}
