/* The PDF printing benchmark's cairo twin: 100 pages (or argv[1]) of a
   PDF, each with the 30 lines of text that bench/print_cards.dz puts into
   its field, in DejaVu Sans at 12 points through cairo's PDF surface.
   Prints the milliseconds of processor time from the first page to the
   finished file (the text made before the clock starts, as the script's
   fields hold it already). Built only by bench/print_cards.sh.
     print_cards_cairo [pages [file.pdf]] */
#include <cairo-pdf.h>
#include <cairo.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

static double cpums(void) {
  struct timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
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
  double start = cpums();
  cairo_surface_t *s = cairo_pdf_surface_create(out, 500, 600);
  cairo_t *cr = cairo_create(s);
  cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
                         CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, 12);
  for (int c = 0; c < n; c++) {
    for (int i = 0; i < 30; i++) {
      cairo_move_to(cr, 14, 24 + 16 * i);
      cairo_show_text(cr, lines[c * 30 + i]);
    }
    cairo_show_page(cr);
  }
  cairo_destroy(cr);
  cairo_surface_finish(s);
  cairo_surface_destroy(s);
  printf("%.0f\n", cpums() - start);
  free(lines);
  return 0;
}
