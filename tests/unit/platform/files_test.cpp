/*
 * Runs the file functions on real files and compares the outcome with what shell tools and system
 * calls report. The fixture makes a scratch folder the working directory, so the relative names in
 * the tests land there. Functions that report through the result service have their text caught in
 * the shared string result, where an empty text means success. Whole files are loaded through a
 * value holder that brings the name in and takes the contents out.
 */
#include "platform/files.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

#include "interpreter/valueholder.h"
#include "platform/services.h"
#include "platform/sysservices.h"
#include "platformtestutil.h"

namespace {

// Runs the test body in a scratch folder as working directory and catches
// the result texts.
class FilesTest : public ::testing::Test {
protected:
  PlatformTestDir dir;
  std::string oldcwd;
  // Static because the nested Catcher has no fixture object to reach it through. It outlives each
  // test, so SetUp has to set it anew.
  static std::string result;
  // Catches the result texts.
  struct Catcher : DzResultService {
    void setresult(const char *text) override { result = text; }
  } catcher;
  void SetUp() override {
    char buf[4096];
    oldcwd = getcwd(buf, sizeof buf);
    ASSERT_EQ(chdir(dir.path.c_str()), 0);
    // This text is neither empty nor one of the messages, so a call that never reported can't look
    // like a success.
    result = "unset";
    Dzresultservice.install(&catcher);
  }
  void TearDown() override {
    // The catcher is a member of the fixture, so it is taken out before the fixture is destroyed
    // and its address becomes invalid.
    Dzresultservice.reset();
    files_reset_globals();
    ASSERT_EQ(chdir(oldcwd.c_str()), 0);
  }
};
std::string FilesTest::result;

}  // namespace

TEST_F(FilesTest, ResolvePaths) {
  std::string out;
  // The expected home folder comes from the user database and not from the HOME variable. An
  // unknown user after "~" is refused below, while a null path means the current folder.
  const char *home = getpwuid(getuid())->pw_dir;
  ASSERT_TRUE(sys_resolvepath("~/notes", out));
  EXPECT_EQ(out, std::string(home) + "/notes");
  ASSERT_TRUE(sys_resolvepath("~", out));
  EXPECT_EQ(out, home);
  EXPECT_FALSE(sys_resolvepath("~nosuchuserhere/x", out));
  ASSERT_TRUE(sys_resolvepath("a/b", out));
  EXPECT_EQ(out, sys_getcurdir() + "/a/b");
  ASSERT_TRUE(sys_resolvepath(nullptr, out));
  EXPECT_EQ(out, sys_getcurdir());
  // A relative path too long for the system is refused, not cut.
  EXPECT_FALSE(sys_resolvepath(std::string(5000, 'x').c_str(), out));

  // Links: a sibling by relative name, an absolute target, a cycle.
  platformtest_write(dir.file("target"), "t");
  ASSERT_EQ(symlink("target", dir.file("link").c_str()), 0);
  ASSERT_TRUE(sys_resolvepath("link", out));
  EXPECT_EQ(out, dir.file("target"));
  ASSERT_EQ(symlink("/etc/hostname", dir.file("abs").c_str()), 0);
  ASSERT_TRUE(sys_resolvepath("abs", out));
  EXPECT_EQ(out, "/etc/hostname");
  // The two links point at each other, so following them must stop at some point and fail instead
  // of running on.
  ASSERT_EQ(symlink("loop2", dir.file("loop1").c_str()), 0);
  ASSERT_EQ(symlink("loop1", dir.file("loop2").c_str()), 0);
  EXPECT_FALSE(sys_resolvepath("loop1", out));
}

// Byte 0x8E is é in Mac OS Roman and C3 A9 in UTF-8. Names are converted on the way to the disk
// and back when listed, so callers see just the one form. The second argument of sys_exists
// chooses between file and folder.
TEST_F(FilesTest, MacRomanNamesAreUtf8OnDisk) {
  ASSERT_TRUE(sys_savebytes("caf\x8E.txt", DzSlice("x", 1)) == nullptr);
  EXPECT_EQ(platformtest_run("ls"), "caf\xC3\xA9.txt\n");
  EXPECT_TRUE(sys_exists("caf\x8E.txt", true));
  EXPECT_FALSE(sys_exists("caf\x8E.txt", false));
  EXPECT_EQ(sys_getentries(true, false), "caf\x8E.txt");
}

TEST_F(FilesTest, FolderOperationsAndListing) {
  EXPECT_TRUE(sys_mkdir("sub"));
  EXPECT_TRUE(sys_exists("sub", false));
  EXPECT_FALSE(sys_exists("", false));
  platformtest_write(dir.file("ten"), "0123456789");
  platformtest_write(dir.file("b c"), "");
  // Entries are separated by line feeds with none at the end. The file "b c" comes first although
  // it was made last. The folder listing has ".." but not ".".
  EXPECT_EQ(sys_getentries(true, false), "b c\nten");
  EXPECT_EQ(sys_getentries(false, false), "..\nsub");
  std::string detailed = sys_getentries(true, true);
  size_t nl = detailed.find('\n');
  std::string first = detailed.substr(0, nl), second = detailed.substr(nl + 1);
  // The detailed form writes the space in the name as "+", so a name can't be confused with the
  // fields around it.
  EXPECT_EQ(first.substr(0, 7), "b+c,0,0");
  struct stat st;
  stat("ten", &st);
  char tail[128];
  // The end of the line is built from stat, with the mode cut down to its permission bits. Only
  // the start and this end are compared; what stands between them is left open.
  snprintf(tail, sizeof tail, ",%ld,%ld,0,%d,%d,%03o,????????",
           (long)st.st_mtime, (long)st.st_atime, (int)st.st_uid, (int)st.st_gid,
           (unsigned)(st.st_mode & 0777));
  EXPECT_EQ(second.substr(0, 9), "ten,10,0,");
  EXPECT_EQ(second.substr(second.size() - strlen(tail)), tail);
  EXPECT_NE(sys_getentries(false, true).find("sub,"), std::string::npos);

  EXPECT_TRUE(sys_rename("ten", "eleven"));
  EXPECT_TRUE(sys_exists("eleven", true));
  EXPECT_TRUE(sys_unlink("eleven"));
  EXPECT_TRUE(sys_unlink("sub"));  // an empty folder goes too
  EXPECT_FALSE(sys_unlink("sub"));
  EXPECT_TRUE(sys_setcurdir("/"));
  EXPECT_EQ(sys_getcurdir(), "/");
}

// Each name comes with a file that already exists, which keeps the name taken while the next is
// chosen. Dztempname holds just the latest one, so the test collects copies and deletes the files
// itself.
TEST_F(FilesTest, TempFilesAreRealAndUnique) {
  std::set<std::string> names;
  for (int i = 0; i < 5; i++) {
    std::string name = sys_tmpnam();
    ASSERT_FALSE(name.empty());
    EXPECT_EQ(name, Dztempname);
    EXPECT_TRUE(sys_exists(name.c_str(), true));
    names.insert(name);
  }
  EXPECT_EQ(names.size(), 5u);
  for (const std::string &n : names)
    sys_unlink(n.c_str());
}

TEST_F(FilesTest, LoadAndSaveWholeFiles) {
  // The length 9 is needed because of the zero byte inside. Loaded as text, \r\n and a lone \r
  // each become one line feed and the zero becomes a space, which leaves 8 bytes; loaded as binary
  // all 9 stay.
  platformtest_write(dir.file("crlf"), std::string("a\r\nb\rc\0d\n", 9));
  DzValueHolder h;
  h.copystring("crlf", 4);
  sys_loadfile(h, false);
  EXPECT_EQ(result, "");
  EXPECT_EQ(std::string(h.text.ptr, h.text.len), "a\nb\nc d\n");
  // The load replaced the name in the holder with the contents, so the name is put in again before
  // each load.
  h.copystring("crlf", 4);
  sys_loadfile(h, true);
  EXPECT_EQ(std::string(h.text.ptr, h.text.len),
            std::string("a\r\nb\rc\0d\n", 9));

  // Text is written with its line feeds as they are.
  h.copystring("one\ntwo\n", 8);
  sys_savefile(DzSlice("out.txt", 7), h, false);
  EXPECT_EQ(result, "");
  EXPECT_EQ(platformtest_run("xxd -p out.txt"), "6f6e650a74776f0a\n");

  h.copystring("nothere", 7);
  sys_loadfile(h, false);
  EXPECT_EQ(result, "can't open file");
  EXPECT_EQ(h.text.len, 0u);
  // A folder gets the same message as a missing file, even though Linux lets a folder be opened
  // for reading.
  h.copystring(".", 1);
  sys_loadfile(h, true);
  EXPECT_EQ(result, "can't open file");
  h.copystring("x", 1);
  sys_savefile(DzSlice("nofolder/out", 12), h, true);
  EXPECT_EQ(result, "can't open file");

  // The same file was loaded above, so secure mode alone is what refuses it here. The holder is
  // emptied, and the file name is not left in it as if it were contents.
  Dzsecuremode = true;
  h.copystring("crlf", 4);
  sys_loadfile(h, true);
  EXPECT_EQ(result, "can't open file");
  EXPECT_EQ(h.text.len, 0u);
}

TEST_F(FilesTest, BackupRestoreAndAliases) {
  platformtest_write(dir.file("stack"), "old");
  // The order is that of a save gone wrong: back up, write half a file, restore. Restoring uses up
  // the backup, so stack~ is gone afterwards.
  EXPECT_TRUE(sys_backupfile("stack", "stack~"));
  EXPECT_EQ(platformtest_run("cat stack~"), "old");
  platformtest_write(dir.file("stack"), "half");
  EXPECT_TRUE(sys_restorefile("stack~", "stack"));
  EXPECT_EQ(platformtest_run("cat stack"), "old");
  EXPECT_FALSE(sys_exists("stack~", true));

  EXPECT_TRUE(sys_createalias("stack", "alias"));
  DzValueHolder h;
  h.copystring("alias", 5);
  sys_resolvealias(h);
  // The alias resolves to a full path. A file that is no link and a name that does not exist fail
  // with different messages.
  EXPECT_EQ(std::string(h.text.ptr, h.text.len), dir.file("stack"));
  h.copystring("stack", 5);
  sys_resolvealias(h);
  EXPECT_EQ(result, "can't get alias");
  h.copystring("gone", 4);
  sys_resolvealias(h);
  EXPECT_EQ(result, "file not found");
  // The system itself would allow a link to a missing target, so this refusal comes from
  // sys_createalias.
  EXPECT_FALSE(sys_createalias("gone", "alias2"));
  // Deleting an alias deletes the link, never its target.
  EXPECT_TRUE(sys_unlink("alias"));
  EXPECT_TRUE(sys_exists("stack", true));
  EXPECT_FALSE(sys_exists("alias", true));
}

TEST_F(FilesTest, MaskAndModes) {
  // sys_umask returns the mask it replaces. The mask belongs to the whole process, so it is put
  // back at once or it would affect files made later.
  uint16_t old = sys_umask(027);
  EXPECT_EQ(sys_getumask(), 027);
  sys_umask(old);
  platformtest_write(dir.file("m"), "");
  // chmod is not subject to the mask, so the mode must come out as exactly 640.
  sys_chmod("m", 0640);
  EXPECT_EQ(platformtest_run("stat -c %a m"), "640\n");
  EXPECT_FALSE(sys_nopermission("m"));
  EXPECT_EQ(sys_longfilepath("a/b"), "a/b");
}
