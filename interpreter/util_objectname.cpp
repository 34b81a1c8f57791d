#include "interpreter/util_objectname.h"

#include <cctype>
#include <cstring>

#include "interpreter/keywords.h"

#include "objects/controlkinds.h"
#include "objects/stack.h"

namespace {

// ASCII case-insensitive comparison through the C locale's tolower.
bool sameletters(const char *a, const char *b, size_t n) {
  for (size_t i = 0; i < n; i++)
    if (tolower((unsigned char)a[i]) != tolower((unsigned char)b[i]))
      return false;
  return true;
}

}  // namespace

const char *util_object_type_word(uint16_t type) {
  switch (type) {
  case CT_STACK:
    return "stack";
  case CT_BACKGROUND:
    return "background";
  case CT_CARD:
    return "card";
  default:  // a control or clip kind names itself in its row
    return controlkinds_word(type);
  }
}

bool util_match_object_name(DzSlice name, uint16_t type, DzSlice objname) {
  if (name.empty() || objname.empty())
    return false;
  if (name.len == objname.len && sameletters(name.ptr, objname.ptr, name.len))
    return true;
  const char *quote = (const char *)memchr(name.ptr, '"', name.len);
  if (!quote)
    return false;
  size_t start = (size_t)(quote - name.ptr) + 1;
  // The name and its closing quote must fit in the slice.
  if (start + objname.len >= name.len || name.ptr[start + objname.len] != '"')
    return false;
  if (!sameletters(name.ptr + start, objname.ptr, objname.len))
    return false;
  const char *word = util_object_type_word(type);
  size_t wordlen = strlen(word);
  return wordlen <= name.len && sameletters(name.ptr, word, wordlen);
}
