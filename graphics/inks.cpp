/*
 * Builds the tables of pixel loops that blend one rectangle onto another, and finds an ink's
 * number from its name. Small inline functions work out one pixel from D, the destination, and S,
 * the source. The boolean and arithmetic ones see plain colours and are wrapped by inkop or
 * inkop_opaque, which deal with alpha; the Porter-Duff ones and the blend modes work on the
 * premultiplied channels directly. The row list pairs the two forms of an operation under one
 * name, combine turns each form into a loop, and row maps ink numbers onto those loops.
 */
#include "graphics/inks.h"

#include <strings.h>

#include <cmath>

#include "graphics/pixellanes.h"

// The position in the name table is the ink number, so the order of the names must match the
// combiner tables at the end. The first match wins.
int gfx_inkbyname(const char *name) {
  for (int i = 0; i < Dzinkcount; i++)
    if (strcasecmp(name, Dzinknames[i]) == 0)
      return i;
  return -1;
}

// floor(c x 255 / a) as (c x M) >> 24 with M = ceil(255 x 2^24 / a): the
// excess of M is below 1, so the product passes the true quotient by less
// than 2^-16, while a quotient that is not whole lies at least 1/254 below
// the next integer. Exact for every c and a of 1-255, without dividing.
namespace {
// One multiplier per alpha, computed at compile time. Entry 0 stays 0, since the loop starts at 1
// to avoid dividing by zero. The entries need 64 bits: for a = 1 the multiplier is 255 x 2^24.
struct DzUnpremultiplyTable {
  uint64_t m[256];
  constexpr DzUnpremultiplyTable() : m() {
    for (uint64_t a = 1; a < 256; a++)
      m[a] = ((255ull << 24) + a - 1) / a;
  }
};
constexpr DzUnpremultiplyTable Dzunpremultiply;
}  // namespace

uint32_t gfx_unpremultiply(uint32_t p) {
  uint32_t a = p >> 24;
  if (a == 255)
    return p;
  // With a = 128 and c = 64, m is 33423360 and the product 2139095040; shifted by 24 that is 127,
  // the floor of 127.5. The masks keep a channel larger than its alpha from spilling into its
  // neighbour.
  uint64_t m = Dzunpremultiply.m[a];
  uint32_t r = (uint32_t)((((p >> 16) & 0xff) * m) >> 24) & 0xff;
  uint32_t g = (uint32_t)((((p >> 8) & 0xff) * m) >> 24) & 0xff;
  uint32_t b = (uint32_t)(((p & 0xff) * m) >> 24) & 0xff;
  return r << 16 | g << 8 | b;
}

// ---- Two channels at once ------------------------------------------------
// A word split into the lanes red/blue and alpha/green, each channel in the
// low byte of a 16-bit lane, so that one multiply serves two channels.

namespace {

// div255(p x f + q x g) of every channel, one rounding (f + g <= 255).
inline uint32_t scale2(uint32_t p, uint32_t f, uint32_t q, uint32_t g) {
  // Each lane has 16 bits, so a lane's sum must not pass 65025 or it would carry into the other
  // channel. Weights adding up to 255 at most guarantee that for any pixel; callers with larger
  // weights rely on premultiplied channels being no greater than their alpha.
  uint32_t rb = (p & GFX_LANES) * f + (q & GFX_LANES) * g;
  uint32_t ag = ((p >> 8) & GFX_LANES) * f + ((q >> 8) & GFX_LANES) * g;
  return gfx_div255lanes(rb) | gfx_div255lanes(ag) << 8;
}

// Opacity mix: div255(r x o + d x (255 - o)) of every channel.
inline uint32_t mix(uint32_t r, uint32_t d, uint32_t o) {
  // The two weights add up to exactly 255, so any two words can be mixed, premultiplied or not.
  return scale2(r, o, d, 255 - o);
}

inline uint32_t ch(uint32_t p, int shift) { return (p >> shift) & 0xff; }

// Packs four channel values, each limited to 0-255.
inline uint32_t pack(int a, int r, int g, int b) {
  // Takes signed values because the blend sums can fall below 0 as well as rise above 255.
  auto clamp = [](int v) -> uint32_t { return v < 0 ? 0 : v > 255 ? 255 : v; };
  return clamp(a) << 24 | clamp(r) << 16 | clamp(g) << 8 | clamp(b);
}

// ---- Inks 0-25: boolean and arithmetic operations ------------------------
// An operation answers the colour channels (alpha byte 0) from the
// unpremultiplied source s and destination d.

template <class F> inline uint32_t eachcolour(uint32_t s, uint32_t d, F f) {
  // The results are shifted into place without a mask, so f must answer 0-255; a larger value
  // would run into the next channel.
  return f(ch(s, 16), ch(d, 16)) << 16 | f(ch(s, 8), ch(d, 8)) << 8 |
         f(ch(s, 0), ch(d, 0));
}

// Cuts off the top byte, which is 255 in an opaque source and is also set by the complements; the
// callers put in the alpha themselves.
constexpr uint32_t RGB = 0x00ffffff;

inline uint32_t op_clear(uint32_t, uint32_t) { return 0; }
inline uint32_t op_srcand(uint32_t s, uint32_t d) { return s & d & RGB; }
inline uint32_t op_srcandreverse(uint32_t s, uint32_t d) {
  return s & ~d & RGB;
}
inline uint32_t op_srccopy(uint32_t s, uint32_t) { return s & RGB; }
inline uint32_t op_notsrcand(uint32_t s, uint32_t d) { return ~s & d & RGB; }
inline uint32_t op_noop(uint32_t, uint32_t d) { return d & RGB; }
inline uint32_t op_srcxor(uint32_t s, uint32_t d) { return (s ^ d) & RGB; }
inline uint32_t op_srcor(uint32_t s, uint32_t d) { return (s | d) & RGB; }
inline uint32_t op_notsrcandreverse(uint32_t s, uint32_t d) {
  return ~(s | d) & RGB;
}
inline uint32_t op_notsrcxor(uint32_t s, uint32_t d) { return ~(s ^ d) & RGB; }
inline uint32_t op_reverse(uint32_t, uint32_t d) { return ~d & RGB; }
inline uint32_t op_srcorreverse(uint32_t s, uint32_t d) {
  return (s | ~d) & RGB;
}
inline uint32_t op_notsrccopy(uint32_t s, uint32_t) { return ~s & RGB; }
inline uint32_t op_notsrcor(uint32_t s, uint32_t d) { return (~s | d) & RGB; }
inline uint32_t op_notsrcorreverse(uint32_t s, uint32_t d) {
  return ~(s & d) & RGB;
}
inline uint32_t op_set(uint32_t, uint32_t) { return RGB; }
// Halves with truncation: 200 and 101 give 150.
inline uint32_t op_blend(uint32_t s, uint32_t d) {
  return eachcolour(s, d, [](uint32_t a, uint32_t b) { return (a + b) / 2; });
}
inline uint32_t op_addpin(uint32_t s, uint32_t d) {
  return eachcolour(
      s, d, [](uint32_t a, uint32_t b) { return a + b > 255 ? 255u : a + b; });
}
// Wraps modulo 256: 200 + 100 gives 44, where op_addpin stops at 255.
inline uint32_t op_addover(uint32_t s, uint32_t d) {
  return eachcolour(s, d,
                    [](uint32_t a, uint32_t b) { return (a + b) & 0xff; });
}
// Subtracts the destination from the source, not the other way round: source 200 over 50 gives
// 150, source 50 over 200 gives 0.
inline uint32_t op_subpin(uint32_t s, uint32_t d) {
  return eachcolour(s, d,
                    [](uint32_t a, uint32_t b) { return a > b ? a - b : 0; });
}
// The whole unpremultiplied word is compared, alpha byte included: an
// opaque source keeps alpha 255 and never matches the key.
inline uint32_t op_transparent(uint32_t s, uint32_t d) {
  return (s == Dztransparentkey ? d : s) & RGB;
}
inline uint32_t op_addmax(uint32_t s, uint32_t d) {
  return eachcolour(s, d, [](uint32_t a, uint32_t b) { return a > b ? a : b; });
}
// Also source minus destination, but wrapping: 50 - 200 gives 106.
inline uint32_t op_subover(uint32_t s, uint32_t d) {
  return eachcolour(s, d,
                    [](uint32_t a, uint32_t b) { return (a - b) & 0xff; });
}
inline uint32_t op_admin(uint32_t s, uint32_t d) {
  return eachcolour(s, d, [](uint32_t a, uint32_t b) { return a < b ? a : b; });
}

// Where only one side is present that side is kept; the part covered by
// both receives the operation's colour.
template <uint32_t (*OP)(uint32_t, uint32_t)>
inline uint32_t inkop(uint32_t D, uint32_t S) {
  // These two exits also keep alpha 0 away from gfx_unpremultiply. They mean that a transparent
  // source pixel changes nothing under any operation, even op_clear.
  uint32_t sa = S >> 24, da = D >> 24;
  if (sa == 0)
    return D;
  if (da == 0)
    return S;
  // The operation works on plain colours; k, the product of both alphas, then premultiplies its
  // result again. With both alphas 128, k is 64 and the parts covered by one side alone add 127,
  // giving alpha 191.
  uint32_t P = OP(gfx_unpremultiply(S), gfx_unpremultiply(D)) | 0xff000000;
  uint32_t k = gfx_div255(sa * da);
  uint32_t shared = gfx_scalelanes(P, k);
  // These weights can add up to more than 255, as 245 + 245 when both alphas are 10. The lanes
  // still hold for premultiplied pixels: a channel is then at most 10 x 245 + 10 x 245 = 4900.
  uint32_t alone = scale2(S, 255 - da, D, 255 - sa);
  // Each channel of the sum stays within 255 for premultiplied pixels.
  return alone + shared;
}

// Opaque destination: its stored colour takes part as it is.
template <uint32_t (*OP)(uint32_t, uint32_t)>
inline uint32_t inkop_opaque(uint32_t D, uint32_t S) {
  uint32_t sa = S >> 24;
  if (sa == 0)
    return D;
  // An opaque source needs neither unpremultiplying nor mixing.
  if (sa == 255)
    return OP(S, D) | 0xff000000;
  // P is not premultiplied, so mixing by the source alpha does that step too: a source of red 128
  // at alpha 128 becomes 255, and over red 0 the mix brings it back to 128.
  uint32_t P = OP(gfx_unpremultiply(S), D) | 0xff000000;
  return mix(P, D, sa);
}

// ---- Inks 26-40: Porter-Duff operators, plus, multiply, screen -----------

inline uint32_t pd_clear(uint32_t, uint32_t) { return 0; }
inline uint32_t pd_src(uint32_t, uint32_t S) { return S; }
inline uint32_t pd_dst(uint32_t D, uint32_t) { return D; }
// The plain word addition cannot carry between channels while S is premultiplied: a source channel
// is at most sa and the scaled destination at most 255 - sa.
inline uint32_t pd_srcover(uint32_t D, uint32_t S) {
  return S + gfx_scalelanes(D, 255 - (S >> 24));
}
inline uint32_t pd_dstover(uint32_t D, uint32_t S) {
  return D + gfx_scalelanes(S, 255 - (D >> 24));
}
inline uint32_t pd_srcin(uint32_t D, uint32_t S) {
  return gfx_scalelanes(S, D >> 24);
}
inline uint32_t pd_dstin(uint32_t D, uint32_t S) {
  return gfx_scalelanes(D, S >> 24);
}
inline uint32_t pd_srcout(uint32_t D, uint32_t S) {
  return gfx_scalelanes(S, 255 - (D >> 24));
}
inline uint32_t pd_dstout(uint32_t D, uint32_t S) {
  return gfx_scalelanes(D, 255 - (S >> 24));
}
// The alpha channel works out as sa x da + da x (255 - sa) = 255 x da, so the destination keeps
// its alpha. In pd_dstatop the source's alpha is kept in the same way.
inline uint32_t pd_srcatop(uint32_t D, uint32_t S) {
  return scale2(S, D >> 24, D, 255 - (S >> 24));
}
inline uint32_t pd_dstatop(uint32_t D, uint32_t S) {
  return scale2(S, 255 - (D >> 24), D, S >> 24);
}
// Like the last step of inkop, this needs premultiplied pixels, since its weights can pass 255
// together.
inline uint32_t pd_xor(uint32_t D, uint32_t S) {
  return scale2(S, 255 - (D >> 24), D, 255 - (S >> 24));
}
// Goes channel by channel because the sum can pass 255 and must stop there; adding whole words
// would carry into the next channel.
inline uint32_t pd_plus(uint32_t D, uint32_t S) {
  uint32_t r = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    uint32_t v = ch(S, shift) + ch(D, shift);
    r |= (v > 255 ? 255 : v) << shift;
  }
  return r;
}
// The loop includes alpha: with s = sa and d = da the same formula gives sa + da - sa x da / 255,
// the usual coverage of two layers. The two terms are rounded separately, hence the limit.
inline uint32_t pd_multiply(uint32_t D, uint32_t S) {
  uint32_t sa = S >> 24, da = D >> 24, r = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    uint32_t s = ch(S, shift), d = ch(D, shift);
    uint32_t v = gfx_div255(s * d) +
                 gfx_div255(s * (255 - da) + d * (255 - sa));
    r |= (v > 255 ? 255 : v) << shift;
  }
  return r;
}
// Needs no limit, as the added term is at most 255 - d. Two channels of 128 give 128 + 64 = 192.
inline uint32_t pd_screen(uint32_t D, uint32_t S) {
  uint32_t r = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    uint32_t s = ch(S, shift), d = ch(D, shift);
    r |= (d + gfx_div255(s * (255 - d))) << shift;
  }
  return r;
}

// The opaque forms where Da counts as 255.
inline uint32_t pd_dstover_opaque(uint32_t D, uint32_t) { return D; }
// With Da at 255 the weight Da becomes 1 and 255 - Da becomes 0, which reduces the general forms
// to a copy, a zero or a simpler operator.
inline uint32_t pd_srcin_opaque(uint32_t, uint32_t S) { return S; }
inline uint32_t pd_srcout_opaque(uint32_t, uint32_t) { return 0; }
inline uint32_t pd_srcatop_opaque(uint32_t D, uint32_t S) {
  return pd_srcover(D, S);
}
inline uint32_t pd_dstatop_opaque(uint32_t D, uint32_t S) {
  return pd_dstin(D, S);
}
inline uint32_t pd_xor_opaque(uint32_t D, uint32_t S) {
  return pd_dstout(D, S);
}
// The source's term of pd_multiply drops out, its weight 255 - Da being 0.
inline uint32_t pd_multiply_opaque(uint32_t D, uint32_t S) {
  uint32_t sa = S >> 24, r = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    uint32_t s = ch(S, shift), d = ch(D, shift);
    uint32_t v = gfx_div255(s * d) + gfx_div255(d * (255 - sa));
    r |= (v > 255 ? 255 : v) << shift;
  }
  return r;
}

// ---- Inks 41-49: separable blend modes -----------------------------------
// X is the term of both sides' common part, in units of 255 x 255.

inline int bx_overlay(int sc, int dc, int sa, int da) {
  return 2 * dc < da ? 2 * sc * dc : sa * da - 2 * (da - dc) * (sa - sc);
}
// Multiplying each colour by the other side's alpha compares the unpremultiplied colours without
// dividing. Source 64 at alpha 128 against destination 200 at alpha 255 compares 16320 with 25600,
// so the source is the darker.
inline int bx_darken(int sc, int dc, int sa, int da) {
  return sa * dc < da * sc ? sa * dc : da * sc;
}
inline int bx_lighten(int sc, int dc, int sa, int da) {
  return sa * dc > da * sc ? sa * dc : da * sc;
}
inline int bx_dodge(int sc, int dc, int sa, int da) {
  // The test can hold only when sc is below sa, so the divisor is positive. With both alphas 255,
  // source 128 over 64 gives 4161600 / 127 = 32768, channel 129.
  if (sa * dc + da * sc < sa * da)
    return sa == sc ? 0 : sa * sa * dc / (sa - sc);
  return sa * da;
}
inline int bx_burn(int sc, int dc, int sa, int da) {
  // A sum that does not pass sa x da burns to 0. With both alphas 255, source 128 over 200 leaves
  // t = 18615, and 255 x 18615 / 128 = 37084 becomes channel 145.
  int t = sa * dc + da * sc - sa * da;
  if (t > 0)
    return sc == 0 ? 0 : sa * t / sc;
  return 0;
}
// The formula of bx_overlay, but chosen by the source's brightness instead of the destination's.
inline int bx_hardlight(int sc, int dc, int sa, int da) {
  return 2 * sc < sa ? 2 * sc * dc : sa * da - 2 * (da - dc) * (sa - sc);
}
// The three cases of the usual soft-light formula. The square root is
// rounded to the nearest integer; a negative result of the second case
// (light source over a very dark destination) is kept, and the channel is
// limited to 0 afterwards.
inline int bx_softlight(int sc, int dc, int sa, int da) {
  if (2 * sc < sa) {
    // Alpha 0 must leave before the division by da.
    if (da == 0)
      return 0;
    return (int)((int64_t)dc * (sa * da + (sa - 2 * sc) * (da - dc)) / da);
  }
  if (8 * dc < da) {
    if (da == 0)
      return 0;
    int64_t t = (int64_t)sa * da * da -
                (int64_t)(2 * sc - sa) * (da - dc) * (3 * da - 8 * dc);
    // Needs 64 bits: dc x t can go beyond the range of int.
    int64_t q = (int64_t)dc * t;
    int64_t dd = (int64_t)da * da;
    // floor division, also for a negative numerator
    int64_t f = q / dd;
    // C++ division rounds towards zero, so a negative quotient with a remainder is lowered by one
    // to get the floor.
    if (q % dd != 0 && q < 0)
      f--;
    return (int)f;
  }
  // The root of dc x da is the root of the plain colour, already scaled by da. For dc = 64 and da
  // = 255 it is 128; under a white opaque source the result is 16320 + 64 x 255 = 32640, channel
  // 128.
  int root = (int)std::lround(std::sqrt((double)(dc * da)));
  return sa * dc + (root - dc) * (2 * sc - sa);
}
inline int bx_exclusion(int sc, int dc, int sa, int da) {
  return sa * dc + da * sc - 2 * sc * dc;
}

// div255 for the blend sums, which may leave 0-65025 only for pixels that
// are not premultiplied.
inline int div255signed(int x) { return x <= 0 ? 0 : (int)gfx_div255(x); }

template <int (*X)(int, int, int, int)>
inline uint32_t blendmode(uint32_t D, uint32_t S) {
  // Adds the part of each side that the other leaves uncovered to the common part X and rounds
  // only once, after the sum. The alpha is the coverage of both: 128 and 128 give 256 - 64 = 192.
  int sa = S >> 24, da = D >> 24;
  int c[3];
  for (int i = 0; i < 3; i++) {
    int shift = 16 - 8 * i;
    int sc = ch(S, shift), dc = ch(D, shift);
    c[i] = div255signed((255 - sa) * dc + (255 - da) * sc + X(sc, dc, sa, da));
  }
  return pack(sa + da - (int)gfx_div255(sa * da), c[0], c[1], c[2]);
}

template <int (*X)(int, int, int, int)>
inline uint32_t blendmode_opaque(uint32_t D, uint32_t S) {
  // With da fixed at 255 the source's uncovered part vanishes. The alpha byte comes back as 0, so
  // it carries no meaning in an opaque destination after these inks.
  int sa = S >> 24;
  int c[3];
  for (int i = 0; i < 3; i++) {
    int shift = 16 - 8 * i;
    int sc = ch(S, shift), dc = ch(D, shift);
    c[i] = div255signed((255 - sa) * dc + X(sc, dc, sa, 255));
  }
  return pack(0, c[0], c[1], c[2]);
}

// Rounds only the common minimum and leaves sc + dc exact, unlike the modes that go through
// blendmode. With both alphas 255, source 200 over 50 has the minimum 12750, or 50 after division,
// and gives 250 - 100 = 150.
inline uint32_t difference(uint32_t D, uint32_t S) {
  int sa = S >> 24, da = D >> 24;
  int c[3];
  for (int i = 0; i < 3; i++) {
    int shift = 16 - 8 * i;
    int sc = ch(S, shift), dc = ch(D, shift);
    int m = sa * dc < da * sc ? sa * dc : da * sc;
    c[i] = sc + dc - 2 * (int)gfx_div255(m);
  }
  return pack(sa + da - (int)gfx_div255(sa * da), c[0], c[1], c[2]);
}

inline uint32_t difference_opaque(uint32_t D, uint32_t S) {
  int sa = S >> 24;
  int c[3];
  for (int i = 0; i < 3; i++) {
    int shift = 16 - 8 * i;
    int sc = ch(S, shift), dc = ch(D, shift);
    int m = sa * dc < 255 * sc ? sa * dc : 255 * sc;
    c[i] = sc + dc - 2 * (int)gfx_div255(m);
  }
  return pack(0, c[0], c[1], c[2]);
}

// ---- The combine loop ----------------------------------------------------

template <uint32_t (*C)(uint32_t, uint32_t)>
void combine(uint32_t *dst, int32_t dststride, const uint32_t *src,
             int32_t srcstride, int32_t width, int32_t height,
             uint8_t opacity) {
  if (opacity == 0)
    return;
  for (int32_t y = 0; y < height; y++) {
    // Strides count bytes, so the step is taken on char pointers; the widening to intptr_t keeps y
    // x stride from overflowing 32 bits on large images.
    uint32_t *d = (uint32_t *)((char *)dst + (intptr_t)y * dststride);
    const uint32_t *s = (const uint32_t *)((const char *)src +
                                           (intptr_t)y * srcstride);
    // Tested once per row, so the full-opacity loop carries no mixing cost.
    if (opacity == 255) {
      for (int32_t x = 0; x < width; x++)
        d[x] = C(d[x], s[x]);
    } else {
      // Opacity fades the finished result, not the source, so it works for inks that ignore the
      // source too. Result 200 over an old value of 100 at opacity 128 gives 150.
      for (int32_t x = 0; x < width; x++)
        d[x] = mix(C(d[x], s[x]), d[x], opacity);
    }
  }
}

}  // namespace

// The two families by ink number. Entries 16 and 17 are the loops of inks
// 2 and 1.
#define GFX_INK_ROWS(ROW)                                                      \
  ROW(clear, inkop<op_clear>, inkop_opaque<op_clear>)                          \
  ROW(srcand, inkop<op_srcand>, inkop_opaque<op_srcand>)                       \
  ROW(srcandreverse, inkop<op_srcandreverse>, inkop_opaque<op_srcandreverse>)  \
  ROW(srccopy, inkop<op_srccopy>, inkop_opaque<op_srccopy>)                    \
  ROW(notsrcand, inkop<op_notsrcand>, inkop_opaque<op_notsrcand>)              \
  ROW(noop, inkop<op_noop>, inkop_opaque<op_noop>)                             \
  ROW(srcxor, inkop<op_srcxor>, inkop_opaque<op_srcxor>)                       \
  ROW(srcor, inkop<op_srcor>, inkop_opaque<op_srcor>)                          \
  ROW(notsrcandreverse, inkop<op_notsrcandreverse>,                            \
      inkop_opaque<op_notsrcandreverse>)                                       \
  ROW(notsrcxor, inkop<op_notsrcxor>, inkop_opaque<op_notsrcxor>)              \
  ROW(reverse, inkop<op_reverse>, inkop_opaque<op_reverse>)                    \
  ROW(srcorreverse, inkop<op_srcorreverse>, inkop_opaque<op_srcorreverse>)     \
  ROW(notsrccopy, inkop<op_notsrccopy>, inkop_opaque<op_notsrccopy>)           \
  ROW(notsrcor, inkop<op_notsrcor>, inkop_opaque<op_notsrcor>)                 \
  ROW(notsrcorreverse, inkop<op_notsrcorreverse>,                              \
      inkop_opaque<op_notsrcorreverse>)                                        \
  ROW(set, inkop<op_set>, inkop_opaque<op_set>)                                \
  ROW(blend, inkop<op_blend>, inkop_opaque<op_blend>)                          \
  ROW(addpin, inkop<op_addpin>, inkop_opaque<op_addpin>)                       \
  ROW(addover, inkop<op_addover>, inkop_opaque<op_addover>)                    \
  ROW(subpin, inkop<op_subpin>, inkop_opaque<op_subpin>)                       \
  ROW(transparent, inkop<op_transparent>, inkop_opaque<op_transparent>)        \
  ROW(addmax, inkop<op_addmax>, inkop_opaque<op_addmax>)                       \
  ROW(subover, inkop<op_subover>, inkop_opaque<op_subover>)                    \
  ROW(admin, inkop<op_admin>, inkop_opaque<op_admin>)                          \
  ROW(blendclear, pd_clear, pd_clear)                                          \
  ROW(blendsrc, pd_src, pd_src)                                                \
  ROW(blenddst, pd_dst, pd_dst)                                                \
  ROW(blendsrcover, pd_srcover, pd_srcover)                                    \
  ROW(blenddstover, pd_dstover, pd_dstover_opaque)                             \
  ROW(blendsrcin, pd_srcin, pd_srcin_opaque)                                   \
  ROW(blenddstin, pd_dstin, pd_dstin)                                          \
  ROW(blendsrcout, pd_srcout, pd_srcout_opaque)                                \
  ROW(blenddstout, pd_dstout, pd_dstout)                                       \
  ROW(blendsrcatop, pd_srcatop, pd_srcatop_opaque)                             \
  ROW(blenddstatop, pd_dstatop, pd_dstatop_opaque)                             \
  ROW(blendxor, pd_xor, pd_xor_opaque)                                         \
  ROW(blendplus, pd_plus, pd_plus)                                             \
  ROW(blendmultiply, pd_multiply, pd_multiply_opaque)                          \
  ROW(blendscreen, pd_screen, pd_screen)                                       \
  ROW(blendoverlay, blendmode<bx_overlay>, blendmode_opaque<bx_overlay>)       \
  ROW(blenddarken, blendmode<bx_darken>, blendmode_opaque<bx_darken>)          \
  ROW(blendlighten, blendmode<bx_lighten>, blendmode_opaque<bx_lighten>)       \
  ROW(blenddodge, blendmode<bx_dodge>, blendmode_opaque<bx_dodge>)             \
  ROW(blendburn, blendmode<bx_burn>, blendmode_opaque<bx_burn>)                \
  ROW(blendhardlight, blendmode<bx_hardlight>, blendmode_opaque<bx_hardlight>) \
  ROW(blendsoftlight, blendmode<bx_softlight>, blendmode_opaque<bx_softlight>) \
  ROW(blenddifference, difference, difference_opaque)                          \
  ROW(blendexclusion, blendmode<bx_exclusion>, blendmode_opaque<bx_exclusion>)

// The combiners, gfx_ink_<name> and gfx_ink_<name>_opaque.
#define GFX_INK_DEFINE(name, alpha, opaque)                                    \
  static uint32_t gfx_ink_##name(uint32_t D, uint32_t S) {                     \
    return alpha(D, S);                                                        \
  }                                                                            \
  static uint32_t gfx_ink_##name##_opaque(uint32_t D, uint32_t S) {            \
    return opaque(D, S);                                                       \
  }
// Gives every combiner a named function of one signature, which combine then takes as its template
// argument.
GFX_INK_ROWS(GFX_INK_DEFINE)

#define GFX_INK_ALPHA(name, alpha, opaque) combine<gfx_ink_##name>,
#define GFX_INK_OPAQUE(name, alpha, opaque) combine<gfx_ink_##name##_opaque>,

namespace {
// Both arrays expand from the same list, so one index picks the same operation in each. The list's
// order is therefore part of the ink numbering.
constexpr DzInkCombine distinct[] = {GFX_INK_ROWS(GFX_INK_ALPHA)};
constexpr DzInkCombine distinctopaque[] = {GFX_INK_ROWS(GFX_INK_OPAQUE)};
// 50 inks less the two that share a loop. It checks the number of rows but not their order.
static_assert(sizeof distinct / sizeof distinct[0] == 48, "48 combiners");
// Ink number -> row of the distinct combiners (16 and 17 reuse 2 and 1).
constexpr int row(int ink) {
  return ink == 16 ? 2 : ink == 17 ? 1 : ink > 17 ? ink - 2 : ink;
}
}  // namespace

// Written out entry by entry so that the tables are constant-initialized and ready before any
// dynamic initializer runs. If Dzinkcount grew, the entries not listed here would be null
// pointers.
#define GFX_INK_TABLE(T)                                                       \
  {                                                                            \
    T[row(0)], T[row(1)], T[row(2)], T[row(3)], T[row(4)], T[row(5)],          \
        T[row(6)], T[row(7)], T[row(8)], T[row(9)], T[row(10)], T[row(11)],    \
        T[row(12)], T[row(13)], T[row(14)], T[row(15)], T[row(16)],            \
        T[row(17)], T[row(18)], T[row(19)], T[row(20)], T[row(21)],            \
        T[row(22)], T[row(23)], T[row(24)], T[row(25)], T[row(26)],            \
        T[row(27)], T[row(28)], T[row(29)], T[row(30)], T[row(31)],            \
        T[row(32)], T[row(33)], T[row(34)], T[row(35)], T[row(36)],            \
        T[row(37)], T[row(38)], T[row(39)], T[row(40)], T[row(41)],            \
        T[row(42)], T[row(43)], T[row(44)], T[row(45)], T[row(46)],            \
        T[row(47)], T[row(48)], T[row(49)]                                     \
  }

const DzInkCombine Dzinkcombiners[Dzinkcount] = GFX_INK_TABLE(distinct);
const DzInkCombine Dzinkcombinersopaque[Dzinkcount] = GFX_INK_TABLE(
    distinctopaque);
