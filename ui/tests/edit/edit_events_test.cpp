// The event row editor, the events and attributes blocks and the kind
// option lists of the person edit form, driven through the headless simulator.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dates/stored_form.hpp"
#include "edit/draft.hpp"
#include "gui/app/derived_records.hpp"
#include "gui/app/ui_msg.hpp"
#include "gui/edit/events.hpp"
#include "i18n/locale.hpp"
#include "model/records.hpp"
#include "support/simulated_messages.hpp"
#include "tk/testing.hpp"
#include "tk/widgets.hpp"
#include "vocab.hpp"

namespace corvane::ui {
namespace {

// Holds the state that the drawn blocks are built from. The simulator's closure reads draft,
// baseline and open anew on each build, so a test changes a member, calls rebuild() and looks at
// the texts again. A message sent by a click or a key is only collected: no test here writes it
// back into the draft.
struct EditEvents : ::testing::Test {
  FamilyTree tree;
  std::vector<PersonListRow> people;
  std::vector<std::string> kinds;
  std::optional<ComboId> open;
  PersonDraft draft, baseline;

  void SetUp() override {
    set_locale("en");
    // Comes after set_locale, because the options are label texts and the tests expect the English
    // ones. With no vocabulary and nothing in use, the list holds the built-in kinds.
    kinds = event_kind_options(nullptr, {});
    // Sixty rows are more than the fifty a picker offers, so the cap can be seen. They go into the
    // people list and not into the tree, which stays empty: a participant's chip therefore falls
    // back to the id.
    for (int i = 0; i < 60; ++i) {
      PersonListRow row;
      row.id = "@P" + std::to_string(i) + "@";
      row.display_name = "Person " + std::to_string(i);
      row.search_text = "person " + std::to_string(i);
      people.push_back(row);
    }
  }
  // Called again on every build, so a change of open between two builds opens or closes a dropdown
  // without a new simulator.
  EventRowLists lists() {
    EventRowLists l;
    l.kind_options = kinds;
    l.open = open;
    l.tree = &tree;
    l.people_rows = people;
    l.parse_year = &date_text_year;
    return l;
  }
  std::unique_ptr<tk::testing::Simulator> events() {
    return std::make_unique<tk::testing::Simulator>(
        [this] { return tk::element(tk::column(events_block(draft, baseline, lists()))); }, tk::Size{600, 8000});
  }
  // Keeps the drawn order, so a test can check which option comes first as well as how many there
  // are.
  static std::vector<std::string> option_labels(const std::vector<std::string>& shown, std::string_view prefix) {
    std::vector<std::string> out;
    for (const std::string& s : shown)
      if (s.starts_with(prefix)) out.push_back(s);
    return out;
  }
};

TEST_F(EditEvents, NoEventsShowTheHintAndTheAddButton) {
  auto sim = events();
  EXPECT_EQ(testing::texts_of(*sim),
            (std::vector<std::string>{"Leave the date or place blank if it's unknown.", "+ Add Event"}));
  // Drops whatever was collected while the view was built, so that the comparison below sees the
  // click alone.
  sim->take_messages();
  ASSERT_TRUE(sim->click("+ Add Event"));
  EXPECT_EQ(testing::app_messages(*sim), (std::vector<Message>{m::AddEvent{}}));
}

TEST_F(EditEvents, KindTextsMarkersAndTheDateLook) {
  draft.event_rows.resize(3);
  draft.event_rows[0].kind = EventKind::Other;  // empty type: the placeholder
  draft.event_rows[1].kind = EventKind::Other;
  draft.event_rows[1].event_type = "  Feast  ";
  draft.event_rows[2].kind = EventKind::Baptism;
  draft.event_rows[2].date = "Smith";
  baseline = draft;
  // Rows are compared with the baseline by index. Cutting the copy to two leaves index 2 without a
  // counterpart, which is what makes that row a new one.
  baseline.event_rows.resize(2);  // row 2 is new
  auto sim = events();
  auto shown = testing::texts_of(*sim);
  // The placeholder is counted three times although two of the rows hold a kind, so the drawn
  // texts don't tell what a field contains. The loop below finds that out by typing.
  EXPECT_EQ(std::count(shown.begin(), shown.end(), "pick or type a custom kind\xE2\x80\xA6"), 3);
  // Typing at the end of each kind field shows what the field holds.
  std::vector<std::string> typed;
  for (const auto& found : sim->all_texts())
    if (found.text == "Kind") {
      // Empties the queue per field, so a name collected below comes from the field just clicked.
      sim->take_messages();
      // The input has no text of its own to search for, so the click is aimed from its label: 40
      // to the right and 16 below the label's lower edge.
      sim->click_at({found.bounds.x + 40, found.bounds.y + found.bounds.height + 16});
      // The caret must stand behind the stored text, or the x would land inside it and the
      // expected strings would not match.
      sim->tap_key(tk::NamedKey::End);
      sim->type("x");
      for (const Message& sent : testing::app_messages(*sim))
        if (const auto* edit = sent.get_if<m::EditEvent>())
          if (const auto* name = std::get_if<event_edit::TypeName>(&edit->v1)) typed.push_back(name->v0);
    }
  EXPECT_EQ(typed, (std::vector<std::string>{"x", "  Feast  x", "Baptismx"}))
      << "empty, the stored type with its spaces, the built-in label";
  EXPECT_TRUE(testing::has(shown, "No year found \xE2\x80\x94 saved as typed.")) << "unchanged, still the warning";
  EXPECT_FALSE(testing::has(shown, "CHANGED"));

  // Notes: absent against empty is a change, absent against absent is not.
  draft.event_rows[0].note = std::string();
  // Row 2 gets a note and another date at once. Neither may add to the count below, whose single
  // marker belongs to row 0: its note is an empty string where the baseline has none.
  draft.event_rows[2].note = std::string("typed");  // a new row never shows a marker
  draft.event_rows[2].date = "1901";
  sim->rebuild();
  shown = testing::texts_of(*sim);
  EXPECT_EQ(std::count(shown.begin(), shown.end(), "CHANGED"), 1);
  // Back to no note at all, which equals the baseline again, so the marker has to go.
  draft.event_rows[0].note.reset();
  sim->rebuild();
  EXPECT_FALSE(testing::has(testing::texts_of(*sim), "CHANGED"));
}

TEST_F(EditEvents, KindOptionsSendTheLabelAsATypeName) {
  draft.event_rows.resize(1);
  draft.event_rows[0].kind = EventKind::Other;
  // An unfinished word is both a filter and a possible new kind: it finds Baptism and, being no
  // known label itself, also brings up the row that adds it.
  draft.event_rows[0].event_type = "bapt";
  open = combo_id(ComboTag::EventKind, 0);
  auto sim = events();
  EXPECT_TRUE(sim->find_text("+ Add \xE2\x80\x9C" "bapt\xE2\x80\x9D\xE2\x80\xA6"));
  sim->take_messages();
  ASSERT_TRUE(sim->click("Baptism"));
  // The pick carries the label as text, not an EventKind, in the same TypeName edit that typing
  // sends. ComboPick wraps the edit that the choice stands for.
  EXPECT_EQ(testing::app_messages(*sim),
            (std::vector<Message>{m::ComboPick{Box<Message>(Message(m::EditEvent{0, event_edit::TypeName{"Baptism"}}))}}));
}

TEST_F(EditEvents, ParticipantPickerOffersFiftyAndNeverAListedOne) {
  draft.id = "@P0@";
  draft.event_rows.resize(1);
  // One participant is in the people list, the other is nowhere. 60 rows less the listed one leave
  // 59, so the cap of fifty cuts the list: Person 0, then 2 to 50.
  draft.event_rows[0].participants = {"@P1@", "@gone@"};
  open = combo_id(ComboTag::EventParticipant, 0);
  auto sim = events();
  auto shown = testing::texts_of(*sim);
  const auto offered = option_labels(shown, "Person ");
  ASSERT_EQ(offered.size(), 50u);
  EXPECT_EQ(offered[0], "Person 0") << "the edited person is offered for the own events";
  EXPECT_EQ(offered[1], "Person 2") << "a listed participant is not offered again";
  EXPECT_TRUE(testing::has(shown, "@gone@")) << "a participant not in the tree: its id on the chip";

  // The words are matched separately: "person" and "5" both occur in "person 15", though the typed
  // text as a whole does not. That gives 5 rows ending in 5 below fifty and 10 from 50 to 59.
  draft.event_rows[0].participant_search = "person 5";
  sim->rebuild();
  EXPECT_EQ(option_labels(testing::texts_of(*sim), "Person ").size(), 15u) << "5, 15, ..., 45, 50-59: every word contained";
  sim->take_messages();
  ASSERT_TRUE(sim->click("Person 15"));
  EXPECT_EQ(testing::app_messages(*sim), (std::vector<Message>{m::ComboPick{Box<Message>(
                                             Message(m::EditEvent{0, event_edit::AddParticipant{"@P15@"}}))}}));
}

TEST_F(EditEvents, KindOptionListsOfferEachTextOnce) {
  Vocabulary vocab;
  // Baptism repeats a built-in label and Feast is also in use, so four names from two sources add
  // just two entries. The built-in ones come first, at 0 to 20, then the vocabulary's, then those
  // in use.
  vocab.event_kind = {{"Baptism"}, {"Feast"}};
  vocab.attribute_kind = {{"Occupation"}, {"Guild"}};
  const std::vector<std::string> in_use{"Feast", "Pilgrimage"};
  const auto events = event_kind_options(&vocab, in_use);
  ASSERT_EQ(events.size(), 23u) << "21 built-in, Feast, Pilgrimage";
  EXPECT_EQ(events[0], "Adoption");
  EXPECT_EQ(events[21], "Feast");
  EXPECT_EQ(events[22], "Pilgrimage");
  const auto attributes = attribute_kind_options(&vocab, {});
  // 14 built-in kinds and Guild. Occupation is in the vocabulary too, but keeps its built-in place
  // at 0 and is not added a second time.
  ASSERT_EQ(attributes.size(), 15u);
  EXPECT_EQ(attributes[0], "Occupation");
  EXPECT_EQ(attributes[14], "Guild");
  PersonDraft none;
  EXPECT_TRUE(couple_event_kind_options(none, &vocab, in_use).empty()) << "no union: no couple kinds";
  // One empty union is enough to bring up the couple kinds; nobody has to be entered as its
  // partner.
  none.unions.resize(1);
  EXPECT_EQ(couple_event_kind_options(none, &vocab, in_use).front(), "Engagement");
}

TEST_F(EditEvents, AttributesMarkersOptionsAndQuickAdd) {
  const std::vector<std::string> attr_kinds = attribute_kind_options(nullptr, {});
  // The closure holds draft, baseline and open by reference, so the edits below take effect at the
  // next rebuild().
  auto sim = std::make_unique<tk::testing::Simulator>(
      [&] { return tk::element(tk::column(attributes_block(draft, baseline, attr_kinds, {}, open))); },
      tk::Size{600, 8000});
  EXPECT_EQ(testing::texts_of(*sim), std::vector<std::string>{"+ Add Attribute"});

  AttributeRow a, b;
  a.kind = AttributeKind::Occupation;
  a.value = "smith";
  b.kind = AttributeKind::Religion;
  b.value = "smith";
  baseline.attribute_rows = {a, b};
  // The comparison goes by position and does not look for a moved row. Row 0 now holds
  // religion/smith against occupation/smith, so the kind is marked and the value is not.
  draft.attribute_rows = {b};  // attribute 0 removed: row 0 is now the religion
  sim->rebuild();
  const auto marked = testing::texts_of(*sim);
  EXPECT_EQ(std::count(marked.begin(), marked.end(), "CHANGED"), 1)
      << "the kind differs from the baseline's row 0, the value does not";
  draft.attribute_rows = {a, b, b};  // the third is new
  // A value that differs from both baseline rows shows that the third row is not measured against
  // either of them.
  draft.attribute_rows[2].value = "other";
  sim->rebuild();
  EXPECT_FALSE(testing::has(testing::texts_of(*sim), "CHANGED"));

  // Row 0 holds Occupation, a complete known label, so the open list has nothing to add and ends
  // in the row that leads to the vocabulary.
  open = combo_id(ComboTag::AttrKind, 0);
  sim->rebuild();
  auto shown = testing::texts_of(*sim);
  const auto first_option = std::find(shown.begin(), shown.end(), "Occupation");
  ASSERT_NE(first_option, shown.end());
  EXPECT_EQ(std::count(shown.begin(), shown.end(), "Occupation"), 1) << "its exact option, once";
  EXPECT_TRUE(testing::has(shown, "Manage kinds\xE2\x80\xA6"));
  EXPECT_FALSE(testing::has(shown, "+ Add \xE2\x80\x9C" "Occupation\xE2\x80\x9D\xE2\x80\xA6"))
      << "a known label: manage only";
  sim->take_messages();
  ASSERT_TRUE(sim->click("Manage kinds\xE2\x80\xA6"));
  EXPECT_EQ(testing::app_messages(*sim),
            (std::vector<Message>{m::ComboPick{Box<Message>(Message(m::ShowVocabulary{VocabList::Attrs}))}}));
}

}  // namespace
}  // namespace corvane::ui
