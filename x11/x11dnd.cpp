#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "interpreter/valueholder.h"
#include "objects/clipboard.h"
#include "platform/libraries.h"
#include "platform/macroman.h"
#include "platform/processes.h"
#include "platform/sysservices.h"
#include "x11/urilist.h"
#include "x11/x11display.h"

// Xlib last: its macros (None, Bool, Status ...) stay out of the engine's
// headers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include "x11/x11dnd.h"

// The calls of libX11 the drag and drop makes, bound when it starts (the
// display that uses it has opened the library already).
// clang-format off
#define DZ_XDND_ENTRIES(X) \
  X(XInternAtom) X(XChangeProperty) X(XGetWindowProperty) X(XDeleteProperty) \
  X(XSendEvent) X(XFree) X(XFlush) X(XSetSelectionOwner) \
  X(XConvertSelection) X(XCheckTypedWindowEvent) X(XConnectionNumber) \
  X(XTranslateCoordinates)
// clang-format on

namespace xd {
DZ_XDND_ENTRIES(DZ_LIBRARY_POINTER)

static bool loaded() {
  static const bool ok = DZ_BIND_LIBRARY(DZ_XDND_ENTRIES, "libX11.so.6");
  return ok;
}
}  // namespace xd

namespace {

// The protocol's version spoken here, and the oldest one taken.
const long VERSION = 5, OLDEST = 3;
// The most types a drag's list may name, the most bytes its data may
// bring, and how long its owner may take: a larger list is cut, larger
// data dropped, a silent owner given up on.
const unsigned long MOST_TYPES = 1024;
const size_t MOST_BYTES = (size_t)64 << 20;
const double ANSWER_SECONDS = 4.0, PIECE_SECONDS = 5.0;
// How long data sent in pieces may take in all.
const double TRANSFER_SECONDS = 20.0;
// How long a release waits for the target's status and then for the end
// of its drop.
const double STATUS_SECONDS = 4.0, FINISH_SECONDS = 10.0;
// The deepest window searched for one that takes drops.
const int MOST_DEPTH = 16;

const char *const atomnames[] = {
    "XdndAware",
    "XdndProxy",
    "XdndEnter",
    "XdndPosition",
    "XdndStatus",
    "XdndLeave",
    "XdndDrop",
    "XdndFinished",
    "XdndSelection",
    "XdndTypeList",
    "XdndActionCopy",
    "UTF8_STRING",
    "text/plain;charset=utf-8",
    "text/plain;charset=UTF-8",
    "text/plain",
    "TEXT",
    "text/uri-list",
    "TARGETS",
    "INCR",
    "DZ_XDND",
    "image/png",
};

}  // namespace

// dragsseen: the number of the last drag of another application that
// entered a window; kept by resets, so that no number is given twice.
#define X11DND_PRIVATE(V, O, K) K(uint32_t, dragsseen, 0)
DZ_GLOBALS_DEFINE_WITH_PRIVATE(x11dnd, DZ_GLOBALS_NONE, X11DND_PRIVATE, nullptr)

// ---- Start and end ------------------------------------------------------------

bool DzXdnd::open(Display *connection, Window rootwindow, Window hiddenwindow) {
  if (!xd::loaded())
    return false;
  dpy = connection;
  root = rootwindow;
  hidden = hiddenwindow;
  for (int i = 0; i < A_COUNT; i++)
    atoms[i] = xd::XInternAtom(dpy, atomnames[i], False);
  return true;
}

void DzXdnd::close() {
  in = Incoming();
  out = Outgoing();
  dpy = nullptr;
}

void DzXdnd::makeaware(Window id) {
  if (dpy == nullptr)
    return;
  long version = VERSION;
  xd::XChangeProperty(dpy, id, atoms[A_AWARE], XA_ATOM, 32, PropModeReplace,
                      (const unsigned char *)&version, 1);
}

void DzXdnd::send(Window to, Window about, Atom type, long l0, long l1, long l2,
                  long l3, long l4) {
  XEvent e = {};
  e.xclient.type = ClientMessage;
  e.xclient.display = dpy;
  e.xclient.window = about;
  e.xclient.message_type = type;
  e.xclient.format = 32;
  e.xclient.data.l[0] = l0;
  e.xclient.data.l[1] = l1;
  e.xclient.data.l[2] = l2;
  e.xclient.data.l[3] = l3;
  e.xclient.data.l[4] = l4;
  xd::XSendEvent(dpy, to, False, NoEventMask, &e);
  xd::XFlush(dpy);
}

// ---- Events -------------------------------------------------------------------

bool DzXdnd::event(const XEvent &e) {
  if (dpy == nullptr)
    return false;
  switch (e.type) {
  case MotionNotify:
    lasttime = e.xmotion.time;
    return false;
  case ButtonPress:
  case ButtonRelease:
    lasttime = e.xbutton.time;
    return false;
  case ClientMessage: {
    Atom t = e.xclient.message_type;
    if (t != atoms[A_ENTER] && t != atoms[A_POSITION] && t != atoms[A_STATUS] &&
        t != atoms[A_LEAVE] && t != atoms[A_DROP] && t != atoms[A_FINISHED])
      return false;
    // A message of another form is no message of the protocol.
    if (e.xclient.format == 32)
      takemessage(e.xclient);
    return true;
  }
  case SelectionRequest:
    if (e.xselectionrequest.selection != atoms[A_SELECTION])
      return false;
    answer(e.xselectionrequest);
    return true;
  case SelectionClear:
    if (e.xselectionclear.selection != atoms[A_SELECTION])
      return false;
    out.owner = false;
    return true;
  default:
    return false;
  }
}

void DzXdnd::takemessage(const XClientMessageEvent &m) {
  Atom t = m.message_type;
  Window from = (Window)m.data.l[0];
  // ---- The engine's drag: the target answers ----
  if (t == atoms[A_STATUS] || t == atoms[A_FINISHED]) {
    if (out.target == 0 || (from != out.target && from != out.sendto))
      return;
    if (t == atoms[A_STATUS]) {
      out.waiting = false;
      out.accepted = (m.data.l[1] & 1) != 0;
      if (out.moved)
        sendposition();
    } else {
      out.finished = true;
    }
    return;
  }
  // ---- Another application's drag over one of the windows ----
  if (from == 0 || !host.ownswindow(m.window))
    return;
  if (t == atoms[A_ENTER]) {
    long version = (m.data.l[1] >> 24) & 0xff;
    in = Incoming();
    if (version < OLDEST)
      return;
    in.source = from;
    in.window = m.window;
    in.number = ++dragsseen;
    if (m.data.l[1] & 1) {
      Atom type = None;
      int format = 0;
      unsigned long count = 0, after = 0;
      unsigned char *data = nullptr;
      if (xd::XGetWindowProperty(dpy, from, atoms[A_TYPELIST], 0,
                                 (long)MOST_TYPES, False, XA_ATOM, &type,
                                 &format, &count, &after, &data) == Success &&
          data != nullptr && type == XA_ATOM && format == 32) {
        const long *list = (const long *)data;
        for (unsigned long i = 0; i < count && i < MOST_TYPES; i++)
          in.types.push_back((Atom)list[i]);
      }
      if (data != nullptr)
        xd::XFree(data);
    } else {
      for (int i = 2; i < 5; i++)
        if (m.data.l[i] != 0)
          in.types.push_back((Atom)m.data.l[i]);
    }
    return;
  }
  // The rest come from the drag's source to the window it entered.
  if (in.source == 0 || from != in.source || m.window != in.window) {
    // A drop nobody entered still gets its end, refused.
    if (t == atoms[A_DROP])
      send(from, from, atoms[A_FINISHED], (long)m.window, 0, None, 0, 0);
    return;
  }
  if (in.dropped)
    return;
  if (t == atoms[A_POSITION]) {
    in.x = (int16_t)((m.data.l[2] >> 16) & 0xffff);
    in.y = (int16_t)(m.data.l[2] & 0xffff);
    if (m.data.l[3] != 0)
      in.time = (Time)m.data.l[3];
    host.queuedrag(in.x, in.y, 1, in.number);
  } else if (t == atoms[A_DROP]) {
    in.dropped = true;
    if (m.data.l[2] != 0)
      in.time = (Time)m.data.l[2];
    host.queuedrag(in.x, in.y, 2, in.number);
  } else if (t == atoms[A_LEAVE]) {
    host.queuedrag(0, 0, 0, in.number);
    in.source = 0;
  }
}

void DzXdnd::result(uint32_t drag, uint16_t phase, bool accepted) {
  if (dpy == nullptr || drag != in.number || in.source == 0)
    return;
  Atom action = accepted ? atoms[A_ACTION_COPY] : None;
  if (phase == 1 && !in.dropped) {
    // Positions are wanted everywhere: what accepts is the control under
    // the pointer, not a rectangle.
    send(in.source, in.source, atoms[A_STATUS], (long)in.window,
         accepted ? 3 : 2, 0, 0, (long)action);
  } else if (phase == 2) {
    send(in.source, in.source, atoms[A_FINISHED], (long)in.window,
         accepted ? 1 : 0, (long)action, 0, 0);
    in = Incoming();
  }
}

// ---- Another application's data -----------------------------------------------

Atom DzXdnd::texttarget() const {
  static const AtomIndex order[] = {A_TEXT_PLAIN_UTF8, A_UTF8_STRING,
                                    A_TEXT_PLAIN_UTF8_UPPER, A_TEXT_PLAIN,
                                    A_TEXT};
  for (AtomIndex i : order)
    if (std::find(in.types.begin(), in.types.end(), atoms[i]) != in.types.end())
      return atoms[i];
  if (std::find(in.types.begin(), in.types.end(), (Atom)XA_STRING) !=
      in.types.end())
    return XA_STRING;
  return None;
}

uint16_t DzXdnd::bestformat() const {
  if (hasformat(CB_TEXT))
    return CB_TEXT;
  if (hasformat(CB_FILES))
    return CB_FILES;
  if (hasformat(CB_IMAGE))
    return CB_IMAGE;
  return CB_NONE;
}

bool DzXdnd::hasformat(uint16_t format) const {
  if (in.source == 0 && !in.dropped)
    return false;
  if (format == CB_TEXT)
    return texttarget() != None;
  if (format == CB_FILES)
    return std::find(in.types.begin(), in.types.end(), atoms[A_URI_LIST]) !=
           in.types.end();
  if (format == CB_IMAGE)
    return std::find(in.types.begin(), in.types.end(), atoms[A_IMAGE_PNG]) !=
           in.types.end();
  return false;
}

bool DzXdnd::waitfor(int type, XEvent &e, double seconds) {
  double until = sys_time() + seconds;
  for (;;) {
    while (xd::XCheckTypedWindowEvent(dpy, hidden, type, &e)) {
      if (type == SelectionNotify &&
          e.xselection.selection == atoms[A_SELECTION])
        return true;
      if (type == PropertyNotify && e.xproperty.atom == atoms[A_PROPERTY] &&
          e.xproperty.state == PropertyNewValue)
        return true;
    }
    if (sys_time() >= until || Dzsigtermcount || Dzsignalinterrupt)
      return false;
    sys_poll(0.02, xd::XConnectionNumber(dpy));
  }
}

bool DzXdnd::takeproperty(Atom &type, std::string &bytes) {
  bytes.clear();
  type = None;
  long offset = 0;
  for (;;) {
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    if (xd::XGetWindowProperty(dpy, hidden, atoms[A_PROPERTY], offset, 1 << 20,
                               False, AnyPropertyType, &type, &format, &count,
                               &after, &data) != Success)
      return false;
    bool bytewise = format == 8;
    if (data != nullptr && bytewise)
      bytes.append((const char *)data, count);
    if (data != nullptr)
      xd::XFree(data);
    if (bytes.size() > MOST_BYTES)
      return false;
    if (!bytewise || after == 0)
      break;
    offset += (long)(count / 4);
  }
  // Deleting it tells an owner sending in pieces to send the next.
  xd::XDeleteProperty(dpy, hidden, atoms[A_PROPERTY]);
  xd::XFlush(dpy);
  return true;
}

bool DzXdnd::convert(Atom target, Atom &type, std::string &bytes) {
  xd::XDeleteProperty(dpy, hidden, atoms[A_PROPERTY]);
  xd::XConvertSelection(dpy, atoms[A_SELECTION], target, atoms[A_PROPERTY],
                        hidden, in.time != 0 ? in.time : CurrentTime);
  xd::XFlush(dpy);
  XEvent e;
  if (!waitfor(SelectionNotify, e, ANSWER_SECONDS) ||
      e.xselection.property == None || !takeproperty(type, bytes))
    return false;
  if (type != atoms[A_INCR])
    return true;
  // Large data in pieces, each put once the last was taken, an empty one
  // the end. An owner that stops, or that has not ended when the whole
  // transfer's time is up, is given up on.
  bytes.clear();
  double deadline = sys_time() + TRANSFER_SECONDS;
  for (;;) {
    std::string piece;
    Atom piecetype = None;
    double left = std::min(PIECE_SECONDS, deadline - sys_time());
    if (left <= 0 || !waitfor(PropertyNotify, e, left) ||
        !takeproperty(piecetype, piece))
      return false;
    if (piecetype == None)
      continue;
    if (piece.empty())
      return true;
    type = piecetype;
    bytes += piece;
    if (bytes.size() > MOST_BYTES)
      return false;
  }
}

bool DzXdnd::readformat(uint16_t format, std::string &data) {
  data.clear();
  if (dpy == nullptr || !hasformat(format))
    return false;
  auto known = in.fetched.find(format);
  if (known != in.fetched.end()) {
    data = known->second;
    return true;
  }
  if (in.failed.count(format) != 0)
    return false;
  Atom target = format == CB_TEXT    ? texttarget()
                : format == CB_IMAGE ? atoms[A_IMAGE_PNG]
                                     : atoms[A_URI_LIST];
  Atom type = None;
  std::string bytes;
  if (!convert(target, type, bytes)) {
    // A silent owner is asked once a drag.
    in.failed[format] = true;
    return false;
  }
  if (format == CB_TEXT)
    data = xdnd_enginelines(sys_utf8tomacroman(
        type == XA_STRING ? xdnd_latin1toutf8(bytes) : bytes));
  else if (format == CB_IMAGE)
    data = std::move(bytes);  // the PNG file as it came
  else
    data = sys_utf8tomacroman(xdnd_pathsfromurilist(bytes));
  in.fetched[format] = data;
  return true;
}

// ---- The engine's drag data for another application ------------------------

void DzXdnd::answer(const XSelectionRequestEvent &request) {
  uint16_t kind = out.owner ? Dzdragdata.gettype() : (uint16_t)CB_NONE;
  DzSelectionOffer offer;
  if (kind == CB_TEXT)
    offer.targets = {atoms[A_TARGETS], atoms[A_TEXT_PLAIN_UTF8],
                     atoms[A_UTF8_STRING], atoms[A_TEXT_PLAIN]};
  else if (kind == CB_FILES)
    offer.targets = {atoms[A_TARGETS], atoms[A_URI_LIST]};
  offer.convert = [&](Atom t, Atom &type,
                      std::shared_ptr<const std::string> &bytes) {
    DzValueHolder held;
    if (kind == CB_TEXT &&
        (t == atoms[A_UTF8_STRING] || t == atoms[A_TEXT_PLAIN_UTF8] ||
         t == atoms[A_TEXT_PLAIN_UTF8_UPPER] || t == atoms[A_TEXT_PLAIN]) &&
        Dzdragdata.getdata(CB_TEXT, held)) {
      type = t;
      bytes = std::make_shared<const std::string>(
          sys_macromantoutf8(std::string_view(held.text.ptr, held.text.len)));
      return true;
    }
    if (kind == CB_FILES && t == atoms[A_URI_LIST] &&
        Dzdragdata.getdata(CB_FILES, held)) {
      type = t;
      bytes = std::make_shared<const std::string>(xdnd_urilistfrompaths(
          sys_macromantoutf8(std::string_view(held.text.ptr, held.text.len))));
      return true;
    }
    return false;
  };
  host.serveselection(request, offer);
}

// ---- The engine's drag over other windows -------------------------------------

// The window a window names as its XDND proxy; None when it names none.
Window DzXdnd::proxyof(Window w) {
  Window proxy = None;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char *data = nullptr;
  if (xd::XGetWindowProperty(dpy, w, atoms[A_PROXY], 0, 1, False, XA_WINDOW,
                             &type, &format, &count, &after,
                             &data) == Success &&
      data != nullptr && type == XA_WINDOW && format == 32 && count == 1)
    proxy = (Window) * (const long *)data;
  if (data != nullptr)
    xd::XFree(data);
  return proxy;
}

// Down the windows under the point from the root's child: the first that
// takes drops (through the proxy it names, when the proxy agrees), none
// when one of the display's own comes first.
Window DzXdnd::findtarget(int16_t x, int16_t y, int &version, Window &sendto) {
  Window parent = root;
  for (int depth = 0; depth < MOST_DEPTH; depth++) {
    int tx = 0, ty = 0;
    Window child = None;
    if (!xd::XTranslateCoordinates(dpy, root, parent, x, y, &tx, &ty, &child) ||
        child == None)
      return None;
    if (host.ownswindow(child))
      return None;
    // The proxy must name itself as its proxy.
    Window proxy = proxyof(child);
    if (proxy != None && proxyof(proxy) != proxy)
      proxy = None;
    Window asked = proxy != None ? proxy : child;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    if (xd::XGetWindowProperty(dpy, asked, atoms[A_AWARE], 0, 1, False,
                               AnyPropertyType, &type, &format, &count, &after,
                               &data) == Success &&
        data != nullptr && format == 32 && count == 1) {
      long v = *(const long *)data;
      xd::XFree(data);
      if (v >= OLDEST) {
        version = (int)std::min(v, VERSION);
        sendto = asked;
        return child;
      }
      return None;
    }
    if (data != nullptr)
      xd::XFree(data);
    parent = child;
  }
  return None;
}

void DzXdnd::sendposition() {
  out.moved = false;
  out.waiting = true;
  send(out.sendto, out.target, atoms[A_POSITION], (long)hidden, 0,
       ((long)(uint16_t)out.x << 16) | (uint16_t)out.y, (long)lasttime,
       (long)atoms[A_ACTION_COPY]);
}

void DzXdnd::leavetarget() {
  if (out.target != 0)
    send(out.sendto, out.target, atoms[A_LEAVE], (long)hidden, 0, 0, 0, 0);
  out.target = out.sendto = 0;
  out.waiting = out.moved = out.accepted = out.finished = false;
}

bool DzXdnd::dragover(int16_t x, int16_t y) {
  if (dpy == nullptr)
    return false;
  int version = 0;
  Window sendto = None;
  Window target = findtarget(x, y, version, sendto);
  if (target != out.target)
    leavetarget();
  if (target == None)
    return false;
  out.x = x;
  out.y = y;
  if (target != out.target) {
    // The data go out as the formats the engine's drag data give.
    if (!out.owner) {
      xd::XSetSelectionOwner(dpy, atoms[A_SELECTION], hidden, lasttime);
      out.owner = true;
    }
    out.target = target;
    out.sendto = sendto;
    out.version = version;
    uint16_t kind = Dzdragdata.gettype();
    long t[3] = {0, 0, 0};
    if (kind == CB_TEXT) {
      t[0] = (long)atoms[A_TEXT_PLAIN_UTF8];
      t[1] = (long)atoms[A_UTF8_STRING];
      t[2] = (long)atoms[A_TEXT_PLAIN];
    } else if (kind == CB_FILES) {
      t[0] = (long)atoms[A_URI_LIST];
    }
    send(sendto, target, atoms[A_ENTER], (long)hidden, (long)version << 24,
         t[0], t[1], t[2]);
    sendposition();
    return true;
  }
  // One position at a time: a move meanwhile goes once the status came.
  if (out.waiting)
    out.moved = true;
  else
    sendposition();
  return true;
}

bool DzXdnd::drop() {
  if (dpy == nullptr || out.target == 0) {
    out.owner = false;
    return false;
  }
  // The target's answer to the last position first, a while at most (a
  // termination request ends the waits).
  double until = sys_time() + STATUS_SECONDS;
  while ((out.waiting || out.moved) && out.target != 0 && sys_time() < until &&
         !Dzsigtermcount)
    host.pumpevents(0.05);
  if (out.target != 0 && out.accepted && !out.waiting) {
    send(out.sendto, out.target, atoms[A_DROP], (long)hidden, 0, (long)lasttime,
         0, 0);
    // The target asks for the data meanwhile; an end that never comes is
    // given up on.
    until = sys_time() + FINISH_SECONDS;
    while (!out.finished && sys_time() < until && !Dzsigtermcount)
      host.pumpevents(0.05);
    out = Outgoing();
    return true;
  }
  leavetarget();
  out.owner = false;
  return true;
}

void DzXdnd::cancel() {
  leavetarget();
  out.owner = false;
}
