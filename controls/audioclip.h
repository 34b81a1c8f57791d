// The audio clip: a sound kept inside a stack (sample data with its
// format, channels, sample size and rate), imported from a Sun/NeXT,
// AIFF or WAVE file or taken as raw data, saved in the stack file and
// played by the play command. One clip at a time plays; it is played
// through GStreamer (controls/gstreamer.h) from a WAVE file written for
// it, to the sound device or, without one, to a fake sink that keeps the
// real timing.
#ifndef DZ_CONTROLS_AUDIOCLIP_H
#define DZ_CONTROLS_AUDIOCLIP_H

#include <cstdint>
#include <memory>
#include <string>

#include "objects/object.h"
#include "platform/globaltable.h"

class DzPipeline;
class DzPropLink;

class DzAudioClip : public DzObject {
public:
  enum : uint32_t {
    F_LOUDNESS = 0x4000,  // the loudness is not 100 and is in the record
    F_EXTERNAL = 0x8000,  // playDestination is external
  };
  // Sample formats.
  enum : uint16_t {
    AF_LINEAR = 0,  // signed, big-endian
    AF_MULAW = 1,
    AF_WAVE = 2,  // unsigned 8-bit or little-endian 16-bit
  };

  DzAudioClip();
  // The object part, the samples and their description, the loudness;
  // not disposable.
  DzAudioClip(const DzAudioClip &src);
  ~DzAudioClip() override;
  DzAudioClip &operator=(const DzAudioClip &) = delete;

  uint16_t gettype() const override;
  const char *gettypestring() const override;
  void timer(const char *message, DzParameter *params) override;
  const DzPropLink *propchain() const override;
  DzIOStatus loadrecord(DzStream *stream, const char *version) override;
  DzIOStatus saverecord(DzStream *stream) override;

  // Makes the clip from the bytes of a sound file; false for an empty or
  // malformed AIFF or WAVE file. The name is the path after its last "/".
  bool import(const std::string &name, const std::string &bytes);
  // The samples as a WAVE file that GStreamer plays.
  std::string wavefile() const;
  // Seconds the samples last.
  double seconds() const;

  // One step of playing: starts the sound when it is not playing; true
  // while it plays (a looping clip starts again at its end).
  bool play();
  // The sound playing follows the loudness and the output volume.
  void applyvolume();
  // Silences the clip and cancels its timer.
  void stop();

  void setdisposable() { disposable = true; }
  bool isdisposable() const { return disposable; }

  std::string data;
  uint16_t format = AF_LINEAR;
  uint16_t channels = 1;
  uint16_t samplesize = 1;
  uint16_t rate = 8000;
  uint16_t loudness = 100;

private:
  friend struct DzAudioClipProps;
  // The readers of import, one a format; false for a malformed file.
  bool importsnd(const std::string &bytes);
  bool importaiff(const std::string &bytes);
  bool importwave(const std::string &bytes);
  void importraw(const std::string &bytes);
  bool disposable = false;
  std::unique_ptr<DzPipeline> sound;
  std::string soundfile;  // the WAVE file it plays from
  double endtime = 0;     // without GStreamer: when the sound would end
};

// Stops a playing clip that no stack holds and frees it (the rule of
// Dzplayingaudioclip, whose stack's clips are gone before a reset).
void audio_releaseplaying(DzAudioClip *&clip);

// Dzplayingaudioclip: the engine's one playing clip, none when quiet;
// Dzaudiolooping: the looping flag of sound playing.
#define DZ_AUDIOCLIP_GLOBALS(V, O, K)                                          \
  O(DzAudioClip *, Dzplayingaudioclip, nullptr, audio_releaseplaying)          \
  V(bool, Dzaudiolooping, false)
DZ_GLOBALS_DECLARE(audioclip, DZ_AUDIOCLIP_GLOBALS)
// Whether sound can be played (GStreamer is there).
bool audio_supported();
// The engine's output volume, 0.0 to 1.0 (playLoudness of the template
// audio clip, the engine-wide setting).
double audio_outputlevel();
// Ends the playing clip when it has stopped.
void audio_poll();
// Stops the playing clip.
void audio_stop();

// The kind's property rows.
const DzPropLink *audioclip_proplink();

#endif
