/*
 * Runs the script functions that deal with paths, resource forks and the registry. Each evaluator
 * takes its parameters from the node and uses the one holder ep both to evaluate them and to
 * return its value, so a text has to be taken out of ep before the next evaluation overwrites it.
 * Returning false means an error was raised through fn_execfail; an outcome such as an unknown
 * folder returns true and leaves its message through sys_setresult. The tables at the end tie each
 * keyword to its parameter limits and evaluator.
 */
#include "functions/filesystem.h"

#include <string>

#include "interpreter/errorlist.h"
#include "interpreter/keywords.h"
#include "interpreter/scanner.h"
#include "interpreter/util.h"
#include "interpreter/valueholder.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/resources.h"
#include "platform/sysservices.h"

namespace {

// Callers pass temporaries and locals that end before ep is read, so the text has to be copied
// into the holder.
void settext(DzValueHolder &ep, const std::string &text) {
  ep.copystring(text.data(), (uint32_t)text.size());
}

// Evaluates the parameters in order into texts; false at the first that
// fails. Absent ones stay empty.
bool evaltexts(DzExpression *const *params, int count, DzValueHolder &ep,
               std::string *out) {
  // out must have room for count texts. An absent parameter and one that evaluates to an empty
  // text look the same here, so a caller that needs the difference tests params itself.
  for (int i = 0; i < count; i++) {
    out[i].clear();
    if (params[i] == nullptr)
      continue;
    if (!params[i]->eval(ep))
      return false;
    out[i] = util_holder_text(ep);
  }
  return true;
}

// Exactly four bytes: "TEXT" passes, "TXT" and an empty text do not. The resource calls receive
// the type as a bare pointer without a length, so this check has to come before the pointer is
// passed on.
bool istype(const std::string &type) { return type.size() == 4; }

}  // namespace

// ---- Paths and folders ---------------------------------------------------------

// specialFolderPath, longFilePath, shortFilePath and aliasReference: one
// path or name.
static bool evalspecialfolderpath(DzRowFunction &node, DzValueHolder &ep) {
  // Refused before the parameter is evaluated, so nothing its expression does can happen in secure
  // mode.
  if (Dzsecuremode)
    return fn_execfail(node, EE_SPECIALFOLDER_SECURE);
  if (!node.params[0]->eval(ep))
    return fn_execfail(node, EE_SPECIALFOLDERPATH);
  std::string path;
  if (sys_getspecialfolder(util_holder_text(ep), path)) {
    settext(ep, path);
    // Clears the message an earlier call may have left, so that a script can tell success from
    // "folder not found".
    sys_setresult("");
  } else {
    ep.setempty();
    sys_setresult("folder not found");
  }
  return true;
}

static bool evallongfilepath(DzRowFunction &node, DzValueHolder &ep) {
  if (!node.params[0]->eval(ep))
    return fn_execfail(node, EE_LONGFILEPATH);
  // The temporary text lives until the whole statement ends, which keeps the pointer valid during
  // the call. As a C string, the path ends at its first NUL.
  settext(ep, sys_longfilepath(util_holder_text(ep).c_str()));
  return true;
}

static bool evalshortfilepath(DzRowFunction &node, DzValueHolder &ep) {
  if (!node.params[0]->eval(ep))
    return fn_execfail(node, EE_SHORTFILEPATH);
  settext(ep, sys_shortfilepath(util_holder_text(ep).c_str()));
  return true;
}

static bool evalaliasreference(DzRowFunction &node, DzValueHolder &ep) {
  if (!node.params[0]->eval(ep))
    return fn_execfail(node, EE_ALIASREFERENCE);
  std::string path = util_holder_text(ep);
  settext(ep, path);
  // Resolved in a holder of its own, so that path keeps the text as given for the comparison
  // below. An unchanged text counts as no alias.
  DzValueHolder target;
  target.setstring(DzSlice(path.data(), (uint32_t)path.size()));
  sys_setresult("");
  sys_resolvealias(target);
  std::string resolved = util_holder_text(target);
  if (resolved == path)
    ep.setempty();  // not an alias: the result says why
  else
    settext(ep, resolved);
  return true;
}

// ---- Resources ------------------------------------------------------------------

// The resource functions: file, type (four characters) and the rest.
static bool evalgetresource(DzRowFunction &node, DzValueHolder &ep) {
  if (Dzsecuremode)
    return fn_execfail(node, EE_RESOURCES_SECURE);
  std::string t[3];
  // The order matters: evaltexts fills t[1] before istype looks at it.
  if (!evaltexts(node.params, 3, ep, t) || !istype(t[1]))
    return fn_execfail(node, EE_RESOURCES);
  // Starts empty, so a call that puts nothing here gives an empty text and not an error.
  std::string data;
  sys_getresource(t[0], t[1].data(), t[2], data);
  settext(ep, data);
  return true;
}

static bool evalgetresources(DzRowFunction &node, DzValueHolder &ep) {
  if (Dzsecuremode)
    return fn_execfail(node, EE_RESOURCES_SECURE);
  std::string t[2];
  // a type shorter than four characters would be read beyond its text
  if (!evaltexts(node.params, 2, ep, t) ||
      (node.params[1] != nullptr && !istype(t[1])))
    return fn_execfail(node, EE_RESOURCES);
  // Presence decides, not emptiness: an absent type is passed as nullptr, while one given as an
  // empty text has already been refused above.
  settext(ep, sys_getresources(t[0], node.params[1] != nullptr ? t[1].data()
                                                               : nullptr));
  return true;
}

static bool evalsetresource(DzRowFunction &node, DzValueHolder &ep) {
  if (Dzsecuremode)
    return fn_execfail(node, EE_RESOURCES_SECURE);
  std::string t[6];
  // Evaluated in two steps: a bad type, or third and fourth texts that are both empty, fails
  // before the last two parameters are evaluated. The offset t + 4 keeps each text at its
  // parameter's index.
  if (!evaltexts(node.params, 4, ep, t) || !istype(t[1]) ||
      (t[2].empty() && t[3].empty()) ||
      !evaltexts(node.params + 4, 2, ep, t + 4))
    return fn_execfail(node, EE_RESOURCES);
  // The data goes with its length, so NUL bytes inside it do not end it.
  sys_setresource(t[0], t[1].data(), t[2], t[3], t[4],
                  DzSlice(t[5].data(), (uint32_t)t[5].size()));
  ep.setempty();
  return true;
}

static bool evalcopyresource(DzRowFunction &node, DzValueHolder &ep) {
  if (Dzsecuremode)
    return fn_execfail(node, EE_RESOURCES_SECURE);
  std::string t[5];
  // an empty type copies every resource
  if (!evaltexts(node.params, 5, ep, t) || (!t[2].empty() && !istype(t[2])))
    return fn_execfail(node, EE_RESOURCES);
  // The type is judged by its text but the fifth parameter by its presence, so an empty fifth text
  // is still passed on, as a pointer to an empty string.
  sys_copyresource(t[0], t[1], t[2].empty() ? nullptr : t[2].data(), t[3],
                   node.params[4] != nullptr ? &t[4] : nullptr);
  ep.setempty();
  return true;
}

static bool evaldeleteresource(DzRowFunction &node, DzValueHolder &ep) {
  if (Dzsecuremode)
    return fn_execfail(node, EE_RESOURCES_SECURE);
  std::string t[3];
  if (!evaltexts(node.params, 3, ep, t) || !istype(t[1]))
    return fn_execfail(node, EE_RESOURCES);
  sys_deleteresource(t[0], t[1].data(), t[2]);
  ep.setempty();
  return true;
}

// ---- The registry ---------------------------------------------------------------

static bool evalqueryregistry(DzRowFunction &node, DzValueHolder &ep) {
  if (Dzsecuremode)
    return fn_execfail(node, EE_REGISTRY_SECURE);
  // Evaluated only so that a failing expression is still an error; its value is dropped.
  if (!node.params[0]->eval(ep))
    return fn_execfail(node, EE_QUERYREGISTRY);
  // the type variable, when named, is left as it is
  sys_setresult("not supported");
  ep.setempty();
  return true;
}

static bool evalsetregistry(DzRowFunction &node, DzValueHolder &ep) {
  if (Dzsecuremode)
    return fn_execfail(node, EE_REGISTRY_SECURE);
  // The optional third parameter is evaluated first, and the first failure stops the rest. Each
  // value overwrites the one before, since none is used.
  if ((node.params[2] != nullptr && !node.params[2]->eval(ep)) ||
      !node.params[0]->eval(ep) || !node.params[1]->eval(ep))
    return fn_execfail(node, EE_SETREGISTRY);
  sys_setresult("not supported");
  // The script gets the value false, while the evaluator returns true because the evaluation
  // itself succeeded.
  ep.setstring(Dzfalsestring);
  return true;
}

static bool evaldeleteregistry(DzRowFunction &node, DzValueHolder &ep) {
  if (Dzsecuremode)
    return fn_execfail(node, EE_REGISTRY_SECURE);
  if (!node.params[0]->eval(ep))
    return fn_execfail(node, EE_SETREGISTRY);
  sys_setresult("not supported");
  ep.setstring(Dzfalsestring);
  return true;
}

// ---- Factory rows -------------------------------------------------------------

namespace {

// {parse error, fewest, most, "the" form, error at the token, evaluator}
const DzFunctionDef specialfolderpathdef = {
    PE_SPECIALFOLDERPATH, 1, 1, FF_FACTOR, false, evalspecialfolderpath};
const DzFunctionDef longfilepathdef = {PE_LONGFILEPATH, 1, 1, FF_FACTOR, false,
                                       evallongfilepath};
const DzFunctionDef shortfilepathdef = {
    PE_SHORTFILEPATH, 1, 1, FF_FACTOR, false, evalshortfilepath};
const DzFunctionDef aliasreferencedef = {
    PE_ALIASREFERENCE, 1, 1, FF_FACTOR, false, evalaliasreference};
const DzFunctionDef getresourcedef = {PE_RESOURCES, 3,     3,
                                      FF_LIST,      false, evalgetresource};
const DzFunctionDef getresourcesdef = {PE_RESOURCES, 1,     2,
                                       FF_FACTOR,    false, evalgetresources};
// The maximum has to cover the highest index the evaluator reads: evalsetresource reads params[0]
// to params[5], hence 6.
const DzFunctionDef setresourcedef = {PE_RESOURCES, 6,     6,
                                      FF_LIST,      false, evalsetresource};
// With four parameters allowed, params[4] may be null, which the evaluator tests for.
const DzFunctionDef copyresourcedef = {PE_RESOURCES, 4,     5,
                                       FF_LIST,      false, evalcopyresource};
const DzFunctionDef deleteresourcedef = {
    PE_RESOURCES, 3, 3, FF_LIST, false, evaldeleteresource};
const DzFunctionDef queryregistrydef = {
    PE_QUERYREGISTRY, 1, 2, FF_FACTOR, false, evalqueryregistry};
const DzFunctionDef setregistrydef = {PE_SETREGISTRY, 2,     3,
                                      FF_LIST,        false, evalsetregistry};
const DzFunctionDef deleteregistrydef = {
    PE_DELETEREGISTRY, 1, 1, FF_FACTOR, false, evaldeleteregistry};

// A new function needs both a definition above and a row here.
const DzFunctionRow rows[] = {
    {F_SPECIALFOLDERPATH, fn_makerow<specialfolderpathdef>},
    {F_LONGFILEPATH, fn_makerow<longfilepathdef>},
    {F_SHORTFILEPATH, fn_makerow<shortfilepathdef>},
    {F_ALIASREFERENCE, fn_makerow<aliasreferencedef>},
    {F_GETRESOURCE, fn_makerow<getresourcedef>},
    {F_GETRESOURCES, fn_makerow<getresourcesdef>},
    {F_SETRESOURCE, fn_makerow<setresourcedef>},
    {F_COPYRESOURCE, fn_makerow<copyresourcedef>},
    {F_DELETERESOURCE, fn_makerow<deleteresourcedef>},
    {F_QUERYREGISTRY, fn_makerow<queryregistrydef>},
    {F_SETREGISTRY, fn_makerow<setregistrydef>},
    {F_DELETEREGISTRY, fn_makerow<deleteregistrydef>},
};
}  // namespace

// Stands outside the unnamed namespace because the header declares it extern; the count follows
// the array as rows are added.
const DzFunctionTable Dzfilesystemfunctions = {rows,
                                               sizeof rows / sizeof rows[0]};
