// The engine's media pipelines over GStreamer, which it never links: the
// libraries are opened by name the first time a movie, a sound or a
// recording needs them (platform/libraries.h), so the engine starts and
// keeps every media setting on a machine without them, and the media
// commands then answer that playback is not available.
//
// A DzPipeline plays one file (a player's movie, an audio clip written out
// as a WAVE file) through playbin, or records from a source into a file.
// Nothing runs on another thread of the engine's: the owner polls the
// pipeline's bus from its timer (poll) and reads the position and the
// picture's last frame when it needs them. Without a sound device the
// sound goes to a fake sink that keeps the real timing; the picture goes
// to an appsink that keeps the frame due now.
#ifndef DZ_CONTROLS_GSTREAMER_H
#define DZ_CONTROLS_GSTREAMER_H

#include <cstdint>
#include <string>
#include <vector>

// Whether the GStreamer libraries were found and started (tried once).
bool gst_available();
// The version of the library as "major.minor.micro", or "0.0" without it.
std::string gst_versiontext();

// A new temporary file for a pipeline to play from: PREFIX and six letters
// in TMPDIR (else /tmp), holding the bytes. Its path when written; a file
// that could not be written whole is removed (path empty then).
enum DzTempStatus { TEMP_WRITTEN, TEMP_NOFILE, TEMP_UNWRITTEN };
DzTempStatus gst_writetemp(const char *prefix, const std::string &bytes,
                           std::string &path);

// Reads the whole resource at the URL (http:, ftp: and the other
// schemes GStreamer has a source for) into bytes: at most limit bytes
// within the seconds given. False, with the reason in error, otherwise.
bool gst_fetch(const std::string &uri, std::string &bytes, size_t limit,
               double seconds, std::string &error);

class DzPipeline {
public:
  DzPipeline() = default;
  ~DzPipeline();
  DzPipeline(const DzPipeline &) = delete;
  DzPipeline &operator=(const DzPipeline &) = delete;

  // Opens the file for playing, paused at its start, and waits (at most a
  // few seconds) until its duration is known. False, with the reason in
  // error, when the library is missing or the file is not a movie or sound
  // it can play.
  bool openfile(const std::string &path, std::string &error);
  // The same for a URL that GStreamer reads (file:, http:, ftp:, rtsp:).
  bool openuri(const std::string &uri, std::string &error);
  // Starts recording from the source (the default input, or the test
  // tone for "test") into the file in the format: 14 WAVE, 15 mu-law
  // WAVE, anything else WAVE too (the caller converts). False with the
  // reason in error.
  bool record(const std::string &path, bool testsource, uint32_t rate,
              uint16_t channels, uint16_t samplesize, uint16_t format,
              std::string &error);
  // Ends a recording: the source stops and the file is finished. False
  // when the file could not be finished.
  bool finish();

  bool isopen() const { return element != nullptr; }
  bool play();
  bool pause();
  bool playing() const { return isplaying; }
  // Nanoseconds; -1 when unknown.
  int64_t duration();
  int64_t position();
  // Jumps to a position; with a stop (-1 for none) the play ends there.
  // The rate applies from there on.
  bool seek(int64_t start, int64_t stop, double rate);
  // The volume, 0.0 to 1.0.
  void setvolume(double v);
  // What happened since the last poll.
  enum Event { EV_NONE, EV_END, EV_ERROR };
  Event poll(std::string &error);
  // The picture's frame due now as pixels 0xAARRGGBB, row by row: true
  // when it was taken, that is when there is one and it is not the one
  // taken last time (or force).
  bool frame(std::vector<uint32_t> &pixels, int &w, int &h, bool force);
  // Stops and frees the pipeline.
  void close();

  // Whether the opened file has a picture and a sound; the natural size.
  bool hasvideo = false;
  bool hasaudio = false;
  int width = 0;
  int height = 0;

private:
  bool waitstate(int state, double seconds);
  void *element = nullptr;  // the GstElement of the pipeline
  void *frames = nullptr;   // its picture's sink, which keeps the frame
  const void *lastbuffer = nullptr;  // the frame taken last
  uint64_t laststamp = 0;
  bool isplaying = false;
  bool recording = false;
  // What GStreamer said it lacks to play the file (its plugins' own
  // descriptions, such as "H.264 (Main Profile) decoder"), from poll.
  std::string missing;
};

#endif
