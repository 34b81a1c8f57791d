// Drag and drop with the other clients of the X server (the XDND protocol,
// version 5). The display's windows take drops: another application's drag
// over them reaches the engine as its own drags do (drag messages, the drop
// of text into an unlocked field), and its data (text, or a list of files)
// are the drag data the engine reads meanwhile. A drag of the engine that
// leaves its windows goes on to the window of another application under
// the pointer, which gets the drag data from the engine.
#ifndef DZ_X11_X11DND_H
#define DZ_X11_X11DND_H

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <X11/Xlib.h>

// What the owner of a selection offers a client asking for it: the targets
// named in answer to TARGETS (TARGETS first; none refuses it) and, for any
// other target, the type and bytes to put into the client's property
// (false refuses the target). The bytes may be shared with other requests.
struct DzSelectionOffer {
  std::vector<Atom> targets;
  std::function<bool(Atom target, Atom &type,
                     std::shared_ptr<const std::string> &bytes)>
      convert;
};

// What the drag and drop needs of the display that shows the windows.
class DzXdndHost {
public:
  virtual ~DzXdndHost() = default;
  // Whether the X window is one of the display's own.
  virtual bool ownswindow(Window id) = 0;
  // Queues another application's drag for the engine: phase 1 over the
  // point of the screen, 2 dropped there, 0 gone; drag numbers the drag.
  virtual void queuedrag(int16_t x, int16_t y, uint16_t phase,
                         uint32_t drag) = 0;
  // Reads and handles what the server sends within the seconds; false
  // when nothing came.
  virtual bool pumpevents(double seconds) = 0;
  // Answers a request for a selection the display owns from the offer, as
  // the clipboard's are answered (large bytes in pieces).
  virtual void serveselection(const XSelectionRequestEvent &request,
                              const DzSelectionOffer &offer) = 0;
};

class DzXdnd {
public:
  explicit DzXdnd(DzXdndHost &host) : host(host) {}

  // Starts on the connection; the hidden window owns the engine's drag
  // data and receives what it reads. False without the library's calls.
  bool open(Display *connection, Window root, Window hidden);
  void close();
  // A new top-level window of the display takes drops.
  void makeaware(Window id);
  // Handles an event of the protocol (its messages, requests for the
  // engine's drag data): false for every other event. Notes the time of
  // pointer events.
  bool event(const XEvent &e);

  // ---- Another application's drag over the windows ----
  // The best format its data give (the engine's clipboard formats: text,
  // else files, else none), whether they give one, and the data of one
  // (the engine's characters with LF line ends; files as paths, one a
  // line). False when the drag has no such data or its owner sent none in
  // time.
  uint16_t bestformat() const;
  bool hasformat(uint16_t format) const;
  bool readformat(uint16_t format, std::string &out);
  // The engine took up an event of the drag: the stack under the pointer
  // accepts it (phase 1: the source is told), or took it when dropped
  // (phase 2: the source is told the drag is finished).
  void result(uint32_t drag, uint16_t phase, bool accepted);

  // ---- The engine's drag leaving its windows ----
  // The pointer is at the point of the screen during the engine's drag:
  // true when it is over a window of another application that takes drops
  // (which then hears of the drag), false over the engine's windows or
  // none.
  bool dragover(int16_t x, int16_t y);
  // The release: true when the pointer was over another application's
  // window (the drop is given to it when it accepted the drag, and its end
  // awaited a while), false when the engine takes the release itself.
  bool drop();
  // The drag was cancelled: the window under it is told it left.
  void cancel();

private:
  enum AtomIndex {
    A_AWARE,
    A_PROXY,
    A_ENTER,
    A_POSITION,
    A_STATUS,
    A_LEAVE,
    A_DROP,
    A_FINISHED,
    A_SELECTION,
    A_TYPELIST,
    A_ACTION_COPY,
    A_UTF8_STRING,
    A_TEXT_PLAIN_UTF8,
    A_TEXT_PLAIN_UTF8_UPPER,
    A_TEXT_PLAIN,
    A_TEXT,
    A_URI_LIST,
    A_TARGETS,
    A_INCR,
    A_PROPERTY,
    A_IMAGE_PNG,
    A_COUNT
  };
  // A message of the protocol to a window (about the window named, which
  // differs from it for a proxy).
  void send(Window to, Window about, Atom type, long l0, long l1, long l2,
            long l3, long l4);
  void takemessage(const XClientMessageEvent &m);
  void answer(const XSelectionRequestEvent &request);
  // Waits for an event of the type on the hidden window (a notice of the
  // drag selection, or a new value of the property); false when none came
  // within the seconds, or once a termination request or an interrupt
  // arrived.
  bool waitfor(int type, XEvent &e, double seconds);
  bool takeproperty(Atom &type, std::string &bytes);
  bool convert(Atom target, Atom &type, std::string &bytes);
  Atom texttarget() const;
  // The window of another application under the point that takes drops
  // (its version), none over the engine's windows or nowhere.
  Window findtarget(int16_t x, int16_t y, int &version, Window &sendto);
  Window proxyof(Window w);
  void sendposition();
  void leavetarget();

  DzXdndHost &host;
  Display *dpy = nullptr;
  Window root = 0, hidden = 0;
  Atom atoms[A_COUNT] = {};
  Time lasttime = 0;  // of the last pointer event

  // Another application's drag over a window of the display.
  struct Incoming {
    Window source = 0, window = 0;
    std::vector<Atom> types;
    uint32_t number = 0;
    int16_t x = 0, y = 0;
    Time time = 0;
    bool dropped = false;
    std::map<uint16_t, std::string> fetched;  // by format
    std::map<uint16_t, bool> failed;          // owner asked in vain
  } in;

  // The engine's drag over another application's window.
  struct Outgoing {
    Window target = 0, sendto = 0;
    int version = 0;
    int16_t x = 0, y = 0;
    bool waiting = false;  // for the target's status
    bool moved = false;    // a position to send once it came
    bool accepted = false;
    bool finished = false;
    bool owner = false;  // the hidden window owns the drag selection
  } out;
};

#endif
