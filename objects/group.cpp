#include "objects/group.h"

#include "interpreter/streamio.h"
#include "objects/nametable.h"
#include "objects/stack.h"
#include "platform/streams.h"

enum : uint8_t { TAG_GROUP = 5, TAG_GROUP_END = 6 };

static DzObject *makegroup() { return new DzGroup; }

// The stack reader makes groups from their records.
static void registerrecord() {
  stack_registerrecord(TAG_GROUP, makegroup, RL_CONTROLS);
}

DZ_GLOBALS_DEFINE(group, DZ_GROUP_GLOBALS, registerrecord)

DzGroup::DzGroup() { flags |= F_GROUP_NOT_BACKGROUND | F_TRAVERSAL_ON; }

DzGroup::DzGroup(const DzGroup &src)
    : DzObject(src), label(src.label), minrect(src.minrect) {
  for (int i = 0; i < 4; i++)
    margins[i] = src.margins[i];
}

DzGroup::~DzGroup() {
  while (opened != 0)
    close();
}

uint16_t DzGroup::gettype() const { return 45; }

const char *DzGroup::gettypestring() const { return "group"; }

DzStack *DzGroup::getstack() {
  return parent != nullptr ? parent->getstack() : Dzdefaultstack;
}

void DzGroup::newmessage() {
  message("newGroup");
  message(nt_message(MN_NEW_BACKGROUND));
}

DzIOStatus DzGroup::loadrecord(DzStream *stream, const char *version) {
  int status = load(stream, version);
  if (status != IO_NORMAL)
    return (DzIOStatus)status;
  if (flags & F_GROUP_LABEL) {
    char *bytes = nullptr;
    uint32_t length = 0;
    status = io_read_string(bytes, length, false, 2, stream);
    if (status == IO_NORMAL)
      label.assign(bytes != nullptr ? bytes : "", length);
    delete[] bytes;
    if (status != IO_NORMAL)
      return (DzIOStatus)status;
  }
  if (flags & F_GROUP_MARGINS)
    for (int16_t &m : margins)
      if ((status = io_read_int16(m, stream)) != IO_NORMAL)
        return (DzIOStatus)status;
  if (flags & F_GROUP_MINRECT) {
    if ((status = io_read_int16(minrect.x, stream)) != IO_NORMAL ||
        (status = io_read_int16(minrect.y, stream)) != IO_NORMAL ||
        (status = io_read_uint16(minrect.width, stream)) != IO_NORMAL ||
        (status = io_read_uint16(minrect.height, stream)) != IO_NORMAL)
      return (DzIOStatus)status;
  }
  if ((status = loadpropsets(stream)) != IO_NORMAL)
    return (DzIOStatus)status;
  uint8_t tag = 0;
  if ((status = io_read_uint8(tag, stream)) != IO_NORMAL)
    return (DzIOStatus)status;
  if (tag != TAG_GROUP_END)
    sys_seekcur(stream, -1);
  return IO_NORMAL;
}

DzIOStatus DzGroup::saverecord(DzStream *stream) {
  int status;
  if ((status = io_write_uint8(TAG_GROUP, stream)) != IO_NORMAL ||
      (status = save(stream)) != IO_NORMAL)
    return (DzIOStatus)status;
  if ((flags & F_GROUP_LABEL) &&
      (status = io_write_string(label.data(), (uint32_t)label.size(), false, 2,
                                stream)) != IO_NORMAL)
    return (DzIOStatus)status;
  if (flags & F_GROUP_MARGINS)
    for (int16_t m : margins)
      if ((status = io_write_int16(m, stream)) != IO_NORMAL)
        return (DzIOStatus)status;
  if ((flags & F_GROUP_MINRECT) &&
      ((status = io_write_int16(minrect.x, stream)) != IO_NORMAL ||
       (status = io_write_int16(minrect.y, stream)) != IO_NORMAL ||
       (status = io_write_uint16(minrect.width, stream)) != IO_NORMAL ||
       (status = io_write_uint16(minrect.height, stream)) != IO_NORMAL))
    return (DzIOStatus)status;
  if ((status = savepropsets(stream)) != IO_NORMAL)
    return (DzIOStatus)status;
  return (DzIOStatus)io_write_uint8(TAG_GROUP_END, stream);
}
