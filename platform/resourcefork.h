// The byte layouts of resource forks and of the AppleDouble files that
// carry them: a fork read into resources and written back, every offset,
// count and length checked against the bytes there are.
#ifndef DZ_PLATFORM_RESOURCEFORK_H
#define DZ_PLATFORM_RESOURCEFORK_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Attribute bits of a resource and their letters, in listing order.
enum : uint8_t {
  RES_SYSHEAP = 0x40,    // S
  RES_PURGEABLE = 0x20,  // U
  RES_LOCKED = 0x10,     // L
  RES_PROTECTED = 0x08,  // P
  RES_PRELOAD = 0x04,    // R
  RES_CHANGED = 0x02,    // C
};

struct DzResource {
  char type[4];
  int16_t id;
  std::string name;  // at most 255 bytes
  uint8_t attrs;
  std::string data;
};

// A resource fork in memory, resources in the order of the fork's map
// (new ones at the end).
class DzResourceFork {
public:
  std::vector<DzResource> resources;

  // Reads the bytes of a fork; false (and nothing kept) when they are not
  // a well-formed fork: every offset, count and length is checked against
  // the bytes there are.
  bool parse(const char *bytes, size_t size);
  // The fork's bytes; false when it does not fit the format (more than 16
  // MB of data, a map beyond 64 KB, names beyond 255 bytes).
  bool serialize(std::string &out) const;

  // The resource of that type named by id-or-name text (a text beginning
  // with a decimal number names the id, any other the name, compared
  // without regard to case); -1 when none. byname tells which it was.
  long find(const char *type, const std::string &idorname, bool &byname) const;
  long findid(const char *type, int16_t id) const;
  long findname(const char *type, const std::string &name) const;
  // The smallest id from 128 up that the type does not use yet.
  int16_t uniqueid(const char *type) const;
};

// An AppleDouble file: its entries by id, in file order.
struct DzAppleDouble {
  struct Entry {
    uint32_t id;
    std::string data;
  };
  uint32_t version = 0x00020000;
  std::string filler = std::string(16, '\0');
  std::vector<Entry> entries;

  // False when the bytes are not an AppleDouble file (magic, entry table
  // and every entry within the bytes).
  bool parse(const char *bytes, size_t size);
  std::string serialize() const;
  // The entry of that id, none when absent.
  Entry *find(uint32_t id);
};

// The id of the AppleDouble entry that holds the resource fork.
enum : uint32_t { AD_RESOURCE_FORK = 2 };

#endif
