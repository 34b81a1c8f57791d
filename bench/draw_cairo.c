/* The drawing benchmark's cairo twin: the scene of drawscene.h filled
   (even-odd) and stroked (round caps and joins) with cairo's image
   surface, timed alike. Built only by bench/draw.sh.
     draw_cairo [picture.png] */
#include <cairo.h>
#include <stdio.h>
#include <time.h>

#include "drawscene.h"

static double now(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

static void colour(cairo_t *cr, uint32_t c) {
  cairo_set_source_rgb(cr, (c >> 16 & 0xff) / 255.0, (c >> 8 & 0xff) / 255.0,
                       (c & 0xff) / 255.0);
}

static double draw(const struct scene *s, cairo_t *cr, int first, int last) {
  double start = now();
  int i, k;
  for (i = first; i < last; i++) {
    const struct scene_shape *sh = &s->shapes[i];
    const int32_t *p = s->points + 2 * sh->firstpoint;
    double x = 0, y = 0;
    cairo_new_path(cr);
    for (k = 0; k < sh->nops; k++) {
      switch (s->ops[sh->firstop + k]) {
      case SCENE_MOVE:
        x = p[0] / 256.0, y = p[1] / 256.0;
        cairo_move_to(cr, x, y);
        p += 2;
        break;
      case SCENE_LINE:
        x = p[0] / 256.0, y = p[1] / 256.0;
        cairo_line_to(cr, x, y);
        p += 2;
        break;
      case SCENE_QUAD: {
        double cx = p[0] / 256.0, cy = p[1] / 256.0;
        double ex = p[2] / 256.0, ey = p[3] / 256.0;
        cairo_curve_to(cr, x + 2.0 / 3 * (cx - x), y + 2.0 / 3 * (cy - y),
                       ex + 2.0 / 3 * (cx - ex), ey + 2.0 / 3 * (cy - ey), ex,
                       ey);
        x = ex, y = ey;
        p += 4;
        break;
      }
      case SCENE_CUBIC:
        cairo_curve_to(cr, p[0] / 256.0, p[1] / 256.0, p[2] / 256.0,
                       p[3] / 256.0, p[4] / 256.0, p[5] / 256.0);
        x = p[4] / 256.0, y = p[5] / 256.0;
        p += 6;
        break;
      case SCENE_CLOSE:
        cairo_close_path(cr);
        break;
      }
    }
    colour(cr, sh->fill);
    cairo_fill_preserve(cr);
    colour(cr, sh->stroke);
    cairo_set_line_width(cr, sh->width);
    cairo_stroke(cr);
  }
  return now() - start;
}

int main(int argc, char **argv) {
  struct scene s;
  cairo_surface_t *surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32,
                                                        SCENE_SIZE, SCENE_SIZE);
  cairo_t *cr = cairo_create(surface);
  double polygons, curves;
  if (!scene_make(&s)) {
    fprintf(stderr, "draw_cairo: out of memory\n");
    return 1;
  }
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  polygons = draw(&s, cr, 0, s.npolygons);
  curves = draw(&s, cr, s.npolygons, s.nshapes);
  printf("polygons %.1f curves %.1f\n", polygons, curves);
  if (argc > 1 &&
      cairo_surface_write_to_png(surface, argv[1]) != CAIRO_STATUS_SUCCESS) {
    fprintf(stderr, "draw_cairo: can't write %s\n", argv[1]);
    return 1;
  }
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  scene_free(&s);
  return 0;
}
