/*
 * Carries each dialog command to the provider that dlg_provider picks at that moment and brings
 * the reply back into the caller's holder. The file commands differ only in the filters they build
 * and the flags they add; filedialog does the rest for them. Folder, colour and page setup also
 * write the result themselves, emptying it on success so that an earlier "Cancel" does not linger.
 * The text helpers cut filter texts into lists and test file names against them.
 */
#include "platform/dialogs.h"

#include <strings.h>
#include <unistd.h>

#include <cstdio>

#include "interpreter/valueholder.h"
#include "platform/sysservices.h"
#include "platform/terminaldialogs.h"

DzService<DzDialogService> Dzwindowdialogservice;

namespace {

DzTerminalDialogs terminaldialogs;

void putanswer(DzValueHolder &ep, const std::string &text) {
  if (text.empty())
    ep.setempty();
  else
    ep.copystring(text.data(), (uint32_t)text.size());
}

// The filters of a types text: four-character codes run together.
std::vector<DzFileFilter> typesfilter(const std::string &types) {
  // A tail shorter than four characters is dropped: "TEXTPICTab" gives "TEXT" and "PICT". Below
  // four characters the list stays empty, which means no filter rather than one filter without
  // types.
  std::vector<DzFileFilter> filters;
  if (types.size() < 4)
    return filters;
  DzFileFilter f;
  for (size_t i = 0; i + 4 <= types.size(); i += 4)
    f.types.push_back(types.substr(i, 4));
  filters.push_back(f);
  return filters;
}

std::vector<DzFileFilter> namedfilters(const std::vector<std::string> &texts) {
  std::vector<DzFileFilter> filters;
  for (const std::string &t : texts)
    filters.push_back(dlg_parsefilter(t));
  return filters;
}

// The common part of the file dialogs: the answer into the holder and,
// with labelled filters, the label of the filter chosen into the result.
void filedialog(DzValueHolder &ep, const std::string &title,
                const std::string &prompt, std::vector<DzFileFilter> filters,
                const std::string &path, uint32_t flags) {
  DzFileRequest request;
  request.title = title;
  request.prompt = prompt;
  request.initialpath = path;
  request.filters = std::move(filters);
  request.flags = flags;
  std::string reply;
  // Stays on the first filter if the provider sets no index; an index past the list is ignored
  // below, so no label is read out of range.
  size_t chosen = 0;
  if (!dlg_provider().choosefile(request, reply, chosen))
    reply.clear();
  putanswer(ep, reply);
  if (!reply.empty() && (flags & DLG_LABELS) && !request.filters.empty() &&
      chosen < request.filters.size())
    sys_setresult(request.filters[chosen].label.c_str());
}

}  // namespace

bool DzColorReader::read(const std::string &text, int &red, int &green,
                         int &blue) const {
  int n = 0;
  char extra = 0;
  // The %c catches leftover text: sscanf then counts 4 and the text is refused, while %n is not
  // counted. "255, 0,10 " gives 3 and passes, "1,2,3x" gives 4, "1,2" gives 2. The outputs may
  // already be changed when the answer is false.
  if (sscanf(text.c_str(), " %d , %d , %d %n%c", &red, &green, &blue, &n,
             &extra) != 3)
    return false;
  return red >= 0 && red <= 255 && green >= 0 && green <= 255 && blue >= 0 &&
         blue <= 255;
}

std::vector<std::string> dlg_splitstring(const std::string &text, char sep,
                                         bool quotes) {
  std::vector<std::string> pieces;
  size_t start = 0;
  bool inquote = false;
  auto add = [&](size_t end) {
    std::string piece = text.substr(start, end - start);
    if (quotes && !piece.empty() && piece[0] == '"')
      piece = piece.size() >= 2 ? piece.substr(1, piece.size() - 2) : "";
    pieces.push_back(piece);
  };
  for (size_t i = 0; i < text.size(); i++) {
    // A quote only switches the state here and is cut off later in add, so with ',' the text
    // "a,b",c gives a,b and c.
    if (quotes && text[i] == '"')
      inquote = !inquote;
    else if (text[i] == sep && !inquote) {
      add(i);
      start = i + 1;
    }
  }
  // Holds for an empty text too, so callers get at least one piece: "a," gives only a, while
  // "a,,b" keeps its empty middle.
  if (start < text.size() || pieces.empty())
    add(text.size());
  return pieces;
}

DzFileFilter dlg_parsefilter(const std::string &text) {
  DzFileFilter f;
  std::vector<std::string> parts = dlg_splitstring(text, '|', true);
  f.label = parts.empty() ? std::string() : parts[0];
  // "Text|" lands here as well, since the split gives no piece after a trailing bar. Both lists
  // need the "*" because dlg_filtershows looks at extensions only for names with a dot.
  if (parts.size() < 2) {
    f.extensions.push_back("*");
    f.types.push_back("*");
    return f;
  }
  f.extensions = dlg_splitstring(parts[1], ',', true);
  if (parts.size() > 2)
    f.types = dlg_splitstring(parts[2], ',', true);
  return f;
}

bool dlg_filtershows(const DzFileFilter &filter, const std::string &path) {
  // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole path is the name.
  std::string name = path.substr(path.rfind('/') + 1);
  size_t dot = name.rfind('.');
  if (dot != std::string::npos) {
    std::string ext = name.substr(dot + 1);
    for (const std::string &e : filter.extensions) {
      if (e == "*")
        return true;
      // The file's extension may be the shorter one: "htm" passes a filter of "html", but "html"
      // does not pass "htm".
      if (e.size() >= ext.size() &&
          strncasecmp(e.c_str(), ext.c_str(), ext.size()) == 0)
        return true;
    }
  }
  for (const std::string &t : filter.types)
    if (t == "*")
      return true;
  return false;
}

DzDialogService &dlg_provider() {
  // Standard output is not asked about, so a run with redirected output still prompts on the
  // terminal.
  if (isatty(0) && isatty(2))
    return terminaldialogs;
  return Dzwindowdialogservice.get();
}

bool dlg_answermessage(DzValueHolder &ep, const std::string &kind,
                       const std::string &title, const std::string &message,
                       const std::vector<std::string> &buttons) {
  std::string reply;
  bool ok = dlg_provider().answer(kind, title, message, buttons, reply);
  putanswer(ep, ok ? reply : std::string());
  // The return value separates a cancel from an accepted empty reply; the holder is empty in both
  // cases.
  return ok;
}

bool dlg_askquestion(DzValueHolder &ep, const std::string &kind,
                     const std::string &title, const std::string &question,
                     const std::string &initial, bool hidden) {
  std::string reply;
  bool ok = dlg_provider().ask(kind, title, question, initial, hidden, reply);
  putanswer(ep, ok ? reply : std::string());
  return ok;
}

void dlg_answerfile(DzValueHolder &ep, const std::string &title,
                    const std::string &prompt, const std::string &types,
                    const std::string &path, uint32_t flags) {
  filedialog(ep, title, prompt, typesfilter(types), path, flags);
}

void dlg_answerfilewithtypes(DzValueHolder &ep, const std::string &title,
                             const std::string &prompt,
                             const std::vector<std::string> &filters,
                             const std::string &path, uint32_t flags) {
  filedialog(ep, title, prompt, namedfilters(filters), path,
             flags | DLG_LABELS);
}

void dlg_askfile(DzValueHolder &ep, const std::string &title,
                 const std::string &prompt, const std::string &types,
                 const std::string &path, uint32_t flags) {
  filedialog(ep, title, prompt, typesfilter(types), path, flags | DLG_SAVE);
}

void dlg_askfilewithtypes(DzValueHolder &ep, const std::string &title,
                          const std::string &prompt,
                          const std::vector<std::string> &filters,
                          const std::string &path, uint32_t flags) {
  filedialog(ep, title, prompt, namedfilters(filters), path,
             flags | DLG_LABELS | DLG_SAVE);
}

void dlg_answerfolder(DzValueHolder &ep, const std::string &title,
                      const std::string &prompt, const std::string &path,
                      uint32_t flags) {
  DzFileRequest request;
  request.title = title;
  request.prompt = prompt;
  request.initialpath = path;
  // Only the sheet flag of the caller passes, so a save or multiple flag cannot reach a folder
  // dialog.
  request.flags = (flags & DLG_SHEET) | DLG_FOLDER;
  std::string reply;
  size_t chosen = 0;
  // An accepted dialog without a path counts as cancelled.
  if (!dlg_provider().choosefile(request, reply, chosen) || reply.empty()) {
    ep.setempty();
    sys_setresult("Cancel");
    return;
  }
  putanswer(ep, reply);
  sys_setresult("");
}

void dlg_answercolor(DzValueHolder &ep, const std::string &title,
                     const std::string &initial, const DzColorReader &reader) {
  int red = 0, green = 0, blue = 0;
  if (!dlg_provider().choosecolor(title, initial, reader, red, green, blue)) {
    ep.setempty();
    sys_setresult("Cancel");
    return;
  }
  // Three ints of up to 11 characters, two commas and the terminator need 36 bytes.
  char buffer[48];
  snprintf(buffer, sizeof buffer, "%d,%d,%d", red, green, blue);
  putanswer(ep, buffer);
  sys_setresult("");
}

void dlg_answerprinter(DzValueHolder &ep, bool sheet) {
  (void)ep;
  (void)sheet;
  sys_setresult(dlg_provider().pagesetup() ? "" : "Cancel");
}
