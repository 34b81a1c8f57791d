// The audio clip: construction, import of sound files, the stack-file
// record, its properties, and playing it (one clip at a time) through a
// GStreamer pipeline.
#include "controls/audioclip.h"

#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "controls/clipkinds.h"
#include "controls/gstreamer.h"
#include "controls/player.h"
#include "interpreter/keywords.h"
#include "interpreter/recordio.h"
#include "interpreter/streamio.h"
#include "interpreter/util.h"
#include "interpreter/valueholder.h"
#include "objects/app.h"
#include "objects/card.h"
#include "objects/controlkinds.h"
#include "objects/display.h"
#include "objects/objectprops.h"
#include "objects/stack.h"
#include "objects/stacktags.h"
#include "platform/sysservices.h"

// outputvolume: the engine's output volume, the same for both channels, 0
// to 255: the system's output volume of a platform that has one. Every
// clip and movie plays at it times its own loudness.
#define AUDIOCLIP_PRIVATE(V, O, K) V(uint16_t, outputvolume, 255)
DZ_GLOBALS_DEFINE_WITH_PRIVATE(audioclip, DZ_AUDIOCLIP_GLOBALS,
                               AUDIOCLIP_PRIVATE, nullptr)

void audio_releaseplaying(DzAudioClip *&clip) {
  DzAudioClip *playing = clip;
  clip = nullptr;
  if (playing == nullptr)
    return;
  playing->stop();
  if (playing->isdisposable())
    delete playing;
}

double audio_outputlevel() { return outputvolume / 255.0; }

namespace {

// The clip's timer while it plays.
const char AUDIO_TICK[] = "internal";
constexpr int32_t TICK_MS = 20;

uint32_t be32(const std::string &d, size_t at) {
  const unsigned char *p = (const unsigned char *)d.data() + at;
  return (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 |
         p[3];
}
uint16_t be16(const std::string &d, size_t at) {
  const unsigned char *p = (const unsigned char *)d.data() + at;
  return (uint16_t)(p[0] << 8 | p[1]);
}
uint32_t le32(const std::string &d, size_t at) {
  const unsigned char *p = (const unsigned char *)d.data() + at;
  return p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 |
         (uint32_t)p[3] << 24;
}
uint16_t le16(const std::string &d, size_t at) {
  const unsigned char *p = (const unsigned char *)d.data() + at;
  return (uint16_t)(p[0] | p[1] << 8);
}
void putle32(std::string &s, uint32_t v) {
  for (int i = 0; i < 4; i++)
    s += (char)(v >> (8 * i));
}
void putle16(std::string &s, uint16_t v) {
  s += (char)v;
  s += (char)(v >> 8);
}

}  // namespace

DzAudioClip::DzAudioClip() = default;

DzAudioClip::DzAudioClip(const DzAudioClip &src)
    : DzObject(src), data(src.data), format(src.format), channels(src.channels),
      samplesize(src.samplesize), rate(src.rate), loudness(src.loudness) {}

DzAudioClip::~DzAudioClip() {
  if (Dzplayingaudioclip == this) {
    stop();
    Dzplayingaudioclip = nullptr;
  }
  stop();
}

uint16_t DzAudioClip::gettype() const { return CT_AUDIO_CLIP; }

const char *DzAudioClip::gettypestring() const { return "audioclip"; }

// ---- Import ----------------------------------------------------------------

// Sun/NeXT: a big-endian header of at least 24 bytes that the data
// follows; an encoding it does not know keeps the sample size.
bool DzAudioClip::importsnd(const std::string &bytes) {
  size_t n = bytes.size();
  if (n < 24)
    return false;
  uint32_t offset = be32(bytes, 4), encoding = be32(bytes, 12);
  uint32_t r = be32(bytes, 16), ch = be32(bytes, 20);
  if (offset < 24 || offset > n || ch == 0)
    return false;
  rate = (uint16_t)r;
  channels = (uint16_t)ch;
  switch (encoding) {
  case 0:
  case 1:
    format = AF_MULAW;
    samplesize = 1;
    break;
  case 2:
    samplesize = 1;
    break;
  case 3:
    samplesize = 2;
    break;
  case 4:
    samplesize = 3;
    break;
  case 5:
    samplesize = 4;
    break;
  default:
    break;
  }
  data = bytes.substr(offset);
  return true;
}

// AIFF: the chunks from byte 12, each bounded by the data; the "COMM"
// chunk gives the format, the first "SSND" chunk the samples.
bool DzAudioClip::importaiff(const std::string &bytes) {
  size_t n = bytes.size();
  if (bytes.compare(8, 4, "AIFF") != 0 && bytes.compare(8, 4, "AIFC") != 0)
    return false;
  bool found = false;
  for (uint64_t pos = 12; pos + 8 <= n;) {
    uint64_t size = be32(bytes, (size_t)pos + 4);
    if (bytes.compare((size_t)pos, 4, "COMM") == 0) {
      if (size < 18 || pos + 8 + 18 > n)
        return false;
      channels = be16(bytes, (size_t)pos + 8);
      samplesize = be16(bytes, (size_t)pos + 14) / 8;
      double hz = util_extended_to_double((const uint8_t *)bytes.data() + pos +
                                          16);
      rate = std::isfinite(hz) && hz >= 0 && hz < 4294967296.0
                 ? (uint16_t)(uint32_t)hz
                 : 0;
    } else if (bytes.compare((size_t)pos, 4, "SSND") == 0) {
      if (size < 8 || pos + 16 > n)
        return false;
      uint64_t skip = be32(bytes, (size_t)pos + 8);
      uint64_t start = pos + 16 + skip;
      uint64_t end = std::min<uint64_t>(pos + 8 + size, n);
      if (start > end)
        return false;
      data = bytes.substr((size_t)start, (size_t)(end - start));
      found = true;
      break;
    }
    pos += 8 + size + (size & 1);
  }
  if (!found)
    return false;
  format = AF_LINEAR;
  return true;
}

// WAVE: little-endian chunks (padded to even sizes); a "data" chunk that
// claims more than the file holds keeps what there is. Only PCM samples,
// with a "fmt " chunk before the data.
bool DzAudioClip::importwave(const std::string &bytes) {
  size_t n = bytes.size();
  bool hasformat = false, found = false;
  for (uint64_t pos = 12; pos + 8 <= n;) {
    uint64_t size = le32(bytes, (size_t)pos + 4);
    if (bytes.compare((size_t)pos, 4, "fmt ") == 0) {
      if (size < 16 || pos + 8 + 16 > n)
        return false;
      uint16_t tag = le16(bytes, (size_t)pos + 8);
      if (tag != 1 && tag != 0xFFFE)
        return false;
      channels = le16(bytes, (size_t)pos + 10);
      rate = (uint16_t)le32(bytes, (size_t)pos + 12);
      samplesize = le16(bytes, (size_t)pos + 22) / 8;
      hasformat = true;
    } else if (bytes.compare((size_t)pos, 4, "data") == 0) {
      if (!hasformat)
        return false;
      uint64_t end = std::min<uint64_t>(pos + 8 + size, n);
      data = bytes.substr((size_t)pos + 8, (size_t)(end - pos - 8));
      found = true;
      break;
    }
    pos += 8 + size + (size & 1);
  }
  if (!found || channels == 0 || samplesize == 0)
    return false;
  format = AF_WAVE;
  return true;
}

// Bytes of no known format: 8-bit mono samples at 11000 a second.
void DzAudioClip::importraw(const std::string &bytes) {
  data = bytes;
  format = AF_LINEAR;
  samplesize = 1;
  channels = 1;
  rate = 11000;
}

// Chooses the format by the file's first bytes.
bool DzAudioClip::import(const std::string &path, const std::string &bytes) {
  if (bytes.empty())
    return false;
  size_t n = bytes.size();
  data.clear();
  bool ok = true;
  if (n >= 4 && bytes.compare(0, 4, ".snd") == 0)
    ok = importsnd(bytes);
  else if (n >= 12 && (bytes.compare(0, 4, "FORM") == 0 ||
                       bytes.compare(8, 4, "AIFF") == 0))
    ok = importaiff(bytes);
  else if (n >= 12 && bytes.compare(0, 4, "RIFF") == 0 &&
           bytes.compare(8, 4, "WAVE") == 0)
    ok = importwave(bytes);
  else
    importraw(bytes);
  if (!ok)
    return false;
  size_t slash = path.rfind('/');
  setname(path.substr(slash == std::string::npos ? 0 : slash + 1).c_str());
  return true;
}

double DzAudioClip::seconds() const {
  double perbyte = (double)rate * channels * samplesize;
  return perbyte > 0 ? data.size() / perbyte : 0;
}

// The samples as WAVE: linear samples little-endian (8-bit ones unsigned),
// mu-law as the WAVE mu-law format.
std::string DzAudioClip::wavefile() const {
  uint16_t bytes = samplesize != 0 ? samplesize : 1;
  uint16_t ch = channels != 0 ? channels : 1;
  std::string samples = data;
  samples.resize(samples.size() - samples.size() % (bytes * ch));
  if (format == AF_LINEAR) {
    if (bytes == 1) {
      for (char &c : samples)
        c = (char)((unsigned char)c ^ 0x80);
    } else {
      for (size_t i = 0; i + bytes <= samples.size(); i += bytes)
        std::reverse(samples.begin() + i, samples.begin() + i + bytes);
    }
  }
  bool mulaw = format == AF_MULAW;
  std::string out = "RIFF";
  putle32(out, (uint32_t)(36 + samples.size()));
  out += "WAVEfmt ";
  putle32(out, 16);
  putle16(out, mulaw ? 7 : 1);
  putle16(out, ch);
  putle32(out, rate);
  putle32(out, (uint32_t)rate * ch * bytes);
  putle16(out, (uint16_t)(ch * bytes));
  putle16(out, (uint16_t)(bytes * 8));
  out += "data";
  putle32(out, (uint32_t)samples.size());
  out += samples;
  return out;
}

// ---- Playing ---------------------------------------------------------------

bool audio_supported() { return gst_available(); }

// The clip's sound ends: the engine is quiet again, the card of the
// default stack hears "playStopped" with its name, a disposable clip goes.
static void audio_finished(DzAudioClip *clip) {
  if (Dzplayingaudioclip == clip)
    Dzplayingaudioclip = nullptr;
  clip->stop();
  std::string name = clip->getname() != nullptr ? clip->getname() : "";
  DzCard *card = Dzdefaultstack != nullptr ? Dzdefaultstack->getcurcard()
                                           : nullptr;
  if (clip->isdisposable())
    clip->appendto(Dzpendingdeletes);
  if (card != nullptr)
    card->messagewithstring("playStopped", DzSlice::fromcstr(name.c_str()));
}

void audio_poll() {
  DzAudioClip *clip = Dzplayingaudioclip;
  if (clip != nullptr && !clip->play())
    audio_finished(clip);
}

void audio_stop() {
  DzAudioClip *clip = Dzplayingaudioclip;
  if (clip != nullptr)
    audio_finished(clip);
}

bool DzAudioClip::play() {
  if (sound == nullptr && endtime == 0) {
    // Start: the samples go to a WAVE file of their own that the pipeline
    // plays; when it cannot, the clip stays silent for as long as it
    // would have sounded.
    endtime = sys_time() + seconds();
    if (gst_writetemp("dzsound", wavefile(), soundfile) == TEMP_WRITTEN) {
      std::unique_ptr<DzPipeline> p(new DzPipeline);
      std::string error;
      if (p->openfile(soundfile, error)) {
        p->setvolume(loudness / 100.0 * audio_outputlevel());
        if (p->play())
          sound = std::move(p);
      }
    }
    Dzscreen->delaymessage(this, AUDIO_TICK, TICK_MS);
    return true;
  }
  if (sound == nullptr) {
    if (sys_time() < endtime)
      return true;
    if (Dzaudiolooping) {
      endtime = sys_time() + seconds();
      return true;
    }
    return false;
  }
  std::string error;
  DzPipeline::Event ev = sound->poll(error);
  if (ev == DzPipeline::EV_NONE)
    return true;
  if (ev == DzPipeline::EV_END && Dzaudiolooping) {
    sound->seek(0, -1, 1.0);
    return true;
  }
  return false;
}

void DzAudioClip::applyvolume() {
  if (sound != nullptr)
    sound->setvolume(loudness / 100.0 * audio_outputlevel());
}

void DzAudioClip::stop() {
  Dzscreen->cancelmessageobject(this, AUDIO_TICK);
  if (sound != nullptr) {
    sound->close();
    sound.reset();
  }
  if (!soundfile.empty()) {
    unlink(soundfile.c_str());
    soundfile.clear();
  }
  endtime = 0;
}

void DzAudioClip::timer(const char *message, DzParameter *params) {
  if (strcmp(message, AUDIO_TICK) != 0) {
    DzObject::timer(message, params);
    return;
  }
  if (Dzplayingaudioclip != this) {
    stop();
    return;
  }
  if (play())
    Dzscreen->delaymessage(this, AUDIO_TICK, TICK_MS);
  else
    audio_finished(this);
}

// ---- Stack-file record -----------------------------------------------------

DzIOStatus DzAudioClip::loadrecord(DzStream *stream, const char *version) {
  return cliprecord_load(*this, stream, version, data, [&](DzRecordReader &r) {
    r.readuint16(format)
        .readuint16(channels)
        .readuint16(samplesize)
        .readuint16(rate);
    if (flags & F_LOUDNESS)
      r.readuint16(loudness);
  });
}

DzIOStatus DzAudioClip::saverecord(DzStream *stream) {
  return cliprecord_save(*this, stream, TAG_AUDIO_CLIP, data,
                         [&](DzRecordWriter &w) {
                           w.writeuint16(format)
                               .writeuint16(channels)
                               .writeuint16(samplesize)
                               .writeuint16(rate);
                           if (flags & F_LOUDNESS)
                             w.writeuint16(loudness);
                         });
}

// ---- Properties ------------------------------------------------------------

// Execution error of a playLoudness that is not a number.
enum : uint16_t { EE_AUDIO_NOT_NUMBER = 5 };

struct DzAudioClipProps {
  using Call = DzObjectPropCall<DzAudioClip>;

  static bool istemplate(const DzAudioClip &clip) {
    return &clip == controlkinds_template(CT_AUDIO_CLIP);
  }
  // The template clip holds the engine-wide settings: its loudness is the
  // output volume (of the two channels, rounded, so that every value set
  // reads back the same), 0 without sound.
  static bool getloudness(Call &c, DzValueHolder &vh) {
    if (istemplate(c.object))
      c.object.loudness = audio_supported()
                              ? (uint16_t)((2 * outputvolume * 50 + 127) / 255)
                              : 0;
    vh.setnumber(c.object.loudness);
    return true;
  }
  // Setting the template's loudness (or destination) sets the output
  // volume; the clip and the movies playing follow at once.
  static void setoutput(DzAudioClip &clip) {
    if (!istemplate(clip))
      return;
    outputvolume = (uint16_t)(clip.loudness * 255 / 100);
    if (Dzplayingaudioclip != nullptr)
      Dzplayingaudioclip->applyvolume();
    DzPlayer::outputvolumechanged();
  }
  static bool setloudness(Call &c, DzValueHolder &vh) {
    int16_t v;
    if (!util_text_to_int16(objectprops_text(vh), v))
      return objectprops_error(EE_AUDIO_NOT_NUMBER, &vh);
    c.object.loudness = (uint16_t)std::max<int16_t>(0,
                                                    std::min<int16_t>(v, 100));
    c.object.setflag(c.object.loudness != 100, DzAudioClip::F_LOUDNESS);
    c.object.applyvolume();
    setoutput(c.object);
    return true;
  }
  static bool getdestination(Call &c, DzValueHolder &vh) {
    objectprops_setcstring(vh, (c.object.flags & DzAudioClip::F_EXTERNAL)
                                   ? "external"
                                   : "internal");
    return true;
  }
  static bool setdestination(Call &c, DzValueHolder &vh) {
    DzSlice t = objectprops_text(vh);
    c.object.setflag(t.len == 8 && strncasecmp(t.ptr, "external", 8) == 0,
                     DzAudioClip::F_EXTERNAL);
    setoutput(c.object);
    return true;
  }
  static bool getsize(Call &c, DzValueHolder &vh) {
    vh.setnumber((double)c.object.data.size());
    return true;
  }
};

namespace {

const DzObjectPropRow<DzAudioClip> audiorows[] = {
    {P_PLAYLOUDNESS, DzAudioClipProps::getloudness,
     DzAudioClipProps::setloudness, 0},
    {P_PLAYDESTINATION, DzAudioClipProps::getdestination,
     DzAudioClipProps::setdestination, 0},
    {P_SIZE, DzAudioClipProps::getsize, objectprops_passset<DzAudioClip>, 0},
};

}  // namespace

const DzPropLink *audioclip_proplink() {
  static const DzObjectPropLink<DzAudioClip> link(
      audiorows, object_proplink(),
      "altId,id,name,playDestination,playLoudness,size");
  return &link;
}

const DzPropLink *DzAudioClip::propchain() const {
  return audioclip_proplink();
}
