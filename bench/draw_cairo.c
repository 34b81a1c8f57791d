/* The drawing benchmark's cairo twin: the scene of drawscene.h filled
   (even-odd) and stroked (round caps and joins) with cairo's image
   surface, then the mixed shapes and text runs of drawmixed.h on a
   window-sized surface (plain shapes without anti-aliasing, text in
   DejaVu Sans through fontconfig), timed alike. Built only by
   bench/draw.sh.
     draw_cairo [picture.png [mixed.png]] */
#include <cairo.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

#include "drawmixed.h"
#include "drawscene.h"

/* Milliseconds on a clock that does not jump when the system time is set: 2 s and 500,000,000 ns
   give 2500. */
static double now(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

/* Makes a 0xRRGGBB colour the opaque source. cairo takes channels from 0 to 1, so 0xff gives 1.0
   and 0x80 about 0.502. */
static void colour(cairo_t *cr, uint32_t c) {
  cairo_set_source_rgb(cr, (c >> 16 & 0xff) / 255.0, (c >> 8 & 0xff) / 255.0,
                       (c & 0xff) / 255.0);
}

/* Fills and strokes shapes [first, last) and answers the milliseconds taken, the building of the
   paths included. The fill rule, line caps and joins are those the caller has set on the context. */
static double draw(const struct scene *s, cairo_t *cr, int first, int last) {
  double start = now();
  int i, k;
  for (i = first; i < last; i++) {
    const struct scene_shape *sh = &s->shapes[i];
    const int32_t *p = s->points + 2 * sh->firstpoint;
    /* The current point in pixels, kept up to date by each operation because a quad needs its
       starting point. */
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
        /* cairo has only cubic curves. The same curve as a cubic has its control points two thirds
           of the way from each end to the quad's control point: from (0, 0) by (3, 6) to (6, 0),
           they are (2, 4) and (4, 4). */
        cairo_curve_to(cr, x + 2.0 / 3 * (cx - x), y + 2.0 / 3 * (cy - y),
                       ex + 2.0 / 3 * (cx - ex), ey + 2.0 / 3 * (cy - ey), ex,
                       ey);
        /* Changed only after the curve is added, as the sums above need the old point. */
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
        /* The current point is not followed here, since a close is the last operation of each
           shape in the scene. */
        cairo_close_path(cr);
        break;
      }
    }
    colour(cr, sh->fill);
    /* Keeps the path for the stroke below; a plain cairo_fill would clear it and leave nothing to
       stroke. */
    cairo_fill_preserve(cr);
    colour(cr, sh->stroke);
    cairo_set_line_width(cr, sh->width);
    cairo_stroke(cr);
  }
  return now() - start;
}

/* The outline of the oval in the box. */
static void oval(cairo_t *cr, double x, double y, double w, double h) {
  /* A unit circle is moved and scaled to the box: for a box at (10, 20) of 40 x 20, the centre is
     (30, 30) and the scales 20 and 10. Neither side may be 0, as cairo refuses a scale of 0. */
  cairo_save(cr);
  cairo_translate(cr, x + w / 2, y + h / 2);
  cairo_scale(cr, w / 2, h / 2);
  cairo_new_path(cr);
  cairo_arc(cr, 0, 0, 1, 0, 2 * 3.141592653589793);
  /* Restoring drops the scale but keeps the path, so a later stroke has the same line width all
     round. */
  cairo_restore(cr);
}

/* With DZ_DRAWBENCH_KINDS set, the milliseconds of each kind of shape,
   plain and anti-aliased, go to standard error. */
static double drawshapes(const struct mixed_shape *shapes, cairo_t *cr) {
  static const char *const names[MIXED_KINDS] = {
      "fillrect",  "framerect", "line",   "filloval",
      "frameoval", "roundrect", "polygon"};
  double kinds[MIXED_KINDS][2] = {{0}};
  int bykind = getenv("DZ_DRAWBENCH_KINDS") != NULL;
  double start = now(), end;
  int i, k;
  for (i = 0; i < MIXED_SHAPES; i++) {
    const struct mixed_shape *s = &shapes[i];
    double shapestart = bykind ? now() : start;
    /* Outlines of odd width are moved by half a pixel to cover whole pixels: at x = 10 a width of
       1 is centred on 10.5 and covers 10 to 11, while a width of 2 centred on 10 covers 9 to 11.
       Filled shapes don't use the shift. */
    double x = s->x, y = s->y, w = s->w, h = s->h, c = s->width % 2 ? 0.5 : 0;
    cairo_set_antialias(cr, s->smooth ? CAIRO_ANTIALIAS_DEFAULT
                                      : CAIRO_ANTIALIAS_NONE);
    colour(cr, s->colour);
    cairo_set_line_width(cr, s->width);
    cairo_new_path(cr);
    switch (s->kind) {
    case MIXED_FILLRECT:
      cairo_rectangle(cr, x, y, w, h);
      cairo_fill(cr);
      break;
    case MIXED_FRAMERECT:
      cairo_rectangle(cr, x + c, y + c, w, h);
      cairo_stroke(cr);
      break;
    case MIXED_LINE:
      cairo_move_to(cr, x + c, y + c);
      cairo_line_to(cr, x + w + c, y + h + c);
      cairo_stroke(cr);
      break;
    case MIXED_FILLOVAL:
      oval(cr, x, y, w, h);
      cairo_fill(cr);
      break;
    case MIXED_FRAMEOVAL:
      oval(cr, x + c, y + c, w, h);
      cairo_stroke(cr);
      break;
    case MIXED_ROUNDRECT: {
      double r = 6;
      /* Clockwise from the top right corner. cairo joins each arc to the end of the one before
         with a straight line, which makes the right, bottom and left sides; closing the path makes
         the top. */
      cairo_arc(cr, x + w - r, y + r, r, -1.5707963267948966, 0);
      cairo_arc(cr, x + w - r, y + h - r, r, 0, 1.5707963267948966);
      cairo_arc(cr, x + r, y + h - r, r, 1.5707963267948966, 3.141592653589793);
      cairo_arc(cr, x + r, y + r, r, 3.141592653589793, 4.71238898038469);
      cairo_close_path(cr);
      cairo_fill(cr);
      break;
    }
    case MIXED_POLYGON: {
      int xs[5], ys[5];
      mixed_pentagon(s, xs, ys);
      cairo_move_to(cr, xs[0], ys[0]);
      for (k = 1; k < 5; k++)
        cairo_line_to(cr, xs[k], ys[k]);
      cairo_close_path(cr);
      cairo_fill(cr);
      break;
    }
    }
    if (bykind)
      kinds[s->kind][s->smooth != 0] += now() - shapestart;
  }
  /* The table below is printed after this reading and so is not timed. */
  end = now();
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
  for (k = 0; bykind && k < MIXED_KINDS; k++)
    fprintf(stderr, "%-10s plain %6.1f smooth %6.1f\n", names[k], kinds[k][0],
            kinds[k][1]);
  return end - start;
}

/* Draws the text runs and answers the milliseconds taken. The variable start holds the starting
   time first and the time taken at the end. */
static double drawtexts(const struct mixed_run *runs, cairo_t *cr) {
  cairo_font_face_t *faces[2];
  cairo_font_options_t *options = cairo_font_options_create();
  double start;
  int i;
  faces[0] = cairo_toy_font_face_create("DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
                                        CAIRO_FONT_WEIGHT_NORMAL);
  faces[1] = cairo_toy_font_face_create("DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
                                        CAIRO_FONT_WEIGHT_BOLD);
  /* Set before the loop below, because cairo's scaled fonts depend on these options: fonts
     prepared with others would not serve the timed runs. */
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
  cairo_set_font_options(cr, options);
  /* The fonts are loaded before, as the engine's are. */
  for (i = 0; i < 8; i++) {
    /* The eight turns cover each size in plain and bold: turn 5 takes the bold face (5 & 1) at
       size 14 (index 5 / 2 = 2). */
    cairo_set_font_face(cr, faces[i & 1]);
    cairo_set_font_size(cr, mixed_sizes[i / 2]);
    /* Far outside the window, so that the letter leaves no mark on the picture. */
    cairo_move_to(cr, -100, -100);
    cairo_show_text(cr, "a");
  }
  start = now();
  for (i = 0; i < MIXED_RUNS; i++) {
    const struct mixed_run *t = &runs[i];
    /* The bold field is 0 or 1 and picks the face directly. */
    cairo_set_font_face(cr, faces[t->bold]);
    cairo_set_font_size(cr, t->size);
    colour(cr, t->colour);
    cairo_move_to(cr, t->x, t->y);
    cairo_show_text(cr, mixed_words[t->word]);
  }
  start = now() - start;
  cairo_font_face_destroy(faces[0]);
  cairo_font_face_destroy(faces[1]);
  cairo_font_options_destroy(options);
  return start;
}

/* Goes through the same four parts in the same order as the engine's program and prints the same
   line, so that the figures can be set side by side. */
int main(int argc, char **argv) {
  struct scene s;
  cairo_surface_t *surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32,
                                                        SCENE_SIZE, SCENE_SIZE);
  cairo_t *cr = cairo_create(surface);
  cairo_surface_t *window;
  cairo_t *wcr;
  struct mixed_shape *shapes;
  struct mixed_run *runs;
  double polygons, curves, drawn, text;
  if (!scene_make(&s)) {
    fprintf(stderr, "draw_cairo: out of memory\n");
    return 1;
  }
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  /* The engine's side fills this scene even-odd too. The random points make outlines that cross
     themselves, where another rule would fill other areas. These three settings belong to this
     context alone; the window's context keeps cairo's defaults. */
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  polygons = draw(&s, cr, 0, s.npolygons);
  curves = draw(&s, cr, s.npolygons, s.nshapes);
  window = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, MIXED_WIDTH,
                                      MIXED_HEIGHT);
  wcr = cairo_create(window);
  if (!mixed_make(&shapes, &runs)) {
    fprintf(stderr, "draw_cairo: out of memory\n");
    return 1;
  }
  cairo_set_source_rgb(wcr, 1, 1, 1);
  cairo_paint(wcr);
  /* As in the engine's program, the shapes come first and the text is drawn over them. */
  drawn = drawshapes(shapes, wcr);
  text = drawtexts(runs, wcr);
  printf("polygons %.1f curves %.1f shapes %.1f text %.1f\n", polygons, curves,
         drawn, text);
  /* The pictures are written after the timing is done and printed; the second one needs the first
     name to be given as well. */
  if (argc > 1 &&
      cairo_surface_write_to_png(surface, argv[1]) != CAIRO_STATUS_SUCCESS) {
    fprintf(stderr, "draw_cairo: can't write %s\n", argv[1]);
    return 1;
  }
  if (argc > 2 &&
      cairo_surface_write_to_png(window, argv[2]) != CAIRO_STATUS_SUCCESS) {
    fprintf(stderr, "draw_cairo: can't write %s\n", argv[2]);
    return 1;
  }
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  cairo_destroy(wcr);
  cairo_surface_destroy(window);
  free(shapes);
  free(runs);
  scene_free(&s);
  return 0;
}
