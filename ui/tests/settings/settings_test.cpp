// The settings page through the dispatcher: opening, closing, sections and
// the questions asked inside it, and leaving the vault from it.
#include "gui/handlers/settings.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/app/messages/vault.hpp"
#include "gui/startup.hpp"
#include "gui/state/edit_states.hpp"
#include "gui/state/launch_slots.hpp"
#include "i18n/locale.hpp"
#include "product_profile.hpp"
#include "logging.hpp"
#include "support/driver.hpp"
#include "test_support.hpp"

namespace corvane::ui {
namespace {

namespace fs = std::filesystem;
using corvane::testing::spit;

// The modal slot, as the cases name it.
enum class Slot { Empty, PageGeneral, PageGeneralAsking, PageArchive, OtherModal };

// Names a slot in failure messages. The switch has no default, so a compiler can warn when a new
// enumerator is not handled; the last return is reached only by a value outside the enum.
const char* slot_name(Slot s) {
  switch (s) {
    case Slot::Empty: return "empty";
    case Slot::PageGeneral: return "page at General";
    case Slot::PageGeneralAsking: return "page at General with a question";
    case Slot::PageArchive: return "page at Archive";
    case Slot::OtherModal: return "another modal";
  }
  return "?";
}

// The question the cases ask inside the page; accepting it shows the statistics.
NestedOverlay question() { return ConfirmOverlay{"Delete?", "Really?", Message{m::ShowStats{}}}; }

// Builds the modal a case starts from. slot_of is its reverse, so a new Slot value needs a branch
// in both.
std::optional<Overlay> overlay_of(Slot s) {
  switch (s) {
    case Slot::Empty: return std::nullopt;
    case Slot::PageGeneral: return SettingsOverlay{SettingsSection::General, std::nullopt};
    case Slot::PageGeneralAsking: return SettingsOverlay{SettingsSection::General, question()};
    case Slot::PageArchive: return SettingsOverlay{SettingsSection::Archive, std::nullopt};
    case Slot::OtherModal: return ErrorDetailsOverlay{"trace"};
  }
  return std::nullopt;
}

// Reads the modal slot back as a Slot and records a failure for a state the enum cannot express. A
// page at Shortcuts, for example, fails the General check and is still returned as PageGeneral or
// PageGeneralAsking.
Slot slot_of(const std::optional<Overlay>& overlay) {
  if (!overlay) return Slot::Empty;
  const auto* page = std::get_if<SettingsOverlay>(&*overlay);
  if (!page) {
    // EXPECT and not ASSERT, here and below, because ASSERT returns without a value and cannot be
    // used in a function that returns one.
    EXPECT_TRUE(std::holds_alternative<ErrorDetailsOverlay>(*overlay)) << "the other modal was replaced";
    return Slot::OtherModal;
  }
  if (page->section == SettingsSection::Archive) {
    EXPECT_FALSE(page->nested);
    return Slot::PageArchive;
  }
  EXPECT_EQ(page->section, SettingsSection::General);
  if (!page->nested) return Slot::PageGeneral;
  const auto* asked = std::get_if<ConfirmOverlay>(&*page->nested);
  // The title tells question()'s own overlay from another confirmation that might have taken its
  // place.
  EXPECT_TRUE(asked && asked->title == "Delete?");
  return Slot::PageGeneralAsking;
}

// An App with a workspace put straight into Ready. Nothing is loaded from the vault path, so the
// cases can set the overlay and the inputs by hand and look only at what a message changes.
struct SettingsPage : ::testing::Test {
  App app;
  void SetUp() override {
    set_locale("en");
    app.clock = std::make_shared<FakeClock>();
    VaultWorkspace ws;
    ws.vault_root = "/settings-test/vault";
    app.phase = Ready{std::move(ws)};
  }
  // The presence settings are installed outside app, so a fresh App in the next test would not
  // undo the 75 that the table test installs.
  void TearDown() override { install_presence_settings(60, 0); }

  // Half-typed inputs that every opening and section change empties.
  void type_into_inputs() {
    app.founder_search = "Lis";
    app.export_person_search = "Anna";
    app.vocabulary_editor.vocab_add_name = "godparent";
    app.vocabulary_editor.vocab_rename = VocabRenameDraft{"witness", VocabList::Relations, "witness"};
    app.vocabulary_editor.vocab_add_open = true;
    app.vocabulary_editor.vocab_add_placement = RelationPlacement::Above;
    app.vocabulary_editor.vocab_tab = VocabList::Relations;
    app.presence_span_input = "7x";
  }
  // True only when all of the inputs are back at their defaults. The span has to read "75", so
  // this holds only after install_presence_settings(75, 0).
  bool inputs_reset() const {
    return app.founder_search.empty() && app.export_person_search.empty() && app.vocabulary_editor.vocab_add_name.empty() &&
           !app.vocabulary_editor.vocab_rename && !app.vocabulary_editor.vocab_add_open &&
           app.vocabulary_editor.vocab_add_placement == RelationPlacement::Same && app.presence_span_input == "75";
  }
  // Not the same as !inputs_reset(), which is also true after a partial reset: with only
  // founder_search cleared, both functions return false. Two of the inputs stand for the rest.
  bool inputs_untouched() const { return app.founder_search == "Lis" && app.presence_span_input == "7x"; }
};

// Runs all rows on one App. What a row depends on is therefore set again before its message, and
// the order of the rows does not matter.
TEST_F(SettingsPage, EachMessageInEachStateOfTheModalSlot) {
  struct Case {
    SettingsMsg msg;
    Slot before;
    Slot after;
    SettingsSection remembered_after;  // the page's memory starts at Shortcuts
    // Whether the message empties the half-typed inputs; where it is false they must be left as
    // typed.
    bool inputs_reset;
    // Left at false by all rows but one: Confirm with a question open on the page.
    bool question_accepted = false;
  };
  using S = SettingsSection;
  using M = SettingsMsg;
  // In each row the inner braces make the SettingsMsg, followed by the slot before and after. Open
  // at Archive from PageGeneralAsking, for example, ends in PageArchive, remembers Archive and
  // empties the inputs. Open at General from the same slot changes nothing, and the memory stays
  // at Shortcuts although the page shows General.
  const std::vector<Case> cases = {
      // Toggle reopens where the user left; closes the page; leaves another modal.
      {{M::Toggle{}}, Slot::Empty, Slot::Empty, S::Shortcuts, true},  // after: the page at Shortcuts, checked below
      {{M::Toggle{}}, Slot::PageGeneralAsking, Slot::Empty, S::Shortcuts, false},
      {{M::Toggle{}}, Slot::OtherModal, Slot::OtherModal, S::Shortcuts, false},
      // Open: at another section the question goes; at the same one it stays.
      {{M::Open{S::Archive}}, Slot::Empty, Slot::PageArchive, S::Archive, true},
      {{M::Open{S::Archive}}, Slot::PageGeneralAsking, Slot::PageArchive, S::Archive, true},
      {{M::Open{S::General}}, Slot::PageGeneralAsking, Slot::PageGeneralAsking, S::Shortcuts, false},
      {{M::Open{S::Archive}}, Slot::OtherModal, Slot::OtherModal, S::Shortcuts, false},
      // Section only moves an open page, and only to another section.
      {{M::Section{S::Archive}}, Slot::PageGeneralAsking, Slot::PageArchive, S::Archive, true},
      {{M::Section{S::General}}, Slot::PageGeneralAsking, Slot::PageGeneralAsking, S::Shortcuts, false},
      {{M::Section{S::Archive}}, Slot::Empty, Slot::Empty, S::Shortcuts, false},
      {{M::Section{S::Archive}}, Slot::OtherModal, Slot::OtherModal, S::Shortcuts, false},
      // A question needs the page; without it the question is dropped.
      {{M::Ask{question()}}, Slot::PageGeneral, Slot::PageGeneralAsking, S::Shortcuts, false},
      {{M::Ask{question()}}, Slot::Empty, Slot::Empty, S::Shortcuts, false},
      {{M::Ask{question()}}, Slot::OtherModal, Slot::OtherModal, S::Shortcuts, false},
      // Confirm accepts only the page's own question; the page stays.
      {{M::Confirm{}}, Slot::PageGeneralAsking, Slot::PageGeneral, S::Shortcuts, false, true},
      {{M::Confirm{}}, Slot::PageGeneral, Slot::PageGeneral, S::Shortcuts, false},
      {{M::Confirm{}}, Slot::Empty, Slot::Empty, S::Shortcuts, false},
      {{M::Confirm{}}, Slot::OtherModal, Slot::OtherModal, S::Shortcuts, false},
      // Cancel drops the question and keeps the page.
      {{M::Cancel{}}, Slot::PageGeneralAsking, Slot::PageGeneral, S::Shortcuts, false},
      {{M::Cancel{}}, Slot::Empty, Slot::Empty, S::Shortcuts, false},
      {{M::Cancel{}}, Slot::OtherModal, Slot::OtherModal, S::Shortcuts, false},
  };
  // Must come before the loop, because inputs_reset() compares the span with this 75. It also
  // differs from the 60 that TearDown puts back.
  install_presence_settings(75, 0);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(::testing::Message() << "case " << i << ", from " << slot_name(c.before));
    // The reference is used again after the update, which works because no row leaves the vault
    // and so the workspace stays in place.
    VaultWorkspace& ws = *app.workspace();
    ws.overlay = overlay_of(c.before);
    // Shortcuts is neither of the sections that the slots use, so a wrong write of General or
    // Archive shows up.
    app.settings_section = S::Shortcuts;
    app.nav_histories.clear();
    // Different start values make a copy visible: settings_status_changes becomes 7 if the counter
    // was copied and stays 0 if not.
    app.status_changes = 7;
    app.settings_status_changes = 0;
    type_into_inputs();

    const tk::Task task = app.update(settings_message(c.msg));

    // The page then stands at Shortcuts, which Slot has no value for, so slot_of would record a
    // failure. This row is checked by hand instead.
    const bool toggled_open = std::holds_alternative<M::Toggle>(c.msg.value) && c.before == Slot::Empty;
    if (toggled_open) {
      ASSERT_TRUE(ws.overlay);
      const auto* page = std::get_if<SettingsOverlay>(&*ws.overlay);
      ASSERT_TRUE(page);
      EXPECT_EQ(page->section, S::Shortcuts);
      EXPECT_FALSE(page->nested);
    } else {
      EXPECT_EQ(slot_of(ws.overlay), c.after) << slot_name(slot_of(ws.overlay));
    }
    EXPECT_EQ(app.settings_section, c.remembered_after);
    EXPECT_EQ(inputs_reset(), c.inputs_reset);
    if (!c.inputs_reset) {
      EXPECT_TRUE(inputs_untouched());
    }
    EXPECT_EQ(app.vocabulary_editor.vocab_tab, VocabList::Relations) << "the selected vocabulary tab is not an input";
    // True when an empty slot now holds the page. Open from Empty counts through c.after; Section
    // from Empty stays Empty and does not. The Toggle row lists Empty as its after, so it needs
    // toggled_open.
    const bool opened = c.before == Slot::Empty && (toggled_open || c.after != Slot::Empty);
    EXPECT_EQ(app.settings_status_changes, opened ? 7u : 0u) << "the status counter is copied only on opening";
    // Accepting the question dispatched its message (the statistics visit is recorded).
    EXPECT_EQ(!app.nav_histories.empty(), c.question_accepted);
    // The accepted question's message may return work of its own, so the task is checked only in
    // the other rows.
    if (!c.question_accepted) {
      EXPECT_TRUE(task.is_none());
    }
  }
}

TEST_F(SettingsPage, AnImportQuestionReplacesOrMergesByItsFlag) {
  struct Case {
    bool replace;
    const char* dispatched;
  };
  for (const Case& c : {Case{true, "ImportConfirmed(\"gedcom\""}, Case{false, "MergeConfirmed(\"gedcom\""}}) {
    SCOPED_TRACE(c.dispatched);
    // The question is placed directly instead of through Ask, so the pass depends on Confirm
    // alone.
    app.workspace()->overlay = SettingsOverlay{SettingsSection::Data, ImportOverlay{"/in/family.ged", "gedcom", c.replace}};
    // The import itself is the vault handler's: the message starts it (its
    // job is not run here) and the settings page closes for it.
    app.import_progress = {};
    app.profile = desktop::product_profile();
    app.update(settings_message(SettingsMsg::Confirm{}));
    // Already set when update returns, before any import job has run.
    EXPECT_TRUE(app.import_progress.busy) << c.dispatched;
    ASSERT_TRUE(app.status);
    EXPECT_EQ(app.status->text, lookup_text("status.importing"));
    EXPECT_FALSE(app.workspace()->overlay);
    app.import_progress = {};
  }
}

// The first question is a ConfirmOverlay and the second an ImportOverlay, so the type held at the
// end tells which one remained.
TEST_F(SettingsPage, AQuestionAskedAgainReplacesTheFirst) {
  app.workspace()->overlay = SettingsOverlay{SettingsSection::Data, question()};
  app.update(settings_message(SettingsMsg::Ask{ImportOverlay{"/in/x.csv", "csv", false}}));
  const auto& page = std::get<SettingsOverlay>(*app.workspace()->overlay);
  ASSERT_TRUE(page.nested);
  EXPECT_TRUE(std::holds_alternative<ImportOverlay>(*page.nested));
}

TEST_F(SettingsPage, OnlyTheSettingsMessageIsTaken) {
  // Called directly and not through app.update, because the test needs the outcome itself: whether
  // the message was consumed or passed on.
  HandlerOutcome out = handle_settings_message(app, m::ClearStatus{});
  ASSERT_FALSE(out.is_consumed());
  // A message that is not taken comes back unchanged inside Pass. The ASSERT above has to stop the
  // test first, since std::get throws on a consumed outcome.
  EXPECT_EQ(std::get<HandlerOutcome::Pass>(out.value).message, Message{m::ClearStatus{}});
  // A message without its payload is taken and does nothing.
  EXPECT_TRUE(handle_settings_message(app, m::Settings{}).is_consumed());
  EXPECT_FALSE(app.workspace()->overlay);
}

// The answer is a pair: whether the edited person's state has a patch, and that state's flag. Both
// are false without a vault, without an edited person or without a state for that person.
TEST_F(SettingsPage, TheEditedPersonsStateIsReadOnlyForTheEditedPerson) {
  struct Case {
    const char* name;
    bool vault;
    // The person the workspace names as edited. States are stored for I1 and I2 only, so I9 finds
    // none.
    std::optional<std::string> edited;
    bool with_patch;
    bool flag;
    App::EditedPersonState expected;
  };
  const std::vector<Case> cases = {
      {"no vault", false, "I1", true, true, {false, false}},
      {"no edited person", true, std::nullopt, true, true, {false, false}},
      {"an edited person without a state", true, "I9", true, true, {false, false}},
      {"a state without a patch", true, "I1", false, true, {false, true}},
      {"a patch without the flag", true, "I1", true, false, {true, false}},
      {"a patch and the flag", true, "I1", true, true, {true, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new App for each row, so that no stored state carries over from the row before.
    App probe;
    if (c.vault) {
      VaultWorkspace ws;
      ws.edited_person = c.edited;
      // The phase must be Ready before the states are stored, because they live in the workspace.
      // This is also why the row without a vault stores none.
      probe.phase = Ready{std::move(ws)};
      // Another person's state carries the opposite answer: it must not be read.
      probe.store_edit_state("I2", PersonDraft{}, c.with_patch ? std::nullopt : std::optional(GraphPatch{}), !c.flag);
      // In the row "a state without a patch", I1 gives {false, true} and I2 would give {true,
      // false}, so reading the wrong person fails the comparison.
      probe.store_edit_state("I1", PersonDraft{}, c.with_patch ? std::optional(GraphPatch{}) : std::nullopt, c.flag);
    }
    EXPECT_EQ(probe.edited_person_state(), c.expected);
  }
}

// Covers the two phases without a workspace, NoVault and Failed, with a new App for each message.
// The question about leaving is tested apart at the end, since it is the one that does have an
// effect here.
TEST(SettingsWithoutVault, EveryMessageIsConsumedWithoutEffectButTheImmediateLeave) {
  using M = SettingsMsg;
  const std::vector<SettingsMsg> ignored = {
      {M::Toggle{}},  {M::Open{SettingsSection::About}}, {M::Section{SettingsSection::About}},
      {M::Ask{question()}}, {M::Ask{ImportOverlay{"/in/a.ged", "gedcom", true}}}, {M::Confirm{}},
      {M::Cancel{}},
  };
  for (const VaultPhase& start : {VaultPhase{NoVault{"pick one"}}, VaultPhase{Failed{"gone"}}}) {
    for (std::size_t i = 0; i < ignored.size(); ++i) {
      SCOPED_TRACE(::testing::Message() << "phase " << start.index() << ", message " << i);
      App app;
      app.phase = start;
      app.founder_search = "Lis";
      // Created just before the update, so the count below covers the warnings logged while this
      // message is handled.
      log::Capture capture;
      EXPECT_TRUE(app.update(settings_message(ignored[i])).is_none());
      EXPECT_EQ(app.phase.index(), start.index());
      // The index alone would not notice a NoVault replaced by another NoVault; the kept text
      // does.
      if (const auto* none = std::get_if<NoVault>(&app.phase)) {
        EXPECT_EQ(none->message, "pick one");
      }
      EXPECT_EQ(app.founder_search, "Lis") << "no inputs were reset";
      // The messages above name About, so a section remembered without an open page would differ
      // from General.
      EXPECT_EQ(app.settings_section, SettingsSection::General);
      EXPECT_EQ(capture.count(log::Level::Warn), 0u) << "nothing else was dispatched";
    }
  }
  // Leaving needs no open vault: a failed opening goes to the picker.
  App app;
  app.phase = Failed{"gone"};
  app.update(settings_message(M::Ask{LeaveArchiveOverlay{}}));
  ASSERT_TRUE(std::holds_alternative<NoVault>(app.phase));
  EXPECT_EQ(std::get<NoVault>(app.phase).message, "");
}

// --- Leaving the vault, end to end -----------------------------------------

// A launched window on "Lis family", one person, opened at start.
struct LeaveVault : ::testing::Test {
  // Declared before d because d's lambda assigns it. Members are built in declaration order, so in
  // the reverse order vault could be written before it exists.
  fs::path vault;
  testing::Driver d{[this](testing::ScratchHome& home) {
    vault = home.root() / "Lis family";
    // The id is quoted because a plain YAML value cannot begin with @.
    spit(vault / "Persons" / "I1.md", "---\ntype: person\nid: \"@I1@\"\nname: Anna Lis\n---\n");
    // update_check stands before [[vaults]] because in TOML a key after a table header belongs to
    // that table.
    home.write_settings(fmt::format("update_check = false\n[[vaults]]\nid = \"lis\"\nname = \"Lis\"\npath = \"{}\"\n",
                                    vault.string()));
  }};
  void SetUp() override {
    d.start();
    // A fatal failure in SetUp keeps the test body from running, so the tests can use the
    // workspace without checking it first.
    ASSERT_TRUE(d.app().vault_open());
  }
};

TEST_F(LeaveVault, WithoutUnsavedEditsTheVaultIsLeftAtOnceWithOrWithoutThePage) {
  for (bool page_shown : {true, false}) {
    SCOPED_TRACE(page_shown ? "page shown" : "page not shown");
    // The first pass leaves the vault, so the second has to open it again; in the first pass SetUp
    // has already done so.
    if (!d.app().vault_open()) d.run(spawn_vault_open_job(vault));
    ASSERT_TRUE(d.app().vault_open());
    if (page_shown) d.send(settings_message(SettingsMsg::Toggle{}));
    const auto handled = d.send(settings_message(SettingsMsg::Ask{LeaveArchiveOverlay{}}));
    ASSERT_TRUE(std::holds_alternative<NoVault>(d.app().phase));
    EXPECT_EQ(std::get<NoVault>(d.app().phase).message, "");
    // The text is looked up by its key, so the check does not depend on the wording or on the
    // language in use.
    EXPECT_TRUE(d.view().find_text(lookup_text("app.create_archive"))) << "the vault picker is shown";
  }
}

// Sends the same request three times: without the page, with the page and then cancelled, and with
// the page and then accepted. The draft must survive the first two.
TEST_F(LeaveVault, WithUnsavedEditsTheVaultIsLeftOnlyAfterTheQuestionIsAccepted) {
  App& app = d.app();
  PersonDraft draft;
  draft.id = "I1";
  draft.given = "Anna";
  app.store_edit_state("I1", draft, std::nullopt, false);
  // Storing a state does not make its person the edited one; the workspace names that person
  // separately.
  app.workspace()->edited_person = "I1";
  // Changed after the state was stored with "Anna", so the draft now differs from what it started
  // as and counts as an unsaved change.
  app.workspace()->edit_states.at("I1").draft.given = "Hanna";
  // Without an unsaved change the vault would be left at once and the steps below would test the
  // wrong path, so the test stops here.
  ASSERT_TRUE(edit_form_unsaved_change_count(app).first);
  const Message leave = settings_message(SettingsMsg::Ask{LeaveArchiveOverlay{}});

  // Without the page there is nowhere to ask: the request is dropped.
  d.send(leave);
  ASSERT_TRUE(app.vault_open());
  EXPECT_FALSE(app.workspace()->overlay);
  EXPECT_EQ(app.workspace()->edit_states.at("I1").draft.given, "Hanna") << "the draft is kept";

  // In the page the question waits; cancelling it keeps the vault and the draft.
  d.send(settings_message(SettingsMsg::Toggle{}));
  d.send(leave);
  ASSERT_TRUE(app.vault_open());
  // Refers into the overlay, which Cancel changes, so it is not used after the next two checks.
  const auto& page = std::get<SettingsOverlay>(*app.workspace()->overlay);
  ASSERT_TRUE(page.nested);
  EXPECT_TRUE(std::holds_alternative<LeaveArchiveOverlay>(*page.nested));
  d.send(settings_message(SettingsMsg::Cancel{}));
  ASSERT_TRUE(app.vault_open());
  EXPECT_TRUE(app.workspace()->edit_states.contains("I1"));

  // Asked again and accepted: the draft is abandoned and the picker shown.
  d.send(leave);
  d.send(settings_message(SettingsMsg::Confirm{}));
  // One Confirm is enough: the unsaved draft raises no second question.
  ASSERT_TRUE(std::holds_alternative<NoVault>(app.phase));
  EXPECT_TRUE(d.view().find_text(lookup_text("app.create_archive")));
}

}  // namespace
}  // namespace corvane::ui
