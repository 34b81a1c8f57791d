/* The scene of the drawing benchmark, made alike for the engine and for
   its cairo twin: random polygons and closed paths with curves on a
   1024 x 1024 surface. Coordinates are in 1/256 pixel. Plain C, so that
   both programs include it. */
#ifndef DZ_BENCH_DRAWSCENE_H
#define DZ_BENCH_DRAWSCENE_H

#include <stdint.h>
#include <stdlib.h>

#define SCENE_SIZE 1024
#define SCENE_POLYGONS 10000
#define SCENE_PATHS 1000

enum { SCENE_MOVE, SCENE_LINE, SCENE_QUAD, SCENE_CUBIC, SCENE_CLOSE };

/* A shape: its operations and points (x, y pairs) in the scene's arrays,
   its fill and stroke colours (opaque RGB) and its stroke width. */
struct scene_shape {
  int firstop, nops, firstpoint;
  uint32_t fill, stroke;
  int width;
};

struct scene {
  struct scene_shape *shapes;
  int nshapes, npolygons;
  unsigned char *ops;
  int32_t *points;
  int nops, npoints;
};

static uint32_t scene_random(uint32_t *state) {
  uint32_t x = *state;
  x ^= x << 13;
  x ^= x >> 17;
  x ^= x << 5;
  return *state = x;
}

static void scene_op(struct scene *s, int op) {
  s->ops[s->nops++] = (unsigned char)op;
}

/* A random point of the box (x, y, size) in 1/256 pixel. */
static void scene_point(struct scene *s, uint32_t *r, int x, int y, int size) {
  s->points[2 * s->npoints] = x * 256 + (int32_t)(scene_random(r) %
                                                  (uint32_t)(size * 256));
  s->points[2 * s->npoints + 1] = y * 256 + (int32_t)(scene_random(r) %
                                                      (uint32_t)(size * 256));
  s->npoints++;
}

/* Makes the scene: first the polygons, then the curved paths. */
static int scene_make(struct scene *s) {
  uint32_t r = 2463534242u;
  int n = SCENE_POLYGONS + SCENE_PATHS, i, k;
  s->shapes = (struct scene_shape *)malloc(sizeof(struct scene_shape) * n);
  s->ops = (unsigned char *)malloc((size_t)n * 16);
  s->points = (int32_t *)malloc((size_t)n * 32 * 2 * sizeof(int32_t));
  if (!s->shapes || !s->ops || !s->points)
    return 0;
  s->nshapes = n;
  s->npolygons = SCENE_POLYGONS;
  s->nops = s->npoints = 0;
  for (i = 0; i < n; i++) {
    struct scene_shape *sh = &s->shapes[i];
    int polygon = i < SCENE_POLYGONS;
    int size = polygon ? 10 + (int)(scene_random(&r) % 100)
                       : 40 + (int)(scene_random(&r) % 260);
    int x = (int)(scene_random(&r) % (uint32_t)(SCENE_SIZE - size));
    int y = (int)(scene_random(&r) % (uint32_t)(SCENE_SIZE - size));
    int parts = polygon ? 3 + (int)(scene_random(&r) % 8)
                        : 3 + (int)(scene_random(&r) % 4);
    sh->firstop = s->nops;
    sh->firstpoint = s->npoints;
    sh->fill = scene_random(&r) & 0xffffff;
    sh->stroke = scene_random(&r) & 0xffffff;
    sh->width = 1 + (int)(scene_random(&r) % 4);
    scene_op(s, SCENE_MOVE);
    scene_point(s, &r, x, y, size);
    for (k = 0; k < (polygon ? parts - 1 : parts); k++) {
      int op = polygon                  ? SCENE_LINE
               : (scene_random(&r) & 1) ? SCENE_CUBIC
                                        : SCENE_QUAD;
      int j, m = op == SCENE_LINE ? 1 : op == SCENE_QUAD ? 2 : 3;
      scene_op(s, op);
      for (j = 0; j < m; j++)
        scene_point(s, &r, x, y, size);
    }
    scene_op(s, SCENE_CLOSE);
    sh->nops = s->nops - sh->firstop;
  }
  return 1;
}

static void scene_free(struct scene *s) {
  free(s->shapes);
  free(s->ops);
  free(s->points);
}

#endif
