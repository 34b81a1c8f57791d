// Fuzz target of the text rule, the one place where the system's text
// (UTF-8, or anything at all) becomes engine text and back: conversion in
// place never grows the text, takes valid UTF-8 as Mac OS Roman and
// anything else byte for byte, and every engine text survives the way out
// and back in; the character count of a reader that scans in pieces
// agrees with one scan of the whole.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/macroman.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::string in((const char *)data, size);

  std::string text = in;
  sys_textfromsystem(text);
  if (text.size() > in.size())
    abort();
  if (sys_isutf8(in.data(), in.size()) ? text != sys_utf8tomacroman(in)
                                       : text != in)
    abort();

  // Engine text out and back in is the same text.
  std::string back = sys_texttosystem(in);
  if (!sys_isutf8(back.data(), back.size()))
    abort();
  sys_textfromsystem(back);
  if (back != in)
    abort();

  // Scanning in pieces of the sizes the first bytes give counts what one
  // scan counts.
  size_t whole = 0, pending = 0;
  size_t scanned = sys_utf8scan(in.data(), in.size(), whole, pending);
  if (scanned > in.size() || (pending != 0) != (scanned < in.size()))
    abort();
  size_t chars = 0, at = 0, end = 0, k = 0;
  while (end < in.size()) {
    size_t step = 1 + (size > 0 ? data[k++ % size] % 7 : 0);
    end = end + step < in.size() ? end + step : in.size();
    at += sys_utf8scan(in.data() + at, end - at, chars, pending);
  }
  if (chars != whole || at != scanned)
    abort();
  return 0;
}
