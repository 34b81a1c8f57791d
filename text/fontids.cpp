#include "text/fontids.h"

#include <strings.h>

#include <map>
#include <string>

namespace {

const struct {
  uint16_t id;
  const char *name;
} classic[] = {
    {0, "Chicago"},    {2, "New York"},      {3, "Geneva"},
    {4, "Monaco"},     {5, "Venice"},        {6, "London"},
    {7, "Athens"},     {8, "San Francisco"}, {9, "Toronto"},
    {11, "Cairo"},     {12, "Los Angeles"},  {20, "Times"},
    {21, "Helvetica"}, {22, "Courier"},      {23, "Symbol"},
    {24, "Mobile"},
};

using FontNames = std::map<uint16_t, std::string>;

// Numbers of other names lie in [FIRST, FIRST + SPAN).
constexpr uint32_t FIRST = 1024, SPAN = 32768 - 1024;

}  // namespace

// fontnames: the numbers given to other names in this run, and the names
// by number; a run's names go with it.
#define FONTIDS_PRIVATE(V, O, K) V(FontNames, fontnames, {})
DZ_GLOBALS_DEFINE_WITH_PRIVATE(fontids, DZ_GLOBALS_NONE, FONTIDS_PRIVATE,
                               nullptr)

uint16_t text_fontid(const char *name) {
  if (!name || !*name)
    return 0;
  for (const auto &c : classic)
    if (strcasecmp(c.name, name) == 0)
      return c.id;
  // FNV-1a of the name in lower case, then the next free number when
  // another name has that one.
  uint32_t h = 2166136261u;
  for (const char *p = name; *p; p++) {
    unsigned char c = (unsigned char)*p;
    h = (h ^ (c >= 'A' && c <= 'Z' ? c + 32 : c)) * 16777619u;
  }
  FontNames &names = fontnames;
  for (uint32_t k = 0; k < SPAN; k++) {
    uint16_t id = (uint16_t)(FIRST + (h + k) % SPAN);
    auto it = names.find(id);
    if (it == names.end()) {
      names[id] = name;
      return id;
    }
    if (strcasecmp(it->second.c_str(), name) == 0)
      return id;
  }
  return 0;
}

const char *text_fontname(uint16_t id) {
  for (const auto &c : classic)
    if (c.id == id)
      return c.name;
  auto it = fontnames.find(id);
  return it == fontnames.end() ? nullptr : it->second.c_str();
}
