// The frames of an animated image: each frame of a decoded GIF becomes a
// pair of pixmaps, one frame is shown at a time, and the image's timer
// steps through them by their delays, round and round (or back and forth
// with palindromeFrames) as often as repeatCount says.
#include <algorithm>
#include <vector>

#include "images/decodedimage.h"
#include "images/image.h"
#include "objects/display.h"
#include "objects/nametable.h"

namespace {

// Whether the pixmap belongs to one of the frames.
bool framepixmap(const std::vector<DzImageFrame> &frames, const DzDrawable *d) {
  for (const DzImageFrame &f : frames)
    if (d == f.imagepixmap || d == f.maskpixmap)
      return true;
  return false;
}

}  // namespace

// The pixmaps shown are let go: those made from a frame (shown scaled, or
// made by ensurepixmaps) are freed, a frame's own are only forgotten.
static void releaseshown(std::vector<DzImageFrame> &frames,
                         DzDrawable *&imagepixmap, DzDrawable *&maskpixmap,
                         DzDrawable *&baseimagepixmap,
                         DzDrawable *&basemaskpixmap) {
  if (imagepixmap != nullptr && !framepixmap(frames, imagepixmap))
    Dzscreen->freepixmap(imagepixmap);
  if (maskpixmap != nullptr && !framepixmap(frames, maskpixmap))
    Dzscreen->freepixmap(maskpixmap);
  imagepixmap = maskpixmap = nullptr;
  baseimagepixmap = basemaskpixmap = nullptr;
}

void DzImage::takeframes(const DzDecodedImage &decoded) {
  freeframes();
  if (decoded.frames.size() < 2)
    return;
  pixelwidth = decoded.width;
  pixelheight = decoded.height;
  std::vector<uint32_t> rgb(decoded.count());
  DzDrawable *shown = imagepixmap, *shownmask = maskpixmap;
  DzBitmap *shownbits = maskbitmap;
  for (const DzDecodedFrame &f : decoded.frames) {
    imagepixmap = maskpixmap = nullptr;
    maskbitmap = nullptr;
    for (size_t i = 0; i < rgb.size() && i < f.pixels.size(); i++)
      rgb[i] = img_unpremultiply(f.pixels[i]);
    putpixels(rgb.data(), f.mask.empty() ? nullptr : f.mask.data(), nullptr);
    if (imagepixmap == nullptr) {
      Dzscreen->freepixmap(maskpixmap);
      Dzscreen->destroyimage(maskbitmap);
      break;
    }
    DzImageFrame frame;
    frame.imagepixmap = imagepixmap;
    frame.maskpixmap = maskpixmap;
    frame.maskbitmap = maskbitmap;
    frame.delay = (int16_t)std::min<uint16_t>(f.delay, 32767);
    frames.push_back(frame);
  }
  imagepixmap = shown;
  maskpixmap = shownmask;
  maskbitmap = shownbits;
  if (frames.empty())
    return;
  // A single frame made is a still picture.
  if (frames.size() == 1) {
    Dzscreen->destroyimage(maskbitmap);
    imagepixmap = frames[0].imagepixmap;
    maskpixmap = frames[0].maskpixmap;
    maskbitmap = frames[0].maskbitmap;
    frames.clear();
    return;
  }
  if (!(flags & F_REPEAT_COUNT))
    repeatcount = -1;
  repeatsleft = repeatcount;
  currentframe = 0;
  state &= ~S_BACKWARDS;
  state |= S_ANIMATING;
  const DzImageFrame &first = frames[0];
  Dzscreen->destroyimage(maskbitmap);
  imagepixmap = first.imagepixmap;
  maskpixmap = first.maskpixmap;
  maskbitmap = first.maskbitmap != nullptr
                   ? Dzscreen->copyimage(first.maskbitmap, false)
                   : nullptr;
}

void DzImage::freeframes() {
  if (frames.empty())
    return;
  Dzscreen->cancelmessageobject(this, nt_message(MN_INTERNAL));
  releaseshown(frames, imagepixmap, maskpixmap, baseimagepixmap,
               basemaskpixmap);
  Dzscreen->destroyimage(maskbitmap);
  maskbitmap = nullptr;
  for (size_t k = frames.size(); k-- > 0;) {
    Dzscreen->destroyimage(frames[k].maskbitmap);
    Dzscreen->freepixmap(frames[k].maskpixmap);
    Dzscreen->freepixmap(frames[k].imagepixmap);
  }
  frames.clear();
  currentframe = 0;
  repeatsleft = 0;
  state &= ~(S_ANIMATING | S_BACKWARDS);
}

void DzImage::setframe(int32_t index) {
  int32_t n = (int32_t)frames.size();
  if (n == 0 || index == currentframe)
    return;
  if (index < 0 || index >= n) {
    // A step past an end: round again, or turn back for a palindrome.
    if (repeatsleft == 0)
      return;
    int32_t candidate;
    if (flags & F_PALINDROME) {
      bool backwards = (state & S_BACKWARDS) != 0;
      state ^= S_BACKWARDS;
      candidate = backwards ? 1 : n - 2;
    } else {
      candidate = index < 0 ? n - 1 : 0;
    }
    if (repeatsleft > 0 && --repeatsleft == 0)
      return;
    index = std::min(std::max(candidate, 0), n - 1);
    if (index == currentframe)
      return;
  }
  currentframe = (int16_t)index;
  const DzImageFrame &f = frames[(size_t)index];
  releaseshown(frames, imagepixmap, maskpixmap, baseimagepixmap,
               basemaskpixmap);
  imagepixmap = f.imagepixmap;
  maskpixmap = f.maskpixmap;
  Dzscreen->destroyimage(maskbitmap);
  maskbitmap = f.maskbitmap != nullptr
                   ? Dzscreen->copyimage(f.maskbitmap, false)
                   : nullptr;
  // Shown at another size, the frame's pixmaps are the base ones.
  if (rect.width != pixelwidth || rect.height != pixelheight)
    fittorect();
  redraw();
  for (size_t k = users.size(); k-- > 0;)
    if (k < users.size())
      users[k]->imagechanged(this);
}

void DzImage::queueframe() {
  if (frames.size() < 2)
    return;
  int32_t delay = frames[(size_t)currentframe].delay;
  Dzscreen->delaymessage(this, nt_message(MN_INTERNAL), delay * 10);
}

void DzImage::stepframe() {
  if ((!isvisible() && users.empty()) || repeatsleft == 0 || frames.size() < 2)
    return;
  setframe(currentframe + ((state & S_BACKWARDS) ? -1 : 1));
  if (repeatsleft != 0)
    queueframe();
}

void DzImage::adduser(DzObject *user) { users.push_back(user); }

void DzImage::removeuser(DzObject *user) {
  auto at = std::find(users.begin(), users.end(), user);
  if (at != users.end())
    users.erase(at);
}
