// The image's properties: the picture itself (imageData, maskData,
// alphaData, text), its file, format and pixel size, hot spot, angle,
// buffering and resize quality. Every other code goes to the control's and
// the object's rows.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "images/decodedimage.h"
#include "images/image.h"
#include "images/imageimport.h"
#include "images/paint.h"
#include "interpreter/errorlist.h"
#include "interpreter/globalprops.h"
#include "interpreter/handlerlist.h"
#include "interpreter/keywords.h"
#include "interpreter/util.h"
#include "interpreter/util_rect.h"
#include "interpreter/valueholder.h"
#include "objects/display.h"
#include "objects/objectprops.h"
#include "platform/files.h"

// Error numbers of the setters below. Most go out through the objectprops helpers together with
// the refused value; the secure-mode one is added to Dzexecerrors directly.
enum : uint16_t {
  EE_IMAGE_BAD_ANGLE = 233,
  EE_IMAGE_NOT_BOOLEAN = 352,
  EE_IMAGE_BAD_HOTSPOT = 255,
  EE_IMAGE_BAD_XHOT = 259,
  EE_IMAGE_BAD_YHOT = 260,
  EE_IMAGE_FILE_SECURE = 262,  // import's refusal of files in secure mode
  EE_IMAGE_BAD_PIXMAP = 254,
  EE_IMAGE_NOT_OPEN = 258,
};

// Whether n bytes are equal, letters compared without case.
static bool sameletters(const char *a, const char *b, size_t n) {
  // Both texts must hold n bytes, so callers compare the lengths first. The casts keep bytes above
  // 127 from reaching util_lower as negative numbers.
  for (size_t i = 0; i < n; i++)
    if (util_lower((unsigned char)a[i]) != util_lower((unsigned char)b[i]))
      return false;
  return true;
}

struct DzImageProps {
  using Call = DzObjectPropCall<DzImage>;

  // Opens a closed image's pixels for a read or write; release closes
  // them again.
  static bool prepare(DzImage &img) {
    // Read before openimage can change it, as release relies on the state the caller found.
    bool wasopen = img.opened != 0;
    // An open image makes its pixmaps when first drawn: one not drawn yet
    // makes them now, so that its pixels, not a blank picture, are read.
    if (img.imagepixmap == nullptr)
      img.openimage();
    // F_COMPRESSION masks a field of several bits, so the kind is compared with F_PICT and not
    // tested as a single bit. A PICT goes through ensurepixmaps even when it has a pixmap already.
    if (img.imagepixmap == nullptr || (img.flags & F_COMPRESSION) == F_PICT)
      img.ensurepixmaps();
    return wasopen;
  }
  static void release(DzImage &img, bool wasopen) {
    // edited pixels not yet stored stay until they are
    if (!wasopen && !img.unstored())
      img.closeimage();
  }
  // A copy of its own, which stays valid while a setter frees the image's data. The length is
  // passed on, so zero bytes inside picture data survive.
  static std::string copytext(DzValueHolder &vh) {
    DzSlice s = objectprops_text(vh);
    return std::string(s.ptr != nullptr ? s.ptr : "", s.len);
  }

  // A flag whose change shows the picture anew.
  template <uint32_t F> static bool setreopen(Call &c, DzValueHolder &vh) {
    bool changed;
    if (!objectprops_flag(vh, c.object.flags, F, changed))
      return false;
    // The flag is already set here, so the picture is made anew under its new value; setting the
    // same value again costs nothing.
    if (changed)
      c.object.reopen(false);
    return true;
  }

  // Edited pixels whose stored form was dropped are stored first.
  static void stored(DzImage &img) {
    // The compression name and the data size describe the stored form, so their getters call this
    // before they read either.
    if (img.datablocks.empty())
      img.recompress();
  }
  static bool getcompression(Call &c, DzValueHolder &vh) {
    stored(c.object);
    objectprops_setcstring(vh, c.object.compressionname());
    return true;
  }
  static bool getsize(Call &c, DzValueHolder &vh) {
    stored(c.object);
    vh.setunsigned(c.object.datasize());
    return true;
  }
  static bool getfilename(Call &c, DzValueHolder &vh) {
    objectprops_setcstring(vh, c.object.filename.get());
    return true;
  }
  // A file name reads the file: refused in secure mode, as import is.
  static bool setfilename(Call &c, DzValueHolder &vh) {
    DzImage &img = c.object;
    std::string name = copytext(vh);
    // An empty name reads no file and is therefore let through in secure mode too.
    if (Dzsecuremode && !name.empty()) {
      Dzexecerrors.addexecerror(EE_IMAGE_FILE_SECURE, 0, 0);
      return false;
    }
    // The old name must be compared before the reset below, which frees what old points to. A name
    // that differs only in case counts as the same, so "Logo.gif" after "logo.gif" neither reads
    // the file again nor changes the spelling.
    const char *old = img.filename != nullptr ? img.filename.get() : "";
    if (strlen(old) == name.size() &&
        sameletters(name.c_str(), old, name.size()))
      return true;
    img.filename.reset();
    if (!name.empty()) {
      img.filename.reset(new char[name.size() + 1]);
      memcpy(img.filename.get(), name.c_str(), name.size() + 1);
      // The flag and the name change together. The stored data goes only when a new file is named;
      // an empty name just cuts the tie to the file and leaves the data in place.
      img.flags |= F_HAS_FILENAME;
      img.freedata(true);
    } else {
      img.flags &= ~F_HAS_FILENAME;
    }
    img.reopen(true);
    // A closed image is opened for a moment to learn whether the file gives a picture. A failure
    // is reported as the result text, not as an execution error, so the setter still returns true.
    bool wasopen = img.opened != 0;
    if (!wasopen)
      img.openimage();
    bool shown = img.imagepixmap != nullptr;
    if (!wasopen)
      img.closeimage();
    handlerlist_setresult(shown || name.empty() ? "" : "could not open image");
    return true;
  }
  // Magnified editing of the image: true starts it at the centre of the
  // picture, false ends it and closes the palette.
  static bool getmagnify(Call &c, DzValueHolder &vh) {
    objectprops_setboolean(vh, DzImagePaint::magnifyimage() == &c.object);
    return true;
  }
  static bool setmagnify(Call &c, DzValueHolder &vh) {
    bool on = false;
    if (!objectprops_boolean(vh, on, EE_IMAGE_NOT_BOOLEAN))
      return false;
    DzImage &image = c.object;
    // Asking for the state that already holds does nothing, so a running edit is not started over.
    if (on == (DzImagePaint::magnifyimage() == &image))
      return true;
    if (on) {
      // Editing has to begin before magnifying. The centre is half the rect's size without its
      // position added: a width of 101 gives 50.
      DzImagePaint::beginedit(image);
      DzImagePaint::startmagnify(image, image.rect.width / 2,
                                 image.rect.height / 2);
    } else {
      DzImagePaint::endmagnify(image, true);
    }
    return true;
  }
  static bool getangle(Call &c, DzValueHolder &vh) {
    vh.setinteger(c.object.angle);
    return true;
  }
  static bool setangle(Call &c, DzValueHolder &vh) {
    double a;
    if (!util_text_to_real(objectprops_text(vh), a, false))
      return objectprops_error(EE_IMAGE_BAD_ANGLE, &vh);
    // The remainder keeps the sign of a, so the step below brings it into 0 to 359: -90 becomes
    // 270, 725 becomes 5, and -360 becomes 0.
    int32_t n = util_real_to_int32(a) % 360;
    if (n < 0)
      n += 360;
    DzImage &img = c.object;
    uint16_t previous = img.angle;
    img.angle = (uint16_t)n;
    img.setflag(n != 0, F_ANGLE);
    // The comparison is made on the reduced angle, so going from 0 to 360 leaves the pixmaps
    // alone.
    if (previous == img.angle)
      return true;
    // Kept from before the turn, because the redraw must cover both the old place and the new one.
    DzRect old = img.rect;
    bool wasopen = img.opened != 0;
    // Without a pixmap, opening builds one with the angle just set; an existing one is turned by
    // applyangle, which needs the previous angle for it.
    if (img.imagepixmap == nullptr)
      img.openimage();
    else
      img.applyangle(previous);
    // An image opened only for this is closed again, unless it has edits not yet stored; those
    // keep it open, and it is redrawn like any open image.
    if (!wasopen && !img.unstored())
      img.closeimage();
    else
      img.redrawrect(util_union_rects(old, img.rect), true);
    return true;
  }
  static bool gethotspot(Call &c, DzValueHolder &vh) {
    char buf[32];
    // Two 32-bit numbers and the comma take at most 23 characters, so the text fits and n is its
    // true length.
    int n = snprintf(buf, sizeof buf, "%d,%d", c.object.xhot, c.object.yhot);
    vh.copystring(buf, (uint32_t)n);
    return true;
  }
  // Brings a coordinate into 1 to most: with most 200, 0 gives 1 and 500 gives 200. The upper
  // limit is applied last, so a picture of size 0 gives 0. The result is never above the larger of
  // v and 1, so it fits 16 bits when v does.
  static int16_t clamphot(int32_t v, uint16_t most) {
    return (int16_t)std::min<int32_t>(std::max<int32_t>(v, 1), most);
  }
  static bool sethotspot(Call &c, DzValueHolder &vh) {
    int16_t x, y;
    if (!util_text_to_point(objectprops_text(vh), x, y))
      return objectprops_error(EE_IMAGE_BAD_HOTSPOT, &vh);
    c.object.xhot = clamphot(x, c.object.pixelwidth);
    c.object.yhot = clamphot(y, c.object.pixelheight);
    return true;
  }
  static bool getxyhot(Call &c, DzValueHolder &vh) {
    vh.setinteger(c.which == P_XHOT ? c.object.xhot : c.object.yhot);
    return true;
  }
  static bool setxyhot(Call &c, DzValueHolder &vh) {
    bool x = c.which == P_XHOT;
    int16_t v;
    if (!objectprops_int16(vh, v, x ? EE_IMAGE_BAD_XHOT : EE_IMAGE_BAD_YHOT))
      return false;
    if (x)
      c.object.xhot = clamphot(v, c.object.pixelwidth);
    else
      c.object.yhot = clamphot(v, c.object.pixelheight);
    return true;
  }
  static bool getpixmapid(Call &c, DzValueHolder &vh) {
    // The base pixmap wins over the current one when there is one; with neither, the property
    // reads empty.
    DzImage &img = c.object;
    DzDrawable *d =
        c.which == P_IMAGEPIXMAPID
            ? (img.baseimagepixmap ? img.baseimagepixmap : img.imagepixmap)
            : (img.basemaskpixmap ? img.basemaskpixmap : img.maskpixmap);
    if (d == nullptr)
      vh.setempty();
    else
      vh.setunsigned(Dzscreen->getdrawableid(d));
    return true;
  }
  // Shows a pixmap of the display (by its id) as the image's pixels, or
  // its mask; empty goes back to the image's own. The pixmap is not the
  // image's: it is never freed here.
  static bool setpixmapid(Call &c, DzValueHolder &vh) {
    DzImage &img = c.object;
    bool image = c.which == P_IMAGEPIXMAPID;
    // Only an open image can borrow a pixmap, and that holds for giving one back with an empty
    // value too.
    if (img.opened == 0)
      return objectprops_error(EE_IMAGE_NOT_OPEN, &vh);
    DzSlice s = objectprops_text(vh);
    uint32_t i = 0;
    while (i < s.len && (s.ptr[i] == ' ' || s.ptr[i] == '\t'))
      i++;
    uint32_t ext = image ? S_EXT_IMAGE : S_EXT_MASK;
    if (i == s.len) {
      // Acts only when the pixmap named by the property is borrowed. Giving back the picture drops
      // the mask as well, since that mask went with the borrowed picture; giving back the mask
      // leaves the picture as it is.
      if (img.state & ext) {
        if (image)
          img.imagepixmap = nullptr;
        // A borrowed mask is only forgotten, the image's own is freed. This test needs the state
        // bits as they were, so they are cleared last.
        if (!(img.state & S_EXT_MASK))
          Dzscreen->freepixmap(img.maskpixmap);
        img.maskpixmap = nullptr;
        Dzscreen->destroyimage(img.maskbitmap);
        img.maskbitmap = nullptr;
        img.state &= ~(image ? S_EXT_IMAGE | S_EXT_MASK : S_EXT_MASK);
      }
      return true;
    }
    // Reads a decimal id and stops at the first character that is no digit. Ten digits are enough
    // for the largest 32-bit id, 4294967295.
    uint32_t id = 0, digits = 0;
    for (; i < s.len && s.ptr[i] >= '0' && s.ptr[i] <= '9' && digits < 10;
         i++, digits++)
      id = id * 10 + (uint32_t)(s.ptr[i] - '0');
    DzDrawable *pixmap = nullptr;
    uint16_t w = 0, h = 0, depth = 0;
    // The tests run in this order because each needs what the one before delivered. A picture must
    // have the depth of the screen and a mask a depth of 1. Nothing of the image has changed yet,
    // so a refused id leaves it as it was.
    if (digits == 0 || !Dzscreen->makepixmapref(id, pixmap) ||
        pixmap == nullptr || !Dzscreen->getpixmapsize(pixmap, w, h, depth) ||
        depth != (image ? Dzscreen->getdepth() : 1) || w == 0 || h == 0)
      return objectprops_error(EE_IMAGE_BAD_PIXMAP, &vh);
    if (image) {
      img.freeframes();
      // Pixmaps are freed only when they are the image's own. When a borrowed picture is replaced
      // by another, the earlier one is simply overwritten.
      if (!(img.state & S_EXT_IMAGE)) {
        Dzscreen->freepixmap(img.imagepixmap);
        Dzscreen->freepixmap(img.baseimagepixmap);
        Dzscreen->freepixmap(img.basemaskpixmap);
      }
      // The image's own mask does not fit another picture.
      if (!(img.state & S_EXT_MASK)) {
        Dzscreen->freepixmap(img.maskpixmap);
        Dzscreen->destroyimage(img.maskbitmap);
        img.maskbitmap = nullptr;
      }
      img.freealpha();
      img.imagepixmap = pixmap;
      img.state |= S_EXT_IMAGE;
      // The image takes the size of the borrowed pixmap, both on the card and as its pixel size,
      // which also bounds the hot spot.
      img.rect.width = img.pixelwidth = w;
      img.rect.height = img.pixelheight = h;
    } else {
      // With a borrowed picture the image's own mask is already gone, so it is freed only when
      // neither part is borrowed.
      if (!(img.state & (S_EXT_MASK | S_EXT_IMAGE)))
        Dzscreen->freepixmap(img.maskpixmap);
      img.maskpixmap = pixmap;
      img.state |= S_EXT_MASK;
      // The bitmap is the readable copy of the mask, from which maskData and imageData take their
      // bits, so it has to follow the new pixmap.
      Dzscreen->destroyimage(img.maskbitmap);
      img.maskbitmap = Dzscreen->getimage(pixmap, 0, 0, w, h);
    }
    return true;
  }
  static bool getresize(Call &c, DzValueHolder &vh) {
    objectprops_setcstring(vh, c.object.resizequality == 1 ? "best" : "good");
    return true;
  }
  static bool setresize(Call &c, DzValueHolder &vh) {
    DzSlice s = objectprops_text(vh);
    // Any value but "best", in whatever case, means "good" and raises no error. The length test
    // comes first, so that four bytes are there to compare.
    c.object.resizequality = s.len == 4 && sameletters(s.ptr, "best", 4) ? 1
                                                                         : 0;
    return true;
  }
  static bool getformatted(Call &c, DzValueHolder &vh) {
    DzImage &img = c.object;
    // Starts as true so that release does nothing unless the image was opened here. A PICT is not
    // opened for its size; its pixel size is read as it stands.
    bool wasopen = true;
    if (img.imagepixmap == nullptr && (img.flags & F_COMPRESSION) != F_PICT) {
      wasopen = img.opened != 0;
      if (!wasopen)
        img.openimage();
    }
    vh.setinteger(c.which == P_FORMATTEDWIDTH ? img.pixelwidth
                                              : img.pixelheight);
    release(img, wasopen);
    return true;
  }
  static bool getframe(Call &c, DzValueHolder &vh) {
    const DzImage &img = c.object;
    // Frames are kept from 0 but shown from 1, so index 2 reads as 3; setframe takes the 1 off
    // again. A picture without frames has a frame count of 0.
    vh.setinteger(c.which == P_CURRENTFRAME ? img.currentframe + 1
                                            : (int32_t)img.frames.size());
    return true;
  }
  static bool setframe(Call &c, DzValueHolder &vh) {
    int16_t v;
    if (!objectprops_int16(vh, v))
      return false;
    c.object.setframe((int32_t)v - 1);
    return true;
  }
  static bool getrepeat(Call &c, DzValueHolder &vh) {
    vh.setinteger(c.object.repeatcount);
    return true;
  }
  // A new count starts the animation again from the next frame.
  static bool setrepeat(Call &c, DzValueHolder &vh) {
    DzImage &img = c.object;
    int16_t v;
    if (!objectprops_int16(vh, v))
      return false;
    // Both the count and the rounds left are set, so a running animation takes up the new number
    // at once. A negative count clears F_REPEAT_COUNT.
    img.repeatcount = img.repeatsleft = v;
    img.setflag(v >= 0, F_REPEAT_COUNT);
    size_t n = img.frames.size();
    // A count of 0 is stored but starts nothing. Otherwise the frame after the current one is
    // shown, going round at the end: of 4 frames, index 3 is followed by 0.
    if (img.opened != 0 && n >= 2 && v != 0) {
      img.setframe((size_t)img.currentframe + 1 >= n ? 0
                                                     : img.currentframe + 1);
      img.queueframe();
    }
    return true;
  }
  // Hidden, an image lets its pixmaps go unless it is buffered; shown
  // again, an animation goes on.
  static bool setvisible(Call &c, DzValueHolder &vh) {
    DzImage &img = c.object;
    // The old state is taken before passset changes it. The function serves both visible and
    // invisible, so it asks the object afterwards and does not interpret the value itself.
    bool was = img.isvisible();
    if (!objectprops_passset(c, vh))
      return false;
    // Pixmaps stay when buffering is on for all hidden images or for this one, and also when the
    // picture is borrowed.
    if (!Dzbufferhiddenimages && !(img.flags & F_ALWAYS_BUFFER) &&
        !img.isvisible() && img.imagepixmap != nullptr &&
        !(img.state & S_EXT_IMAGE))
      img.closeimage();
    // Only the step from hidden to shown queues a frame; showing an image that is visible already
    // does not queue a second one.
    if (!was && img.isvisible() && !img.frames.empty())
      img.queueframe();
    return true;
  }
  static bool passget(Call &c, DzValueHolder &vh) {
    return objectprops_passget(c, vh);
  }

  // ---- The picture as bytes ----

  // 1 byte per pixel of the rect: 255 where the mask shows the pixel.
  static bool getmaskdata(Call &c, DzValueHolder &vh) {
    DzImage &img = c.object;
    bool wasopen = prepare(img);
    // The result has the rect's size, whatever the bitmaps' own: a rect of 3 by 2 gives 6 bytes,
    // and positions outside a bitmap read as 0.
    uint32_t w = img.rect.width, h = img.rect.height;
    std::string out((size_t)w * h, '\0');
    const DzBitmap *m = img.maskbitmap;
    // alphaData reads true alpha where there is some and otherwise falls back on the mask as 255
    // or 0. With neither bitmap every pixel reads 255.
    const DzBitmap *a = c.which == P_ALPHADATA ? img.alphabitmap : nullptr;
    for (uint32_t y = 0; y < h; y++)
      for (uint32_t x = 0; x < w; x++) {
        uint8_t v = 255;
        if (a != nullptr)
          v = x < a->width && y < a->height
                  ? a->data[(size_t)y * a->bytesperrow + x]
                  : 0;
        else if (m != nullptr)
          v = x < m->width && y < m->height &&
                      DzDisplay::getpixel(m, (int16_t)x, (int16_t)y)
                  ? 255
                  : 0;
        out[(size_t)y * w + x] = (char)v;
      }
    release(img, wasopen);
    vh.copystring(out.data(), (uint32_t)out.size());
    return true;
  }

  // Replaces the mask (or the alpha) of the pixels shown, which are stored
  // again with it.
  static bool setmaskdata(Call &c, DzValueHolder &vh) {
    DzImage &img = c.object;
    std::string value = copytext(vh);
    bool wasopen = prepare(img);
    // The height is tested because the value's length is divided by it next.
    if (value.empty() || img.rect.height == 0) {
      release(img, wasopen);
      return true;
    }
    uint32_t w = img.rect.width, h = img.rect.height;
    // The row length follows from the value, so rows may be padded or short. For 10 by 4 pixels,
    // 48 bytes give rows of 12 of which 10 are used; 20 bytes give rows of 5, and the right half
    // of the mask is not set.
    size_t stride = std::min<size_t>(value.size() / h, (size_t)w * 4);
    size_t take = std::min<size_t>(stride, w);
    // Read before freedata, because these pixels are what is stored again at the end.
    DzBitmap *screen = img.readpixmap(true);
    // Holds the old mask across freedata. Each branch then either gives it back to the image or
    // destroys it, and clears keepmask at once so that the call after the branches cannot destroy
    // it twice.
    DzBitmap *keepmask = img.maskbitmap;
    img.maskbitmap = nullptr;
    img.freedata(true);
    img.filename.reset();
    img.flags &= ~F_HAS_FILENAME;
    if (c.which == P_ALPHADATA) {
      img.maskbitmap = keepmask;
      keepmask = nullptr;
      img.alphabitmap = Dzscreen->createimage(8, (uint16_t)w, (uint16_t)h, true,
                                              0);
      if (img.alphabitmap != nullptr)
        for (uint32_t y = 0; y < h; y++)
          memcpy(img.alphabitmap->data +
                     (size_t)y * img.alphabitmap->bytesperrow,
                 value.data() + y * stride, take);
      // The mask follows the alpha: a pixel of alpha 0 does not show.
      DzBitmap *m = Dzscreen->createimage(1, (uint16_t)w, (uint16_t)h, true, 0);
      // Any alpha other than 0 shows the pixel, so an alpha of 1 counts as shown; pixels past the
      // end of a short row stay hidden.
      if (m != nullptr)
        for (uint32_t y = 0; y < h; y++)
          for (uint32_t x = 0; x < w; x++)
            if (x < take && value[y * stride + x] != 0)
              DzDisplay::setpixel(m, (int16_t)x, (int16_t)y, 1);
      Dzscreen->destroyimage(img.maskbitmap);
      img.maskbitmap = m;
    } else {
      Dzscreen->destroyimage(keepmask);
      keepmask = nullptr;
      // A plain mask replaces the alpha too; alpha left behind would still be what alphaData
      // reads.
      img.freealpha();
      img.maskbitmap = Dzscreen->createimage(1, (uint16_t)w, (uint16_t)h, true,
                                             0);
      if (img.maskbitmap != nullptr)
        for (uint32_t y = 0; y < h; y++)
          for (uint32_t x = 0; x < take; x++)
            if (value[y * stride + x] != 0)
              DzDisplay::setpixel(img.maskbitmap, (int16_t)x, (int16_t)y, 1);
    }
    Dzscreen->destroyimage(keepmask);
    // The new mask has to be in place by now, as the pixels are stored together with it. The
    // pixmaps made with the old mask are dropped after that and built again when the image opens.
    img.compress(screen, false, false);
    Dzscreen->destroyimage(screen);
    img.freepixmaps();
    if (wasopen)
      img.reopen(false);
    else
      img.closeimage();
    return true;
  }

  // 4 bytes per pixel, 0xAARRGGBB most significant byte first; colours of
  // the table read with 0 as their first byte.
  static bool getimagedata(Call &c, DzValueHolder &vh) {
    DzImage &img = c.object;
    // A blank image (no pixels, no stored data, no file) shows none of its
    // pixels: they read as 0, written at once without making a picture.
    uint32_t bw = img.rect.width, bh = img.rect.height;
    if (img.imagepixmap == nullptr && img.maskpixmap == nullptr &&
        !img.hasdata() && !(img.flags & F_HAS_FILENAME) && bw != 0 && bh != 0 &&
        (uint64_t)bw * bh <= IMG_MAXPIXELS) {
      uint32_t n = bw * bh * 4;
      // The bytes are written straight into the value's own buffer, which saves a copy; text and
      // state must then be set by hand.
      char *out = vh.reservebuffer(n);
      memset(out, 0, n);
      vh.text = DzSlice(out, n);
      vh.state = VS_STRING;
      return true;
    }
    bool wasopen = prepare(img);
    uint16_t w = img.rect.width, h = img.rect.height, depth;
    // The pixmap's size replaces the rect's, so the loops below stay inside the pixels that were
    // read.
    if (img.imagepixmap != nullptr)
      Dzscreen->getpixmapsize(img.imagepixmap, w, h, depth);
    if (img.maskpixmap != nullptr) {
      // The mask bitmap is read anew at the pixmap's size, so that it matches the pixels below.
      Dzscreen->destroyimage(img.maskbitmap);
      img.maskbitmap = Dzscreen->getimage(img.maskpixmap, 0, 0, w, h);
    }
    // A copy of the pixels: the pixmap keeps its id, which other images
    // may be showing (imagePixmapId). An image opened for this read alone
    // frees its pixmaps after it: its own pixmap gives its pixels up.
    bool take = !wasopen && !img.unstored() && img.frames.empty() &&
                !(img.state & S_EXT_IMAGE);
    DzBitmap *screen = img.imagepixmap == nullptr ? nullptr
                       : take ? Dzscreen->imagefrompixmap(img.imagepixmap)
                              : Dzscreen->getimage(img.imagepixmap, 0, 0, w, h);
    vh.setempty();
    // The loops read whole 32-bit words, so at any other depth the value stays empty.
    if (screen != nullptr && screen->bitsperpixel == 32 && w != 0 && h != 0) {
      const DzBitmap *m = img.maskbitmap;
      // A mask smaller than the picture would be read past its end, so it is left out and all
      // pixels count as shown.
      bool usemask = m != nullptr && m->width >= w && m->height >= h;
      // Mask bits run from the most significant down: x = 10 is bit 5 of byte 1.
      auto shows = [m, usemask](uint32_t x, uint32_t y) {
        return !usemask || ((m->data[(size_t)y * m->bytesperrow + (x >> 3)] >>
                             (7 - (x & 7))) &
                            1);
      };
      auto row = [screen](uint32_t y) {
        return (const uint32_t *)(screen->data +
                                  (size_t)y * screen->bytesperrow);
      };
      // A picture of at most 256 colours (those of the pixels shown) reads
      // as its colour table gives them: first byte 0, a hidden pixel the
      // first colour. More colours read as the words shown.
      uint32_t seen[512];
      bool used[512] = {false};
      uint32_t ncolors = 0, first = 0;
      // Both loops stop at the 257th colour, when the answer is known. That also keeps the 512
      // slots little more than half full, so the search for a free slot always ends.
      for (uint32_t y = 0; y < h && ncolors <= 256; y++) {
        const uint32_t *r = row(y);
        for (uint32_t x = 0; x < w && ncolors <= 256; x++) {
          if (!shows(x, y))
            continue;
          // A small hash table: the product's top 9 bits give a slot from 0 to 511, and a slot
          // taken by another colour sends the search to the next, going round at the end.
          uint32_t v = r[x] & 0xffffff, k = (v * 2654435761u) >> 23;
          while (used[k] && seen[k] != v)
            k = (k + 1) & 511;
          if (!used[k]) {
            used[k] = true;
            seen[k] = v;
            if (ncolors++ == 0)
              first = v;
          }
        }
      }
      // 256 colours still count as a table, 257 do not. With no pixel shown there are 0 colours,
      // and first stays 0 for the whole picture.
      bool indexed = ncolors <= 256;
      char *out = vh.reservebuffer((uint32_t)w * h * 4);
      char *o = out;
      for (uint32_t y = 0; y < h; y++) {
        const uint32_t *r = row(y);
        for (uint32_t x = 0; x < w; x++, o += 4) {
          uint32_t p = r[x];
          if (indexed)
            p = shows(x, y) ? p & 0xffffff : first;
          // Written by shifts, so the order does not depend on the machine: the word 0x00FF8040
          // gives 00 FF 80 40.
          o[0] = (char)(p >> 24);
          o[1] = (char)(p >> 16);
          o[2] = (char)(p >> 8);
          o[3] = (char)p;
        }
      }
      vh.text = DzSlice(out, (uint32_t)w * h * 4);
      vh.state = VS_STRING;
    }
    Dzscreen->destroyimage(screen);
    release(img, wasopen);
    return true;
  }

  // New true-colour pixels of the rect's size; what the value lacks is 0.
  static bool setimagedata(Call &c, DzValueHolder &vh) {
    DzImage &img = c.object;
    std::string value = copytext(vh);
    if (value.empty() || img.rect.height == 0 || img.rect.width == 0)
      return true;
    uint32_t w = img.rect.width, h = img.rect.height;
    // Here a pixel takes 4 bytes: for 2 by 2 pixels, 12 bytes give rows of 6, which hold one whole
    // pixel each, and 64 bytes are cut to rows of 8.
    size_t stride = std::min<size_t>(value.size() / h, (size_t)w * 4);
    img.freedata(true);
    // The file name goes with the old data, since the new pixels no longer come from that file.
    // The colour table goes too, as the pixels carry their colours themselves.
    img.filename.reset();
    img.flags &= ~(F_HAS_FILENAME | F_TRUE_COLOR);
    img.flags |= F_TRUE_COLOR;
    img.colors.reset();
    img.colornames.reset();
    img.ncolors = 0;
    img.colormask = 0;
    DzBitmap *screen = Dzscreen->createimage(32, (uint16_t)w, (uint16_t)h, true,
                                             0);
    if (screen != nullptr) {
      for (uint32_t y = 0; y < h; y++) {
        uint32_t *row = (uint32_t *)(screen->data +
                                     (size_t)y * screen->bytesperrow);
        const uint8_t *in = (const uint8_t *)value.data() + y * stride;
        // The cast comes before the shift because a byte of 0x80 or more would otherwise move into
        // the sign bit of an int.
        for (uint32_t x = 0; x < stride / 4; x++)
          row[x] = (uint32_t)in[4 * x] << 24 | (uint32_t)in[4 * x + 1] << 16 |
                   (uint32_t)in[4 * x + 2] << 8 | in[4 * x + 3];
      }
      img.compress(screen, false, false);
      Dzscreen->destroyimage(screen);
    }
    img.reopen(false);
    return true;
  }

  static bool gettext(Call &c, DzValueHolder &vh) {
    // Edits must be in the stored form before it is read. The value is the first data block, byte
    // for byte.
    c.object.recompress();
    if (c.object.datablocks.empty()) {
      vh.setempty();
      return true;
    }
    const std::vector<uint8_t> &b = c.object.datablocks[0];
    vh.copystring((const char *)b.data(), (uint32_t)b.size());
    return true;
  }
  static bool settext(Call &c, DzValueHolder &vh) {
    DzImage &img = c.object;
    std::string value = copytext(vh);
    img.freedata(true);
    img.filename.reset();
    // The whole compression field is cleared, because the kind found below is added with an or and
    // would mix with the old one.
    img.flags &= ~(F_HAS_FILENAME | F_TRUE_COLOR | F_COMPRESSION);
    if (!value.empty()) {
      std::vector<uint8_t> block(value.begin(), value.end());
      const uint8_t *b = block.data();
      size_t n = block.size(), start = 0;
      uint16_t w = 0, h = 0;
      // The length is tested before the bytes, as text of any length may come in. PICT is tried
      // last, and img_pictframe checks the length itself.
      if (n > 4 && memcmp(b, "GIF8", 4) == 0) {
        img.flags |= F_GIF;
      } else if (n > 4 && b[0] == 0x89 && memcmp(b + 1, "PNG", 3) == 0) {
        img.flags |= F_PNG;
      } else if (n > 4 && b[0] == 0xff && b[1] == 0xd8) {
        img.flags |= F_JPEG;
      } else if (img_pictframe(b, n, &start, &w, &h)) {
        // A PICT file's header is no part of the picture.
        img.flags |= F_PICT;
        // start is 0 or 512. From here on b is no longer valid, since erase moves the bytes it
        // points to.
        block.erase(block.begin(), block.begin() + (ptrdiff_t)start);
        // A locked image keeps its rect, and its pixel size is not set here either.
        if (!(img.flags & F_LOCK_LOCATION)) {
          img.rect.width = img.pixelwidth = w;
          img.rect.height = img.pixelheight = h;
        }
      } else {
        // Bytes of no known kind are kept as a block of 32-bit runs, so
        // that they survive a save.
        img.flags |= F_TRUE_COLOR;
      }
      img.datablocks.push_back(std::move(block));
    }
    img.reopen(false);
    return true;
  }
};

namespace {

using Props = DzImageProps;
using Row = DzObjectPropRow<DzImage>;

#define DZ_FLAG(code, bit) DZ_OBJECT_FLAG_ROW(DzImage, code, bit, 0)

// Each row gives a code, its getter, its setter and its flags; a row without a setter carries
// PF_READONLY. A code put on a getter or setter shared by two needs its own case in that
// function's test of c.which, which otherwise takes it for the second one.
const Row imagerows[] = {
    {P_PAINTCOMPRESSION, Props::getcompression, nullptr, PF_READONLY},
    {P_FILENAME, Props::getfilename, Props::setfilename, 0},
    DZ_FLAG(P_ALWAYSBUFFER, F_ALWAYS_BUFFER),
    {P_SIZE, Props::getsize, nullptr, PF_READONLY},
    {P_ANGLE, Props::getangle, Props::setangle, PF_REDRAW},
    {P_HOTSPOT, Props::gethotspot, Props::sethotspot, 0},
    {P_XHOT, Props::getxyhot, Props::setxyhot, 0},
    {P_YHOT, Props::getxyhot, Props::setxyhot, 0},
    {P_IMAGEPIXMAPID, Props::getpixmapid, Props::setpixmapid, PF_REDRAW},
    {P_MASKPIXMAPID, Props::getpixmapid, Props::setpixmapid, PF_REDRAW},
    {P_ALPHADATA, Props::getmaskdata, Props::setmaskdata, PF_REDRAW},
    {P_MASKDATA, Props::getmaskdata, Props::setmaskdata, PF_REDRAW},
    {P_IMAGEDATA, Props::getimagedata, Props::setimagedata, PF_REDRAW},
    {P_DONTDITHER, objectprops_getflag<DzImage, F_DONT_DITHER>,
     Props::setreopen<F_DONT_DITHER>, 0},
    {P_CURRENTFRAME, Props::getframe, Props::setframe, 0},
    {P_FRAMECOUNT, Props::getframe, nullptr, PF_READONLY},
    {P_REPEATCOUNT, Props::getrepeat, Props::setrepeat, 0},
    DZ_FLAG(P_PALINDROMEFRAMES, F_PALINDROME),
    {P_CONSTANTMASK, objectprops_getflag<DzImage, F_CONSTANT_MASK>,
     Props::setreopen<F_CONSTANT_MASK>, 0},
    {P_RESIZEQUALITY, Props::getresize, Props::setresize, 0},
    {P_FORMATTEDWIDTH, Props::getformatted, nullptr, PF_READONLY},
    {P_FORMATTEDHEIGHT, Props::getformatted, nullptr, PF_READONLY},
    {P_TEXT, Props::gettext, Props::settext, PF_REDRAW},
    {P_MAGNIFY, Props::getmagnify, Props::setmagnify, 0},
    {P_VISIBLE, Props::passget, Props::setvisible, 0},
    {P_INVISIBLE, Props::passget, Props::setvisible, 0},
};

#undef DZ_FLAG

// The keys of an image's properties array.
const char imagelisted[] =
    "alwaysBuffer,angle,blendLevel,borderWidth,cantSelect,colors,"
    "constantMask,disabled,dontDither,fileName,hotSpot,id,ink,layer,lockLoc,"
    "name,opaque,palindromeFrames,patterns,rect,repeatCount,resizeQuality,"
    "showBorder,threeD,toolTip,traversalOn,visible";

}  // namespace

const DzPropLink *image_proplink() {
  // Built on the first call and not at program start, so control_proplink is not called before
  // main through this object. A code not found in imagerows goes on to the control's rows.
  static const DzObjectPropLink<DzImage> link(imagerows, control_proplink(),
                                              imagelisted);
  return &link;
}
