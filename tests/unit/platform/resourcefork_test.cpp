/*
 * Checks the reading and writing of resource forks and AppleDouble files against bytes laid out by
 * hand. handfork builds one small valid fork; the tests parse it, write it back, and then cut it
 * short or overwrite single fields to see it refused. Larger forks are built in memory and sent
 * through serialize and parse, which also gives the lookups by name and id something to search.
 */
#include "platform/resourcefork.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Highest byte first, whatever the machine's own order: 256 becomes 00 00 01 00.
std::string be32(uint32_t v) {
  return {(char)(v >> 24), (char)(v >> 16), (char)(v >> 8), (char)v};
}
std::string be16(uint16_t v) { return {(char)(v >> 8), (char)v}; }

// A fork laid out by hand: one purgeable 'TEXT' resource, id 128, named
// "hi", holding "abc"; data at 256, the map right after it.
std::string handfork() {
  // Resource data carries its length in front, so "abc" takes 4 + 3 = 7 bytes.
  std::string data = be32(3) + "abc";
  // Counts are stored less one, so 0 means one type and one resource. The reference list offset
  // counts from the start of the type list: 2 bytes of count and 8 of type entry give 10.
  std::string typelist = be16(0) + "TEXT" + be16(0) + be16(2 + 8);
  // A reference takes 12 bytes: id, name offset, one attribute byte with a three-byte data offset,
  // and four reserved bytes.
  std::string refs = be16(128) + be16(0) + std::string("\x20\0\0\0", 4) +
                     be32(0);
  std::string names = std::string("\x02") + "hi";
  std::string header = be32(256) + be32(256 + (uint32_t)data.size()) +
                       be32((uint32_t)data.size());
  // The map starts with a 16-byte copy of the header and 12 more bytes, which puts the type list
  // at 28. The names follow 10 bytes of types and 12 of references, at 28 + 10 + 12 = 50.
  std::string maptail = std::string(8, '\0') + be16(28) +
                        be16((uint16_t)(28 + typelist.size() + refs.size())) +
                        typelist + refs + names;
  // The 16 stands for the header copy, which is not part of maptail: 16 + 37 = 53 bytes.
  uint32_t maplen = (uint32_t)(16 + maptail.size());
  header += be32(maplen);
  // 16 bytes of header and 240 zeros bring the data to offset 256. The header can be repeated only
  // now that the map length is in it.
  std::string fork = header + std::string(240, '\0') + data + header + maptail;
  return fork;
}

}  // namespace

TEST(ResourceFork, ReadsAndWritesTheLayoutByteForByte) {
  std::string bytes = handfork();
  DzResourceFork fork;
  ASSERT_TRUE(fork.parse(bytes.data(), bytes.size()));
  ASSERT_EQ(fork.resources.size(), 1u);
  const DzResource &r = fork.resources[0];
  EXPECT_EQ(std::string(r.type, 4), "TEXT");
  EXPECT_EQ(r.id, 128);
  EXPECT_EQ(r.name, "hi");
  EXPECT_EQ(r.attrs, RES_PURGEABLE);
  EXPECT_EQ(r.data, "abc");
  std::string out;
  ASSERT_TRUE(fork.serialize(out));
  EXPECT_EQ(out, bytes);
}

TEST(ResourceFork, EveryTruncationAndBadFieldIsRefused) {
  std::string bytes = handfork();
  DzResourceFork fork;
  for (size_t n = 0; n < bytes.size(); n++)
    EXPECT_FALSE(fork.parse(bytes.data(), n)) << "cut at " << n;
  // The map follows the 7 data bytes, at 263. Within it the type list starts at 28 and the
  // references at 28 + 10, so the offsets below hit single fields: map + 28 + 10 + 2, for one, is
  // the name offset of the only reference.
  size_t map = 256 + 7;
  struct {
    size_t at;
    std::string value;
    const char *what;
  } bad[] = {
      {4, be32(0xFFFFFF00), "map offset"},
      {8, be32(5000), "data length"},
      {map + 24, be16(0xFFF0), "type list offset"},
      {map + 28, be16(300), "type count"},
      {map + 28 + 2 + 4, be16(50), "resource count"},
      {map + 28 + 2 + 6, be16(0x7000), "reference list offset"},
      {map + 28 + 10 + 2, be16(40), "name offset"},
      {map + 28 + 10 + 5, std::string("\0\0\x09", 3), "data offset"},
      {256, be32(0x10000), "data length of a resource"},
      {map + 50, std::string("\xF0", 1), "name length"},
  };
  for (const auto &b : bad) {
    std::string broken = bytes;
    broken.replace(b.at, b.value.size(), b.value);
    EXPECT_FALSE(fork.parse(broken.data(), broken.size())) << b.what;
    // A refused fork must not leave half-read resources behind.
    EXPECT_TRUE(fork.resources.empty()) << b.what;
  }
}

TEST(ResourceFork, AnEmptyForkAndManyTypesRoundTrip) {
  DzResourceFork fork, back;
  std::string out;
  ASSERT_TRUE(fork.serialize(out));
  ASSERT_TRUE(back.parse(out.data(), out.size()));
  EXPECT_TRUE(back.resources.empty());
  // more than 255 types and resources of one type
  for (int i = 0; i < 300; i++) {
    DzResource r;
    // T100 to T399 are 300 different types of exactly four characters; with "MANY" that makes 301,
    // too many for a one-byte count.
    std::string t = "T" + std::to_string(100 + i);
    memcpy(r.type, t.data(), 4);
    r.id = (int16_t)i;
    r.attrs = 0;
    fork.resources.push_back(r);
    // The same record is used again, so the "MANY" resources get the ids 0 to 299.
    memcpy(r.type, "MANY", 4);
    r.name = "n" + std::to_string(i);
    r.data = std::string((size_t)i, 'x');
    fork.resources.push_back(r);
  }
  ASSERT_TRUE(fork.serialize(out));
  ASSERT_TRUE(back.parse(out.data(), out.size()));
  ASSERT_EQ(back.resources.size(), 600u);
  bool byname;
  long at = back.find("MANY", "n299", byname);
  ASSERT_GE(at, 0);
  EXPECT_TRUE(byname);
  EXPECT_EQ(back.resources[(size_t)at].data.size(), 299u);
  // No resource has this name, so its leading digits are taken as the id 12.
  EXPECT_EQ(back.find("MANY", "12abc", byname), back.findid("MANY", 12));
  EXPECT_FALSE(byname);
  // The ids 0 to 299 are taken.
  EXPECT_EQ(back.uniqueid("MANY"), 300);
}

TEST(AppleDouble, KeepsOtherEntriesAndRefusesBadTables) {
  DzAppleDouble ad;
  ad.entries.push_back({9, std::string(32, 'F')});
  ad.entries.push_back({AD_RESOURCE_FORK, "fork"});
  std::string bytes = ad.serialize();
  EXPECT_EQ(bytes.substr(0, 8), std::string("\0\x05\x16\x07\0\x02\0\0", 8));
  DzAppleDouble back;
  ASSERT_TRUE(back.parse(bytes.data(), bytes.size()));
  ASSERT_EQ(back.entries.size(), 2u);
  EXPECT_EQ(back.find(9)->data, std::string(32, 'F'));
  EXPECT_EQ(back.find(AD_RESOURCE_FORK)->data, "fork");
  EXPECT_EQ(back.serialize(), bytes);
  for (size_t n = 0; n < bytes.size(); n++)
    EXPECT_FALSE(back.parse(bytes.data(), n)) << "cut at " << n;
  std::string badcount = bytes;
  // The low byte of the big-endian entry count: the table now claims nine entries where there are
  // two.
  badcount[25] = 9;
  EXPECT_FALSE(back.parse(badcount.data(), badcount.size()));
}
