// Chunk expressions on text: reading ranges, putting into, before and
// after them, deleting them, counting units and parse errors, positions
// remembered between runs of one chunk; the URL file schemes and the
// UTF-8 / UTF-16 conversions.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "exprtestenv.h"
#include "interpreter/charsets.h"
#include "interpreter/chunk.h"
#include "interpreter/keywords.h"
#include "interpreter/urls.h"

namespace {

// A std::string and not a literal, so that expressions such as "a" + LF concatenate.
const std::string LF = "\n";
const std::string Q = "\"";

// Parses text as a destination chunk in the fake handler and runs op on it.
class ChunkTest : public ::testing::Test {
protected:
  ExprTestEnv env;

  // The text and the scanner are kept in members so that they outlive this call. The next call
  // replaces both, so a chunk from here is used only until then; ChunkNode serves where several
  // must live together.
  std::unique_ptr<DzChunk> dest(const std::string &text) {
    source = text;
    scanner = std::make_unique<DzScanner>(nullptr, nullptr, source.c_str());
    // The address of a string cast to a handler: it is not null, but reading through it as a
    // DzHandler would be undefined.
    scanner->sethandler(reinterpret_cast<DzHandler *>(&source));
    auto c = std::make_unique<DzChunk>(true);
    if (c->parse(*scanner, false) != PS_NORMAL)
      return nullptr;
    return c;
  }
  // put value prep chunk; the variable v's text afterwards.
  std::string put(const std::string &v, const std::string &value, uint16_t prep,
                  const std::string &chunk) {
    // Sets v afresh, so one row's result cannot affect the next; the chunk texts name v
    // themselves.
    env.setvar("v", v);
    auto c = dest(chunk);
    // The two error texts differ, so a failing row shows whether parsing or running went wrong.
    if (!c)
      return "<parse error>";
    DzValueHolder ep;
    ep.setstring(DzSlice(value.data(), (uint32_t)value.size()));
    if (!c->set(ep, prep))
      return "<exec error>";
    return vartext("v");
  }
  std::string del(const std::string &v, const std::string &chunk) {
    env.setvar("v", v);
    auto c = dest(chunk);
    if (!c)
      return "<parse error>";
    DzValueHolder ep;
    if (!c->del(ep))
      return "<exec error>";
    return vartext("v");
  }
  std::string vartext(const std::string &name) {
    DzValueHolder h;
    env.var(name).fetch(h, false);
    return ExprTestEnv::astext(h);
  }

  // Declared before the scanner and so destroyed after it, since the scanner is given a pointer
  // into this text.
  std::string source;
  std::unique_ptr<DzScanner> scanner;
};

TEST_F(ChunkTest, ReadsRanges) {
  env.setvar("t", "a,b,c");
  // The quotes make "two three" a single word, which leaves four as word 3. A word keeps its
  // quotes, a token loses them.
  env.setvar("q", "one " + Q + "two three" + Q + " four");
  env.setvar("n", "l1" + LF + "l2" + LF + "l3" + LF + "x,y z w,v");
  env.setvar("fv", "1,2,3,4,5");
  // Ranges are cut to the text: "char -10 to 2" of abc starts at the first character and gives ab.
  // A range that ends before it starts is empty, and so is an item, line or character past the
  // end, but token 7 of "a b" gives the last token.
  struct Row {
    const char *expr, *value;
  } rows[] = {
      {"item -1 of t", "c"},
      {"item 0 of t", ""},
      {"item 2 to -1 of t", "b,c"},
      {"char 2 to -2 of \"abcd\"", "bc"},
      {"char 10 of \"abc\"", ""},
      {"char -10 to 2 of \"abc\"", "ab"},
      {"word 2 of q", "\"two three\""},
      {"word 3 of q", "four"},
      {"word 2 of item 2 of line 4 of n", "z"},
      {"line 4 of n", "x,y z w,v"},
      {"line 3 to 2 of n", ""},
      {"line 9 of n", ""},
      {"middle item of fv", "3"},
      {"the last item of fv", "5"},
      {"the third item of fv", "3"},
      {"first char of last word of q", "f"},
      {"token 2 to 4 of \"a + (b * c)\"", "+ (b"},
      {"token 2 of q", "two three"},
      {"token 7 of \"a b\"", "b"},
      {"item 2 of \"a,,c\"", ""},
      {"word 1 of \"   \"", ""},
  };
  for (const Row &r : rows)
    EXPECT_EQ(env.eval(r.expr), r.value) << r.expr;
}

TEST_F(ChunkTest, AnyPicksAnExistingUnit) {
  env.setvar("fv", "a,b,c,d,e");
  for (int i = 0; i < 20; i++) {
    std::string got = env.eval("any item of fv");
    // One character rules out both an empty result and one that took a comma along. Twenty draws
    // show that the pick stays in range, not that it is even.
    ASSERT_EQ(got.size(), 1u);
    EXPECT_NE(std::string("abcde").find(got), std::string::npos);
  }
}

TEST_F(ChunkTest, PutsIntoBeforeAndAfter) {
  struct Row {
    const char *v, *value;
    uint16_t prep;
    const char *chunk;
    std::string want;
  } rows[] = {
      {"a", "x", PR_INTO, "line 3 of v", "a" + LF + LF + "x"},
      {"a\n", "x", PR_INTO, "line 3 of v", "a" + LF + LF + "x"},
      {"a\n", "x", PR_INTO, "line 2 of v", "a" + LF + "x"},
      {"", "x", PR_INTO, "line 2 of v", LF + "x"},
      {"a", "x", PR_INTO, "item 3 of v", "a,,x"},
      {"a\nb", "x", PR_INTO, "item 2 of line 1 of v", "a,x" + LF + "b"},
      {"abcd", "XY", PR_INTO, "char 1 to 2 of v", "XYcd"},
      {"abcd", "XYZ", PR_INTO, "char 1 to 2 of v", "XYZcd"},
      {"a b c", "<", PR_BEFORE, "word 2 of v", "a <b c"},
      {"a b c", ">", PR_AFTER, "word 2 of v", "a b> c"},
      {"a,b,c", "X", PR_INTO, "item -1 of v", "a,b,X"},
      {"a;b;c", "X", PR_INTO, "item 2 of v", "a;b;c,X"},  // one item
      {"one", "two", PR_AFTER, "v", "onetwo"},
      {"one", "two", PR_INTO, "v", "two"},
      {"x", "y", PR_INTO, "char 5 of v", "xy"},
  };
  for (const Row &r : rows)
    EXPECT_EQ(put(r.v, r.value, r.prep, r.chunk), r.want) << r.chunk;
}

TEST_F(ChunkTest, PutIntoAVariableThatShares) {
  // The new text comes from the variable being edited.
  env.setvar("v", "ab" + LF + "cd");
  auto c = dest("line 2 of v");
  ASSERT_TRUE(c);
  DzValueHolder ep;
  env.var("v").fetch(ep, false);
  ASSERT_TRUE(c->set(ep, PR_INTO));
  EXPECT_EQ(vartext("v"), "ab" + LF + "ab" + LF + "cd");
}

TEST_F(ChunkTest, Deletes) {
  // A deleted unit takes one delimiter with it: the one after it, or for the last unit the one
  // before it, so that no empty unit is left behind. A line that does not exist deletes nothing,
  // and an item's deletion leaves the line feed of its line in place.
  struct Row {
    const char *v, *chunk;
    std::string want;
  } rows[] = {
      {"a\nb\nc", "line 2 of v", "a" + LF + "c"},
      {"a\nb\nc", "line 3 of v", "a" + LF + "b"},
      {"a\nb\nc", "line 1 of v", "b" + LF + "c"},
      {"a\nb\nc", "line 7 of v", "a" + LF + "b" + LF + "c"},
      {"a b c", "word 2 of v", "a c"},
      {"a b", "word 2 of v", "a"},
      {"a,b,c", "item 2 of v", "a,c"},
      {"a,b,c", "item 3 of v", "a,b"},
      {"abc", "char 2 of v", "ac"},
      {"a,b\nc", "item 2 of line 1 of v", "a" + LF + "c"},
      // an empty word range takes no white space along
      {"a b  ", "word 4 to 3 of v", "a b  "},
      {"a\t ", "word -3 of v", "a\t "},
      {"x,\n ", "word 1 to 0 of item 2 of v", "x,\n "},
      {"a b ", "word 2 of v", "a"},
  };
  for (const Row &r : rows)
    EXPECT_EQ(del(r.v, r.chunk), r.want) << r.v << " / " << r.chunk;
}

// A chunk node kept with its own script text, so that several nodes can
// live at once and be run again and again (as in a loop).
struct ChunkNode {
  // The scanner is given a pointer into this string, so a node has to stay at one address; Pair
  // holds its nodes through unique_ptr, which keeps them in place when the vectors grow.
  std::string text;
  std::unique_ptr<DzScanner> scanner;
  std::unique_ptr<DzChunk> chunk;
  ChunkNode(const std::string &t, bool dest) : text(t) {
    scanner = std::make_unique<DzScanner>(nullptr, nullptr, text.c_str());
    scanner->sethandler(reinterpret_cast<DzHandler *>(&text));
    chunk = std::make_unique<DzChunk>(dest);
    // A text that does not parse leaves chunk null, which users of the node check before running
    // it.
    if (chunk->parse(*scanner, false) != PS_NORMAL)
      chunk.reset();
  }
};

// The same chunk texts over two variables: "v" is only ever changed
// through its own nodes and keeps its nodes' remembered positions; "w" is
// set afresh from v before every step, so its nodes always count from the
// start. Both must agree after every read and every change.
TEST_F(ChunkTest, RememberedPositionsNeverGoStale) {
  // The variables i, j and k are read at each run, so one parsed node is sent to ever different
  // places; -i counts from the end.
  const char *reads[] = {"line i of ",           "item i of ",
                         "item j of line i of ", "word j of line i of ",
                         "line -i of ",          "line i to k of ",
                         "char k of line i of "};
  const char *edits[] = {"line i of ", "item i of ", "item j of line i of ",
                         "char k of ", "line k of "};
  struct Pair {
    std::unique_ptr<ChunkNode> v, w;
  };
  auto pair = [](const std::string &chunk, bool dest) {
    return Pair{std::make_unique<ChunkNode>(chunk + "v", dest),
                std::make_unique<ChunkNode>(chunk + "w", dest)};
  };
  std::vector<Pair> readers, editors;
  for (const char *r : reads)
    readers.push_back(pair(r, false));
  for (const char *e : edits)
    editors.push_back(pair(e, true));
  for (Pair &p : readers)
    ASSERT_TRUE(p.v->chunk && p.w->chunk);
  for (Pair &p : editors)
    ASSERT_TRUE(p.v->chunk && p.w->chunk);

  // A fixed seed, and a generator whose numbers the standard defines, make each run take the same
  // steps, so a failing step number can be reproduced.
  std::mt19937 rng(20240611);
  auto pick = [&](int n) { return (int)(rng() % (uint32_t)n); };
  auto piece = [&]() {
    // Some pieces hold delimiters or nothing at all, so an edit can add units, join them or change
    // only the length.
    static const char *pieces[] = {"x",  "",  "ab,cd", "q\nr",
                                   "\n", ",", "a;b",   "long line with words"};
    return std::string(pieces[pick(8)]);
  };
  std::string start;
  for (int n = 1; n <= 30; n++)
    start += "l" + std::to_string(n) + ",a" + std::to_string(n) + " b c\n";
  env.setvar("v", start);
  int i = 1;
  // the same node runs several times in a row, as in a loop
  int node = 0;
  // Picks a new node about one time in four and otherwise repeats the last. The number is shared
  // by seven readers and five editors, hence the modulo: node 6 used on the editors becomes node
  // 1.
  auto sticky = [&](int n) {
    return pick(4) == 0 ? (node = pick(n)) : node % n;
  };
  for (int step = 0; step < 4000; step++) {
    std::string before = vartext("v");
    // Setting w makes its nodes forget their positions, which turns w into the reference for v.
    env.setvar("w", before);
    // mostly a walk, sometimes a jump, over the lines
    i = pick(5) == 0 ? 1 + pick(40) : i + pick(5) - 2;
    if (i < 1)
      i = 1;
    // Numbers past the last line are possible too, which covers reading nothing and filling up
    // with delimiters.
    env.setvar("i", std::to_string(i));
    env.setvar("j", std::to_string(1 + pick(3)));
    env.setvar("k", std::to_string(1 + pick(60)));
    int op = pick(10);
    // A position counted with one delimiter is wrong for another, so a change of delimiter alone
    // must also make a node count again.
    char delim = pick(8) == 0 ? ';' : ',';
    char line = pick(16) == 0 ? ',' : '\n';
    SCOPED_TRACE("step " + std::to_string(step) + " op " + std::to_string(op));
    if (op < 5) {
      Pair &r = readers[sticky((int)readers.size())];
      DzValueHolder a, b;
      a.itemdelimiter = b.itemdelimiter = delim;
      a.linedelimiter = b.linedelimiter = line;
      bool oka = r.v->chunk->eval(a), okb = r.w->chunk->eval(b);
      // Both may fail, but they must fail together.
      ASSERT_EQ(oka, okb) << r.v->text;
      ASSERT_EQ(ExprTestEnv::astext(a), ExprTestEnv::astext(b)) << r.v->text;
      continue;
    }
    // Of ten operations, five read, three put, one deletes and one changes the variable without a
    // chunk.
    if (op < 8) {
      Pair &e = editors[sticky((int)editors.size())];
      static const uint16_t preps[] = {PR_INTO, PR_BEFORE, PR_AFTER};
      uint16_t prep = preps[pick(3)];
      std::string value = piece();
      DzValueHolder a, b;
      // Only the item delimiter varies for a put; both holders keep the line delimiter they start
      // with.
      a.itemdelimiter = b.itemdelimiter = delim;
      a.setstring(DzSlice(value.data(), (uint32_t)value.size()));
      b.setstring(DzSlice(value.data(), (uint32_t)value.size()));
      bool oka = e.v->chunk->set(a, prep), okb = e.w->chunk->set(b, prep);
      ASSERT_EQ(oka, okb) << e.v->text;
    } else if (op == 8) {
      Pair &e = editors[sticky((int)editors.size())];
      DzValueHolder a, b;
      bool oka = e.v->chunk->del(a), okb = e.w->chunk->del(b);
      ASSERT_EQ(oka, okb) << e.v->text;
    } else {
      // changes made around the chunks
      std::string text = vartext("v");
      switch (pick(5)) {
      case 0: {  // the same length, other bytes: may reuse the buffer
        // Exchanging n and the line feed moves the line ends while the length stays the same, so
        // comparing lengths, or the buffer's address, would not reveal the change.
        for (char &c : text)
          c = c == '\n' ? 'n' : c == 'n' ? '\n' : c;
        env.setvar("v", text);
        break;
      }
      case 1: {
        DzValueHolder h;
        h.setstring(DzSlice("tail\nz", 6));
        // Appends straight to the variable, past any chunk node; 6 is the length of "tail\nz".
        env.var("v").set(h, DzSlice(), false, false, true);
        text += "tail\nz";
        break;
      }
      case 2:
        // The variable now holds a number and has no text until it is asked for.
        env.var("v").setnumber(12.5);
        text = "12.5";
        break;
      case 3:
        env.var("v").clear(pick(2) == 0);
        text = "";
        break;
      default:
        env.setvar("v", start);
        text = start;
        break;
      }
      // Here w gets the text worked out by hand, so the comparison below also checks the change to
      // v itself.
      env.setvar("w", text);
    }
    ASSERT_EQ(vartext("v"), vartext("w"));
  }
}

// Each way of changing a variable, between two reads of one node that
// remembers where it found line 3: the second read sees the new text.
TEST_F(ChunkTest, EveryChangeForgetsThePosition) {
  const std::string before = "a1" + LF + "b2" + LF + "c3" + LF + "d4" + LF;
  // the same length, the delimiters elsewhere
  const std::string same = "a" + LF + "1b" + LF + "2c3" + LF + "d4" + LF;
  auto text = [](const std::string &t) {
    return DzSlice(t.data(), (uint32_t)t.size());
  };
  struct Row {
    const char *name;
    std::function<void(DzVariable &)> change;
    std::string want;  // line 3 afterwards
  } rows[] = {
      {"setstring", [&](DzVariable &v) { v.setstring(text(same)); }, "2c3"},
      {"set",
       [&](DzVariable &v) {
         DzValueHolder h;
         h.setstring(text(same));
         v.set(h, DzSlice(), false, false, false);
       },
       "2c3"},
      {"append",
       [&](DzVariable &v) {
         DzValueHolder h;
         h.setstring(DzSlice(same.data(), 4));
         v.clear(false);
         v.set(h, DzSlice(), false, false, true);
         h.setstring(DzSlice(same.data() + 4, (uint32_t)same.size() - 4));
         v.set(h, DzSlice(), false, false, true);
       },
       "2c3"},
      {"number",
       [&](DzVariable &v) {
         DzValueHolder h;
         // Passes through a number, which has no lines, before the new text arrives.
         h.setnumber(7);
         v.set(h, DzSlice(), false, false, false);
         h.setstring(text(same));
         v.set(h, DzSlice(), false, false, false);
       },
       "2c3"},
      {"clear",
       [&](DzVariable &v) {
         v.clear(false);
         v.setstring(text(same));
       },
       "2c3"},
      {"element",
       [&](DzVariable &v) {
         DzValueHolder h;
         h.setstring(DzSlice("e", 1));
         // Storing an element turns the variable into a table, which setstring then replaces with
         // text.
         v.set(h, DzSlice("k", 1), true, false, false);
         v.setstring(text(same));
       },
       "2c3"},
      {"other node",
       [&](DzVariable &) {
         // a delimiter before line 3 becomes a letter, in place
         ChunkNode edit("char 3 of v", true);
         DzValueHolder h;
         h.setstring(DzSlice("-", 1));
         ASSERT_TRUE(edit.chunk && edit.chunk->set(h, PR_INTO));
       },
       "d4"},
  };
  ChunkNode read("line 3 of v", false);
  ASSERT_TRUE(read.chunk);
  for (const Row &r : rows) {
    env.setvar("v", before);
    DzValueHolder h1;
    // The first read is what makes the node remember a position; without it the second would count
    // from the start and prove nothing.
    ASSERT_TRUE(read.chunk->eval(h1));
    EXPECT_EQ(ExprTestEnv::astext(h1), "c3");
    r.change(env.var("v"));
    DzValueHolder h2;
    ASSERT_TRUE(read.chunk->eval(h2));
    EXPECT_EQ(ExprTestEnv::astext(h2), r.want) << r.name;
  }
}

TEST_F(ChunkTest, Counts) {
  // A delimiter at the end starts no further unit, so "a\n" is one line, but an empty unit between
  // two delimiters counts. A pair of quotes with nothing inside is still a word, and "put 1+2" has
  // the tokens put, 1, + and 2.
  struct Row {
    const char *text;
    int32_t type;
    double n;
  } rows[] = {
      {"", CT_WORD, 0},         {"a\n", CT_LINE, 1},
      {"a\n\nb", CT_LINE, 3},   {"one \"two three\" four", CT_WORD, 3},
      {"\"\" x", CT_WORD, 2},   {"a,b,", CT_ITEM, 2},
      {"put 1+2", CT_TOKEN, 4}, {"abc", CT_CHARACTER, 3},
  };
  for (const Row &r : rows) {
    env.setvar("v", r.text);
    source = "v";
    scanner = std::make_unique<DzScanner>(nullptr, nullptr, source.c_str());
    scanner->sethandler(reinterpret_cast<DzHandler *>(&source));
    // The chunk is just the variable, read and not written; the kind of unit is given to count and
    // not in the text.
    DzChunk c(false);
    ASSERT_EQ(c.parse(*scanner, false), PS_NORMAL);
    DzValueHolder ep;
    ASSERT_TRUE(c.count(r.type, 0, ep));
    EXPECT_EQ(ep.number, r.n) << r.text;
  }
}

TEST_F(ChunkTest, ParseErrors) {
  // A unit has to lie in a larger one: a word within a character, or a line within a line, gives
  // 37. The other rows have a second "to", nothing after "of", and a keyword where a source
  // belongs.
  struct Row {
    const char *text;
    int code;  // first parse error
  } rows[] = {
      {"word 3 of char 1 of v", 37}, {"line 1 of line 2 of v", 37},
      {"line 1 to 2 to 3 of v", 39}, {"line 2 of", 41},
      {"line 2 of into", 38},
  };
  for (const Row &r : rows) {
    // The first code is what is compared, so one left from the row before would be taken for this
    // row's.
    Dzparseerrors.clear();
    source = r.text;
    scanner = std::make_unique<DzScanner>(nullptr, nullptr, source.c_str());
    DzChunk c(false);
    EXPECT_EQ(c.parse(*scanner, false), PS_ERROR) << r.text;
    EXPECT_EQ(ExprTestEnv::firstcode(Dzparseerrors), r.code) << r.text;
  }
  // char 1 of word 3 parses
  EXPECT_EQ(env.eval("char 1 of word 3 of \"a b cd\""), "c");
}

TEST_F(ChunkTest, DestinationNeedsAVariable) {
  // A global setting, so it must be cleared again below: later tests, and the put into the new
  // variable fresh, rely on undeclared names being accepted. EXPECT in between lets a failure
  // still reach that line.
  Dzexplicitvariables = true;
  Dzparseerrors.clear();
  EXPECT_FALSE(dest("line 1 of undeclared"));
  EXPECT_EQ(ExprTestEnv::firstcode(Dzparseerrors), 44);
  Dzexplicitvariables = false;
  // The helper returns the text of v, so the empty string here shows that only fresh was written.
  EXPECT_EQ(put("", "x", PR_INTO, "fresh"), "");  // v untouched
  EXPECT_EQ(vartext("fresh"), "x");
}

// ---- URLs and encodings --------------------------------------------------------

class ChunkUrlTest : public ::testing::Test {
protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X letters, so it needs an array it may change, not a
    // literal.
    char tmpl[] = "/tmp/dzchunkXXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
  }
  void TearDown() override {
    // Removes the whole directory, which includes side files whose names the tests never mention.
    std::string cmd = "rm -rf '" + dir + "'";
    (void)system(cmd.c_str());
  }
  static std::string holdertext(DzValueHolder &h) {
    return ExprTestEnv::astext(h);
  }
  std::string dir;
};

TEST_F(ChunkUrlTest, FileSchemes) {
  std::string crlf = dir + "/crlf.txt";
  {
    // The inner block closes the stream, so the bytes are on file before they are read back.
    std::ofstream f(crlf, std::ios::binary);
    f << "a\r\nb\rc\n";
  }
  DzValueHolder h;
  // The scheme is recognised in capitals too.
  std::string url = "FILE:" + crlf;
  h.setstring(DzSlice(url.data(), (uint32_t)url.size()));
  // Works in place: the holder goes in with the URL and comes out with the contents. CR LF, a lone
  // CR and a lone LF each become one line feed.
  util_get_url(h);
  EXPECT_EQ(holdertext(h), "a\nb\nc\n");

  // binfile writes and reads bytes unchanged, checked with cmp
  std::string bytes;
  // Every byte value, zero included, then line ends that a text write could change.
  for (int i = 0; i < 256; i++)
    bytes += (char)i;
  bytes += "\r\n\r";
  DzValueHolder data, u;
  data.setstring(DzSlice(bytes.data(), (uint32_t)bytes.size()));
  std::string bin = "binfile:" + dir + "/out.bin";
  u.setstring(DzSlice(bin.data(), (uint32_t)bin.size()));
  util_put_url(u, data);
  {
    std::ofstream f(dir + "/ref.bin", std::ios::binary);
    f << bytes;
  }
  // Comparing with a file written by a plain stream keeps matching faults in the URL reader and
  // writer from hiding each other.
  std::string cmp = "cmp -s '" + dir + "/out.bin' '" + dir + "/ref.bin'";
  EXPECT_EQ(system(cmp.c_str()), 0);
  DzValueHolder back;
  back.setstring(DzSlice(bin.data(), (uint32_t)bin.size()));
  util_get_url(back);
  EXPECT_EQ(holdertext(back), bytes);

  // text writes keep line feeds
  std::string txt = "file:" + dir + "/lf.txt";
  DzValueHolder t, tu;
  t.setstring(DzSlice::fromcstr("x\ny\n"));
  tu.setstring(DzSlice(txt.data(), (uint32_t)txt.size()));
  util_put_url(tu, t);
  // Binary mode, so that the stream itself changes no line ends.
  std::ifstream f(dir + "/lf.txt", std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  EXPECT_EQ(ss.str(), "x\ny\n");

  // resource forks round-trip through the sidecar
  std::string res = "resfile:" + dir + "/lf.txt";
  DzValueHolder r, ru;
  // The slice stops at the zero byte, so only the four bytes "fork" are written and expected back.
  r.setstring(DzSlice::fromcstr("fork\0data"));
  ru.setstring(DzSlice(res.data(), (uint32_t)res.size()));
  util_put_url(ru, r);
  DzValueHolder rb;
  rb.setstring(DzSlice(res.data(), (uint32_t)res.size()));
  util_get_url(rb);
  EXPECT_EQ(holdertext(rb), "fork");
}

TEST_F(ChunkUrlTest, Schemes) {
  uint32_t n;
  // A scheme with nothing after it is not a file, and a single letter before the colon is no
  // scheme at all.
  EXPECT_EQ(util_url_scheme(DzSlice::fromcstr("file:"), n), URL_OTHER);
  EXPECT_EQ(util_url_scheme(DzSlice::fromcstr("c:name"), n), URL_NONE);
  EXPECT_EQ(util_url_scheme(DzSlice::fromcstr("plain"), n), URL_NONE);
  EXPECT_EQ(util_url_scheme(DzSlice::fromcstr("BinFile:x"), n), URL_BINFILE);
  // The length of "binfile:", colon included, so the path starts at that offset.
  EXPECT_EQ(n, 8u);
  DzValueHolder h;
  h.setstring(DzSlice::fromcstr("c:name"));
  util_get_url(h);
  // Text that is not a URL is left in the holder as it was.
  EXPECT_EQ(holdertext(h), "c:name");
}

TEST(ChunkCharsetTest, Tables) {
  EXPECT_EQ(util_charset_from_language("Chi"), 3);
  EXPECT_EQ(util_charset_from_language("U"), 10);
  EXPECT_EQ(util_charset_from_language("utf8"), 18);
  // An unknown name gives 0, but an unknown number gives null, which has to be checked before it
  // is used as text.
  EXPECT_EQ(util_charset_from_language("Klingon"), 0);
  EXPECT_STREQ(util_charset_to_language(17), "Unicode");
  EXPECT_EQ(util_charset_to_language(99), nullptr);
  EXPECT_EQ(util_charset_from_wincharset(161), 12);
  EXPECT_EQ(util_charset_to_wincharset(7), 204);
  EXPECT_EQ(util_charset_of_codepoint(0x20AC), 2);
  // The Greek letter alpha gives the same set as Windows charset 161 above.
  EXPECT_EQ(util_charset_of_codepoint(0x3B1), 12);
  EXPECT_EQ(util_charset_of_codepoint(0xAC00), 4);
}

TEST(ChunkCharsetTest, Utf8AndUtf16) {
  struct Row {
    std::u16string units;
    std::string utf8;
  } rows[] = {
      {u"\u20AC", "\xE2\x82\xAC"},
      {u"\u00E9", "\xC3\xA9"},
      {u"\U0001F600", "\xF0\x9F\x98\x80"},  // a surrogate pair
      {u"a\U00010348z", "a\xF0\x90\x8D\x88z"},
  };
  for (const Row &r : rows) {
    char out[16];
    // Sizes are in bytes on both sides, so the count of 16-bit units is doubled. The last row has
    // 4 units, 8 bytes, and becomes 6 bytes of UTF-8.
    size_t n = util_utf16_to_utf8(
        reinterpret_cast<const uint16_t *>(r.units.data()), r.units.size() * 2,
        out, sizeof out);
    EXPECT_EQ(std::string(out, n), r.utf8);
    uint16_t back[8];
    size_t b = util_utf8_to_utf16(r.utf8.data(), r.utf8.size(), back,
                                  sizeof back);
    ASSERT_EQ(b, r.units.size() * 2);
    EXPECT_EQ(std::u16string(reinterpret_cast<char16_t *>(back), b / 2),
              r.units);
    // Without a destination the call only measures, and must report the size that the real
    // conversion needs.
    EXPECT_EQ(util_utf8_to_utf16(r.utf8.data(), r.utf8.size(), nullptr, 0), b);
  }
  // malformed input and lone surrogates become U+FFFD
  uint16_t u[8];
  // The first byte continues a character that never began, the second begins one that never ends;
  // each gives its own replacement, two units or 4 bytes.
  size_t b = util_utf8_to_utf16("\x80\xC3", 2, u, sizeof u);
  ASSERT_EQ(b, 4u);
  EXPECT_EQ(u[0], 0xFFFD);
  EXPECT_EQ(u[1], 0xFFFD);
  uint16_t lone = 0xD800;
  char out[4];
  EXPECT_EQ(util_utf16_to_utf8(&lone, 2, out, sizeof out), 3u);
  EXPECT_EQ(std::string(out, 3), "\xEF\xBF\xBD");
  // a destination too small reports 0
  EXPECT_EQ(util_utf8_to_utf16("abc", 3, u, 4), 0u);
  // set 0: Latin-1 to Mac OS Roman
  uint16_t e = 0xE9;
  char c;
  size_t len;
  // The source length is 2 bytes, one unit; the one byte allowed is exactly enough for the result.
  ASSERT_TRUE(util_unicode_to_multibyte(&e, 2, &c, 1, len, 0));
  EXPECT_EQ(len, 1u);
  EXPECT_EQ((uint8_t)c, 0x8E);
}

}  // namespace
