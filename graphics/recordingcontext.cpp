/*
 * Records drawing calls as a tree of nodes and replays them into another drawing context. Setters
 * change the current state, and each drawing method appends a node to the innermost open group,
 * capturing the clip, the quality and, for strokes and fills, shared line and fill records. Nodes,
 * records, and copied points, text and picture bytes come from one arena. Layers become group
 * nodes, which alone carry opacity and ink, so beginlayer and endlayer must be paired. Playback
 * walks the root group in recording order, narrows the clip at each level and turns each node back
 * into a drawing call.
 */
#include "graphics/recordingcontext.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "objects/fonts.h"

namespace {

constexpr size_t PAGESIZE = 4096;

// Lets setforeground and setbackground keep the current record when the colour does not change, so
// that nodes go on sharing it.
bool samecolour(const DzColor &a, const DzColor &b) {
  return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

}  // namespace

DzRecordingContext::DzRecordingContext(const DzRect &r,
                                       const DzRecordingDevice &d)
    : rect(r), device(d), clip(r) {
  // With no group open yet, this makes the root group, whose clip is the whole rectangle because
  // clip was set from r above.
  beginlayer(true);
  // Without memory there is no group: newnode then returns null for each drawing call and nothing
  // is recorded.
  if (!groups.empty())
    rootgroup = groups.front().node;
}

DzRecordingContext::~DzRecordingContext() {
  // Nodes lie in raw arena bytes and get no destructor calls, so the path references they hold are
  // listed in paths and given back here, one release for each retain in addpath.
  for (DzPath *p : paths)
    gfx_releasepath(p);
}

// ---- The arena --------------------------------------------------------------

void *DzRecordingContext::allocate(size_t n) {
  // Sizes round up to a multiple of 8 so that the next item starts aligned: 13 becomes 20 after
  // adding 7, and clearing the low three bits gives 16.
  n = (n + 7) & ~(size_t)7;
  // pagefree is the offset of the first unused byte in the newest page; older pages are not looked
  // at again. A rounded request of 5000 bytes that does not fit gets a new page of 8192.
  if (pages.empty() || pages.back().size - pagefree < n) {
    // The rest of the newest page is given up; a page holds at least 4096
    // bytes and the whole request.
    size_t size = std::max(PAGESIZE, (n + PAGESIZE - 1) / PAGESIZE * PAGESIZE);
    Page p;
    p.bytes.reset(new (std::nothrow) uint8_t[size]);
    if (!p.bytes)
      return nullptr;
    p.size = size;
    try {
      // The vector may move its Page entries as it grows, but the byte blocks they own stay where
      // they are, so pointers handed out earlier remain valid.
      pages.push_back(std::move(p));
    } catch (const std::bad_alloc &) {
      // The block still belongs to p, which frees it on return; pagefree and arenasize have not
      // been touched yet.
      return nullptr;
    }
    pagefree = 0;
    arenasize += size;
  }
  void *at = pages.back().bytes.get() + pagefree;
  pagefree += n;
  return at;
}

// ---- Records ------------------------------------------------------------------

// A record in use by a node is never changed: a change of state makes a
// new one, which starts from the current values so that only what was
// set changes (the colour survives a new fill style, and the other way).
DzLineRecord *DzRecordingContext::newline() {
  // A record that no node points at yet can be changed in place, so several settings in a row
  // before a drawing call cost one record.
  if (line && !lineused)
    return line;
  void *at = allocate(sizeof(DzLineRecord));
  if (!at)
    return line;
  DzLineRecord *r = new (at) DzLineRecord;
  if (line)
    *r = *line;
  // The copy becomes current and counts as unused until newnode hands it to a node; earlier nodes
  // keep pointing at the old record.
  line = r;
  lineused = false;
  return r;
}

DzFillRecord *DzRecordingContext::newfill() {
  if (fill && !fillused)
    return fill;
  void *at = allocate(sizeof(DzFillRecord));
  if (!at)
    return fill;
  DzFillRecord *r = new (at) DzFillRecord;
  if (fill)
    *r = *fill;
  else
    r->colour = device.black;
  fill = r;
  fillused = false;
  return r;
}

DzFillRecord *DzRecordingContext::newbackground() {
  if (background && !backgroundused)
    return background;
  void *at = allocate(sizeof(DzFillRecord));
  if (!at)
    return background;
  DzFillRecord *r = new (at) DzFillRecord;
  if (background)
    *r = *background;
  else
    r->colour = device.white;
  background = r;
  backgroundused = false;
  return r;
}

void DzRecordingContext::setforeground(const DzColor &colour) {
  // Without a fill record yet, even black goes on to newfill, so the record exists from the first
  // call on.
  if (fill && samecolour(fill->colour, colour))
    return;
  if (DzFillRecord *r = newfill())
    r->colour = colour;
}

void DzRecordingContext::setbackground(const DzColor &colour) {
  if (background && samecolour(background->colour, colour))
    return;
  if (DzFillRecord *r = newbackground())
    r->colour = colour;
}

void DzRecordingContext::setfillstyle(uint16_t style, DzDrawable *pattern,
                                      int16_t x, int16_t y) {
  // All four values must match for the record to be kept: moving only the pattern origin after a
  // drawing call also needs a new record, or the nodes already drawn would shift their pattern.
  if (fill && fill->style == style && fill->pattern == pattern &&
      fill->x == x && fill->y == y)
    return;
  if (DzFillRecord *r = newfill()) {
    r->style = style;
    r->pattern = pattern;
    r->x = x;
    r->y = y;
  }
}

void DzRecordingContext::getfillstyle(uint16_t &style, DzDrawable *&pattern,
                                      int16_t &x, int16_t &y) {
  // Before any fill record exists the answer is a solid fill without a pattern at origin 0, 0;
  // asking does not create a record.
  if (!fill) {
    style = DZ_FILL_SOLID;
    pattern = nullptr;
    x = y = 0;
    return;
  }
  style = fill->style;
  pattern = fill->pattern;
  x = fill->x;
  y = fill->y;
}

void DzRecordingContext::setlineatts(uint16_t width, uint16_t style,
                                     uint16_t cap, uint16_t join) {
  if (line && line->width == width && line->style == style &&
      line->cap == cap && line->join == join)
    return;
  if (DzLineRecord *r = newline()) {
    r->width = width;
    r->style = style;
    r->cap = cap;
    r->join = join;
  }
}

// ---- Nodes ----------------------------------------------------------------

template <class T>
T *DzRecordingContext::newnode(uint32_t kind, bool stroked, bool filled) {
  // There is no group to link into when even the root could not be made.
  if (groups.empty())
    return nullptr;
  void *at = allocate(sizeof(T));
  if (!at)
    return nullptr;
  T *node = new (at) T;
  // A stroke or fill drawn before any setter was called still needs records to refer to, so the
  // default ones are made here. A stroke takes a fill record too, since its colour lives there.
  if (stroked && !line)
    newline();
  if ((stroked || filled) && !fill)
    newfill();
  node->kind = kind;
  node->line = stroked ? line : nullptr;
  node->fill = stroked || filled ? fill : nullptr;
  // From here on the records belong to this node as well, and the next change of state must copy
  // them. Groups, images, pictures and themes pass false twice and leave both flags alone.
  lineused |= stroked;
  fillused |= stroked || filled;
  node->clip = clip;
  node->quality = quality;
  // Appending at the tail keeps the order of the drawing calls, which playback relies on to paint
  // later shapes over earlier ones.
  DzGroupNode *g = groups.back().node;
  node->previous = g->last;
  if (g->last)
    g->last->next = node;
  else
    g->first = node;
  g->last = node;
  return node;
}

void DzRecordingContext::beginlayer(bool force) {
  // An opaque layer with ink 3 or 29 needs no node: its drawing goes straight into the open group,
  // and the counter remembers that one endlayer belongs to it. Two such layers take nesting to 1
  // and 2, and their ends take it back to 0. The force argument skips this shortcut.
  if (!force && opacity == 255 && (ink == 3 || ink == 29) && !groups.empty()) {
    groups.back().nesting++;
    return;
  }
  DzGroupNode *node = nullptr;
  if (groups.empty()) {
    // The root group belongs to no group.
    void *at = allocate(sizeof(DzGroupNode));
    if (at) {
      node = new (at) DzGroupNode;
      node->kind = DZ_NODE_GROUP;
      node->clip = clip;
    }
  } else {
    node = newnode<DzGroupNode>(DZ_NODE_GROUP, false, false);
  }
  if (node) {
    // newnode has already linked the group into its parent; its own list of children starts empty.
    node->first = node->last = nullptr;
    node->opacity = opacity;
    node->ink = ink;
    try {
      // Once pushed, the group receives every new node until its endlayer. Its nesting starts at
      // 0, so the next unmatched endlayer closes it.
      groups.push_back({0, node});
      return;
    } catch (const std::bad_alloc &) {
    }
  }
  // Without memory the group draws into the one that is open.
  if (!groups.empty())
    groups.back().nesting++;
}

void DzRecordingContext::endlayer() {
  if (groups.empty())
    return;
  // Layers counted in nesting were opened after the group itself, so they must be used up before
  // the group may be popped. The current clip is left as it is.
  if (groups.back().nesting > 0)
    groups.back().nesting--;
  else if (groups.size() > 1)  // the root group stays open
    groups.pop_back();
}

void DzRecordingContext::clearclip() {
  // Clearing goes back to the clip the open group was recorded with, not to the whole rectangle,
  // so drawing stays within the layer.
  clip = groups.empty() ? rect : groups.back().node->clip;
}

void DzRecordingContext::addrect(const DzRect &r, bool stroked) {
  if (DzRectNode *n = newnode<DzRectNode>(DZ_NODE_RECT, stroked, !stroked))
    n->rect = r;
}

void DzRecordingContext::addpoints(const DzPoint *points, uint16_t count,
                                   bool stroked) {
  DzPointsNode *n = newnode<DzPointsNode>(DZ_NODE_POINTS, stroked, !stroked);
  if (!n)
    return;
  // The caller's array may be gone by playback, so the points are copied into the arena. An empty
  // list or a failed copy leaves a null pointer and count 0, and playback skips the node.
  n->points = points && count ? (DzPoint *)allocate(sizeof(DzPoint) * count)
                              : nullptr;
  n->count = n->points ? count : 0;
  if (n->points)
    memcpy(n->points, points, sizeof(DzPoint) * count);
}

void DzRecordingContext::addarc(const DzRect &r, uint16_t start, uint16_t angle,
                                bool closed, bool stroked) {
  // closed matters only for strokes: it tells a sector from a bare arc at playback. Fills go to
  // fillarc whatever it says.
  if (DzArcNode *n = newnode<DzArcNode>(DZ_NODE_ARC, stroked, !stroked)) {
    n->rect = r;
    n->start = start;
    n->angle = angle;
    n->closed = closed;
  }
}

void DzRecordingContext::drawline(int16_t x1, int16_t y1, int16_t x2,
                                  int16_t y2) {
  if (DzLineNode *n = newnode<DzLineNode>(DZ_NODE_LINE, true, false)) {
    n->x1 = x1;
    n->y1 = y1;
    n->x2 = x2;
    n->y2 = y2;
  }
}

void DzRecordingContext::drawlines(const DzPoint *points, uint16_t count) {
  addpoints(points, count, true);
}

void DzRecordingContext::drawsegments(const DzSegment *segments,
                                      uint16_t count) {
  // Each segment becomes a line node of its own, all sharing the same line and fill records. A
  // null array records nothing.
  for (uint16_t i = 0; segments && i < count; i++)
    drawline(segments[i].x1, segments[i].y1, segments[i].x2, segments[i].y2);
}

void DzRecordingContext::drawtext(int16_t x, int16_t y, const char *text,
                                  uint16_t length, DzFont *f, bool opaque) {
  DzTextNode *n = newnode<DzTextNode>(DZ_NODE_TEXT, false, true);
  if (!n)
    return;
  n->background = nullptr;
  // The background record also serves as the opaque flag: playback draws the text opaque exactly
  // when it is set. Marking the record used makes a later setbackground copy it, so this text
  // keeps its colour.
  if (opaque) {
    n->background = newbackground();
    backgroundused = true;
  }
  // The font set on the context, as the pixel context keeps it; the
  // argument only when none was set.
  n->font = font ? font : f;
  n->x = x;
  n->y = y;
  // Exactly length bytes are copied, with no terminator added, so readers must go by n->length.
  n->text = text && length ? (char *)allocate(length) : nullptr;
  n->length = n->text ? length : 0;
  if (n->text)
    memcpy(n->text, text, length);
}

void DzRecordingContext::drawrect(const DzRect &r) { addrect(r, true); }
void DzRecordingContext::fillrect(const DzRect &r) { addrect(r, false); }

void DzRecordingContext::fillrects(const DzRect *rects, uint16_t count) {
  for (uint16_t i = 0; rects && i < count; i++)
    addrect(rects[i], false);
}

void DzRecordingContext::fillpolygon(const DzPoint *points, uint16_t count) {
  addpoints(points, count, false);
}

void DzRecordingContext::drawroundrect(const DzRect &r, uint16_t corner) {
  if (DzRoundRectNode *n = newnode<DzRoundRectNode>(DZ_NODE_ROUNDRECT, true,
                                                    false)) {
    n->rect = r;
    n->corner = corner;
  }
}

void DzRecordingContext::fillroundrect(const DzRect &r, uint16_t corner) {
  if (DzRoundRectNode *n = newnode<DzRoundRectNode>(DZ_NODE_ROUNDRECT, false,
                                                    true)) {
    n->rect = r;
    n->corner = corner;
  }
}

void DzRecordingContext::drawarc(const DzRect &r, uint16_t start,
                                 uint16_t angle) {
  addarc(r, start, angle, false, true);
}

void DzRecordingContext::drawsector(const DzRect &r, uint16_t start,
                                    uint16_t angle) {
  addarc(r, start, angle, true, true);
}

void DzRecordingContext::fillarc(const DzRect &r, uint16_t start,
                                 uint16_t angle) {
  addarc(r, start, angle, true, false);
}

// Paths are kept (retained) rather than dropped, so that graphics drawn
// as paths print.
void DzRecordingContext::addpath(const DzPath *path, bool filled) {
  if (!path)
    return;
  try {
    // Room is made before the path is retained, so the push_back below cannot throw and leave a
    // reference that the destructor would not know of.
    paths.reserve(paths.size() + 1);
  } catch (const std::bad_alloc &) {
    return;
  }
  DzPathNode *n = newnode<DzPathNode>(DZ_NODE_PATH, !filled, filled);
  if (!n)
    return;
  n->path = gfx_retainpath(const_cast<DzPath *>(path));
  n->filled = filled;
  paths.push_back(n->path);
}

void DzRecordingContext::drawpath(const DzPath *path) { addpath(path, false); }
void DzRecordingContext::fillpath(const DzPath *path) { addpath(path, true); }

void DzRecordingContext::drawpict(const uint8_t *picture, uint32_t size,
                                  const DzRect &dest, const DzRect &clipto) {
  if (picture == nullptr || size == 0)
    return;
  // The bytes are copied before the node is made, so a failed copy leaves no node without its data
  // in the list.
  uint8_t *copy = static_cast<uint8_t *>(allocate(size));
  if (copy == nullptr)
    return;
  memcpy(copy, picture, size);
  if (DzPictureNode *n = newnode<DzPictureNode>(DZ_NODE_PICTURE, false,
                                                false)) {
    n->picture = copy;
    n->size = size;
    n->clipto = clipto;
    n->dest = dest;
  }
}

DzImageNode *DzRecordingContext::imagenode() {
  DzImageNode *n = newnode<DzImageNode>(DZ_NODE_IMAGE, false, false);
  if (n) {
    // The image node is shared by drawimage and drawpixmap, which each fill in only part of it.
    // The cleared fullpixmap is what marks a plain image for playback.
    n->image = n->mask = n->fullpixmap = nullptr;
    n->maskbitmap = n->alphabitmap = nullptr;
    n->shownwidth = n->shownheight = n->fullwidth = n->fullheight = 0;
  }
  return n;
}

void DzRecordingContext::drawimage(DzBitmap *mask, DzBitmap *alpha,
                                   DzDrawable *maskpixmap, DzDrawable *image,
                                   int16_t sx, int16_t sy, uint16_t width,
                                   uint16_t height, int16_t dx, int16_t dy) {
  if (!image)
    return;
  DzRect dest;
  dest.x = dx;
  dest.y = dy;
  dest.width = width;
  dest.height = height;
  // Transparency or an ink must be composited at print time: a group.
  bool group = mask || alpha || maskpixmap || ink != 3 || opacity != 255;
  DzRect saved = clip;
  if (group) {
    // The group's clip shrinks to the destination, so the layer covers no more than the image.
    // beginlayer reads opacity, ink and clip from the context, so the clip must be set first.
    clip = gfx_intersectrects(clip, dest);
    beginlayer(true);
  }
  // The node holds pointers to the drawables and bitmaps, not copies of their pixels, so these
  // must still exist at playback.
  if (DzImageNode *n = imagenode()) {
    n->image = image;
    n->mask = maskpixmap;
    n->maskbitmap = mask;
    n->alphabitmap = alpha;
    n->source.x = sx;
    n->source.y = sy;
    n->source.width = width;
    n->source.height = height;
    n->dest = dest;
  }
  if (group) {
    // endlayer does not bring the clip back, so the saved one is restored here. The pair balances
    // even when the group could not be made, since beginlayer then counted it in nesting.
    endlayer();
    clip = saved;
  }
}

void DzRecordingContext::drawpixmap(DzDrawable *fullpixmap, DzDrawable *pixmap,
                                    int16_t sx, int16_t sy, uint16_t width,
                                    uint16_t height, int16_t dx, int16_t dy,
                                    uint16_t shownwidth, uint16_t shownheight,
                                    uint16_t fullwidth, uint16_t fullheight) {
  // Both versions are kept only for plain drawing straight into the root group. With another ink,
  // some transparency, an open layer or no original, the shown pixmap alone is recorded as an
  // image.
  if (ink != 3 || opacity != 255 || groups.size() > 1 || !fullpixmap) {
    drawimage(nullptr, nullptr, nullptr, pixmap, sx, sy, width, height, dx, dy);
    return;
  }
  // The shown pixmap and its full-size original both: playback into a
  // screen draws the one, a page prints the other at its full resolution.
  if (DzImageNode *n = imagenode()) {
    n->image = pixmap;
    n->source.x = sx;
    n->source.y = sy;
    n->source.width = width;
    n->source.height = height;
    n->dest.x = dx;
    n->dest.y = dy;
    n->dest.width = width;
    n->dest.height = height;
    n->fullpixmap = fullpixmap;
    n->shownwidth = shownwidth;
    n->shownheight = shownheight;
    n->fullwidth = fullwidth;
    n->fullheight = fullheight;
  }
}

void DzRecordingContext::copypixmap(DzDrawable *pixmap, int16_t dx, int16_t dy,
                                    int16_t sx, int16_t sy, uint16_t width,
                                    uint16_t height) {
  // A copy ignores ink and opacity: recorded as a plain image.
  uint8_t savedink = ink, savedopacity = opacity;
  // With ink 3, opacity 255 and no masks, drawimage makes no group and adds a single image node to
  // the open one.
  ink = 3;
  opacity = 255;
  drawimage(nullptr, nullptr, nullptr, pixmap, sx, sy, width, height, dx, dy);
  ink = savedink;
  opacity = savedopacity;
}

int32_t DzRecordingContext::textwidth(DzFont *f, const char *text,
                                      uint16_t length) {
  return font_textwidth(f, text, length);
}

void DzRecordingContext::drawtheme(int32_t kind, void *info) {
  // The forced layer gives the theme part a group that carries the current opacity, ink and clip,
  // because the node itself has no place for opacity or ink.
  beginlayer(true);
  if (DzThemeNode *n = newnode<DzThemeNode>(DZ_NODE_THEME, false, false)) {
    n->widget = kind;
    // info must point at no fewer bytes than the node's info array holds, as that many are always
    // copied; null gives all zeros.
    if (info)
      memcpy(n->info, info, sizeof n->info);
    else
      memset(n->info, 0, sizeof n->info);
  }
  endlayer();
}

DzRect gfx_intersectrects(const DzRect &a, const DzRect &b) {
  // The edges are worked out in 32 bits because a 16-bit position plus a 16-bit width can exceed
  // 16 bits.
  int32_t x0 = std::max<int32_t>(a.x, b.x), y0 = std::max<int32_t>(a.y, b.y);
  int32_t x1 = std::min<int32_t>(a.x + a.width, b.x + b.width);
  int32_t y1 = std::min<int32_t>(a.y + a.height, b.y + b.height);
  DzRect r;
  r.x = (int16_t)x0;
  r.y = (int16_t)y0;
  // Spans 0 to 100 and 60 to 140 give 60 to 100, width 40. For 0 to 10 and 20 to 30 the difference
  // is -10, which becomes width 0, the empty result that gfx_playnode tests for.
  r.width = (uint16_t)std::max(0, x1 - x0);
  r.height = (uint16_t)std::max(0, y1 - y0);
  return r;
}

// ---- Playback -------------------------------------------------------------------

namespace {

// A group: its opacity and ink apply to the layer its nodes draw into, clipped
// to what is visible of it; inside the layer they draw opaque and with ink 3.
void playgroup(DzDrawContext *c, const DzGroupNode *g, const DzRect &visible) {
  // Opacity, ink and clip are set before beginlayer because they describe the layer as a whole.
  // They are reset once it is open, otherwise they would apply a second time to each node inside.
  c->setopacity(g->opacity);
  c->setfunction(g->ink);
  c->setclip(visible);
  c->beginlayer(true);
  c->setopacity(255);
  c->setfunction(3);
  // Children get the group's visible part as their limit, so one whose own clip is wider still
  // cannot draw outside the group.
  for (const DzDisplayNode *n = g->first; n; n = n->next)
    gfx_playnode(c, n, visible);
  c->endlayer();
}

// The line and fill records a node shares with the nodes before it, its
// quality and its clip.
void playattributes(DzDrawContext *c, const DzDisplayNode *node,
                    const DzRect &visible) {
  // A node without a line or fill record leaves those settings of the target as they were; images,
  // pictures and themes get only quality and clip.
  if (const DzLineRecord *l = node->line)
    c->setlineatts(l->width, l->style, l->cap, l->join);
  if (const DzFillRecord *f = node->fill) {
    c->setforeground(f->colour);
    c->setfillstyle(f->style, f->pattern, f->x, f->y);
  }
  c->setquality(node->quality);
  c->setclip(visible);
}

}  // namespace

// Plays one node by its kind: a node with a line record strokes its shape,
// one without fills it.
void gfx_playnode(DzDrawContext *c, const DzDisplayNode *node,
                  const DzRect &clip) {
  // An empty intersection skips the node before any state is sent, and for a group the whole
  // subtree with it.
  DzRect visible = gfx_intersectrects(node->clip, clip);
  if (visible.width == 0 || visible.height == 0)
    return;
  if (node->kind == DZ_NODE_GROUP) {
    playgroup(c, static_cast<const DzGroupNode *>(node), visible);
    return;
  }
  playattributes(c, node, visible);
  bool stroked = node->line != nullptr;
  switch (node->kind) {
  case DZ_NODE_LINE: {
    const DzLineNode *n = static_cast<const DzLineNode *>(node);
    c->drawline(n->x1, n->y1, n->x2, n->y2);
    break;
  }
  case DZ_NODE_POINTS: {
    const DzPointsNode *n = static_cast<const DzPointsNode *>(node);
    if (!n->points)
      break;
    if (stroked)
      c->drawlines(n->points, (uint16_t)n->count);
    else
      c->fillpolygon(n->points, (uint16_t)n->count);
    break;
  }
  case DZ_NODE_TEXT: {
    const DzTextNode *n = static_cast<const DzTextNode *>(node);
    if (!n->text)
      break;
    if (n->background)
      c->setbackground(n->background->colour);
    // A context may prefer its own font to the drawtext argument, as this one does when recording,
    // so the node's font is set as well as passed.
    c->setfont(nullptr, 0, 0, n->font);
    c->drawtext(n->x, n->y, n->text, n->length, n->font,
                n->background != nullptr);
    break;
  }
  case DZ_NODE_RECT: {
    const DzRectNode *n = static_cast<const DzRectNode *>(node);
    if (stroked)
      c->drawrect(n->rect);
    else
      c->fillrect(n->rect);
    break;
  }
  case DZ_NODE_ROUNDRECT: {
    const DzRoundRectNode *n = static_cast<const DzRoundRectNode *>(node);
    if (stroked)
      c->drawroundrect(n->rect, n->corner);
    else
      c->fillroundrect(n->rect, n->corner);
    break;
  }
  case DZ_NODE_ARC: {
    const DzArcNode *n = static_cast<const DzArcNode *>(node);
    if (!stroked)
      c->fillarc(n->rect, n->start, n->angle);
    else if (n->closed)
      c->drawsector(n->rect, n->start, n->angle);
    else
      c->drawarc(n->rect, n->start, n->angle);
    break;
  }
  case DZ_NODE_IMAGE: {
    const DzImageNode *n = static_cast<const DzImageNode *>(node);
    // Passing on both pixmaps leaves the choice between shown and full size to the target;
    // recording into another context of this kind at the top level keeps both again.
    if (n->fullpixmap)
      c->drawpixmap(n->fullpixmap, n->image, n->source.x, n->source.y,
                    n->source.width, n->source.height, n->dest.x, n->dest.y,
                    n->shownwidth, n->shownheight, n->fullwidth, n->fullheight);
    else
      c->drawimage(n->maskbitmap, n->alphabitmap, n->mask, n->image,
                   n->source.x, n->source.y, n->source.width, n->source.height,
                   n->dest.x, n->dest.y);
    break;
  }
  case DZ_NODE_PICTURE: {
    const DzPictureNode *n = static_cast<const DzPictureNode *>(node);
    c->drawpict(n->picture, n->size, n->dest, n->clipto);
    break;
  }
  case DZ_NODE_THEME: {
    const DzThemeNode *n = static_cast<const DzThemeNode *>(node);
    c->drawtheme(n->widget, const_cast<uint8_t *>(n->info));
    break;
  }
  case DZ_NODE_PATH: {
    const DzPathNode *n = static_cast<const DzPathNode *>(node);
    // Paths carry their own flag for this choice instead of going by the line record.
    if (n->filled)
      c->fillpath(n->path);
    else
      c->drawpath(n->path);
    break;
  }
  default:
    break;
  }
}

void gfx_playrecording(DzDrawContext *context,
                       const DzRecordingContext &recording) {
  const DzGroupNode *root = recording.root();
  if (!root)
    return;
  // The root group is not played as a layer: its children go straight into the target's current
  // layer, limited by the root's clip.
  for (const DzDisplayNode *n = root->first; n; n = n->next)
    gfx_playnode(context, n, root->clip);
}
