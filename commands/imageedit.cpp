/*
 * Carries out the flip, rotate and crop statements on images. Parsing keeps an optional image
 * chunk and the operand: flip's direction is settled there as a keyword code, while rotate's angle
 * and crop's rectangle stay expressions until exec evaluates them. Exec first resolves the chunk
 * through getimage, which records its own error, and then hands the checked operand to that
 * object's imageowner. When no image is named, flip and rotate go to the image service instead,
 * and crop does nothing.
 */
#include "commands/imageedit.h"

#include <cmath>
#include <string>

#include "commands/statementlist.h"
#include "interpreter/chunk.h"
#include "interpreter/errorlist.h"
#include "interpreter/expression.h"
#include "interpreter/keywords.h"
#include "interpreter/scanner.h"
#include "interpreter/util.h"
#include "interpreter/valueholder.h"
#include "objects/controlkinds.h"
#include "objects/imageowner.h"
#include "objects/object.h"
#include "objects/services.h"

namespace {

enum : uint16_t {
  PE_CROP_BAD_IMAGE = 72,
  PE_CROP_BAD_RECT = 73,
  PE_FLIP_BAD_IMAGE = 133,
  PE_FLIP_NO_DIRECTION = 134,
  PE_ROTATE_BAD_IMAGE = 352,
  PE_ROTATE_BAD_ANGLE = 353,
  EE_CROP_NO_IMAGE = 135,
  EE_CROP_NOT_IMAGE = 136,
  EE_CROP_BAD_RECT = 137,
  EE_CROP_NOT_RECT = 138,
  EE_FLIP_NO_IMAGE = 210,
  EE_FLIP_NOT_IMAGE = 211,
  EE_ROTATE_NO_IMAGE = 513,
  EE_ROTATE_NOT_IMAGE = 514,
  EE_ROTATE_BAD_ANGLE = 515,
};
constexpr uint32_t F_REFERENCE = 0x10000;  // the image shows a file

// An image chunk when the next word is "image"; none (nothing read)
// otherwise. False when the chunk does not parse.
bool parseimage(DzScanner &sp, DzChunk *&image) {
  DzCharClass cl;
  // Running out of tokens is no failure here: image stays null, and the caller reports the operand
  // it then finds missing.
  if (sp.next(cl) != PS_NORMAL)
    return true;
  bool named = cl == CC_ID && cmd_tokenis(sp, controlkinds_word(CT_IMAGE));
  sp.backup();
  if (!named)
    return true;
  // The chunk is stored in the caller's field before it is parsed, so the statement's destructor
  // frees it even when parsing fails.
  image = new DzChunk(false);
  return image->parse(sp, false) == PS_NORMAL;
}

// The image the chunk names into obj, or none when there is no chunk (the
// image being painted). False after recording the error of a missing object
// or of another kind (or, with noreference, of an image showing a file).
bool getimage(DzChunk *chunk, DzValueHolder &ep, uint16_t missing,
              uint16_t notimage, bool noreference, uint16_t line,
              uint16_t column, DzObject *&obj) {
  obj = nullptr;
  if (chunk == nullptr)
    return true;
  uint32_t parid = 0;
  if (!chunk->getobj(ep, obj, parid, true) || obj == nullptr) {
    cmd_execfail(missing, line, column);
    return false;
  }
  // Flip passes noreference as false, rotate and crop as true: an image showing a file can be
  // flipped, but the other two refuse it with the same error as an object of another kind.
  if (obj->gettype() != CT_IMAGE ||
      (noreference && (obj->getflags() & F_REFERENCE))) {
    cmd_execfail(notimage, line, column);
    return false;
  }
  return true;
}

}  // namespace

// ---- flip --------------------------------------------------------------------

DzFlip::~DzFlip() { delete image; }

DzParseStatus DzFlip::parse(DzScanner &sp) {
  initpoint(sp);
  if (!parseimage(sp, image))
    return cmd_parsefail(sp, PE_FLIP_BAD_IMAGE);
  DzCharClass cl;
  const DzKeywordEntry *te;
  // The direction is required, and te is read only after the lookup has succeeded.
  if (sp.next(cl) != PS_NORMAL || cl != CC_ID ||
      sp.lookup(ST_FLIP, te) != PS_NORMAL)
    return cmd_parsefail(sp, PE_FLIP_NO_DIRECTION);
  direction = te->code;
  return PS_NORMAL;
}

DzExecStatus DzFlip::exec(DzValueHolder &ep) {
  DzObject *obj;
  if (!getimage(image, ep, EE_FLIP_NO_IMAGE, EE_FLIP_NOT_IMAGE, false, line,
                column, obj))
    return ES_ERROR;
  if (obj != nullptr)
    obj->imageowner()->flip(direction);
  else
    Dzimageservice->flip(direction);
  return ES_NORMAL;
}

// ---- rotate ------------------------------------------------------------------

DzRotate::~DzRotate() {
  delete image;
  delete angle;
}

DzParseStatus DzRotate::parse(DzScanner &sp) {
  initpoint(sp);
  if (!parseimage(sp, image))
    return cmd_parsefail(sp, PE_ROTATE_BAD_IMAGE);
  // The word is optional, so its result is ignored: "rotate image 1 by 90" and "rotate image 1 90"
  // parse alike.
  cmd_skipword(sp, "by");
  if (scr_parseexp(sp, false, false, angle) != PS_NORMAL)
    return cmd_parsefail(sp, PE_ROTATE_BAD_ANGLE);
  return PS_NORMAL;
}

// The angle rounds half away from zero and is taken modulo 360 into 0-359.
DzExecStatus DzRotate::exec(DzValueHolder &ep) {
  DzObject *obj;
  if (!getimage(image, ep, EE_ROTATE_NO_IMAGE, EE_ROTATE_NOT_IMAGE, true, line,
                column, obj))
    return ES_ERROR;
  DzValueHolder h;
  h.copycontext(ep);
  double d;
  // Infinity and NaN are refused here because fmod would turn either into NaN, which has no valid
  // conversion to an integer.
  if (!angle->eval(h) || !h.getreal(d, line, column, EE_ROTATE_BAD_ANGLE) ||
      !std::isfinite(d))
    return cmd_execfail(EE_ROTATE_BAD_ANGLE, line, column);
  // fmod keeps the sign of its first operand, hence the correction below: -90.5 rounds to -91 and
  // becomes 269, while 725 becomes 5.
  double degrees = std::fmod(std::round(d), 360.0);
  if (degrees < 0)
    degrees += 360;
  // A whole turn, or an angle that rounds to zero such as 0.4, leaves the picture untouched.
  if (degrees != 0) {
    if (obj != nullptr)
      obj->imageowner()->rotate((int32_t)degrees);
    else
      Dzimageservice->rotate((int32_t)degrees);
  }
  return ES_NORMAL;
}

// ---- crop --------------------------------------------------------------------

DzCrop::~DzCrop() {
  delete image;
  delete rect;
}

DzParseStatus DzCrop::parse(DzScanner &sp) {
  initpoint(sp);
  if (!parseimage(sp, image))
    return cmd_parsefail(sp, PE_CROP_BAD_IMAGE);
  sp.skip(ST_FACTOR, TT_TO);
  if (scr_parseexp(sp, false, false, rect) != PS_NORMAL)
    return cmd_parsefail(sp, PE_CROP_BAD_RECT);
  return PS_NORMAL;
}

// A width or height below 2 becomes 1.
DzExecStatus DzCrop::exec(DzValueHolder &ep) {
  // Without an image the statement succeeds at once, and its rectangle is not even evaluated.
  if (image == nullptr)
    return ES_NORMAL;
  DzObject *obj;
  if (!getimage(image, ep, EE_CROP_NO_IMAGE, EE_CROP_NOT_IMAGE, true, line,
                column, obj))
    return ES_ERROR;
  DzValueHolder h;
  h.copycontext(ep);
  if (!rect->eval(h))
    return cmd_execfail(EE_CROP_BAD_RECT, line, column);
  std::string text = util_holder_text(h);
  DzSlice s(text.data(), (uint32_t)text.size());
  int16_t l, t, r, b;
  // Text that is no rectangle gets its own error, which carries the text; a failed evaluation is
  // reported separately above.
  if (!util_text_to_rect(s, l, t, r, b)) {
    Dzexecerrors.add(EE_CROP_NOT_RECT, line, column, s);
    return ES_ERROR;
  }
  DzRect to;
  to.x = l;
  to.y = t;
  // The differences are taken in 32 bits since 16-bit edges can lie up to 65535 apart, which still
  // fits the unsigned width. Edges 10 and 110 give 100; a reversed pair such as 10 and 5 gives -5,
  // which becomes 1.
  int32_t w = r - l, hgt = b - t;
  to.width = (uint16_t)(w < 2 ? 1 : w);
  to.height = (uint16_t)(hgt < 2 ? 1 : hgt);
  if (obj != nullptr)
    obj->imageowner()->crop(to);
  else
    Dzimageservice->crop(to);
  return ES_NORMAL;
}

// Each row ties a command code to the factory that makes its statement.
static const DzStatementRow rows[] = {
    {C_FLIP, factory_makestatement<DzFlip>},
    {C_ROTATE, factory_makestatement<DzRotate>},
    {C_CROP, factory_makestatement<DzCrop>},
};
const DzStatementTable Dzimageeditstatements = {rows,
                                                sizeof rows / sizeof rows[0]};
