// play, prepare and record sound; the sound, the movie and qtVersion; the
// media service of start, stop and import.
#include "controls/mediacommands.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "commands/services.h"
#include "commands/statementlist.h"
#include "controls/audioclip.h"
#include "controls/eps.h"
#include "controls/gstreamer.h"
#include "controls/player.h"
#include "controls/videoclip.h"
#include "interpreter/chunk.h"
#include "interpreter/errorlist.h"
#include "interpreter/expression.h"
#include "interpreter/factoryrows.h"
#include "interpreter/function.h"
#include "interpreter/globalprops.h"
#include "interpreter/globals.h"
#include "interpreter/handlerlist.h"
#include "interpreter/keywords.h"
#include "interpreter/scanner.h"
#include "interpreter/services.h"
#include "interpreter/urls.h"
#include "interpreter/util.h"
#include "interpreter/valueholder.h"
#include "objects/app.h"
#include "objects/card.h"
#include "objects/controlkinds.h"
#include "objects/group.h"
#include "objects/stack.h"
#include "platform/files.h"

namespace {

// Rows of the play words.
enum : uint16_t {
  // The codes start at 1 because playword() answers 0 for no play word.
  PW_AUDIO = 1,
  PW_BACK = 2,
  PW_FORWARD = 3,
  PW_LOOPING = 4,
  PW_OPTIONS = 5,
  PW_PAUSE = 6,
  PW_PLAYER = 7,
  PW_RESUME = 8,
  PW_STEP = 9,
  PW_STOP = 10,
  PW_TEMPO = 11,
  PW_VIDEO = 12,
};

// The play command's words, added to its sub-table (ST_PLAY) when the
// media commands register.
const DzKeywordEntry playwords[] = {
    {"ac", TT_WORD, PW_AUDIO},        {"audioclip", TT_WORD, PW_AUDIO},
    {"back", TT_WORD, PW_BACK},       {"forward", TT_WORD, PW_FORWARD},
    {"looping", TT_WORD, PW_LOOPING}, {"options", TT_WORD, PW_OPTIONS},
    {"pause", TT_WORD, PW_PAUSE},     {"player", TT_WORD, PW_PLAYER},
    {"resume", TT_WORD, PW_RESUME},   {"step", TT_WORD, PW_STEP},
    {"stop", TT_WORD, PW_STOP},       {"tempo", TT_WORD, PW_TEMPO},
    {"vc", TT_WORD, PW_VIDEO},        {"videoclip", TT_WORD, PW_VIDEO},
};

// The next word when it is one of the play words: its row, else 0 (the
// word is left for what follows).
uint16_t playword(DzScanner &sp) {
  // A word that is not in the play table is handed back to the scanner with backup(), but a play
  // word found is consumed, whichever one it is.
  DzCharClass cl;
  if (sp.next(cl) != PS_NORMAL)
    return 0;
  const DzKeywordEntry *te = nullptr;
  if (cl == CC_ID && sp.lookup(ST_PLAY, te) == PS_NORMAL)
    return te->code;
  sp.backup();
  return 0;
}

// playword() has already consumed a play word other than the one asked for, so the scanner goes
// back to the saved point; a plain backup could not serve both cases.
bool peekplayword(DzScanner &sp, uint16_t code) {
  DzScanner saved(sp);
  if (playword(sp) == code)
    return true;
  sp.restore(saved);
  return false;
}

// An expression tried quietly: none, and the scanner back, when it fails.
DzExpression *tryexpression(DzScanner &sp) {
  DzScanner saved(sp);
  DzExpression *e = nullptr;
  DzParseStatus st;
  {
    // The lock lives only in this block, so errors are muted for the trial parse and reported
    // again from the next statement on.
    DzErrorLock quiet;
    st = scr_parseexp(sp, false, false, e);
  }
  if (st == PS_NORMAL && e != nullptr)
    return e;
  // A failed parse may have left a partial expression behind; it is deleted before the scanner
  // returns to where it stood.
  delete e;
  sp.restore(saved);
  return nullptr;
}

// The bytes of a regular file at a path of the system's (no device or
// folder is read); false for a file of more than most bytes, unread.
bool readfile(const std::string &path, std::string &bytes,
              uint64_t most = UINT64_MAX) {
  // The type and size are checked before the file is opened: opening a named pipe could block, and
  // an oversized file costs only the stat call.
  struct stat st;
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
      (uint64_t)st.st_size > most)
    return false;
  return sys_readsystemfile(path, bytes);
}

// The data at a URL: the network's (http:, https:, ftp:) read by
// GStreamer, at most 256 MB within a minute; the engine's own schemes and
// the others through the engine's URL reading (the scripts' "getURL").
// Empty for a text with no scheme, and when nothing could be read.
std::string fetchurl(DzValueHolder &ep, const std::string &url) {
  // Text without a scheme, such as a plain clip name that matched nothing, returns here before any
  // network access.
  uint32_t prefix = 0;
  DzSlice text(url.data(), (uint32_t)url.size());
  if (util_url_scheme(text, prefix) == URL_NONE)
    return "";
  std::string scheme = url.substr(0, url.find(':') + 1);
  for (char &c : scheme)
    c = (char)tolower((unsigned char)c);
  if (scheme == "http:" || scheme == "https:" || scheme == "ftp:") {
    std::string bytes, error;
    if (!gst_fetch(url, bytes, (size_t)256 << 20, 60.0, error))
      return "";
    return bytes;
  }
  ep.copystring(url.data(), (uint32_t)url.size());
  util_get_url(ep);
  return util_holder_text(ep);
}

// Digits only: "12" passes, while "-3", " 4" and the empty text do not. findclip() needs this
// because atol() would turn a word into 0 and look up that id.
bool isinteger(const std::string &s) {
  if (s.empty())
    return false;
  for (char c : s)
    if (c < '0' || c > '9')
      return false;
  return true;
}

// The clip of the kind the value names in the stack: by id, by number,
// else by name in the stack and its family.
DzObject *findclip(DzStack *stack, uint16_t kind, const std::string &value,
                   bool byid) {
  // With byid, a value that is not a number finds nothing and never falls back to a name.
  // Otherwise the stack's own clips come first, and its family is searched only when they have no
  // match.
  DzSlice name(value.data(), (uint32_t)value.size());
  if (byid)
    return isinteger(value)
               ? stack->findclipbyid(kind, (uint32_t)atol(value.c_str()))
               : nullptr;
  DzObject *found = stack->getclip(kind, CT_EXPRESSION, name);
  if (found == nullptr)
    found = stack->findfamilyobjectbyname(kind, name);
  return found;
}

}  // namespace

// ---- play and prepare --------------------------------------------------------

DzPlayback::~DzPlayback() {
  // The statement owns its parsed expressions and the stack chunk; parts the script left out are
  // null, which delete accepts.
  delete clip;
  delete tempo;
  delete location;
  delete options;
  delete stack;
}

// Reads the words in a fixed order: step, pause or resume, stop, the kind, the owner, player, id,
// the clip, the stack, and then the options of the kind. Each is optional and only sets a flag,
// except that a clip is demanded when no control word stands in for it. exec() works from these
// flags alone.
DzParseStatus DzPlayback::parse(DzScanner &sp) {
  initpoint(sp);
  if (peekplayword(sp, PW_STEP)) {
    video = true;
    // The word after "step" is consumed by playword() even when it is neither direction, so it is
    // given back for the tests that follow.
    uint16_t w = playword(sp);
    if (w == PW_FORWARD)
      stepforward = true;
    else if (w == PW_BACK)
      stepback = true;
    else if (w != 0)
      sp.backup();
  }
  if (peekplayword(sp, PW_PAUSE))
    pause = true;
  else if (peekplayword(sp, PW_RESUME))
    pause = false;
  if (peekplayword(sp, PW_STOP))
    stop = true;
  if (peekplayword(sp, PW_AUDIO))
    audio = true;
  else if (peekplayword(sp, PW_VIDEO))
    video = true;
  if (cmd_skipword(sp, "background") || cmd_skipword(sp, "bg") ||
      cmd_skipword(sp, "bkgnd"))
    ownertype = 42;
  else if (cmd_skipword(sp, "card") || cmd_skipword(sp, "cd"))
    ownertype = 43;
  if (peekplayword(sp, PW_PLAYER))
    player = true;
  if (cmd_skipword(sp, "id"))
    byid = true;
  // A stop that names neither a video clip nor a player concerns sound, and needs no clip: "play
  // stop" ends here, and exec() then stops the audio and returns.
  if (stop && !video && !player) {
    audio = true;
    return PS_NORMAL;
  }
  if (!audio && !video && !player)
    audio = true;
  cmd_skipword(sp, "url");
  // Tried quietly because the clip may be missing: "play pause videoclip" ends after the kind and
  // is complete, while "play videoclip" alone is an error.
  clip = tryexpression(sp);
  if (clip == nullptr) {
    if (stepforward || stepback || stop || pause)
      return PS_NORMAL;
    return cmd_parsefail(sp, PE_PLAY_NO_CLIP);
  }
  if (cmd_skipword(sp, "of") || cmd_skipword(sp, "on")) {
    stack = new DzChunk(false);
    if (stack->parse(sp, false) != PS_NORMAL)
      return cmd_parsefail(sp, PE_PLAY_BAD_STACK);
  }
  if (peekplayword(sp, PW_LOOPING))
    looping = true;
  // The rest depends on the kind: a video or a player takes "at" and "options", sound takes a
  // tempo and notes.
  if (video || player) {
    if (cmd_skipword(sp, "at") &&
        scr_parseexp(sp, false, false, location) != PS_NORMAL)
      return cmd_parsefail(sp, PE_PLAY_BAD_AT);
    if (peekplayword(sp, PW_OPTIONS) &&
        scr_parseexp(sp, false, false, options) != PS_NORMAL)
      return cmd_parsefail(sp, PE_PLAY_BAD_OPTIONS);
    return PS_NORMAL;
  }
  // The tempo and the notes are read and never used.
  if (peekplayword(sp, PW_TEMPO) &&
      scr_parseexp(sp, false, false, tempo) != PS_NORMAL)
    return cmd_parsefail(sp, PE_PLAY_BAD_TEMPO);
  location = tryexpression(sp);
  return PS_NORMAL;
}

// The form of a video command on a player found.
static void actonplayer(DzPlayer *p, bool pause, bool stepforward,
                        bool stepback, bool stop, bool prepare) {
  // The requests are tested in order, so pause wins over a step and a step over stop. Stopping
  // ends a temporary player but only pauses one that belongs to a card.
  if (pause) {
    p->playpause(true);
  } else if (stepforward || stepback) {
    p->playstep(stepforward);
  } else if (stop) {
    if (p->istemporary())
      p->playstop();
    else
      p->playpause(true);
  } else if (!prepare) {
    // A player that is already running is left alone. A paused one is resumed; if that fails and
    // it is still paused it is started with play(), and if that fails too it is stopped.
    if (!p->ispaused() || !p->playpause(false))
      if (p->ispaused() && !p->play())
        p->playstop();
  }
}

// Clears the result, stops the current sound for an audio command, then finds the stack to search
// and evaluates the clip's name. Trouble with the media is told through the result, whereas a
// stack or name that can't be evaluated is an execution error.
DzExecStatus DzPlayback::exec(DzValueHolder &ep) {
  handlerlist_setresult("");
  if (audio)
    audio_stop();
  // Without a clip, sound needs nothing more than the stop above. A video command goes to whatever
  // player is found playing, and is ignored when there is none.
  if (clip == nullptr) {
    if (audio)
      return ES_NORMAL;
    DzPlayer *p = DzPlayer::findplaying("", false);
    if (p != nullptr)
      actonplayer(p, pause, stepforward, stepback, stop, prepare);
    return ES_NORMAL;
  }
  DzStack *where = Dzdefaultstack;
  if (stack != nullptr) {
    DzObject *obj = nullptr;
    uint32_t parid = 0;
    if (!stack->getobj(ep, obj, parid, true) || obj == nullptr)
      return cmd_execfail(EE_PLAY_BAD_CLIP, line, column);
    where = obj->getstack();
  }
  if (!clip->eval(ep))
    return cmd_execfail(EE_PLAY_BAD_CLIP, line, column);
  std::string value = util_holder_text(ep);
  if (!video && !player)
    return execaudio(ep, value, where);
  return execvideo(ep, value, where);
}

// Looks for a clip in the stack, then makes one from outside data. The length of the value decides
// how it is read: under 1024 bytes it is a path or a URL, from 1024 on it is taken as the sound
// data itself.
DzExecStatus DzPlayback::execaudio(DzValueHolder &ep, const std::string &value,
                                   DzStack *where) {
  if (!audio_supported()) {
    handlerlist_setresult("no sound support");
    return ES_NORMAL;
  }
  DzAudioClip *c = nullptr;
  if (where != nullptr)
    c = static_cast<DzAudioClip *>(findclip(where, CT_AUDIO_CLIP, value, byid));
  if (c == nullptr) {
    // A file of that name, the data at a URL, or the value as the sound
    // itself.
    std::string bytes;
    // The body is empty because readfile() has already filled bytes. Secure mode skips the disk
    // and goes on to the URL.
    if (value.size() < 1024 && !Dzsecuremode && readfile(value, bytes)) {
    } else if (value.size() < 1024) {
      bytes = fetchurl(ep, value);
    } else {
      bytes = value;
    }
    if (bytes.empty()) {
      handlerlist_setresult("no data in audioClip");
      return ES_NORMAL;
    }
    c = new DzAudioClip;
    c->setparent(where);
    // Marks a clip that no stack owns, so that mediashutdown() knows to delete it if it is still
    // the current one.
    c->setdisposable();
    if (!c->import(value.size() < 1024 ? value : "", bytes)) {
      delete c;
      handlerlist_setresult("error reading audioClip");
      return ES_ERROR;
    }
  }
  // Set before play(), so that the clip is already the current one when a failed start calls
  // audio_stop().
  Dzplayingaudioclip = c;
  Dzaudiolooping = looping;
  if (!c->play())
    audio_stop();
  return ES_NORMAL;
}

// First looks for an existing player: a playing one for a video clip, or one on the current card
// for the player form. If found, it gets the command and nothing is created. Otherwise a video
// clip is given a new temporary player, made from the clip's file, a file on disk, or data written
// to a temporary file.
DzExecStatus DzPlayback::execvideo(DzValueHolder &ep, const std::string &value,
                                   DzStack *where) {
  DzPlayer *found = nullptr;
  if (video && !player) {
    found = DzPlayer::findplaying(value, byid);
    if (found != nullptr && !prepare)
      found->setflag(true, F_VISIBLE);
  } else if (where != nullptr && where->getcurcard() != nullptr) {
    DzControl *c = where->getcurcard()->getchild(
        byid ? CT_ID : CT_EXPRESSION,
        DzSlice(value.data(), (uint32_t)value.size()), CT_PLAYER, ownertype);
    found = static_cast<DzPlayer *>(c);
  }
  if (found != nullptr) {
    actonplayer(found, pause, stepforward, stepback, stop, prepare);
    return ES_NORMAL;
  }
  // These act on something already playing, so they must not fall through and start a new player.
  if (pause || stepforward || stepback || stop) {
    handlerlist_setresult("videoClip is not playing");
    return ES_NORMAL;
  }
  if (player || where == nullptr)
    return ES_NORMAL;
  std::string file, name;
  bool ownfile = false;
  double scale = 1.0;
  bool dontrefresh = false;
  DzVideoClip *vc = static_cast<DzVideoClip *>(
      findclip(where, CT_VIDEO_CLIP, value, byid));
  struct stat st;
  if (vc != nullptr) {
    file = vc->getfile();
    if (file.empty()) {
      handlerlist_setresult("no data in videoClip");
      return ES_NORMAL;
    }
    // ownfile tells the player whose file it gets: true for a clip's file or the temporary file
    // written below, false for a path the script named.
    ownfile = true;
    name = vc->getname() != nullptr ? vc->getname() : "";
    scale = vc->scale;
    dontrefresh = vc->dontrefresh();
  } else if (value.size() < 1024 && !Dzsecuremode &&
             stat(value.c_str(), &st) == 0) {
    file = value;
    name = value;
  } else {
    // The data at a URL, or the value as the movie itself.
    std::string bytes = value.size() < 1024 ? fetchurl(ep, value) : value;
    if (bytes.empty()) {
      handlerlist_setresult("no data in videoClip");
      return ES_NORMAL;
    }
    DzTempStatus written = gst_writetemp("dzmovie", bytes, file);
    if (written == TEMP_NOFILE) {
      handlerlist_setresult("error opening temp file");
      return ES_NORMAL;
    }
    if (written == TEMP_UNWRITTEN) {
      handlerlist_setresult("error writing videoClip");
      return ES_NORMAL;
    }
    ownfile = true;
  }
  // The new player is a copy of the template, so it starts with the template's settings before the
  // clip's own are applied. Until it has started, each failure below must delete it.
  DzPlayer *p = static_cast<DzPlayer *>(
      static_cast<DzPlayer *>(controlkinds_template(CT_PLAYER))
          ->clone(false, 0));
  p->setflag(false, F_SHOW_BORDER);
  p->settemporary(name.c_str(), file, ownfile);
  p->setparent(where->getcurcard());
  if (prepare)
    p->setflag(false, F_VISIBLE);
  // The default place is the middle of the stack: a 640 by 480 stack gives 320,240. The size of 1
  // by 1 set below is only a starting value.
  int16_t x = (int16_t)(where->getrect().width / 2),
          y = (int16_t)(where->getrect().height / 2);
  if (location != nullptr) {
    if (!location->eval(ep)) {
      delete p;
      return cmd_execfail(EE_PLAY_BAD_AT, line, column);
    }
    std::string at = util_holder_text(ep);
    if (!util_text_to_point(DzSlice(at.data(), (uint32_t)at.size()), x, y)) {
      delete p;
      return cmd_execfail(EE_PLAY_BAD_AT, line, column);
    }
  }
  p->setrect(DzRect{x, y, 1, 1});
  p->scale = scale;
  p->setflag(dontrefresh, DzPlayer::F_DONT_REFRESH);
  if (options != nullptr && !options->eval(ep)) {
    delete p;
    return cmd_execfail(EE_PLAY_BAD_OPTIONS, line, column);
  }
  if (looping)
    p->setflag(true, DzPlayer::F_LOOPING);
  // On success the player is left running with no pointer kept here; later commands find it
  // through DzPlayer::findplaying().
  bool ok = prepare ? p->prepare() : p->play();
  if (!ok)
    delete p;
  return ES_NORMAL;
}

// ---- record sound ------------------------------------------------------------

namespace {

// The recording in progress: its pipeline, the file it writes beside the
// destination, and the destination.
struct Recording {
  // Deleting the struct also destroys the pipeline, which closes it, but without the clean end of
  // file that finish() gives.
  DzPipeline pipeline;
  std::string temp;
  std::string destination;
  uint16_t format = 13;
};

// Declared ahead because the globals table below names it as the function that ends Dzrecorder,
// while its body needs Dzrecorder itself.
void endrecording(Recording *&r);

}  // namespace

// Dzrecorder: the recording in progress; a reset ends one that a run left
// going, as the shut-down does.
#define MEDIA_PRIVATE(V, O, K) O(Recording *, Dzrecorder, nullptr, endrecording)
DZ_GLOBALS_DEFINE_WITH_PRIVATE(media, DZ_GLOBALS_NONE, MEDIA_PRIVATE, nullptr)

namespace {

// Most significant byte first, whatever the machine's own order: 0x12345678 is appended as 12 34
// 56 78. The counter is signed so that the loop can end below 0.
void putbe32(std::string &s, uint32_t v) {
  for (int i = 3; i >= 0; i--)
    s += (char)(v >> (8 * i));
}
void putbe16(std::string &s, uint16_t v) {
  s += (char)(v >> 8);
  s += (char)v;
}
// A positive number as an 80-bit IEEE extended real, big-endian.
void putextended(std::string &s, double v) {
  // frexp() gives a fraction from 0.5 up to 1, so scaling by 2^64 always sets the top bit, which
  // this format stores explicitly. For 44100 it gives e = 16, so the exponent is 16 - 1 + 16383 =
  // 16398 (0x400E) and the mantissa begins AC 44. Zero becomes ten zero bytes.
  int e = 0;
  double m = frexp(v, &e);
  uint16_t exp = v > 0 ? (uint16_t)(e - 1 + 16383) : 0;
  uint64_t mant = v > 0 ? (uint64_t)ldexp(m, 64) : 0;
  putbe16(s, exp);
  for (int i = 7; i >= 0; i--)
    s += (char)(mant >> (8 * i));
}

// The recorded WAVE file as an AIFF file.
bool wavetoaiff(const std::string &wave, std::string &aiff) {
  // Lets DzAudioClip read the WAVE header and then rewrites the samples in AIFF's form. Anything
  // that does not come out as plain WAVE is refused with aiff untouched.
  DzAudioClip clip;
  if (!clip.import("", wave) || clip.format != DzAudioClip::AF_WAVE)
    return false;
  std::string samples = clip.data;
  if (clip.samplesize == 1) {
    // 8-bit WAVE samples are unsigned and AIFF's are signed: flipping the top bit turns the silent
    // level 0x80 into 0.
    for (char &c : samples)
      c = (char)((unsigned char)c ^ 0x80);
  } else {
    // Wider samples only change byte order, each reversed in place. The bound leaves an incomplete
    // sample at the end alone.
    for (size_t i = 0; i + clip.samplesize <= samples.size();
         i += clip.samplesize)
      std::reverse(samples.begin() + i, samples.begin() + i + clip.samplesize);
  }
  // A frame is one sample for every channel: 176400 bytes of 16-bit stereo are 44100 frames.
  uint32_t frames = (uint32_t)(samples.size() /
                               (clip.samplesize * clip.channels));
  aiff = "FORM";
  // The size counts what follows it: 4 for "AIFF", 26 for the COMM chunk with its header, 16 for
  // the SSND header and its two zero fields, then the samples. With 1000 bytes of samples it is
  // 1046, and the SSND size is 1008.
  putbe32(aiff, (uint32_t)(4 + 26 + 16 + samples.size()));
  aiff += "AIFFCOMM";
  putbe32(aiff, 18);
  putbe16(aiff, clip.channels);
  putbe32(aiff, frames);
  putbe16(aiff, (uint16_t)(clip.samplesize * 8));
  putextended(aiff, clip.rate);
  aiff += "SSND";
  putbe32(aiff, (uint32_t)(8 + samples.size()));
  putbe32(aiff, 0);
  putbe32(aiff, 0);
  aiff += samples;
  return true;
}

// Ends the recording: the file recorded replaces the destination only
// when it is complete; otherwise the destination is left as it was.
void finishrecording(Recording *r, bool report) {
  Dzrecording = false;
  if (report)
    handlerlist_setresult("");
  // Must come before the file is read or moved, since the WAVE header is completed only here.
  bool ok = r->pipeline.finish();
  if (ok && r->format == 13) {
    std::string wave, aiff;
    ok = readfile(r->temp, wave) && wavetoaiff(wave, aiff);
    FILE *f = ok ? fopen(r->temp.c_str(), "wb") : nullptr;
    ok = f != nullptr && fwrite(aiff.data(), 1, aiff.size(), f) == aiff.size();
    // The file is closed even after a short write, and a failing close counts as a failure because
    // buffered bytes may reach the disk only then.
    if (f != nullptr)
      ok = fclose(f) == 0 && ok;
  }
  // The temporary file lies in the destination's own folder, so the rename stays on one file
  // system and replaces the old file in one step.
  if (ok)
    ok = rename(r->temp.c_str(), r->destination.c_str()) == 0;
  if (!ok) {
    unlink(r->temp.c_str());
    if (report)
      handlerlist_setresult("error 1 exporting recording");
  }
  delete r;
}

void recordstop(bool report) {
  // The global is cleared before the work is done, so a second call finds nothing and the
  // recording can't be finished twice.
  Recording *r = Dzrecorder;
  Dzrecorder = nullptr;
  if (r != nullptr)
    finishrecording(r, report);
}

void endrecording(Recording *&r) {
  Recording *left = r;
  r = nullptr;
  if (left != nullptr)
    finishrecording(left, false);
}

}  // namespace

DzRecord::~DzRecord() { delete path; }

DzParseStatus DzRecord::parse(DzScanner &sp) {
  initpoint(sp);
  cmd_skipword(sp, "sound");
  cmd_skipword(sp, "file");
  if (scr_parseexp(sp, false, false, path) != PS_NORMAL)
    return cmd_parsefail(sp, PE_RECORD_NO_PATH);
  return PS_NORMAL;
}

// Records from the input that recordInput names ("test": GStreamer's test
// tone; "dflt": the default input) at recordRate, recordChannels and
// recordSampleSize into the file in recordFormat (13 AIFF, 14 WAVE, 15
// mu-law WAVE; anything else WAVE).
DzExecStatus DzRecord::exec(DzValueHolder &ep) {
  if (!path->eval(ep))
    return cmd_execfail(EE_RECORD_BAD_PATH, line, column);
  std::string dest = util_holder_text(ep);
  if (Dzsecuremode) {
    handlerlist_setresult("can't record in secure mode");
    return ES_NORMAL;
  }
  if (!gst_available()) {
    handlerlist_setresult("could not initialize quicktime");
    return ES_NORMAL;
  }
  // Only one recording runs at a time, so an earlier one is completed and saved before the new one
  // starts.
  recordstop(true);
  Recording *r = new Recording;
  r->destination = dest;
  r->format = Dzrecordformat;
  std::string pattern = dest + ".XXXXXX";
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  // Creating the file now proves that the folder can be written and reserves the name. The
  // descriptor is not needed, as the pipeline opens the file by its path.
  int fd = mkstemp(buf.data());
  if (fd < 0) {
    delete r;
    handlerlist_setresult("error 1 starting recording");
    return ES_NORMAL;
  }
  close(fd);
  r->temp = buf.data();
  bool test = strncmp(Dzrecordinput, "test", 4) == 0;
  // The setting is in kilohertz: 8 gives 8000 Hz. A result outside 1000 to 192000 falls back to
  // 22050, so 0.5 (500 Hz) records at 22050.
  double hz = Dzrecordrate * 1000.0;
  uint32_t rate = hz >= 1000 && hz <= 192000 ? (uint32_t)hz : 22050;
  std::string error;
  // Channels other than 2 become 1, and the sample size goes from bits to bytes: up to 8 gives 1,
  // anything above gives 2. On failure the reserved file is removed, as no recording will claim
  // it.
  if (!r->pipeline.record(r->temp, test, rate, Dzrecordchannels == 2 ? 2 : 1,
                          Dzrecordsamplesize <= 8 ? 1 : 2, r->format, error)) {
    unlink(r->temp.c_str());
    delete r;
    handlerlist_setresult(error);
    return ES_NORMAL;
  }
  Dzrecorder = r;
  Dzrecording = true;
  return ES_NORMAL;
}

// ---- The sound, the movie and qtVersion ----------------------------------------

namespace {

// Answers "done" when no clip is current. A clip without a name answers empty text, so a script
// can still tell that something is playing.
class DzSoundFunction : public DzFunction {
public:
  bool eval(DzValueHolder &ep) override {
    audio_poll();
    DzAudioClip *c = Dzplayingaudioclip;
    if (c == nullptr) {
      ep.setstring(DzSlice::fromcstr("done"));
      return true;
    }
    const char *n = c->getname() != nullptr ? c->getname() : "";
    ep.copystring(n, (uint32_t)strlen(n));
    return true;
  }
};

// Takes the names from DzPlayer and puts "done" in place of an empty list, the same word the sound
// uses.
class DzMovieFunction : public DzFunction {
public:
  bool eval(DzValueHolder &ep) override {
    std::string names = DzPlayer::playingnames();
    if (names.empty())
      ep.setstring(DzSlice::fromcstr("done"));
    else
      ep.copystring(names.data(), (uint32_t)names.size());
    return true;
  }
};

class DzMediaVersion : public DzFunction {
public:
  bool eval(DzValueHolder &ep) override {
    std::string v = gst_versiontext();
    ep.copystring(v.data(), (uint32_t)v.size());
    return true;
  }
};

// ---- The media service ---------------------------------------------------------

// Most bytes of an effect's sound file: a minute and a half of CD sound.
// A larger file is not read, and the effect runs silent.
constexpr uint64_t EFFECT_SOUND_MAX = uint64_t(16) << 20;

// Serves the callers that know media only through DzMediaService. Players arrive as plain DzObject
// pointers and are cast without a check, so callers must pass real players.
class DzMediaEngine : public DzMediaService {
public:
  void playerstart(DzObject *player) override {
    static_cast<DzPlayer *>(player)->play();
  }
  void playerstop(DzObject *player) override {
    static_cast<DzPlayer *>(player)->playpause(true);
  }
  void audiostop() override { audio_stop(); }
  // False means that no sound was found or readable. Once a clip has been chosen the answer is
  // true, even if it could not be started. Unlike the play command this never reads a URL, and in
  // secure mode it uses only clips of the stack.
  bool playeffectsound(DzStack *stack, const std::string &name) override {
    if (!audio_supported() || name.empty())
      return false;
    DzAudioClip *c = nullptr;
    if (stack != nullptr)
      c = static_cast<DzAudioClip *>(
          findclip(stack, CT_AUDIO_CLIP, name, false));
    if (c == nullptr) {
      std::string bytes;
      if (Dzsecuremode || name.size() >= 1024 ||
          !readfile(name, bytes, EFFECT_SOUND_MAX) || bytes.empty())
        return false;
      c = new DzAudioClip;
      c->setparent(stack);
      c->setdisposable();
      if (!c->import(name, bytes)) {
        delete c;
        return false;
      }
    }
    // The same clip played again is not stopped first; only a different one has to give way.
    if (Dzplayingaudioclip != c)
      audio_stop();
    Dzplayingaudioclip = c;
    Dzaudiolooping = false;
    if (!c->play())
      audio_stop();
    return true;
  }
  // The leading :: picks the function of the same name above; without it the method would call
  // itself.
  void recordstop() override { ::recordstop(true); }
  int importmedia(uint16_t format, const std::string &path,
                  const std::string &bytes, DzStack *stack,
                  DzObject *owner) override {
    // The caller's code picks the kind: 1 makes an audio clip, 10 a video clip, 3 an EPS object
    // copied from its template. Only the audio case can answer IM_BAD_FILE, and it deletes its
    // clip first. The clips go to the stack, the EPS object to the owner given.
    switch (format) {
    case 1: {
      DzAudioClip *c = new DzAudioClip;
      if (!c->import(path, bytes)) {
        delete c;
        return IM_BAD_FILE;
      }
      stack->addclip(CT_AUDIO_CLIP, c);
      return IM_DONE;
    }
    case 10: {
      DzVideoClip *c = new DzVideoClip;
      c->import(path, bytes);
      stack->addclip(CT_VIDEO_CLIP, c);
      return IM_DONE;
    }
    case 3: {
      DzEPS *e = static_cast<DzEPS *>(
          static_cast<DzEPS *>(controlkinds_template(CT_EPS))->clone(false, 0));
      e->import(path, bytes);
      e->setparent(owner);
      e->attach(PLACE_CENTER);
      return IM_DONE;
    }
    default:
      return IM_NOT_MEDIA;
    }
  }
};

DzMediaEngine mediaengine;

// Gives callers that need only to stop a recording a service of their own; it leads to the same
// function as the media service.
class DzRecordingEngine : public DzRecordingService {
public:
  void recordstop() override { ::recordstop(true); }
};

DzRecordingEngine recordingengine;

// After the stacks and the engine's objects are gone: the recording is
// finished, and the sound and the temporary players that no stack held go.
void mediashutdown() {
  // No result is reported, since no script is left to read one. The current clip's pointer is
  // cleared before the clip is stopped, and the clip is deleted only when it is marked disposable.
  recordstop(false);
  DzAudioClip *clip = Dzplayingaudioclip;
  Dzplayingaudioclip = nullptr;
  if (clip != nullptr) {
    clip->stop();
    if (clip->isdisposable())
      delete clip;
  }
  DzPlayer::deletetemporary();
}

const DzStatementRow statementrows[] = {
    {C_PLAY, factory_makestatement<DzPlayback>},
    {C_PREPARE, factory_makestatement<DzPrepare>},
    {C_RECORD, factory_makestatement<DzRecord>},
};

const DzFunctionRow functionrows[] = {
    {F_SOUND, factory_makefunction<DzSoundFunction>},
    {F_MOVIE, factory_makefunction<DzMovieFunction>},
    {F_QTVERSION, factory_makefunction<DzMediaVersion>},
};

}  // namespace

// Must run before scripts are parsed, because the play words, statements and functions are known
// to the interpreter only from here on. The two services are installed by address, which works
// because both are objects that live as long as the program.
void media_register() {
  for (const DzKeywordEntry &w : playwords)
    scr_addkeyword(ST_PLAY, w.token, w.type, w.code);
  factory_addstatements(
      {statementrows, sizeof statementrows / sizeof statementrows[0]});
  factory_addfunctions(
      {functionrows, sizeof functionrows / sizeof functionrows[0]});
  Dzmediaservice.install(&mediaengine);
  Dzrecordingservice.install(&recordingengine);
  app_add_shutdown(mediashutdown);
  dz_register_globals(&media_globals);
}
