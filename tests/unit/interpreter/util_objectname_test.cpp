/*
 * Checks which expressions name an object of a given type and name, and which word belongs to a
 * type number. Both tables rest on the same numbers, such as 47 for button and 56 for field.
 */
#include "interpreter/util_objectname.h"

#include <gtest/gtest.h>

#include <string>

TEST(UtilGeometryNames, MatchObjectName) {
  struct Case {
    const char *expr;
    uint16_t type;
    const char *name;
    bool match;
  };
  // A bare name matches for either type tried; with a type word, the word must fit the number and
  // the name must be quoted on both sides. Case does not matter.
  const Case cases[] = {
      {"button \"OK\"", 47, "OK", true},
      {"BUTTON \"ok\"", 47, "OK", true},
      {"field \"OK\"", 47, "OK", false},
      {"field \"OK\"", 56, "OK", true},
      {"OK", 47, "OK", true},
      {"ok", 56, "OK", true},
      {"button \"OKAY\"", 47, "OK",
       false},  // no closing quote right after the name
      {"button \"OK", 47, "OK", false},  // closing quote missing
      {"button \"", 47, "OK", false},
      {"btn \"OK\"", 47, "OK", false},
      {"anything \"OK\"", 44, "OK", true},  // the empty type word
      {"\"OK\"", 47, "OK", false},
      {"", 47, "OK", false},
      {"OK", 47, "", false},
      {"colorpalette \"p\"", 55, "p", true},
      {"eps \"e\" tail", 53, "e", true},  // nothing after the quote is checked
  };
  for (const Case &c : cases)
    EXPECT_EQ(util_match_object_name(DzSlice::fromcstr(c.expr), c.type,
                                     DzSlice::fromcstr(c.name)),
              c.match)
        << c.expr << " / " << c.name;
  // Types without a word give "", not null, which EXPECT_STREQ would reject.
  EXPECT_STREQ(util_object_type_word(39), "stack");
  EXPECT_STREQ(util_object_type_word(56), "field");
  EXPECT_STREQ(util_object_type_word(48), "");
  EXPECT_STREQ(util_object_type_word(57), "");
  EXPECT_STREQ(util_object_type_word(0), "");
}
