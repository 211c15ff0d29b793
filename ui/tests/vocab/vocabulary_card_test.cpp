// The archive dictionary card drawn from a state, read through the
// Simulator: its rows and groups, the add part, the rename row, the labels
// and the dot colours.
#include "gui/vocab/vocabulary_card.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/app/app.hpp"
#include "gui/app/messages/panels.hpp"
#include "gui/kit/rows.hpp"
#include "i18n/locale.hpp"
#include "i18n/relation_kinds.hpp"
#include "model/kind_labels.hpp"
#include "query/registry_vault.hpp"
#include "support/driver.hpp"
#include "tk/render.hpp"
#include "tk/testing.hpp"

namespace corvane::ui {
namespace {

// Launches a window on a small registry vault, then puts the dictionary and the term counts
// straight into its workspace, so the expected rows follow from the values in SetUp and not from
// notes on disk. Many terms differ in case only ("Fair", "fair", "FAIR"), since telling them apart
// is what the grouping tests are about. Tests change editor() and then draw the card, or call
// rebuild() on one already drawn.
struct VocabularyCardFixture : ::testing::Test {
  testing::Driver d{testing::registry_vault(1)};
  void SetUp() override {
    d.start();
    ASSERT_TRUE(d.app().vault_open());
    ws().vocabulary = Vocabulary{{{"Fair"}, {"fair"}}, {}, {{"Lodger", RelationPlacement::Above}}, {{"Wills"}}};
    ws().term_index.custom_event_types = {"FAIR", "Fair", "Wake"};
    ws().term_index.custom_event_counts = {{"FAIR", 1}, {"Fair", 4}, {"Wake", 2}};
    ws().term_index.relation_kinds = {"Lodger", "Tenant", "Witness", "witness"};
    ws().term_index.relation_kind_counts = {{"Lodger", 1}, {"Tenant", 3}, {"Witness", 5}, {"witness", 2}};
    ws().term_index.source_category_counts = {{"zeta", 1}, {"Zeta", 1}, {"\xC3\x89tat", 1}, {"Wills", 2}};
  }
  VaultWorkspace& ws() { return *d.app().workspace(); }
  VocabularyEditorState& editor() { return d.app().vocabulary_editor; }
  // The card alone: what its controls send stays in the Simulator.
  tk::testing::Simulator card() {
    // The function given here reads the state afresh whenever the view is built, so a test can
    // change the editor and call rebuild(). It holds `this`, so the simulator must not outlive the
    // fixture.
    return tk::testing::Simulator([this] { return vocabulary_editor_view(d.app()); }, {900, 3000});
  }
  // Keeps the order of the rows, so the comparisons check sorting as well as membership.
  static std::vector<std::string> names(const std::vector<VocabRow>& rows) {
    std::vector<std::string> out;
    for (const VocabRow& r : rows) out.push_back(r.label);
    return out;
  }
};

TEST(VocabLabel, TheFirstCharacterTakesItsFullUpperCase) {
  // The bytes C3 A9 are a small e with an acute accent and C3 89 is its capital. In the next line
  // C3 9F, the German sharp s, becomes the two letters "SS", so the label may have more characters
  // than the name. An empty name stays empty.
  EXPECT_EQ(vocab_label_text("\xC3\xA9lan"), "\xC3\x89lan");
  EXPECT_EQ(vocab_label_text("\xC3\x9Fig"), "SSig");
  EXPECT_EQ(vocab_label_text(""), "");
  // The count and the last kind pin the built-in list, so a kind added or moved has to be entered
  // here too.
  EXPECT_EQ(vocab_builtin_event_kinds().size(), 27u);
  EXPECT_EQ(vocab_builtin_event_kinds().back(), EventKind::Separation);
}

TEST_F(VocabularyCardFixture, GroupsSplitBuiltInOwnAndOutsideTerms) {
  VocabGroups events = vocabulary_rows(d.app(), VocabList::Events);
  EXPECT_EQ(events.builtin.size(), 27u);
  EXPECT_EQ(names(events.yours), (std::vector<std::string>{"Fair", "fair"}));
  // Uses are looked up by the exact spelling: "Fair" has 4, and "fair", which has no count of its
  // own, gets 0 and not the other's number.
  EXPECT_EQ(events.yours[0].uses, 4u);
  EXPECT_EQ(events.yours[1].uses, 0u);
  // Another case of an own term is outside the dictionary.
  EXPECT_EQ(names(events.imported), (std::vector<std::string>{"FAIR", "Wake"}));

  VocabGroups relations = vocabulary_rows(d.app(), VocabList::Relations);
  // "Witness" matches the built-in witness: not outside, and the built-in
  // row counts only the exact name.
  EXPECT_EQ(names(relations.imported), (std::vector<std::string>{"Tenant"}));
  // Of the two counts only the 2 of "witness" may show; adding the 5 of "Witness" would give 7.
  for (const VocabRow& r : relations.builtin) {
    if (r.name == "witness") {
      EXPECT_EQ(r.uses, 2u);
    }
  }
  // The placement can be changed for a term of the archive's own dictionary, but is only shown for
  // one that came from outside.
  EXPECT_EQ(relations.yours.at(0).placement_shown, PlacementShown::Editable);
  EXPECT_EQ(relations.imported.at(0).placement_shown, PlacementShown::Fixed);

  VocabGroups categories = vocabulary_rows(d.app(), VocabList::Categories);
  // "Wills" is missing because the dictionary has it. The order is that of the bytes: 5A for "Z",
  // 7A for "z", then C3, so the accented capital comes last and not next to a plain E.
  EXPECT_EQ(names(categories.imported), (std::vector<std::string>{"Zeta", "zeta", "\xC3\x89tat"}));
}

TEST_F(VocabularyCardFixture, ThePlacementFieldShowsOnlyOnRelationsAndBlanksDisableSave) {
  // The add part is open on the tab the card starts with, so a missing placement field is due to
  // the tab and not to a closed form.
  editor().vocab_add_open = true;
  auto sim = card();
  EXPECT_FALSE(sim.find_text(lookup_text("vocab.placement")));
  editor().vocab_tab = VocabList::Relations;
  // Two blanks count as no name, which is what disables the button.
  editor().vocab_add_name = "  ";
  sim.rebuild();
  ASSERT_TRUE(sim.find_text(lookup_text("vocab.placement")));
  // Save is disabled; Enter in the field still sends VocabAddSave.
  sim.click(lookup_text("action.save"));
  EXPECT_TRUE(sim.take_messages().empty());
  // The click gives the field the focus, without which the key would not reach it.
  sim.click_at(sim.find_text(lookup_text("vocab.name_placeholder"))->bounds.center());
  sim.tap_key(tk::NamedKey::Enter);
  bool sent = false;
  // message_of gives null for a message that is not one of the window's own. The flag is gathered
  // with |= because other messages may come before or after the one looked for.
  for (const tk::Message& m : sim.take_messages())
    if (const Message* mine = message_of(m)) sent |= mine->get_if<m::VocabAddSave>() != nullptr;
  EXPECT_TRUE(sent);
}

TEST_F(VocabularyCardFixture, TheRenameRowReplacesOnlyItsOwnTermOnItsOwnTab) {
  editor().vocab_tab = VocabList::Events;
  // The draft holds the term, the list it belongs to and the new text. All of them count: the row
  // opens only where both term and list match.
  editor().vocab_rename = VocabRenameDraft{"Fair", VocabList::Events, "Fair fair"};
  auto sim = card();
  // The rename row has the only Save of the card; "fair" stays a normal row.
  EXPECT_TRUE(sim.find_text(lookup_text("action.save")));
  // C3 97 is the multiplication sign, so this is the count "× 4" on the normal row of "Fair". Its
  // absence shows that the rename row took that row's place.
  EXPECT_FALSE(sim.find_text("\xC3\x97 4"));
  EXPECT_TRUE(sim.find_text("\xC3\x97 0"));
  // The same term, but a draft for the attributes while the events are in front, so the normal row
  // and its count come back.
  editor().vocab_rename = VocabRenameDraft{"Fair", VocabList::Attrs, "Fair fair"};
  sim.rebuild();
  EXPECT_FALSE(sim.find_text(lookup_text("action.save")));
  EXPECT_TRUE(sim.find_text("\xC3\x97 4"));
  // A draft whose term differs in case only opens no row either.
  editor().vocab_rename = VocabRenameDraft{"FAIR", VocabList::Events, "x"};
  sim.rebuild();
  EXPECT_FALSE(sim.find_text(lookup_text("action.save")));
}

TEST_F(VocabularyCardFixture, TheSecondAndFourthRowsOfAGroupAreStriped) {
  editor().vocab_tab = VocabList::Events;
  auto sim = card();
  for (const tk::Theme& theme : {tk::Theme::light(), tk::Theme::dark()}) {
    // The view is built again after the theme changes, so that the picture below is drawn from the
    // new colours.
    sim.set_theme(theme);
    sim.rebuild();
    const tk::Snapshot shot = sim.snapshot();
    // Just left of each label, inside its row's padding.
    std::vector<tk::Color> beside;
    for (std::size_t i = 0; i < 4; ++i) {
      const std::string label = vocab_label_text(lookup_text(event_kind_label_key(vocab_builtin_event_kinds()[i])));
      const auto found = sim.find_text(label);
      ASSERT_TRUE(found) << label;
      // Four units left of the text and at half its height, the point lies on the row's background
      // and not on a letter.
      beside.push_back(shot.at({found->bounds.x - 4, found->bounds.center().y}));
    }
    // Rows 2 and 4 are rows 1 and 3 with the stripe laid over them.
    const tk::Color stripe = striped_row_style(theme, true).background.color;
    // The indexes count from 0, so 1 and 3 are the second and fourth rows, and i - 1 is the plain
    // row just above each.
    for (std::size_t i : {1u, 3u}) {
      const tk::Color under = beside[i - 1];
      // Ordinary alpha blending: with an alpha of 0.1, a base of 1.0 and a stripe of 0.0 the
      // result is 0.9. The tolerance of 2.5 steps out of 255 leaves room for the rounding of
      // colours to 8 bits.
      const auto over = [&](float u, float s) { return u * (1 - stripe.a) + s * stripe.a; };
      EXPECT_NEAR(beside[i].r, over(under.r, stripe.r), 2.5f / 255) << theme.name() << " row " << i + 1;
      EXPECT_NEAR(beside[i].g, over(under.g, stripe.g), 2.5f / 255) << theme.name() << " row " << i + 1;
      EXPECT_NEAR(beside[i].b, over(under.b, stripe.b), 2.5f / 255) << theme.name() << " row " << i + 1;
    }
    // Needed beside the blending check, which a fully transparent stripe would also pass.
    EXPECT_NE(beside[1], beside[0]) << theme.name();
    EXPECT_EQ(beside[2], beside[0]) << theme.name();
  }
}

TEST_F(VocabularyCardFixture, DotColoursRepeatEveryTenKinds) {
  std::vector<RelationKindEntry> kinds;
  // Eleven is the smallest number that shows the repeat: kind10 is the first to come round to the
  // colour of kind0.
  for (int i = 0; i < 11; ++i) kinds.push_back(RelationKindEntry{fmt::format("kind{}", i), std::nullopt, false, {}});
  // The call takes no window or workspace, so the list it sets is shared by the whole process. The
  // last line of the test puts back the profile's and the archive's own kinds, and the checks
  // between are EXPECTs so that a failed one does not return before that line.
  set_relation_kinds(kinds, {});
  for (const tk::Theme& theme : {tk::Theme::light(), tk::Theme::dark()}) {
    EXPECT_EQ(relation_kind_colour(theme, "kind0"), relation_kind_colour(theme, "kind10"));
    EXPECT_NE(relation_kind_colour(theme, "kind0"), relation_kind_colour(theme, "kind1"));
  }
  EXPECT_NE(relation_kind_colour(tk::Theme::light(), "kind0"), relation_kind_colour(tk::Theme::dark(), "kind0"));
  set_relation_kinds(d.app().profile->relation_kinds(), ws().vocabulary.relation_kind);
}

}  // namespace
}  // namespace corvane::ui
