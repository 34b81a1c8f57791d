// Two-byte text in and out of a run of paragraphs: the paragraphs joined by
// the unit 10, every character a big-endian UTF-16 unit, and the reverse,
// in which the units of Latin-1 that Mac OS Roman has become the engine's
// own characters and the others two-byte runs in the owner's font.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "interpreter/charsets.h"
#include "interpreter/keywords.h"
#include "interpreter/streamio.h"
#include "text/block.h"
#include "text/paragraph.h"
#include "text/paragraphowner.h"
#include "text/styledtext.h"

namespace {

bool hostisbig() {
  const uint16_t one = 1;
  return *(const uint8_t *)&one == 0;
}

}  // namespace

void unicode_export(DzParagraph *first, DzParagraph *last, std::string &out) {
  out.clear();
  if (first == nullptr)
    return;
  for (DzParagraph *p = first;; p = p->next()) {
    if (p != first) {
      const uint16_t lf = 10;
      out.append((const char *)&lf, 2);
    }
    std::string buf((size_t)p->gettextsize() * 2u + 2u, '\0');
    uint32_t n = p->copytext(&buf[0], true);
    out.append(buf.data(), n);
    if (p == last || p->next() == first)
      break;
  }
  if (!hostisbig())
    for (size_t i = 0; i + 1 < out.size(); i += 2)
      std::swap(out[i], out[i + 1]);
}

DzParagraph *unicode_import(DzParagraphOwner *owner, DzSlice text) {
  const char *fontname;
  uint16_t size, style;
  owner->getfontattrs(fontname, size, style);
  std::string twobyte = std::string(fontname != nullptr ? fontname : "") +
                        ",Unicode";
  DzParagraph *ring = nullptr;
  std::string bytes;
  std::vector<std::pair<size_t, size_t>> wide;  // two-byte ranges
  auto flush = [&]() {
    DzParagraph *p = new DzParagraph(owner);
    size_t n = bytes.size() < (size_t)DZ_PARAGRAPH_SETMAX
                   ? bytes.size()
                   : (size_t)DZ_PARAGRAPH_SETMAX & ~(size_t)1;
    p->settext(bytes.data(), (uint16_t)n);
    DzAttsOrder order;
    for (auto [a, b] : wide)
      if (a < n)
        p->setattsinorder(order, (uint16_t)a, (uint16_t)std::min(b, n),
                          P_RUN_TEXTFONT, twobyte.c_str(), 0, 0, nullptr,
                          nullptr, 0);
    p->appendto(ring);
    bytes.clear();
    wide.clear();
  };
  const uint8_t *u = (const uint8_t *)(text.ptr != nullptr ? text.ptr : "");
  for (uint32_t i = 0; i + 1 < text.len; i += 2) {
    uint16_t unit = (uint16_t)(u[i] << 8 | u[i + 1]);
    if (unit == 0)
      break;
    if (unit == 10) {
      flush();
      continue;
    }
    int native = util_field_byte(unit);
    if (native >= 0) {
      bytes += (char)native;
      continue;
    }
    if (wide.empty() || wide.back().second != bytes.size())
      wide.emplace_back(bytes.size(), bytes.size());
    bytes.append((const char *)&unit, 2);
    wide.back().second = bytes.size();
  }
  flush();
  return ring;
}
