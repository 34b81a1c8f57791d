/* The PDF printing benchmark's cairo twin: 100 pages (or argv[1]) of a
   PDF, each drawn as the engine prints one card of bench/print_cards.dz:
   on Letter paper, at the printMargins' corner (72, 72), the card's white
   background clipped to its 500 x 600 rectangle, the field's bevelled
   frame and white inside (one clipped fill each, as the card draws them)
   and its 30 lines of text in DejaVu Sans at 14 points, 18 points apart.
   cairo is loaded at run time like the engine's FreeType, fontconfig and
   zlib, so that "none" (the text made, nothing printed) costs what the
   engine's "none" costs: the libraries are loaded only to print.
   Prints the milliseconds of processor time from before cairo is loaded to
   the finished file. Built only by bench/print_cards.sh.
     print_cards_cairo [pages [file.pdf | none]] */
#include <cairo-pdf.h>
#include <cairo.h>
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

static double cpums(void) {
  struct timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

/* The cairo calls the twin makes, bound by name. */
/* clang-format off */
#define CAIRO_CALLS(X)                                                         \
  X(cairo_pdf_surface_create) X(cairo_create) X(cairo_select_font_face)        \
  X(cairo_set_font_size) X(cairo_move_to) X(cairo_show_text)                   \
  X(cairo_show_page) X(cairo_destroy) X(cairo_surface_finish)                  \
  X(cairo_surface_destroy) X(cairo_save) X(cairo_restore) X(cairo_rectangle)   \
  X(cairo_clip) X(cairo_fill) X(cairo_set_source_rgb) X(cairo_translate)       \
  X(cairo_new_path) X(cairo_line_to) X(cairo_close_path)
/* clang-format on */
#define POINTER(name) static __typeof__(name) *p_##name;
CAIRO_CALLS(POINTER)

static int loadcairo(void) {
  void *lib = dlopen("libcairo.so.2", RTLD_NOW | RTLD_LOCAL);
  if (lib == NULL)
    return 0;
#define BIND(name)                                                             \
  if ((*(void **)&p_##name = dlsym(lib, #name)) == NULL)                       \
    return 0;
  CAIRO_CALLS(BIND)
  return 1;
}

/* One filled shape of the card, clipped as the engine clips it: the clip
   rectangle, the colour, and the quadrilateral's corners. */
struct fill {
  double clip[4];
  double grey;
  double corner[4][2];
};

static const struct fill card[] = {
    {{0, 0, 500, 600}, 1, {{0, 0}, {500, 0}, {500, 600}, {0, 600}}},
    {{10, 10, 480, 580}, 0.533, {{10, 10}, {11, 10}, {11, 589}, {10, 589}}},
    {{10, 10, 480, 580}, 0.533, {{10, 10}, {489, 10}, {489, 11}, {10, 11}}},
    {{10, 10, 480, 580}, 0, {{11, 11}, {12, 11}, {12, 588}, {11, 588}}},
    {{10, 10, 480, 580}, 0, {{11, 11}, {488, 11}, {488, 12}, {11, 12}}},
    {{10, 10, 480, 580}, 0, {{11, 588}, {489, 588}, {489, 589}, {11, 589}}},
    {{10, 10, 480, 580}, 0, {{488, 11}, {489, 11}, {489, 589}, {488, 589}}},
    {{10, 10, 480, 580}, 1, {{10, 589}, {490, 589}, {490, 590}, {10, 590}}},
    {{10, 10, 480, 580}, 1, {{489, 10}, {490, 10}, {490, 590}, {489, 590}}},
    {{12, 12, 476, 576}, 1, {{12, 12}, {488, 12}, {488, 588}, {12, 588}}},
};

static void drawfill(cairo_t *cr, const struct fill *f) {
  p_cairo_save(cr);
  p_cairo_rectangle(cr, f->clip[0], f->clip[1], f->clip[2], f->clip[3]);
  p_cairo_clip(cr);
  p_cairo_set_source_rgb(cr, f->grey, f->grey, f->grey);
  p_cairo_new_path(cr);
  p_cairo_move_to(cr, f->corner[0][0], f->corner[0][1]);
  for (int k = 1; k < 4; k++)
    p_cairo_line_to(cr, f->corner[k][0], f->corner[k][1]);
  p_cairo_close_path(cr);
  p_cairo_fill(cr);
  p_cairo_restore(cr);
}

int main(int argc, char **argv) {
  int n = argc > 1 ? atoi(argv[1]) : 100;
  const char *out = argc > 2 ? argv[2] : "/dev/null";
  char(*lines)[80] = malloc((size_t)n * 30 * sizeof *lines);
  if (lines == NULL)
    return 1;
  for (int c = 1; c <= n; c++)
    for (int i = 1; i <= 30; i++)
      snprintf(lines[(c - 1) * 30 + i - 1], sizeof lines[0],
               "Card %d line %d of the printed text, with figures %d", c, i,
               c * i);
  if (strcmp(out, "none") == 0) {
    free(lines);
    return 0;
  }
  double start = cpums();
  if (!loadcairo())
    return 1;
  cairo_surface_t *s = p_cairo_pdf_surface_create(out, 612, 792);
  cairo_t *cr = p_cairo_create(s);
  p_cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
                           CAIRO_FONT_WEIGHT_NORMAL);
  p_cairo_set_font_size(cr, 14);
  for (int c = 0; c < n; c++) {
    p_cairo_save(cr);
    p_cairo_translate(cr, 72, 72);
    p_cairo_rectangle(cr, 0, 0, 500, 600);
    p_cairo_clip(cr);
    for (size_t k = 0; k < sizeof card / sizeof *card; k++)
      drawfill(cr, &card[k]);
    p_cairo_save(cr);
    p_cairo_rectangle(cr, 12, 12, 476, 576);
    p_cairo_clip(cr);
    p_cairo_set_source_rgb(cr, 0, 0, 0);
    for (int i = 0; i < 30; i++) {
      p_cairo_move_to(cr, 18, 28 + 18 * i);
      p_cairo_show_text(cr, lines[c * 30 + i]);
    }
    p_cairo_restore(cr);
    p_cairo_restore(cr);
    p_cairo_show_page(cr);
  }
  p_cairo_destroy(cr);
  p_cairo_surface_finish(s);
  p_cairo_surface_destroy(s);
  printf("%.0f\n", cpums() - start);
  free(lines);
  return 0;
}
