#include "commands/dialogs.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "commands/statementlist.h"
#include "commands/windowmodes.h"
#include "interpreter/debugger.h"
#include "interpreter/errorlist.h"
#include "interpreter/expression.h"
#include "interpreter/globalprops.h"
#include "interpreter/keywords.h"
#include "interpreter/scanner.h"
#include "interpreter/statement.h"
#include "interpreter/util.h"
#include "interpreter/valueholder.h"
#include "interpreter/variable.h"
#include "interpreter/varref.h"
#include "objects/app.h"
#include "objects/dispatch.h"
#include "objects/display.h"
#include "objects/stack.h"
#include "objects/stacklist.h"
#include "platform/dialogs.h"
#include "platform/sysservices.h"

// The form words of ask and answer (the statement's kind).
enum : int32_t {
  DK_PLAIN = 0,
  DK_CLEAR = 1,
  DK_COLOR = 2,
  DK_EFFECT = 3,
  DK_ERROR = 4,
  DK_FILE = 5,
  DK_FOLDER = 6,
  DK_INFORMATION = 7,
  DK_PASSWORD = 8,
  DK_PRINTER = 9,
  DK_PROGRAM = 10,
  DK_QUESTION = 11,
  DK_RECORD = 12,
  DK_TITLED = 13,
  DK_WARNING = 14,
  DK_SHEET = 15,
  DK_FILES = 16,
  DK_TYPES = 17,
};

// What ask and answer share: the operands, their evaluation and the run of
// a dialog stack.
class DzDialogCommand : public DzStatement {
public:
  ~DzDialogCommand() override;

protected:
  explicit DzDialogCommand(const char *word) : word(word) {}
  // The form word (none: plain); false for the words that are no form.
  DzParseStatus parseform(DzScanner &sp, uint16_t error);
  // The operands of a file form: the prompt, an optional default, then a
  // filter or a list of types.
  DzParseStatus parsefile(DzScanner &sp, uint16_t prompterror, uint16_t error,
                          bool oftype);
  // "titled" and its expression, "as sheet".
  DzParseStatus parsetail(DzScanner &sp, uint16_t aserror);
  // Evaluates an optional expression into text (empty when absent); false
  // after recording the error.
  bool evaltext(DzValueHolder &ep, DzExpression *e, std::string &out,
                uint16_t error);
  // The lines of every type expression.
  bool evaltypes(DzValueHolder &ep, std::vector<std::string> &lines,
                 uint16_t error);
  // The operands of a file form: prompt, default, filter and the lines of
  // the types.
  bool evalfile(DzValueHolder &ep, std::string &prompt, std::string &initial,
                std::string &filtertext, std::vector<std::string> &lines);
  // Runs the named dialog stack when the application supplies one: hands
  // it the request, opens it as a modal window or sheet and answers its
  // reply (none when it left the request as it was). False when there is
  // no such stack.
  bool rundialog(DzValueHolder &ep, const char *stackname, const char *kindword,
                 const std::vector<std::string> &args, std::string &reply,
                 bool &answered);
  // Stores the answer into "it"; ES_ERROR when that fails.
  DzExecStatus finish(DzValueHolder &ep, const std::string &answer);
  // Clears the result and evaluates the title; false after its error.
  bool begin(DzValueHolder &ep, std::string &titletext);
  // The file forms (ask: a file to save; answer: files to open or a
  // folder): the file selector stack, else the system's dialog.
  DzExecStatus execfile(DzValueHolder &ep, const std::string &titletext);
  // The kind word of the form for the dialog.
  const char *kindword() const;

  const char *word;  // "ask" or "answer"
  int32_t kind = DK_PLAIN;
  bool password = false;  // the form word was "password"
  bool sheet = false;
  DzVariableRef *it = nullptr;
  DzExpression *title = nullptr;
  DzExpression *first = nullptr;   // question, message, prompt or colour
  DzExpression *second = nullptr;  // default answer, file or folder
  DzExpression *filter = nullptr;
  std::vector<DzExpression *> types;  // types, or an answer's buttons
};

class DzAsk : public DzDialogCommand {
public:
  DzAsk() : DzDialogCommand("ask") {}
  DzParseStatus parse(DzScanner &sp) override;
  DzExecStatus exec(DzValueHolder &ep) override;
};

class DzAnswer : public DzDialogCommand {
public:
  DzAnswer() : DzDialogCommand("answer") {}
  DzParseStatus parse(DzScanner &sp) override;
  DzExecStatus exec(DzValueHolder &ep) override;
};

namespace {

enum : uint16_t {
  PE_ANSWER = 12,        // an operand of answer; "as" without "sheet"
  PE_TITLED = 13,        // "titled" without a title
  PE_ASK_QUESTION = 19,  // the question or prompt of ask
  PE_ASK_OPERAND = 20,   // a default, filter or type of ask
  EE_DIALOG_PROMPT = 20,
  EE_DIALOG_OPERAND = 21,
  EE_DIALOG_TITLE = 22,
  EE_ASK_QUESTION = 29,
};

// The kind words handed to the dialogs, by form code.
const char *const kindwords[] = {
    "plain",   "clear",    "color",       "effect",   "error",
    "file",    "folder",   "information", "password", "printer",
    "program", "question", "record",      "titled",   "warning",
};

const char cancel[] = "Cancel";

// Colour texts typed into the platform's colour dialog: three numbers, a
// palette number, a name or a "#" colour.
class DzDisplayColorReader : public DzColorReader {
public:
  bool read(const std::string &text, int &red, int &green,
            int &blue) const override {
    DzColor c;
    if (!DzDisplay::parsecolor(DzSlice(text.data(), (uint32_t)text.size()), c,
                               nullptr))
      return false;
    red = c.red >> 8;
    green = c.green >> 8;
    blue = c.blue >> 8;
    return true;
  }
};

bool skipanyof(DzScanner &sp, const char *a, const char *b) {
  return cmd_skipword(sp, a) || cmd_skipword(sp, b);
}

std::string joinlines(const std::vector<std::string> &lines) {
  std::string out;
  for (size_t i = 0; i < lines.size(); i++)
    out += (i == 0 ? "" : "\n") + lines[i];
  return out;
}

void setdialogdata(const std::string &data) {
  if (Dzdialogdatavar != nullptr)
    Dzdialogdatavar->setstring(DzSlice(data.data(), (uint32_t)data.size()));
}

std::string getdialogdata() {
  if (Dzdialogdatavar == nullptr)
    return std::string();
  DzValueHolder vh;
  Dzdialogdatavar->fetch(vh, false);
  return util_holder_text(vh);
}

// The text a platform dialog left in its holder.
std::string holdertext(DzValueHolder &vh) {
  if (vh.state == VS_NONE)
    return std::string();
  return util_holder_text(vh);
}

}  // namespace

DzDialogCommand::~DzDialogCommand() {
  delete it;
  delete title;
  delete first;
  delete second;
  delete filter;
  for (DzExpression *e : types)
    delete e;
}

const char *DzDialogCommand::kindword() const {
  if (kind >= 0 && kind < (int32_t)(sizeof kindwords / sizeof kindwords[0]))
    return kindwords[kind];
  return "";
}

DzParseStatus DzDialogCommand::parseform(DzScanner &sp, uint16_t error) {
  DzCharClass cl;
  DzParseStatus st = sp.next(cl);
  if (st != PS_NORMAL)
    return st == PS_ERROR ? PS_ERROR : PS_NORMAL;
  const DzKeywordEntry *te = nullptr;
  if (cl != CC_ID || sp.lookup(ST_ASK, te) != PS_NORMAL) {
    sp.backup();
    return PS_NORMAL;
  }
  // "titled", "sheet" and "types" follow a form; none of them is one
  if (te->code == DK_TITLED || te->code == DK_SHEET || te->code == DK_TYPES)
    return cmd_parsefail(sp, error);
  kind = te->code;
  password = kind == DK_PASSWORD;
  return PS_NORMAL;
}

DzParseStatus DzDialogCommand::parsefile(DzScanner &sp, uint16_t prompterror,
                                         uint16_t error, bool oftype) {
  if (scr_parseexp(sp, false, false, first) != PS_NORMAL)
    return cmd_parsefail(sp, prompterror);
  if (cmd_skipword(sp, "with")) {
    if (cmd_skipword(sp, "filter") || skipanyof(sp, "type", "types")) {
      sp.backup();  // both words stay for the filter or the types
      sp.backup();
    } else if (scr_parseexp(sp, false, false, second) != PS_NORMAL) {
      return cmd_parsefail(sp, error);
    }
  }
  if (cmd_skipword(sp, "with")) {
    if (cmd_skipword(sp, "filter")) {
      if (scr_parseexp(sp, false, false, filter) != PS_NORMAL)
        return cmd_parsefail(sp, error);
    } else if (skipanyof(sp, "type", "types")) {
      do {
        skipanyof(sp, "type", "types");
        DzExpression *e = nullptr;
        if (scr_parseexp(sp, true, false, e) != PS_NORMAL) {
          delete e;
          return cmd_parsefail(sp, error);
        }
        types.push_back(e);
      } while (cmd_skipword(sp, "or"));
    } else {
      return cmd_parsefail(sp, error);
    }
  } else if (oftype && skipanyof(sp, "of", "on")) {
    if (!cmd_skipword(sp, "type") ||
        scr_parseexp(sp, false, false, filter) != PS_NORMAL)
      return cmd_parsefail(sp, error);
  }
  return PS_NORMAL;
}

DzParseStatus DzDialogCommand::parsetail(DzScanner &sp, uint16_t aserror) {
  if (cmd_skipword(sp, "titled") &&
      scr_parseexp(sp, false, false, title) != PS_NORMAL)
    return cmd_parsefail(sp, PE_TITLED);
  if (cmd_skipword(sp, "as")) {
    if (!cmd_skipword(sp, "sheet"))
      return cmd_parsefail(sp, aserror);
    sheet = true;
  }
  return PS_NORMAL;
}

bool DzDialogCommand::evaltext(DzValueHolder &ep, DzExpression *e,
                               std::string &out, uint16_t error) {
  out.clear();
  if (e == nullptr)
    return true;
  DzValueHolder vh;
  vh.copycontext(ep);
  if (!cmd_evalretry(ep, e, vh, error, line, column))
    return false;
  out = holdertext(vh);
  return true;
}

bool DzDialogCommand::evaltypes(DzValueHolder &ep,
                                std::vector<std::string> &lines,
                                uint16_t error) {
  for (DzExpression *e : types) {
    std::string text;
    if (!evaltext(ep, e, text, error))
      return false;
    size_t start = 0;
    while (start < text.size()) {
      size_t end = text.find('\n', start);
      if (end == std::string::npos)
        end = text.size();
      lines.push_back(text.substr(start, end - start));
      start = end + 1;
    }
  }
  return true;
}

bool DzDialogCommand::evalfile(DzValueHolder &ep, std::string &prompt,
                               std::string &initial, std::string &filtertext,
                               std::vector<std::string> &lines) {
  return evaltext(ep, first, prompt, EE_DIALOG_PROMPT) &&
         evaltext(ep, second, initial, EE_DIALOG_OPERAND) &&
         evaltext(ep, filter, filtertext, EE_DIALOG_OPERAND) &&
         evaltypes(ep, lines, EE_DIALOG_OPERAND);
}

bool DzDialogCommand::rundialog(DzValueHolder &ep, const char *stackname,
                                const char *kindword,
                                const std::vector<std::string> &args,
                                std::string &reply, bool &answered) {
  std::string data = std::string(word) + " " + kindword;
  for (const std::string &a : args) {
    data += '\0';
    data += a;
  }
  setdialogdata(data);
  DzSlice name = DzSlice::fromcstr(stackname);
  DzStack *from = ep.object != nullptr ? ep.object->getstack() : nullptr;
  if (from == nullptr)
    from = Dzdefaultstack;
  DzStack *stack = nullptr;
  {
    DzErrorLock quiet;
    if (from != nullptr)
      stack = from->findstackbyname(name);
    else if (Dzdispatcher != nullptr)
      stack = Dzdispatcher->findstackname(name);
  }
  if (stack == nullptr)
    return false;
  sys_setresult("");
  setdialogdata(data);
  DzRect where = subwindow_placement(stack);
  bool oldtrace = Dztrace;
  Dztrace = false;
  uint16_t mode = sheet ? STACK_MODE_SHEET : STACK_MODE_MODAL;
  stack->openrect(where, mode);
  Dztrace = oldtrace;
  // The modal session ended while the dialog stayed open: nothing was
  // left that could close it (a run without input). The dialog is closed
  // and, unless it replied, counts as cancelled.
  if (stack->getopencount() != 0 && stack->getmode() == mode)
    stack->close();
  reply = getdialogdata();
  // A dialog that left the request as it was gave no answer.
  answered = reply != data;
  if (!answered)
    reply.clear();
  return true;
}

DzExecStatus DzDialogCommand::finish(DzValueHolder &ep,
                                     const std::string &answer) {
  DzValueHolder vh;
  vh.copycontext(ep);
  if (answer.empty())
    vh.setempty();
  else
    vh.copystring(answer.data(), (uint32_t)answer.size());
  if (it != nullptr && !it->set(vh, false))
    return ES_ERROR;
  return ES_NORMAL;
}

// ---- ask ----------------------------------------------------------------------

DzParseStatus DzAsk::parse(DzScanner &sp) {
  initpoint(sp);
  if (getit(sp, it) != PS_NORMAL || parseform(sp, PE_ASK_QUESTION) != PS_NORMAL)
    return PS_ERROR;
  if (kind == DK_FILE) {
    if (parsefile(sp, PE_ASK_QUESTION, PE_ASK_OPERAND, false) != PS_NORMAL)
      return PS_ERROR;
  } else {
    if (password && cmd_skipword(sp, "clear"))
      kind = DK_CLEAR;
    if (scr_parseexp(sp, false, false, first) != PS_NORMAL)
      return cmd_parsefail(sp, PE_ASK_QUESTION);
    if (cmd_skipword(sp, "with") &&
        scr_parseexp(sp, false, false, second) != PS_NORMAL)
      return cmd_parsefail(sp, PE_ASK_OPERAND);
  }
  return parsetail(sp, PE_ANSWER);
}

DzExecStatus DzAsk::exec(DzValueHolder &ep) {
  std::string titletext;
  if (!begin(ep, titletext))
    return ES_ERROR;
  if (kind == DK_FILE)
    return execfile(ep, titletext);
  std::string reply;
  bool answered = false;
  std::string question, initial;
  if (!evaltext(ep, first, question, EE_ASK_QUESTION) ||
      !evaltext(ep, second, initial, EE_ASK_QUESTION))
    return ES_ERROR;
  if (rundialog(ep, "Ask Dialog", kindword(), {titletext, question, initial},
                reply, answered)) {
    // the dialog's way of saying that it was cancelled: one NUL byte
    if (reply.size() == 1 && reply[0] == '\0')
      answered = false;
  } else {
    DzValueHolder vh;
    answered = dlg_askquestion(vh, kindword(), titletext, question, initial,
                               password);
    reply = holdertext(vh);
  }
  if (!answered) {
    reply.clear();
    sys_setresult(cancel);
  }
  return finish(ep, reply);
}

// ---- answer -------------------------------------------------------------------

DzParseStatus DzAnswer::parse(DzScanner &sp) {
  initpoint(sp);
  if (getit(sp, it) != PS_NORMAL || parseform(sp, PE_ANSWER) != PS_NORMAL)
    return PS_ERROR;
  switch (kind) {
  case DK_COLOR:
    if (cmd_skipword(sp, "with") &&
        scr_parseexp(sp, false, false, first) != PS_NORMAL)
      return cmd_parsefail(sp, PE_ANSWER);
    break;
  case DK_EFFECT:
  case DK_PRINTER:
  case DK_RECORD:
    break;
  case DK_FILE:
  case DK_FILES:
    if (parsefile(sp, PE_ANSWER, PE_ANSWER, true) != PS_NORMAL)
      return PS_ERROR;
    break;
  case DK_FOLDER:
    if (scr_parseexp(sp, false, false, first) != PS_NORMAL)
      return cmd_parsefail(sp, PE_ANSWER);
    if (cmd_skipword(sp, "with") &&
        scr_parseexp(sp, false, false, second) != PS_NORMAL)
      return cmd_parsefail(sp, PE_ANSWER);
    break;
  default:
    if (scr_parseexp(sp, false, false, first) != PS_NORMAL)
      return cmd_parsefail(sp, PE_ANSWER);
    if (cmd_skipword(sp, "with")) {
      // one operand each: "or" and "and" separate the buttons
      do {
        DzExpression *e = nullptr;
        if (scr_parseexp(sp, true, false, e) != PS_NORMAL) {
          delete e;
          return cmd_parsefail(sp, PE_ANSWER);
        }
        types.push_back(e);
      } while (skipanyof(sp, "or", "and"));
    }
    break;
  }
  return parsetail(sp, PE_ANSWER);
}

bool DzDialogCommand::begin(DzValueHolder &ep, std::string &titletext) {
  sys_setresult("");
  return evaltext(ep, title, titletext, EE_DIALOG_TITLE);
}

DzExecStatus DzDialogCommand::execfile(DzValueHolder &ep,
                                       const std::string &titletext) {
  std::string prompt, initial, filtertext, reply;
  std::vector<std::string> lines;
  bool answered = false;
  if (!evalfile(ep, prompt, initial, filtertext, lines))
    return ES_ERROR;
  uint32_t flags = sheet ? (uint32_t)DLG_SHEET : 0u;
  if (kind == DK_FOLDER) {
    if (!rundialog(ep, "File Selector", "folder",
                   {titletext, prompt, std::string(), initial}, reply,
                   answered)) {
      DzValueHolder vh;
      dlg_answerfolder(vh, titletext, prompt, initial, flags);
      reply = holdertext(vh);
    }
  } else {
    if (kind == DK_FILES)
      flags |= DLG_MULTIPLE;
    if (!rundialog(ep, "File Selector", kind == DK_FILES ? "files" : "file",
                   {titletext, prompt, filtertext, initial, joinlines(lines)},
                   reply, answered)) {
      DzValueHolder vh;
      bool asking = strcmp(word, "ask") == 0;
      if (!types.empty())
        (asking ? dlg_askfilewithtypes : dlg_answerfilewithtypes)(
            vh, titletext, prompt, lines, initial, flags);
      else
        (asking ? dlg_askfile : dlg_answerfile)(vh, titletext, prompt,
                                                filtertext, initial, flags);
      reply = holdertext(vh);
    }
  }
  if (reply.empty())
    sys_setresult(cancel);
  return finish(ep, reply);
}

DzExecStatus DzAnswer::exec(DzValueHolder &ep) {
  std::string titletext;
  if (!begin(ep, titletext))
    return ES_ERROR;
  std::string reply;
  bool answered = false;
  switch (kind) {
  case DK_FILE:
  case DK_FILES:
  case DK_FOLDER:
    return execfile(ep, titletext);
  case DK_COLOR: {
    std::string initial;
    if (!evaltext(ep, first, initial, EE_DIALOG_PROMPT))
      return ES_ERROR;
    if (!rundialog(ep, "Color Chooser", "color", {titletext, initial}, reply,
                   answered)) {
      DzValueHolder vh;
      dlg_answercolor(vh, titletext, initial, DzDisplayColorReader());
      reply = holdertext(vh);
    }
    if (reply.empty())
      sys_setresult(cancel);
    return finish(ep, reply);
  }
  case DK_PRINTER:
    if (Dzsystemfileselector) {
      DzValueHolder vh;
      dlg_answerprinter(vh, sheet);
    }
    return finish(ep, reply);
  case DK_EFFECT:
    // no visual-effect chooser exists on this system
    sys_setresult("can't get effect list");
    return finish(ep, reply);
  case DK_RECORD:
    // nor one for recording settings
    sys_setresult(cancel);
    return finish(ep, reply);
  default:
    break;
  }
  std::string message;
  std::vector<std::string> buttons;
  if (!evaltext(ep, first, message, EE_DIALOG_OPERAND))
    return ES_ERROR;
  for (DzExpression *e : types) {
    std::string text;
    if (!evaltext(ep, e, text, EE_DIALOG_OPERAND))
      return ES_ERROR;
    buttons.push_back(text);
  }
  if (!rundialog(ep, "Answer Dialog", kindword(),
                 {titletext, message, joinlines(buttons)}, reply, answered)) {
    DzValueHolder vh;
    dlg_answermessage(vh, kindword(), titletext, message, buttons);
    reply = holdertext(vh);
  }
  if (reply.empty())
    sys_setresult(cancel);
  return finish(ep, reply);
}

static const DzStatementRow rows[] = {
    {C_ANSWER, factory_makestatement<DzAnswer>},
    {C_ASK, factory_makestatement<DzAsk>},
};

const DzStatementTable Dzdialogstatements = {rows,
                                             sizeof rows / sizeof rows[0]};
