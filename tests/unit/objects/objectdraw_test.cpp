// The drawing services every object offers its class: bevels of the four
// kinds (the two-pixel form and the ring form), shadows on either side and
// flat borders, in an object's own colours and in the look's defaults,
// compared with the reviewed picture in tests/data/objects.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../graphics/pngdump.h"
#include "graphics/quickdrawcontext.h"
#include "interpreter/util.h"
#include "objects/group.h"

namespace {

DzRect rect(int16_t x, int16_t y, uint16_t w, uint16_t h) {
  DzRect r;
  r.x = x;
  r.y = y;
  r.width = w;
  r.height = h;
  return r;
}

TEST(ObjectDraw, BevelsShadowsAndBordersMatchTheReviewedPicture) {
  std::unique_ptr<DzSurface> s = DzSurface::create(200, 112);
  ASSERT_NE(s, nullptr);
  s->fill(0xffd8d8d8);
  std::unique_ptr<DzQuickDrawContext> dc(gfx_newsurfacecontext(s.get(), false));
  ASSERT_NE(dc, nullptr);
  DzGroup plain;  // no colours of its own: the look's defaults
  DzGroup tinted;
  ASSERT_TRUE(tinted.setcolor(4, DzSlice::fromcstr("#ffd070")));  // top
  ASSERT_TRUE(tinted.setcolor(5, DzSlice::fromcstr("#805000")));  // bottom
  ASSERT_TRUE(tinted.setcolor(3, DzSlice::fromcstr("#c00000")));  // border
  ASSERT_TRUE(tinted.setcolor(6, DzSlice::fromcstr("#6060a0")));  // shadow
  // Row 1: kinds 0-3 at width 2 (the two-pixel form of the Mac look).
  for (uint16_t kind = 0; kind < 4; kind++) {
    plain.draw3dborder(dc.get(), rect((int16_t)(8 + 48 * kind), 8, 40, 24),
                       kind, 2);
  }
  // Row 2: rings of width 4, raised and sunken, plain and tinted.
  plain.draw3dborder(dc.get(), rect(8, 40, 40, 24), 0, 4);
  plain.draw3dborder(dc.get(), rect(56, 40, 40, 24), 2, 4);
  tinted.draw3dborder(dc.get(), rect(104, 40, 40, 24), 0, 4);
  tinted.draw3dborder(dc.get(), rect(152, 40, 40, 24), 3, 2);
  // Row 3: shadows below-right and above-left, borders of 1 and 3 pixels.
  plain.drawshadow(dc.get(), rect(8, 72, 40, 32), 4);
  tinted.drawshadow(dc.get(), rect(56, 72, 40, 32), -4);
  plain.drawborder(dc.get(), rect(104, 72, 40, 32), 1);
  tinted.drawborder(dc.get(), rect(152, 72, 40, 32), 3);

  std::string golden = std::string(DZ_TEST_DATA) + "/objects/bevels.png";
  std::string got = testpng_folder() + "/objects-bevels-got.png";
  std::vector<uint32_t> want;
  int w = 0, h = 0;
  if (!testpng_readargb(golden, want, w, h)) {
    testpng_writeargb(got, s->pixels(), s->width(), s->height(), s->stride());
    FAIL() << "no picture " << golden << "; review " << got;
  }
  ASSERT_EQ(w, s->width());
  ASSERT_EQ(h, s->height());
  int bad = 0;
  for (size_t i = 0; i < want.size(); i++)
    bad += s->pixels()[i] != want[i];
  if (bad != 0) {
    testpng_writeargb(got, s->pixels(), s->width(), s->height(), s->stride(),
                      4);
    ADD_FAILURE() << bad << " pixels differ; see " << got;
  }
}

}  // namespace
