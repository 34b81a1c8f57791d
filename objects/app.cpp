#include "objects/app.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "interpreter/debugger.h"
#include "interpreter/errorlist.h"
#include "interpreter/globals.h"
#include "interpreter/handler.h"
#include "interpreter/handlerlist.h"
#include "interpreter/streamio.h"
#include "interpreter/util.h"
#include "interpreter/variable.h"
#include "objects/card.h"
#include "objects/cardlist.h"
#include "objects/clipboard.h"
#include "objects/controlkinds.h"
#include "objects/display.h"
#include "objects/group.h"
#include "objects/nametable.h"
#include "objects/object.h"
#include "objects/selection.h"
#include "objects/stack.h"
#include "objects/stacklist.h"
#include "objects/tooltip.h"
#include "objects/undo.h"
#include "platform/files.h"
#include "platform/macroman.h"
#include "platform/processes.h"
#include "platform/serial.h"
#include "platform/services.h"
#include "platform/streams.h"
#include "platform/sysservices.h"

enum : size_t { RESERVE_SIZE = 65535, RESERVE2_SIZE = 16384 };

namespace {
// A termination request goes to the scripts while the engine runs.
class DzAppSignalService : public DzSignalService {
public:
  bool sigterm() override;
};
DzAppSignalService signalservice;

// A port the open driver command opens gets the serialControlString.
class DzAppSerialService : public DzSerialService {
public:
  void serialsettings(DzStream *stream) override {
    if (stream != nullptr && stream->file != nullptr)
      sys_applyserialsettings(fileno(stream->file),
                              Dzserialcontrolstring.c_str());
  }
};
DzAppSerialService serialservice;
}  // namespace

// ---- Globals ------------------------------------------------------------

void app_deletependingobjects(DzObject *&ring) {
  while (ring != nullptr) {
    DzObject *obj = ring->remove(ring);
    delete obj;
  }
}

static void deletependingobjects() {
  app_deletependingobjects(Dzpendingdeletes);
}

static void closedescriptor(int &fd) {
  if (fd >= 0)
    close(fd);
}

// The objects go before any other global: the pending deletions, then the
// root object, the templates and the stack lists, with messages locked.
static void freeobjects() {
  bool oldlock = Dzlockmessages;
  Dzlockmessages = true;
  deletependingobjects();
  dispatch_reset_globals();
  stack_reset_globals();
  card_reset_globals();
  group_reset_globals();
  cardlist_reset_globals();
  stacklist_reset_globals();
  Dzlockmessages = oldlock;
  if (Dzsignalservice.installed(&signalservice))
    Dzsignalservice.reset();
  if (Dzserialservice.installed(&serialservice))
    Dzserialservice.reset();
}

// geometry: the word of -g (engine text), none when not given.
// inputfdopened: the descriptor -i opened by name (closed at shut-down).
#define APP_PRIVATE(V, O, K)                                                   \
  V(std::string, geometry, {})                                                 \
  V(bool, hasgeometry, false)                                                  \
  O(int, inputfdopened, -1, closedescriptor)
DZ_GLOBALS_DEFINE_WITH_PRIVATE(app, DZ_APP_GLOBALS, APP_PRIVATE, freeobjects)

bool app_needsbyteswap() {
  const uint16_t probe = 1;
  return *reinterpret_cast<const uint8_t *>(&probe) == 1;
}

// ---- Arguments and environment ------------------------------------------

// A word of the command line or the environment as engine text.
static std::string enginetext(const char *word) {
  std::string text(word);
  sys_textfromsystem(text);
  return text;
}

// Puts a new global after the arguments already made, which follow "msg"
// and "each": the list reads newest first for the environment, then
// "each" and "msg", then the arguments.
static void addglobalafter(DzVariable *&anchor, DzVariable *v) {
  if (anchor == nullptr) {
    v->next = Dzglobals;
    Dzglobals = v;
  } else {
    v->next = anchor->next;
    anchor->next = v;
  }
}

// The last of "msg" and "each" in the list: arguments go behind it.
static DzVariable *argumentanchor() {
  DzVariable *anchor = nullptr;
  for (DzVariable *v = Dzglobals; v != nullptr; v = v->next)
    if (v == Dzmessagevar || v == Dzeachvar)
      anchor = v;
  return anchor;
}

void app_addargument(const char *text) {
  char name[32];
  snprintf(name, sizeof name, "$%zu", Dznargnames++);
  Dzargnames.emplace_back(name);
  DzVariable *v = new DzVariable(DzSlice::fromcstr(name), true);
  v->setstring(DzSlice::fromcstr(text));
  DzVariable *anchor = argumentanchor();
  addglobalafter(anchor, v);
  Dzstartstacks.emplace_back(text);
}

// Globals "$NAME" for every environment entry whose name begins with an
// upper-case letter; DZNOFILES not beginning with "0" sets secure mode.
static void addenvironment(char **envp) {
  for (char **e = envp; e != nullptr && *e != nullptr; e++) {
    if (!isupper((unsigned char)**e))
      continue;
    const char *eq = strchr(*e, '=');
    std::string rawname = eq != nullptr ? std::string(*e, eq - *e) : *e;
    std::string value = eq != nullptr ? eq + 1 : "";
    sys_textfromsystem(value);
    sys_textfromsystem(rawname);
    std::string name = "$" + rawname;
    Dzargnames.push_back(name);
    DzVariable *v = new DzVariable(DzSlice(name.data(), (uint32_t)name.size()),
                                   true);
    v->setstring(DzSlice(value.data(), (uint32_t)value.size()));
    v->next = Dzglobals;
    Dzglobals = v;
    if (name == "$DZNOFILES" && (value.empty() || value[0] != '0'))
      Dzsecuremode = true;
  }
}

// ---- Options ------------------------------------------------------------

// Only the options that change a run are listed; the others of the
// option table are accepted and do nothing on this system.
void app_usage(FILE *out) {
  fprintf(out, "dz engine version %s\n", Dznametable[NT_FILE_VERSION]);
  fprintf(out, "Usage: %s [option ...] script.dz | stack | - [argument ...]\n",
          Dzprogrampath);
  fprintf(out,
          "\n"
          "  dz script.dz [argument ...]   runs the script: $0 is its name, $1 "
          "..\n"
          "                                its arguments; it starts in \"on "
          "startUp\"\n"
          "  dz - [argument ...]           runs the script read from "
          "standard input\n"
          "  dz file.stack                 opens the stack in a window on the "
          "X server\n"
          "                                that DISPLAY names (without one, "
          "headless)\n"
          "  dz -h, dz --help              prints this text\n"
          "  dz --version                  prints the engine's version\n"
          "\n"
          "Options (before the script or stack):\n"
          "  -d[isplay] name   the X server to open windows on, instead of "
          "DISPLAY\n"
          "  -f[iles]          secure mode: no files, processes or "
          "libraries\n"
          "  -g[eometry] text  the place and size of the stack the run opens,\n"
          "                    =WIDTHxHEIGHT+LEFT+TOP, every part optional\n"
          "  -u[i]             no user interface: a stack runs headless, as "
          "without\n"
          "                    a display (it gets startUp and opens, showing "
          "nothing)\n");
  fflush(out);
}

// A whole unsigned decimal number that fits 32 bits.
static bool parseunsigned(const char *word, uint32_t &value) {
  if (word == nullptr || *word == '\0')
    return false;
  uint64_t v = 0;
  for (const char *p = word; *p != '\0'; p++) {
    if (!isdigit((unsigned char)*p))
      return false;
    v = v * 10 + (uint64_t)(*p - '0');
    if (v > 0xffffffffu)
      return false;
  }
  value = (uint32_t)v;
  return true;
}

enum OptionKind {
  OPT_DISPLAY,
  OPT_FILES,
  OPT_GEOMETRY,
  OPT_INPUT,
  OPT_MMAP,
  OPT_NOPIXMAPS,
  OPT_POINTERFOCUS,
  OPT_SHAREDOFF,
  OPT_SHAREDON,
  OPT_UI,
  OPT_VISUAL,
  OPT_WINDOW,
};

static const struct {
  const char *shortform;
  const char *longform;
  OptionKind kind;
} options[] = {
    {"-d", "-display", OPT_DISPLAY},
    {"-f", "-files", OPT_FILES},
    {"-g", "-geometry", OPT_GEOMETRY},
    {"-i", "-input", OPT_INPUT},
    {"-m", "-mmap", OPT_MMAP},
    {"-n", "-nopixmaps", OPT_NOPIXMAPS},
    {"-p", "-pointerfocus", OPT_POINTERFOCUS},
    {"-s", "-sharedoff", OPT_SHAREDOFF},
    {"+s", "+sharedon", OPT_SHAREDON},
    {"-u", "-ui", OPT_UI},
    {"-v", "-visualed", OPT_VISUAL},
    {"-w", "-windowid", OPT_WINDOW},
};

// The kind of an option word, short or long; none for another word.
static const OptionKind *findoption(const char *word) {
  const OptionKind *kind = nullptr;
  for (const auto &o : options)
    if (strcmp(word, o.shortform) == 0 || strcmp(word, o.longform) == 0)
      kind = &o.kind;
  return kind;
}

// -h, --help and --version: the usage text or the version printed, true;
// false for any other word.
static bool printinfo(const char *word) {
  if (strcmp(word, "-h") == 0 || strcmp(word, "--help") == 0) {
    app_usage(stdout);
    return true;
  }
  if (strcmp(word, "--version") == 0) {
    printf("dz engine version %s\n", Dznametable[NT_FILE_VERSION]);
    fflush(stdout);
    return true;
  }
  return false;
}

// -i's word: a descriptor number, or a file or named pipe to read commands
// from. False after an error message.
static bool setinput(const char *next) {
  if (next == nullptr || *next == '-') {
    fprintf(stderr, "%s: missing input file descriptor/name\n", Dzprogrampath);
    return false;
  }
  uint32_t fd = 0;
  if (parseunsigned(next, fd) && fd <= 0x7fffffff) {
    Dzinputfd = (int)fd;
    return true;
  }
  // A file or named pipe: non-blocking, so that opening a pipe nobody
  // writes to does not stop the engine.
  int opened = open(next, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (opened < 0) {
    fprintf(stderr, "%s: bad input file descriptor/name %s\n", Dzprogrampath,
            next);
    return false;
  }
  if (inputfdopened >= 0)
    close(inputfdopened);
  Dzinputfd = inputfdopened = opened;
  return true;
}

// Applies one option; next is the word after it (none at the end), and
// taken says whether the option took it as its value. False after an
// error message. A dispatch on the option's kind.
static bool applyoption(OptionKind kind, const char *next, bool &taken) {
  taken = false;
  switch (kind) {
  case OPT_DISPLAY:
    if (next == nullptr || *next == '-') {
      fprintf(stderr, "%s: bad display name\n", Dzprogrampath);
      return false;
    }
    Dzdisplayname = next;
    // The X display opens the server DISPLAY names.
    setenv("DISPLAY", next, 1);
    taken = true;
    break;
  case OPT_FILES:
    Dzsecuremode = true;
    break;
  case OPT_GEOMETRY:
    if (next == nullptr) {
      fprintf(stderr, "%s: bad geometry\n", Dzprogrampath);
      return false;
    }
    geometry = enginetext(next);
    hasgeometry = true;
    taken = true;
    break;
  case OPT_INPUT:
    if (!setinput(next))
      return false;
    taken = true;
    break;
  case OPT_MMAP:
    Dzusemmap = false;
    break;
  case OPT_NOPIXMAPS:
    Dznopixmaps = true;
    break;
  case OPT_POINTERFOCUS:
    Dzpointerfocus = true;
    break;
  case OPT_SHAREDOFF:
    Dzsharedoff = true;
    break;
  case OPT_SHAREDON:
    Dzsharedon = true;
    break;
  case OPT_UI:
    Dznoui = true;
    Dzsysnoui = 1;
    break;
  case OPT_VISUAL:
  case OPT_WINDOW: {
    uint32_t value = 0;
    if (next == nullptr || *next == '-' || !parseunsigned(next, value)) {
      fprintf(stderr,
              kind == OPT_VISUAL ? "%s: bad visual id\n"
                                 : "%s: bad window id\n",
              Dzprogrampath);
      return false;
    }
    (kind == OPT_VISUAL ? Dzvisualid : Dzwindowid) = value;
    taken = true;
    break;
  }
  }
  return true;
}

// Reads the words from the second on. False after an error message (or
// the usage text for an honoured -h).
static bool readoptions(int argc, char **argv) {
  for (int i = 1; i < argc; i++) {
    const char *word = argv[i];
    if (strncmp(word, "-psn", 4) == 0)
      continue;
    // Only before the first argument: after it, they are the script's.
    if (Dzargnames.empty() && printinfo(word)) {
      Dzstartupstatus = 0;
      return false;
    }
    const OptionKind *kind = findoption(word);
    if (kind == nullptr && Dzargnames.empty() && word[0] == '-' &&
        word[1] != '\0') {
      // before the script, a word that looks like an option is one
      fprintf(stderr, "%s: unknown option %s\n", Dzprogrampath, word);
      app_usage(stderr);
      return false;
    }
    if (kind == nullptr) {
      // an empty word too: the arguments after it keep their numbers
      app_addargument(enginetext(word).c_str());
      continue;
    }
    bool taken = false;
    if (!applyoption(*kind, i + 1 < argc ? argv[i + 1] : nullptr, taken))
      return false;
    if (taken)
      i++;
  }
  return true;
}

// ---- Start-up -----------------------------------------------------------

// A termination request: "shutDownRequest" to the current card of the
// default stack. A handler that keeps it ends the matter; one that passes
// it (the message then goes unhandled with a handler having passed) gets
// "shutDown" and the end of the run, and every running handler ends as on
// quit; otherwise the engine ends as on a fatal signal.
bool DzAppSignalService::sigterm() {
  if (Dzdefaultstack == nullptr)
    return false;
  DzObject *card = Dzdefaultstack->getcurcard();
  DzExecStatus status = card->message(nt_message(MN_SHUT_DOWN_REQUEST));
  if (status == ES_NORMAL)
    return true;
  if (status != ES_PASS && !(status == ES_NOT_HANDLED && Dzmessagepassed))
    return false;
  if (Dzdefaultstack != nullptr)
    Dzdefaultstack->getcurcard()->message(nt_message(MN_SHUT_DOWN), nullptr,
                                          true, true);
  Dzquit = true;
  Dzexitall = true;
  return true;
}

int app_initialize(int argc, char **argv, char **envp,
                   const DzExternalEntry *externals) {
  int base = 0;
  dz_reset_globals();
  object_set_stack_base(&base);
  Dziobyteswap = app_needsbyteswap();
  Dzexternals = externals;
  Dzmemoryreserve = static_cast<char *>(malloc(RESERVE_SIZE));
  Dzmemoryreserve2 = static_cast<char *>(malloc(RESERVE2_SIZE));
  Dzprogrampath = argc > 0 && argv[0] != nullptr ? argv[0] : "dz";
  Dzcommandname = Dzprogrampath;
  sys_setcmdname(Dzprogrampath);
  sys_init();
  Dzsignalservice.install(&signalservice);
  Dzserialservice.install(&serialservice);
  bool appended = Dzstandalonemarker[8] != 'X';
  if (appended)
    app_addargument(enginetext(Dzprogrampath).c_str());
  if (!readoptions(argc, argv))
    return 0;
  // A display asked for by name opens, or the run ends: it was started to
  // show its windows there (the maker says why it cannot).
  if (Dzdisplayname != nullptr && !Dznoui && !Dzdisplaymaker->windowed())
    return 0;
  Dzdialogdatavar = new DzVariable(DzSlice::fromcstr("Dzdialogdata"), true);
  util_init();
  addenvironment(envp);
  Dztemplatestack = new DzStack;
  Dztemplatecard = new DzCard;
  Dztooltip = new DzTooltip;
  Dzrecentcards = new DzCardlist;
  Dzpushedcards = new DzCardlist;
  Dzstacks = new DzStacklist;
  Dzpendingstacks = new DzStacklist;
  memcpy(Dzfiletype, "ttxtTEXT", sizeof Dzfiletype);
  const char *slash = strrchr(Dzprogrampath, '/');
  const char *leaf = slash != nullptr ? slash + 1 : Dzprogrampath;
  Dzstackfiletype = strncasecmp(leaf, "crv", 3) == 0 ? "CorvRSTK" : "DZRDMSTK";
  Dzserialcontrolstring = "baud=9600 parity=N data=8 stop=1";
  Dzdispatcher = new DzDispatch;
  if (!appended && Dzstartstacks.empty()) {
    // Nothing to run: say how the engine is used.
    app_usage(stderr);
    return 0;
  }
  const char *first = appended ? nullptr : Dzstartstacks[0].c_str();
  if (Dzdispatcher->startup(first, hasgeometry ? geometry.c_str() : nullptr) !=
      IO_NORMAL)
    return 0;
  for (size_t i = 1; i < Dzstartstacks.size() && !Dzquit; i++) {
    DzStack *stack = nullptr;
    if (Dzdispatcher->loadfile(Dzstartstacks[i].c_str(), stack) == IO_NORMAL &&
        stack != nullptr)
      stack->open();
  }
  Dzstartstacks.clear();
  Dzexecerrors.clear();
  Dzscreen->processupdates();
  Dzscreen->setstatus("ready");
  return 1;
}

// ---- Run loop -----------------------------------------------------------

// Frees the front and back script nodes marked removed.
static void purgescriptlist(DzScriptnode *&list) {
  if (list == nullptr)
    return;
  DzScriptnode *node = list;
  DzScriptnode *last = static_cast<DzScriptnode *>(list->getprev());
  for (;;) {
    DzScriptnode *next = static_cast<DzScriptnode *>(node->getnext());
    bool atend = node == last;
    if (node->removed)
      delete node->remove(list);
    if (atend || list == nullptr)
      break;
    node = next;
  }
}

// An image's timer that shows its next frame.
static bool animationtimer(const DzPendingMessage &entry) {
  return entry.id == 0 && entry.message == nt_message(MN_INTERNAL) &&
         controlkinds_can(entry.object, KC_FRAME_TIMER);
}

bool app_messagewaiting() {
  const DzDisplay &d = *Dzscreen;
  for (const DzPendingMessage &entry : d.queue)
    if (entry.message != nullptr && !animationtimer(entry))
      return true;
  for (size_t i = d.firingnext; i < d.firing.size(); i++)
    if (d.firing[i].message != nullptr && !animationtimer(d.firing[i]))
      return true;
  return false;
}

// Whether anything keeps the engine running. Open and iconic stacks do
// only while there is a user interface or queued input for them: otherwise
// nobody can ever close them, and a script that made a stack would never
// end. For the same reason, without a user interface an animation that
// loops for ever keeps nothing running; the other pending messages do.
// The options (a window id among them) change nothing here.
static bool engineidle() {
  bool stacksidle = ((Dzstacks == nullptr || Dzstacks->isempty()) &&
                     Dzniconicstacks == 0) ||
                    (Dznoui && (!Dzscreen->hasqueuedinput()));
  bool pendingidle = Dzscreen->getnpending() == 0 ||
                     (Dznoui && !app_messagewaiting());
  return pendingidle && stacksidle && Dzsocketcount == 0;
}

void app_run() {
  display_install();
  // Start-up ran like an event ("startUp" and the opening messages): finish
  // it as the loop finishes every event, so that an "exit to top" there
  // does not swallow the messages that follow.
  util_reset_locks(true);
  while (!Dzquit) {
    if (engineidle()) {
      if (Dzdefaultstack != nullptr)
        Dzdefaultstack->getcurcard()->message(nt_message(MN_SHUT_DOWN), nullptr,
                                              true, true);
      Dzquit = true;
      continue;
    }
    if (Dzwaitcallback != nullptr) {
      bool result = Dzscreen->wait(Dzidlerate / 1000.0, true, false);
      Dzwaitcallback(result ? 1 : 0);
    } else {
      Dzscreen->wait(Dzmaxwait, true, true);
    }
    // The handles a script's drag left undrawn show again.
    bool handles = Dzredrawselection;
    util_reset_locks(true);
    if (handles)
      Dzselected.redraw();
    Dzsignalinterrupt = 0;
    if (Dzmemoryreserve == nullptr)
      Dzmemoryreserve = static_cast<char *>(malloc(RESERVE_SIZE));
    if (Dzmemoryreserve2 == nullptr)
      Dzmemoryreserve2 = static_cast<char *>(malloc(RESERVE2_SIZE));
    if (Dztracedoneobject != nullptr) {
      DzObject *obj = Dztracedoneobject;
      Dztracedoneobject = nullptr;
      obj->message(nt_message(MN_TRACE_DONE), nullptr, true, false);
    }
    if (!Dzpendingstacks->isempty() || Dzpendingdeletes != nullptr) {
      deletependingobjects();
      Dzpendingstacks->destroyall();
    }
    purgescriptlist(Dzfrontscripts);
    purgescriptlist(Dzbackscripts);
    if (Dztooltip != nullptr &&
        (Dzstacks->isempty() || !Dzpendingstacks->isempty()))
      Dztooltip->settip(nullptr);
    sys_dispatchsignals();
    Dzscreen->handlesignals();
    Dzdefaultstack = Dztopstack;
    sys_alarm(0);
  }
}

void app_setwaitcallback(void (*callback)(int32_t result)) {
  Dzwaitcallback = callback;
}

void app_setidlerate(uint32_t milliseconds) { Dzidlerate = milliseconds; }

// ---- Shut-down ----------------------------------------------------------

// The shut-down steps of the layers above the core, in the order added.
// They are the engine's configuration, not state: no reset clears them.
static std::vector<void (*)()> &uppershutdowns() {
  static std::vector<void (*)()> steps;
  return steps;
}

void app_add_shutdown(void (*step)()) {
  for (void (*known)() : uppershutdowns())
    if (known == step)
      return;
  uppershutdowns().push_back(step);
}

int app_shutdown(bool processends) {
  Dzshuttingdown = true;
  // Errors of the last messages ("shutDown") that no dialog can show now.
  if (Dznoscreen && Dzdefaultstack != nullptr &&
      (!Dzexecerrors.isempty() || !Dzparseerrors.isempty()))
    Dzdefaultstack->senderrors();
  if (Dzstacks != nullptr)
    Dzstacks->closeall();
  Dzscreen->destroybackdrop();
  Dzscreen->setstatus("done");
  Dzlockmessages = true;
  sys_killall();
  Dzscreen->close(true);
  selection_reset_globals();
  undo_reset_globals();
  edit_reset();
  deletependingobjects();
  // Stacks queued for destruction when the last event ended the run.
  if (Dzpendingstacks != nullptr)
    Dzpendingstacks->destroyall();
  streamio_reset_globals();
  int32_t code = Dzexitcode;
  fflush(stdout);
  fflush(stderr);
  // The objects, lists, variables and reserves go with the reset of the
  // start-up globals; the display goes last.
  if (processends)
    stack_leavecardsatend();
  app_reset_globals();
  handler_reset_globals();
  for (void (*step)() : uppershutdowns())
    step();
  sys_shutdown();
  display_reset_globals();
  Dzlockmessages = false;
  return code;
}
