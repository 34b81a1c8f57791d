#include "commands/delete.h"

#include <cstring>
#include <string>

#include "commands/files.h"
#include "commands/statementlist.h"
#include "interpreter/chunk.h"
#include "interpreter/errorlist.h"
#include "interpreter/expression.h"
#include "interpreter/handlerlist.h"
#include "interpreter/keywords.h"
#include "interpreter/scanner.h"
#include "interpreter/streamio.h"
#include "interpreter/urls.h"
#include "interpreter/util.h"
#include "interpreter/valueholder.h"
#include "interpreter/varref.h"
#include "objects/clipboard.h"
#include "objects/object.h"
#include "objects/selection.h"
#include "objects/services.h"
#include "platform/files.h"
#include "platform/resources.h"

namespace {

// Codes of the words after delete (the "there is" kinds).
enum : uint16_t {
  DK_FOLDER = 1,
  DK_FILE = 2,
  DK_URL = 4,
};

const char cantdelete[] = "can't delete that file";

bool hasnul(const std::string &s) { return s.find('\0') != std::string::npos; }

// Deletes the file at path (closing it first when a script has it open);
// the result tells the outcome.
void deletefile(const std::string &path) {
  bool ok = !hasnul(path) && sys_exists(path.c_str(), true);
  if (ok) {
    io_close_file(path.c_str());
    ok = sys_unlink(path.c_str());
  }
  handlerlist_setresult(ok ? "" : cantdelete);
}

}  // namespace

DzDelete::~DzDelete() {
  delete expression;
  deletetargets(targets);
  delete variable;
}

// A list of chunks separated by commas, read with errors suppressed: when
// it cannot be read, the scanner goes back and there are no targets.
DzParseStatus DzDelete::parsetargets(DzScanner &sp) {
  DzScanner saved(sp);
  DzChunk **tail = &targets;
  bool ok = true;
  DzErrorLock quiet;
  for (;;) {
    DzChunk *c = new DzChunk(true);
    if (c->parse(sp, false) != PS_NORMAL) {
      delete c;
      ok = false;
      break;
    }
    *tail = c;
    tail = &c->next;
    DzCharClass cl;
    DzParseStatus st = sp.next(cl);
    if (st == PS_ERROR) {
      ok = false;
      break;
    }
    if (st != PS_NORMAL)
      break;
    if (cl != CC_COMMA) {
      sp.backup();
      break;
    }
  }
  if (!ok) {
    deletetargets(targets);
    sp.restore(saved);
  }
  return PS_NORMAL;
}

DzParseStatus DzDelete::parse(DzScanner &sp) {
  initpoint(sp);
  DzCharClass cl;
  DzParseStatus st = sp.next(cl);
  if (st != PS_NORMAL)  // delete the selection
    return st == PS_ERROR ? PS_ERROR : PS_NORMAL;
  const DzKeywordEntry *te = nullptr;
  if (cl == CC_ID && sp.lookup(ST_SCRIPT, te) == PS_NORMAL &&
      te->type == TT_VARIABLE) {
    if (sp.next(cl) != PS_NORMAL ||
        (variable = cmd_findvar(sp, sp.gettoken())) == nullptr) {
      Dzparseerrors.adderror(PE_DELETE_VARIABLE, sp);
      return PS_ERROR;
    }
    return variable->parseindex(sp);
  }
  if (cl == CC_ID && sp.lookup(ST_THERE, te) == PS_NORMAL &&
      (te->code == DK_FILE || te->code == DK_FOLDER || te->code == DK_URL)) {
    isfolder = te->code == DK_FOLDER;
    isurl = te->code == DK_URL;
    if (scr_parseexp(sp, false, false, expression) != PS_NORMAL) {
      Dzparseerrors.adderror(PE_DELETE_PATH, sp);
      return PS_ERROR;
    }
    return PS_NORMAL;
  }
  sp.backup();
  return parsetargets(sp);
}

// File and folder forms: refused in secure mode; a missing file or folder,
// or a folder that is not empty, is a result text, not an error.
DzExecStatus DzDelete::execfile(DzValueHolder &ep) {
  if (files_securemode_refuses(EE_DELETE_FILES, line, column))
    return ES_ERROR;
  std::string path;
  if (!cmd_evalowntext(expression, ep, path)) {
    Dzexecerrors.addexecerror(EE_DELETE_FILES, line, column);
    return ES_ERROR;
  }
  if (!isfolder) {
    deletefile(path);
    return ES_NORMAL;
  }
  bool ok = !hasnul(path) && sys_exists(path.c_str(), false) &&
            sys_rmdir(path.c_str());
  handlerlist_setresult(ok ? "" : cantdelete);
  return ES_NORMAL;
}

// URL form: the engine's file schemes act on local files (refused in
// secure mode); any other URL goes to the scripts as "deleteURL", even
// while messages are locked.
DzExecStatus DzDelete::execurl(DzValueHolder &ep) {
  std::string url;
  if (!cmd_evalowntext(expression, ep, url)) {
    Dzexecerrors.addexecerror(EE_DELETE_FILES, line, column);
    return ES_ERROR;
  }
  uint32_t prefix = 0;
  DzUrlScheme scheme = util_url_scheme(
      DzSlice(url.data(), (uint32_t)url.size()), prefix);
  if (scheme == URL_FILE || scheme == URL_BINFILE || scheme == URL_RESFILE) {
    if (files_securemode_refuses(EE_DELETE_FILES, line, column))
      return ES_ERROR;
    std::string path = url.substr(prefix);
    if (scheme != URL_RESFILE) {
      deletefile(path);
    } else if (!hasnul(path)) {
      // the fork becomes empty; the result is left as it was
      sys_saveresfile(path, DzSlice("", 0), true);
    }
    return ES_NORMAL;
  }
  if (ep.object == nullptr)
    return ES_NORMAL;
  DzValueHolder text;
  text.setstring(DzSlice(url.data(), (uint32_t)url.size()));
  DzParameter p;
  p.setvalue(text);
  bool oldlock = Dzlockmessages;
  Dzlockmessages = false;
  DzExecStatus st = ep.object->message("deleteURL", &p, false, true);
  Dzlockmessages = oldlock;
  // an error in the scripts' handler is not reported as success
  return st == ES_ERROR ? ES_ERROR : ES_NORMAL;
}

DzExecStatus DzDelete::exec(DzValueHolder &ep) {
  if (variable != nullptr)
    return variable->remove(ep) ? ES_NORMAL : ES_ERROR;
  if (expression != nullptr)
    return isurl ? execurl(ep) : execfile(ep);
  for (DzChunk *c = targets; c != nullptr; c = c->next)
    if (!c->del(ep)) {
      Dzexecerrors.addexecerror(EE_DELETE_CHUNK, line, column);
      return ES_ERROR;
    }
  // Without chunks the selected text of the field with the focus goes,
  // else an image's paint selection is cleared, else the selected objects
  // go: each selected control is kept for undo.
  if (targets == nullptr && !Dzfieldtextservice->deleteselection() &&
      !Dzclipboardimageservice->editselection(
          DzClipboardImageService::SEL_DELETE))
    Dzselected.del();
  return ES_NORMAL;
}

static const DzStatementRow rows[] = {
    {C_DELETE, factory_makestatement<DzDelete>},
};
const DzStatementTable Dzdeletecommands = {rows, sizeof rows / sizeof rows[0]};
