// The pattern cache's sharing: one pixmap per image id for every object
// that asks, kept until the last gives it back; an id without an image
// gives none and leaves no entry.
#include <gtest/gtest.h>

#include "images/patterncache.h"

namespace {

// Pixmaps stood in for by addresses in an array: made and freed counted.
class CountingCache : public DzPatternCache {
public:
  int made = 0, freed = 0;

protected:
  DzDrawable *makepattern(uint32_t id, DzObject *asking) override {
    if (id == 404)
      return nullptr;
    return reinterpret_cast<DzDrawable *>(&slots[made++ % 8]);
  }
  void freepattern(DzDrawable *pixmap) override { freed++; }

private:
  char slots[8] = {};
};

TEST(PatternCache, ObjectsShareOnePixmapUntilTheLastGivesItBack) {
  CountingCache cache;
  DzDrawable *a = cache.get(1001, nullptr);
  DzDrawable *b = cache.get(1001, nullptr);
  DzDrawable *c = cache.get(1002, nullptr);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
  EXPECT_EQ(cache.made, 2);
  EXPECT_EQ(cache.count(), 2u);
  cache.release(a);
  EXPECT_EQ(a, nullptr);
  EXPECT_EQ(cache.freed, 0);
  EXPECT_EQ(cache.count(), 2u);
  cache.release(b);
  EXPECT_EQ(cache.freed, 1);
  EXPECT_EQ(cache.count(), 1u);
  // Asked again, the pattern is made again.
  DzDrawable *d = cache.get(1001, nullptr);
  EXPECT_EQ(cache.made, 3);
  cache.release(d);
  cache.release(c);
  EXPECT_EQ(cache.freed, 3);
  EXPECT_EQ(cache.count(), 0u);
}

TEST(PatternCache, NoImageGivesNoneAndNoEntry) {
  CountingCache cache;
  EXPECT_EQ(cache.get(404, nullptr), nullptr);
  EXPECT_EQ(cache.count(), 0u);
  DzDrawable *none = nullptr;
  cache.release(none);
  char other = 0;
  DzDrawable *stranger = reinterpret_cast<DzDrawable *>(&other);
  cache.release(stranger);
  EXPECT_EQ(stranger, nullptr);
  EXPECT_EQ(cache.freed, 0);
}

}  // namespace
