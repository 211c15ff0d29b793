/*
 * Checks how edits of a person are kept beside the family graph. A state pairs a draft with the
 * baseline it started from, and the field diff between the two yields the unsaved change count; a
 * changed state survives selecting another person, while an unchanged one is closed. A state may
 * also hold a graph patch: the values that a preview displaced, with a sequence number that orders
 * patches. Forgetting a person and writing patches back alter the graph and the stored states
 * together and raise the data revision.
 */
#include "gui/state/edit_states.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "gui/app/update.hpp"
#include "panel_fixture.hpp"

namespace corvane::ui {
namespace {

using panels_testing::OpenVault;

// The list sizes matter to the diff cases: three tags, three events and two children give each
// case a known list to shift, shorten or relabel. Event rows 1 and 2 stay at their defaults.
PersonDraft draft_of(std::string id) {
  PersonDraft d;
  d.id = std::move(id);
  d.given = "Anna";
  d.surname = "Berg";
  d.birth_place = "Lund";
  d.tags = {"a", "b", "c"};
  d.event_rows.resize(3);
  d.event_rows[0].event_type = "census";
  d.parent_couples.resize(1);
  d.relation_rows.resize(1);
  d.children = {"I7", "I8"};
  return d;
}

// --- The field diff ---------------------------------------------------------------

TEST(PersonFieldDiff, CountsWhatTheFormChangedAgainstItsBaseline) {
  struct Case {
    const char* name;
    std::function<void(PersonDraft&)> edit;
    std::function<void(PersonFieldDiff&)> expect;
    std::uint64_t total;
  };
  // Lists are compared position by position: a, b, c against new, a, b, c differs in three places
  // and has one extra entry, so 4, while the same tag at the end counts 1. Texts are compared
  // untrimmed.
  const std::vector<Case> cases = {
      {"just opened", [](PersonDraft&) {}, [](PersonFieldDiff&) {}, 0},
      {"a character typed and deleted again", [](PersonDraft& d) { d.given += "x"; d.given.pop_back(); },
       [](PersonFieldDiff&) {}, 0},
      {"a trailing blank is a change", [](PersonDraft& d) { d.birth_date = "1900 "; },
       [](PersonFieldDiff& x) { x.birth_date = true; }, 1},
      {"a tag in front shifts every row", [](PersonDraft& d) { d.tags.insert(d.tags.begin(), "new"); },
       [](PersonFieldDiff& x) { x.tags = 4; }, 4},
      {"a tag at the end", [](PersonDraft& d) { d.tags.push_back("new"); }, [](PersonFieldDiff& x) { x.tags = 1; }, 1},
      {"the last of three events removed", [](PersonDraft& d) { d.event_rows.pop_back(); },
       [](PersonFieldDiff& x) { x.events = 1; }, 1},
      {"typing into the person searches of rows",
       [](PersonDraft& d) {
         // Search boxes hold text typed on the way to a choice, not data of the person, so they
         // are left out of the comparison; a picked participant does count.
         d.event_rows[1].participant_search = "Jo";
         d.parent_couples[0].search = "Jo";
         d.relation_rows[0].search = "Jo";
       },
       [](PersonFieldDiff&) {}, 0},
      {"picking a participant changes the row", [](PersonDraft& d) { d.event_rows[1].participants.push_back("I3"); },
       [](PersonFieldDiff& x) { x.events = 1; }, 1},
      {"a child's kind without touching the list", [](PersonDraft& d) { d.child_kinds["I8"] = ChildKind::Adopted; },
       [](PersonFieldDiff& x) { x.children = 1; }, 1},
      {"the birth place linked, its text unchanged",
       [](PersonDraft& d) { d.birth_place_link = PlaceRef{PlaceId{"P1"}, "Lund"}; },
       [](PersonFieldDiff& x) { x.birth_place = true; }, 1},
      {"both no-evidence markers set",
       [](PersonDraft& d) {
         // Both markers share one counter, so setting the two gives 2 in a single field.
         d.birth_no_evidence = NoEvidence{};
         d.death_no_evidence = NoEvidence{};
       },
       [](PersonFieldDiff& x) { x.evidence_gaps = 2; }, 2},
      {"key stops and notes", [](PersonDraft& d) { d.birth_highlight = true; d.notes = "x"; },
       [](PersonFieldDiff& x) { x.birth_key_stop = true; x.notes = true; }, 2},
  };
  const PersonDraft baseline = draft_of("I1");
  for (const Case& c : cases) {
    PersonDraft current = baseline;
    c.edit(current);
    PersonFieldDiff expected;
    c.expect(expected);
    const PersonFieldDiff got = person_field_diff(baseline, current);
    // The fields and their sum are checked separately, as a correct total could hide a change
    // booked under the wrong field.
    EXPECT_EQ(got, expected) << c.name;
    EXPECT_EQ(got.total(), c.total) << c.name;
  }
}

// --- Edit states in the App -----------------------------------------------------------

struct EditStates : OpenVault {
  void SetUp() override {
    OpenVault::SetUp();
    for (const char* id : {"I1", "I2", "I3"}) app.tree_mut().persons.emplace(id, Person::create(id));
    // As if the vault had opened with them: the lists follow this graph.
    app.rebuild_derived_lists();
  }
  // A stored state counts as the open form only while edited_person names it, so storing alone is
  // not enough here.
  void edit(const std::string& id) {
    app.store_edit_state(id, draft_of(id), std::nullopt, false);
    ws().edited_person = id;
    ws().selected_person = id;
  }
  // at() throws if the person has no state, and the reference ends with the state, so fetch it
  // anew after an update.
  EditState& state(const std::string& id) { return ws().edit_states.at(id); }
};

TEST_F(EditStates, AStateStartsFromItsDraft) {
  GraphPatch patch;
  patch.sequence = next_patch_sequence();
  PersonDraft d = draft_of("I1");
  d.notes = "Line one";
  app.store_edit_state("I1", d, patch, true);
  EXPECT_EQ(state("I1").baseline, d);
  EXPECT_EQ(state("I1").notes_editor.text(), "Line one");
  EXPECT_EQ(state("I1").sections, (std::set<std::uint8_t>{2, 3, 4, 5, 6, 7})) << "made with a patch";
  EXPECT_TRUE(state("I1").flag);

  // Storing again under the same id discards the earlier state, patch included. Without a patch,
  // sections 0 and 1 join the set.
  app.store_edit_state("I1", draft_of("I1"), std::nullopt, false);  // replaces it
  EXPECT_EQ(state("I1").sections, (std::set<std::uint8_t>{0, 1, 2, 3, 4, 5, 6, 7}));
  EXPECT_FALSE(state("I1").graph_patch);
}

// The pair tells whether there are unsaved changes and how many. An open but unchanged form gives
// false and 0, the same as no form or no vault.
TEST_F(EditStates, TheChangeCountIsTheOpenFormsOnly) {
  EXPECT_EQ(edit_form_unsaved_change_count(app), (std::pair<bool, std::uint64_t>{false, 0}));
  edit("I1");
  EXPECT_EQ(edit_form_unsaved_change_count(app), (std::pair<bool, std::uint64_t>{false, 0}));
  state("I1").draft.given = "Annie";
  EXPECT_EQ(edit_form_unsaved_change_count(app), (std::pair<bool, std::uint64_t>{true, 1}));
  // Kept edits with nothing open count nothing.
  app.store_edit_state("I3", draft_of("I3"), std::nullopt, false);
  state("I3").draft.surname = "Holm";
  ws().edited_person.reset();
  EXPECT_EQ(edit_form_unsaved_change_count(app), (std::pair<bool, std::uint64_t>{false, 0}));
  ws().edited_person = "I1";
  close_vault();
  EXPECT_EQ(edit_form_unsaved_change_count(app), (std::pair<bool, std::uint64_t>{false, 0}));
}

// Leaving clears edited_person but not the map entry, because the draft differs from its baseline.
// Returning finds that entry and reopens the form with the draft as it was left.
TEST_F(EditStates, AChangedEditIsKeptAcrossASelectionAndComesBack) {
  edit("I1");
  state("I1").draft.given = "Annie";
  app.update(m::GoToDetail{"I2"});
  EXPECT_EQ(ws().selected_person, "I2");
  EXPECT_FALSE(ws().edited_person);
  ASSERT_TRUE(ws().edit_states.contains("I1"));

  app.update(m::GoToDetail{"I1"});
  EXPECT_EQ(ws().edited_person, "I1");
  EXPECT_EQ(state("I1").draft.given, "Annie");
  EXPECT_EQ(edit_form_unsaved_change_count(app), (std::pair<bool, std::uint64_t>{true, 1}));
}

TEST_F(EditStates, AnUnchangedEditIsClosedBySelectingAnother) {
  edit("I1");
  ws().add_relative_target = "I1";
  app.update(m::GoToDetail{"I2"});
  EXPECT_TRUE(ws().edit_states.empty());
  EXPECT_FALSE(ws().add_relative_target);
  app.update(m::GoToDetail{"I1"});
  EXPECT_FALSE(ws().edited_person) << "the detail view, not a form";
}

TEST_F(EditStates, ForgettingTheInspectorsPersonClosesItsEditAndTheInspector) {
  edit("I1");
  app.store_edit_state("I2", draft_of("I2"), std::nullopt, false);
  ws().add_relative_target = "I2";
  slot(PanelId::Inspector).open = true;

  // Another person: the inspector and both edits stay.
  const Revision before = ws().data_revision;
  EXPECT_TRUE(app.forget_note_in_graph(NoteKind::Person, "I3"));
  EXPECT_GT(ws().data_revision, before);
  EXPECT_EQ(ws().selected_person, "I1");
  EXPECT_EQ(ws().edit_states.size(), 2u);
  EXPECT_TRUE(visible(PanelId::Inspector));

  // Forgetting the selected person empties the whole edit map, so I2's state and the add-relative
  // target go too, although I2 is not the one forgotten.
  EXPECT_TRUE(app.forget_note_in_graph(NoteKind::Person, "I1"));
  EXPECT_FALSE(ws().tree->persons.contains("I1"));
  EXPECT_FALSE(ws().selected_person);
  EXPECT_TRUE(ws().edit_states.empty());
  EXPECT_FALSE(ws().edited_person);
  EXPECT_FALSE(ws().add_relative_target);
  EXPECT_FALSE(visible(PanelId::Inspector));

  EXPECT_FALSE(app.forget_note_in_graph(NoteKind::Person, "I1")) << "nothing left to remove";
  close_vault();
  EXPECT_FALSE(app.forget_note_in_graph(NoteKind::Person, "I2"));
}

TEST_F(EditStates, ForgettingTheShownSourceOrResearchNoteClearsIt) {
  app.tree_mut().sources.emplace("S1", Source{});
  ws().sources.open_source = "S1";
  ws().research_log.open_note = "R1";
  app.forget_note_in_graph(NoteKind::Source, "S1");
  EXPECT_FALSE(ws().sources.open_source);
  EXPECT_EQ(ws().research_log.open_note, "R1");
  // This test names R1 as open without adding it to the graph, so clearing the open note does not
  // depend on a removal there.
  app.forget_note_in_graph(NoteKind::Research, "R1");
  EXPECT_FALSE(ws().research_log.open_note);
}

// --- Writing patches back -----------------------------------------------------------

Family family(std::string id, std::string partner) {
  // In these tests partner1 serves as a label that tells which version of the family is in the
  // graph.
  Family f;
  f.id = std::move(id);
  f.partner1 = std::move(partner);
  return f;
}

// Each entry pairs an id with the value to put back; no value means the id was absent before the
// preview and has to be removed. A higher sequence is a newer patch.
GraphPatch patch(std::uint64_t sequence, std::vector<std::pair<std::string, std::optional<Family>>> families,
                 std::vector<std::pair<std::string, std::optional<Person>>> persons = {}) {
  return GraphPatch{std::move(families), std::move(persons), sequence};
}

TEST_F(EditStates, PatchesOnOneFamilyAreWrittenBackNewestFirst) {
  // Three previews in the graph, each displacing what was there before it:
  // I5 (the edited one, first), I6 on the same family later, I7 elsewhere,
  // and I4 on the same family but older than the edited one.
  app.tree_mut().families.emplace("F1", family("F1", "preview"));
  app.tree_mut().families.emplace("F9", family("F9", "preview"));
  for (const char* id : {"I4", "I5", "I6", "I7"}) app.tree_mut().persons.emplace(id, Person::create(id));
  app.store_edit_state("I4", draft_of("I4"), patch(10, {{"F1", family("F1", "older")}}), false);
  app.store_edit_state("I5", draft_of("I5"), patch(11, {{"F1", family("F1", "original")}}), false);
  app.store_edit_state("I6", draft_of("I6"),
                       patch(12, {{"F1", family("F1", "after I5")}, {"F2", std::nullopt}}, {{"I3", std::nullopt}}),
                       false);
  app.store_edit_state("I7", draft_of("I7"), patch(13, {{"F9", family("F9", "unrelated")}}), false);
  app.tree_mut().families.emplace("F2", family("F2", "made by I6"));
  ws().edited_person = "I5";
  const Revision before = ws().data_revision;

  // I5's patch has sequence 11, so the later patch 12 on the same family has to go first. F1 moves
  // from "preview" to "after I5" and then to "original"; the other order would end at "after I5",
  // a value that I5's own preview had made.
  app.preview_edit_in_graph();

  // I6's patch went first, I5's last: the family is as I5 found it.
  EXPECT_EQ(ws().tree->families.at("F1").partner1, "original");
  EXPECT_FALSE(ws().tree->families.contains("F2"));
  EXPECT_FALSE(ws().tree->persons.contains("I3"));
  // Neither patch lists I5 or I6; the previewed persons leave the graph along with their states.
  EXPECT_FALSE(ws().tree->persons.contains("I5"));
  EXPECT_FALSE(ws().tree->persons.contains("I6"));
  EXPECT_GT(ws().data_revision, before);
  // The unrelated and the older patch stay pending with their states.
  EXPECT_EQ(ws().tree->families.at("F9").partner1, "preview");
  EXPECT_TRUE(ws().edit_states.contains("I7"));
  EXPECT_TRUE(ws().edit_states.contains("I4"));
  EXPECT_TRUE(ws().tree->persons.contains("I7"));
  EXPECT_FALSE(ws().edit_states.contains("I5"));
  EXPECT_FALSE(ws().edit_states.contains("I6"));
}

// With no patch to write back, the call must not raise the revision or drop the state.
TEST_F(EditStates, AnEditWithoutAPatchWritesNothing) {
  edit("I1");
  const Revision before = ws().data_revision;
  app.preview_edit_in_graph();
  EXPECT_EQ(ws().data_revision, before);
  EXPECT_TRUE(ws().edit_states.contains("I1"));
}

}  // namespace
}  // namespace corvane::ui
