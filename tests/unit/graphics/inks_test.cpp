/*
 * Checks the loops that combine source and destination pixels, one per ink number, in the general
 * table and in the table for opaque destinations. Pixels are 32-bit values with alpha in the top
 * byte and colours premultiplied by it. Single pixels go through a loop and must equal either
 * values written out here or the result of a slow model that computes each channel in wide
 * integers. The comparison is exact, so the model has to round at the same places as the loops;
 * changing where a formula divides changes results by one. Further cases cover the name lookup,
 * the division helpers, opacity and the row strides.
 */
#include "graphics/inks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

// One pixel through an ink's loop at full opacity.
uint32_t combine(int ink, bool opaque, uint32_t d, uint32_t s,
                 uint8_t opacity = 255) {
  // The strides are in bytes, 4 for one pixel. d is this function's own copy, so the loop
  // overwrites it without touching the caller's pixel.
  const DzInkCombine *table = opaque ? Dzinkcombinersopaque : Dzinkcombiners;
  table[ink](&d, 4, &s, 4, 1, 1, opacity);
  return d;
}

uint32_t chan(uint32_t p, int i) {
  return (p >> (24 - 8 * i)) & 0xff;
}  // a r g b

// The formulas written channel by channel, as plainly as they read, to
// check the two-lane arithmetic of the loops against.
uint32_t reference(int ink, bool opaque, uint32_t D, uint32_t S) {
  // Division by 255 rounded to nearest, without a divide: 127 gives 255 >> 8 = 0, and 128 gives
  // (256 + 1) >> 8 = 1.
  auto d255 = [](int64_t x) -> int64_t {
    return (x + 128 + ((x + 128) >> 8)) >> 8;
  };
  // Divides the colours by alpha, rounding down, and leaves the alpha byte 0 unless the pixel was
  // opaque. Alpha 0 would divide by zero, so callers must rule it out first.
  auto unpre = [](uint32_t p) -> uint32_t {
    uint32_t a = p >> 24;
    if (a == 255)
      return p;
    uint32_t r = 0;
    for (int i = 1; i < 4; i++)
      r |= ((chan(p, i) * 255 / a) & 0xff) << (24 - 8 * i);
    return r;
  };
  int64_t sa = S >> 24, Da = D >> 24, r[4];
  // Da is the alpha stored in the pixel, da the one the formulas use: the opaque table counts the
  // destination as 255 whatever its top byte holds.
  int64_t da = opaque ? 255 : Da;
  if (ink < 26) {
    // With one side fully transparent the other is returned unchanged, whatever the operation.
    // This also keeps alpha 0 away from unpre.
    if (sa == 0 || (!opaque && Da == 0))
      return sa == 0 ? D : S;
    uint32_t s = unpre(S), d = opaque ? D : unpre(D);
    // The operation works on plain colours, and its result counts as fully opaque, hence 255 in
    // the alpha place. The mixing below brings the real alphas back in.
    int64_t P[4] = {255};
    for (int i = 1; i < 4; i++) {
      int64_t x = chan(s, i), y = chan(d, i), v = 0;
      switch (ink) {
      case 0:
        v = 0;
        break;
      case 1:
      case 17:
        v = x & y;
        break;
      case 2:
      case 16:
        v = x & (255 - y);
        break;
      case 3:
        v = x;
        break;
      case 4:
        v = (255 - x) & y;
        break;
      case 5:
        v = y;
        break;
      case 6:
        v = x ^ y;
        break;
      case 7:
        v = x | y;
        break;
      case 8:
        v = 255 - (x | y);
        break;
      case 9:
        v = 255 - (x ^ y);
        break;
      case 10:
        v = 255 - y;
        break;
      case 11:
        v = x | (255 - y);
        break;
      case 12:
        v = 255 - x;
        break;
      case 13:
        v = (255 - x) | y;
        break;
      case 14:
        v = 255 - (x & y);
        break;
      case 15:
        v = 255;
        break;
      case 18:
        v = (x + y) / 2;
        break;
      case 19:
        v = std::min<int64_t>(x + y, 255);
        break;
      case 20:
        // Wraps where ink 19 stops at the top: 200 + 100 gives 44 here and 255 there.
        v = (x + y) % 256;
        break;
      case 21:
        v = std::max<int64_t>(x - y, 0);
        break;
      case 22:
        // The whole unpremultiplied pixel is compared with the key, not one channel, and its alpha
        // byte takes part. That is why the cases below expect black at alpha 0x40 to keep the
        // destination's colour but opaque black to replace it.
        v = s == Dztransparentkey ? y : x;
        break;
      case 23:
        v = std::max(x, y);
        // Adding 256 first keeps the remainder from being negative: 0x50 - 0x80 gives 0xd0.
        break;
      case 24:
        v = (x - y + 256) % 256;
        break;
      case 25:
        v = std::min(x, y);
        break;
      }
      P[i] = v;
    }
    // A plain mix by source alpha. Ink 0 with alpha 0x80 over 0x80 gives 127 * 128 / 255, rounded
    // to 0x40.
    if (opaque) {
      for (int i = 0; i < 4; i++)
        r[i] = d255(sa * P[i] + (255 - sa) * chan(D, i));
    } else {
      // k is the part both pixels cover. Where only one covers, its own colour stays; the
      // operation's result fills the shared part. Alpha 64 over alpha 128 gives k = 32, and the
      // alpha is 128 + 32 = 0xa0. The two parts are rounded separately and then added.
      int64_t k = d255(sa * Da);
      for (int i = 0; i < 4; i++)
        r[i] = d255(chan(S, i) * (255 - Da) + chan(D, i) * (255 - sa)) +
               d255(P[i] * k);
    }
  } else if (ink <= 40) {
    // These inks use the premultiplied values directly and treat alpha like the colour channels.
    for (int i = 0; i < 4; i++) {
      int64_t sx = chan(S, i), dx = chan(D, i), v = 0;
      switch (ink) {
      case 26:
        v = 0;
        break;
      case 27:
        v = sx;
        break;
      case 28:
        v = dx;
        break;
      case 29:
        v = sx + d255(dx * (255 - sa));
        break;
      case 30:
        // The opaque forms here and in inks 31 and 35 are the general ones with da = 255, where
        // the factor 255 - da vanishes and d255(sx * 255) is sx.
        v = opaque ? dx : dx + d255(sx * (255 - da));
        break;
      case 31:
        v = opaque ? sx : d255(sx * da);
        break;
      case 32:
        v = d255(dx * sa);
        break;
      case 33:
        v = d255(sx * (255 - da));
        break;
      case 34:
        v = d255(dx * (255 - sa));
        break;
      case 35:
        v = opaque ? sx + d255(dx * (255 - sa))
                   : d255(sx * da + dx * (255 - sa));
        break;
      case 36:
        v = d255(sx * (255 - da) + dx * sa);
        break;
      case 37:
        v = d255(sx * (255 - da) + dx * (255 - sa));
        break;
      case 38:
        v = std::min<int64_t>(sx + dx, 255);
        break;
      case 39:
        // Two roundings, one for the product and one for the uncovered parts; joining them under
        // one d255 could differ by one.
        v = d255(sx * dx) + d255(sx * (255 - da) + dx * (255 - sa));
        break;
      case 40:
        v = dx + d255(sx * (255 - dx));
        break;
      }
      r[i] = v;
    }
  } else {
    // The alpha of both layers together: 128 and 128 give 256 - 64 = 192. The opaque table leaves
    // it 0 for these modes.
    r[0] = opaque ? 0 : sa + da - d255(sa * da);
    for (int i = 1; i < 4; i++) {
      int64_t sc = chan(S, i), dc = chan(D, i), x = 0;
      // This mode rounds the smaller product before doubling it, so it cannot share the single
      // division at the end of the loop. For 0x30 over 0x60, both opaque, it gives 48 + 96 - 2 *
      // 48 = 0x30.
      if (ink == 48) {
        r[i] = sc + dc - 2 * d255(std::min(sa * dc, da * sc));
        continue;
      }
      switch (ink) {
      // x is the shared part scaled by 255, as are all the cases here. The destination picks the
      // branch; ink 46 has the same formulas but lets the source pick. Opaque 0x30 over 0x60 gives
      // 2 * 48 * 96 = 9216, which is 0x24 after the division.
      case 41:
        x = 2 * dc < da ? 2 * sc * dc : sa * da - 2 * (da - dc) * (sa - sc);
        break;
      case 42:
        x = std::min(sa * dc, da * sc);
        break;
      case 43:
        x = std::max(sa * dc, da * sc);
        break;
      case 44:
        // The quotient is cut to an integer before the final rounding. Opaque 0x30 over 0x60 gives
        // 65025 * 96 / 207 = 30156, then 0x76.
        x = sa * dc + da * sc < sa * da
                ? (sa == sc ? 0 : sa * sa * dc / (sa - sc))
                : sa * da;
        break;
      case 45:
        // The result is 0 unless the two fractions of alpha add up to more than one. Opaque 0xa0
        // over 0x80 gives 255 * 8415 / 160 = 13411, then 0x35.
        x = sa * dc + da * sc > sa * da
                ? (sc == 0 ? 0 : sa * (sa * dc + da * sc - sa * da) / sc)
                : 0;
        break;
      case 46:
        x = 2 * sc < sa ? 2 * sc * dc : sa * da - 2 * (da - dc) * (sa - sc);
        break;
      case 47:
        // Three ranges: a dark source, a bright source over a very dark destination, and the rest.
        // Only the first needs a guard for da = 0, since 8 * dc < da already implies da > 0. The
        // middle numerator can be negative, where floor rounds down but integer division would
        // round towards zero. The last range rounds the square root to an integer before using it.
        if (2 * sc < sa)
          x = da == 0 ? 0 : dc * (sa * da + (sa - 2 * sc) * (da - dc)) / da;
        else if (8 * dc < da)
          x = (int64_t)std::floor(
              (double)dc *
              (sa * da * da - (2 * sc - sa) * (da - dc) * (3 * da - 8 * dc)) /
              (double)(da * da));
        else
          x = sa * dc +
              (std::llround(std::sqrt((double)(dc * da))) - dc) * (2 * sc - sa);
        break;
      case 49:
        x = sa * dc + da * sc - 2 * sc * dc;
        break;
      }
      // Source alone, destination alone and shared part are added at full precision and divided
      // once. A negative sum becomes 0 before d255, which is meant for sums from 0 up.
      int64_t sum = (255 - sa) * dc + (255 - da) * sc + x;
      r[i] = sum < 0 ? 0 : d255(sum);
    }
  }
  uint32_t out = 0;
  // Without the cap a channel of 256 would carry into the channel above it.
  for (int i = 0; i < 4; i++)
    out |= (uint32_t)std::min<int64_t>(r[i], 255) << (24 - 8 * i);
  return out;
}

// A premultiplied pixel of alpha a and colour fractions of it.
uint32_t premul(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
  // Rounding down keeps each colour at or below alpha, as the formulas expect; alpha 0 makes the
  // whole pixel 0.
  return a << 24 | (r * a / 255) << 16 | (g * a / 255) << 8 | (b * a / 255);
}

TEST(Inks, NamesByNumber) {
  EXPECT_STREQ(Dzinknames[0], "clear");
  EXPECT_STREQ(Dzinknames[19], "addpin");
  EXPECT_STREQ(Dzinknames[49], "blendExclusion");
  EXPECT_STREQ(Dzinknames[50], "undefined");
  // The lookup ignores case, and the name in the slot after the last ink is not found as an ink.
  EXPECT_EQ(gfx_inkbyname("ADDPIN"), 19);
  EXPECT_EQ(gfx_inkbyname("blendsrcover"), 29);
  EXPECT_EQ(gfx_inkbyname("undefined"), -1);
}

TEST(Inks, ArithmeticRoutines) {
  // 65025 is 255 * 255, the largest product of two channels. As 255 is odd, no quotient ends in
  // exactly one half, so subtracting 1e-9 does not change the rounding.
  for (uint32_t x = 0; x <= 65025; x++)
    ASSERT_EQ(gfx_div255(x), (uint32_t)std::lround(x / 255.0 - 1e-9)) << x;
  // Alpha 0 would divide by zero in the expected value, and 255 returns the pixel unchanged,
  // checked below. Colours above alpha are included: alpha 1 with colour 2 gives 510, kept as 254.
  for (uint32_t a = 1; a < 255; a++)
    for (uint32_t c = 0; c < 256; c++) {
      uint32_t want = (c * 255 / a) & 0xff;
      ASSERT_EQ(gfx_unpremultiply(a << 24 | c << 16 | c << 8 | c),
                want << 16 | want << 8 | want)
          << a << " " << c;
    }
  EXPECT_EQ(gfx_unpremultiply(0xff123456), 0xff123456u);
  EXPECT_EQ(gfx_unpremultiply(0x80400000),
            0x007f0000u);  // floor(64 x 255 / 128)
  EXPECT_EQ(gfx_unpremultiply(0x80808080), 0x00ffffffu);
}

// Every ink on one opaque pair, where only the operation decides.
TEST(Inks, EveryInkOnOpaquePixels) {
  const uint32_t S = 0xff30a0c0, D = 0xff6080f0;
  // Listed by ink number, six to a row, so the fourth row starts at ink 18: the average of 0x30
  // and 0x60 is 0x48.
  const uint32_t expected[Dzinkcount] = {
      0xff000000, 0xff2080c0, 0xff102000, 0xff30a0c0, 0xff400030, 0xff6080f0,
      0xff502030, 0xff70a0f0, 0xff8f5f0f, 0xffafdfcf, 0xff9f7f0f, 0xffbfffcf,
      0xffcf5f3f, 0xffefdfff, 0xffdf7f3f, 0xffffffff, 0xff102000, 0xff2080c0,
      0xff4890d8, 0xff90ffff, 0xff9020b0, 0xff002000, 0xff30a0c0, 0xff60a0f0,
      0xffd020d0, 0xff3080c0, 0x00000000, 0xff30a0c0, 0xff6080f0, 0xff30a0c0,
      0xff6080f0, 0xff30a0c0, 0xff6080f0, 0x00000000, 0x00000000, 0xff30a0c0,
      0xff6080f0, 0x00000000, 0xff90ffff, 0xff1250b5, 0xff7ed0fb, 0xff24a0f8,
      0xff3080c0, 0xff60a0f0, 0xff76ffff, 0xff0035eb, 0xff24a0f8, 0xff858ef4,
      0xff302030, 0xff6c7f47,
  };
  for (int ink = 0; ink < Dzinkcount; ink++) {
    EXPECT_EQ(combine(ink, false, D, S), expected[ink]) << Dzinknames[ink];
    // The opaque table agrees, except that the blend modes leave alpha 0.
    uint32_t opaque = ink >= 41 ? expected[ink] & 0x00ffffff : expected[ink];
    EXPECT_EQ(combine(ink, true, D, S), opaque) << Dzinknames[ink];
  }
}

// Pixels with partial alpha, worked out by hand.
TEST(Inks, PartialAlphaCases) {
  // For ink 42 below, the smaller product is 255 * 32 = 8160; adding 127 * 128 for the uncovered
  // destination gives 24416, or 0x60 after division.
  struct Case {
    int ink;
    bool opaque;
    uint32_t src, dst, result;
  } cases[] = {
      {3, false, 0x80800000, 0xff0000ff, 0xff80007f},
      {3, true, 0x80800000, 0xff0000ff, 0xff80007f},
      {0, true, 0x80808080, 0xff808080, 0xff404040},
      {22, false, 0xff000000, 0xff123456, 0xff000000},
      {22, false, 0x40000000, 0x80808080, 0xa0808080},
      {19, true, 0xffa0a0a0, 0xff808080, 0xffffffff},
      {21, true, 0xff50a0c0, 0xff808080, 0xff002040},
      {24, true, 0xff50a0c0, 0xff808080, 0xffd02040},
      {38, false, 0xc0c0c0c0, 0x80404040, 0xffffffff},
      {42, true, 0x80202020, 0xff808080, 0x00606060},
      // a transparent source leaves the destination; a transparent
      // destination takes the source (inks 0-25)
      {7, false, 0x00000000, 0x80402010, 0x80402010},
      {7, true, 0x00000000, 0x80402010, 0x80402010},
      {12, false, 0x80402010, 0x00000000, 0x80402010},
      // blend modes over a transparent destination keep the source
      {41, false, 0x80402010, 0x00000000, 0x80402010},
      {48, false, 0x80402010, 0x00000000, 0x80402010},
  };
  for (const Case &c : cases)
    EXPECT_EQ(combine(c.ink, c.opaque, c.dst, c.src), c.result)
        << Dzinknames[c.ink] << (c.opaque ? " opaque" : "");
}

// Every ink of both tables against the channel-by-channel formulas, over
// premultiplied pixels of many alphas and colours.
TEST(Inks, EveryInkMatchesTheFormulas) {
  // 9 * 6 * 3 fixed pixels and 150 random ones make 312, so each ink in each table meets 97344
  // pairs.
  std::vector<uint32_t> pixels;
  const uint32_t alphas[] = {0, 1, 2, 64, 127, 128, 200, 254, 255};
  const uint32_t colours[] = {0, 1, 77, 128, 254, 255};
  for (uint32_t a : alphas)
    for (uint32_t r : colours)
      for (uint32_t g : {0u, 128u, 255u})
        pixels.push_back(premul(a, r, g, 255 - r));
  std::mt19937 rng(7);
  for (int i = 0; i < 150; i++)
    pixels.push_back(
        premul(rng() & 0xff, rng() & 0xff, rng() & 0xff, rng() & 0xff));
  for (int ink = 0; ink < Dzinkcount; ink++)
    for (bool opaque : {false, true})
      for (uint32_t d : pixels)
        for (uint32_t s : pixels) {
          // The opaque table also receives destinations with alpha below 255, so loop and formula
          // must agree on how that byte is ignored or carried along.
          uint32_t want = reference(ink, opaque, d, s);
          uint32_t got = combine(ink, opaque, d, s);
          if (got != want) {
            ADD_FAILURE() << Dzinknames[ink] << (opaque ? " opaque" : "")
                          << std::hex << ": src 0x" << s << " dst 0x" << d
                          << " gives 0x" << got << ", formula 0x" << want;
            // Stops at the first mismatch, since one wrong ink could otherwise report thousands.
            return;
          }
        }
}

// No channel of the shared-part inks passes 255 for any pair of alphas.
TEST(Inks, BooleanInksStayWithinTheChannel) {
  // Ink 15 sets every channel to 255, and premultiplied white has all channels equal to alpha, so
  // the separately rounded parts reach their largest sums. Alpha 0 is left out because it returns
  // early.
  for (uint32_t sa = 1; sa < 256; sa++)
    for (uint32_t da = 1; da < 256; da++) {
      uint32_t s = premul(sa, 255, 255, 255), d = premul(da, 255, 255, 255);
      uint32_t r = combine(15, false, d, s);
      ASSERT_EQ(r, reference(15, false, d, s)) << sa << " " << da;
    }
}

TEST(Inks, OpacityAndLoopShape) {
  // opacity mix: 0xffffffff over 0xff000000 at 128
  EXPECT_EQ(combine(27, false, 0xff000000, 0xffffffff, 128), 0xff808080u);
  // opacity 0 changes nothing, not even where the ink would
  EXPECT_EQ(combine(26, false, 0x12345678, 0xffffffff, 0), 0x12345678u);
  // a 3 x 2 rectangle inside wider rows: only it changes
  uint32_t dst[4 * 3], src[5 * 2];
  for (uint32_t &p : dst)
    p = 0xff000000;
  for (uint32_t &p : src)
    p = 0xffffffff;
  // The start is row 1, column 1. Strides of 16 and 20 bytes are rows of 4 and 5 pixels, so mixing
  // them up or counting them in pixels would touch the wrong places.
  Dzinkcombiners[27](dst + 4 + 1, 16, src, 20, 3, 2, 255);
  for (int y = 0; y < 3; y++)
    for (int x = 0; x < 4; x++)
      EXPECT_EQ(dst[y * 4 + x], (y >= 1 && x >= 1) ? 0xffffffffu : 0xff000000u)
          << x << "," << y;
  // width or height 0 changes nothing
  Dzinkcombiners[26](dst, 16, src, 20, 0, 3, 255);
  // Ink 26 would turn pixels to 0, so even one stray write at the start would show in dst[0].
  Dzinkcombiners[26](dst, 16, src, 20, 4, 0, 255);
  EXPECT_EQ(dst[0], 0xff000000u);
  // entries 16 and 17 are the loops of inks 2 and 1
  EXPECT_EQ(Dzinkcombiners[16], Dzinkcombiners[2]);
  EXPECT_EQ(Dzinkcombiners[17], Dzinkcombiners[1]);
  EXPECT_EQ(Dzinkcombinersopaque[16], Dzinkcombinersopaque[2]);
  EXPECT_EQ(Dzinkcombinersopaque[17], Dzinkcombinersopaque[1]);
}

}  // namespace
