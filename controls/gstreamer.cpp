/*
 * Loads GLib, GObject and GStreamer by name at run time and runs the engine's media pipelines
 * through the loaded pointers. gst_available() does the loading once, and no dzgst pointer may be
 * called before it has answered true. A DzPipeline either plays, where openfile() makes a URI for
 * openuri() and that waits until playbin has prerolled, or records, where record() starts and
 * finish() drains and closes. The methods share the element pointer, which is null when nothing is
 * open and which close() resets. gst_fetch() uses a separate pipeline of its own to read a URL
 * into memory.
 */
#include "controls/gstreamer.h"

#include <fcntl.h>
#include <gst/gst.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <time.h>

#include <cstdio>
#include <cstdlib>

#include "platform/files.h"
#include "platform/libraries.h"

// The entry points used, from the three libraries GStreamer is made of.
// clang-format off
#define DZ_GST_ENTRIES(X) \
  X(gst_init_check) X(gst_version) X(gst_element_factory_make) \
  X(gst_parse_launch) X(gst_element_set_state) X(gst_element_get_state) \
  X(gst_element_query_position) X(gst_element_query_duration) \
  X(gst_element_seek) X(gst_element_get_bus) X(gst_bus_pop) X(gst_bus_pop_filtered) \
  X(gst_bus_timed_pop_filtered) X(gst_object_unref) X(gst_mini_object_unref) \
  X(gst_message_parse_error) X(gst_filename_to_uri) X(gst_bin_get_by_name) \
  X(gst_element_send_event) X(gst_event_new_eos) X(gst_pad_get_current_caps) \
  X(gst_caps_get_structure) X(gst_structure_get_int) \
  X(gst_parse_bin_from_description) X(gst_sample_get_buffer) \
  X(gst_sample_get_caps) X(gst_buffer_map) X(gst_buffer_unmap) \
  X(gst_element_make_from_uri) X(gst_pipeline_new) X(gst_bin_add) \
  X(gst_element_link) X(gst_uri_is_valid) X(gst_message_get_structure) \
  X(gst_structure_has_name) X(gst_structure_get_string)
// The property and signal calls take variable arguments with no type checking: a property list
// must end with a null, and each value must have exactly the property's type.
#define DZ_GOBJECT_ENTRIES(X) X(g_object_set) X(g_object_get) X(g_signal_emit_by_name)
#define DZ_GLIB_ENTRIES(X) X(g_free) X(g_error_free)
// clang-format on

namespace dzgst {
// Calls are written dzgst::name to go through these pointers. The plain name would be the header's
// own function, which needs the library when the program is linked.
DZ_GST_ENTRIES(DZ_LIBRARY_POINTER)
DZ_GOBJECT_ENTRIES(DZ_LIBRARY_POINTER)
DZ_GLIB_ENTRIES(DZ_LIBRARY_POINTER)

// In secure mode the libraries write no file of their own: GLib keeps
// settings in memory (dconf would make ~/.cache/dconf), GIO stays off the
// desktop's virtual file systems, and GStreamer's plugin registry is a
// copy of the user's in a private folder, removed once it has been read.
// Answers that folder, empty when none was made. Before GLib starts.
std::string securelibraries() {
  // These go into the process environment with overwrite on, so they win over the user's own
  // values. GLib looks at them when it first needs the settings or file system, hence the call
  // ahead of gst_init_check().
  setenv("GSETTINGS_BACKEND", "memory", 1);
  setenv("GIO_USE_VFS", "local", 1);
  std::string folder = sys_libraryfolder();
  if (folder.empty()) {
    // Nowhere to keep a registry: the user's is read, never written.
    setenv("GST_REGISTRY_UPDATE", "no", 1);
    return "";
  }
  const char *cache = getenv("XDG_CACHE_HOME");
  const char *home = getenv("HOME");
  // Only an absolute XDG_CACHE_HOME counts: "/var/c" is used as it is, while a relative "cache" or
  // an unset variable gives $HOME/.cache.
  std::string user = cache != nullptr && *cache == '/'
                         ? std::string(cache)
                         : std::string(home != nullptr ? home : "") + "/.cache";
  // GStreamer names its registry after the machine type, so on a 64-bit PC the file sought is
  // registry.x86_64.bin.
  struct utsname machine;
  std::string bytes;
  if (uname(&machine) == 0 &&
      sys_readsystemfile(user + "/gstreamer-1.0/registry." + machine.machine +
                             ".bin",
                         bytes)) {
    // O_EXCL makes the open fail if the name already exists, and mode 0600 keeps the copy to this
    // user.
    int fd = open((folder + "/registry.bin").c_str(),
                  O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
      size_t done = 0;
      ssize_t n = 0;
      // write() may take fewer bytes than asked, so each round goes on from done: of 100 bytes
      // with 60 taken first, the second call offers 40.
      while (done < bytes.size() &&
             (n = write(fd, bytes.data() + done, bytes.size() - done)) > 0)
        done += (size_t)n;
      close(fd);
    }
  }
  // Set even when no copy was made: GStreamer then scans its plugins and writes a new registry at
  // this path, inside the private folder and not in the user's cache.
  setenv("GST_REGISTRY_1_0", (folder + "/registry.bin").c_str(), 1);
  return folder;
}

bool bind() {
  // The test stops at the first library that can't be bound, so a machine without GLib never tries
  // the other two. All three must bind before any pointer is called.
  if (!DZ_BIND_LIBRARY(DZ_GLIB_ENTRIES, "libglib-2.0.so.0") ||
      !DZ_BIND_LIBRARY(DZ_GOBJECT_ENTRIES, "libgobject-2.0.so.0") ||
      !DZ_BIND_LIBRARY(DZ_GST_ENTRIES, "libgstreamer-1.0.so.0"))
    return false;
  std::string registry = Dzsecuremode ? securelibraries() : "";
  GError *err = nullptr;
  bool ok = gst_init_check(nullptr, nullptr, &err);
  // Comes before the result is looked at, so the private folder goes on a failed start too.
  sys_removelibraryfolder(registry);
  if (!ok) {
    if (err != nullptr)
      g_error_free(err);
    return false;
  }
  return true;
}
}  // namespace dzgst

// The three answers differ in what is left on disk: TEMP_WRITTEN leaves a whole file that the
// caller must remove, the other two leave none. The path is filled in only at the end, so a caller
// never gets the name of a partial file.
DzTempStatus gst_writetemp(const char *prefix, const std::string &bytes,
                           std::string &path) {
  path.clear();
  const char *dir = getenv("TMPDIR");
  std::string pattern = std::string(dir != nullptr && *dir != '\0' ? dir
                                                                   : "/tmp") +
                        "/" + prefix + "XXXXXX";
  // mkstemp() replaces the six X's in place, so it needs a writable buffer with its own
  // terminating zero and not the string's constant text.
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  int fd = mkstemp(buf.data());
  if (fd < 0)
    return TEMP_NOFILE;
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0)
      break;
    done += (size_t)n;
  }
  // close() stands first so that the descriptor is released even after a short write. Its result
  // counts because some file systems report a full disk only then.
  bool ok = close(fd) == 0 && done == bytes.size();
  if (!ok) {
    unlink(buf.data());
    return TEMP_UNWRITTEN;
  }
  path = buf.data();
  return TEMP_WRITTEN;
}

bool gst_available() {
  // A function's static is initialized once, so a failure is remembered as well: libraries
  // installed while the engine runs are not noticed until it is started again.
  static const bool ok = dzgst::bind();
  return ok;
}

std::string gst_versiontext() {
  if (!gst_available())
    return "0.0";
  guint major = 0, minor = 0, micro = 0, nano = 0;
  dzgst::gst_version(&major, &minor, &micro, &nano);
  // Three numbers of up to ten digits, two dots and the ending zero need 33 bytes, so the text
  // always fits.
  char buf[48];
  snprintf(buf, sizeof buf, "%u.%u.%u", major, minor, micro);
  return buf;
}

namespace {

// The class keeps its elements as void pointers so that its header needs no GStreamer types; this
// turns them back.
GstElement *asel(void *p) { return static_cast<GstElement *>(p); }

// Whether the machine has a sound device to play to or record from; without
// one, sound goes to a fake sink that keeps the real timing.
bool hassounddevice() { return access("/dev/snd", F_OK) == 0; }

// A sink of the factory; a fake one that plays in real time when it is
// missing or when asked for.
GstElement *makesink(const char *factory) {
  // A null factory asks for the fake sink directly. Without sync the fake sink would swallow data
  // as fast as it is decoded and the play would end at once. The answer is null when even that
  // element is missing.
  GstElement *sink = nullptr;
  if (factory != nullptr)
    sink = dzgst::gst_element_factory_make(factory, nullptr);
  if (sink == nullptr) {
    sink = dzgst::gst_element_factory_make("fakesink", nullptr);
    if (sink != nullptr)
      dzgst::g_object_set(sink, "sync", TRUE, nullptr);
  }
  return sink;
}

// The picture's sink: frames turned into four bytes a pixel (blue, green,
// red, unused) that an appsink keeps the last of, in time (nobody pulls
// them, so the end of the stream does not wait for that); without the
// elements, a fake sink that keeps the timing and no picture.
GstElement *makeframesink() {
  // The TRUE argument gives the bin an outer pad for its unlinked input, which lets playbin
  // connect to it as if it were one sink. The appsink's name, "frames", is how openuri() finds it
  // again.
  GError *err = nullptr;
  GstElement *bin = dzgst::gst_parse_bin_from_description(
      "videoconvert ! video/x-raw,format=BGRx ! "
      "appsink name=frames sync=true max-buffers=1 drop=true "
      "wait-on-eos=false",
      TRUE, &err);
  // The parser can report an error and still return a partly built bin, so an error drops the bin
  // as well.
  if (err != nullptr) {
    dzgst::g_error_free(err);
    if (bin != nullptr)
      dzgst::gst_object_unref(bin);
    bin = nullptr;
  }
  return bin != nullptr ? bin : makesink(nullptr);
}

// Seconds on a clock that changes to the wall clock don't move, so a deadline holds: 2 s and
// 500000000 ns give 2.5. Only differences between two readings mean anything.
double monotonic() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec + ts.tv_nsec / 1e9;
}

// The parse call hands over its own copies of the error and the debug text, which are freed here.
// The message is copied into text first because err owns it.
std::string errortext(GstMessage *msg) {
  GError *err = nullptr;
  gchar *debug = nullptr;
  dzgst::gst_message_parse_error(msg, &err, &debug);
  std::string text = err != nullptr && err->message != nullptr
                         ? err->message
                         : "the pipeline failed";
  if (err != nullptr)
    dzgst::g_error_free(err);
  dzgst::g_free(debug);
  return text;
}

}  // namespace

DzPipeline::~DzPipeline() { close(); }

// Blocks for at most the given time; 15.0 becomes 15000000000 ns. A timeout is reported as a
// change still under way and not as a failure, so the state reached must be compared too.
bool DzPipeline::waitstate(int state, double seconds) {
  GstState now = GST_STATE_NULL, pending = GST_STATE_NULL;
  GstStateChangeReturn r = dzgst::gst_element_get_state(
      asel(element), &now, &pending, (GstClockTime)(seconds * GST_SECOND));
  return r != GST_STATE_CHANGE_FAILURE && now == (GstState)state;
}

// Whatever was open is closed first, so after a failure the pipeline is empty and not back at the
// earlier file. The URI is allocated by GLib and must be freed with g_free() whether or not it
// opened.
bool DzPipeline::openfile(const std::string &path, std::string &error) {
  close();
  if (!gst_available()) {
    error = "not available";
    return false;
  }
  GError *err = nullptr;
  gchar *uri = dzgst::gst_filename_to_uri(path.c_str(), &err);
  if (uri == nullptr) {
    if (err != nullptr)
      dzgst::g_error_free(err);
    error = "could not open movie file";
    return false;
  }
  bool ok = openuri(uri, error);
  dzgst::g_free(uri);
  return ok;
}

bool DzPipeline::openuri(const std::string &uri, std::string &error) {
  close();
  if (!gst_available()) {
    error = "not available";
    return false;
  }
  if (!dzgst::gst_uri_is_valid(uri.c_str())) {
    error = "could not create movie reference";
    return false;
  }
  GstElement *bin = dzgst::gst_element_factory_make("playbin", nullptr);
  if (bin == nullptr) {
    error = "not available";
    return false;
  }
  GstElement *audio = makesink(hassounddevice() ? "autoaudiosink" : nullptr);
  GstElement *video = makeframesink();
  // playbin takes over both sinks, so they are not released here.
  dzgst::g_object_set(bin, "uri", uri.c_str(), "audio-sink", audio,
                      "video-sink", video, nullptr);
  // Stored before the state change because waitstate(), poll() and close() all work on element,
  // and the failure path below needs them.
  element = bin;
  if (video != nullptr)
    frames = dzgst::gst_bin_get_by_name(GST_BIN_CAST(video), "frames");
  // Reaching PAUSED means that the first data has been decoded, which is what makes the stream
  // counts and the picture size below readable.
  if (dzgst::gst_element_set_state(bin, GST_STATE_PAUSED) ==
          GST_STATE_CHANGE_FAILURE ||
      !waitstate(GST_STATE_PAUSED, 15.0)) {
    // The failure names what is missing: a decoder GStreamer lacks, else
    // the pipeline's own reason.
    // The reason may come on the bus a moment after the state change
    // failed: it is waited for a little.
    std::string why;
    missing.clear();
    // Twenty tries 50 ms apart wait about a second at most. missing is tested as well because
    // poll() collects missing plugins without answering EV_ERROR for them.
    for (int tries = 0; tries < 20; tries++) {
      if (poll(why) == EV_ERROR || !missing.empty())
        break;
      usleep(50000);
    }
    // Must follow the polling, as it releases the element whose bus was read. The text in why and
    // missing is the engine's own and outlives it.
    close();
    error = "could not create movie reference";
    if (!missing.empty())
      error += ": no GStreamer plugin for " + missing +
               " (Debian has the common decoders in gstreamer1.0-libav)";
    else if (!why.empty())
      error += ": " + why;
    return false;
  }
  gint nvideo = 0, naudio = 0;
  dzgst::g_object_get(bin, "n-video", &nvideo, "n-audio", &naudio, nullptr);
  hasvideo = nvideo > 0;
  hasaudio = naudio > 0;
  width = height = 0;
  if (hasvideo) {
    GstPad *pad = nullptr;
    // Asks for the pad of video stream 0, which comes with a reference to release. The structure
    // read from its caps belongs to the caps, so both sizes are taken before the caps go. If
    // either is missing, the size stays 0.
    dzgst::g_signal_emit_by_name(bin, "get-video-pad", 0, &pad);
    if (pad != nullptr) {
      GstCaps *caps = dzgst::gst_pad_get_current_caps(pad);
      if (caps != nullptr) {
        const GstStructure *st = dzgst::gst_caps_get_structure(caps, 0);
        dzgst::gst_structure_get_int(st, "width", &width);
        dzgst::gst_structure_get_int(st, "height", &height);
        dzgst::gst_mini_object_unref(GST_MINI_OBJECT_CAST(caps));
      }
      dzgst::gst_object_unref(pad);
    }
  }
  return true;
}

// Copies the appsink's latest sample into pixels. When the answer is false, pixels, w and h are
// left as they were, so the caller can go on showing the earlier picture.
bool DzPipeline::frame(std::vector<uint32_t> &pixels, int &w, int &h,
                       bool force) {
  if (frames == nullptr)
    return false;
  GstSample *sample = nullptr;
  dzgst::g_object_get(frames, "last-sample", &sample, nullptr);
  if (sample == nullptr)
    return false;
  bool taken = false;
  GstBuffer *buffer = dzgst::gst_sample_get_buffer(sample);
  GstCaps *caps = dzgst::gst_sample_get_caps(sample);
  uint64_t stamp = buffer != nullptr ? GST_BUFFER_PTS(buffer) : 0;
  // Buffers are recycled, so the same address can hold a new picture; the time stamp tells them
  // apart. lastbuffer is only compared, never read through, as the sample that held it has been
  // released.
  if (buffer != nullptr && caps != nullptr &&
      (force || buffer != lastbuffer || stamp != laststamp)) {
    gint fw = 0, fh = 0;
    const GstStructure *st = dzgst::gst_caps_get_structure(caps, 0);
    dzgst::gst_structure_get_int(st, "width", &fw);
    dzgst::gst_structure_get_int(st, "height", &fh);
    GstMapInfo map;
    // The bounds keep the size arithmetic and the allocation in hand: the largest frame let
    // through, 8192 by 8192, takes 268435456 bytes.
    if (fw > 0 && fh > 0 && fw <= 8192 && fh <= 8192 &&
        dzgst::gst_buffer_map(buffer, &map, GST_MAP_READ)) {
      // Four bytes a pixel, blue first: the rows are whole words.
      size_t row = (size_t)fw * 4;
      if (map.size >= row * fh) {
        pixels.resize((size_t)fw * fh);
        for (gint y = 0; y < fh; y++) {
          // Bytes 10 20 30 (hex; blue, green, red) become 0xFF302010. The fourth byte carries
          // nothing, so alpha is set to opaque.
          const uint8_t *in = map.data + row * y;
          uint32_t *out = pixels.data() + (size_t)fw * y;
          for (gint x = 0; x < fw; x++, in += 4)
            out[x] = 0xFF000000u | (uint32_t)in[2] << 16 |
                     (uint32_t)in[1] << 8 | in[0];
        }
        w = fw;
        h = fh;
        taken = true;
      }
      dzgst::gst_buffer_unmap(buffer, &map);
    }
    // Remembered even when the copy was refused, so a frame that can't be used is not tried again
    // at each call unless forced.
    lastbuffer = buffer;
    laststamp = stamp;
  }
  dzgst::gst_mini_object_unref(GST_MINI_OBJECT_CAST(sample));
  return taken;
}

// Runs a source straight into an appsink and gathers the chunks until the stream ends. The caller
// blocks meanwhile, and bytes is filled only on success: a partial read is cleared at the end.
bool gst_fetch(const std::string &uri, std::string &bytes, size_t limit,
               double seconds, std::string &error) {
  bytes.clear();
  if (!gst_available()) {
    error = "not available";
    return false;
  }
  if (!dzgst::gst_uri_is_valid(uri.c_str())) {
    error = "invalid URL";
    return false;
  }
  GError *err = nullptr;
  GstElement *src = dzgst::gst_element_make_from_uri(GST_URI_SRC, uri.c_str(),
                                                     nullptr, &err);
  if (err != nullptr)
    dzgst::g_error_free(err);
  GstElement *sink = dzgst::gst_element_factory_make("appsink", nullptr);
  GstElement *pipe = dzgst::gst_pipeline_new(nullptr);
  // Nothing has been added to the pipeline yet, so each element made must be released by itself.
  // After gst_bin_add() the pipeline owns both, and releasing it is enough.
  if (src == nullptr || sink == nullptr || pipe == nullptr) {
    for (GstElement *e : {src, sink, pipe})
      if (e != nullptr)
        dzgst::gst_object_unref(e);
    error = "can't fetch the URL";
    return false;
  }
  // Chunks are wanted as soon as they arrive, not at the times their stamps give.
  dzgst::g_object_set(sink, "sync", FALSE, nullptr);
  dzgst::gst_bin_add(GST_BIN_CAST(pipe), src);
  dzgst::gst_bin_add(GST_BIN_CAST(pipe), sink);
  bool ok = dzgst::gst_element_link(src, sink) &&
            dzgst::gst_element_set_state(pipe, GST_STATE_PLAYING) !=
                GST_STATE_CHANGE_FAILURE;
  double deadline = monotonic() + seconds;
  while (ok) {
    GstSample *sample = nullptr;
    // Waits a tenth of a second at most, so that the deadline and the bus are looked at even when
    // no data comes. A null sample means a timeout or the end of the stream; the eos property
    // tells which.
    dzgst::g_signal_emit_by_name(sink, "try-pull-sample",
                                 (GstClockTime)(GST_SECOND / 10), &sample);
    if (sample == nullptr) {
      gboolean eos = FALSE;
      dzgst::g_object_get(sink, "eos", &eos, nullptr);
      GstBus *bus = dzgst::gst_element_get_bus(pipe);
      GstMessage *msg = bus != nullptr ? dzgst::gst_bus_pop_filtered(
                                             bus, GST_MESSAGE_ERROR)
                                       : nullptr;
      if (msg != nullptr) {
        error = errortext(msg);
        dzgst::gst_mini_object_unref(GST_MINI_OBJECT_CAST(msg));
        ok = false;
      }
      if (bus != nullptr)
        dzgst::gst_object_unref(bus);
      if (eos || !ok)
        break;
      if (monotonic() > deadline) {
        error = "timeout";
        ok = false;
      }
      continue;
    }
    GstBuffer *buffer = dzgst::gst_sample_get_buffer(sample);
    GstMapInfo map;
    if (buffer != nullptr &&
        dzgst::gst_buffer_map(buffer, &map, GST_MAP_READ)) {
      // Tested before appending, so bytes never exceeds the limit: with a limit of 10, 8 bytes
      // held and a chunk of 3, the chunk is refused.
      if (bytes.size() + map.size > limit) {
        error = "the data is too large";
        ok = false;
      } else {
        bytes.append((const char *)map.data, map.size);
      }
      dzgst::gst_buffer_unmap(buffer, &map);
    }
    dzgst::gst_mini_object_unref(GST_MINI_OBJECT_CAST(sample));
    // Needed here as well as in the branch for no sample: a source that keeps sending would never
    // reach that one.
    if (ok && monotonic() > deadline) {
      error = "timeout";
      ok = false;
    }
  }
  // GStreamer requires an element to be back in the NULL state before its last reference goes.
  dzgst::gst_element_set_state(pipe, GST_STATE_NULL);
  dzgst::gst_object_unref(pipe);
  if (!ok)
    bytes.clear();
  return ok;
}

// Builds the pipeline from a text description and returns once it has been told to start. Errors
// that come later are not seen here; finish() reports them through its answer.
bool DzPipeline::record(const std::string &path, bool testsource, uint32_t rate,
                        uint16_t channels, uint16_t samplesize, uint16_t format,
                        std::string &error) {
  close();
  if (!gst_available()) {
    error = "could not initialize quicktime";
    return false;
  }
  // The description holds only the engine's own words and numbers; the
  // file's path is set as a property of the sink, never parsed.
  char desc[512];
  // A live test source produces sound at the pace of the clock. Without a sound device, silence is
  // recorded in real time, so the file's length still matches the time recorded.
  const char *source = testsource ? "audiotestsrc is-live=true"
                       : hassounddevice()
                           ? "autoaudiosrc"
                           : "audiotestsrc is-live=true wave=silence";
  bool mulaw = format == 15;
  // For rate 22050, one channel, samplesize 2 and format 14 the middle reads
  // "audio/x-raw,format=S16LE,rate=22050,channels=1 ! wavenc". Mu-law is encoded from 16-bit
  // samples, so it asks for S16LE whatever the sample size.
  snprintf(desc, sizeof desc,
           "%s ! audioconvert ! audioresample ! "
           "audio/x-raw,format=%s,rate=%u,channels=%u ! %swavenc ! "
           "filesink name=out",
           source, samplesize == 1 && !mulaw ? "U8" : "S16LE", rate, channels,
           mulaw ? "mulawenc ! " : "");
  GError *err = nullptr;
  GstElement *pipe = dzgst::gst_parse_launch(desc, &err);
  if (err != nullptr) {
    error = err->message != nullptr ? err->message : "no pipeline";
    dzgst::g_error_free(err);
    if (pipe != nullptr)
      dzgst::gst_object_unref(pipe);
    error = "error 1 starting recording";
    return false;
  }
  GstElement *sink = dzgst::gst_bin_get_by_name(GST_BIN_CAST(pipe), "out");
  if (sink != nullptr) {
    dzgst::g_object_set(sink, "location", path.c_str(), nullptr);
    dzgst::gst_object_unref(sink);
  }
  // Both are set before the start so that close() can take down a pipeline that fails to play.
  element = pipe;
  recording = true;
  if (dzgst::gst_element_set_state(pipe, GST_STATE_PLAYING) ==
      GST_STATE_CHANGE_FAILURE) {
    close();
    error = "error 2 starting recording";
    return false;
  }
  isplaying = true;
  return true;
}

// Sends an end of stream through the pipeline and waits up to five seconds for it to come out at
// the file. The WAVE header gets its final sizes only as the end passes, so closing without this
// would leave them wrong. An error or a timeout answers false; the pipeline is closed either way.
bool DzPipeline::finish() {
  if (element == nullptr || !recording)
    return false;
  dzgst::gst_element_send_event(asel(element), dzgst::gst_event_new_eos());
  GstBus *bus = dzgst::gst_element_get_bus(asel(element));
  bool ok = false;
  if (bus != nullptr) {
    GstMessage *msg = dzgst::gst_bus_timed_pop_filtered(
        bus, 5 * GST_SECOND,
        (GstMessageType)(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    if (msg != nullptr) {
      ok = GST_MESSAGE_TYPE(msg) == GST_MESSAGE_EOS;
      dzgst::gst_mini_object_unref(GST_MINI_OBJECT_CAST(msg));
    }
    dzgst::gst_object_unref(bus);
  }
  close();
  return ok;
}

// isplaying follows what was asked for and accepted; the pipeline may still be on its way there.
// seek() relies on it to know which state to wait for.
bool DzPipeline::play() {
  if (element == nullptr)
    return false;
  if (dzgst::gst_element_set_state(asel(element), GST_STATE_PLAYING) ==
      GST_STATE_CHANGE_FAILURE)
    return false;
  isplaying = true;
  return true;
}

bool DzPipeline::pause() {
  if (element == nullptr)
    return false;
  if (dzgst::gst_element_set_state(asel(element), GST_STATE_PAUSED) ==
      GST_STATE_CHANGE_FAILURE)
    return false;
  isplaying = false;
  return true;
}

int64_t DzPipeline::duration() {
  gint64 d = -1;
  if (element == nullptr ||
      !dzgst::gst_element_query_duration(asel(element), GST_FORMAT_TIME, &d))
    return -1;
  return d;
}

int64_t DzPipeline::position() {
  gint64 p = -1;
  if (element == nullptr ||
      !dzgst::gst_element_query_position(asel(element), GST_FORMAT_TIME, &p))
    return -1;
  return p;
}

// Times are nanoseconds: a start of 2000000000 and a stop of 5000000000 play from second 2 to
// second 5. Any negative stop leaves the end unchanged.
bool DzPipeline::seek(int64_t start, int64_t stop, double rate) {
  if (element == nullptr)
    return false;
  bool ok = dzgst::gst_element_seek(
      asel(element), rate, GST_FORMAT_TIME,
      (GstSeekFlags)(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE),
      GST_SEEK_TYPE_SET, start,
      stop < 0 ? GST_SEEK_TYPE_NONE : GST_SEEK_TYPE_SET, stop < 0 ? 0 : stop);
  // A flushing seek is done when the pipeline has prerolled again; an end
  // or an error reported before it is old news.
  if (ok) {
    waitstate(isplaying ? GST_STATE_PLAYING : GST_STATE_PAUSED, 2.0);
    GstBus *bus = dzgst::gst_element_get_bus(asel(element));
    if (bus != nullptr) {
      GstMessage *msg;
      // An end of stream left on the bus from before the jump would make the next poll() answer
      // EV_END for a play that has just restarted.
      while ((msg = dzgst::gst_bus_pop(bus)) != nullptr)
        dzgst::gst_mini_object_unref(GST_MINI_OBJECT_CAST(msg));
      dzgst::gst_object_unref(bus);
    }
  }
  return ok;
}

// Only playbin has a volume property; a recording pipeline has none, so it is left alone.
void DzPipeline::setvolume(double v) {
  if (element != nullptr && !recording)
    dzgst::g_object_set(element, "volume", v, nullptr);
}

// Takes messages off the bus until the first end or error and leaves later ones for the next call.
// Missing plugins are noted on the way without ending the loop. error is written only for
// EV_ERROR.
DzPipeline::Event DzPipeline::poll(std::string &error) {
  if (element == nullptr)
    return EV_NONE;
  GstBus *bus = dzgst::gst_element_get_bus(asel(element));
  if (bus == nullptr)
    return EV_NONE;
  Event ev = EV_NONE;
  GstMessage *msg;
  while (ev == EV_NONE && (msg = dzgst::gst_bus_pop(bus)) != nullptr) {
    if (GST_MESSAGE_TYPE(msg) == GST_MESSAGE_EOS) {
      ev = EV_END;
    } else if (GST_MESSAGE_TYPE(msg) == GST_MESSAGE_ERROR) {
      error = errortext(msg);
      ev = EV_ERROR;
    } else if (GST_MESSAGE_TYPE(msg) == GST_MESSAGE_ELEMENT) {
      const GstStructure *st = dzgst::gst_message_get_structure(msg);
      const gchar *name = st != nullptr && dzgst::gst_structure_has_name(
                                               st, "missing-plugin")
                              ? dzgst::gst_structure_get_string(st, "name")
                              : nullptr;
      // The same plugin can be reported more than once; text already in the list is not added
      // again. Two names read "a, b".
      if (name != nullptr && missing.find(name) == std::string::npos)
        missing += (missing.empty() ? "" : ", ") + std::string(name);
    }
    dzgst::gst_mini_object_unref(GST_MINI_OBJECT_CAST(msg));
  }
  dzgst::gst_object_unref(bus);
  return ev;
}

// Can be called at any time and does nothing when already closed. The reference to the frame sink
// goes first, then the pipeline is stopped and released. Forgetting the last frame lets the next
// file's first picture count as new, even at the same address.
void DzPipeline::close() {
  if (element == nullptr)
    return;
  if (frames != nullptr) {
    dzgst::gst_object_unref(frames);
    frames = nullptr;
  }
  lastbuffer = nullptr;
  laststamp = 0;
  dzgst::gst_element_set_state(asel(element), GST_STATE_NULL);
  dzgst::gst_object_unref(element);
  element = nullptr;
  isplaying = false;
  recording = false;
}
