// The import and export commands: images from files, snapshots of objects
// as new images, and the picture of an image written to a file or a
// container in one of the image formats. The formats themselves belong to
// the image kind, reached through the image service (objects/services.h).
#ifndef DZ_COMMANDS_IMAGECOMMANDS_H
#define DZ_COMMANDS_IMAGECOMMANDS_H

#include <cstdint>

#include "interpreter/factoryrows.h"
#include "interpreter/statement.h"

class DzChunk;
class DzExpression;

// Errors of import and export.
enum : uint16_t {
  PE_EXPORT_BAD_MASK = 103,  // no mask path after "with mask"
  PE_EXPORT_BAD_SOURCE = 104,
  PE_EXPORT_BAD_DEST = 105,
  PE_EXPORT_NO_MASK = 106,  // "with" not followed by a format word
  PE_EXPORT_NO_TO = 107,
  PE_EXPORT_NO_TYPE = 108,
  PE_EXPORT_BAD_PATH = 102,
  EE_EXPORT_BAD_PATH = 188,
  EE_EXPORT_CANT_OPEN = 189,
  EE_EXPORT_CANT_WRITE = 190,
  EE_EXPORT_NO_IMAGE = 191,
  EE_EXPORT_NOT_IMAGE = 192,
  PE_IMPORT_NO_MASK = 192,
  PE_IMPORT_NOT_FORMAT = 193,
  PE_IMPORT_NO_FILE = 194,
  PE_IMPORT_NO_FROM = 195,
  PE_IMPORT_BAD_WITH = 196,
  PE_IMPORT_NO_TYPE = 197,
  PE_IMPORT_BAD_PATH = 191,
  PE_IMPORT_BAD_DEST = 65,
  EE_IMPORT_BAD_VALUE = 261,
  EE_IMPORT_CANT_OPEN = 262,
  EE_IMPORT_CANT_READ = 263,
  EE_IMPORT_LOCKED = 264,
  EE_IMPORT_NOT_CARD = 131,
};

// Format codes of the export table.
enum : uint16_t {
  IF_AUDIO_CLIP = 1,  // the word of the audio clip kind (its row adds it)
  IF_EPS = 3,         // the EPS kind's word (its row adds it)
  IF_GIF = 4,
  IF_JPEG = 5,
  IF_PAINT = 6,
  IF_PNG = 7,
  IF_SNAPSHOT = 8,
  IF_STACK = 9,
  IF_MOVIE = 10,  // "flc", "fli", and the video clip kind's words
};

// export [FORMAT | IMAGE] [from [rect RECT of] (OBJECT | window WINDOW [of
// display DISPLAY])] to (file PATH | CONTAINER) [with mask MASKPATH]
// [as FORMAT]
class DzExport : public DzStatement {
public:
  ~DzExport() override;
  DzParseStatus parse(DzScanner &sp) override;
  DzExecStatus exec(DzValueHolder &ep) override;

  uint16_t format = 0;  // the word after "as"
  uint16_t first = 0;   // the first word's code (8: a snapshot)
  DzExpression *rect = nullptr;
  DzChunk *from = nullptr;          // the snapshot's object
  DzExpression *window = nullptr;   // the snapshot's window id
  DzExpression *display = nullptr;  // and its display
  DzExpression *path = nullptr;
  DzExpression *maskpath = nullptr;
  DzChunk *source = nullptr;
  DzChunk *dest = nullptr;
};

// import snapshot [from [rect RECT of] (OBJECT | window WINDOW [of display
// DISPLAY])]
// import FORMAT from file PATH [with mask MASKPATH] [in DESTINATION]
class DzImportCommand : public DzStatement {
public:
  ~DzImportCommand() override;
  DzParseStatus parse(DzScanner &sp) override;
  DzExecStatus exec(DzValueHolder &ep) override;

  uint16_t format = 0;
  DzExpression *rect = nullptr;     // snapshot: the rectangle
  DzExpression *window = nullptr;   // snapshot: the window id
  DzExpression *display = nullptr;  // and its display
  DzExpression *path = nullptr;
  DzExpression *maskpath = nullptr;
  DzChunk *object = nullptr;  // the snapshot's object, or the destination
};

extern const DzStatementTable Dzimagestatements;

#endif
