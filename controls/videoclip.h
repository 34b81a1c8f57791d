// The video clip: a movie file kept inside a stack as a block of bytes,
// made by importing a movie file, saved in the stack file, and played by
// the play command through a temporary player that plays it from a file
// written for it.
#ifndef DZ_CONTROLS_VIDEOCLIP_H
#define DZ_CONTROLS_VIDEOCLIP_H

#include <cstdint>
#include <string>

#include "objects/object.h"

class DzPropLink;

class DzVideoClip : public DzObject {
public:
  enum : uint32_t {
    F_FRAME_RATE = 0x4000,  // frameRate is set (and in the record)
    F_SCALE = 0x8000,       // scale is set (and in the record)
    F_DONT_REFRESH = 0x10000,
  };

  DzVideoClip() = default;
  DzVideoClip(const DzVideoClip &src) = default;
  ~DzVideoClip() override = default;
  DzVideoClip &operator=(const DzVideoClip &) = delete;

  uint16_t gettype() const override;
  const char *gettypestring() const override;
  const DzPropLink *propchain() const override;
  DzIOStatus loadrecord(DzStream *stream, const char *version) override;
  DzIOStatus saverecord(DzStream *stream) override;

  // The bytes of a movie file; the name is the path after its last "/".
  void import(const std::string &path, const std::string &bytes);
  // Writes the movie to a new temporary file for playing: its path (the
  // caller deletes the file), or empty when there is no data or the file
  // cannot be written.
  std::string getfile() const;
  bool dontrefresh() const { return getflag(F_DONT_REFRESH); }

  std::string data;
  double scale = 1.0;
  uint16_t framerate = 0;

private:
  friend struct DzVideoClipProps;
};

// The kind's property rows.
const DzPropLink *videoclip_proplink();

#endif
