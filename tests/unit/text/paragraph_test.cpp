// The paragraph and its style runs: editing across run boundaries checked
// against a plain model that keeps one attribute set per character, the
// edge cases of the run ring, mixed 8-bit and two-byte text, and the
// paragraph and run records.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "interpreter/streamio.h"
#include "platform/streams.h"
#include "testfield.h"
#include "text/block.h"
#include "text/paragraph.h"

namespace {

// The attributes of one character as the model keeps them.
struct Att {
  bool font = false;
  uint16_t style = 0x55;
  int colour = -1;  // index into the colours below, -1 none
  bool operator==(const Att &o) const {
    return font == o.font && (!font || style == o.style) && colour == o.colour;
  }
  bool operator!=(const Att &o) const { return !(*this == o); }
};

const DzColor palette[] = {DzTestField::rgb(200, 0, 0),
                           DzTestField::rgb(0, 120, 0),
                           DzTestField::rgb(0, 0, 220)};

Att attof(const DzBlock *b) {
  Att a;
  if (b->flags & BF_FONT) {
    a.font = true;
    a.style = b->atts->fontstyle;
  }
  DzColor c;
  if (b->getforecolor(c))
    for (int i = 0; i < 3; i++)
      if (c.red == palette[i].red && c.green == palette[i].green &&
          c.blue == palette[i].blue)
        a.colour = i;
  return a;
}

// The plain model: the text and one attribute set per character; an empty
// text remembers the attributes of its last run.
struct Model {
  std::string text;
  std::vector<Att> atts;
  Att empty;

  void insert(size_t at, const std::string &s) {
    Att a = at > 0 ? atts[at - 1] : atts.empty() ? empty : atts[0];
    text.insert(at, s);
    atts.insert(atts.begin() + (long)at, s.size(), a);
  }
  void erase(size_t a, size_t b) {
    if (b > text.size() || a >= b)
      return;
    if (a == 0 && b == text.size())
      empty = atts[b - 1];
    text.erase(a, b - a);
    atts.erase(atts.begin() + (long)a, atts.begin() + (long)b);
  }
  size_t stretches() const {
    size_t n = atts.empty() ? 1 : 1;
    for (size_t i = 1; i < atts.size(); i++)
      n += atts[i] != atts[i - 1];
    return n;
  }
};

enum Kind { INSERT, DELETE, REPLACE, STYLE, COLOUR, NOFONT };
struct Edit {
  Kind kind;
  int a, b;
  const char *text;
  int value;  // a style word, or a colour index (-1 clears)
};

// A random edit of a text of n bytes, of any kind while the text is at most
// longest bytes, never an insertion beyond; false for a style, colour or
// font edit of an empty range, which the model does not keep.
bool randomedit(std::mt19937 &rng, int n, int longest, Edit &e) {
  auto pick = [&](int n) { return n <= 0 ? 0 : (int)(rng() % (uint32_t)n); };
  static const char *const words[] = {"a",     "bc",    "def ",
                                      " ghij", "k l m", "nopqrs"};
  static const int styles[] = {0x55, 0x57, 0x155, 0x1057, 0x2055};
  const char *word = words[pick(6)];
  int k = n > longest ? 1 + pick(5) : pick(6);
  int a = pick(n + 1), b = a + pick(n - a + 1);
  switch (k) {
  case 0:
    e = {INSERT, a, 0, word, 0};
    break;
  case 1:
    e = {DELETE, a, b, nullptr, 0};
    break;
  case 2:
    e = {REPLACE, a, b, word, 0};
    break;
  case 3:
    e = {STYLE, a, b, nullptr, styles[pick(5)]};
    break;
  case 4:
    e = {COLOUR, a, b, nullptr, pick(4) - 1};
    break;
  default:
    e = {NOFONT, a, b, nullptr, 0};
  }
  return !((e.kind == STYLE || e.kind == COLOUR || e.kind == NOFONT) && a == b);
}

void apply(DzParagraph &p, Model &m, const Edit &e) {
  switch (e.kind) {
  case INSERT:
    p.focusedindex = (uint16_t)e.a;
    p.insertstring(DzSlice::fromcstr(e.text));
    m.insert((size_t)e.a, e.text);
    break;
  case DELETE:
    p.deletestring((uint16_t)e.a, (uint16_t)e.b);
    m.erase((size_t)e.a, (size_t)e.b);
    break;
  case REPLACE:
    p.deletestring((uint16_t)e.a, (uint16_t)e.b);
    m.erase((size_t)e.a, (size_t)e.b);
    p.focusedindex = (uint16_t)e.a;
    p.insertstring(DzSlice::fromcstr(e.text));
    m.insert((size_t)e.a, e.text);
    break;
  case STYLE:
    p.setatts((uint16_t)e.a, (uint16_t)e.b, P_RUN_TEXTSTYLE, nullptr, 0,
              (uint16_t)e.value, nullptr, nullptr, 0);
    for (int i = e.a; i < e.b; i++) {
      m.atts[(size_t)i].font = true;
      m.atts[(size_t)i].style = (uint16_t)e.value;
    }
    break;
  case COLOUR:
    p.setatts((uint16_t)e.a, (uint16_t)e.b, P_RUN_FORECOLOR, nullptr, 0, 0,
              e.value < 0 ? nullptr : &palette[e.value], nullptr, 0);
    for (int i = e.a; i < e.b; i++)
      m.atts[(size_t)i].colour = e.value;
    break;
  case NOFONT:
    p.setatts((uint16_t)e.a, (uint16_t)e.b, P_RUN_TEXTFONT, "", 0, 0, nullptr,
              nullptr, 0);
    for (int i = e.a; i < e.b; i++)
      m.atts[(size_t)i] = Att{false, 0x55, m.atts[(size_t)i].colour};
    break;
  }
}

// The runs cover the text in order; each character's run has the model's
// attributes; merged, there are as many runs as the model has stretches.
void check(DzParagraph &p, const Model &m, const std::string &what) {
  SCOPED_TRACE(what);
  ASSERT_EQ(std::string(p.gettext(), p.gettextsize()), m.text);
  DzBlock *b = p.blocks();
  ASSERT_EQ(b->index, 0);
  do {
    if (b->next() != p.blocks()) {
      ASSERT_EQ(b->next()->index, b->end());
    }
    for (uint16_t i = b->index; i < b->end(); i++)
      ASSERT_TRUE(attof(b) == m.atts[i]) << "character " << i;
    b = b->next();
  } while (b != p.blocks());
  ASSERT_EQ(p.blocks()->prev()->end(), m.text.size());
  p.mergeblocks();
  p.removeemptyblocks();
  size_t runs = 0;
  b = p.blocks();
  do {
    runs++;
    b = b->next();
  } while (b != p.blocks());
  EXPECT_EQ(runs, m.stretches());
}

TEST(Paragraph, EditsAcrossRunBoundariesFollowThePlainModel) {
  DzTestField field;
  DzParagraph p(&field);
  Model m;
  const Edit table[] = {
      {INSERT, 0, 0, "the quick brown fox", 0},
      {STYLE, 4, 9, nullptr, 0x57},  // quick bold
      {COLOUR, 10, 15, nullptr, 0},  // brown red
      {INSERT, 9, 0, "est", 0},      // typing at a boundary goes on bold
      {INSERT, 0, 0, ">", 0},        // at 0: the first run's style
      {DELETE, 3, 14, nullptr, 0},   // from inside one run into another
      {STYLE, 0, 3, nullptr, 0x157},
      {COLOUR, 2, 8, nullptr, 2},
      {REPLACE, 1, 6, "JUMPS", 0},   // across three runs
      {COLOUR, 0, 4, nullptr, -1},   // colour off again
      {STYLE, 0, 4, nullptr, 0x57},  // now like its neighbour: merges
      {NOFONT, 2, 6, nullptr, 0},
      {DELETE, 0, 2, nullptr, 0},
      {DELETE, 0, 3, nullptr, 0},
      {REPLACE, 0, 5, "over", 0},
  };
  for (const Edit &e : table) {
    apply(p, m, e);
    check(p, m, "edit " + std::to_string(&e - table));
  }
  // Deleting everything keeps one run, with the last character's style.
  apply(p, m, Edit{DELETE, 0, (int)m.text.size(), nullptr, 0});
  apply(p, m, Edit{INSERT, 0, 0, "again", 0});
  check(p, m, "emptied and typed into");
}

TEST(Paragraph, RandomEditsFollowThePlainModel) {
  DzTestField field;
  DzParagraph p(&field);
  Model m;
  std::mt19937 rng(40);
  for (int step = 0; step < 3000; step++) {
    Edit e;
    if (!randomedit(rng, (int)m.text.size(), 250, e))
      continue;
    apply(p, m, e);
    check(p, m, "step " + std::to_string(step));
    if (testing::Test::HasFatalFailure() || testing::Test::HasFailure())
      return;
  }
}

// Runs one edit styles alike share one record, and each stays its own:
// paragraphs styled whole by one edit now and then (their plain runs
// sharing a record), edited at random in between, each follow their own
// model, and the plain runs of one shared pass hold one record.
TEST(Paragraph, SharedRecordsStayEachRunsOwn) {
  DzTestField field;
  const int count = 4;
  std::vector<std::unique_ptr<DzParagraph>> ps;
  std::vector<Model> ms(count);
  for (int i = 0; i < count; i++)
    ps.emplace_back(new DzParagraph(&field));
  std::mt19937 rng(41);
  auto pick = [&](int n) { return n <= 0 ? 0 : (int)(rng() % (uint32_t)n); };
  const int styles[] = {0x55, 0x57, 0x155, 0x1057, 0x2055};
  for (int i = 0; i < count; i++) {
    Edit e{INSERT, 0, 0, "some words", 0};
    apply(*ps[i], ms[i], e);
  }
  for (int step = 0; step < 2000; step++) {
    if (step % 50 == 0) {
      // every paragraph styled whole by one edit
      DzRunShare share;
      int style = styles[pick(5)];
      const DzBlockAtts *first = nullptr;
      for (int i = 0; i < count; i++) {
        Model &m = ms[i];
        if (m.text.empty())
          continue;  // the model keeps no style for an empty range
        bool plain = !m.atts.empty() && !m.atts[0].font && m.atts[0].colour < 0;
        for (const Att &a : m.atts)
          plain = plain && a == m.atts[0];
        ps[i]->setatts(0, (uint16_t)m.text.size(), P_RUN_TEXTSTYLE, nullptr, 0,
                       (uint16_t)style, nullptr, nullptr, 0, &share);
        for (Att &a : m.atts)
          a = Att{true, (uint16_t)style, a.colour};
        if (plain) {
          if (first == nullptr)
            first = &*ps[i]->blocks()->atts;
          EXPECT_EQ(&*ps[i]->blocks()->atts, first) << "step " << step;
        }
        check(*ps[i], m, "shared pass " + std::to_string(step));
      }
      continue;
    }
    int i = pick(count);
    Model &m = ms[i];
    Edit e;
    if (!randomedit(rng, (int)m.text.size(), 120, e))
      continue;
    apply(*ps[i], m, e);
    for (int j = 0; j < count; j++)
      check(*ps[j], ms[j],
            "step " + std::to_string(step) + " p" + std::to_string(j));
    if (testing::Test::HasFatalFailure() || testing::Test::HasFailure())
      return;
  }
}

// The text of every paragraph of a ring, one per line.
std::string ringtext(DzParagraph *first) {
  std::string s;
  DzParagraph *p = first;
  do {
    s += std::string(p->gettext(), p->gettextsize()) + "|";
    p = p->next();
  } while (p != first);
  return s;
}

void deletering(DzParagraph *first) {
  while (first->next() != first)
    delete first->next();
  delete first;
}

DzParagraph *make(DzTestField &f, const char *text) {
  DzParagraph *p = new DzParagraph(&f);
  p->insertstring(DzSlice::fromcstr(text));
  return p;
}

// Loads the paragraph from a record's bytes as a file of that version
// would hold them.
void loadbytes(DzParagraph &p, const std::string &rec, const char *version) {
  DzStream *s = sys_openmemory(DzSlice(rec.data(), (uint32_t)rec.size()));
  p.load(s, version);
  sys_close(&s);
}

uint16_t runcount(DzParagraph *p) {
  uint16_t n = 0;
  DzBlock *b = p->blocks();
  do {
    n++;
    b = b->next();
  } while (b != p->blocks());
  return n;
}

TEST(Paragraph, LineFeedsStartParagraphs) {
  DzTestField f;
  DzParagraph *p = make(f, "abcd");
  p->focusedindex = 2;
  EXPECT_TRUE(p->insertstring(DzSlice::fromcstr("x\ny")));
  EXPECT_EQ(ringtext(p), "abx|ycd|");
  EXPECT_EQ(p->focusedindex, 0);
  EXPECT_EQ(p->startindex, 0xffff);
  EXPECT_EQ(p->next()->focusedindex, 1);
  EXPECT_EQ(p->next()->startindex, 1);
  // Several at once, and one at the very end.
  p->focusedindex = 3;
  EXPECT_TRUE(p->insertstring(DzSlice::fromcstr("1\n2\n\n3\n")));
  EXPECT_EQ(ringtext(p), "abx1|2||3||ycd|");
  deletering(p);
}

TEST(Paragraph, RunRingEdgeCases) {
  DzTestField f;
  // Bold "ab" and plain "cd": typing at 2 and at 0 extends the bold run.
  DzParagraph *p = make(f, "abcd");
  p->setatts(0, 2, P_RUN_TEXTSTYLE, nullptr, 0, 0x57, nullptr, nullptr, 0);
  p->focusedindex = 2;
  p->insertstring(DzSlice::fromcstr("X"));
  p->focusedindex = 0;
  p->insertstring(DzSlice::fromcstr("Y"));
  EXPECT_EQ(p->blocks()->size, 4);  // YabX
  EXPECT_EQ(runcount(p), 2);
  // deletestring past the end changes nothing.
  p->deletestring(2, 10);
  EXPECT_EQ(p->gettextsize(), 6);
  // Deleting from inside the first run to inside the third removes the
  // second; a caret after the range moves down by its length.
  p->setatts(4, 5, P_RUN_FORECOLOR, nullptr, 0, 0, &palette[0], nullptr, 0);
  ASSERT_EQ(runcount(p), 3);  // YabX, c, d
  p->focusedindex = 6;
  p->deletestring(2, 5);
  EXPECT_EQ(std::string(p->gettext(), p->gettextsize()), "Yad");
  EXPECT_EQ(runcount(p), 2);
  EXPECT_EQ(p->focusedindex, 3);
  delete p;

  // removeemptyblocks on sizes (0, 3, 0) removes only the first run.
  p = make(f, "abc");
  DzBlock *a = new DzBlock(p), *c = new DzBlock(p);
  a->prependto(p->blocks());
  c->index = 3;
  c->appendto(p->blocks());
  EXPECT_TRUE(p->removeemptyblocks());
  EXPECT_EQ(runcount(p), 2);
  EXPECT_EQ(p->blocks()->size, 3);
  delete p;

  // copystring keeps the runs of the range; splitoff at the end gives none.
  p = make(f, "abcd");
  p->setatts(1, 2, P_RUN_TEXTSTYLE, nullptr, 0, 0x57, nullptr, nullptr, 0);
  DzParagraph *copy = p->copystring(1, 3);
  EXPECT_EQ(std::string(copy->gettext(), copy->gettextsize()), "bc");
  EXPECT_EQ(runcount(copy), 2);
  EXPECT_EQ(copy->blocks()->size, 1);
  EXPECT_TRUE(copy->blocks()->flags & BF_FONT);
  EXPECT_EQ(copy->next(), copy);  // detached
  delete copy;
  copy = p->copystring(0, 4);
  EXPECT_EQ(std::string(copy->gettext(), copy->gettextsize()), "abcd");
  delete copy;
  p->focusedindex = 4;
  EXPECT_EQ(p->splitoff(), nullptr);
  EXPECT_EQ(p->next(), p);
  delete p;

  // Runs that differ only in link text merge; image runs never do.
  p = make(f, "abcd");
  p->setatts(0, 2, P_RUN_LINKTEXT, "one", 0, 0, nullptr, nullptr, 0);
  p->setatts(2, 4, P_RUN_LINKTEXT, "two", 0, 0, nullptr, nullptr, 0);
  p->mergeblocks();
  EXPECT_EQ(runcount(p), 1);
  EXPECT_STREQ(p->blocks()->getlinktext(), "one");
  p->setatts(1, 2, P_RUN_IMAGESOURCE, "pic", 0, 0, nullptr, nullptr, 0);
  p->mergeblocks();
  EXPECT_GE(runcount(p), 3);
  // Typing right after the image goes into a run of its own; the image
  // keeps its one byte.
  p->focusedindex = 2;
  p->insertstring(DzSlice::fromcstr("zz"));
  DzBlock *image = p->indextoblock(1);
  EXPECT_TRUE(image->flags & BF_IMAGE);
  EXPECT_EQ(image->size, 1);
  EXPECT_FALSE(p->indextoblock(2)->flags & BF_IMAGE);
  delete p;

  // Joining two paragraphs that would pass the limit keeps the break.
  std::string big(40000, 'x');
  p = make(f, big.c_str());
  DzParagraph *q = make(f, big.c_str());
  p->insertafter(q);
  EXPECT_FALSE(p->join());
  EXPECT_EQ(p->next(), q);
  q->deletestring(0, 39990);
  EXPECT_TRUE(p->join());
  EXPECT_EQ(p->gettextsize(), 40010);
  EXPECT_EQ(p->next(), p);
  delete p;
}

// One long insert without line feeds stops at the paragraph's limit; with
// line feeds every line becomes a paragraph of its own.
// A closed paragraph's text set plain keeps its one run as bits; the run
// made again spans the text as it is then, with its tab bit, through the
// edits that change the text's size.
TEST(Paragraph, AKeptRunIsMadeAsItWouldHaveBeen) {
  DzTestField f;
  DzParagraph *p = new DzParagraph(&f);
  p->settext("one\ttwo", 7);
  EXPECT_TRUE(p->hasruns());
  EXPECT_FALSE(p->mixedruns());
  EXPECT_NE(p->keptrun, 0);
  EXPECT_EQ(p->gettextsize(), 7);
  EXPECT_EQ(p->gettextlength(), 7);
  EXPECT_EQ(p->chartoindex(9), 7);
  EXPECT_EQ(p->indextochar(4), 4);
  EXPECT_FALSE(p->hasatts());
  EXPECT_NE(p->keptrun, 0);  // none of these made the run
  DzBlock *b = p->blocks();
  EXPECT_EQ(p->keptrun, 0);
  EXPECT_EQ(b->next(), b);
  EXPECT_EQ(b->parent, p);
  EXPECT_EQ(b->index, 0);
  EXPECT_EQ(b->size, 7);
  EXPECT_EQ(b->flags, (uint32_t)BF_HASTAB);
  EXPECT_EQ(b->opened, 0);
  // joined: both kept, the runs made before the text grows
  DzParagraph *ring = nullptr;
  p->appendto(ring);
  DzParagraph *q = new DzParagraph(&f);
  q->settext("abc", 3);
  q->appendto(ring);
  p->settext("xy", 2);
  ASSERT_NE(p->keptrun, 0);
  ASSERT_NE(q->keptrun, 0);
  ASSERT_TRUE(p->join());
  EXPECT_EQ(p->next(), p);
  EXPECT_EQ(p->gettextsize(), 5);
  b = p->blocks();
  EXPECT_EQ(b->index, 0);
  EXPECT_EQ(b->end(), 2);
  EXPECT_EQ(b->next()->index, 2);
  EXPECT_EQ(b->prev()->end(), 5);
  // a closed copy keeps the bits; cut from it, the part spans its text
  p->settext("abcdef", 6);
  DzParagraph *part = p->copystring(2, 4);
  EXPECT_EQ(part->gettextsize(), 2);
  EXPECT_EQ(part->blocks()->size, 2);
  EXPECT_EQ(part->blocks()->next(), part->blocks());
  delete part;
  // laid out as one line, an open paragraph keeps its run again
  p->open();
  p->flow(f.getfont());
  EXPECT_TRUE(p->single);
  EXPECT_NE(p->keptrun, 0);
  EXPECT_EQ(p->blocks()->opened, 1);
  p->flow(f.getfont());
  EXPECT_NE(p->keptrun, 0);
  // a styled run stays a record
  p->setatts(0, 3, P_RUN_TEXTSTYLE, nullptr, 0, 1, nullptr, nullptr, 0);
  p->flow(f.getfont());
  EXPECT_EQ(p->keptrun, 0);
  EXPECT_TRUE(p->hasatts());
  delete p;
}

// One edit styling many closed plain paragraphs whole gives the runs
// after the first its font record without making them; made, each is the
// run that edit would have made.
TEST(Paragraph, KeptRunsTakeTheEditsSharedRecord) {
  DzTestField f;
  DzParagraph *a = new DzParagraph(&f), *b = new DzParagraph(&f);
  a->settext("first", 5);
  b->settext("second", 6);
  DzRunShare share;
  a->setatts(0, 5, P_RUN_TEXTSTYLE, nullptr, 0, 0x57, nullptr, nullptr, 0,
             &share);
  ASSERT_TRUE(share.have);
  EXPECT_EQ(a->keptrun, 0);
  b->setatts(0, 6, P_RUN_TEXTSTYLE, nullptr, 0, 0x57, nullptr, nullptr, 0,
             &share);
  EXPECT_EQ(b->keptrun, PR_KEPT | PR_FONT);
  EXPECT_TRUE(b->hasatts());
  EXPECT_FALSE(b->mixedruns());
  EXPECT_EQ(b->gettextlength(), 6);
  // a copy holds a copy of the record, as a copied run does
  DzParagraph *c = new DzParagraph(*b);
  DzBlock *rb = b->blocks(), *ra = a->blocks();
  EXPECT_EQ(rb->next(), rb);
  EXPECT_EQ(rb->flags & BF_FONT, (uint32_t)BF_FONT);
  EXPECT_EQ(&*rb->atts, &*ra->atts);  // one record
  EXPECT_EQ(rb->atts->refs, 3u);      // a's, b's and the edit's
  EXPECT_EQ(rb->atts->fontstyle, 0x57);
  EXPECT_EQ(rb->size, 6);
  EXPECT_EQ(rb->font, ra->font);
  EXPECT_TRUE(rb->sameatts(ra));
  DzBlock *rc = c->blocks();
  EXPECT_NE(&*rc->atts, &*ra->atts);
  EXPECT_TRUE(rc->sameatts(ra));
  delete c;
  // part of a paragraph, or a paragraph without the edit's record, is
  // styled run by run
  DzParagraph *d = new DzParagraph(&f);
  d->settext("third", 5);
  d->setatts(0, 2, P_RUN_TEXTSTYLE, nullptr, 0, 0x57, nullptr, nullptr, 0,
             &share);
  EXPECT_EQ(d->keptrun, 0);
  d->settext("fourth", 6);
  d->setatts(0, 6, P_RUN_TEXTSTYLE, nullptr, 0, 0x57, nullptr, nullptr, 0);
  EXPECT_EQ(d->keptrun, 0);
  delete d;
  // laid out, a kept run is measured in its font without a record made,
  // and one laid out as a record is kept again
  DzParagraph *e = new DzParagraph(&f);
  e->settext("first", 5);
  e->setatts(0, 5, P_RUN_TEXTSTYLE, nullptr, 0, 0x57, nullptr, nullptr, 0,
             &share);
  ASSERT_EQ(e->keptrun, PR_KEPT | PR_FONT);
  a->open();
  a->flow(f.getfont());
  EXPECT_EQ(a->keptrun, PR_KEPT | PR_FONT);
  e->open();
  for (int round = 0; round < 2; round++) {
    e->flow(f.getfont());
    EXPECT_EQ(e->keptrun, PR_KEPT | PR_FONT);
    EXPECT_EQ(e->getwidth(), a->getwidth());
    EXPECT_EQ(e->getheight(0), a->getheight(0));
  }
  DzParagraph plain(&f);
  plain.settext("first", 5);
  plain.open();
  plain.flow(f.getfont());
  EXPECT_NE(plain.getwidth(), e->getwidth());  // bold is wider
  EXPECT_EQ(e->blocks()->atts->fontstyle, 0x57);
  delete e;
  delete a;
  delete b;
}

TEST(Paragraph, LongInsertsStayWithinTheLimit) {
  DzTestField f;
  DzParagraph *p = make(f, "ab");
  // a line too long for one paragraph goes on in the next one, whole
  std::string long1(70000, 'y');
  p->focusedindex = 1;
  uint32_t breaks = 0;
  EXPECT_TRUE(
      p->insertstring(DzSlice(long1.data(), (uint32_t)long1.size()), &breaks));
  EXPECT_EQ(breaks, 1u);
  EXPECT_EQ(p->gettextsize(), DZ_PARAGRAPH_INSERTMAX);
  EXPECT_EQ(p->gettext()[0], 'a');
  DzParagraph *q = p->next();
  EXPECT_EQ(q->gettextsize(), 70002 - DZ_PARAGRAPH_INSERTMAX);
  EXPECT_EQ(q->gettext()[q->gettextsize() - 1], 'b');
  EXPECT_EQ(q->focusedindex, q->gettextsize() - 1);
  EXPECT_EQ(q->next(), p);
  deletering(p);
  // a full paragraph: the text after the caret goes on in a paragraph of
  // its own when the last piece leaves no room for it
  std::string full(DZ_PARAGRAPH_INSERTMAX, 'z');
  p = make(f, full.c_str());
  p->focusedindex = 100;
  EXPECT_TRUE(
      p->insertstring(DzSlice(long1.data(), (uint32_t)long1.size()), &breaks));
  EXPECT_EQ(breaks, 2u);
  uint32_t total = 0, count = 0;
  q = p;
  do {
    EXPECT_LE(q->gettextsize(), DZ_PARAGRAPH_INSERTMAX);
    total += q->gettextsize();
    count++;
    q = q->next();
  } while (q != p);
  EXPECT_EQ(total, 70000u + DZ_PARAGRAPH_INSERTMAX);
  EXPECT_EQ(count, 3u);
  EXPECT_EQ(p->gettextsize(), DZ_PARAGRAPH_INSERTMAX);
  EXPECT_EQ(p->next()->gettextsize(), 70000 - (DZ_PARAGRAPH_INSERTMAX - 100));
  EXPECT_EQ(p->prev()->gettextsize(), DZ_PARAGRAPH_INSERTMAX - 100);
  EXPECT_EQ(p->prev()->focusedindex, 0);
  deletering(p);
  p = make(f, "ab");
  std::string lines = std::string(40000, 'u') + "\n" + std::string(40000, 'v');
  p->focusedindex = 1;
  EXPECT_TRUE(p->insertstring(DzSlice(lines.data(), (uint32_t)lines.size())));
  EXPECT_EQ(p->gettextsize(), 40001);
  EXPECT_EQ(p->next()->gettextsize(), 40001);
  EXPECT_EQ(p->next()->gettext()[40000], 'b');
  deletering(p);
}

// A paragraph of one-byte text with a two-byte run in the middle: "ab",
// then e-acute and el (UTF-16), then "cd".
TEST(Paragraph, OneByteAndTwoByteRunsInOneParagraph) {
  DzTestField f;
  DzParagraph p(&f);
  const char bytes[] = {'a', 'b', '\xe9', 0, '\x3b', 4, 'c', 'd'};
  p.settext(bytes, sizeof bytes);
  p.open();
  p.setatts(2, 6, P_RUN_TEXTFONT, "DejaVu Sans,Unicode", 0, 0, nullptr, nullptr,
            0);
  ASSERT_EQ(runcount(&p), 3);
  DzBlock *wide = p.indextoblock(2);
  EXPECT_TRUE(wide->flags & BF_UNICODE);
  EXPECT_EQ(wide->getcharkind(nullptr), 1);
  EXPECT_EQ(p.gettextlength(), 6);
  EXPECT_EQ(p.chartoindex(3), 4);
  EXPECT_EQ(p.chartoindex(5), 7);
  EXPECT_EQ(p.indextochar(6), 4);
  EXPECT_EQ(p.nextchar(2), 4);
  EXPECT_EQ(p.prevchar(6), 4);
  EXPECT_EQ(p.prevchar(2), 1);
  EXPECT_EQ(wide->alignindex(5), 4);
  char out[32];
  ASSERT_EQ(p.copytext(out, true), 12u);
  const uint16_t want16[] = {'a', 'b', 0xe9, 0x43b, 'c', 'd'};
  EXPECT_EQ(memcmp(out, want16, 12), 0);
  ASSERT_EQ(p.copytext(out, false), 6u);
  EXPECT_EQ(std::string(out, 6), "ab\x8e?cd");
  // Typing between the two wide characters goes into the wide run.
  p.focusedindex = 4;
  const char a16[] = {'A', 0};
  p.insertstring(DzSlice(a16, 2));
  EXPECT_EQ(p.gettextlength(), 7);
  EXPECT_EQ(p.indextoblock(4)->size, 6);
  // Deleting the character before the caret takes both of its bytes.
  DzParagraph *gone = nullptr;
  EXPECT_EQ(p.deletefocus(KA_DELETE_CHAR_BACK, gone), 0);
  EXPECT_EQ(gone->gettextsize(), 2);
  delete gone;
  EXPECT_EQ(p.focusedindex, 4);
  EXPECT_EQ(p.gettextlength(), 6);
  // A wide space is white space; a wide comma is punctuation.
  const char sp16[] = {' ', 0, ',', 0};
  p.insertstring(DzSlice(sp16, 4));
  EXPECT_TRUE(p.isspaceat(4));
  EXPECT_TRUE(p.ispunctat(6));
  // The record keeps the wide run; loading it gives the same text.
  DzBlock *w = p.indextoblock(2);
  EXPECT_EQ(w->size, 8);
  p.close();
}

// ---- Records ----------------------------------------------------------------

// A stream that writes into memory: a temporary file read back whole.
struct Recorder {
  FILE *file = tmpfile();
  DzStream *stream = sys_openfile(file);
  ~Recorder() { sys_close(&stream); }
  std::string bytes() {
    fflush(file);
    std::string s;
    rewind(file);
    int c;
    while ((c = fgetc(file)) != EOF)
      s += (char)c;
    return s;
  }
};

TEST(ParagraphRecord, BytesBothWays) {
  DzTestField f;
  {
    Recorder r;
    DzParagraph empty(&f);
    ASSERT_EQ(empty.save(r.stream), 0);
    EXPECT_EQ(r.bytes(), std::string("\x0c\x00\x00", 3));
  }
  {
    Recorder r;
    DzParagraph *p = make(f, "abc");
    ASSERT_EQ(p->save(r.stream), 0);
    EXPECT_EQ(r.bytes(), std::string("\x0c\x00\x04"
                                     "abc\x00",
                                     7));
    delete p;
  }
  // Loaded from a 2.7 file the NUL is not text; from a later one it is.
  std::string rec("\x00\x04"
                  "abc\x00\x0e",
                  7);
  for (auto [version, size] : {std::pair<const char *, int>{"2.7", 3},
                               std::pair<const char *, int>{"2.9", 4}}) {
    DzStream *s = sys_openmemory(DzSlice(rec.data(), (uint32_t)rec.size()));
    DzParagraph p(&f);
    EXPECT_EQ(p.load(s, version), 0);
    EXPECT_EQ(p.gettextsize(), size) << version;
    uint8_t next = 0;
    EXPECT_EQ(io_read_uint8(next, s), 0);
    EXPECT_EQ(next, 14);  // the foreign tag was put back
    sys_close(&s);
  }
  // A run with only the two-byte bit writes 9 bytes; a visited link is
  // written unvisited.
  {
    Recorder r;
    DzBlock b;
    b.flags = BF_UNICODE;
    b.index = 2;
    b.size = 4;
    ASSERT_EQ(b.save(r.stream), 0);
    EXPECT_EQ(r.bytes(),
              std::string("\x0d\x20\x00\x00\x00\x00\x02\x00\x04", 9));
  }
  {
    Recorder r;
    DzParagraph *p = make(f, "link here");
    p->setatts(0, 4, P_RUN_LINKTEXT, "target", 0, 0, nullptr, nullptr, 0);
    p->setatts(0, 4, P_RUN_TEXTSTYLE, nullptr, 0, 0x4055, nullptr, nullptr, 0);
    p->setatts(5, 9, P_RUN_BACKCOLOR, nullptr, 0, 0, &palette[1], "green", 0);
    p->blocks()->flags |= BF_VISITED;
    ASSERT_EQ(p->save(r.stream), 0);
    std::string bytes = r.bytes();
    DzStream *s = sys_openmemory(
        DzSlice(bytes.data() + 1, (uint32_t)bytes.size() - 1));
    DzParagraph q(&f);
    ASSERT_EQ(q.load(s, "2.7"), IO_EOF);  // the stream ends after the runs
    sys_close(&s);
    EXPECT_EQ(std::string(q.gettext(), q.gettextsize()), "link here");
    ASSERT_EQ(runcount(&q), 3);
    EXPECT_STREQ(q.blocks()->getlinktext(), "target");
    EXPECT_FALSE(q.blocks()->flags & BF_VISITED);
    EXPECT_EQ(q.blocks()->atts->fontindex, p->blocks()->atts->fontindex);
    DzColor c;
    ASSERT_TRUE(q.indextoblock(6)->getbackcolor(c));
    EXPECT_EQ(c.green, palette[1].green);
    EXPECT_EQ(q.indextoblock(6)->atts->backcolorname, "green");
    delete p;
  }
}

// Run records that do not fit the text are dropped; the text stays.
TEST(ParagraphRecord, RunsOutsideTheTextAreDropped) {
  DzTestField f;
  const std::string cases[] = {
      // a run past the end of the text
      std::string("\x00\x04"
                  "abc\x00"
                  "\x0d\x00\x00\x00\x00\x00\x00\x00\x09",
                  15),
      // a gap between runs
      std::string("\x00\x04"
                  "abc\x00"
                  "\x0d\x00\x00\x00\x00\x00\x00\x00\x01"
                  "\x0d\x00\x00\x00\x00\x00\x02\x00\x01",
                  24),
      // a two-byte run of an odd size
      std::string("\x00\x04"
                  "abc\x00"
                  "\x0d\x20\x00\x00\x00\x00\x00\x00\x03",
                  15),
  };
  for (const std::string &rec : cases) {
    DzParagraph p(&f);
    loadbytes(p, rec, "2.7");
    EXPECT_EQ(std::string(p.gettext(), p.gettextsize()), "abc");
    EXPECT_EQ(runcount(&p), 1);
    EXPECT_EQ(p.blocks()->size, 3);
    EXPECT_FALSE(p.blocks()->flags & BF_UNICODE);
  }
  // An empty text with its run reads back without a buffer; copied out,
  // laid out and kept, it is still empty.
  {
    std::string empty("\x00\x00"
                      "\x0d\x00\x00\x00\x00\x00\x00\x00\x00",
                      11);
    DzParagraph p(&f);
    loadbytes(p, empty, "2.7");
    p.open();
    p.flow(f.getfont());
    char out[4];
    EXPECT_EQ(p.copytext(out, false), 0u);
    EXPECT_EQ(p.copytext(out, true), 0u);
    EXPECT_EQ(p.gettextsize(), 0);
  }
  // A run record from before 2.0 with a background colour always has a
  // name; an empty one leaves no name bit.
  std::string old("\x00\x02"
                  "a\x00"
                  "\x0d\x00\x02\x00\x00\x00\x01\x00\x02\x00\x03\x00\x00"
                  "\x00\x00\x00\x01",
                  21);
  DzParagraph p(&f);
  loadbytes(p, old, "1.9");
  ASSERT_TRUE(p.blocks()->flags & BF_BACKCOLOR);
  EXPECT_FALSE(p.blocks()->flags & BF_BACKCOLORNAME);
}

}  // namespace
