/*
 * Checks the registry that ties a control's type, file tag, words and maker together in one row.
 * The first tests fill a DzControlKinds of their own, so nothing they add reaches the engine. The
 * later ones read the shared Dzcontrolkinds, which the tests' main fills through engine_register()
 * before any test runs. They ask it for capabilities, lists, command words and template objects,
 * and each frees the templates it caused to be made before it ends.
 */
#include <gtest/gtest.h>

#include "commands/imagecommands.h"
#include "commands/messages.h"
#include "interpreter/keywords.h"
#include "objects/controlkinds.h"
#include "objects/group.h"
#include "objects/stacktags.h"

namespace {

// Both makers do the same work; what counts is that they are two functions with different
// addresses, since a row with another maker is not the same row.
DzObject *makegroup() { return new DzGroup; }
DzObject *makeother() { return new DzGroup; }

// Builds a row with just the fields that identify a kind. The other fields keep their defaults,
// and a test that needs one sets it afterwards.
DzControlKind row(uint16_t type, uint8_t tag, const char *word,
                  const char *plural) {
  DzControlKind k;
  k.type = type;
  k.tag = tag;
  k.word = word;
  k.plural = plural;
  k.make = makegroup;
  return k;
}

// A type or a tag taken twice is refused, and the registry keeps the first
// row; the same row again is accepted and changes nothing.
TEST(ControlKinds, RefusesATypeOrTagTakenTwice) {
  DzControlKinds kinds;
  ASSERT_TRUE(kinds.add(row(CT_GROUP, TAG_GROUP, "group", "groups")));
  EXPECT_TRUE(kinds.add(row(CT_GROUP, TAG_GROUP, "group", "groups")));
  EXPECT_EQ(kinds.size(), 1u);

  // Each row breaks one rule and is otherwise acceptable. "type taken", for example, pairs the
  // used CT_GROUP with a free tag, so a refusal can only come from the type.
  struct Case {
    const char *what;
    DzControlKind k;
  } refused[] = {
      {"type taken", row(CT_GROUP, TAG_BUTTON, "group", "groups")},
      {"tag taken", row(CT_BUTTON, TAG_GROUP, "button", "buttons")},
      {"type 0", row(0, TAG_FIELD, "nothing", nullptr)},
      {"tag past the last", row(CT_FIELD, TAG_LAST + 1, "field", "fields")},
      {"no word", row(CT_FIELD, TAG_FIELD, nullptr, nullptr)},
  };
  DzControlKind nomaker = row(CT_IMAGE, TAG_IMAGE, "image", "images");
  nomaker.make = nullptr;
  // Type, tag and words all equal the stored row, so this one is refused for its maker alone.
  DzControlKind othermaker = row(CT_GROUP, TAG_GROUP, "group", "groups");
  othermaker.make = makeother;
  for (const Case &c : refused)
    EXPECT_FALSE(kinds.add(c.k)) << c.what;
  EXPECT_FALSE(kinds.add(nomaker));
  EXPECT_FALSE(kinds.add(othermaker));
  EXPECT_EQ(kinds.size(), 1u);
  // The size alone would not show a row replaced in place; the maker does.
  EXPECT_EQ(kinds.bytag(TAG_GROUP)->make, makegroup);
}

TEST(ControlKinds, FindsARowByTypeTagWordAndTemplate) {
  DzControlKinds kinds;
  DzControlKind g = row(CT_GROUP, TAG_GROUP, "group", "groups");
  g.templateword = F_TEMPLATEGROUP;
  ASSERT_TRUE(kinds.add(g));
  ASSERT_TRUE(kinds.add(row(CT_BUTTON, TAG_BUTTON, "button", "buttons")));
  ASSERT_TRUE(
      kinds.add(row(CT_AUDIO_CLIP, TAG_AUDIO_CLIP, "audioClip", "audioClips")));

  EXPECT_EQ(kinds.bytype(CT_BUTTON)->tag, TAG_BUTTON);
  EXPECT_EQ(kinds.bytag(TAG_GROUP)->type, CT_GROUP);
  // Words match without regard to case, in the singular or the plural.
  EXPECT_EQ(kinds.byword(DzSlice::fromcstr("Buttons"))->type, CT_BUTTON);
  EXPECT_EQ(kinds.byword(DzSlice::fromcstr("AUDIOCLIP"))->type, CT_AUDIO_CLIP);
  EXPECT_EQ(kinds.bytemplateword(F_TEMPLATEGROUP)->type, CT_GROUP);

  // What no kind has finds nothing.
  EXPECT_EQ(kinds.bytype(CT_FIELD), nullptr);
  // Numbers far outside the known types and tags must give null as well, not read past a table.
  EXPECT_EQ(kinds.bytype(9999), nullptr);
  EXPECT_EQ(kinds.bytag(TAG_FIELD), nullptr);
  EXPECT_EQ(kinds.bytag(255), nullptr);
  // Only whole words match: neither a longer word nor a mere beginning of one finds the button.
  EXPECT_EQ(kinds.byword(DzSlice::fromcstr("button1")), nullptr);
  EXPECT_EQ(kinds.byword(DzSlice::fromcstr("butto")), nullptr);
  // The button and clip rows were given no template word, and asking for 0 must not find them.
  EXPECT_EQ(kinds.bytemplateword(0), nullptr);
}

// The engine's own registry holds the group, registered by the core, with
// its template made on first use.
TEST(ControlKinds, TheEngineRegistryHoldsTheGroup) {
  const DzControlKind *g = Dzcontrolkinds.bytag(TAG_GROUP);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->type, CT_GROUP);
  EXPECT_STREQ(g->deletemessage, "deleteGroup");
  EXPECT_TRUE(controlkinds_has(CT_GROUP, KC_CONTAINER));
  EXPECT_FALSE(controlkinds_has(CT_GROUP, KC_HAS_TEXT));
  DzObject *t = controlkinds_template(CT_GROUP);
  ASSERT_NE(t, nullptr);
  // A second request gives the same object, so whoever asks shares one template; t must not be
  // used once the templates are freed below.
  EXPECT_EQ(t, controlkinds_template(CT_GROUP));
  EXPECT_EQ(t, group_template());
  EXPECT_EQ(controlkinds_template_byword(F_TEMPLATEGROUP), t);
  controlkinds_freetemplates(Dzkindtemplates);
}

// Each capability the core asks of an object is carried by a registered
// kind, whose objects answer it; objects of kinds without it, and none, do
// not.
TEST(ControlKinds, ObjectsAnswerTheCapabilitiesTheCoreAsks) {
  const uint32_t asked[] = {
      KC_RADIO_CHOICE,    KC_ACCENT_HILITE,      KC_BORDER_ON_PARENT,
      KC_GROUP_SCROLLBAR, KC_PAINT_TEXT,         KC_COLOR_PALETTE,
      KC_FRAME_TIMER,     KC_OWNS_MENUS,         KC_SHOWS_TOOL,
      KC_ID_IN_GROUPS,    KC_BACKGROUND_NUMBERS, KC_SOUND_SETTINGS,
      KC_MENU_ITEMS};
  // The group stands for a kind that has none of the capabilities listed.
  DzObject *group = controlkinds_template(CT_GROUP);
  for (uint32_t cap : asked) {
    const DzControlKind *with = nullptr;
    // Stops at the first kind whose caps include the bit; one carrier is enough for the check.
    for (size_t i = 0; i < Dzcontrolkinds.size() && with == nullptr; i++)
      if (Dzcontrolkinds.at(i).caps & cap)
        with = &Dzcontrolkinds.at(i);
    // Must be an assertion that ends the test, as the next lines read through the pointer.
    ASSERT_NE(with, nullptr) << "no kind has capability " << cap;
    EXPECT_TRUE(controlkinds_can(controlkinds_template(with->type), cap))
        << with->word;
    EXPECT_FALSE(controlkinds_can(group, cap)) << cap;
    EXPECT_FALSE(controlkinds_can(nullptr, cap)) << cap;
  }
  controlkinds_freetemplates(Dzkindtemplates);
}

// The clip kinds are told apart by their rows' lists; the sound settings'
// template and the group's scrollbar by a capability; a kind's command
// words (export formats, start targets) join their tables from its row.
TEST(ControlKinds, TheCoreFindsClipsTemplatesAndCommandWordsByRow) {
  // The type is 32 bits wide here so that -1 and 70000 can be passed whole. Cut to a row's 16
  // bits, 70000 would turn into 4464 and could pass for another type.
  struct {
    int32_t type;
    bool clip;
  } kinds[] = {{CT_AUDIO_CLIP, true}, {CT_VIDEO_CLIP, true}, {CT_BUTTON, false},
               {CT_GROUP, false},     {CT_STACK, false},     {-1, false},
               {70000, false}};
  for (const auto &k : kinds)
    EXPECT_EQ(controlkinds_isclip(k.type), k.clip) << k.type;
  EXPECT_EQ(controlkinds_list(CT_AUDIO_CLIP), RL_AUDIO_CLIPS);
  EXPECT_EQ(controlkinds_list(CT_VIDEO_CLIP), RL_VIDEO_CLIPS);
  EXPECT_EQ(controlkinds_list(CT_FIELD), RL_CONTROLS);

  // Compares pointers: a search by capability must reach the very template that a search by type
  // gives.
  EXPECT_EQ(controlkinds_template_bycap(KC_SOUND_SETTINGS),
            controlkinds_template(CT_AUDIO_CLIP));
  EXPECT_EQ(controlkinds_template_bycap(KC_GROUP_SCROLLBAR),
            controlkinds_template(CT_SCROLLBAR));

  // The long and the short word of a clip kind lead to one code. "eps" is looked up in the same
  // table, so words from rows and others stand side by side.
  struct {
    DzKeywordTable table;
    const char *word;
    uint16_t code;
  } words[] = {{ST_EXPORT, "audioclip", IF_AUDIO_CLIP},
               {ST_EXPORT, "ac", IF_AUDIO_CLIP},
               {ST_EXPORT, "videoclip", IF_MOVIE},
               {ST_EXPORT, "vc", IF_MOVIE},
               {ST_EXPORT, "eps", IF_EPS},
               {ST_START, "player", SF_PLAYER}};
  for (const auto &w : words) {
    const DzKeywordEntry *e = scr_findkeyword(w.table, w.word);
    ASSERT_NE(e, nullptr) << w.word;
    EXPECT_EQ(e->code, w.code) << w.word;
  }
  controlkinds_freetemplates(Dzkindtemplates);
}

}  // namespace
