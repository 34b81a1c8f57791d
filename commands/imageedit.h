// The image editing commands: flip, rotate and crop. Each names an image
// whose whole picture it changes; flip and rotate without an image act on
// the paint selection, when an image holds one. The pixels belong to the
// image kind, reached through the image service (objects/services.h).
#ifndef DZ_COMMANDS_IMAGEEDIT_H
#define DZ_COMMANDS_IMAGEEDIT_H

#include <cstdint>

#include "interpreter/factoryrows.h"
#include "interpreter/statement.h"

class DzChunk;
class DzExpression;

// flip [image ...] horizontal|vertical|left|right|up|down
class DzFlip : public DzStatement {
public:
  ~DzFlip() override;
  DzParseStatus parse(DzScanner &sp) override;
  DzExecStatus exec(DzValueHolder &ep) override;

  DzChunk *image = nullptr;
  uint16_t direction = 0;  // 1 left to right, 2 top to bottom
};

// rotate [image ...] [by] angle
class DzRotate : public DzStatement {
public:
  ~DzRotate() override;
  DzParseStatus parse(DzScanner &sp) override;
  DzExecStatus exec(DzValueHolder &ep) override;

  DzChunk *image = nullptr;
  DzExpression *angle = nullptr;
};

// crop [image ...] [to] left,top,right,bottom
class DzCrop : public DzStatement {
public:
  ~DzCrop() override;
  DzParseStatus parse(DzScanner &sp) override;
  DzExecStatus exec(DzValueHolder &ep) override;

  DzChunk *image = nullptr;
  DzExpression *rect = nullptr;
};

extern const DzStatementTable Dzimageeditstatements;

#endif
