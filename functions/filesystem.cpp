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

void settext(DzValueHolder &ep, const std::string &text) {
  ep.copystring(text.data(), (uint32_t)text.size());
}

// Evaluates the parameters in order into texts; false at the first that
// fails. Absent ones stay empty.
bool evaltexts(DzExpression *const *params, int count, DzValueHolder &ep,
               std::string *out) {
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

bool istype(const std::string &type) { return type.size() == 4; }

}  // namespace

DzFileSystemFunction::~DzFileSystemFunction() {
  for (DzExpression *p : params)
    delete p;
}

// ---- Paths and folders ---------------------------------------------------------

DzParseStatus DzSpecialFolderPath::parse(DzScanner &sp, bool the) {
  if (get1param(sp, params[0], the) != PS_NORMAL)
    return fn_parsefail(*this, PE_SPECIALFOLDERPATH);
  return PS_NORMAL;
}

bool DzSpecialFolderPath::eval(DzValueHolder &ep) {
  if (Dzsecuremode)
    return fn_execfail(*this, EE_SPECIALFOLDER_SECURE);
  if (!params[0]->eval(ep))
    return fn_execfail(*this, EE_SPECIALFOLDERPATH);
  std::string path;
  if (sys_getspecialfolder(util_holder_text(ep), path)) {
    settext(ep, path);
    sys_setresult("");
  } else {
    ep.setempty();
    sys_setresult("folder not found");
  }
  return true;
}

DzParseStatus DzLongFilePath::parse(DzScanner &sp, bool the) {
  if (get1param(sp, params[0], the) != PS_NORMAL)
    return fn_parsefail(*this, PE_LONGFILEPATH);
  return PS_NORMAL;
}

bool DzLongFilePath::eval(DzValueHolder &ep) {
  if (!params[0]->eval(ep))
    return fn_execfail(*this, EE_LONGFILEPATH);
  settext(ep, sys_longfilepath(util_holder_text(ep).c_str()));
  return true;
}

DzParseStatus DzShortFilePath::parse(DzScanner &sp, bool the) {
  if (get1param(sp, params[0], the) != PS_NORMAL)
    return fn_parsefail(*this, PE_SHORTFILEPATH);
  return PS_NORMAL;
}

bool DzShortFilePath::eval(DzValueHolder &ep) {
  if (!params[0]->eval(ep))
    return fn_execfail(*this, EE_SHORTFILEPATH);
  settext(ep, sys_shortfilepath(util_holder_text(ep).c_str()));
  return true;
}

DzParseStatus DzAliasReference::parse(DzScanner &sp, bool the) {
  if (get1param(sp, params[0], the) != PS_NORMAL)
    return fn_parsefail(*this, PE_ALIASREFERENCE);
  return PS_NORMAL;
}

bool DzAliasReference::eval(DzValueHolder &ep) {
  if (!params[0]->eval(ep))
    return fn_execfail(*this, EE_ALIASREFERENCE);
  std::string path = util_holder_text(ep);
  settext(ep, path);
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

DzParseStatus DzGetResource::parse(DzScanner &sp, bool the) {
  if (get3params(sp, params[0], params[1], params[2]) != PS_NORMAL)
    return fn_parsefail(*this, PE_RESOURCES);
  return PS_NORMAL;
}

bool DzGetResource::eval(DzValueHolder &ep) {
  if (Dzsecuremode)
    return fn_execfail(*this, EE_RESOURCES_SECURE);
  std::string t[3];
  if (!evaltexts(params, 3, ep, t) || !istype(t[1]))
    return fn_execfail(*this, EE_RESOURCES);
  std::string data;
  sys_getresource(t[0], t[1].data(), t[2], data);
  settext(ep, data);
  return true;
}

DzParseStatus DzGetResources::parse(DzScanner &sp, bool the) {
  if (get1or2params(sp, params[0], params[1], the) != PS_NORMAL)
    return fn_parsefail(*this, PE_RESOURCES);
  return PS_NORMAL;
}

bool DzGetResources::eval(DzValueHolder &ep) {
  if (Dzsecuremode)
    return fn_execfail(*this, EE_RESOURCES_SECURE);
  std::string t[2];
  // a type shorter than four characters would be read beyond its text
  if (!evaltexts(params, 2, ep, t) || (params[1] != nullptr && !istype(t[1])))
    return fn_execfail(*this, EE_RESOURCES);
  settext(ep,
          sys_getresources(t[0], params[1] != nullptr ? t[1].data() : nullptr));
  return true;
}

DzParseStatus DzSetResource::parse(DzScanner &sp, bool the) {
  if (get6params(sp, params[0], params[1], params[2], params[3], params[4],
                 params[5]) != PS_NORMAL)
    return fn_parsefail(*this, PE_RESOURCES);
  return PS_NORMAL;
}

bool DzSetResource::eval(DzValueHolder &ep) {
  if (Dzsecuremode)
    return fn_execfail(*this, EE_RESOURCES_SECURE);
  std::string t[6];
  if (!evaltexts(params, 4, ep, t) || !istype(t[1]) ||
      (t[2].empty() && t[3].empty()) || !evaltexts(params + 4, 2, ep, t + 4))
    return fn_execfail(*this, EE_RESOURCES);
  sys_setresource(t[0], t[1].data(), t[2], t[3], t[4],
                  DzSlice(t[5].data(), (uint32_t)t[5].size()));
  ep.setempty();
  return true;
}

DzParseStatus DzCopyResource::parse(DzScanner &sp, bool the) {
  if (get4or5params(sp, params[0], params[1], params[2], params[3],
                    params[4]) != PS_NORMAL)
    return fn_parsefail(*this, PE_RESOURCES);
  return PS_NORMAL;
}

bool DzCopyResource::eval(DzValueHolder &ep) {
  if (Dzsecuremode)
    return fn_execfail(*this, EE_RESOURCES_SECURE);
  std::string t[5];
  // an empty type copies every resource
  if (!evaltexts(params, 5, ep, t) || (!t[2].empty() && !istype(t[2])))
    return fn_execfail(*this, EE_RESOURCES);
  sys_copyresource(t[0], t[1], t[2].empty() ? nullptr : t[2].data(), t[3],
                   params[4] != nullptr ? &t[4] : nullptr);
  ep.setempty();
  return true;
}

DzParseStatus DzDeleteResource::parse(DzScanner &sp, bool the) {
  if (get3params(sp, params[0], params[1], params[2]) != PS_NORMAL)
    return fn_parsefail(*this, PE_RESOURCES);
  return PS_NORMAL;
}

bool DzDeleteResource::eval(DzValueHolder &ep) {
  if (Dzsecuremode)
    return fn_execfail(*this, EE_RESOURCES_SECURE);
  std::string t[3];
  if (!evaltexts(params, 3, ep, t) || !istype(t[1]))
    return fn_execfail(*this, EE_RESOURCES);
  sys_deleteresource(t[0], t[1].data(), t[2]);
  ep.setempty();
  return true;
}

// ---- The registry ---------------------------------------------------------------

DzParseStatus DzQueryRegistry::parse(DzScanner &sp, bool the) {
  if (get1or2params(sp, params[0], params[1], the) != PS_NORMAL)
    return fn_parsefail(*this, PE_QUERYREGISTRY);
  return PS_NORMAL;
}

bool DzQueryRegistry::eval(DzValueHolder &ep) {
  if (Dzsecuremode)
    return fn_execfail(*this, EE_REGISTRY_SECURE);
  if (!params[0]->eval(ep))
    return fn_execfail(*this, EE_QUERYREGISTRY);
  // the type variable, when named, is left as it is
  sys_setresult("not supported");
  ep.setempty();
  return true;
}

DzParseStatus DzSetRegistry::parse(DzScanner &sp, bool the) {
  if (get2or3params(sp, params[0], params[1], params[2]) != PS_NORMAL)
    return fn_parsefail(*this, PE_SETREGISTRY);
  return PS_NORMAL;
}

bool DzSetRegistry::eval(DzValueHolder &ep) {
  if (Dzsecuremode)
    return fn_execfail(*this, EE_REGISTRY_SECURE);
  if ((params[2] != nullptr && !params[2]->eval(ep)) || !params[0]->eval(ep) ||
      !params[1]->eval(ep))
    return fn_execfail(*this, EE_SETREGISTRY);
  sys_setresult("not supported");
  ep.setstring(Dzfalsestring);
  return true;
}

DzParseStatus DzDeleteRegistry::parse(DzScanner &sp, bool the) {
  if (get1param(sp, params[0], the) != PS_NORMAL)
    return fn_parsefail(*this, PE_DELETEREGISTRY);
  return PS_NORMAL;
}

bool DzDeleteRegistry::eval(DzValueHolder &ep) {
  if (Dzsecuremode)
    return fn_execfail(*this, EE_REGISTRY_SECURE);
  if (!params[0]->eval(ep))
    return fn_execfail(*this, EE_SETREGISTRY);
  sys_setresult("not supported");
  ep.setstring(Dzfalsestring);
  return true;
}

// ---- Factory rows -------------------------------------------------------------

static const DzFunctionRow rows[] = {
    {F_SPECIALFOLDERPATH, factory_makefunction<DzSpecialFolderPath>},
    {F_LONGFILEPATH, factory_makefunction<DzLongFilePath>},
    {F_SHORTFILEPATH, factory_makefunction<DzShortFilePath>},
    {F_ALIASREFERENCE, factory_makefunction<DzAliasReference>},
    {F_GETRESOURCE, factory_makefunction<DzGetResource>},
    {F_GETRESOURCES, factory_makefunction<DzGetResources>},
    {F_SETRESOURCE, factory_makefunction<DzSetResource>},
    {F_COPYRESOURCE, factory_makefunction<DzCopyResource>},
    {F_DELETERESOURCE, factory_makefunction<DzDeleteResource>},
    {F_QUERYREGISTRY, factory_makefunction<DzQueryRegistry>},
    {F_SETREGISTRY, factory_makefunction<DzSetRegistry>},
    {F_DELETEREGISTRY, factory_makefunction<DzDeleteRegistry>},
};
const DzFunctionTable Dzfilesystemfunctions = {rows,
                                               sizeof rows / sizeof rows[0]};
