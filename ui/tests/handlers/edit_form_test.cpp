// The edit form's handler through the App driver: the messages as the form
// sends them, on the example vault opened in a scratch home.
#include "gui/handlers/edit_form.hpp"

#include <gtest/gtest.h>

#include <functional>

#include <fmt/format.h>

#include "gui/handlers/media.hpp"
#include "gui/state/edit_states.hpp"
#include "support/app_status.hpp"
#include "support/driver.hpp"
#include "test_support.hpp"

namespace corvane::ui {
namespace {

namespace fs = std::filesystem;

struct EditForm : ::testing::Test {
  fs::path vault;
  testing::Driver d{[this](testing::ScratchHome& home) {
    vault = home.root() / "Example";
    fs::copy(corvane::testing::source_dir() / "examples" / "vault", vault, fs::copy_options::recursive);
    home.write_settings(fmt::format(
        "update_check = false\nautocommit = false\n[[vaults]]\nid = \"ex\"\nname = \"Example\"\npath = \"{}\"\n",
        vault.string()));
  }};

  void SetUp() override {
    d.start();
    ASSERT_TRUE(d.app().vault_open());
  }
  App& app() { return d.app(); }
  VaultWorkspace& ws() { return *d.app().workspace(); }
  EditState& state() { return ws().edit_states.at(*ws().edited_person); }
  PersonDraft& draft() { return state().draft; }
  std::string status() const { return testing::status_text(d.app()); }
  void edit(const std::string& id) {
    ws().selected_person = id;
    d.send(m::BeginEdit{});
    ASSERT_EQ(ws().edited_person, id);
  }
};

std::set<std::uint8_t> sections(std::initializer_list<FormSection> list) {
  std::set<std::uint8_t> out;
  for (FormSection s : list) out.insert(static_cast<std::uint8_t>(s));
  return out;
}

TEST_F(EditForm, AForeignMessagePassesUnchangedAndAFormMessageWithoutAnEditDoesNothing) {
  const Message foreign = m::OpenMedia{"Media/x.jpg"};
  HandlerOutcome out = handle_edit_form_message(app(), foreign);
  ASSERT_FALSE(out.is_consumed());
  EXPECT_EQ(std::get<HandlerOutcome::Pass>(out.value).message, foreign);

  const FamilyTree before = *ws().tree;
  app().status.reset();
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
  EXPECT_EQ(state().sections.size(), 7u);
  d.send(m::EditSetAllSections{true});
  EXPECT_TRUE(state().sections.empty());

  d.send(m::CancelEdit{});
  d.send(m::ConfirmDiscardChanges{Box<Message>(m::CancelEdit{})});
  d.send(m::NewPerson{});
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
  const auto& ask = std::get<ConfirmOverlay>(*ws().overlay);
  EXPECT_EQ(ask.title, "Discard changes?");
  EXPECT_EQ(draft().surname, "Kruk") << "nothing is discarded yet";
  d.send(m::CloseModal{});
  EXPECT_EQ(draft().surname, "Kruk") << "backing out keeps every change";

  d.send(m::CancelEdit{});
  d.send(m::ConfirmAccept{});
  EXPECT_FALSE(ws().edited_person);
  EXPECT_TRUE(ws().edit_states.empty());
  EXPECT_EQ(ws().tree->persons.at("@I1@").name.surname, std::optional<std::string>("Wrona"));
}

TEST_F(EditForm, ConfirmingADiscardDropsEveryChangedDraftBeforeTheHeldMessageRuns) {
  edit("@I1@");
  d.send(m::EditGiven{"A"});
  app().close_edit_keeping_changed_drafts();
  edit("@I2@");
  d.send(m::EditGiven{"B"});
  ASSERT_EQ(ws().edit_states.size(), 2u);
  d.send(m::ConfirmDiscardChanges{Box<Message>(m::CancelEdit{})});
  EXPECT_TRUE(ws().edit_states.empty());
  EXPECT_FALSE(ws().overlay) << "the held message does not ask again";
}

TEST_F(EditForm, CyclesReturnToTheirStart) {
  edit("@I1@");
  ASSERT_FALSE(draft().unions.empty());
  if (draft().parent_couples.empty()) d.send(m::EditPersonAddParentCouple{});
  struct Case {
    const char* name;
    Message message;
    int steps;
    std::function<std::string(const PersonDraft&)> read;
  };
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
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(c.steps));
  }
  // A child's kind: birth, adoptive, step, foster, birth (the entry goes).
  d.send(m::EditPersonChildAdd{"@I9@"});
  const std::size_t at = draft().children.size() - 1;
  for (ChildKind want : {ChildKind::Adopted, ChildKind::Step, ChildKind::Foster}) {
    d.send(m::EditPersonChildKindCycle{at});
    EXPECT_EQ(draft().child_kinds.at("@I9@"), want);
  }
  d.send(m::EditPersonChildKindCycle{at});
  EXPECT_FALSE(draft().child_kinds.contains("@I9@"));
}

TEST_F(EditForm, EdgeCasesOfTheDraftsLists) {
  edit("@I1@");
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
         ASSERT_EQ(p.parent_couples.size(), 1u);
         EXPECT_EQ(p.parent_couples[0], ParentCoupleDraft{});
       }},
      {"a spouse already in a union adds nothing", {m::EditPersonSpouseSearch{"Ka"}, m::EditPersonSpouseAdd{before.unions[0].partner}},
       [&](const PersonDraft& p) {
         EXPECT_EQ(p.unions.size(), before.unions.size());
         EXPECT_TRUE(p.partner_search.empty());
       }},
      {"primary media moves the entry to the front", {},
       [&](const PersonDraft&) {
         draft().media = {"Media/a.jpg", "Media/b.jpg", "Media/c.jpg"};
         d.send(m::SetPrimaryMedia{2});
         EXPECT_EQ(draft().media, (std::vector<std::string>{"Media/c.jpg", "Media/a.jpg", "Media/b.jpg"}));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    draft() = before;
    for (const Message& m : c.messages) d.send(m);
    c.check(draft());
  }
}

TEST_F(EditForm, SaveRefusesADraftWhoseApplyWouldDropWhatWasTyped) {
  d.send(m::NewPerson{});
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
    app().status.reset();
    d.send(m::Save{});
    EXPECT_EQ(status(), c.status);
    EXPECT_TRUE(ws().edited_person) << "the form stays";
    d.send(m::ConfirmDiscardChanges{Box<Message>(m::CancelEdit{})});
  }
}

TEST_F(EditForm, TheAnchorOfANewRelativeKeepsItsChangedDraft) {
  edit("@I1@");
  d.send(m::EditGiven{"Wojtek"});
  ws().add_relative_target = "@I1@";
  ws().edited_person = "@I2@";
  app().drop_edit_states();
  ASSERT_TRUE(ws().edit_states.contains("@I1@"));
  EXPECT_EQ(ws().edit_states.at("@I1@").draft.given, "Wojtek");
  EXPECT_FALSE(ws().add_relative_target);
}

TEST_F(EditForm, APickedPlaceGoesIntoItsFieldAndForgetsTheOldLink) {
  edit("@I1@");
  ASSERT_TRUE(draft().birth_place_link);
  d.send(m::PlacePicked{place_field::BirthPlace{}, "Dębnica"});
  EXPECT_EQ(draft().birth_place, "Dębnica");
  d.send(m::PlacePicked{place_field::MarriagePlace{0}, "Lipowiec"});
  EXPECT_EQ(draft().unions[0].marriage_place, "Lipowiec");
  const PersonDraft before = draft();
  d.send(m::PlacePicked{place_field::EventPlace{99}, "Nowhere"});
  EXPECT_EQ(draft(), before);
}

// --- Opening media ---------------------------------------------------------

TEST_F(EditForm, OpenMediaHandsOnlyAMediaFileInsideTheVaultToItsProgram) {
  std::vector<fs::path> opened;
  app().media_opener = [&](const fs::path& file) { opened.push_back(file); };
  fs::create_directories(vault / "Media" / "album.jpg");
  corvane::testing::spit(vault / "Media" / "scan.PDF", "%PDF");
  const fs::path outside = vault.parent_path() / "outside.jpg";
  corvane::testing::spit(outside, "jpeg");
  fs::create_symlink(outside, vault / "Media" / "link.jpg");
  fs::create_directories(vault.parent_path() / "elsewhere");
  corvane::testing::spit(vault.parent_path() / "elsewhere" / "p.jpg", "jpeg");
  fs::create_directory_symlink(vault.parent_path() / "elsewhere", vault / "Media" / "linked");
  struct Case {
    const char* rel;
    std::string status;
  };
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
  EXPECT_EQ(draft().media.back(), "Media/portrait.jpg");
  EXPECT_TRUE(fs::exists(vault / "Media" / "portrait.jpg"));
  EXPECT_FALSE(fs::exists(vault / "Media" / "portrait_2.jpg"));
  d.send(m::MediaFilePicked{std::nullopt});
  d.send(m::MediaFilePicked{vault.parent_path() / "missing.jpg"});
  EXPECT_EQ(draft().media.size(), before + 1);
}

}  // namespace
}  // namespace corvane::ui
