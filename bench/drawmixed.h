/* The second scene of the drawing benchmark, made alike for the engine and
   for its cairo twin: 100,000 mixed shapes (rectangles filled and framed,
   lines, ovals filled and framed, rounded rectangles, pentagons; every
   other one anti-aliased) and 100,000 short runs of text in DejaVu Sans
   (four sizes, plain and bold) on a window of 1024 x 768. Plain C, so
   that both programs include it. */
#ifndef DZ_BENCH_DRAWMIXED_H
#define DZ_BENCH_DRAWMIXED_H

#include <math.h>
#include <stdint.h>
#include <stdlib.h>

#define MIXED_WIDTH 1024
#define MIXED_HEIGHT 768
#define MIXED_SHAPES 100000
#define MIXED_RUNS 100000

enum {
  MIXED_FILLRECT,
  MIXED_FRAMERECT,
  MIXED_LINE,
  MIXED_FILLOVAL,
  MIXED_FRAMEOVAL,
  MIXED_ROUNDRECT,
  MIXED_POLYGON,
  MIXED_KINDS
};

/* A shape: its kind, bounds, line width (1-3), colour (opaque RGB) and
   whether it is anti-aliased; a pentagon's points lie on the oval of its
   bounds. */
struct mixed_shape {
  int kind, x, y, w, h, width, smooth;
  uint32_t colour;
};

/* A run: a word of the list at (x, y) (y the baseline), its size, bold or
   not, and colour. */
struct mixed_run {
  int word, x, y, size, bold;
  uint32_t colour;
};

static const char *const mixed_words[] = {
    "card", "stack",  "Hello", "field",   "button", "mouseUp",
    "put",  "answer", "42",    "go next", "Wave",   "AVATAR"};
#define MIXED_WORDS (sizeof mixed_words / sizeof mixed_words[0])
static const int mixed_sizes[] = {9, 12, 14, 18};

static uint32_t mixed_random(uint32_t *state) {
  uint32_t x = *state;
  x ^= x << 13;
  x ^= x >> 17;
  x ^= x << 5;
  return *state = x;
}

/* The five points of a pentagon shape. */
static void mixed_pentagon(const struct mixed_shape *s, int *xs, int *ys) {
  int k;
  for (k = 0; k < 5; k++) {
    double a = -1.5707963267948966 + k * 1.2566370614359172;
    xs[k] = s->x + s->w / 2 + (int)(s->w / 2 * cos(a));
    ys[k] = s->y + s->h / 2 + (int)(s->h / 2 * sin(a));
  }
}

/* The shapes and runs, or none without memory (free both with free). */
static int mixed_make(struct mixed_shape **shapes, struct mixed_run **runs) {
  uint32_t r = 88172645u;
  int i;
  *shapes = (struct mixed_shape *)malloc(sizeof **shapes * MIXED_SHAPES);
  *runs = (struct mixed_run *)malloc(sizeof **runs * MIXED_RUNS);
  if (!*shapes || !*runs)
    return 0;
  for (i = 0; i < MIXED_SHAPES; i++) {
    struct mixed_shape *s = &(*shapes)[i];
    s->kind = (int)(mixed_random(&r) % MIXED_KINDS);
    s->w = 8 + (int)(mixed_random(&r) % 60);
    s->h = 8 + (int)(mixed_random(&r) % 60);
    s->x = (int)(mixed_random(&r) % (MIXED_WIDTH - s->w));
    s->y = (int)(mixed_random(&r) % (MIXED_HEIGHT - s->h));
    s->width = 1 + (int)(mixed_random(&r) % 3);
    s->colour = mixed_random(&r) & 0xffffff;
    s->smooth = i & 1;
  }
  for (i = 0; i < MIXED_RUNS; i++) {
    struct mixed_run *t = &(*runs)[i];
    t->word = (int)(mixed_random(&r) % MIXED_WORDS);
    t->size = mixed_sizes[mixed_random(&r) % 4];
    t->bold = (mixed_random(&r) & 3) == 0;
    t->x = (int)(mixed_random(&r) % (MIXED_WIDTH - 80));
    t->y = 20 + (int)(mixed_random(&r) % (MIXED_HEIGHT - 24));
    t->colour = mixed_random(&r) & 0xffffff;
  }
  return 1;
}

#endif
