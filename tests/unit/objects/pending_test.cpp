#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "interpreter/statement.h"
#include "interpreter/util.h"
#include "interpreter/valueholder.h"
#include "objects/card.h"
#include "objects/display.h"
#include "objects/messagepath.h"
#include "objects/nametable.h"
#include "objects/object.h"
#include "objects/stack.h"
#include "platform/sysservices.h"

namespace {

// Every delivery, as "tag:message(param,param)".
std::vector<std::string> deliveries;

std::string paramtext(DzParameter *params) {
  std::string out;
  for (DzParameter *p = params; p != nullptr; p = p->next) {
    if (!out.empty())
      out += ",";
    out.append(p->text.ptr, p->text.len);
  }
  return out;
}

// The owner of the test objects: the message path sends only to objects
// that have one.
DzObject &root = *new DzObject;  // never freed: outlives every test

// An object that records what reaches it instead of running scripts.
class Recorder : public DzObject {
public:
  explicit Recorder(const char *t) : tag(t) {
    setparent(&root);
    object_countscriptlesshandler(1);
  }
  ~Recorder() override { object_countscriptlesshandler(-1); }
  void timer(const char *message, DzParameter *params) override {
    deliveries.push_back(tag + ":" + message + "(" + paramtext(params) + ")");
    if (onmessage)
      onmessage(this, message);
  }
  DzExecStatus handle(uint8_t kind, DzSlice message, DzParameter *params,
                      bool passing, bool oncard) override {
    deliveries.push_back(tag + ":" + std::string(message.ptr, message.len) +
                         "(" + paramtext(params) + ")");
    return ES_NORMAL;
  }
  std::string tag;
  void (*onmessage)(Recorder *self, const char *message) = nullptr;
};

// A card that records what reaches it as Recorder "a" does: the current
// card of the default stack, where signals go.
class RecorderCard : public DzCard {
public:
  RecorderCard() { object_countscriptlesshandler(1); }
  ~RecorderCard() override { object_countscriptlesshandler(-1); }
  DzExecStatus handle(uint8_t kind, DzSlice message, DzParameter *params,
                      bool passing, bool oncard) override {
    deliveries.push_back("a:" + std::string(message.ptr, message.len) + "(" +
                         paramtext(params) + ")");
    return ES_NORMAL;
  }
};

char *newtext(const char *s) {
  char *copy = new char[strlen(s) + 1];
  strcpy(copy, s);
  return copy;
}

class PendingTest : public ::testing::Test {
protected:
  void SetUp() override {
    deliveries.clear();
    Dzidlerate = 200;
    Dzlockmoves = false;
    Dzlockmessages = false;
    Dzquit = false;
  }
  void TearDown() override { Dzdefaultstack = nullptr; }

  // One delivery pass; the count delivered.
  size_t deliver(bool dispatchall) {
    double now = sys_time(), next = now + 1000;
    size_t before = deliveries.size();
    display.handlepending(now, next, dispatchall);
    return deliveries.size() - before;
  }
  // Passes until nothing more is due; the count delivered.
  size_t deliverall() {
    size_t n = 0, got;
    while ((got = deliver(true)) != 0)
      n += got;
    return n;
  }

  DzDisplay display;
  Recorder a{"a"}, b{"b"};
};

TEST_F(PendingTest, DeliversEarliestFirstAndEqualTimesInQueueOrder) {
  double now = sys_time();
  struct {
    Recorder *target;
    const char *message;
    double ago;
  } rows[] = {
      {&a, "third", 1.0}, {&b, "first", 3.0}, {&a, "second", 2.0},
      {&b, "tieA", 0.5},  {&a, "tieB", 0.5},  {&b, "tieC", 0.5},
  };
  for (auto &row : rows)
    display.schedulemessage(row.target, newtext(row.message), now - row.ago,
                            nullptr);
  // One pass handles at most as many entries as the queue holds, and
  // each delivery shortens the queue: three of six go out first.
  EXPECT_EQ(deliver(true), 3u);
  EXPECT_EQ(deliverall(), 3u);
  std::vector<std::string> want = {"b:first()", "a:second()", "a:third()",
                                   "b:tieA()",  "a:tieB()",   "b:tieC()"};
  EXPECT_EQ(deliveries, want);
  EXPECT_EQ(display.getnpending(), 0u);
}

// Times in a sawtooth, some re-timed and some cancelled on the way, come
// out earliest first with ties in queue order, and a pass delivers only
// what is due, however the entries were queued.
TEST_F(PendingTest, SawtoothTimesComeOutInTimeOrder) {
  double now = sys_time();
  const int n = 600;
  for (int i = 0; i < n; i++) {
    char name[16];
    snprintf(name, sizeof name, "m%d", i);
    display.schedulemessage(&a, newtext(name), now - 10 + (i * 37 % 100) * 0.01,
                            nullptr);
  }
  for (uint32_t id = 3; id <= (uint32_t)n; id += 3)
    display.cancelmessageid(id);  // m2, m5, m8 ...
  // An internal timer re-timed twice keeps one place and its last time.
  display.delaymessage(&b, nt_message(MN_SIGNAL), -1);
  display.delaymessage(&b, nt_message(MN_SIGNAL), 500000);
  EXPECT_EQ(deliverall(), (size_t)(n - n / 3));
  std::vector<std::pair<int, int>> want;  // (time step, i)
  for (int i = 0; i < n; i++)
    if (i % 3 != 2)
      want.push_back({i * 37 % 100, i});
  std::sort(want.begin(), want.end());
  ASSERT_EQ(deliveries.size(), want.size());
  for (size_t k = 0; k < want.size(); k++)
    EXPECT_EQ(deliveries[k], "a:m" + std::to_string(want[k].second) + "()");
  EXPECT_EQ(display.getnpending(), 1u);  // the timer, not yet due
  double next = now + 1e9;
  display.handlepending(now, next, true);
  EXPECT_NEAR(next, sys_time() + 500, 1);
}

// Cancelled entries leave keys behind in the timeline; it is remade before
// they outnumber the live entries, so sending and cancelling forever keeps
// it small.
TEST_F(PendingTest, SendingAndCancellingKeepsTheTimelineSmall) {
  double later = sys_time() + 1000;
  for (int i = 0; i < 20000; i++) {
    display.schedulemessage(&a, newtext("m"), later, nullptr);
    if (i % 10 != 0)
      display.cancelmessageid(display.lastid);
  }
  EXPECT_EQ(display.getnpending(), 2000u);
  EXPECT_LE(display.timeline.size(), 2 * 2000u + 65);
}

TEST_F(PendingTest, FutureEntriesWaitAndLowerNext) {
  double now = sys_time();
  display.schedulemessage(&a, newtext("later"), now + 50, nullptr);
  display.schedulemessage(&a, newtext("sooner"), now + 20, nullptr);
  double next = now + 1000;
  EXPECT_FALSE(display.handlepending(now, next, true));
  EXPECT_TRUE(deliveries.empty());
  EXPECT_DOUBLE_EQ(next, now + 20);
}

TEST_F(PendingTest, IdsCountUpAndCancelById) {
  double now = sys_time();
  display.schedulemessage(&a, newtext("one"), now, nullptr);
  display.schedulemessage(&a, newtext("two"), now, nullptr);
  display.schedulemessage(&a, newtext("three"), now, nullptr);
  EXPECT_EQ(display.queue[2].id, 3u);
  display.cancelmessageid(2);
  display.cancelmessageid(99);  // nobody has it: nothing happens
  EXPECT_EQ(deliverall(), 2u);
  EXPECT_EQ(deliveries, (std::vector<std::string>{"a:one()", "a:three()"}));
}

TEST_F(PendingTest, CancelByObjectAndByMessagePointer) {
  const char *blink = nt_message(MN_IDLE);
  display.delaymessage(&a, blink, -10);
  display.delaymessage(&a, nt_message(MN_SIGNAL), -10);
  display.postmessage(&a, newtext("x"), nullptr, nullptr);
  display.postmessage(&b, newtext("y"), nullptr, nullptr);
  display.cancelmessageobject(&a, blink);
  EXPECT_EQ(display.getnpending(), 3u);
  display.cancelmessageobject(&a, nullptr);
  ASSERT_EQ(display.getnpending(), 1u);
  EXPECT_EQ(display.queue[0].object, &b);
}

TEST_F(PendingTest, DelayMessageRetimesTheQueuedEntryInPlace) {
  const char *name = nt_message(MN_SIGNAL);
  display.delaymessage(&a, name, 100000);
  display.postmessage(&b, newtext("between"), nullptr, nullptr);
  display.delaymessage(&a, name, -5);  // same object and pointer: re-timed
  ASSERT_EQ(display.getnpending(), 2u);
  EXPECT_EQ(display.queue[0].object, &a);
  EXPECT_LT(display.queue[0].firetime, sys_time());
  // A copy of the same text is another message.
  char copy[16];
  strcpy(copy, name);
  display.delaymessage(&a, copy, -5);
  EXPECT_EQ(display.getnpending(), 3u);
  display.cancelmessageobject(&a, copy);
}

TEST_F(PendingTest, WaitsThatDoNotDispatchDeliverOnlyInternalTimers) {
  display.postmessage(&a, newtext("script"), nullptr, nullptr);
  display.delaymessage(&b, nt_message(MN_SIGNAL), -1);
  display.delaymessage(&b, nt_message(MN_IDLE), -1);
  EXPECT_FALSE(display.wait(0, false, false));
  // The due "idle" is pushed back by idleRate instead of being sent.
  EXPECT_EQ(deliveries, (std::vector<std::string>{"b:signal()"}));
  ASSERT_EQ(display.getnpending(), 2u);
  EXPECT_GT(display.queue[1].firetime, sys_time() + 0.1);
  EXPECT_EQ(deliver(true), 1u);
  EXPECT_EQ(deliveries.back(), "a:script()");
}

TEST_F(PendingTest, ListingShowsScriptEntriesOnly) {
  DzValueHolder holder;
  display.listmessages(holder);
  EXPECT_EQ(holder.text.len, 0u);
  display.delaymessage(&a, nt_message(MN_IDLE), 1000);  // internal: hidden
  display.schedulemessage(&a, newtext("first"), 12.25, nullptr);
  display.schedulemessage(&b, newtext("second"), 1700000000.5, nullptr);
  display.schedulemessage(&b, newtext("third"), 3, nullptr);
  display.cancelmessageid(3);
  display.listmessages(holder);
  std::string text(holder.text.ptr, holder.text.len);
  size_t lf = text.find('\n');
  ASSERT_NE(lf, std::string::npos);
  EXPECT_EQ(text.substr(0, 14), "1,12.25,first,") << text;
  EXPECT_EQ(text.substr(lf + 1, 22), "2,1700000000.5,second,") << text;
  EXPECT_EQ(text.find('\n', lf + 1), std::string::npos) << text;
}

TEST_F(PendingTest, PostedParametersArriveAsTexts) {
  display.postmessage(&a, newtext("socketTimeout"), newtext("host:80"),
                      newtext("second"));
  display.postmessage(&a, newtext("lonely"), nullptr, newtext("ignored"));
  ASSERT_EQ(deliverall(), 2u);
  EXPECT_EQ(deliveries[0], "a:socketTimeout(host:80,second)");
  EXPECT_EQ(deliveries[1], "a:lonely()");
}

// A handler that sends its message again in 0 ms runs once per call.
void resend(Recorder *self, const char *message) {
  Dzscreen->postmessage(self, newtext(message), nullptr, nullptr);
}

TEST_F(PendingTest, ResendingHandlerRunsOncePerCall) {
  DzDisplay *saved = Dzscreen;
  Dzscreen = &display;
  a.onmessage = resend;
  display.postmessage(&a, newtext("again"), nullptr, nullptr);
  EXPECT_EQ(deliver(true), 1u);
  EXPECT_EQ(deliver(true), 1u);
  EXPECT_EQ(display.getnpending(), 1u);
  a.onmessage = nullptr;
  Dzscreen = saved;
}

TEST_F(PendingTest, ManyEntriesBeyondSixteenBits) {
  const size_t n = 70000;
  double later = sys_time() + 1000;
  for (size_t i = 0; i < n; i++)
    display.schedulemessage(i % 2 ? &a : &b, newtext("m"), later, nullptr);
  EXPECT_EQ(display.getnpending(), n);
  EXPECT_EQ(display.lastid, n);
  EXPECT_EQ(display.queue[n - 1].id, n);
  display.cancelmessageobject(&a, nullptr);
  EXPECT_EQ(display.getnpending(), n / 2);
  // One more, due at once, is found past the 16-bit boundary.
  display.schedulemessage(&b, newtext("m"), 0, nullptr);
  EXPECT_EQ(display.queue.back().id, n + 1);
  EXPECT_EQ(deliver(true), 1u);
  EXPECT_EQ(display.getnpending(), n / 2);
}

void on_user_signal(int sig) { sys_handlesignal(sig); }

TEST_F(PendingTest, UserSignalsBecomeSignalMessagesAtTheNextWait) {
  // Only the two user signals get the engine's handler here, so that the
  // test binary keeps its own handlers for the rest.
  if (Dzsignalpipe[0] < 0) {
    ASSERT_EQ(pipe2(Dzsignalpipe, O_NONBLOCK | O_CLOEXEC), 0);
  }
  struct sigaction sa, old1, old2;
  memset(&sa, 0, sizeof sa);
  sa.sa_handler = on_user_signal;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGUSR1, &sa, &old1);
  sigaction(SIGUSR2, &sa, &old2);
  DzStack stack;
  stack.appendcard(new RecorderCard);
  deliveries.clear();  // its "newCard"
  Dzdefaultstack = &stack;
  raise(SIGUSR1);
  kill(getpid(), SIGUSR1);
  raise(SIGUSR2);
  kill(getpid(), SIGUSR1);
  EXPECT_TRUE(deliveries.empty());  // the handler only counts
  EXPECT_FALSE(display.wait(0, true, false));
  std::vector<std::string> want = {"a:signal(1)", "a:signal(1)", "a:signal(1)",
                                   "a:signal(2)"};
  EXPECT_EQ(deliveries, want);
  EXPECT_EQ(Dzsigusr1count, 0);
  EXPECT_EQ(Dzsigusr2count, 0);
  // A signal wakes a long wait that stops at any event.
  sys_dispatchsignals();
  raise(SIGUSR2);
  EXPECT_FALSE(display.wait(30, true, true));
  EXPECT_EQ(deliveries.back(), "a:signal(2)");
  sigaction(SIGUSR1, &old1, nullptr);
  sigaction(SIGUSR2, &old2, nullptr);
  Dzdefaultstack = nullptr;
}

TEST_F(PendingTest, QuitEndsTheWait) {
  Dzquit = true;
  EXPECT_TRUE(display.wait(10, true, false));
}

TEST_F(PendingTest, DestructorFreesEverything) {
  DzDisplay *d = new DzDisplay;
  DzParameter *p = new DzParameter;
  d->schedulemessage(&a, newtext("x"), 0, p);
  d->postmessage(&a, newtext("y"), newtext("1"), nullptr);
  delete d;  // the sanitizer reports anything left behind
  SUCCEED();
}

// ---- Timed moves ----

class Mover : public Recorder {
public:
  Mover() : Recorder("m") {}
  void redrawrect(const DzRect &r, bool force) override { redraws++; }
  int redraws = 0;
};

DzPoint *path(std::initializer_list<std::pair<int, int>> pts) {
  DzPoint *p = new DzPoint[pts.size()];
  size_t i = 0;
  for (auto &xy : pts) {
    p[i].x = (int16_t)xy.first;
    p[i].y = (int16_t)xy.second;
    i++;
  }
  return p;
}

TEST_F(PendingTest, MoveWithoutDurationUsesMoveSpeed) {
  Mover m;
  DzRect r;
  r.width = 10;
  r.height = 20;
  m.setrect(r);
  double duration = 0;
  display.addmove(&m, path({{0, 0}, {300, 400}, {300, 400}}), 3, duration,
                  false);
  EXPECT_DOUBLE_EQ(duration, 500.0 / Dzmovespeed);
  // Placed with its centre on the first point.
  EXPECT_EQ(m.getrect().x, -5);
  EXPECT_EQ(m.getrect().y, -10);
  ASSERT_NE(display.findmove(&m), nullptr);
  display.stopmove(&m, true);
  EXPECT_EQ(m.getrect().x, 295);
  EXPECT_EQ(m.getrect().y, 390);
  EXPECT_EQ(display.moves, nullptr);
  EXPECT_TRUE(deliveries.empty());  // stopping sends nothing
}

TEST_F(PendingTest, MoveStepsAlongThePathAndStopsOnce) {
  Mover m;
  double duration = 2.0;
  display.addmove(&m, path({{0, 0}, {100, 0}, {100, 100}}), 3, duration, false);
  DzMovenode *node = display.findmove(&m);
  ASSERT_NE(node, nullptr);
  double t0 = node->start;
  double now = t0 + 0.5, next = 0;
  display.handlemoves(now, next);
  EXPECT_EQ(m.getrect().x, 50);  // a quarter of the path
  EXPECT_EQ(m.getrect().y, 0);
  EXPECT_DOUBLE_EQ(next, now + Dzsyncrate / 1000.0);
  // Past the corner: the second segment starts over at its first point
  // and takes what is left of the time.
  now = t0 + 1.5;
  display.handlemoves(now, next);
  display.handlemoves(now, next);
  EXPECT_EQ(m.getrect().x, 100);
  EXPECT_EQ(m.getrect().y, 0);
  now = t0 + 1.75;
  display.handlemoves(now, next);
  EXPECT_EQ(m.getrect().y, 50);
  now = t0 + 5;
  display.handlemoves(now, next);
  display.handlemoves(now, next);
  EXPECT_EQ(m.getrect().y, 100);
  EXPECT_EQ(display.moves, nullptr);
  EXPECT_EQ(deliveries, (std::vector<std::string>{"m:moveStopped()"}));
}

TEST_F(PendingTest, LockedMovesHoldAndResumeWhereTheyStood) {
  Mover m;
  double duration = 1.0;
  display.addmove(&m, path({{0, 0}, {100, 0}}), 2, duration, true);
  double t0 = display.findmove(&m)->start, next = 0;
  double now = t0 + 0.25;
  display.handlemoves(now, next);
  EXPECT_EQ(m.getrect().x, 25);
  Dzlockmoves = true;
  now = t0 + 0.5;
  display.handlemoves(now, next);
  now = t0 + 10;
  display.handlemoves(now, next);
  EXPECT_EQ(m.getrect().x, 25);
  Dzlockmoves = false;
  // The clock stood still from the first locked step (t0 + 0.5) to the
  // last (t0 + 10): 0.75 s of moving by t0 + 10.25.
  now = t0 + 10.25;
  display.handlemoves(now, next);
  EXPECT_EQ(m.getrect().x, 75);
  now = t0 + 20;
  display.handlemoves(now, next);
  EXPECT_EQ(display.moves, nullptr);
  EXPECT_TRUE(deliveries.empty());  // a waiting move sends no moveStopped
}

TEST_F(PendingTest, MoveStoppedIsPostedWhileMessagesAreLocked) {
  Mover m;
  double duration = 0.001;
  display.addmove(&m, path({{0, 0}, {1, 0}}), 2, duration, false);
  Dzlockmessages = true;
  double now = sys_time() + 1, next = 0;
  display.handlemoves(now, next);
  Dzlockmessages = false;
  EXPECT_TRUE(deliveries.empty());
  ASSERT_EQ(display.getnpending(), 1u);
  EXPECT_STREQ(display.queue[0].message, "moveStopped");
  display.cancelmessageobject(&m, nullptr);
}

TEST_F(PendingTest, DegeneratePathsFinishAtOnce) {
  Mover m;
  double duration = 0;
  display.addmove(&m, path({{7, 7}}), 1, duration, false);  // too short
  EXPECT_EQ(display.moves, nullptr);
  display.addmove(&m, path({{5, 5}, {5, 5}}), 2, duration, false);
  EXPECT_EQ(duration, 0.0);
  double now = sys_time(), next = 0;
  display.handlemoves(now, next);
  display.handlemoves(now, next);
  EXPECT_EQ(display.moves, nullptr);
  EXPECT_EQ(deliveries, (std::vector<std::string>{"m:moveStopped()"}));
}

// ---- The inert display ----

TEST(DisplayBase, HeadlessScreenIsOnePixel) {
  DzDisplay d;
  EXPECT_EQ(d.getwidth(), 1);
  EXPECT_EQ(d.getheight(), 1);
  EXPECT_EQ(d.getdepth(), 0);
  EXPECT_EQ(d.getscreentype(), SCREEN_GRAYSCALE);
  EXPECT_TRUE(d.open());
  DzRect r;
  EXPECT_EQ(d.getscreenforrect(r), nullptr);  // no screens reported
  DzDrawable *pm = d.createpixmap(10, 10, 32, false);
  EXPECT_NE(pm, nullptr);
  d.freepixmap(pm);
  EXPECT_EQ(pm, nullptr);
  char *data = nullptr;
  uint32_t length = 99;
  EXPECT_EQ(d.getbestclipboardformat(1), 4);
  d.getclipboarddata(data, length, nullptr, 1, 4);
  EXPECT_EQ(length, 0u);
  EXPECT_STREQ(data, "");
  delete[] data;
}

TEST(DisplayBase, BytesPerRow) {
  struct {
    uint16_t depth, width;
    uint32_t bpr;
  } rows[] = {{1, 33, 8}, {32, 3, 12}, {1, 1, 4},
              {8, 5, 8},  {24, 1, 4},  {32, 65535, 262140}};
  for (auto &row : rows)
    EXPECT_EQ(display_bytes_per_row(row.depth, row.width), row.bpr)
        << row.depth << "x" << row.width;
}

TEST(DisplayBase, CreateAndInvertingCopy) {
  DzDisplay d;
  DzBitmap *bm = d.createimage(1, 33, 2, true, 0x5A);
  ASSERT_NE(bm, nullptr);
  EXPECT_EQ(bm->bytesperrow, 8u);
  EXPECT_EQ(bm->format, 1);
  EXPECT_EQ(bm->bitsperpixel, 1);
  DzBitmap *inv = d.copyimage(bm, true);
  ASSERT_NE(inv, nullptr);
  for (size_t i = 0; i < 16; i++)
    EXPECT_EQ(inv->data[i], 0xA5);
  DzBitmap *same = d.copyimage(bm, false);
  EXPECT_EQ(memcmp(same->data, bm->data, 16), 0);
  DzBitmap *grab = d.getimage(nullptr, 0, 0, 5, 3);
  EXPECT_EQ(grab->bytesperrow, 8u);
  EXPECT_EQ(grab->depth, 8);
  for (size_t i = 0; i < 24; i++)
    EXPECT_EQ(grab->data[i], 0);
  d.destroyimage(bm);
  d.destroyimage(inv);
  d.destroyimage(same);
  d.destroyimage(grab);
  d.destroyimage(nullptr);
}

// A display with screens, to test the choice of a screen for a rectangle.
class TwoScreens : public DzDisplay {
public:
  TwoScreens() {
    recs[0].workarea = rect(0, 0, 100, 100);
    recs[1].index = 1;
    recs[1].workarea = rect(100, 0, 100, 100);
  }
  uint32_t getscreens(const DzScreenRec *&screens) override {
    screens = recs;
    return 2;
  }
  static DzRect rect(int x, int y, int w, int h) {
    DzRect r;
    r.x = (int16_t)x;
    r.y = (int16_t)y;
    r.width = (uint16_t)w;
    r.height = (uint16_t)h;
    return r;
  }
  DzScreenRec recs[2];
};

TEST(DisplayBase, ScreenForRect) {
  TwoScreens d;
  struct {
    DzRect r;
    uint32_t want;
  } rows[] = {
      {TwoScreens::rect(10, 10, 20, 20), 0},   // inside the first
      {TwoScreens::rect(150, 10, 20, 20), 1},  // inside the second
      {TwoScreens::rect(80, 10, 40, 20), 0},   // equal overlap: the first
      {TwoScreens::rect(90, 10, 40, 20), 1},   // more on the second
      {TwoScreens::rect(500, 40, 10, 10), 1},  // off both: the nearest
      {TwoScreens::rect(-900, 40, 10, 10), 0},
  };
  for (auto &row : rows) {
    const DzScreenRec *s = d.getscreenforrect(row.r);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->index, row.want) << row.r.x << "," << row.r.y;
  }
}

}  // namespace
