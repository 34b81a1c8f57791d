/*
 * Turns the bytes of a HyperCard stack file into the lists a DzHcStack keeps: layers with their
 * parts and contents, pictures, fonts, styles, icons, cursors and sounds. The read method strips a
 * BinHex or MacBinary wrapping, walk goes through the blocks of the data fork, and the resource
 * fork of a wrapped file comes last. The stack block must come first, since it sets the format on
 * which field offsets in later blocks depend; the tail block ends the walk and starts the card
 * ordering, which needs the pages, list and cards gathered by then. Problems are gathered as lines
 * in the status text, and many of them leave out one item while the read goes on.
 */
#include "import/hypercard/hcstack.h"

#include "platform/resourcefork.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <strings.h>

namespace {

// Bounded big-endian reads: 0 for bytes beyond n.
uint8_t u8(const uint8_t *b, size_t n, size_t o) { return o < n ? b[o] : 0; }
uint16_t u16(const uint8_t *b, size_t n, size_t o) {
  // A field that straddles the end of the block reads as its present bytes followed by zeros, so
  // callers that must tell a cut field from a small value check the length themselves.
  return (uint16_t)(u8(b, n, o) << 8 | u8(b, n, o + 1));
}
int16_t s16(const uint8_t *b, size_t n, size_t o) {
  return (int16_t)u16(b, n, o);
}
uint32_t u32(const uint8_t *b, size_t n, size_t o) {
  return (uint32_t)u16(b, n, o) << 16 | u16(b, n, o + 2);
}
bool istype(const uint8_t *b, size_t n, size_t o, const char *type) {
  return o + 4 <= n && memcmp(b + o, type, 4) == 0;
}

// The text from o to its 0 byte (or to end); o is moved past the 0 byte.
std::string cstring(const uint8_t *b, size_t end, size_t &o) {
  size_t start = o;
  while (o < end && b[o] != 0)
    o++;
  // When o already stands at or past the end, the text is empty and o stays where it is, so a
  // missing name or script reads as an empty one.
  std::string s(start < end ? (const char *)b + start : "",
                start < end ? o - start : 0);
  if (o < end)
    o++;
  return s;
}

// Decoded files larger than this are refused: no HyperCard stack comes
// near it, and an encoded text could otherwise grow without end.
const size_t HC_MAX_DECODED = 64u << 20;

// BinHex 4.0: the 64-character alphabet, then run-length expansion (0x90
// repeats the byte before it; 0x90 0 is a 0x90). False on a character
// outside the alphabet (line breaks and blanks are skipped) or an output
// grown too large.
bool decodebinhex(const uint8_t *text, size_t size, std::vector<uint8_t> &out) {
  static const char alphabet[] = "!\"#$%&'()*+,-012345689@ABCDEFGHIJKLMNPQRST"
                                 "UVXYZ[`abcdefhijklmpqr";
  int8_t value[256];
  // Every byte starts as -1, meaning outside the alphabet, and the loop below then gives the 64
  // characters their values 0 to 63.
  memset(value, -1, sizeof value);
  for (int i = 0; i < 64; i++)
    value[(uint8_t)alphabet[i]] = (int8_t)i;
  std::vector<uint8_t> raw;
  uint32_t group = 0;
  int count = 0;
  for (size_t i = 0; i < size; i++) {
    uint8_t c = text[i];
    if (c == ':')
      break;
    if (c == '\r' || c == '\n' || c == ' ' || c == '\t')
      continue;
    if (value[c] < 0)
      return false;
    group = group << 6 | (uint32_t)value[c];
    // Four characters of six bits make 24 bits, which is three bytes; the group is then emptied
    // for the next four. Characters left over at the end that do not fill a group give no bytes,
    // so a text cut anywhere can still be decoded up to the cut.
    if (++count == 4) {
      raw.push_back((uint8_t)(group >> 16));
      raw.push_back((uint8_t)(group >> 8));
      raw.push_back((uint8_t)group);
      group = 0;
      count = 0;
    }
  }
  out.clear();
  out.reserve(raw.size());
  uint8_t last = 0;
  for (size_t i = 0; i < raw.size(); i++) {
    if (raw[i] != 0x90) {
      last = raw[i];
      // The count includes the byte already written: 41 90 04 puts out 41 once here and three more
      // times below, four in all. A 0x90 as the very last byte has no count and is dropped.
      out.push_back(last);
    } else if (i + 1 < raw.size()) {
      uint8_t n = raw[++i];
      if (n == 0) {
        // The literal 0x90 becomes the byte that a following run repeats, so 90 00 90 03 gives
        // three bytes of 0x90.
        last = 0x90;
        out.push_back(last);
      } else {
        // Tested before the insertion, so that a run cannot push the output over the limit first.
        if (out.size() + n > HC_MAX_DECODED)
          return false;
        out.insert(out.end(), (size_t)n - 1, last);
      }
    }
    if (out.size() > HC_MAX_DECODED)
      return false;
  }
  return true;
}

// Where the encoded text of a BinHex file begins (after the colon that
// follows the word "BinHex" in its first 255 bytes); 0 when it is none.
size_t binhexstart(const uint8_t *data, size_t size) {
  size_t limit = size < 255 ? size : 255;
  for (size_t i = 0; i + 6 <= limit; i++)
    if (strncasecmp((const char *)data + i, "BinHex", 6) == 0) {
      // The word must begin within the first 255 bytes, but its colon may come later; a 0 byte
      // before the colon means that this is no BinHex text. Since the colon follows the word, a
      // real start is never 0, which leaves 0 free to mean none.
      while (i < size && data[i] != ':' && data[i] != 0)
        i++;
      return i < size && data[i] == ':' ? i + 1 : 0;
    }
  return 0;
}

// Whether decoded BinHex data (or its first part) holds a HyperCard stack.
bool binhexstack(const std::vector<uint8_t> &decoded) {
  // The decoded header begins with the length of the file name, then the name and one more byte,
  // so the file type stands at n + 2. With a name of 5 letters it is at 7 and at least 11 bytes
  // are needed.
  size_t n = decoded.empty() ? 0 : decoded[0];
  return decoded.size() >= n + 6 &&
         istype(decoded.data(), decoded.size(), n + 2, "STAK");
}

}  // namespace

// Works on the first part of a file as well as on all of it: the importer passes at most 8192
// bytes. The two tests at fixed offsets come first, and the text is decoded only when they fail.
// They are the same tests by which the read method chooses its unwrapping, so the two places must
// change together.
bool hc_recognise(const uint8_t *data, size_t size) {
  if (size >= 8 && istype(data, size, 4, "STAK"))
    return true;
  if (size >= 128 && data[0] == 0 && istype(data, size, 65, "STAK"))
    return true;
  size_t start = binhexstart(data, size);
  std::vector<uint8_t> decoded;
  return start != 0 && decodebinhex(data + start, size - start, decoded) &&
         binhexstack(decoded);
}

// Replaces byte for byte and so keeps the length. The style runs of a contents record count
// positions in the text and stay right only because of this.
std::string hc_convertlines(const char *text, size_t length) {
  std::string s(text, length);
  for (char &c : s)
    if (c == '\r')
      c = '\n';
  return s;
}

// Besides the line ends, the Mac Roman signs for not equal, less or equal, greater or equal and
// the line continuation are spelled out in ASCII; other bytes pass unchanged. The result can be
// longer than the input, so positions in the original script do not hold in it.
std::string hc_convertscript(const char *text, size_t length) {
  std::string s;
  s.reserve(length);
  for (size_t i = 0; i < length; i++) {
    switch ((uint8_t)text[i]) {
    case '\r':
      s += '\n';
      break;
    case 0xAD:
      s += "<>";
      break;
    case 0xB2:
      s += "<=";
      break;
    case 0xB3:
      s += ">=";
      break;
    case 0xC2:
      s += '\\';
      break;
    default:
      s += text[i];
    }
  }
  return s;
}

uint16_t hc_convertstyle(uint16_t word) {
  // 65535 is what getstyle leaves when it finds no style. It must be caught first: with all its
  // bits set, the tests below would turn on every attribute instead of giving the plain 85.
  if (word == 65535)
    return 85;
  // Only four bits of the word count, and the others are ignored. For example 0x300 first gives
  // 87, then 87 | 0x100, which is 343.
  uint16_t style = 85;
  if (word & 0x100)
    style = 87;
  if (word & 0x200)
    style |= 0x100;
  if (word & 0x400)
    style |= 0x1000;
  if (word & 0x8000)
    style |= 0x4000;
  return style;
}

void DzHcStack::addline(const std::string &line) {
  if (!status.empty())
    status += '\n';
  status += line;
}

// Refuses ids that do not fit a signed 32-bit number and otherwise keeps the largest id seen in
// maxid. A false answer makes the calling block reader fail, and with it the whole read.
bool DzHcStack::noteid(uint32_t id, const char *kind) {
  if (id > 0x7FFFFFFFu) {
    char line[80];
    snprintf(line, sizeof line, "Error: bad %s id %u", kind, id);
    addline(line);
    return false;
  }
  if (id > maxid)
    maxid = id;
  return true;
}

DzHcStack::Result DzHcStack::read(const uint8_t *data, size_t size,
                                  const std::string &filename) {
  // The given name stands for a plain file; a wrapped file replaces it below with the name in its
  // own header. The lists are added to and not emptied first, so one object should read one file.
  name = filename;
  const bool plain = size >= 8 && istype(data, size, 4, "STAK");
  const bool macbinary = size >= 128 && data[0] == 0 &&
                         istype(data, size, 65, "STAK");
  // BinHex text names itself within its first bytes.
  size_t colon = plain || macbinary ? 0 : binhexstart(data, size);
  const bool binhex = colon != 0;
  if (!plain && !macbinary && !binhex)
    return HC_NOT_STACK;
  const uint8_t *fork = data;
  size_t forksize = size;
  std::vector<uint8_t> decoded;
  // The resource fork of a wrapped file, where it has one.
  const uint8_t *rsrc = nullptr;
  size_t rsrcsize = 0;
  if (binhex) {
    if (!decodebinhex(data + colon, size - colon, decoded) ||
        !binhexstack(decoded))
      return HC_NOT_STACK;
    size_t n = decoded[0];
    // The header takes n + 22 bytes: the name and its length byte, the type and other fields, the
    // two fork lengths at n + 12 and n + 16, and a two-byte checksum. This test also keeps the
    // subtraction below from wrapping around.
    if (decoded.size() < n + 22) {
      addline("Error: BinHex header is cut short");
      return HC_FAILED;
    }
    name.assign((const char *)decoded.data() + 1, n);
    uint32_t length = u32(decoded.data(), decoded.size(), n + 12);
    if (length > decoded.size() - (n + 22)) {
      addline("Error: BinHex data fork is cut short");
      return HC_FAILED;
    }
    fork = decoded.data() + n + 22;
    forksize = length;
    // Two checksum bytes follow the data fork, and the resource fork begins after them. The
    // checksums are passed over without being compared.
    size_t at = n + 22 + (size_t)length + 2;
    rsrcsize = u32(decoded.data(), decoded.size(), n + 16);
    // The start is compared with the size before it is subtracted, since the unsigned difference
    // would wrap otherwise. When the fork does not fit, rsrc stays null while rsrcsize keeps its
    // value, which is how the end of this method knows to report a cut fork.
    if (rsrcsize != 0 && at <= decoded.size() &&
        rsrcsize <= decoded.size() - at)
      rsrc = decoded.data() + at;
  } else if (macbinary) {
    size_t n = data[1] < 63 ? data[1] : 63;
    name.assign((const char *)data + 2, n);
    uint32_t length = u32(data, size, 83);
    if (length > size - 128) {
      addline("Error: MacBinary data fork is cut short");
      return HC_FAILED;
    }
    fork = data + 128;
    forksize = length;
    // The data fork is padded to a multiple of 128 bytes: a length of 300 takes 384, so the
    // resource fork begins at 512.
    size_t at = 128 + (((size_t)length + 127) & ~(size_t)127);
    rsrcsize = u32(data, size, 87);
    if (rsrcsize != 0 && at <= size && rsrcsize <= size - at)
      rsrc = data + at;
  }
  if (forksize < 2048 || !istype(fork, forksize, 4, "STAK")) {
    addline("Error: the file is too short to be a stack");
    return HC_FAILED;
  }
  // Limits the memory for decoded pictures to 64 MiB for a file under 1 MiB and to 64 times the
  // fork's size above that. It must be set before the walk, as readbitmap draws on it.
  picturebudget = forksize < (1u << 20) ? (size_t)64 << 20 : forksize * 64;
  wrapped = binhex || macbinary;
  if (!walk(fork, forksize, binhex))
    return HC_FAILED;
  // A resource fork that is cut short or does not parse adds a status line, but the stack itself
  // has been read by now and the result is still HC_DONE.
  if (rsrc != nullptr)
    readresources(rsrc, rsrcsize, true);
  else if (rsrcsize != 0)
    addline("Error: the resource fork is cut short");
  return HC_DONE;
}

// Reads every block up to the tail block. strict: an unknown block fails
// the read (BinHex input, where it means a decoding fault).
bool DzHcStack::walk(const uint8_t *fork, size_t size, bool strict) {
  size_t o = 0;
  char line[96];
  for (;;) {
    // The length test below keeps o from passing the size, so this difference cannot wrap.
    // Reaching the end here means that no tail block came.
    if (size - o < 8) {
      addline("Error: the stack ends without its tail block");
      return false;
    }
    size_t length = u32(fork, size, o);
    uint32_t type = u32(fork, size, o + 4);
    // A type field of FF FF 53 54 makes the block 512 bytes long whatever its length field says.
    // It still counts as an unknown type further down, so the walk steps over it in a plain or
    // MacBinary file and stops in BinHex input.
    if (type == 0xFFFF5354u)
      length = 512;
    // A length under 8 could not hold the block's own header, and a length of 0 would keep the
    // loop in one place for ever.
    if (length < 8 || length > size - o) {
      snprintf(line, sizeof line,
               "Error: section at offset %zu has a bad length %zu", o, length);
      addline(line);
      return false;
    }
    const uint8_t *b = fork + o;
    bool ok = true;
    // The other readers choose their offsets by the format that readstak sets, so the stack block
    // has to be the first one.
    if (o == 0 && !istype(b, length, 4, "STAK")) {
      addline("Error: the stack does not begin with its stack block");
      return false;
    }
    if (istype(b, length, 4, "STAK"))
      ok = readstak(b, length);
    else if (istype(b, length, 4, "CARD"))
      ok = readlayer(b, length, true);
    else if (istype(b, length, 4, "BKGD"))
      ok = readlayer(b, length, false);
    else if (istype(b, length, 4, "BMAP"))
      ok = readbitmap(b, length);
    else if (istype(b, length, 4, "FTBL"))
      readfonts(b, length);
    else if (istype(b, length, 4, "STBL"))
      readstyles(b, length);
    else if (istype(b, length, 4, "LIST")) {
      // Only the place of the list block is noted, because the pages and cards it refers to may
      // come later in the file. If there are several list blocks, the last one counts.
      haslist = true;
      listoffset = o;
      listlength = length;
      pageentrysize = u16(b, length, format == 1 ? 24 : 28);
    } else if (istype(b, length, 4, "PAGE"))
      pages.push_back(Page{u32(b, length, 8), o, length});
    else if (istype(b, length, 4, "TAIL"))
      return makeorder(fork);
    else if (!istype(b, length, 4, "MAST") && !istype(b, length, 4, "FREE") &&
             !istype(b, length, 4, "PRNT") && !istype(b, length, 4, "PRST") &&
             !istype(b, length, 4, "PRFT")) {
      snprintf(line, sizeof line, "Error: unknown section type -> %x", type);
      addline(line);
      if (strict)
        return false;
    }
    if (!ok)
      return false;
    o += length;
  }
}

bool DzHcStack::readstak(const uint8_t *b, size_t n) {
  uint8_t version = u8(b, n, 108);
  // A stack whose last writer left its version unknown (0) tells its
  // layout by its format number (9 and 10 are the newer layout).
  if (version == 0 && u32(b, n, 16) >= 9 && u32(b, n, 16) <= 10)
    version = 2;
  if (version > 2) {
    char line[64];
    snprintf(line, sizeof line, "Error: unknown stack version %d", version);
    addline(line);
    return false;
  }
  // Versions 0 and 1 share the older layout, in which many fields of the later blocks stand four
  // bytes earlier. A stack in that layout gets 512 by 342 cards whatever its size fields hold.
  format = version == 2 ? 2 : 1;
  cardheight = u16(b, n, 440);
  cardwidth = u16(b, n, 442);
  if (format == 1 || cardwidth == 0 || cardheight == 0) {
    cardwidth = 512;
    cardheight = 342;
  }
  if (n > 1536) {
    size_t o = 1536;
    std::string text = cstring(b, n, o);
    script = hc_convertscript(text.data(), text.size());
  }
  return true;
}

bool DzHcStack::readlayer(const uint8_t *b, size_t n, bool card) {
  // The older layout lacks four bytes between the id and the field after it, so offsets past the
  // id are lowered by d: a card's part count is at 40 in the newer layout and at 36 in the older
  // one.
  const size_t d = format == 1 ? 4 : 0;
  DzHcLayer layer;
  layer.id = u32(b, n, 8);
  if (!noteid(layer.id, card ? "card" : "background"))
    return false;
  layer.bitmapid = u32(b, n, 16 - d);
  layer.flags = u8(b, n, 20 - d);
  uint32_t partcount, contentcount;
  size_t o;
  if (card) {
    layer.backgroundid = u32(b, n, 36 - d);
    partcount = u16(b, n, 40 - d);
    contentcount = u16(b, n, 48 - d);
    o = 54 - d;
  } else {
    partcount = u16(b, n, 36 - d);
    contentcount = u16(b, n, 44 - d);
    o = 50 - d;
  }
  // The parts have to be read first, since readparts moves o to where the contents records begin.
  if (!readparts(b, n, o, partcount, layer, card))
    return false;
  readcontents(b, n, o, contentcount, layer, card);
  (card ? cards : backgrounds).push_back(std::move(layer));
  return true;
}

// The part records from o; o is left after the last. A record that does
// not fit its block fails the block: what follows cannot be found.
bool DzHcStack::readparts(const uint8_t *b, size_t n, size_t &o, uint32_t count,
                          DzHcLayer &layer, bool card) {
  char line[96];
  for (uint32_t i = 0; i < count; i++) {
    // The length is rounded down to even. Past the end of the block it reads as 0, so a part count
    // that is too high fails the test below and does not yield empty parts.
    size_t length = u16(b, n, o) & ~(size_t)1;
    if (length < 30 || o + length > n) {
      snprintf(line, sizeof line, "Error: bad part record in %s %u",
               card ? "card" : "background", layer.id);
      addline(line);
      return false;
    }
    size_t end = o + length;
    uint8_t type = u8(b, n, o + 4);
    // The record's length is known to be good here, so an unknown type costs only this one part
    // and the next record can still be found.
    if (type != HC_BUTTON && type != HC_FIELD) {
      snprintf(line, sizeof line,
               card ? "Error: Unknown object type %x"
                    : "Error: bad object type %x",
               u16(b, n, o));
      addline(line);
      o = end;
      continue;
    }
    DzHcPart p;
    p.type = type;
    p.id = u16(b, n, o + 2);
    p.flags = (uint16_t)(u8(b, n, o + 5) << 8 | u8(b, n, o + 14));
    p.top = s16(b, n, o + 6);
    p.left = s16(b, n, o + 8);
    int32_t bottom = s16(b, n, o + 10), right = s16(b, n, o + 12);
    // Both edges belong to the part.
    p.width = (uint16_t)(right >= p.left ? right - p.left + 1 : 0);
    p.height = (uint16_t)(bottom >= p.top ? bottom - p.top + 1 : 0);
    p.style = u8(b, n, o + 15);
    p.titlewidth = u16(b, n, o + 16);
    p.iconid = s16(b, n, o + 18);
    p.textalign = s16(b, n, o + 20);
    p.fontid = u16(b, n, o + 22);
    p.textsize = u16(b, n, o + 24);
    p.textstyle = (uint16_t)(u8(b, n, o + 26) << 8);
    p.lineheight = u16(b, n, o + 28);
    size_t t = o + 30;
    // Name and script are bounded by the end of this record and not of the block, so a missing 0
    // byte cannot draw in the next part.
    p.name = cstring(b, end, t);
    if (t < end)
      t++;  // the byte before the script
    std::string text = cstring(b, end, t);
    p.script = hc_convertscript(text.data(), text.size());
    layer.parts.push_back(std::move(p));
    o = end;
  }
  return true;
}

// The contents records from o, then the name and the script. A record
// past the end of the block ends them, and the name and script are then
// not read.
void DzHcStack::readcontents(const uint8_t *b, size_t n, size_t o,
                             uint32_t count, DzHcLayer &layer, bool card) {
  char line[96];
  for (uint32_t i = 0; i < count; i++) {
    DzHcContents c;
    int16_t id = s16(b, n, o);
    // The sign of the id tells the owner: a negative id names a part of the card, a positive one a
    // part of the background. An id of -3 is therefore kept as part 3 with cardpart set.
    c.cardpart = id < 0;
    c.partid = (uint16_t)(id < 0 ? -(int32_t)id : id);
    c.cardid = card ? layer.id : 0;
    if (format == 1) {
      if (o + 3 > n)
        return;
      size_t t = o + 2;
      std::string text = cstring(b, n, t);
      c.text = hc_convertlines(text.data(), text.size());
      // The record is the two-byte id, the text and its 0 byte, with no padding, hence the text's
      // size plus 3.
      o += text.size() + 3;
    } else {
      size_t length = u16(b, n, o + 2);
      if (o + 4 + length > n) {
        snprintf(line, sizeof line, "Error: contents past the end of %s %u",
                 card ? "card" : "background", layer.id);
        addline(line);
        return;  // the name and script cannot be found either
      }
      size_t start = o + 5, end = o + 4 + length;
      // With the high bit set, the first word holds the byte count of the style runs, itself
      // included. For a length of 20 and a first word of 0x800A, the count is 10, two runs of four
      // bytes stand at o + 6 and o + 10, and the text is the 10 bytes from o + 14. Without that
      // bit, one byte comes before the text.
      if (length > 0 && (b[o + 4] & 0x80)) {
        size_t runbytes = u16(b, n, o + 4) & 0x7FFF;
        if (runbytes < 2 || runbytes > length) {
          snprintf(line, sizeof line, "Error: bad style runs in %s %u",
                   card ? "card" : "background", layer.id);
          addline(line);
          runbytes = length;
        }
        for (size_t r = o + 6; r + 4 <= o + 4 + runbytes; r += 4)
          c.runs.emplace_back(u16(b, n, r), u16(b, n, r + 2));
        start = o + 4 + runbytes;
      }
      // A record of length 0 lacks even the byte before the text, so the start is brought back to
      // the end and the text is empty.
      if (start > end)
        start = end;
      c.text = hc_convertlines((const char *)b + start, end - start);
      // A run that begins past the text is only reported, once per record, and stays in the list;
      // whoever uses the runs has to allow for it.
      for (const auto &run : c.runs)
        if (run.first > c.text.size()) {
          snprintf(line, sizeof line,
                   "Error: style run past the end of its text in %s %u",
                   card ? "card" : "background", layer.id);
          addline(line);
          break;
        }
      // Records are padded to an even length: one of length 7 takes 4 + 8 bytes.
      o += 4 + ((length + 1) & ~(size_t)1);
    }
    layer.contents.push_back(std::move(c));
  }
  if (o < n) {
    layer.name = cstring(b, n, o);
    std::string text = cstring(b, n, o);
    layer.script = hc_convertscript(text.data(), text.size());
  }
}

bool DzHcStack::readbitmap(const uint8_t *b, size_t n) {
  const size_t d = format == 1 ? 4 : 0;
  DzHcBitmap bm;
  bm.id = u32(b, n, 8);
  if (!noteid(bm.id, "picture"))
    return false;
  char line[128];
  // Both rects: left rounded down to a multiple of 32, the width up.
  int32_t rects[2][4];
  for (int r = 0; r < 2; r++) {
    size_t at = (r == 0 ? 32 : 40) - d;
    int32_t top = s16(b, n, at), left = s16(b, n, at + 2);
    int32_t bottom = s16(b, n, at + 4), right = s16(b, n, at + 6);
    // Clearing the low five bits rounds down for negative values too, so -5 becomes -32. The width
    // is measured from the rounded edge: left 40 and right 70 give left 32 and width 64. Each row
    // is thus a whole number of 32-bit units.
    left &= ~31;
    int32_t width = right > left ? (right - left + 31) & ~31 : 0;
    int32_t height = bottom > top ? bottom - top : 0;
    if (width > HC_MAX_PICTURE || height > HC_MAX_PICTURE) {
      snprintf(line, sizeof line,
               "Error: picture %u is too large (%d by %d pixels), left out",
               bm.id, width, height);
      addline(line);
      return true;
    }
    rects[r][0] = left;
    rects[r][1] = top;
    rects[r][2] = width;
    rects[r][3] = height;
  }
  bm.maskleft = (int16_t)rects[0][0];
  bm.masktop = (int16_t)rects[0][1];
  bm.maskwidth = (uint16_t)rects[0][2];
  bm.maskheight = (uint16_t)rects[0][3];
  bm.left = (int16_t)rects[1][0];
  bm.top = (int16_t)rects[1][1];
  bm.width = (uint16_t)rects[1][2];
  bm.height = (uint16_t)rects[1][3];
  size_t start = 64 - d;
  size_t masklength = u32(b, n, 56 - d);
  size_t picturelength = u32(b, n, 60 - d);
  // The mask comes first, so its length must be right for the picture's start to be found, and a
  // bad one fails the read. A picture length that is too great is merely cut to the bytes that
  // remain.
  if (start > n || masklength > n - start) {
    snprintf(line, sizeof line, "Error: picture %u is cut short", bm.id);
    addline(line);
    return false;
  }
  size_t picturestart = start + masklength;
  if (picturelength > n - picturestart)
    picturelength = n - picturestart;
  // The decoded bits of all pictures stay within what the file justifies.
  size_t need = (size_t)bm.maskwidth / 8 * bm.maskheight +
                (size_t)bm.width / 8 * bm.height;
  // The need is in bytes at one bit per pixel, 64 * 342 = 21888 for a picture of 512 by 342. It is
  // tested before anything is decoded, because a few packed bytes can stand for a large area. A
  // picture left out for this does not lower the budget, so smaller ones after it may still fit.
  if (need > picturebudget) {
    snprintf(line, sizeof line,
             "Error: picture %u is past the size left for pictures, left out",
             bm.id);
    addline(line);
    return true;
  }
  picturebudget -= need;
  if (masklength != 0 && bm.maskwidth != 0 && bm.maskheight != 0) {
    bm.hasmask = true;
    hc_decodebitmap(b + start, masklength, bm.maskwidth, bm.maskheight, bm.mask,
                    status);
  }
  if (bm.width != 0 && bm.height != 0) {
    bm.haspicture = true;
    hc_decodebitmap(b + picturestart, picturelength, bm.width, bm.height,
                    bm.picture, status);
  }
  bitmaps.push_back(std::move(bm));
  return true;
}

void DzHcStack::readfonts(const uint8_t *b, size_t n) {
  uint32_t count = u16(b, n, 18);
  size_t o = 24;
  for (uint32_t i = 0; i < count && o + 2 < n; i++) {
    uint16_t id = u16(b, n, o);
    o += 2;
    std::string fname = cstring(b, n, o);
    // Each entry begins at an even offset: a six-letter name starting at 26 ends with its 0 byte
    // at 32, and the next entry is at 34.
    o += o & 1;
    fonts.emplace_back(id, fname);
  }
}

void DzHcStack::readstyles(const uint8_t *b, size_t n) {
  uint32_t count = u16(b, n, 18);
  // The entries are 24 bytes each and begin at 24. Only those that lie wholly in the block are
  // taken, whatever the count says.
  for (uint32_t i = 0; i < count && 24 + (size_t)(i + 1) * 24 <= n; i++) {
    size_t e = 24 + (size_t)i * 24;
    DzHcStyle s;
    s.number = u16(b, n, e + 2);
    s.fontid = u16(b, n, e + 12);
    s.style = u16(b, n, e + 14);
    s.size = u16(b, n, e + 16);
    styles.push_back(s);
  }
}

// The card order: the page blocks in the order the list block names them,
// or in file order when the list is damaged (a page it names is missing
// or named twice); each page's entries up to one with card id 0. A list
// whose entries cannot be read leaves the cards in the order read.
bool DzHcStack::makeorder(const uint8_t *fork) {
  if (pages.empty())
    return true;
  // A page entry needs at least five bytes, four for the card id and one for its flags. A size of
  // 0 would also keep the entry loop below from moving on.
  if (!haslist || pageentrysize < 5) {
    char line[96];
    snprintf(line, sizeof line,
             "Error: bad card reference size %u, cards taken in file order",
             pageentrysize);
    addline(line);
    return true;
  }
  std::vector<const Page *> listed;
  const uint8_t *l = fork + listoffset;
  size_t count = u32(l, listlength, format == 1 ? 12 : 16);
  // The tests run from left to right, so the subtraction is reached only when the list has its
  // first 48 bytes. The six-byte page entries follow there, and the count may not exceed what
  // fits.
  bool damaged = count == 0 || listlength < 48 || count > (listlength - 48) / 6;
  std::multimap<uint32_t, const Page *> byid;
  for (const Page &p : pages)
    byid.emplace(p.id, &p);
  for (size_t i = 0; !damaged && i < count; i++) {
    auto found = byid.find(u32(l, listlength, 48 + i * 6));
    if (found == byid.end())
      damaged = true;  // a page missing, or named twice
    else {
      listed.push_back(found->second);
      // Taking the page out of the map once it is used makes a second naming of it fail to be
      // found, which marks the list as damaged. It is a multimap so that two page blocks with the
      // same id can each be named once.
      byid.erase(found);
    }
  }
  if (damaged) {
    addline("Error: damaged card list, cards taken in file order");
    listed.clear();
    for (const Page &p : pages)
      listed.push_back(&p);
  }
  cardorder = true;
  for (const Page *p : listed) {
    const uint8_t *b = fork + p->offset;
    for (size_t e = 24; e + pageentrysize <= p->length; e += pageentrysize) {
      uint32_t id = u32(b, p->length, e);
      if (id == 0)
        break;
      order.push_back(DzHcCardRef{id, (u8(b, p->length, e + 4) & 0x10) != 0});
    }
  }
  completeorder();
  return true;
}

// Every card of the file once in the order: entries naming a card already
// listed, or none of the file, are dropped, and the cards the order leaves
// out follow the listed ones in the order read, with a status line.
void DzHcStack::completeorder() {
  // A multiset lets cards that share an id each keep a place. With cards 10, 20 and 30 in the file
  // and the entries 20, 99, 20, 10, the order becomes 20, 10 and then 30.
  std::multiset<uint32_t> unlisted;
  for (const DzHcLayer &c : cards)
    unlisted.insert(c.id);
  std::vector<DzHcCardRef> kept;
  for (const DzHcCardRef &ref : order) {
    auto found = unlisted.find(ref.id);
    if (found == unlisted.end())
      continue;
    kept.push_back(ref);
    unlisted.erase(found);
  }
  if (!unlisted.empty()) {
    char line[96];
    snprintf(line, sizeof line,
             "Error: the card list leaves out %zu card(s), added after it in "
             "file order",
             unlisted.size());
    addline(line);
    for (const DzHcLayer &c : cards) {
      auto found = unlisted.find(c.id);
      if (found == unlisted.end())
        continue;
      kept.push_back(DzHcCardRef{c.id, false});
      unlisted.erase(found);
    }
  }
  order = std::move(kept);
}

std::string DzHcStack::fontname(uint16_t fontid) const {
  for (const auto &f : fonts)
    if (f.first == fontid)
      return f.second;
  return std::string();
}

// Answers an empty font and 65535 for both numbers when the style number is unknown. A style whose
// font is 65535 or is not in the font table leaves the font empty but still gives its size and
// style.
void DzHcStack::getstyle(uint16_t number, std::string &font, uint16_t &size,
                         uint16_t &style) const {
  font.clear();
  size = 65535;
  style = 65535;
  // The indexes are built on first use and hold pointers into the styles and fonts lists, so those
  // lists must not change after the first call. Since emplace keeps the first entry of a number,
  // the font found is the same as fontname would give.
  if (styleindex.empty())
    for (const DzHcStyle &s : styles)
      styleindex.emplace(s.number, &s);  // the first of each number
  auto found = styleindex.find(number);
  if (found == styleindex.end())
    return;
  const DzHcStyle &s = *found->second;
  if (s.fontid != 65535) {
    if (fontindex.empty())
      for (const auto &f : fonts)
        fontindex.emplace(f.first, &f.second);
    auto f = fontindex.find(s.fontid);
    if (f != fontindex.end())
      font = *f->second;
  }
  size = s.size;
  style = s.style;
}

// Serves both the fork inside a wrapped file and, called by hc_importstack, the one beside a plain
// file. The report flag governs only the lines about resources that are not converted; a fork that
// does not parse is reported either way.
void DzHcStack::readresources(const uint8_t *bytes, size_t size, bool report) {
  DzResourceFork fork;
  if (!fork.parse((const char *)bytes, size)) {
    addline("Error: the resource fork does not read");
    return;
  }
  // Icons on a grid of 32 and cursors on a grid of 16, rows 512 wide.
  int16_t iconx = 0, icony = 0, cursorx = 0, cursory = 0;
  char line[320];
  for (const DzResource &r : fork.resources) {
    const uint8_t *d = (const uint8_t *)r.data.data();
    bool icon = memcmp(r.type, "ICON", 4) == 0 && r.data.size() >= 128;
    bool cursor = memcmp(r.type, "CURS", 4) == 0 && r.data.size() >= 68;
    // The readsound method stores the sound itself. When it answers false, the resource falls
    // through to the test below and is treated like any other that is not converted.
    bool sound = memcmp(r.type, "snd ", 4) == 0 && readsound(r);
    if (sound)
      continue;
    if (!icon && !cursor) {
      if (report) {
        snprintf(line, sizeof line, "Not converting %4.4s id %5d \"%s\"",
                 r.type, r.id, r.name.c_str());
        addline(line);
      }
      continue;
    }
    DzHcResourceImage image;
    image.id = r.id;
    image.name = r.name;
    const uint16_t side = icon ? 32 : 16;
    const size_t row = side / 8;
    image.picture.width = image.mask.width = side;
    image.picture.height = image.mask.height = side;
    // An icon is 32 rows of 4 bytes, 128 in all, and its mask gets a size but no bits. A cursor is
    // 16 rows of 2 bytes, so 32 bytes of picture, 32 of mask and then the hot spot, vertical
    // before horizontal, which makes the 68 bytes asked for above.
    image.picture.bits.assign(d, d + row * side);
    if (icon) {
      image.left = iconx;
      image.top = icony;
      // Sixteen icons fill a row, so the seventeenth is placed at 0, 32. Cursors have their own
      // positions, 32 to a row.
      iconx = (int16_t)(iconx + 32);
      if (iconx >= 512) {
        iconx = 0;
        icony = (int16_t)(icony + 32);
      }
      icons.push_back(std::move(image));
    } else {
      image.mask.bits.assign(d + 32, d + 64);
      image.yhot = (int16_t)u16(d, r.data.size(), 64);
      image.xhot = (int16_t)u16(d, r.data.size(), 66);
      image.left = cursorx;
      image.top = cursory;
      cursorx = (int16_t)(cursorx + 16);
      if (cursorx >= 512) {
        cursorx = 0;
        cursory = (int16_t)(cursory + 16);
      }
      cursors.push_back(std::move(image));
    }
  }
}

// A sampled sound ("snd " of format 1 or 2) whose samples are 8-bit
// offset binary: kept with its rate taken back to the base note 60. False
// for any other sound.
bool DzHcStack::readsound(const DzResource &r) {
  const uint8_t *d = (const uint8_t *)r.data.data();
  const size_t n = r.data.size();
  uint16_t kind = u16(d, n, 0);
  // The offset of the sound header is taken from the first sound command, which stands at a
  // different place in each format. Any other format gets n, which leaves no room for a header and
  // so fails the next test.
  size_t header = kind == 1 ? u32(d, n, 16) : kind == 2 ? u32(d, n, 10) : n;
  if (header > n || n - header < 22 || u8(d, n, header + 20) != 0)
    return false;
  size_t count = u32(d, n, header + 4);
  if (count > n - header - 22)
    return false;
  // The rate is a fixed-point number with 16 bits on each side of the point; only the whole part
  // is used.
  double rate = u16(d, n, header + 8);
  int note = (int8_t)u8(d, n, header + 21);
  // The factor is the twelfth root of two, one semitone. A sound with base note 72 is an octave
  // above 60, so its rate is halved.
  rate /= pow(1.05946309434, note - 60);
  DzHcSound sound;
  sound.id = r.id;
  sound.name = r.name;
  // The limits keep the conversion to 16 bits in range, and a rate of 0 in the file becomes 1.
  sound.rate = (uint16_t)(rate >= 65535 ? 65535 : rate < 1 ? 1 : rate);
  sound.samples.resize(count);
  // Taking away 128 turns the samples into signed ones: 128, which is silence, becomes 0, while 0
  // becomes -128 and 255 becomes 127.
  for (size_t i = 0; i < count; i++)
    sound.samples[i] = (char)(uint8_t)(d[header + 22 + i] - 128);
  sounds.push_back(std::move(sound));
  return true;
}
