#include "interpreter/util_encodings.h"

#include <cstdint>
#include <string>

#include "interpreter/textcodecs.h"
#include "interpreter/util.h"
#include "interpreter/valueholder.h"

namespace {

// Replaces the holder's text by s.
void settext(DzValueHolder &ep, const std::string &s) {
  ep.copystring(s.data(), (uint32_t)s.size());
}

// The holder's text, a number formatted first.
DzSlice holdertext(DzValueHolder &ep) {
  if (ep.state == VS_NUMBER)
    ep.numbertostring();
  return ep.text;
}

}  // namespace

// Both write straight into the buffer that becomes the holder's.
void util_base64_encode(DzValueHolder &ep) {
  DzSlice s = holdertext(ep);
  size_t n = util_base64_size(s.len);
  if (n > UINT32_MAX) {
    ep.setempty();  // beyond what a text can hold
    return;
  }
  char *out = util_newtext(n, false);
  util_base64_encode_to(out, s);
  ep.takebuffer(out, (uint32_t)n, (uint32_t)n);
}

void util_base64_decode(DzValueHolder &ep) {
  DzSlice s = holdertext(ep);
  size_t cap = (size_t)s.len / 4 * 3 + 3;
  char *out = util_newtext(cap, false);
  size_t n = util_base64_decode_to(out, s);
  ep.takebuffer(out, (uint32_t)cap, (uint32_t)n);
}
void util_url_encode(DzValueHolder &ep) {
  settext(ep, util_url_encode(holdertext(ep)));
}
void util_url_decode(DzValueHolder &ep) {
  settext(ep, util_url_decode(holdertext(ep)));
}
