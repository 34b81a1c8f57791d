/*
 * Drives bare DzStack objects in memory, with no stack file read, and checks how they normalise
 * file names, keep the list of stack files, and find or create cards, fonts and substacks. Lookups
 * come in as an ordinal plus a text, or as a name, and the answers are compared by pointer so that
 * a copy would not pass. The tests with cards and substacks reset the interpreter globals before
 * and after, because state such as Dztemplatecard is shared by all stacks.
 */
#include <gtest/gtest.h>

#include <string>

#include "interpreter/globals.h"
#include "interpreter/valueholder.h"
#include "objects/card.h"
#include "objects/dispatch.h"
#include "objects/stack.h"

namespace {

struct PathCase {
  const char *given;
  const char *stored;
};

// Each ".." takes away the step before it: /a/b/c/../../d loses c, then b, and leaves /a/d. At the
// root there is nothing to take away, so /../x.dz becomes /x.dz. A relative name stays relative.
TEST(StackFileName, NormalisesSteps) {
  const PathCase cases[] = {
      {"/a/b/../c.dz", "/a/c.dz"}, {"/a/./b//c.dz", "/a/b/c.dz"},
      {"/../x.dz", "/x.dz"},       {"a/../b.dz", "b.dz"},
      {"/a/b/c/../../d", "/a/d"},  {"plain.dz", "plain.dz"},
  };
  for (const PathCase &c : cases) {
    DzStack s;
    s.setfilename(c.given);
    EXPECT_STREQ(s.getfilename(), c.stored) << c.given;
  }
}

TEST(StackStackFiles, SetGetAndLookup) {
  DzStack s;
  s.setfilename("/home/u/main.dz");
  // Of the four lines two survive: the one without a comma and the empty one are dropped when the
  // list is set.
  std::string text = "lib,lib.dz\nnocomma\n\nTwo,/abs/two.dz,x\n";
  s.setstackfiles(DzSlice(text.data(), (uint32_t)text.size()));
  DzValueHolder vh;
  s.getstackfiles(vh);
  EXPECT_EQ(std::string(vh.text.ptr, vh.text.len),
            "lib,lib.dz\nTwo,/abs/two.dz,x\n");
  // The name is matched without regard to case, and a relative file is joined to the folder of the
  // stack's own file name, /home/u. The caller owns the returned array and frees it with delete[].
  char *f = s.getstackfile(DzSlice::fromcstr("LIB"));
  ASSERT_NE(f, nullptr);
  EXPECT_STREQ(f, "/home/u/lib.dz");
  delete[] f;
  // Only the first comma separates name from file, so ",x" stays part of the path. An absolute
  // path is not joined to the stack's folder.
  f = s.getstackfile(DzSlice::fromcstr("two"));
  ASSERT_NE(f, nullptr);
  EXPECT_STREQ(f, "/abs/two.dz,x");
  delete[] f;
  EXPECT_EQ(s.getstackfile(DzSlice::fromcstr("none")), nullptr);
}

TEST(StackCards, TemplateCardAndOrdinals) {
  dz_reset_globals();
  Dztemplatecard = new DzCard;
  Dztemplatecard->setname("tmpl");
  DzStack s;
  EXPECT_EQ(s.getcards(), nullptr);
  // The stack has no cards yet, so asking for one makes it from Dztemplatecard. It takes id 1002,
  // so newid() below gives 1003, the id looked up further down.
  DzCard *first = s.getcard(ORD_THIS, DzSlice(), 43);
  ASSERT_NE(first, nullptr);
  EXPECT_STREQ(first->getname(), "tmpl");
  EXPECT_EQ(first->getparent(), &s);
  EXPECT_EQ(first->getid(), 1002u);
  DzCard *second = new DzCard;
  second->setid(s.newid());
  second->setname("two");
  s.linkcard(second);
  EXPECT_EQ(s.getcard(ORD_LAST, DzSlice(), 43), second);
  EXPECT_EQ(s.getcard(ORD_NEXT, DzSlice(), 43), second);
  // An expression is tried as a number counted from 1, so "0" finds nothing, and as a name without
  // regard to case.
  EXPECT_EQ(s.getcard(ORD_EXPRESSION, DzSlice::fromcstr("2"), 43), second);
  EXPECT_EQ(s.getcard(ORD_EXPRESSION, DzSlice::fromcstr("0"), 43), nullptr);
  EXPECT_EQ(s.getcard(ORD_EXPRESSION, DzSlice::fromcstr("Two"), 43), second);
  EXPECT_EQ(s.getcard(ORD_ID, DzSlice::fromcstr("1003"), 43), second);
  EXPECT_EQ(s.getcard(ORD_EXPRESSION, DzSlice::fromcstr("window"), 43), first);
  EXPECT_EQ(s.getcard(ORD_THIS, DzSlice(), 45), nullptr);
  EXPECT_EQ(s.countcards(nullptr), 2u);
  second->setmark(true);
  EXPECT_TRUE(second->iscounted(0, true));
  EXPECT_FALSE(first->iscounted(0, true));
  dz_reset_globals();
}

TEST(StackFonts, DefaultAndAdd) {
  DzStack s;
  const char *name;
  uint16_t size, style;
  s.getfontattrs(3, name, size, style);
  EXPECT_STREQ(name, "helvetica");
  EXPECT_EQ(size, 14);
  EXPECT_EQ(style, 85);
  // addfont returns the index of the entry. Name, size and style that are already in the table
  // give the old index 0 again instead of a third entry.
  EXPECT_EQ(s.addfont("courier", 12, 0), 0);
  EXPECT_EQ(s.addfont("times", 12, 0), 1);
  EXPECT_EQ(s.addfont("courier", 12, 0), 0);
  s.getfontattrs(1, name, size, style);
  EXPECT_STREQ(name, "times");
}

}  // namespace

namespace {

// Substacks by name, file name and number; a number asked of a substack
// finds nothing.
TEST(StackSubstacks, FindByNameAndNumber) {
  dz_reset_globals();
  DzStack main;
  main.setname("main");
  main.setfilename("/s/main.dz");
  DzStack *a = new DzStack, *b = new DzStack;
  a->setname("alpha");
  b->setname("beta");
  main.addsubstack(a);
  main.addsubstack(b);
  struct Case {
    DzStack *from;
    const char *name;
    DzStack *found;
  } cases[] = {
      {&main, "beta", b},
      {&main, "stack \"ALPHA\"", a},
      {&main, "2", b},
      {&main, "3", nullptr},
      {a, "beta", b},
      {a, "main", &main},
      {b, "/s/main.dz", &main},
      {a, "1", nullptr},
      {&main, "gamma", nullptr},
  };
  // Names are found across the whole family whichever member is asked: alpha finds its sibling
  // beta and its main stack. Numbers count the substacks from 1, so "2" is beta and "3" runs past
  // the end.
  for (const Case &c : cases)
    EXPECT_EQ(c.from->findsubstackbyname(DzSlice::fromcstr(c.name)), c.found)
        << c.name;
  EXPECT_EQ(a->getmainstack(), &main);
  EXPECT_EQ(main.getmainstack(), &main);
  dz_reset_globals();
}

}  // namespace
