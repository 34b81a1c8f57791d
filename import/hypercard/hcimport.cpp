#include "import/hypercard/hcimport.h"

#include <cstdint>
#include <string>
#include <vector>

#include "import/hypercard/hcbuild.h"
#include "import/hypercard/hcstack.h"
#include "interpreter/globalprops.h"
#include "interpreter/util.h"
#include "objects/dispatch.h"
#include "objects/services.h"
#include "objects/stack.h"
#include "platform/resources.h"
#include "platform/streams.h"

namespace {

// Files larger than this are refused before they are read: the largest
// HyperCard stacks are a few megabytes.
const size_t HC_MAX_FILE = 256u << 20;

// Up to limit bytes of the stream from where it stands; false on a read
// error or when the stream holds more than limit bytes and all was asked.
bool readstream(DzStream *stream, size_t limit, bool all,
                std::vector<uint8_t> &out) {
  out.clear();
  uint8_t buffer[65536];
  for (;;) {
    size_t count = sizeof buffer;
    if (!all && count > limit - out.size())
      count = limit - out.size();
    int status = sys_read(buffer, 1, &count, stream);
    if (count > limit - out.size())
      return false;
    out.insert(out.end(), buffer, buffer + count);
    if (status == IO_EOF || (!all && out.size() == limit))
      return true;
    if (status != IO_NORMAL)
      return false;
  }
}

class DzHcImporter : public DzStackImportService {
public:
  bool recognises(DzStream *stream) override {
    std::vector<uint8_t> head;
    bool ok = readstream(stream, 8192, false, head);
    sys_seekset(stream, 0);
    return ok && hc_recognise(head.data(), head.size());
  }
  int importstack(const char *path, DzStream *stream,
                  DzStack *&stack) override {
    return hc_importstack(path, stream, stack);
  }
};
DzHcImporter importer;

}  // namespace

int hc_importstack(const char *path, DzStream *stream, DzStack *&stack) {
  std::string given = path != nullptr ? path : "";
  Dzhcimportstat = "Loading stack " + given + "...";
  const size_t first = Dzhcimportstat.size();
  std::vector<uint8_t> data;
  if (!readstream(stream, HC_MAX_FILE, true, data)) {
    Dzhcimportstat += "\nError: can't read the file";
    return DzStackImportService::SI_FAILED;
  }
  DzHcStack hc;
  DzHcStack::Result result = hc.read(data.data(), data.size(), given);
  std::vector<uint8_t>().swap(data);
  // A plain stack file keeps its resource fork beside it (an AppleDouble
  // file); other resources there are passed over silently.
  std::string fork;
  if (result == DzHcStack::HC_DONE && !hc.wrapped && !given.empty() &&
      sys_loadresfile(given, fork) == nullptr)
    hc.readresources((const uint8_t *)fork.data(), fork.size(), false);
  if (!hc.status.empty())
    Dzhcimportstat += "\n" + hc.status;
  if (result == DzHcStack::HC_NOT_STACK)
    return DzStackImportService::SI_NOT_MINE;
  if (result != DzHcStack::HC_DONE)
    return DzStackImportService::SI_FAILED;
  stack = hc_buildstack(hc);
  DzStack *mainstacks = Dzdispatcher != nullptr ? Dzdispatcher->getstacks()
                                                : nullptr;
  stack->setparent(mainstacks != nullptr
                       ? static_cast<DzObject *>(mainstacks)
                       : static_cast<DzObject *>(Dzdispatcher));
  if (Dzdispatcher != nullptr)
    Dzdispatcher->appendstack(stack);
  // Problems met are shown in the status stack, where the application has
  // one.
  if (!Dzlockerrordialogs && Dzhcimportstat.size() > first &&
      Dzdefaultstack != nullptr) {
    static const char statusname[] = "HyperCard Import Status";
    DzStack *status = Dzdefaultstack->findstackbyname(
        DzSlice(statusname, (uint32_t)sizeof statusname - 1));
    if (status != nullptr && status != stack)
      status->openrect(Dzdefaultstack->getrect(), STACK_MODE_MODELESS);
  }
  return DzStackImportService::SI_DONE;
}

void hcimport_install() { Dzstackimportservice.install(&importer); }
