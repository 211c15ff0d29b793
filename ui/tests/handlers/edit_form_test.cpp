// The edit form's handler through the App driver: the messages as the form
// sends them, on the example vault opened in a scratch home.
#include "gui/handlers/edit_form.hpp"

#include <gtest/gtest.h>

#include <functional>

#include <fmt/format.h>

#include "dates/display.hpp"
#include "gui/handlers/media.hpp"
#include "gui/state/edit_states.hpp"
#include "support/app_status.hpp"
#include "support/driver.hpp"
#include "support/example_vault.hpp"
#include "test_support.hpp"
#include "text.hpp"
#include "wikilink.hpp"

namespace corvane::ui {
namespace {

namespace fs = std::filesystem;

// Sends the form's messages for persons of the example vault and compares the draft, the family
// tree, the status line and the vault's files. Drafts live in edit_states under the person's id,
// and edited_person names the one on the form; state() and draft() go through both, so they need
// an open edit. A draft is filled from the tree when an edit begins, so a test that needs other
// families changes the tree before it calls edit(). Indexes in the messages are positions in the
// draft's lists, counted from 0.
struct EditForm : testing::ExampleVaultWindow {
  EditState& state() { return ws().edit_states.at(*ws().edited_person); }
  PersonDraft& draft() { return state().draft; }
  std::string status() const { return testing::status_text(d.app()); }
  void edit(const std::string& id) {
    ws().selected_person = id;
    d.send(m::BeginEdit{});
    ASSERT_EQ(ws().edited_person, id);
  }
};

// Turns the enum values into the numbers kept in EditState::sections. As a set it compares without
// regard to order.
std::set<std::uint8_t> sections(std::initializer_list<FormSection> list) {
  std::set<std::uint8_t> out;
  for (FormSection s : list) out.insert(static_cast<std::uint8_t>(s));
  return out;
}

TEST_F(EditForm, AForeignMessagePassesUnchangedAndAFormMessageWithoutAnEditDoesNothing) {
  const Message foreign = m::OpenMedia{"Media/x.jpg"};
  // The handler is called directly here, since the outcome it returns is what counts: a message it
  // does not know is handed back inside Pass for others to handle.
  HandlerOutcome out = handle_edit_form_message(app(), foreign);
  ASSERT_FALSE(out.is_consumed());
  EXPECT_EQ(std::get<HandlerOutcome::Pass>(out.value).message, foreign);

  const FamilyTree before = *ws().tree;
  // Cleared so that the empty status at the end speaks for this loop alone.
  app().status.reset();
  // These include a message that would create a person and both ways of ending an edit. Each is
  // consumed although no form is open, and neither the tree nor the drafts change.
  for (Message m : {Message(m::EditGiven{"X"}), Message(m::AddEvent{}), Message(m::EditPersonChildCreate{"Ann", Sex::Female}),
                    Message(m::Save{}), Message(m::CancelEdit{})})
    EXPECT_TRUE(handle_edit_form_message(app(), m).is_consumed()) << variant_name(m);
  EXPECT_EQ(*ws().tree, before);
  EXPECT_TRUE(ws().edit_states.empty());
  EXPECT_EQ(status(), "");
}

TEST_F(EditForm, BeginningResumingAndTheSectionsOfANewState) {
  edit("@I1@");
  EXPECT_EQ(state().sections, sections({FormSection::Identity, FormSection::Life, FormSection::Family,
                                        FormSection::Events, FormSection::Sources, FormSection::Media,
                                        FormSection::Notes, FormSection::Meta}));
  d.send(m::EditGiven{"Wojtek"});
  // Notes is in the set of a new edit, so the toggle takes it out; the resumed edit must still
  // lack it.
  d.send(m::EditToggleSection{FormSection::Notes});
  // Another person is selected: the changed draft stays, then resumes as it was.
  app().close_edit_keeping_changed_drafts();
  app().set_focus_person_remembered("@I2@");
  EXPECT_FALSE(ws().edited_person);
  edit("@I1@");
  EXPECT_EQ(draft().given, "Wojtek");
  EXPECT_FALSE(state().sections.contains(static_cast<std::uint8_t>(FormSection::Notes)));

  d.send(m::EditSetAllSections{false});
  d.send(m::EditToggleSection{FormSection::Notes});
  // The false before filled the set with all eight sections, and the toggle took Notes out again:
  // 8 - 1 = 7. The true below empties it.
  EXPECT_EQ(state().sections.size(), 7u);
  d.send(m::EditSetAllSections{true});
  EXPECT_TRUE(state().sections.empty());

  d.send(m::CancelEdit{});
  // The draft has changes, so the cancel before this asks first; this message drops them and then
  // runs the held cancel.
  d.send(m::ConfirmDiscardChanges{Box<Message>(m::CancelEdit{})});
  d.send(m::NewPerson{});
  // A new person's set lacks Identity and Life, which the edit of an existing person has.
  EXPECT_EQ(state().sections, sections({FormSection::Family, FormSection::Events, FormSection::Sources,
                                        FormSection::Media, FormSection::Notes, FormSection::Meta}));
}

TEST_F(EditForm, CancelAsksWithChangesConfirmingDropsTheDraftAndBackingOutKeepsIt) {
  edit("@I1@");
  d.send(m::CancelEdit{});
  EXPECT_FALSE(ws().edited_person) << "no changes: closed at once";
  EXPECT_FALSE(ws().overlay);

  edit("@I1@");
  d.send(m::EditSurname{"Kruk"});
  d.send(m::CancelEdit{});
  ASSERT_TRUE(ws().overlay);
  // std::get throws if the overlay is of another kind, which also fails the test.
  const auto& ask = std::get<ConfirmOverlay>(*ws().overlay);
  EXPECT_EQ(ask.title, "Discard changes?");
  EXPECT_EQ(draft().surname, "Kruk") << "nothing is discarded yet";
  d.send(m::CloseModal{});
  EXPECT_EQ(draft().surname, "Kruk") << "backing out keeps every change";

  d.send(m::CancelEdit{});
  d.send(m::ConfirmAccept{});
  EXPECT_FALSE(ws().edited_person);
  EXPECT_TRUE(ws().edit_states.empty());
  // Edits stay in the draft until a save, so the tree still holds the old surname.
  EXPECT_EQ(ws().tree->persons.at("@I1@").name.surname, std::optional<std::string>("Wrona"));
}

TEST_F(EditForm, ConfirmingADiscardDropsEveryChangedDraftBeforeTheHeldMessageRuns) {
  edit("@I1@");
  d.send(m::EditGiven{"A"});
  // Takes the first form away but keeps its changed draft, so two persons have unsaved changes
  // when the discard comes.
  app().close_edit_keeping_changed_drafts();
  edit("@I2@");
  d.send(m::EditGiven{"B"});
  ASSERT_EQ(ws().edit_states.size(), 2u);
  // The held cancel concerns one form, yet both drafts go. They go before it runs, so it finds no
  // changes to ask about.
  d.send(m::ConfirmDiscardChanges{Box<Message>(m::CancelEdit{})});
  EXPECT_TRUE(ws().edit_states.empty());
  EXPECT_FALSE(ws().overlay) << "the held message does not ask again";
}

TEST_F(EditForm, CyclesReturnToTheirStart) {
  edit("@I1@");
  ASSERT_FALSE(draft().unions.empty());
  // The parent kind cycle works on couple 0, so there has to be one.
  if (draft().parent_couples.empty()) d.send(m::EditPersonAddParentCouple{});
  struct Case {
    const char* name;
    Message message;
    int steps;
    std::function<std::string(const PersonDraft&)> read;
  };
  // The steps are the number of values in the cycle. A union has three: none, partners and civil,
  // so the third message is back at the start.
  const std::vector<Case> cases = {
      {"parent kind", m::EditPersonParentKindCycle{0}, 4,
       [](const PersonDraft& p) { return std::string(child_kind_key(p.parent_couples[0].kind)); }},
      {"union kind", m::EditSpouseUnionCycle{0}, 3,
       [](const PersonDraft& p) { return p.unions[0].union_kind ? std::string(union_kind_word(*p.unions[0].union_kind)) : "none"; }},
      {"end kind", m::EditSpouseEndKindCycle{0}, 2,
       [](const PersonDraft& p) { return std::string(event_kind_word(p.unions[0].end_kind)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string start = c.read(draft());
    std::set<std::string> seen{start};
    for (int i = 0; i < c.steps; ++i) {
      d.send(c.message);
      seen.insert(c.read(draft()));
    }
    EXPECT_EQ(c.read(draft()), start);
    // With the start included, as many distinct values as steps means that no value came twice
    // before the cycle closed.
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(c.steps));
  }
  d.send(m::EditSpouseUnionCycle{0});
  EXPECT_EQ(draft().unions[0].union_kind, std::optional<UnionKind>(UnionKind::Partners)) << "none, then partners";
  d.send(m::EditSpouseUnionCycle{0});
  EXPECT_EQ(draft().unions[0].union_kind, std::optional<UnionKind>(UnionKind::Civil));
  // The third step, from civil back to none, leaves the union as it was found.
  d.send(m::EditSpouseUnionCycle{0});
  // A child's kind: birth, adoptive, step, foster, birth (the entry goes).
  d.send(m::EditPersonChildAdd{"@I9@"});
  // An added child goes to the end of the list.
  const std::size_t at = draft().children.size() - 1;
  for (ChildKind want : {ChildKind::Adopted, ChildKind::Step, ChildKind::Foster}) {
    d.send(m::EditPersonChildKindCycle{at});
    EXPECT_EQ(draft().child_kinds.at("@I9@"), want);
  }
  d.send(m::EditPersonChildKindCycle{at});
  // Birth is the kind of a child without an entry, so the map holds only the other kinds.
  EXPECT_FALSE(draft().child_kinds.contains("@I9@"));
}

TEST_F(EditForm, EdgeCasesOfTheDraftsLists) {
  edit("@I1@");
  // Serves as the starting draft of each case and as the source of its indexes. As AddEvent
  // appends, before.event_rows.size() is the position of the new row.
  const PersonDraft before = draft();
  const std::size_t persons = ws().tree->persons.size();
  struct Case {
    const char* name;
    std::vector<Message> messages;
    std::function<void(const PersonDraft&)> check;
  };
  const std::vector<Case> cases = {
      {"blank child name creates nobody", {m::EditPersonChildCreate{"   ", Sex::Male}},
       [&](const PersonDraft& p) {
         // Neither the draft nor the tree gains a child, so the blank name is turned down before a
         // person is made.
         EXPECT_EQ(p.children, before.children);
         EXPECT_EQ(ws().tree->persons.size(), persons);
       }},
      {"an index past the list does nothing", {m::EditTag{99, "x"}, m::RemoveEvent{99}, m::EditRelationKind{5, "x"}},
       [&](const PersonDraft& p) { EXPECT_EQ(p, before); }},
      {"a duplicate child empties the search", {m::EditPersonChildSearch{"Jo"}, m::EditPersonChildAdd{before.children.empty() ? "@I9@" : before.children[0]}},
       [&](const PersonDraft& p) { EXPECT_TRUE(p.child_search.empty()); }},
      {"an unknown kind text changes no event", {m::AddEvent{}, m::EditEvent{before.event_rows.size(), event_edit::Kind{"no-such-kind"}}},
       [&](const PersonDraft& p) { EXPECT_EQ(p.event_rows.back().kind, EventRow{}.kind); }},
      {"a citation whose fact index disagrees does nothing", {m::AddEvent{}, m::AddCitation{fact::Event{before.event_rows.size()}, before.event_rows.size() + 1}},
       [&](const PersonDraft& p) { EXPECT_TRUE(p.event_rows.back().citations.empty()); }},
      {"removing the only parent couple leaves one empty birth couple",
       std::vector<Message>(before.parent_couples.size() + 1, m::EditPersonRemoveParentCouple{0}),
       [&](const PersonDraft& p) {
         // The case removes couple 0 once more than there are couples, so the last message meets
         // the lone empty couple and must leave it there.
         ASSERT_EQ(p.parent_couples.size(), 1u);
         EXPECT_EQ(p.parent_couples[0], ParentCoupleDraft{});
       }},
      {"a spouse already in a union adds nothing", {m::EditPersonSpouseSearch{"Ka"}, m::EditPersonSpouseAdd{before.unions[0].partner}},
       [&](const PersonDraft& p) {
         // The search is cleared even when the pick adds nothing.
         EXPECT_EQ(p.unions.size(), before.unions.size());
         EXPECT_TRUE(p.partner_search.empty());
       }},
      {"primary media moves the entry to the front", {},
       [&](const PersonDraft&) {
         // This case has no messages of its own: the list is set here and the message sent from
         // the check. The entry is moved and not swapped, so a and b keep their order behind c.
         draft().media = {"Media/a.jpg", "Media/b.jpg", "Media/c.jpg"};
         d.send(m::SetPrimaryMedia{2});
         EXPECT_EQ(draft().media, (std::vector<std::string>{"Media/c.jpg", "Media/a.jpg", "Media/b.jpg"}));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Undoes the edits of the case before, so the cases do not depend on their order.
    draft() = before;
    for (const Message& m : c.messages) d.send(m);
    c.check(draft());
  }
}

// A further union of @I1@ and @I2@ in the graph: union U9, a wedding and a divorce.
Family second_union_of_first_couple(App& app) {
  // Writes straight into the tree. A draft already open would not show the new family, so callers
  // run this before edit().
  FamilyTree& tree = app.tree_mut();
  Family f;
  f.id = "F-second";
  f.partner1 = "@I1@";
  f.partner2 = "@I2@";
  f.union_id = UnionId{9};
  Event wedding;
  wedding.kind = EventKind::Marriage;
  wedding.date = "1880-05-01";
  wedding.texts_mut().note = "second wedding";
  Event divorce;
  divorce.kind = EventKind::Divorce;
  divorce.date = "1885";
  f.events = {wedding, divorce};
  tree.families.insert_or_assign(f.id, f);
  // The link is kept on both sides: the family names its partners, and each partner lists the
  // family's id.
  tree.persons.at("@I1@").families_as_spouse.push_back(f.id);
  tree.persons.at("@I2@").families_as_spouse.push_back(f.id);
  return f;
}

TEST_F(EditForm, AnotherUnionSplitAndMergeOfUnionsWithOneSpouse) {
  // A second, later wedding in the couple's one union is split off.
  {
    FamilyTree& tree = app().tree_mut();
    const Person& p = tree.persons.at("@I1@");
    const Family* f = family_of_union(tree, p, "@I2@", std::nullopt);
    ASSERT_TRUE(f);
    Event later;
    later.kind = EventKind::Marriage;
    later.date = "1875-06-01";
    later.texts_mut().note = "church wedding";
    // The lookup returned a pointer to const, so the event is added through the family's id in the
    // tree.
    tree.families.at(f->id).events.push_back(later);
  }
  edit("@I1@");
  ASSERT_EQ(draft().unions.size(), 1u);
  // A copy, because the messages below change the list and its first union.
  const UnionDraft first = draft().unions[0];
  d.send(m::EditSpouseSplitUnion{0});
  ASSERT_EQ(draft().unions.size(), 2u);
  // Refers into the draft's list and is used only up to the next message, which may change that
  // list.
  const UnionDraft& split = draft().unions[1];
  EXPECT_EQ(split.partner, "@I2@");
  EXPECT_TRUE(split.is_new);
  // The form's field holds the date as displayed, while the event moved along keeps the stored
  // 1875-06-01.
  EXPECT_EQ(split.marriage_date, display_imprecise_date("1875-06-01"));
  EXPECT_EQ(split.marriage_note, "church wedding");
  ASSERT_EQ(split.moved_in_events.size(), 1u);
  EXPECT_EQ(split.moved_in_events[0].date, std::optional<std::string>("1875-06-01"));
  d.send(m::EditSpouseSplitUnion{0});
  EXPECT_EQ(draft().unions.size(), 2u) << "the wedding is split off already";

  // Folding it back: the wedding returns to the first union, whose own
  // wedding (another date) stays as it was.
  d.send(m::EditSpouseMergeUnion{0});
  EXPECT_EQ(draft().unions.size(), 2u) << "the first union folds into nothing";
  d.send(m::EditSpouseMergeUnion{1});
  ASSERT_EQ(draft().unions.size(), 1u);
  // The two weddings have different dates, so the returning one does not overwrite the fields; it
  // waits among the moved events with its own note.
  EXPECT_EQ(draft().unions[0].marriage_date, first.marriage_date);
  ASSERT_EQ(draft().unions[0].moved_in_events.size(), 1u);
  EXPECT_EQ(draft().unions[0].moved_in_events[0].texts().note, std::optional<std::string>("church wedding"));

  // Another union with the same spouse goes right after it; folded with a
  // wedding date only, it brings one wedding event.
  d.send(m::EditSpouseAnotherUnion{0});
  ASSERT_EQ(draft().unions.size(), 2u);
  EXPECT_TRUE(draft().unions[1].is_new);
  EXPECT_EQ(draft().unions[1].partner, "@I2@");
  EXPECT_TRUE(draft().unions[1].marriage_date.empty());
  d.send(m::EditSpouseMarriageDate{1, "1890"});
  // Only a place is typed for the end of this union, with no date.
  d.send(m::EditSpouseDivorcePlace{1, "Dębnica"});
  d.send(m::EditSpouseUnionCycle{1});
  d.send(m::EditSpouseMergeUnion{1});
  ASSERT_EQ(draft().unions.size(), 1u);
  const UnionDraft& t = draft().unions[0];
  // The church wedding from the first fold is still there, and the wedding of 1890 is added behind
  // it.
  ASSERT_EQ(t.moved_in_events.size(), 2u);
  EXPECT_EQ(t.moved_in_events[1].kind, EventKind::Marriage);
  EXPECT_EQ(t.moved_in_events[1].date, std::optional<std::string>("1890"));
  EXPECT_EQ(t.end_place, "Dębnica") << "an empty union end takes the folded one's";
  // The first union had no kind, so it takes the one that a single cycle step gave to the folded
  // union.
  EXPECT_EQ(t.union_kind, std::optional<UnionKind>(UnionKind::Partners));
}

TEST_F(EditForm, MergingAVaultUnionMovesItsWeddingAndDivorceAndFillsTheEmptyEnd) {
  // The second family has to be in the tree before the edit begins, or the draft would hold one
  // union.
  second_union_of_first_couple(app());
  edit("@I1@");
  ASSERT_EQ(draft().unions.size(), 2u);
  ASSERT_FALSE(draft().unions[1].is_new);
  // The filling of an empty end can be seen only if the first union has none.
  ASSERT_TRUE(draft().unions[0].end_date.empty());
  d.send(m::EditSpouseMergeUnion{1});
  ASSERT_EQ(draft().unions.size(), 1u);
  const UnionDraft& t = draft().unions[0];
  ASSERT_EQ(t.moved_in_events.size(), 2u);
  EXPECT_EQ(t.moved_in_events[0].kind, EventKind::Marriage);
  EXPECT_EQ(t.moved_in_events[1].kind, EventKind::Divorce);
  // The divorce does two things: it moves along as an event, and its date and kind fill the end
  // fields of the union that stays.
  EXPECT_EQ(t.end_date, display_imprecise_date("1885"));
  EXPECT_EQ(t.end_kind, EventKind::Divorce);
  EXPECT_EQ(t.marriage_note, "") << "weddings of other dates leave the wedding fields alone";
}

TEST_F(EditForm, TheParentUnionCycleStepsThroughTheParentsUnions) {
  edit("@I5@");
  ASSERT_FALSE(draft().parent_couples.empty());
  const ParentCoupleDraft before = draft().parent_couples[0];
  d.send(m::EditPersonParentUnionCycle{0});
  EXPECT_EQ(draft().parent_couples[0], before) << "one union of the parents: nothing to choose";
  // The cycle changed nothing, so this closes the form without asking, and the next edit builds a
  // new draft that sees the second union.
  d.send(m::CancelEdit{});

  second_union_of_first_couple(app());
  edit("@I5@");
  ASSERT_EQ(draft().parent_couples[0].partners.size(), 2u);
  d.send(m::EditPersonParentUnionCycle{0});
  // The choice starts at union 1. With two unions the first step goes to 9 and the second back to
  // 1.
  EXPECT_EQ(draft().parent_couples[0].current_union_choice(), UnionRef(std::uint64_t{9}));
  d.send(m::EditPersonParentUnionCycle{0});
  EXPECT_EQ(draft().parent_couples[0].current_union_choice(), UnionRef(std::uint64_t{1}));
  // There is no couple at 7, so nothing is added or removed.
  d.send(m::EditPersonParentUnionCycle{7});
  EXPECT_EQ(draft().parent_couples.size(), 1u);
}

TEST_F(EditForm, AddingASpouseWithAUnionInTheVaultTakesThatUnion) {
  edit("@I1@");
  // Copied, as the removal takes the entry out of the draft.
  const UnionDraft vault_union = draft().unions[0];
  // Removes the union from the draft alone. The family stays in the tree, which is where the next
  // message finds it.
  d.send(m::EditPersonSpouseRemoveConfirmed{0});
  ASSERT_TRUE(draft().unions.empty());
  d.send(m::EditPersonSpouseAdd{"@I2@"});
  ASSERT_EQ(draft().unions.size(), 1u);
  // The whole union is compared, so its dates, places and notes must come back as well as the
  // partner.
  EXPECT_EQ(draft().unions[0], vault_union);
  d.send(m::EditPersonSpouseAdd{"@I9@"});
  ASSERT_EQ(draft().unions.size(), 2u);
  // The tree holds no union with this person, so a new one is started.
  EXPECT_TRUE(draft().unions[1].is_new);
}

TEST_F(EditForm, SaveRefusesADraftWhoseApplyWouldDropWhatWasTyped) {
  d.send(m::NewPerson{});
  // A nickname does not count as a name, so the save is refused.
  d.send(m::EditNickname{"Only a nickname"});
  d.send(m::Save{});
  EXPECT_EQ(status(), "Enter a first name or a surname before saving.");
  struct Case {
    const char* name;
    std::vector<Message> messages;
    std::string status;
  };
  const std::vector<Case> cases = {
      {"reserved key", {m::AddCustomProperty{}, m::EditCustomKey{0, "given"}, m::EditCustomValue{0, "x"}},
       "“given” is a field of the note itself; give the property another name."},
      {"repeated key",
       {m::AddCustomProperty{}, m::EditCustomKey{0, "mill"}, m::AddCustomProperty{}, m::EditCustomKey{1, "mill"}},
       "The property “mill” is entered twice — keep only one."},
      {"relation without a person", {m::AddRelation{}, m::EditRelationKind{0, "godparent"}},
       "A relation has no person — pick one or remove the row."},
      {"relation without a kind", {m::AddRelation{}, m::SetRelationTarget{0, "@I2@"}},
       "A relation has no kind — type one or remove the row."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    d.send(m::CancelEdit{});
    edit("@I1@");
    for (const Message& m : c.messages) d.send(m);
    // Cleared after the edits, so the text compared below comes from the save.
    app().status.reset();
    d.send(m::Save{});
    EXPECT_EQ(status(), c.status);
    EXPECT_TRUE(ws().edited_person) << "the form stays";
    // Drops the draft with its faulty row, so the next case opens a form filled anew from the
    // tree.
    d.send(m::ConfirmDiscardChanges{Box<Message>(m::CancelEdit{})});
  }
}

TEST_F(EditForm, TheAnchorOfANewRelativeKeepsItsChangedDraft) {
  edit("@I1@");
  d.send(m::EditGiven{"Wojtek"});
  // Sets up by hand the state after a relative was added to @I1@: the anchor is remembered and
  // another person's form is open.
  ws().add_relative_target = "@I1@";
  ws().edited_person = "@I2@";
  app().drop_edit_states();
  // The anchor's draft outlives the drop, and the remembered anchor is used up by it.
  ASSERT_TRUE(ws().edit_states.contains("@I1@"));
  EXPECT_EQ(ws().edit_states.at("@I1@").draft.given, "Wojtek");
  EXPECT_FALSE(ws().add_relative_target);
}

TEST_F(EditForm, APickedPlaceGoesIntoItsFieldAndForgetsTheOldLink) {
  edit("@I1@");
  ASSERT_TRUE(draft().birth_place_link);
  d.send(m::PlacePicked{place_field::BirthPlace{}, "Dębnica"});
  EXPECT_EQ(draft().birth_place, "Dębnica");
  // The field type says where the name goes, and its number is the union's position in the draft.
  d.send(m::PlacePicked{place_field::MarriagePlace{0}, "Lipowiec"});
  EXPECT_EQ(draft().unions[0].marriage_place, "Lipowiec");
  const PersonDraft before = draft();
  // No event has this position, so the picked name goes nowhere.
  d.send(m::PlacePicked{place_field::EventPlace{99}, "Nowhere"});
  EXPECT_EQ(draft(), before);
}

// --- Opening media ---------------------------------------------------------

TEST_F(EditForm, OpenMediaHandsOnlyAMediaFileInsideTheVaultToItsProgram) {
  std::vector<fs::path> opened;
  // Records the path instead of starting a program, so the test can tell what would have been
  // opened.
  app().media_opener = [&](const fs::path& file) { opened.push_back(file); };
  // A folder with a picture's name: the ending fits, but it is not a file.
  fs::create_directories(vault / "Media" / "album.jpg");
  // The ending is in capitals and must be accepted all the same.
  corvane::testing::spit(vault / "Media" / "scan.PDF", "%PDF");
  const fs::path outside = vault.parent_path() / "outside.jpg";
  corvane::testing::spit(outside, "jpeg");
  // The link's own path lies in Media while its target lies outside the vault, so the path as text
  // is not enough to decide. The linked folder below does the same one level higher.
  fs::create_symlink(outside, vault / "Media" / "link.jpg");
  fs::create_directories(vault.parent_path() / "elsewhere");
  corvane::testing::spit(vault.parent_path() / "elsewhere" / "p.jpg", "jpeg");
  fs::create_directory_symlink(vault.parent_path() / "elsewhere", vault / "Media" / "linked");
  struct Case {
    const char* rel;
    std::string status;
  };
  // The refusal ends with the bare file name: Media/../secret.jpg is reported as secret.jpg.
  const std::string refused = "This file is not one the archive opens: ";
  const std::vector<Case> cases = {
      {"Media/scan.PDF", ""},
      {"Media/../secret.jpg", refused + "secret.jpg"},
      {"/etc/passwd.jpg", refused + "passwd.jpg"},
      {"Persons/I1.md", refused + "I1.md"},
      {"Media/gone.jpg", "The file is not in the archive any more: gone.jpg"},
      {"Media/album.jpg", refused + "album.jpg"},
      {"Media/link.jpg", refused + "link.jpg"},
      {"Media/linked/p.jpg", refused + "p.jpg"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rel);
    opened.clear();
    app().status.reset();
    d.send(m::OpenMedia{c.rel});
    EXPECT_EQ(status(), c.status);
    // An empty status marks the one case that is opened, and the opener gets the full path in the
    // vault, not the relative one.
    if (c.status.empty()) {
      ASSERT_EQ(opened.size(), 1u);
      EXPECT_EQ(opened[0], vault / "Media" / "scan.PDF");
    } else {
      EXPECT_TRUE(opened.empty());
      EXPECT_TRUE(app().status->is_error());
    }
  }
}

TEST_F(EditForm, APictureAddedTwiceIsCopiedOnceAndListedOnce) {
  edit("@I1@");
  const fs::path picture = vault.parent_path() / "portrait.jpg";
  corvane::testing::spit(picture, "jpeg bytes");
  const std::size_t before = draft().media.size();
  d.send(m::MediaFilePicked{picture});
  d.send(m::MediaFilePicked{picture});
  ASSERT_EQ(draft().media.size(), before + 1);
  // The draft lists the path relative to the vault, with forward slashes.
  EXPECT_EQ(draft().media.back(), "Media/portrait.jpg");
  EXPECT_TRUE(fs::exists(vault / "Media" / "portrait.jpg"));
  // The second pick finds the copy made by the first, so no numbered copy appears beside it.
  EXPECT_FALSE(fs::exists(vault / "Media" / "portrait_2.jpg"));
  // No file chosen, then a file that does not exist: neither adds an entry.
  d.send(m::MediaFilePicked{std::nullopt});
  d.send(m::MediaFilePicked{vault.parent_path() / "missing.jpg"});
  EXPECT_EQ(draft().media.size(), before + 1);
}

TEST_F(EditForm, AScanGoesToTheCitedSourceWhoseNoteIsWrittenAtOnce) {
  edit("@I1@");
  const fs::path scan = vault.parent_path() / "register.jpg";
  corvane::testing::spit(scan, "scan bytes");
  const std::string s1 = "Parish register of Lipowiec, baptisms and marriages 1830–1900";
  struct Case {
    const char* name;
    CitationTarget source;
    std::optional<std::string> category;
    FactRef fact;
    fs::path file;
    std::string status;
  };
  // The first two cases attach the scan, one to a source found by its title and one under a title
  // that no source has yet. The other three name no source or have no file to copy.
  const std::vector<Case> cases = {
      {"a wikilink to a title", std::string("[[" + s1 + "]]"), std::nullopt, fact::Person{}, scan,
       "Scan attached to source “" + s1 + "”."},
      {"a title no source has", std::string("Family letters"), "letters", fact::Birth{}, scan,
       "Scan attached to source “Family letters”."},
      {"an empty source", std::string("  "), std::nullopt, fact::Person{}, scan,
       "Type the source name first, then attach the scan."},
      {"an id naming no source", SourceId{"S999"}, std::nullopt, fact::Person{}, scan,
       "Type the source name first, then attach the scan."},
      {"a file that cannot be copied", SourceId{"S1"}, std::nullopt, fact::Person{}, vault.parent_path() / "gone.jpg",
       "Could not copy the file into the vault."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Removes the copy made by the case before, so that register.jpg can only come from this one.
    fs::remove_all(vault / "Media");
    // Gives the draft's own citation list for the fact, so the pushed citation is the one the
    // handler finds at the index sent below.
    std::vector<SourceCitation>* list = draft_citations_of(draft(), c.fact);
    ASSERT_TRUE(list);
    SourceCitation citation;
    citation.target = c.source;
    citation.new_category = c.category;
    list->push_back(citation);
    const std::size_t at = list->size() - 1;
    app().status.reset();
    d.send(m::CiteMediaFilePicked{c.fact, 0, at, c.file});
    EXPECT_EQ(status(), c.status);
    // The two success texts start with this word and the failure texts do not.
    const bool attached = c.status.starts_with("Scan");
    EXPECT_EQ(app().status->is_error(), !attached);
    EXPECT_EQ(fs::exists(vault / "Media" / "register.jpg"), attached) << "copied only for a source";
    if (!attached) continue;
    // Brings both spellings to the plain title: the brackets of [[...]] are taken off, and a text
    // without them stays as it is.
    const std::string title(text::trim(parse_wikilink(*target_free(c.source)).target));
    // Looked up by title, since the id of a source made by this message is not known beforehand.
    const auto source = std::ranges::find_if(ws().tree->sources, [&](const auto& e) { return e.second.title == title; });
    ASSERT_NE(source, ws().tree->sources.end());
    EXPECT_EQ(source->second.media, std::vector<std::string>{"Media/register.jpg"});
    EXPECT_EQ(source->second.category, c.category);
    EXPECT_FALSE(draft_citations_of(draft(), c.fact)->at(at).new_category) << "the category lives on the source now";
    // Takes the first and last character off the id, so @S1@ would give the file name S1.md.
    const std::string stem = source->first.substr(1, source->first.size() - 2);
    // No save was sent: the note on disk already names the scan while the person's form is still
    // open.
    EXPECT_NE(corvane::testing::slurp(vault / "Sources" / (stem + ".md")).find("Media/register.jpg"), std::string::npos);
  }
  // A wedding keeps its citations on the family: nothing to attach to.
  const FamilyTree before = *ws().tree;
  app().status.reset();
  // A wedding offers no citation list in the draft, and the next message brings no file. Both end
  // without a status and leave the sources alone.
  d.send(m::CiteMediaFilePicked{fact::Wedding{0}, 0, 0, scan});
  d.send(m::CiteMediaFilePicked{fact::Person{}, 0, 0, std::nullopt});
  EXPECT_EQ(status(), "");
  EXPECT_EQ(ws().tree->sources, before.sources);
}

TEST_F(EditForm, SourceMediaAddsEveryFileThatCopiesAndTheCiteTaskKeepsItsValues) {
  const fs::path a = vault.parent_path() / "a.jpg", c = vault.parent_path() / "c.png";
  corvane::testing::spit(a, "a");
  corvane::testing::spit(c, "c");
  // No source is being edited yet, so there is no list for the files and none is copied.
  d.send(m::SourceMediaFilePicked{Paths{a, vault.parent_path() / "missing.jpg", c}});
  EXPECT_FALSE(fs::exists(vault / "Media" / "a.jpg")) << "no source open: nothing copied";
  ws().sources.begin_editing(SourceEditorFields::from_source(ws().tree->sources.begin()->second));
  // The missing file is skipped without stopping the ones after it, and the second a.jpg is not
  // listed again: four paths give two entries.
  d.send(m::SourceMediaFilePicked{Paths{a, vault.parent_path() / "missing.jpg", c, a}});
  EXPECT_EQ(ws().sources.draft->media, (std::vector<std::string>{"Media/a.jpg", "Media/c.png"}));
  d.send(m::SourceRemoveMedia{0});
  // One entry is left after the first removal, so position 5 is past the end and nothing is
  // removed.
  d.send(m::SourceRemoveMedia{5});
  EXPECT_EQ(ws().sources.draft->media, std::vector<std::string>{"Media/c.png"});
  d.send(m::SourceMediaFilePicked{std::nullopt});
  EXPECT_EQ(ws().sources.draft->media.size(), 1u);
}

}  // namespace
}  // namespace corvane::ui
