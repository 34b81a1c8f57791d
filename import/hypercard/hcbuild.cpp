#include "import/hypercard/hcbuild.h"

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "controls/audioclip.h"
#include "controls/button.h"
#include "images/decodedimage.h"
#include "images/image.h"
#include "import/hypercard/hcstack.h"
#include "interpreter/keywords.h"
#include "interpreter/valueholder.h"
#include "objects/card.h"
#include "objects/controlkinds.h"
#include "objects/group.h"
#include "objects/stack.h"
#include "objects/textattrs.h"
#include "text/block.h"
#include "text/field.h"
#include "text/paragraph.h"

namespace {

// HyperCard's own icons and the engine's icons that stand for them, looked
// up in order (the first match wins).
const uint16_t icontable[][2] = {
    {24694, 330}, {2002, 361},  {1000, 344},  {1001, 344},  {1002, 379},
    {1003, 379},  {1004, 342},  {1005, 343},  {1006, 359},  {1007, 335},
    {1008, 336},  {1019, 359},  {26884, 379}, {18814, 339}, {27056, 356},
    {15420, 320}, {16560, 321}, {6720, 396},  {16692, 325}, {3584, 324},
    {24317, 319}, {29903, 322}, {1014, 320},  {1013, 321},  {1012, 396},
    {29019, 325}, {2730, 324},  {30557, 319}, {26865, 322}, {9301, 320},
    {27009, 321}, {2162, 396},  {32488, 325}, {2335, 324},  {5472, 319},
    {766, 322},   {902, 320},   {26425, 321}, {29114, 396}, {4895, 325},
    {6724, 324},  {21449, 319}, {24830, 322}, {17779, 367}, {8419, 368},
    {7417, 396},  {26020, 365}, {15279, 366}, {19381, 367}, {22308, 368},
    {14953, 396}, {6464, 601},  {6179, 602},  {3835, 601},  {29484, 602},
    {9120, 601},  {19162, 602}, {1016, 601},  {32650, 602}, {1011, 351},
    {11045, 352}, {20098, 350}, {21700, 353}, {20689, 352}, {21847, 353},
    {1017, 387},  {10610, 388}, {20696, 387}, {17481, 345}, {3430, 345},
    {11645, 346}, {4432, 337},  {20965, 369}, {17357, 369}, {21209, 338},
    {8961, 338},  {22855, 338}, {4263, 338},  {15972, 337}, {20186, 348},
    {32670, 344}, {26635, 330}, {25002, 330}, {32462, 330}, {21060, 361},
    {2507, 361},  {31685, 361}, {1020, 361},  {23078, 330}, {19678, 362},
    {2478, 363},  {14767, 364}, {1018, 370},  {1015, 328},  {1009, 354},
    {8538, 378},  {9761, 370},  {7012, 358},  {13149, 330}, {16344, 395},
    {17343, 380}, {12195, 342}, {28023, 360}, {28024, 360}, {28022, 360},
    {18222, 358}, {18223, 358}, {290, 395},   {25309, 383}, {24753, 339},
    {21437, 371}, {31885, 343}, {29589, 330}, {16735, 357}, {21711, 344},
    {17214, 356}, {6544, 605},  {11260, 606}, {7142, 395},  {18607, 389},
    {21573, 805}, {21574, 806}, {21575, 807}, {21576, 808}, {24694, 361},
    {6560, 384},  {6491, 389},  {12722, 338}, {24081, 341}, {27328, 350},
    {22978, 350}, {15993, 350}, {2181, 353},  {13744, 352}, {13745, 352},
    {8323, 352},  {10935, 352}, {17838, 387}, {17896, 388}, {17890, 387},
    {17937, 387}, {23613, 388}, {8348, 321},  {8347, 320},  {8979, 368},
    {8964, 367},  {8980, 361},  {6044, 321},  {6043, 320},  {28811, 368},
    {28810, 367}, {8350, 368},  {8349, 367},  {23717, 368}, {23718, 367},
    {29654, 378}, {27774, 370}, {3071, 304},  {3358, 385},  {27969, 368},
    {9104, 368},  {10181, 348}, {12411, 361}, {19638, 361}, {17264, 330},
    {11714, 330}, {17169, 330}, {3333, 330},  {11216, 330}, {16321, 330},
    {2101, 372},  {2102, 373},  {2103, 374},  {2104, 375},  {2105, 376},
    {2106, 377},  {26665, 394}, {49012, 386}, {59013, 394}, {49014, 386},
    {49044, 394}, {49045, 394}, {49046, 393}, {49047, 392}, {49048, 391},
    {49049, 390}, {49056, 339}, {49124, 348}, {65535, 605}, {1, 604},
    {2, 331},     {59457, 349},
};

std::string number(uint32_t n) { return std::to_string(n); }

// Outlined text shows white: the colour set by its values, with no name.
const char kwhite[] = "255,255,255";

// A copy of a control kind's template, or a new control where there is no
// template (the templates are made at start-up).
template <class T> T *fromtemplate(DzObject *templ) {
  DzControl *t = DzControl::ascontrol(templ);
  return t != nullptr ? static_cast<T *>(t->clone(false, PLACE_AS_IS)) : new T;
}

void setprop(DzObject *obj, uint16_t which, const std::string &value) {
  obj->setstringprop(which, DzSlice(value.data(), (uint32_t)value.size()));
}

// textFont, textSize and textStyle of an object as HyperCard gives them:
// set when the font table names the font, or when size and style are not
// 12 and plain.
void setfont(DzObject *obj, const std::string &font, uint16_t size,
             uint16_t style) {
  if (font.empty() && size == 12 && style == FS_PLAIN)
    return;
  setprop(obj, P_TEXTFONT, font.empty() ? std::string("helvetica") : font);
  setprop(obj, P_TEXTSIZE, number(size));
  DzValueHolder vh;
  text_formatattribute(P_TEXTSTYLE, vh, 0, nullptr, 0, 0, style);
  setprop(obj, P_TEXTSTYLE, std::string(vh.text.ptr, vh.text.len));
}

// Centred (1) or right-aligned (-1) text; any other value leaves it left.
void setalign(DzControl *c, int16_t align) {
  if (align == 1)
    c->setflag(true, F_ALIGN_CENTER);
  else if (align == -1)
    c->setflag(true, F_ALIGN_RIGHT);
}

// The parts of a card or background with the contents given to each.
struct DzHcPartContents {
  std::vector<const DzHcContents *> contents;
};

class DzHcBuilder {
public:
  explicit DzHcBuilder(const DzHcStack &h) : hc(h) {}
  DzStack *build();

private:
  const DzHcStack &hc;
  DzStack *stack = nullptr;
  std::set<uint32_t> usedids;  // of the stack's controls
  std::map<uint32_t, DzGroup *> groups;
  std::map<uint32_t, DzImage *> images;
  std::map<uint32_t, const DzHcBitmap *> bitmaps;  // the pictures by id
  // Contents given to each part: by layer and index of the part.
  std::map<const DzHcPart *, DzHcPartContents> given;
  std::map<const DzHcLayer *, std::map<uint32_t, const DzHcPart *>> partindex;

  // A card of the stack and whether it is marked.
  using CardEntry = std::pair<const DzHcLayer *, bool>;

  void makestack();
  std::vector<CardEntry> cardorder() const;
  void givecontents(const std::vector<CardEntry> &cards);
  void give(const DzHcLayer &layer, const DzHcContents &c);
  void buildbackground(const DzHcLayer &b);
  void buildcard(const DzHcLayer &hcard, bool marked);
  void buildsounds();
  DzControl *buildpart(const DzHcPart &p, DzObject *owner);
  DzImage *buildimage(uint32_t bitmapid, bool shown);
  void buildresources(const std::vector<DzHcResourceImage> &list,
                      const char *groupname);
  uint32_t mapicon(int32_t hcicon) const;
  std::set<int16_t> ownicons;   // ids of the stack's own icons
  std::set<uint32_t> reserved;  // ids of its icons and cursors
  DzField *buildfield(const DzHcPart &p, DzObject *owner);
  DzButton *buildbutton(const DzHcPart &p, DzObject *owner);
  void startpart(DzControl *c, const DzHcPart &p, DzObject *owner);
  void buttoncontents(DzButton *b, const DzHcPart &p, bool shared);
  void buttonfont(DzButton *b, const DzHcPart &p, bool icon);
  void fieldtext(DzField *field, const DzHcContents &c);
  uint32_t takeid(uint32_t wanted);
};

// The id wanted when no control has it yet, else a new id of the stack
// that is neither taken nor kept for one of the stack's own icons or
// cursors.
uint32_t DzHcBuilder::takeid(uint32_t wanted) {
  uint32_t id = wanted;
  if (id == 0 || usedids.count(id))
    do
      id = stack->newid();
    while (id == 0 || usedids.count(id) || reserved.count(id));
  usedids.insert(id);
  return id;
}

// A contents record goes to the part of its id: a field first, then a
// button; none matching drops it. The parts of each layer are indexed on
// first use (a layer may have thousands).
void DzHcBuilder::give(const DzHcLayer &layer, const DzHcContents &c) {
  auto &index = partindex[&layer];
  if (index.empty())
    for (const DzHcPart &p : layer.parts)
      index.emplace((uint32_t)p.type << 16 | p.id, &p);  // the first of each
  for (uint32_t type : {HC_FIELD, HC_BUTTON}) {
    auto found = index.find(type << 16 | c.partid);
    if (found != index.end()) {
      given[found->second].contents.push_back(&c);
      return;
    }
  }
}

// The stack itself: its flags from the template stack, name, script,
// card size and text properties; the ids of its own icons and cursors are
// kept for them.
void DzHcBuilder::makestack() {
  stack = new DzStack;
  if (Dztemplatestack != nullptr) {
    stack->setflag(true, Dztemplatestack->getflags() & ~F_VISIBLE);
    stack->setflag(Dztemplatestack->getflag(F_VISIBLE), F_VISIBLE);
  }
  stack->setflag(true, F_STACK_HC_ADDRESSING | F_STACK_HC_STACK |
                           F_STACK_DYNAMIC_PATHS);
  size_t slash = hc.name.rfind('/');
  stack->setname(slash == std::string::npos ? hc.name.c_str()
                                            : hc.name.c_str() + slash + 1);
  stack->setscript(hc.script.empty() ? nullptr : hc.script.c_str());
  stack->setrect(DzRect{0, 0, hc.cardwidth, hc.cardheight});
  setprop(stack, P_TEXTFONT, "helvetica");
  setprop(stack, P_TEXTSIZE, "12");
  setprop(stack, P_TEXTSTYLE, "plain");
  setprop(stack, P_TEXTHEIGHT, "16");
  // New ids come after every id of the file.
  stack->setid(hc.maxid);
  for (const DzHcResourceImage &icon : hc.icons)
    ownicons.insert(icon.id);
  for (const auto *list : {&hc.icons, &hc.cursors})
    for (const DzHcResourceImage &r : *list)
      if (r.id > 0)
        reserved.insert((uint32_t)r.id);
}

// The cards to build, in the stack's order, each taken once, with their
// marks.
std::vector<DzHcBuilder::CardEntry> DzHcBuilder::cardorder() const {
  std::vector<CardEntry> cards;
  if (!hc.cardorder) {
    for (const DzHcLayer &c : hc.cards)
      cards.emplace_back(&c, false);
    return cards;
  }
  std::multimap<uint32_t, const DzHcLayer *> byid;
  for (const DzHcLayer &c : hc.cards)
    byid.emplace(c.id, &c);
  for (const DzHcCardRef &ref : hc.order) {
    auto it = byid.find(ref.id);
    if (it == byid.end())
      continue;
    cards.emplace_back(it->second, ref.marked);
    byid.erase(it);
  }
  return cards;
}

// Every contents record to its part: a background's own records, then
// each card's, which go to the card's parts or to its background's.
void DzHcBuilder::givecontents(const std::vector<CardEntry> &cards) {
  std::map<uint32_t, const DzHcLayer *> backgrounds;
  for (const DzHcLayer &b : hc.backgrounds)
    backgrounds.emplace(b.id, &b);
  for (const DzHcLayer &b : hc.backgrounds)
    for (const DzHcContents &c : b.contents)
      give(b, c);
  for (const CardEntry &entry : cards) {
    const DzHcLayer &card = *entry.first;
    auto bg = backgrounds.find(card.backgroundid);
    for (const DzHcContents &c : card.contents) {
      if (c.cardpart)
        give(card, c);
      else if (bg != backgrounds.end())
        give(*bg->second, c);
    }
  }
}

// A field or a button of the part's type.
DzControl *DzHcBuilder::buildpart(const DzHcPart &p, DzObject *owner) {
  if (p.type == HC_FIELD)
    return buildfield(p, owner);
  return buildbutton(p, owner);
}

// A background becomes a group: its picture first, then its parts. A
// second background of an id already built is passed over.
void DzHcBuilder::buildbackground(const DzHcLayer &b) {
  if (groups.count(b.id))
    return;
  DzGroup *group = fromtemplate<DzGroup>(group_template());
  group->setid(takeid(b.id));
  group->setname(b.name.empty() ? nullptr : b.name.c_str());
  group->setscript(b.script.empty() ? nullptr : b.script.c_str());
  group->setbackground(true);
  group->setflag(true, F_LOCK_LOCATION);
  group->setflag((b.flags & 0x08) != 0, F_GROUP_DONT_SEARCH);
  group->setflag((b.flags & 0x40) != 0, F_GROUP_CANT_DELETE);
  group->setrect(DzRect{0, 0, hc.cardwidth, hc.cardheight});
  stack->appendcontrol(group);
  groups[b.id] = group;
  if (b.bitmapid != 0)
    if (DzImage *image = buildimage(b.bitmapid, !(b.flags & 0x20))) {
      stack->removecontrol(image);
      group->appendcontrol(image);
    }
  for (const DzHcPart &p : b.parts)
    group->appendcontrol(buildpart(p, group));
}

// A card with its background's group, its picture and its parts.
void DzHcBuilder::buildcard(const DzHcLayer &hcard, bool marked) {
  DzCard *card = Dztemplatecard != nullptr ? new DzCard(*Dztemplatecard)
                                           : new DzCard;
  card->setid(hcard.id);
  card->setname(hcard.name.empty() ? nullptr : hcard.name.c_str());
  card->setscript(hcard.script.empty() ? nullptr : hcard.script.c_str());
  card->setflag((hcard.flags & 0x08) != 0, F_CARD_DONT_SEARCH);
  card->setflag((hcard.flags & 0x40) != 0, F_CARD_CANT_DELETE);
  card->setflag(marked, F_CARD_MARKED);
  card->setparent(stack);
  stack->linkcard(card);
  auto g = groups.find(hcard.backgroundid);
  if (g != groups.end())
    card->newcontrol(g->second);
  if (hcard.bitmapid != 0)
    if (DzImage *image = buildimage(hcard.bitmapid, !(hcard.flags & 0x20)))
      card->newcontrol(image);
  for (const DzHcPart &p : hcard.parts) {
    DzControl *c = buildpart(p, stack);
    stack->appendcontrol(c);
    card->newcontrol(c);
  }
}

// The sounds become audio clips of 8-bit linear samples.
void DzHcBuilder::buildsounds() {
  for (const DzHcSound &sound : hc.sounds) {
    DzAudioClip *clip = new DzAudioClip;
    clip->setname(sound.name.empty() ? nullptr : sound.name.c_str());
    clip->data = sound.samples;
    clip->format = DzAudioClip::AF_LINEAR;
    clip->channels = 1;
    clip->samplesize = 1;
    clip->rate = sound.rate;
    stack->addclip(CT_AUDIO_CLIP, clip);
  }
}

// The whole stack: backgrounds in the order read, then the cards, then the
// stack's icons, cursors and sounds.
DzStack *DzHcBuilder::build() {
  makestack();
  std::vector<CardEntry> cards = cardorder();
  givecontents(cards);
  for (const DzHcLayer &b : hc.backgrounds)
    buildbackground(b);
  for (const CardEntry &entry : cards)
    buildcard(*entry.first, entry.second);
  buildresources(hc.icons, "HC Icons");
  buildresources(hc.cursors, "HC cursors");
  buildsounds();
  return stack;
}

// The stack's own icons or cursors: an image of each, named and numbered
// as its resource, in a background group of the name that is on no card,
// where buttons find their icons by id.
void DzHcBuilder::buildresources(const std::vector<DzHcResourceImage> &list,
                                 const char *groupname) {
  if (list.empty())
    return;
  DzGroup *group = fromtemplate<DzGroup>(group_template());
  group->setid(takeid(0));
  group->setname(groupname);
  group->setbackground(true);
  stack->appendcontrol(group);
  for (const DzHcResourceImage &r : list) {
    const DzHcLayer1 &bits = r.picture;
    const bool hasmask = !r.mask.bits.empty();
    DzDecodedImage d;
    if (!d.allocate(bits.width, bits.height))
      continue;
    img_fill(d.mask, d.maskrow() * d.height, (uint8_t)0);
    d.twoplanes = true;
    for (uint32_t y = 0; y < d.height; y++)
      for (uint32_t x = 0; x < d.width; x++) {
        bool black = bits.bit(x, y),
             white = !black && hasmask && r.mask.bit(x, y);
        if (black || white) {
          d.pixels[(size_t)y * d.width + x] = black ? 0xFF000000u : 0xFFFFFFFFu;
          img_setmaskbit(d.mask.data(), y * d.maskrow(), x, true);
        }
      }
    DzImage *image = fromtemplate<DzImage>(controlkinds_template(CT_IMAGE));
    image->setid(takeid(r.id > 0 ? (uint32_t)r.id : 0));
    image->setname(r.name.empty() ? nullptr : r.name.c_str());
    group->appendcontrol(image);
    image->setdecoded(d);
    image->setrect(DzRect{r.left, r.top, bits.width, bits.height});
    image->setflag(false, F_VISIBLE);
    if (hasmask)
      setprop(image, P_HOTSPOT,
              std::to_string(r.xhot) + "," + std::to_string(r.yhot));
  }
}

// The stack's own icons keep their ids; the others map as hc_mapicon says.
uint32_t DzHcBuilder::mapicon(int32_t hcicon) const {
  if (hcicon != 0 && ownicons.count((int16_t)hcicon))
    return (uint32_t)(uint16_t)hcicon;
  return hc_mapicon(hcicon);
}

// The image of a picture (made once, shared by the cards that show it),
// attached to the stack; none for a picture that has no image.
DzImage *DzHcBuilder::buildimage(uint32_t bitmapid, bool shown) {
  auto made = images.find(bitmapid);
  if (made != images.end())
    return made->second;
  if (bitmaps.empty())
    for (const DzHcBitmap &b : hc.bitmaps)
      bitmaps.emplace(b.id, &b);  // the first of an id
  auto found = bitmaps.find(bitmapid);
  const DzHcBitmap *bm = found != bitmaps.end() ? found->second : nullptr;
  if (bm == nullptr || !bm->haspicture)
    return nullptr;
  // The bounds of picture and mask; black picture pixels, white mask
  // pixels, the rest transparent (without a mask, white is transparent).
  int32_t left = bm->left, top = bm->top;
  int32_t right = left + bm->width, bottom = top + bm->height;
  if (bm->hasmask) {
    left = std::min<int32_t>(left, bm->maskleft);
    top = std::min<int32_t>(top, bm->masktop);
    right = std::max<int32_t>(right, bm->maskleft + bm->maskwidth);
    bottom = std::max<int32_t>(bottom, bm->masktop + bm->maskheight);
  }
  DzDecodedImage d;
  if (!d.allocate((uint32_t)(right - left), (uint32_t)(bottom - top)))
    return nullptr;
  img_fill(d.mask, d.maskrow() * d.height, (uint8_t)0);
  d.twoplanes = true;
  for (uint32_t y = 0; y < d.height; y++)
    for (uint32_t x = 0; x < d.width; x++) {
      int32_t px = left + (int32_t)x - bm->left,
              py = top + (int32_t)y - bm->top;
      bool black = px >= 0 && py >= 0 && px < bm->width && py < bm->height &&
                   bm->picture.bit((uint32_t)px, (uint32_t)py);
      bool white = false;
      if (!black && bm->hasmask) {
        int32_t mx = left + (int32_t)x - bm->maskleft;
        int32_t my = top + (int32_t)y - bm->masktop;
        white = mx >= 0 && my >= 0 && mx < bm->maskwidth &&
                my < bm->maskheight && bm->mask.bit((uint32_t)mx, (uint32_t)my);
      }
      if (black || white) {
        d.pixels[(size_t)y * d.width + x] = black ? 0xFF000000u : 0xFFFFFFFFu;
        img_setmaskbit(d.mask.data(), y * d.maskrow(), x, true);
      }
    }
  DzImage *image = fromtemplate<DzImage>(controlkinds_template(CT_IMAGE));
  image->setid(takeid(bitmapid));
  stack->appendcontrol(image);
  image->setdecoded(d);
  image->setrect(DzRect{(int16_t)left, (int16_t)top, (uint16_t)d.width,
                        (uint16_t)d.height});
  image->setflag(shown, F_VISIBLE);
  images[bitmapid] = image;
  return image;
}

// A field's text on one card (or, in the background, on every card) with
// its style runs.
void DzHcBuilder::fieldtext(DzField *field, const DzHcContents &c) {
  if (c.cardid == 0 && !field->getflag(F_SHARED_TEXT))
    return;  // no card would ever show it
  // The lines become paragraphs; the runs are laid over them, each line
  // break counting as one character.
  std::vector<DzParagraph *> paragraphs;
  std::vector<size_t> starts;
  size_t start = 0;
  for (;;) {
    size_t end = c.text.find('\n', start);
    if (end == std::string::npos)
      end = c.text.size();
    size_t length = std::min<size_t>(end - start, DZ_PARAGRAPH_SETMAX);
    DzParagraph *p = new DzParagraph(field);
    p->settext(c.text.data() + start, (uint16_t)length);
    paragraphs.push_back(p);
    starts.push_back(start);
    if (end == c.text.size())
      break;
    start = end + 1;
  }
  for (size_t r = 0; r < c.runs.size(); r++) {
    size_t from = c.runs[r].first;
    size_t to = r + 1 < c.runs.size() ? c.runs[r + 1].first : c.text.size();
    to = std::min(to, c.text.size());
    if (from >= to)
      continue;
    std::string font;
    uint16_t size, word;
    hc.getstyle(c.runs[r].second, font, size, word);
    uint16_t style = hc_convertstyle(word);
    for (size_t i = 0; i < paragraphs.size(); i++) {
      size_t ps = starts[i], pe = ps + paragraphs[i]->textsize;
      size_t a = std::max(from, ps), b = std::min(to, pe);
      if (a >= b)
        continue;
      DzParagraph *p = paragraphs[i];
      if (!font.empty())
        p->setatts((uint16_t)(a - ps), (uint16_t)(b - ps), P_RUN_TEXTFONT,
                   font.c_str(), 0, 0, nullptr, nullptr, 0);
      if (size != 65535)
        p->setatts((uint16_t)(a - ps), (uint16_t)(b - ps), P_RUN_TEXTSIZE,
                   nullptr, size, 0, nullptr, nullptr, 0);
      if (style != FS_PLAIN)
        p->setatts((uint16_t)(a - ps), (uint16_t)(b - ps), P_RUN_TEXTSTYLE,
                   nullptr, 0, style, nullptr, nullptr, 0);
    }
  }
  DzParagraph *ring = DzParagraph::relink(paragraphs.data(), paragraphs.size());
  field->setparagraphs(ring, c.cardid);
}

// What every control made of a part has: owner, a new id, name, the
// part's id as altId, rectangle and script.
void DzHcBuilder::startpart(DzControl *c, const DzHcPart &p, DzObject *owner) {
  c->setparent(owner);
  c->setid(takeid(0));
  c->setname(p.name.empty() ? nullptr : p.name.c_str());
  setprop(c, P_ALTID, number(p.id));
  c->setrect(DzRect{p.left, p.top, p.width, p.height});
  c->setscript(p.script.empty() ? nullptr : p.script.c_str());
}

DzField *DzHcBuilder::buildfield(const DzHcPart &p, DzObject *owner) {
  DzField *f = fromtemplate<DzField>(field_template());
  startpart(f, p, owner);
  f->setflag(false, F_VGRID | F_HGRID | F_SHOW_BORDER | F_OPAQUE | F_SHADOW |
                        F_AUTO_TAB | F_DONT_SEARCH | F_DONT_WRAP | F_LOCK_TEXT |
                        F_SHOW_LINES | F_SHARED_TEXT | F_ALIGN_CENTER |
                        F_ALIGN_RIGHT);
  uint16_t fl = p.flags;
  if (fl & 0x0010)
    f->setflag(true, F_MULTIPLE_HILITES);
  if (fl & 0x0080)
    f->setflag(true, F_LIST_BEHAVIOR | F_TRAVERSAL_ON);
  if (fl & 0x0040)
    f->setflag(true, F_SHOW_LINES);
  if (fl & 0x0100) {
    f->setflag(true, F_LOCK_TEXT);
    if (!(fl & 0x0080))
      f->setflag(false, F_TRAVERSAL_ON);
  }
  if (fl & 0x0200)
    f->setflag(true, F_AUTO_TAB);
  if (fl & 0x0400)
    f->setflag(false, F_FIXED_HEIGHT);
  if (fl & 0x0800)
    f->setflag(true, F_SHARED_TEXT | F_LOCK_TEXT);
  if (fl & 0x1000)
    f->setflag(true, F_DONT_SEARCH);
  if (fl & 0x2000)
    f->setflag(true, F_DONT_WRAP);
  if (fl & 0x8000)
    f->setflag(false, F_VISIBLE);
  setprop(f, P_MARGINS, (fl & 0x0020) ? "14" : "8");
  switch (p.style) {
  case 0:
    f->setflag(true, F_3D);
    break;
  case 1:
    f->setflag(true, F_OPAQUE | F_3D);
    break;
  case 2:
    f->setflag(true, F_SHOW_BORDER | F_OPAQUE | F_3D);
    break;
  case 4:
    f->setflag(true, F_SHOW_BORDER | F_OPAQUE | F_SHADOW);
    break;
  case 7:
    f->setflag(false, F_SHOW_LINES);
    f->setflag(true, F_SHOW_BORDER | F_OPAQUE | F_3D);
    if (!f->getflag(F_VSCROLLBAR))
      setprop(f, P_VSCROLLBAR, "true");
    break;
  default:
    break;
  }
  setalign(f, p.textalign);
  setfont(f, hc.fontname(p.fontid), p.textsize, hc_convertstyle(p.textstyle));
  setprop(f, P_TEXTHEIGHT, number(p.lineheight));
  if (p.textstyle & 0x0800)
    setprop(f, P_FORECOLOR, kwhite);
  auto g = given.find(&p);
  if (g != given.end())
    for (const DzHcContents *c : g->second.contents)
      fieldtext(f, *c);
  return f;
}

// The flags a button part's flags give (family, shared hilite, showName,
// autoHilite, visible, enabled), the style's flags cleared first; true
// when the hilite is shared.
bool setbuttonflags(DzButton *b, const DzHcPart &p) {
  b->setflag(false, DzButton::F_STYLE | F_SHOW_BORDER | F_OPAQUE | F_SHADOW |
                        F_ALIGN_CENTER | F_ALIGN_RIGHT | F_TRAVERSAL_ON |
                        DzButton::F_AUTO_HILITE | DzButton::F_SHARED_HILITE |
                        DzButton::F_SHOW_ICON | DzButton::F_SHOW_NAME |
                        DzButton::F_ARM_FILL | DzButton::F_ARM_BORDER |
                        DzButton::F_HILITE_FILL | DzButton::F_HILITE_BORDER);
  uint16_t fl = p.flags;
  uint16_t family = fl & 0x0F;
  if (family != 0)
    setprop(b, P_FAMILY, number(family));
  bool shared = !(fl & 0x0010);
  b->setflag(shared, DzButton::F_SHARED_HILITE);
  b->setflag((fl & 0x0080) != 0, DzButton::F_SHOW_NAME);
  b->setflag((fl & 0x0020) != 0 || family != 0, DzButton::F_AUTO_HILITE);
  if (fl & 0x8000)
    b->setflag(false, F_VISIBLE);
  b->setflag((fl & 0x0100) != 0, F_DISABLED);
  return shared;
}

// What a HyperCard button style shows: an icon or not, a popup menu or
// not, and its text alignment.
struct DzHcButtonLook {
  bool icon = true;
  bool popup = false;
  int16_t align = 0;
};

// The style, border, fill and hilite flags of a HyperCard button style. A
// dispatch on the style.
DzHcButtonLook setbuttonstyle(DzButton *b, const DzHcPart &p) {
  const uint32_t B = F_SHOW_BORDER, O = F_OPAQUE, D = F_3D, S = F_SHADOW,
                 AB = DzButton::F_ARM_BORDER, HF = DzButton::F_HILITE_FILL,
                 HB = DzButton::F_HILITE_BORDER;
  DzHcButtonLook look;
  look.align = p.textalign;
  switch (p.style) {
  case 0:
    b->setflag(true, DzButton::STYLE_RECTANGLE | D);
    break;
  case 1:
    b->setflag(true, DzButton::STYLE_RECTANGLE | O | D | HF);
    break;
  case 2:
    b->setflag(true, DzButton::STYLE_RECTANGLE | B | O | D | AB | HF | HB);
    break;
  case 3:
    b->setflag(true, DzButton::STYLE_ROUNDRECT | B | O | HF);
    break;
  case 4:
    b->setflag(true, DzButton::STYLE_RECTANGLE | B | O | S | HF | HB);
    break;
  case 5:
  case 6:
    b->setflag(
        true,
        (p.style == 5 ? DzButton::STYLE_CHECKBOX : DzButton::STYLE_RADIO) | D);
    look.icon = false;
    look.align = 0;
    break;
  case 8:
  case 9:
    b->setflag(true, DzButton::STYLE_STANDARD | B | O | D | AB | HF | HB);
    if (p.style == 9)
      b->setflag(true, DzButton::F_DEFAULT);
    break;
  case 10:
    b->setflag(true, DzButton::STYLE_OVAL | HF);
    break;
  case 11:
    b->setflag(true, DzButton::STYLE_MENU | B | O | D | AB);
    b->setmenumode(DzButton::MM_OPTION);
    look.icon = false;
    look.popup = true;
    look.align = 1;
    break;
  default:
    break;
  }
  return look;
}

// A button's contents: the label when shared or stored in the background,
// else the hilite on one card (a popup's too).
void DzHcBuilder::buttoncontents(DzButton *b, const DzHcPart &p, bool shared) {
  auto g = given.find(&p);
  if (g == given.end())
    return;
  for (const DzHcContents *c : g->second.contents) {
    if (shared || c->cardid == 0)
      setprop(b, P_LABEL, c->text);
    else
      b->storehilite(c->cardid, !c->text.empty() && c->text[0] == '1');
  }
}

// A button's icon with the small font under it, or its own font without
// an icon.
void DzHcBuilder::buttonfont(DzButton *b, const DzHcPart &p, bool icon) {
  uint32_t iconid = icon ? mapicon(p.iconid) : 0;
  if (iconid != 0) {
    setprop(b, P_ICON, number(iconid));
    b->setflag(true, DzButton::F_SHOW_ICON);
    setfont(b, "helvetica", 9, FS_PLAIN);
    setprop(b, P_TEXTHEIGHT, "12");
  } else {
    setfont(b, hc.fontname(p.fontid), p.textsize, hc_convertstyle(p.textstyle));
    setprop(b, P_TEXTHEIGHT, number((uint32_t)p.textsize * 4 / 3));
  }
}

DzButton *DzHcBuilder::buildbutton(const DzHcPart &p, DzObject *owner) {
  DzButton *b = fromtemplate<DzButton>(controlkinds_template(CT_BUTTON));
  startpart(b, p, owner);
  bool shared = setbuttonflags(b, p);
  DzHcButtonLook look = setbuttonstyle(b, p);
  setalign(b, look.align);
  if (look.popup) {
    setprop(b, P_LABELWIDTH, number(p.titlewidth));
    setprop(b, P_MENUHISTORY, number(p.iconid > 0 ? (uint32_t)p.iconid : 1));
    b->updatelabel();
  }
  buttoncontents(b, p, shared);
  buttonfont(b, p, look.icon);
  if (p.textstyle & 0x0800)
    setprop(b, P_FORECOLOR, kwhite);
  if (shared)
    b->storehilite(0, (p.flags & 0x0040) != 0);
  return b;
}

}  // namespace

uint32_t hc_mapicon(int32_t hcicon) {
  if (hcicon == 0)
    return 0;
  uint16_t id = (uint16_t)hcicon;
  for (const auto &pair : icontable)
    if (pair[0] == id)
      return pair[1];
  return 330;
}

DzStack *hc_buildstack(const DzHcStack &hc) {
  DzHcBuilder builder(hc);
  return builder.build();
}
