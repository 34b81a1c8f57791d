// The recording context: a drawing context that draws nothing but keeps
// every drawing call as a node of a display list, with shared records of
// the line, fill and background state that were current. A card printed
// draws itself into one exactly as on screen; the list is then played back
// into the page. Groups opened by beginlayer (with an ink or an opacity
// that needs compositing) become nodes that hold their children, so that
// playback can render them through an off-screen.
//
// Nodes, records and the copies of points and text live in arena pages
// that go with the context. Pixmaps, bitmaps, pictures and fonts a node
// names are not owned: they must outlive the playback. Paths are retained.
#ifndef DZ_GRAPHICS_RECORDINGCONTEXT_H
#define DZ_GRAPHICS_RECORDINGCONTEXT_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "graphics/drawoperations.h"
#include "graphics/quickdrawcontext.h"

// Node kinds. 0 and 9 are never made.
enum : uint32_t {
  DZ_NODE_LINE = 1,
  DZ_NODE_POINTS = 2,
  DZ_NODE_TEXT = 3,
  DZ_NODE_RECT = 4,
  DZ_NODE_ROUNDRECT = 5,
  DZ_NODE_ARC = 6,
  DZ_NODE_IMAGE = 7,
  DZ_NODE_PICTURE = 8,
  DZ_NODE_THEME = 10,
  DZ_NODE_GROUP = 11,
  DZ_NODE_PATH = 12,
};

struct DzLineRecord {
  uint16_t style = 1, width = 1, cap = 1, join = 0;
};

// The fill and the background records share a layout.
struct DzFillRecord {
  uint16_t style = DZ_FILL_SOLID;
  DzColor colour;
  DzDrawable *pattern = nullptr;
  int16_t x = 0, y = 0;
};

// The header every node starts with.
struct DzDisplayNode {
  uint32_t kind = 0;
  DzDisplayNode *next = nullptr, *previous = nullptr;
  DzRect clip;                         // the clip when the node was made
  const DzLineRecord *line = nullptr;  // stroked shapes
  const DzFillRecord *fill = nullptr;  // stroked and filled shapes, text
  bool quality = false;                // drawn anti-aliased
};

struct DzLineNode : DzDisplayNode {
  int16_t x1, y1, x2, y2;
};
struct DzPointsNode : DzDisplayNode {
  DzPoint *points;  // none when the copy failed
  uint32_t count;
};
struct DzTextNode : DzDisplayNode {
  const DzFillRecord *background;  // none unless opaque
  DzFont *font;
  int16_t x, y;
  char *text;  // none when the copy failed
  uint16_t length;
};
struct DzRectNode : DzDisplayNode {
  DzRect rect;
};
struct DzRoundRectNode : DzDisplayNode {
  DzRect rect;
  uint16_t corner;
};
struct DzArcNode : DzDisplayNode {
  DzRect rect;
  uint16_t start, angle;
  uint32_t closed;
};
// An image, or (fullpixmap set) a pixmap shown at a size of its own whose
// unscaled pixels the full-size pixmap holds.
struct DzImageNode : DzDisplayNode {
  DzDrawable *image, *mask;
  DzBitmap *maskbitmap, *alphabitmap;
  DzRect source, dest;
  DzDrawable *fullpixmap;
  uint16_t shownwidth, shownheight, fullwidth, fullheight;
};
struct DzPictureNode : DzDisplayNode {
  const uint8_t *picture;
  uint32_t size;
  DzRect clipto, dest;
};
struct DzThemeNode : DzDisplayNode {
  int32_t widget;
  uint8_t info[40];
};
struct DzGroupNode : DzDisplayNode {
  DzDisplayNode *first, *last;
  uint8_t opacity, ink;
};
struct DzPathNode : DzDisplayNode {
  DzPath *path;  // retained
  bool filled;
};

// What the device a recording is made for answers: its colours and depth
// (the printer's).
struct DzRecordingDevice {
  DzColor black = DzDrawContext::Dzblackcolour;
  DzColor white = DzDrawContext::Dzwhitecolour;
  DzColor gray = DzDrawContext::Dzgraycolour;
  DzColor background = DzDrawContext::Dzwhitecolour;
  uint16_t depth = 32;
};

class DzRecordingContext : public DzDrawContext {
public:
  // A recording over the rectangle: the clip starts as it, and the root
  // group (ink srcCopy, opacity 255) is open.
  explicit DzRecordingContext(const DzRect &rect,
                              const DzRecordingDevice &device = {});
  ~DzRecordingContext() override;
  DzRecordingContext(const DzRecordingContext &) = delete;
  DzRecordingContext &operator=(const DzRecordingContext &) = delete;

  // The root group, whose children the printer plays back.
  const DzGroupNode *root() const { return rootgroup; }
  const DzRect &getrect() const { return rect; }

  void beginlayer(bool force) override;
  void endlayer() override;
  uint16_t gettype() override { return DZ_DEVICE_PRINT; }
  // The pen's state; its quality is kept and played back, so that
  // anti-aliased shapes come back so.
  DZ_DRAWCONTEXT_PEN_STATE
  void clearclip() override;
  void setforeground(const DzColor &colour) override;
  void setbackground(const DzColor &colour) override;
  // The drawing operations (graphics/drawoperations.h).
  // drawpict copies the picture's bytes into the recording.
  DZ_DRAWCONTEXT_OPERATIONS
  void drawtheme(int32_t kind, void *info) override;
  DZ_DRAWCONTEXT_DEVICE_COLOURS

  // Bytes the arena holds (pages made), for tests.
  size_t arenabytes() const { return arenasize; }

private:
  struct GroupEntry {
    int32_t nesting;
    DzGroupNode *node;
  };
  // n bytes (aligned to 8) from the arena; none when memory is missing.
  void *allocate(size_t n);
  template <class T> T *newnode(uint32_t kind, bool stroked, bool filled);
  DzLineRecord *newline();
  DzFillRecord *newfill();
  DzFillRecord *newbackground();
  void addrect(const DzRect &r, bool stroked);
  void addpoints(const DzPoint *points, uint16_t count, bool stroked);
  void addarc(const DzRect &r, uint16_t start, uint16_t angle, bool closed,
              bool stroked);
  void addpath(const DzPath *path, bool filled);
  // The rest of the image node once made.
  DzImageNode *imagenode();

  DzRect rect;
  DzRecordingDevice device;
  bool quality = false;
  uint8_t ink = 3, opacity = 255;
  DzRect clip;
  DzFont *font = nullptr;
  DzLineRecord *line = nullptr;
  DzFillRecord *fill = nullptr;
  DzFillRecord *background = nullptr;
  bool lineused = false, fillused = false, backgroundused = false;
  std::vector<GroupEntry> groups;
  DzGroupNode *rootgroup = nullptr;
  struct Page {
    std::unique_ptr<uint8_t[]> bytes;
    size_t size;
  };
  std::vector<Page> pages;  // oldest first; the last serves requests
  size_t pagefree = 0;      // offset of the free bytes in the last page
  size_t arenasize = 0;
  std::vector<DzPath *> paths;  // retained by path nodes
};

// The rect two rects share; when they do not overlap, an empty one (zero
// width or height) at the larger of their lefts and tops.
DzRect gfx_intersectrects(const DzRect &a, const DzRect &b);

// Replays a node, and a group with all its children, into any drawing
// context, limited to the clip: a group opens a forced layer with its ink
// and opacity and draws its children in it with srcCopy at full opacity.
void gfx_playnode(DzDrawContext *context, const DzDisplayNode *node,
                  const DzRect &clip);
// Replays every child of the recording's root group in order.
void gfx_playrecording(DzDrawContext *context,
                       const DzRecordingContext &recording);

#endif
