// The commands and functions of sound and movies: play, prepare and record
// sound, the sound, the movie and qtVersion, the media service the start
// and stop commands use, and the import of audio clips, video clips and
// EPS objects. Registered with the controls, they replace the rows of the
// lower layers that answer as if there were no media.
#ifndef DZ_CONTROLS_MEDIACOMMANDS_H
#define DZ_CONTROLS_MEDIACOMMANDS_H

#include <cstdint>
#include <string>

#include "interpreter/statement.h"
#include "platform/globaltable.h"

class DzChunk;
class DzExpression;

// Errors of play, prepare and record.
enum : uint16_t {
  PE_PLAY_NO_CLIP = 274,
  PE_PLAY_BAD_AT = 275,
  PE_PLAY_BAD_OPTIONS = 276,
  PE_PLAY_BAD_TEMPO = 277,
  PE_PLAY_BAD_STACK = 278,
  PE_RECORD_NO_PATH = 314,
  EE_PLAY_BAD_CLIP = 391,
  EE_PLAY_BAD_AT = 392,
  EE_PLAY_BAD_OPTIONS = 393,
  EE_RECORD_BAD_PATH = 480,
};

// play [step [forward|back]] [pause|resume] [stop] [audioClip|videoClip]
// [background|card] [player] [id] [url] CLIP [of STACK] [looping]
// [at POINT] [options TEXT] [tempo N [NOTES]]; prepare: the same, opening
// a video without starting it.
class DzPlayback : public DzStatement {
public:
  ~DzPlayback() override;
  DzParseStatus parse(DzScanner &sp) override;
  DzExecStatus exec(DzValueHolder &ep) override;

  DzExpression *clip = nullptr;
  DzExpression *tempo = nullptr;
  DzExpression *location = nullptr;
  DzExpression *options = nullptr;
  DzChunk *stack = nullptr;
  bool audio = false, video = false, player = false;
  bool pause = false, stepforward = false, stepback = false, stop = false;
  bool looping = false, byid = false, prepare = false;
  uint16_t ownertype = 43;

private:
  DzExecStatus execaudio(DzValueHolder &ep, const std::string &value,
                         class DzStack *where);
  DzExecStatus execvideo(DzValueHolder &ep, const std::string &value,
                         class DzStack *where);
};

class DzPrepare : public DzPlayback {
public:
  DzPrepare() { prepare = true; }
};

// record [sound] [file] PATH
class DzRecord : public DzStatement {
public:
  ~DzRecord() override;
  DzParseStatus parse(DzScanner &sp) override;
  DzExecStatus exec(DzValueHolder &ep) override;
  DzExpression *path = nullptr;
};

// Registers the commands, functions and the media service.
void media_register();

// The media commands' table holds only file-private rows (the recording in
// progress).
DZ_GLOBALS_DECLARE(media, DZ_GLOBALS_NONE)

#endif
