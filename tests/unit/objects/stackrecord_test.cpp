// Stack records through whole files: a stack saved, read back and saved
// again gives the same bytes; a protected stack keeps its texts
// scrambled and its key to itself; damaged copies fail cleanly.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include <unistd.h>

#include "interpreter/globalprops.h"
#include "interpreter/globals.h"
#include "interpreter/handlerlist.h"
#include "interpreter/streamio.h"
#include "interpreter/valueholder.h"
#include "interpreter/variable.h"
#include "objects/card.h"
#include "objects/dispatch.h"
#include "objects/propertyset.h"
#include "objects/stack.h"
#include "platform/streams.h"

namespace {

std::string resulttext() {
  DzValueHolder vh;
  Dzresultvar->fetch(vh, false);
  return std::string(vh.text.ptr != nullptr ? vh.text.ptr : "", vh.text.len);
}

// A file that can't be opened reads as an empty string and not as an error.
std::string readbytes(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void setelement(DzPropertySet *set, const char *key, const char *value) {
  DzValueHolder vh;
  vh.setstring(DzSlice::fromcstr(value));
  set->set(vh, DzSlice::fromcstr(key));
}

// The id is drawn from the stack the card will join, before it is linked. A null name or script is
// handed on as null, which gives the tests cards without one.
DzCard *addcard(DzStack *stack, const char *name, const char *script) {
  DzCard *card = new DzCard;
  card->setid(stack->newid());
  card->setname(name);
  card->setscript(script);
  stack->linkcard(card);
  return card;
}

// A main stack with cards, property sets, Mac OS Roman names and a
// substack, loaded as the dispatcher's main stack.
DzStack *makestack() {
  // Dzdispatcher must be set before this runs, since the stack takes it as parent and is appended
  // to its list at the end. The tests go on using the returned pointer while the dispatcher holds
  // the stack.
  DzStack *s = new DzStack;
  s->setparent(Dzdispatcher);
  s->setname("Caf\x8e stack");
  s->setscript("on mouseUp\n  put \"hi\"\nend mouseUp\n");
  addcard(s, "first", "on openCard\nend openCard\n");
  DzCard *c = addcard(s, "second \xa5", nullptr);
  DzPropertySet *def = new DzPropertySet(DzSlice("", 0));
  // The literal is split because a hex escape takes in every hex digit that follows: written in
  // one piece, "\x8ed" would be read as a single escape and not as 0x8e and the letter d.
  setelement(def, "colour",
             "r\x8e"
             "d");
  setelement(def, "size", "12");
  DzPropertySet *x = new DzPropertySet(DzSlice::fromcstr("x"));
  setelement(x, "a", "1");
  // the named set is current: after a reload the unnamed one is
  x->next = def;
  c->setpropertysets(x);
  addcard(s, nullptr, nullptr);
  std::string files = "lib,lib.dz\n";
  s->setstackfiles(DzSlice(files.data(), (uint32_t)files.size()));
  s->addfont("helvetica", 12, 1);
  DzStack *sub = new DzStack;
  sub->setname("sub \xa7");
  sub->setscript("on go\nend go\n");
  addcard(sub, "only", nullptr);
  s->addsubstack(sub);
  Dzdispatcher->appendstack(s);
  return s;
}

// Gives each test its own folder under /tmp and a fresh dispatcher. TearDown resets the globals
// first and only then removes the folder with all the files saved in it.
class StackRecord : public testing::Test {
protected:
  void SetUp() override {
    dz_reset_globals();
    Dzdispatcher = new DzDispatch;
    // mkdtemp writes the chosen name over the six X letters, so this has to be a writable array
    // and not a pointer to a literal.
    char t[] = "/tmp/dzrecordXXXXXX";
    ASSERT_NE(mkdtemp(t), nullptr);
    dir = t;
  }
  void TearDown() override {
    dz_reset_globals();
    std::string cmd = "rm -rf '" + dir + "'";
    EXPECT_EQ(system(cmd.c_str()), 0);
  }
  // Reads the file as the first main stack of a fresh dispatcher.
  DzStack *reload(const std::string &path) {
    // The new dispatcher starts without stacks, so what the tests check afterwards comes from the
    // file and not from the stack that makestack built. After this call the tests use only the
    // returned pointer.
    dz_reset_globals();
    Dzdispatcher = new DzDispatch;
    DzStack *stack = nullptr;
    EXPECT_EQ(Dzdispatcher->loadfile(path.c_str(), stack), IO_NORMAL)
        << resulttext();
    return stack;
  }
  std::string dir;
};

TEST_F(StackRecord, SaveReloadSaveGivesTheSameBytes) {
  DzStack *s = makestack();
  std::string first = dir + "/a.dz", second = dir + "/b.dz";
  // Saving under a name also makes it the stack's file name, which a later save with an empty name
  // falls back on.
  ASSERT_EQ(Dzdispatcher->savestack(s, DzSlice::fromcstr(first.c_str())),
            IO_NORMAL)
      << resulttext();
  EXPECT_STREQ(s->getfilename(), first.c_str());
  std::string bytes = readbytes(first);
  ASSERT_GT(bytes.size(), 13u);
  // The length 13 is passed because the expected bytes contain zeros, where a plain C string would
  // end.
  EXPECT_EQ(bytes.substr(0, 13),
            std::string("CORV2700\x01\x02\x00\x00\x03", 13));
  EXPECT_EQ(bytes.back(), '\0');

  DzStack *r = reload(first);
  ASSERT_NE(r, nullptr);
  EXPECT_STREQ(r->getname(), "Caf\x8e stack");
  EXPECT_STREQ(r->getscript(), "on mouseUp\n  put \"hi\"\nend mouseUp\n");
  EXPECT_EQ(r->countcards(nullptr), 3u);
  DzCard *c = r->getcard(ORD_EXPRESSION, DzSlice::fromcstr("second \xa5"), 43);
  ASSERT_NE(c, nullptr);
  DzPropertySet *sets = c->getpropertysets();
  ASSERT_NE(sets, nullptr);
  EXPECT_EQ(sets->getname().len, 0u);  // the unnamed set is current
  ASSERT_NE(sets->next, nullptr);
  EXPECT_EQ(std::string(sets->next->getname().ptr, sets->next->getname().len),
            "x");
  DzStack *sub = r->findsubstackbyname(DzSlice::fromcstr("sub \xa7"));
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(sub->getparent(), r);
  EXPECT_EQ(sub->countcards(nullptr), 1u);

  ASSERT_EQ(Dzdispatcher->savestack(r, DzSlice::fromcstr(second.c_str())),
            IO_NORMAL)
      << resulttext();
  // The reloaded card lists its unnamed set first, while makestack put "x" first. Equal bytes
  // therefore also show that the order of sets in the file does not depend on the order of the
  // list.
  EXPECT_EQ(readbytes(second), bytes);
}

TEST_F(StackRecord, ProtectedStackKeepsItsTextsAndKey) {
  DzStack *s = makestack();
  s->setpassword(DzSlice::fromcstr("secret"), nullptr);
  std::string first = dir + "/p.dz", second = dir + "/q.dz";
  ASSERT_EQ(Dzdispatcher->savestack(s, DzSlice::fromcstr(first.c_str())),
            IO_NORMAL)
      << resulttext();
  std::string bytes = readbytes(first);
  // The same byte is 3 in the unprotected file of the test above.
  EXPECT_EQ((uint8_t)bytes[12], 22);
  // The words come from the stack's script, a card's name and script, a property key and the
  // substack's script, so the search covers every level of the file.
  for (const char *plain : {"mouseUp", "first", "colour", "openCard", "on go"})
    EXPECT_EQ(bytes.find(plain), std::string::npos) << plain;

  DzStack *r = reload(first);
  ASSERT_NE(r, nullptr);
  EXPECT_TRUE(r->haspassword());
  // The lock does not reach getscript: it returns the plain text below although the stack is still
  // locked. Passkeys, unlike names, are compared with regard to case.
  EXPECT_FALSE(r->isunlocked());
  EXPECT_TRUE(r->matchpasskey(DzSlice::fromcstr("secret")));
  EXPECT_FALSE(r->matchpasskey(DzSlice::fromcstr("Secret")));
  EXPECT_STREQ(r->getscript(), "on mouseUp\n  put \"hi\"\nend mouseUp\n");
  DzStack *sub = r->findsubstackbyname(DzSlice::fromcstr("sub \xa7"));
  ASSERT_NE(sub, nullptr);
  EXPECT_STREQ(sub->getscript(), "on go\nend go\n");
  // The stack is written again while locked, so saving must work without the password being
  // entered, and must scramble the texts exactly as before.
  ASSERT_EQ(Dzdispatcher->savestack(r, DzSlice::fromcstr(second.c_str())),
            IO_NORMAL);
  EXPECT_EQ(readbytes(second), bytes);
}

TEST_F(StackRecord, NineLetterSeedIsStoredAsTen) {
  DzStack *s = makestack();
  s->setpassword(DzSlice::fromcstr("pw"), "abcdefghi");
  std::string first = dir + "/s.dz", second = dir + "/t.dz";
  ASSERT_EQ(Dzdispatcher->savestack(s, DzSlice::fromcstr(first.c_str())),
            IO_NORMAL);
  std::string bytes = readbytes(first);
  // Read with the high byte first these two bytes are 11, although the seed given has nine
  // letters. The key must still match after the reload, and a second save must not lengthen the
  // seed again.
  EXPECT_EQ(bytes.substr(13, 2), std::string("\x00\x0b", 2));
  DzStack *r = reload(first);
  ASSERT_NE(r, nullptr);
  EXPECT_TRUE(r->matchpasskey(DzSlice::fromcstr("pw")));
  ASSERT_EQ(Dzdispatcher->savestack(r, DzSlice::fromcstr(second.c_str())),
            IO_NORMAL);
  EXPECT_EQ(readbytes(second), bytes);
}

TEST_F(StackRecord, LongScriptGoesIntoTheWideField) {
  DzStack *s = makestack();
  // The script is 70012 bytes long: 5 for the first line, 70000 dashes and 7 for the end. That is
  // past 65535, the most a 16-bit length can count.
  std::string script = "on a\n" + std::string(70000, '-') + "\nend a\n";
  s->getcurcard()->setscript(script.c_str());
  std::string path = dir + "/l.dz";
  ASSERT_EQ(Dzdispatcher->savestack(s, DzSlice::fromcstr(path.c_str())),
            IO_NORMAL);
  DzStack *r = reload(path);
  ASSERT_NE(r, nullptr);
  // This relies on the current card after loading being the one that was current when the script
  // was set.
  DzCard *c = r->getcurcard();
  EXPECT_TRUE(c->getflag(F_SCRIPT));
  EXPECT_EQ(std::string(c->getscript()), script);
}

TEST_F(StackRecord, TooLongTextFailsAndKeepsTheOldFile) {
  DzStack *s = makestack();
  std::string path = dir + "/k.dz";
  ASSERT_EQ(Dzdispatcher->savestack(s, DzSlice::fromcstr(path.c_str())),
            IO_NORMAL);
  std::string before = readbytes(path);
  // The key of 300 letters is the text that does not fit its field. The stack was saved once
  // before, so there is a good file that the failing save could spoil.
  DzPropertySet *set = new DzPropertySet(DzSlice("", 0));
  setelement(set, std::string(300, 'k').c_str(), "v");
  s->setpropertysets(set);
  // The empty name means the file name kept from the first save, as the path in the message
  // confirms.
  EXPECT_EQ(Dzdispatcher->savestack(s, DzSlice()), IO_ERROR);
  EXPECT_EQ(resulttext(), "Error writing stack (a text of stack \"" + path +
                              "\" is too long for its field)");
  EXPECT_EQ(readbytes(path), before);
  // The key is a global used while stacks are read and written, so a save that breaks off must
  // leave it null too and not pass it on to the next stack.
  EXPECT_EQ(Dziostackkey, nullptr);
}

TEST_F(StackRecord, SaveFailuresSayWhy) {
  DzStack *s = makestack();
  // makestack gives no file name, so an empty name has nothing to fall back on.
  EXPECT_EQ(Dzdispatcher->savestack(s, DzSlice()), IO_ERROR);
  EXPECT_EQ(resulttext(), "stack does not have a filename");
  std::string missing = dir + "/no/such/folder.dz";
  EXPECT_EQ(Dzdispatcher->savestack(s, DzSlice::fromcstr(missing.c_str())),
            IO_ERROR);
  EXPECT_EQ(resulttext(), "can't open stack file");
}

// Every prefix of a saved stack and copies with bytes changed: each is
// refused with a reason or read as some stack, never a crash or a leak.
TEST_F(StackRecord, DamagedCopiesFailCleanly) {
  DzStack *s = makestack();
  s->setpassword(DzSlice::fromcstr("pw"), nullptr);
  std::string path = dir + "/d.dz";
  ASSERT_EQ(Dzdispatcher->savestack(s, DzSlice::fromcstr(path.c_str())),
            IO_NORMAL);
  const std::string bytes = readbytes(path);
  auto readcopy = [](const std::string &data) {
    dz_reset_globals();
    Dzdispatcher = new DzDispatch;
    // A main stack is loaded first because without one the dispatcher would accept data that is
    // not a stack as a script, and a short prefix would then not be refused.
    DzStack *home = new DzStack;
    home->setname("home");
    home->setparent(Dzdispatcher);
    Dzdispatcher->appendstack(home);
    DzStream *stream = sys_openmemory(
        DzSlice(data.data(), (uint32_t)data.size()));
    DzStack *stack = nullptr;
    DzIOStatus status = Dzdispatcher->readfile("/x.dz", "x.dz", stream, stack);
    sys_close(&stream);
    EXPECT_EQ(Dziostackkey, nullptr);
    // what was read can be written again
    if (status == IO_NORMAL && stack != nullptr) {
      // A damaged copy that could be read must also hold together well enough to be walked and
      // written. The status of save is not looked at.
      DzStream *out = sys_openfile(fopen("/dev/null", "wb"));
      stack->save(out);
      sys_close(&out);
    }
    return status;
  };
  // The loop ends before the full length, so even a file that lacks just its last byte must be
  // refused.
  for (size_t n = 0; n < bytes.size(); n++) {
    EXPECT_EQ(readcopy(bytes.substr(0, n)), IO_ERROR) << n;
    std::string r = resulttext();
    EXPECT_TRUE(r == "stack is corrupted (saves keep no ~ backup file)" ||
                r == "file is not a stack")
        << n << ": " << r;
  }
  // The three masks change the lowest bit, the highest bit and all bits: 0x43 becomes 0x42, 0xc3
  // and 0xbc. A changed byte may still give a readable stack, so a reason is asked for only when
  // reading fails.
  for (size_t n = 0; n < bytes.size(); n++)
    for (char flip : {'\x01', '\x80', '\xff'}) {
      std::string copy = bytes;
      copy[n] ^= flip;
      if (readcopy(copy) == IO_ERROR) {
        EXPECT_FALSE(resulttext().empty()) << n;
      }
    }
  // The fixed seed gives the same series of numbers in each run, so a failure reported with its i
  // can be repeated.
  std::mt19937 random(7);
  for (int i = 0; i < 2000; i++) {
    std::string copy = bytes;
    // One, two or three single bits are flipped as i goes up. Two flips can hit the same bit and
    // cancel out, which is one more way for a copy to read normally.
    for (int k = 0; k < 1 + i % 3; k++)
      copy[random() % copy.size()] ^= (char)(1 << (random() % 8));
    if (readcopy(copy) == IO_ERROR) {
      EXPECT_FALSE(resulttext().empty()) << i;
    }
  }
}

}  // namespace
