// Fuzz target of chunk expressions: any chunk text over any value must
// never crash, hang or touch memory outside its buffers, whether read, put
// into, before or after, or deleted. The input is the chunk, a NUL, and
// the value of the variable v. Files are refused (secure mode), so a url
// chunk cannot reach the disk.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "engine/registration.h"
#include "interpreter/chunk.h"
#include "interpreter/errorlist.h"
#include "interpreter/keywords.h"
#include "platform/files.h"
#include "tests/unit/interpreter/exprtestenv.h"

static void runchunk(ExprTestEnv &env, const std::string &chunk,
                     const std::string &value, bool dest, uint16_t prep,
                     bool remove) {
  env.setvar("v", value);
  DzScanner sp(nullptr, nullptr, chunk.c_str());
  static int handler;
  sp.sethandler(reinterpret_cast<DzHandler *>(&handler));
  DzChunk c(dest);
  if (c.parse(sp, false) != PS_NORMAL)
    return;
  DzValueHolder ep;
  if (remove) {
    c.del(ep);
  } else if (dest) {
    ep.setstring(DzSlice("xy\nz,", 5));
    c.set(ep, prep);
  } else {
    if (c.eval(ep))
      ExprTestEnv::astext(ep);
    DzValueHolder n;
    c.count(CT_WORD, 0, n);
  }
}

// The layers above the core register their nodes, as the program does.
extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  engine_register();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0 || size > 4096)
    return 0;
  Dzsecuremode = true;
  const char *p = reinterpret_cast<const char *>(data);
  const char *nul = static_cast<const char *>(memchr(p, 0, size));
  std::string chunk(p, nul ? (size_t)(nul - p) : size);
  std::string value = nul ? std::string(nul + 1, size - (nul - p) - 1) : "";
  ExprTestEnv env;
  env.refuse = true;
  static const uint16_t preps[] = {PR_INTO, PR_BEFORE, PR_AFTER};
  runchunk(env, chunk, value, false, PR_INTO, false);
  runchunk(env, chunk, value, true, preps[size % 3], false);
  runchunk(env, chunk, value, true, PR_INTO, true);
  Dzparseerrors.clear();
  Dzexecerrors.clear();
  Dzerrorlock = 0;
  return 0;
}
