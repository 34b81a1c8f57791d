// The field's text area and drawing: where the text shows inside the frame,
// the frame, shadow and text, the scroll offsets clamped to what the text
// needs, and the own scrollbars placed in the field and kept in step.
#include <algorithm>

#include <cstdio>

#include "interpreter/globalprops.h"
#include "interpreter/keywords.h"
#include "interpreter/util_rect.h"
#include "interpreter/valueholder.h"
#include "objects/drawcontext.h"
#include "objects/fonts.h"
#include "text/field.h"
#include "text/fieldedit.h"
#include "text/paragraph.h"

// ---- Geometry ---------------------------------------------------------------

uint16_t DzField::focusborder() {
  // The focus ring takes room only while a field with a border has the keyboard. gettextrect, the
  // two area sizes and setsbrects all subtract it, so they must go on using the same value for
  // text and scrollbars to stay aligned.
  if ((state & CS_KFOCUSED) && Dzlookandfeel != 5 && borderwidth != 0 &&
      !(extraflags & EF_NO_FOCUS_BORDER))
    return FIELD_FOCUS_WIDTH;
  return 0;
}

// The short side of an own scrollbar, as it is or as it will be.
static uint16_t sbside(DzControl *sb, bool vertical, uint16_t fallback) {
  if (sb == nullptr)
    return fallback;
  return vertical ? sb->getrect().width : sb->getrect().height;
}

DzRect DzField::gettextrect() {
  DzRect r = rect;
  if (borderwidth != 0)
    r = util_inset_rect(r, borderwidth);
  if (flags & F_SHADOW) {
    // A negative offset wraps to a large number here, -4 to 65532, so it fails the test and takes
    // nothing off the text area.
    uint16_t o = (uint16_t)(int16_t)shadowoffset;
    if (o < r.width && o < r.height) {
      r.width = (uint16_t)(r.width - o);
      r.height = (uint16_t)(r.height - o);
    }
  }
  if ((flags & F_HSCROLLBAR) && scrollbarwidth < r.height)
    r.height = (uint16_t)(r.height - sbside(hscrollbar, false, scrollbarwidth) +
                          1);
  // The 1 is added because setsbrects lays the bar one pixel over the border. With a rect 100 wide
  // at x 0, a border of 2 and a bar of 16, the text gets 100 - 4 - 16 + 1 = 81 and ends at 83,
  // where the bar starts.
  if ((flags & F_VSCROLLBAR) && scrollbarwidth < r.width)
    r.width = (uint16_t)(r.width - sbside(vscrollbar, true, scrollbarwidth) +
                         1);
  if (uint16_t f = focusborder())
    r = util_inset_rect(r, (int16_t)f);
  return r;
}

// A size in range, else 0.
static uint16_t arearange(int32_t v) {
  return v >= 1 && v <= 65534 ? (uint16_t)v : 0;
}

uint16_t DzField::textareawidth() {
  int32_t w = rect.width;
  // Only the border beyond 2 counts here, so this is not the width of gettextrect: 100 wide with a
  // border of 2 and a bar of 16 gives 84, against 81 there.
  if (borderwidth != 0)
    w -= 2 * (borderwidth - 2);
  if (flags & F_SHADOW)
    w -= shadowoffset;
  if (flags & F_VSCROLLBAR)
    w -= sbside(vscrollbar, true, scrollbarwidth);
  w -= 2 * focusborder();
  return arearange(w);
}

uint16_t DzField::textareaheight() {
  int32_t h = rect.height;
  if (borderwidth != 0)
    h -= 2 * borderwidth;
  if (flags & F_SHADOW)
    h -= shadowoffset;
  if (flags & F_HSCROLLBAR)
    h -= sbside(hscrollbar, false, scrollbarwidth);
  h -= 2 * focusborder();
  return arearange(h);
}

int16_t DzField::alignx() {
  switch (flags & F_ALIGNMENT) {
  case DZ_ALIGN_CENTER:
    return (int16_t)(margins[0] - margins[1]);
  case DZ_ALIGN_RIGHT:
    return (int16_t)-margins[1];
  default:
    return margins[0];
  }
}

int32_t DzField::paragraphy(DzParagraph *p) {
  ensurelayout();
  if (toppara == nullptr)
    return topy;
  // Heights are summed from the top paragraph, whose place is topy: down to the end of the field,
  // then up from the top paragraph. With topy -5, a paragraph of height 20 just above it is at
  // -25.
  int32_t y = topy;
  DzParagraph *q = toppara;
  do {
    if (q == p)
      return y;
    y += q->getheight(fixedheight);
    q = q->next();
  } while (q != paragraphs);
  y = topy;
  q = toppara;
  while (q != paragraphs) {
    q = q->prev();
    y -= q->getheight(fixedheight);
    if (q == p)
      break;
  }
  return y;
}

// ---- The own scrollbars ----------------------------------------------------

// The field's own scrollbars are always of the scrollbar kind.
static DzControl *asscrollbar(DzControl *c) {
  return c != nullptr && c->gettype() == CT_SCROLLBAR ? c : nullptr;
}

// ---- Scrolling --------------------------------------------------------------

DzRect DzField::scrollrect() {
  DzRect s = gettextrect();
  if (borderwidth == 0) {
    s.width = s.width > 0 ? (uint16_t)(s.width - 1) : 0;
    s.height = s.height > 0 ? (uint16_t)(s.height - 1) : 0;
  } else if (borderwidth > 1 && !(flags & F_SHOW_BORDER)) {
    // The left and top edges move out by 2, and so do the right and bottom ones where no bar lies:
    // x 10 and width 81 with a vertical bar become x 8 and width 83, the right edge staying at 91.
    s.x = (int16_t)(s.x - 2);
    s.y = (int16_t)(s.y - 2);
    s.width = (uint16_t)(s.width + ((flags & F_VSCROLLBAR) ? 2 : 4));
    s.height = (uint16_t)(s.height + ((flags & F_HSCROLLBAR) ? 2 : 4));
  }
  return s;
}

int32_t DzField::hscroll(int32_t delta, bool redrawn) {
  ensurelayout();
  int32_t old = scrollx;
  scrollx += delta;
  DzRect s = scrollrect();
  // The furthest scroll is m less the view: a contentwidth of 300 with margins of 8 gives 312, so
  // a view 100 wide stops at 212. Content narrower than the view goes back to 0.
  int32_t m = contentwidth + margins[0] + margins[1] - 4;
  if (scrollx < 0 || m < s.width)
    scrollx = 0;
  else if (scrollx > m - s.width)
    scrollx = m - s.width;
  // When clamping leaves the offset where it was, nothing is redrawn and no message is sent, so
  // reading back an unmoved thumb has no effect.
  if (scrollx == old)
    return 1;
  if (opened != 0 && redrawn)
    redrawrect(s, true);
  return messagewithint("scrollbarDrag", scrollx);
}

int32_t DzField::vscroll(int32_t delta, bool redrawn, bool tell) {
  ensurelayout();
  int32_t old = scrolly;
  scrolly += delta;
  DzRect s = scrollrect();
  if (focusborder() != 0 && Dzlookandfeel == 4)
    s = util_inset_rect(s, 1);
  int32_t m = contentheight + margins[2] + margins[3] - 12;
  if (scrolly < 0 || m < s.height)
    scrolly = 0;
  else if (scrolly > m - s.height)
    scrolly = m - s.height;
  if (scrolly == old)
    return 1;
  // This is the distance moved after clamping, not the one asked for. topy and focusedy are
  // measured from the view, so they go the other way.
  int32_t d = scrolly - old;
  topy -= d;
  focusedy -= d;
  // the top paragraph follows: the first one that reaches into the view
  if (toppara != nullptr) {
    while (toppara != paragraphs && topy > 0) {
      toppara = toppara->prev();
      topy -= toppara->getheight(fixedheight);
    }
    // Scrolling on passes the paragraphs that lie wholly above the view. With topy -50 and heights
    // of 20 it goes to -30, then -10, and stops because -10 + 20 reaches into the view. The last
    // paragraph is not passed.
    while (toppara->next() != paragraphs) {
      int32_t h = toppara->getheight(fixedheight);
      if (topy + h > 0)
        break;
      topy += h;
      toppara = toppara->next();
    }
  }
  if (opened != 0 && redrawn)
    redrawrect(rect, true);
  return tell ? messagewithint("scrollbarDrag", scrolly) : ES_NOT_HANDLED;
}

void DzField::readscrollbars() {
  // The scrollbar's thumb is read through its thumbPosition.
  for (int i = 0; i < 2; i++) {
    DzControl *sb = i == 0 ? hscrollbar : vscrollbar;
    if (sb == nullptr)
      continue;
    double pos;
    if (DzControl *s = asscrollbar(sb))
      pos = s->thumbposition();
    else
      continue;
    // The thumb gives a place but hscroll takes a distance: a thumb at 120 with scrollx 100
    // scrolls by 20.
    if (i == 0)
      hscroll((int32_t)pos - scrollx, true);
    else
      vscroll((int32_t)pos - scrolly, true);
  }
}

void DzField::resetscrollbars(bool thumbonly) {
  if (hscrollbar == nullptr && vscrollbar == nullptr)
    return;
  ensurelayout();
  DzRect r = gettextrect();
  const char *name;
  uint16_t h, size, style;
  DzObject::getfontattrs(name, h, size, style);
  struct Set {
    DzControl *sb;
    int32_t position, size, increment, total;
  } sets[2] = {};
  if (hscrollbar != nullptr) {
    // A scroll by 0 only clamps scrollx to the present content, and must come before scrollx is
    // read for the thumb. If the clamp does move the text, it also redraws and sends the message.
    hscroll(0, true);
    int32_t t = contentwidth + margins[0] + margins[1] - 8;
    int32_t v = r.width;
    // When the content fits, size equals total and there is nowhere to scroll. Otherwise the thumb
    // stands for the visible part: content of 308 in a view of 100 gives size 100 of total 308.
    sets[0] = t < v ? Set{hscrollbar, 0, t, 0, t}
                    : Set{hscrollbar, scrollx, v, h, t};
  }
  if (vscrollbar != nullptr) {
    vscroll(0, true);
    int32_t t = contentheight + margins[2] + margins[3] - 12;
    int32_t v = r.height;
    sets[1] = t <= v ? Set{vscrollbar, 0, t, 0, t}
                     : Set{vscrollbar, scrolly, v, h, t};
  }
  for (const Set &s : sets) {
    if (s.sb == nullptr)
      continue;
    DzControl *sb = asscrollbar(s.sb);
    if (sb == nullptr)
      continue;
    if (thumbonly)
      sb->movethumb(s.position);
    else
      sb->setthumb(s.position, s.size, s.increment, s.total);
    if (!thumbonly && (flags & F_DISABLED))
      s.sb->setflag(true, F_DISABLED);
  }
}

void DzField::setsbrects() {
  for (int i = 0; i < 2; i++) {
    bool vertical = i == 1;
    DzControl *sb = vertical ? vscrollbar : hscrollbar;
    if (sb == nullptr)
      continue;
    if (DzControl *s = asscrollbar(sb))
      s->setbarborder(Dzlookandfeel == 5 ? 0 : 2);
    uint16_t side = vertical ? sb->getrect().width : sb->getrect().height;
    if ((scrollbarwidth == 16 || scrollbarwidth == 20) &&
        (side == 16 || side == 20))
      scrollbarwidth = side;
    // The inset is one less than the border, so the bar covers the border's innermost pixel;
    // gettextrect counts on this.
    DzRect r = borderwidth != 0
                   ? util_inset_rect(rect, (int16_t)(borderwidth - 1))
                   : rect;
    if (uint16_t f = focusborder())
      r = util_inset_rect(r, (int16_t)f);
    DzRect b = r;
    if (!vertical) {
      b.y = (int16_t)(r.y + r.height - scrollbarwidth);
      b.height = scrollbarwidth;
      if (flags & F_SHADOW) {
        if (shadowoffset > 0)
          b.y = (int16_t)(b.y - shadowoffset);
        else
          b.x = (int16_t)(b.x + shadowoffset);
        b.width = (uint16_t)(b.width - shadowoffset);
      }
      // The two bars share one pixel at the corner: with bars of 16 this one gives up 15.
      if (vscrollbar != nullptr)
        b.width = (uint16_t)(b.width - (scrollbarwidth - 1));
    } else {
      b.x = (int16_t)(r.x + r.width - scrollbarwidth);
      b.width = scrollbarwidth;
      if (flags & F_SHADOW) {
        if (shadowoffset > 0)
          b.x = (int16_t)(b.x - shadowoffset);
        else
          b.y = (int16_t)(b.y + shadowoffset);
        b.height = (uint16_t)(b.height - shadowoffset);
      }
      if (hscrollbar != nullptr)
        b.height = (uint16_t)(b.height - (scrollbarwidth - 1));
    }
    sb->setrect(b);
  }
  // The text rect depends on the bars' sides, so thumb sizes and totals are set again once both
  // bars are placed.
  resetscrollbars(false);
}

// ---- Drawing ----------------------------------------------------------------

void DzField::draw(DzDrawContext *dc, const DzRect &dirty) {
  ensurelayout();
  // A percentage is scaled to 0 to 255 with the fraction cut: 50 gives 127.
  dc->setopacity((uint8_t)(blendlevel * 255 / 100));
  dc->setfunction(ink);
  dc->beginlayer(ink != 3);
  uint16_t focus = focusborder();
  DzRect tr = gettextrect();
  dc->setclip(dirty);
  if ((flags & F_SHOW_BORDER) && borderwidth != 0) {
    // The frame is found outwards from the text rect, with the bars added back so that it runs
    // round them too. A text width of 81 with a border of 2 and a bar of 16 gives 81 + 4 + 15 =
    // 100.
    DzRect b = util_inset_rect(tr, (int16_t)-borderwidth);
    if (hscrollbar != nullptr && b.height > scrollbarwidth)
      b.height = (uint16_t)(b.height + scrollbarwidth - 1);
    if (vscrollbar != nullptr && b.width > scrollbarwidth)
      b.width = (uint16_t)(b.width + scrollbarwidth - 1);
    if (flags & F_3D)
      draw3dborder(dc, b, 2, borderwidth);
    else
      drawborder(dc, b, borderwidth);
  }
  // drawtext sets and clears clips of its own, so the dirty clip has to be set again for the
  // shadow and the focus ring.
  dc->clearclip();
  drawtext(dc, dirty);
  dc->setclip(dirty);
  if (flags & F_SHADOW) {
    DzRect s = focus != 0 ? util_inset_rect(rect, (int16_t)focus) : rect;
    drawshadow(dc, s, shadowoffset);
  }
  // The ring shows where the keyboard goes: paper has no keyboard.
  if (focus != 0 && dc->gettype() != DZ_DEVICE_PRINT)
    drawfocus(dc, rect, focus);
  dc->endlayer();
}

// Ruled lines under every text line of a fixed line height field with
// showLines, those inside the clip.
void DzField::drawruledlines(DzDrawContext *dc, const DzRect &tr,
                             const DzRect &clip) {
  int32_t clipbottom = clip.y + clip.height;
  setforeground(dc, 1, false, true);
  dc->setbackground(dc->getblack());
  dc->setfillstyle(DZ_FILL_OPAQUESTIPPLED, nullptr, 0, 0);
  DzRect line;
  line.x = (int16_t)(tr.x + margins[0] - scrollx - 2);
  line.width = (uint16_t)std::max<int32_t>(contentwidth, tr.width + 4);
  line.height = 1;
  // The lines step down from the top paragraph, with the same -6 as the text in drawparagraphs,
  // and those above the clip are passed over. With a fixedheight of 0 the loop would not end;
  // drawtext checks for that before the call.
  for (int32_t y = topy + tr.y + maxascent - 6; y <= clipbottom;
       y += fixedheight) {
    if (y >= clip.y) {
      line.y = (int16_t)y;
      dc->fillrect(line);
    }
  }
  dc->setfillstyle(DZ_FILL_SOLID, nullptr, 0, 0);
  dc->setbackground(dc->getwhite());
}

// Draws the paragraphs the clip shows from the top one on, each with its
// part of the found box and of the text an input method is composing.
// Answers the field's font, the one left set.
DzFont *DzField::drawparagraphs(DzDrawContext *dc, const DzRect &tr,
                                const DzRect &clip) {
  bool wide = (flags & F_DONT_WRAP) || (flags & F_LIST_BEHAVIOR);
  int32_t hx = wide ? tr.x : tr.x + margins[0] - 2;
  int32_t hw = wide ? tr.width
                    : std::max<int32_t>(contentwidth,
                                        tr.width - margins[0] - margins[1] + 4);
  int32_t clipbottom = clip.y + clip.height;
  const char *name;
  uint16_t height, size, style;
  DzObject::getfontattrs(name, height, size, style);
  DzFont *font = getfont();
  dc->setfont(name, size, style, font);
  setforeground(dc, 0, false);
  int32_t x = tr.x + alignx() - scrollx - 2;
  int32_t y = topy + tr.y - 6;
  uint16_t ascent = (flags & F_FIXED_HEIGHT) ? maxascent : 0;
  uint16_t descent = (flags & F_FIXED_HEIGHT) ? maxdescent : 0;
  uint16_t alignment = (uint16_t)(flags & F_ALIGNMENT);
  DzParagraph *p = toppara != nullptr ? toppara : paragraphs;
  // the found box: its part in each paragraph
  uint32_t found = 0, foundend = 0;
  bool boxed = foundrange(found, foundend);
  // the text an input method is composing here: marked where it lies
  bool composing = Dzcomposing && Dzcomplength != 0 &&
                   (state & CS_KFOCUSED) != 0;
  uint32_t comp = Dzcompstart, compend = Dzcompstart + Dzcomplength;
  // Both ranges count from the start of the field, while drawing starts at the top paragraph, so
  // the text above it has to be counted in. The count is skipped when neither range is shown.
  uint32_t offset = boxed || composing ? paragraphoffset(paragraphs, p) : 0;
  do {
    int32_t h = p->getheight(fixedheight);
    uint32_t n = p->gettextsize();
    uint16_t fs = 0, fe = 0, cs = 0, ce = 0;
    // The range is cut to this paragraph and made relative to it. A box from 3 to 12 over a first
    // paragraph of 5 gives 3 to 5; the next paragraph starts at 6, past the break, and gets 0 to 6
    // if it is that long.
    if (boxed && found <= offset + n && foundend > offset) {
      fs = (uint16_t)(std::max(found, offset) - offset);
      fe = (uint16_t)(std::min(foundend, offset + n) - offset);
    }
    if (composing && comp <= offset + n && compend > offset) {
      cs = (uint16_t)(std::max(comp, offset) - offset);
      ce = (uint16_t)(std::min(compend, offset + n) - offset);
    }
    offset += n + 1;
    // Paragraphs above the clip are not drawn, but y and offset must still advance past them.
    if (y + h > clip.y && y < clipbottom)
      p->draw(dc, x, y, alignment, ascent, descent, fs, fe, cs, ce, 0, 0, hx,
              hw, name, size, style, font);
    y += h;
    p = p->next();
  } while (y < clipbottom && p != paragraphs);
  return font;
}

// The vertical grid lines at the tab stops (every eight spaces of the
// font without any), then on at the last interval; the horizontal ones
// under every line of a fixed line height.
void DzField::drawgrid(DzDrawContext *dc, const DzRect &tr, DzFont *font) {
  setforeground(dc, 3, false);
  int32_t right = tr.x + tr.width, bottom = tr.y + tr.height;
  if (flags & F_VGRID) {
    const uint16_t *stops;
    uint16_t count;
    bool columns;
    gettabs(stops, count, columns);
    uint16_t one =
        (uint16_t)(8 * std::max<int32_t>(1, font_textwidth(font, " ", 1)));
    if (count == 0) {
      stops = &one;
      count = 1;
    }
    // Past the last stop the lines go on at the last gap: stops of 50 and 120 are followed by 190,
    // 260 and so on. A single stop repeats its own distance.
    int32_t interval = count > 1 ? stops[count - 1] - stops[count - 2]
                                 : stops[0];
    // The loop below ends only by passing the right edge, so the interval must be at least 1 even
    // when the last two stops are equal.
    if (interval < 1)
      interval = 1;
    int32_t stop = 0;
    for (uint32_t i = 0;; i++) {
      stop = i < count ? stops[i] : stop + interval;
      int32_t gx = tr.x + stop - scrollx;
      if (gx > right)
        break;
      if (gx >= tr.x)
        dc->drawline((int16_t)gx, tr.y, (int16_t)gx, (int16_t)bottom);
    }
  }
  // Each line lies ascent plus descent below the top of its text line. fixedheight must not be 0,
  // or gy would stand still.
  if ((flags & F_HGRID) && (flags & F_FIXED_HEIGHT) && fixedheight != 0)
    for (int32_t gy = tr.y + topy + maxascent + maxdescent - 6; gy <= bottom;
         gy += fixedheight)
      if (gy >= tr.y)
        dc->drawline(tr.x, (int16_t)gy, (int16_t)right, (int16_t)gy);
}

void DzField::drawtext(DzDrawContext *dc, const DzRect &dirty) {
  DzRect tr = gettextrect();
  // Without a shown border the clip reaches 2 pixels further out, as drawparagraphs starts the
  // text 2 pixels to the left.
  DzRect c = (flags & F_SHOW_BORDER) ? tr : util_inset_rect(tr, -2);
  DzRect clip = util_intersect_rects(c, dirty);
  if (clip.width != 0 && clip.height != 0 && paragraphs != nullptr) {
    dc->setclip(clip);
    // The order matters, as later steps paint over earlier ones: background, ruled lines, text,
    // grid, caret.
    if (flags & F_OPAQUE) {
      setforeground(dc, 1, false, true);
      dc->fillrect(clip);
    }
    if ((flags & F_FIXED_HEIGHT) && (flags & F_SHOW_LINES) && fixedheight != 0)
      drawruledlines(dc, tr, clip);
    DzFont *font = drawparagraphs(dc, tr, clip);
    if (flags & (F_VGRID | F_HGRID))
      drawgrid(dc, tr, font);
    // A printed page shows the text, not where typing would go.
    if (dc->gettype() != DZ_DEVICE_PRINT)
      DzFieldEdit::drawcursor(*this, dc);
    dc->clearclip();
  }
  // the own scrollbars, each that exists
  DzRect area = util_intersect_rects(rect, dirty);
  for (DzControl *sb : {hscrollbar, vscrollbar}) {
    if (sb == nullptr)
      continue;
    // The bars are drawn outside the test above, since a dirty area may touch a bar and miss the
    // text.
    DzRect s = util_intersect_rects(sb->getrect(), area);
    if (s.width != 0 && s.height != 0) {
      dc->setclip(s);
      sb->draw(dc, s);
      dc->clearclip();
    }
  }
}
