#include "platform/terminaldialogs.h"

#include <errno.h>
#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <strings.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>

#include "platform/macroman.h"
#include "platform/sysservices.h"

namespace {

// A line longer than this is cut: nobody types more into a dialog.
const size_t maxline = 64 * 1024;

// Writes text of the engine to standard error.
void say(const std::string &text) {
  std::string out = sys_texttosystem(text);
  const char *p = out.data();
  size_t left = out.size();
  while (left > 0) {
    ssize_t n = write(2, p, left);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return;
    p += n;
    left -= (size_t)n;
  }
}

// Whether a signal asks the dialog to end (an interrupt while a user
// interface runs, a termination request).
bool interrupted() { return Dzsignalinterrupt != 0 || Dzsigtermcount != 0; }

// Reads a line as typed (the terminal edits and echoes it); false at the
// end of input or when a signal interrupts the read.
bool readplain(std::string &line) {
  for (;;) {
    char c = 0;
    ssize_t n = read(0, &c, 1);
    if (n == 1) {
      if (c == '\n')
        return true;
      if (line.size() < maxline)
        line += c;
      continue;
    }
    if (n < 0 && errno == EINTR && !interrupted())
      continue;
    return false;
  }
}

// Shows the prompt and reads a line without echo: the echo goes off
// before the prompt shows (what was typed before is dropped, as it may
// have been echoed), and the terminal's line editing and signal keys are
// off while the line is read, so that no key can end the engine with the
// echo left off; control-C and control-D on an empty line cancel.
bool readhidden(const std::string &prompt, std::string &line) {
  struct termios old;
  if (tcgetattr(0, &old) != 0)
    return false;
  sigset_t block, previous;
  sigemptyset(&block);
  sigaddset(&block, SIGINT);
  sigaddset(&block, SIGQUIT);
  sigaddset(&block, SIGHUP);
  sigaddset(&block, SIGTSTP);
  pthread_sigmask(SIG_BLOCK, &block, &previous);
  struct termios raw = old;
  raw.c_lflag &= ~(tcflag_t)(ECHO | ICANON | ISIG);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  bool ok = false;
  if (tcsetattr(0, TCSAFLUSH, &raw) == 0) {
    say(prompt);
    for (;;) {
      unsigned char c = 0;
      ssize_t n = read(0, &c, 1);
      if (n < 0 && errno == EINTR && !interrupted())
        continue;
      if (n != 1)
        break;
      if (c == '\n' || c == '\r') {
        ok = true;
        break;
      }
      if (c == 3 || (c == 4 && line.empty()))
        break;
      if (c == 0x7f || c == 8) {
        // one character back, with its UTF-8 continuation bytes
        while (!line.empty() && ((unsigned char)line.back() & 0xc0) == 0x80)
          line.pop_back();
        if (!line.empty())
          line.pop_back();
      } else if (c == 0x15) {
        line.clear();
      } else if ((c >= 0x20 || c == '\t') && line.size() < maxline) {
        line += (char)c;
      }
    }
    tcsetattr(0, TCSANOW, &old);
  }
  say("\n");
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  return ok;
}

// Shows the prompt and reads a line of the user in the engine's text
// (system: as typed); hidden reads without echo.
bool readline(const std::string &prompt, std::string &line, bool hidden,
              bool system = false) {
  line.clear();
  bool ok = false;
  if (hidden) {
    ok = readhidden(prompt, line);
  } else {
    say(prompt);
    ok = readplain(line);
  }
  if (!ok) {
    if (!hidden)
      say("\n");  // the next output starts on a line of its own
    return false;
  }
  while (!line.empty() && line.back() == '\r')
    line.pop_back();
  if (!system)
    sys_textfromsystem(line);
  return true;
}

std::string trim(const std::string &s) {
  size_t a = s.find_first_not_of(" \t");
  if (a == std::string::npos)
    return std::string();
  size_t b = s.find_last_not_of(" \t");
  return s.substr(a, b - a + 1);
}

void heading(const std::string &title, const std::string &message) {
  if (!title.empty())
    say(title + "\n");
  if (!message.empty())
    say(message + "\n");
}

// ---- Paths (in the system's text) -----------------------------------------

bool isfolder(const std::string &path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool isfile(const std::string &path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

std::string folderof(const std::string &path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos)
    return std::string();
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string absolute(const std::string &path) {
  char buffer[PATH_MAX];
  if (realpath(path.c_str(), buffer) != nullptr)
    return buffer;
  return path;
}

// A typed path made absolute: "~" at its start is the home folder, and a
// relative path is taken in the folder (or the working folder).
std::string resolve(const std::string &typed, const std::string &folder) {
  std::string path = typed;
  if (path == "~" || path.compare(0, 2, "~/") == 0) {
    const char *home = getenv("HOME");
    path = std::string(home != nullptr ? home : "") + path.substr(1);
  }
  if (!path.empty() && path[0] != '/') {
    std::string base = folder;
    if (base.empty()) {
      char cwd[PATH_MAX];
      base = getcwd(cwd, sizeof cwd) != nullptr ? cwd : ".";
    }
    path = base + (base.back() == '/' ? "" : "/") + path;
  }
  return path;
}

// The path the dialog answers for a typed path, or a text saying what is
// wrong with it.
bool checkpath(const std::string &path, uint32_t flags, std::string &answer,
               std::string &problem) {
  if (flags & DLG_FOLDER) {
    if (!isfolder(path)) {
      problem = "No such folder: " + path;
      return false;
    }
    answer = absolute(path);
    return true;
  }
  if (flags & DLG_SAVE) {
    std::string folder = folderof(path);
    std::string name = path.substr(path.rfind('/') + 1);
    if (name.empty() || isfolder(path)) {
      problem = "Not a file name: " + path;
      return false;
    }
    if (!isfolder(folder)) {
      problem = "No such folder: " + folder;
      return false;
    }
    std::string base = absolute(folder);
    answer = base + (base.back() == '/' ? "" : "/") + name;
    return true;
  }
  if (!isfile(path)) {
    problem = "No such file: " + path;
    return false;
  }
  answer = absolute(path);
  return true;
}

}  // namespace

bool DzTerminalDialogs::answer(const std::string &kind,
                               const std::string &title,
                               const std::string &message,
                               const std::vector<std::string> &buttons,
                               std::string &reply) {
  (void)kind;
  std::vector<std::string> choices = buttons;
  if (choices.empty())
    choices.push_back("OK");
  heading(title, message);
  const size_t count = choices.size();
  for (size_t i = 0; i < count; i++)
    say("  " + std::to_string(i + 1) + ". " + choices[i] + "\n");
  const std::string last = std::to_string(count);
  for (;;) {
    std::string line;
    if (!readline("Choose 1-" + last + " [" + last + "]: ", line, false))
      return false;
    line = trim(line);
    if (line.empty()) {
      reply = choices.back();
      return true;
    }
    char *end = nullptr;
    long n = strtol(line.c_str(), &end, 10);
    if (end != line.c_str() && *end == '\0' && n >= 1 && (size_t)n <= count) {
      reply = choices[(size_t)n - 1];
      return true;
    }
    for (const std::string &c : choices)
      if (strcasecmp(c.c_str(), line.c_str()) == 0) {
        reply = c;
        return true;
      }
    say("Type a number from 1 to " + last + ".\n");
  }
}

bool DzTerminalDialogs::ask(const std::string &kind, const std::string &title,
                            const std::string &question,
                            const std::string &initial, bool hidden,
                            std::string &reply) {
  (void)kind;
  heading(title, std::string());
  std::string prompt = question;
  if (!hidden && !initial.empty())
    prompt += " [" + initial + "]";
  std::string line;
  if (!readline(prompt + (prompt.empty() ? "" : " "), line, hidden))
    return false;
  reply = line.empty() ? initial : line;
  return true;
}

bool DzTerminalDialogs::choosefile(const DzFileRequest &request,
                                   std::string &reply, size_t &filter) {
  const uint32_t flags = request.flags;
  heading(request.title, request.prompt);
  for (const DzFileFilter &f : request.filters) {
    if (f.label.empty())
      continue;
    std::string list;
    for (const std::string &e : f.extensions)
      list += (list.empty() ? "" : ", ") + e;
    say("  " + f.label + (list.empty() ? "" : " (" + list + ")") + "\n");
  }
  // The folder that relative paths start from, and the proposed path.
  std::string initial = sys_texttosystem(request.initialpath);
  std::string folder, proposed;
  if (!initial.empty()) {
    if (flags & DLG_FOLDER) {
      folder = proposed = initial;
    } else if (flags & DLG_SAVE) {
      folder = folderof(initial);
      proposed = resolve(initial, std::string());
    } else if (isfolder(initial)) {
      folder = initial;
    } else {
      folder = folderof(initial);
      proposed = initial;
    }
  }
  if (flags & DLG_MULTIPLE)
    say("One file a line; an empty line ends the list.\n");
  const char *label = (flags & DLG_FOLDER) ? "Folder"
                      : (flags & DLG_SAVE) ? "Save as"
                                           : "File";
  std::vector<std::string> chosen;
  for (;;) {
    std::string ask = label;
    if (chosen.empty() && !proposed.empty())
      ask += " [" + proposed + "]";
    std::string line;
    if (!readline(sys_utf8tomacroman(ask) + ": ", line, false, true))
      return false;
    std::string typed = trim(line);
    if (typed.empty()) {
      if (!chosen.empty())
        break;
      if (proposed.empty())
        return false;
      typed = proposed;
    }
    std::string path, problem;
    if (!checkpath(resolve(typed, folder), flags, path, problem)) {
      say(sys_utf8tomacroman(problem) + "\n");
      continue;
    }
    chosen.push_back(path);
    if (!(flags & DLG_MULTIPLE))
      break;
  }
  reply.clear();
  for (const std::string &p : chosen)
    reply += (reply.empty() ? "" : "\n") + sys_utf8tomacroman(p);
  filter = 0;
  for (size_t i = 0; i < request.filters.size(); i++)
    if (dlg_filtershows(request.filters[i], chosen.front())) {
      filter = i;
      break;
    }
  return true;
}

bool DzTerminalDialogs::choosecolor(const std::string &title,
                                    const std::string &initial,
                                    const DzColorReader &reader, int &red,
                                    int &green, int &blue) {
  heading(title, std::string());
  for (;;) {
    std::string prompt = "Colour (red,green,blue or a name)";
    if (!initial.empty())
      prompt += " [" + initial + "]";
    std::string line;
    if (!readline(prompt + ": ", line, false))
      return false;
    line = trim(line);
    if (line.empty())
      line = initial;
    if (line.empty())
      return false;
    if (reader.read(line, red, green, blue))
      return true;
    say("Not a colour: " + line + "\n");
  }
}

bool DzTerminalDialogs::pagesetup() {
  std::string reply;
  return answer("plain", std::string(), "Page setup", {"Cancel", "OK"},
                reply) &&
         reply == "OK";
}
