// The vault picker end to end: a launched window in a scratch home, real
// folders and git, the picker's controls pressed through the view and the
// folder dialog answered by the driver's scripted host.
#include "gui/vault_ops/picker_arms.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>

#include "config/archives.hpp"
#include "config/settings_file.hpp"
#include "gui/app/messages/edit_form.hpp"
#include "gui/app/messages/vault.hpp"
#include "gui/state/edit_states.hpp"
#include "gui/vault_ops/demo.hpp"
#include "gui/vault_ops/file_dialogs.hpp"
#include "i18n/locale.hpp"
#include "platform/process.hpp"
#include "support/driver.hpp"
#include "vault/known_vaults.hpp"
#include "vault_ops_support.hpp"

namespace corvane::ui {
namespace {

namespace fs = std::filesystem;
using corvane::testing::ScopedEnv;
using corvane::testing::slurp;
using corvane::testing::spit;
using vault_ops_testing::git_in;
using vault_ops_testing::names_in;
using vault_ops_testing::known_ids;
using vault_ops_testing::dialogs_in;

// Drives a window that starts with no vault and checks what creating, opening, building the demo
// and bringing in a folder leave behind. A test presses controls through the view or sends the
// message directly, then compares the app's phase, the folders under the archives root and the
// vault list in the settings. A refused or cancelled action must leave the folders and the list
// untouched. The second fixture starts with a vault already open and a changed draft, because
// leaving a vault then has to ask first.
struct Picker : ::testing::Test {
  testing::Driver d;
  // Initialised after the driver because members are built in declaration order. It keeps its
  // value even when a test later changes the environment that default_archives_root reads.
  fs::path root = *default_archives_root();

  void SetUp() override {
    d.start();
    // A fatal failure here makes gtest skip the test body, so the tests can rely on starting in
    // the picker.
    ASSERT_TRUE(std::holds_alternative<NoVault>(d.app().phase));
  }

  // Null in every phase but NoVault, so the result doubles as the check that the picker is
  // showing.
  const NoVault* picker() const { return std::get_if<NoVault>(&d.app().phase); }
  // Dereferences the workspace without a check, so assert vault_open() before calling it.
  const fs::path& open_root() { return d.app().workspace()->vault_root; }

  void type_name(std::string_view name) {
    auto& view = d.view();
    // The click puts the focus in the field; the typing that follows goes there. A failed ASSERT
    // leaves this helper, not the test that called it.
    ASSERT_TRUE(view.click_id("archive-name"));
    view.type(name);
  }
  // Finds the control by its translated label, so the key must have a text that is visible in the
  // current view. The key is printed on failure.
  void press(const char* key) { ASSERT_TRUE(d.view().click(lookup_text(key))) << key; }

  // A folder of another program's vault: a git history, a link to a file
  // outside it and a FIFO.
  fs::path their_folder(const std::string& name) {
    const fs::path source = d.home().root() / "elsewhere" / name;
    spit(source / "Persons" / "Ann.md", "---\ntype: person\nid: \"@I1@\"\nname: Ann Smith\n---\n");
    git_in(source, {"init", "-q"});
    // The identity is given on the command line, so the commit does not depend on a git
    // configuration in the scratch home.
    git_in(source, {"-c", "user.name=T", "-c", "user.email=t@example.invalid", "add", "."});
    git_in(source, {"-c", "user.name=T", "-c", "user.email=t@example.invalid", "commit", "-qm", "their history"});
    spit(d.home().root() / "secret" / "id_rsa", "secret\n");
    // Added after the commit, like the FIFO below, so the history holds Ann's note and neither of
    // the two special files.
    fs::create_symlink(d.home().root() / "secret" / "id_rsa", source / "key.md");
    // EXPECT and not ASSERT, since gtest's fatal assertions need a function that returns void.
    EXPECT_EQ(::mkfifo((source / "pipe.md").c_str(), 0600), 0);
    return source;
  }

  // Picks `folder` (none: cancels) in the bring-in dialog opened from the picker.
  void bring_in(std::optional<fs::path> folder) {
    // Queued before the press, so that an answer is waiting when the dialog opens. With nothing
    // queued the dialog counts as cancelled.
    if (folder) d.tasks().dialog_answers.push_back({*folder});
    press("app.bring_in_folder");
  }
};

TEST_F(Picker, ATypedNameCreatesAnEmptyVaultListedFirstAndSwitchingReturnsToThePicker) {
  // Listed in the settings while its folder does not exist yet; the folder is made further down,
  // just before this vault is opened.
  add_vault_entry(VaultEntry{"old", "Old", d.home().root() / "old", false, std::nullopt});
  type_name("  Family tree ");
  ASSERT_TRUE(picker());
  // Typed a character at a time: the whole name arrives only when the field
  // shows what was typed so far.
  EXPECT_EQ(picker()->typed_name, "  Family tree ");
  // Creation trims the name and derives the id and folder from it: "  Family tree " is listed as
  // "Family tree" with the id and folder "family-tree".
  press("app.create_archive");

  ASSERT_TRUE(d.app().vault_open());
  EXPECT_EQ(open_root(), root / "family-tree");
  EXPECT_TRUE(d.app().workspace()->tree->persons.empty());
  const auto vaults = load_app_config().vaults;
  // Fatal, because the lines below index into the list.
  ASSERT_EQ(vaults.size(), 2u);
  EXPECT_EQ(vaults[0].id, "family-tree");
  EXPECT_EQ(vaults[0].name, "Family tree");
  EXPECT_EQ(vaults[0].path, root / "family-tree");
  EXPECT_TRUE(vaults[0].managed);

  d.send(m::SwitchArchive{});
  ASSERT_TRUE(picker());
  // Returning to the picker starts with an empty field; the name typed for the previous vault is
  // not carried over.
  EXPECT_EQ(picker()->typed_name, "");
  EXPECT_TRUE(d.view().find_text(lookup_text("app.create_archive")));

  // A known vault opens by its id and comes first; an unknown id changes nothing.
  fs::create_directories(d.home().root() / "old");
  d.send(m::ArchiveNameTyped{"half typed"});
  d.send(m::OpenArchive{"nobody"});
  ASSERT_TRUE(picker());
  // The half typed name surviving shows that the picker's state was left alone, not rebuilt in the
  // same phase.
  EXPECT_EQ(picker()->typed_name, "half typed");
  EXPECT_EQ(known_ids(), (std::vector<std::string>{"family-tree", "old"}));
  d.send(m::OpenArchive{"old"});
  ASSERT_TRUE(d.app().vault_open());
  EXPECT_EQ(open_root(), d.home().root() / "old");
  EXPECT_EQ(known_ids(), (std::vector<std::string>{"old", "family-tree"}));
}

TEST_F(Picker, CreatingNeedsANameAndThePicker) {
  // The last value is a tab and an ideographic space (U+3000), so the blank check has to know
  // Unicode white space and not just the ASCII kind.
  for (const char* typed : {"", "   ", "\t\u3000"}) {
    d.send(m::ArchiveNameTyped{typed});
    d.send(m::CreateArchive{});
    EXPECT_TRUE(picker()) << typed;
  }
  EXPECT_TRUE(names_in(root).empty());
  EXPECT_TRUE(known_ids().empty());
  // A blank name is refused silently: no error line appears.
  EXPECT_FALSE(d.app().status);

  // Outside the picker a typed name is dropped and nothing is created.
  d.app().phase = Failed{"unreadable"};
  d.send(m::ArchiveNameTyped{"Smith"});
  d.send(m::CreateArchive{});
  // The phase is still Failed, so neither message moved the app to the picker or into a vault.
  ASSERT_TRUE(std::holds_alternative<Failed>(d.app().phase));
  EXPECT_TRUE(names_in(root).empty());
  EXPECT_TRUE(known_ids().empty());
}

TEST_F(Picker, TheDemoIsBuiltOnceThenOpenedAsItIsAndListedOnce) {
  press("app.try_demo");
  const fs::path demo = root / "Demo vault";
  ASSERT_TRUE(d.app().vault_open());
  EXPECT_EQ(open_root(), demo);
  EXPECT_EQ(d.app().workspace()->tree->persons.size(), 13u);
  EXPECT_EQ(d.app().workspace()->tree->families.size(), 5u);
  EXPECT_EQ(git_in(demo, {"log", "--format=%s"}), "Create demo vault\n") << "one commit, no snapshot before it";
  EXPECT_EQ(known_ids(), std::vector<std::string>{"demo-vault"});

  // Another vault comes first; the demo again: opened as it is, moved first.
  d.send(m::SwitchArchive{});
  // Sent as a message instead of typed, which sets the field in one step. "Smith" gets the id
  // "smith" and is listed ahead of the demo.
  d.send(m::ArchiveNameTyped{"Smith"});
  d.send(m::CreateArchive{});
  EXPECT_EQ(known_ids(), (std::vector<std::string>{"smith", "demo-vault"}));
  // A marker inside the demo folder. It has no person header, so the count of 13 persons below
  // stays the same while the file shows whether the folder was rebuilt.
  spit(demo / "Persons" / "mine.md", "kept\n");
  d.send(m::OpenDemoVault{});
  ASSERT_TRUE(d.app().vault_open());
  EXPECT_EQ(open_root(), demo);
  // A build would have cleared the folder and committed its notes again.
  const std::string log = git_in(demo, {"log", "--reverse", "--format=%s"});
  // With --reverse the oldest commit comes first, so later commits of other kinds are allowed
  // after the build's own.
  EXPECT_TRUE(log.starts_with("Create demo vault\n")) << log;
  // The search starts at position 1 to step over the first subject; any further match would mean a
  // second build.
  EXPECT_EQ(log.find("Create demo vault", 1), std::string::npos) << log;
  EXPECT_EQ(slurp(demo / "Persons" / "mine.md"), "kept\n");
  EXPECT_EQ(d.app().workspace()->tree->persons.size(), 13u);
  EXPECT_EQ(known_ids(), (std::vector<std::string>{"demo-vault", "smith"}));
}

TEST_F(Picker, TheDemoFolderListedInAnotherSpellingIsListedOnce) {
  // Gives the demo folder as "<root>/./Demo vault//". It names the same place, but a plain text
  // comparison with the demo's path would miss it and add a third entry.
  const std::string spelled = (root / "." / "Demo vault").string() + "//";
  d.home().write_settings(
      fmt::format("[[vaults]]\nid = \"x\"\nname = \"X\"\npath = \"/x\"\n"
                  "[[vaults]]\nid = \"mine\"\nname = \"Mine\"\npath = \"{}\"\nmanaged = true\n",
                  spelled));
  d.send(m::OpenDemoVault{});
  ASSERT_TRUE(d.app().vault_open());
  EXPECT_EQ(open_root(), root / "Demo vault");
  // The existing entry keeps its own id "mine" and moves ahead of "x"; no "demo-vault" entry is
  // added.
  EXPECT_EQ(known_ids(), (std::vector<std::string>{"mine", "x"}));
}

TEST_F(Picker, ADemoFolderWhosePersonsIsAFileIsBuilt) {
  const fs::path demo = root / "Demo vault";
  // Leaves a demo folder that exists but has a plain file where the notes folder belongs. The
  // folder's mere existence must therefore not count as a finished demo.
  spit(demo / "Persons", "not a folder\n");
  d.send(m::OpenDemoVault{});
  ASSERT_TRUE(d.app().vault_open());
  EXPECT_EQ(d.app().workspace()->tree->persons.size(), 13u);
  // The build has to replace the file with a folder, or the demo's person notes would have nowhere
  // to go.
  EXPECT_TRUE(fs::is_directory(demo / "Persons"));
  EXPECT_EQ(git_in(demo, {"log", "--format=%s"}), "Create demo vault\n");
}

TEST_F(Picker, WithoutAPlaceForArchivesTheDemoSaysSo) {
  // A data folder that is no text has no archives folder.
  ScopedEnv data("XDG_DATA_HOME", (d.home().root() / "data\xff").c_str());
  // Confirms the precondition: the byte 0xFF is not valid UTF-8, so the path cannot be turned into
  // text and no root is returned.
  ASSERT_FALSE(default_archives_root());
  d.send(m::OpenDemoVault{});
  ASSERT_TRUE(picker());
  // Fatal, because the status is dereferenced right after.
  ASSERT_TRUE(d.app().status);
  EXPECT_TRUE(d.app().status->is_error());
  EXPECT_EQ(d.app().status->text, "Couldn't find a place to create the demo vault on this system.");
  EXPECT_TRUE(known_ids().empty());
}

TEST_F(Picker, TheBringInDialogAsksForOneFolderAndACancelChangesNothing) {
  d.send(m::ArchiveNameTyped{"kept"});
  // Calls update directly instead of send, so the returned task can be inspected before anything
  // runs it.
  tk::Task task = d.app().update(m::BringInFolderPicker{});
  const auto dialogs = dialogs_in(task);
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].kind, tk::task::Dialog::Kind::Folder);
  EXPECT_TRUE(dialogs[0].options.filters.empty());
  EXPECT_EQ(dialogs[0].options.file_name, "");
  EXPECT_EQ(dialogs[0].options.title, "");
  EXPECT_TRUE(dialogs[0].options.directory.empty());
  // Multiple selection is off, so an answer can hold one folder at most.
  EXPECT_FALSE(dialogs[0].options.multiple);
  ASSERT_TRUE(picker()) << "the picker stays while the dialog shows";

  // Cancelled: the answer holds no folder and nothing happens.
  const auto handled = d.run(std::move(task));
  // Running the task yields the messages that were handled. A cancel still produces one
  // FolderToBringIn, whose optional folder is empty.
  ASSERT_EQ(handled.size(), 1u);
  ASSERT_TRUE(handled[0].get_if<m::FolderToBringIn>());
  EXPECT_FALSE(handled[0].get_if<m::FolderToBringIn>()->v0);
  ASSERT_TRUE(picker());
  EXPECT_EQ(picker()->typed_name, "kept");
  EXPECT_FALSE(d.app().status);
  EXPECT_TRUE(names_in(root).empty());

  // Two quick presses: two dialogs, each answered on its own.
  std::vector<tk::Task> two;
  two.push_back(d.app().update(m::BringInFolderPicker{}));
  two.push_back(d.app().update(m::BringInFolderPicker{}));
  // No answer is queued for either dialog, so both are cancelled, and each still sends its own
  // message.
  EXPECT_EQ(d.run(tk::Task::batch(std::move(two))).size(), 2u);
}

TEST_F(Picker, BringingInKeepsTheHistoryLinksNothingAndOpensTheCopy) {
  const fs::path source = their_folder("their vault");
  // The name field is empty here, so the folder supplies the name: "their vault" becomes the id
  // and folder "their-vault".
  bring_in(source);
  ASSERT_TRUE(d.app().vault_open());
  const fs::path copy = root / "their-vault";
  EXPECT_EQ(open_root(), copy);
  EXPECT_EQ(d.app().workspace()->tree->persons.size(), 1u);
  const auto vaults = load_app_config().vaults;
  ASSERT_EQ(vaults.size(), 1u);
  EXPECT_EQ(vaults[0].id, "their-vault");
  EXPECT_EQ(vaults[0].name, "their vault");
  EXPECT_TRUE(vaults[0].managed);
  // The copied repository has just the commit made in the source, so bringing in adds no commit of
  // its own.
  EXPECT_EQ(git_in(copy, {"log", "--format=%s"}), "their history\n");
  // symlink_status looks at the entry itself. A check that follows links would also report "not
  // found" for a copied link whose target is gone.
  EXPECT_EQ(fs::symlink_status(copy / "key.md").type(), fs::file_type::not_found);
  EXPECT_EQ(fs::symlink_status(copy / "pipe.md").type(), fs::file_type::not_found);
  EXPECT_TRUE(fs::is_symlink(source / "key.md")) << "the picked folder stays as it was";

  // A typed name names the copy.
  d.send(m::SwitchArchive{});
  d.send(m::ArchiveNameTyped{" Kowalscy "});
  bring_in(source);
  ASSERT_TRUE(d.app().vault_open());
  EXPECT_EQ(open_root(), root / "kowalscy");
  // The newest vault is listed first, so index 0 is this second copy and not "their-vault".
  EXPECT_EQ(load_app_config().vaults[0].name, "Kowalscy");
}

TEST_F(Picker, TheFolderAboveTheArchivesIsRefusedAndNothingIsCreated) {
  fs::create_directories(root);
  d.send(m::ArchiveNameTyped{"Everything"});
  // The picked folder contains the archives root, so a copy placed there would lie inside its own
  // source.
  bring_in(root.parent_path());
  ASSERT_TRUE(picker());
  EXPECT_EQ(picker()->typed_name, "") << "a failed bring-in returns to an empty picker";
  ASSERT_TRUE(d.app().status);
  EXPECT_TRUE(d.app().status->is_error());
  EXPECT_EQ(d.app().status->text, lookup_text("status.archive_source_too_wide"));
  EXPECT_TRUE(names_in(root).empty());
  EXPECT_TRUE(known_ids().empty());
}

TEST_F(Picker, TwoBringInsOfOneNameStartedTogetherGetTwoFoldersAndTwoEntries) {
  const fs::path source = d.home().root() / "Smith";
  // Twenty notes give the count at the end something to catch: a copy that lost files would not
  // have exactly 20.
  for (int i = 0; i < 20; ++i) spit(source / "Persons" / ("p" + std::to_string(i) + ".md"), "x\n");
  // Both start from the same list, before either has landed.
  std::vector<tk::Task> jobs;
  // update returns the task without running it, so the second request is made while the first is
  // still pending and the phase is already Loading.
  jobs.push_back(d.app().update(m::FolderToBringIn{source}));
  jobs.push_back(d.app().update(m::FolderToBringIn{source}));
  ASSERT_TRUE(std::holds_alternative<Loading>(d.app().phase));
  EXPECT_EQ(std::get<Loading>(d.app().phase).message, lookup_text("status.bringing_in"));
  d.run(tk::Task::batch(std::move(jobs)));

  const auto vaults = load_app_config().vaults;
  ASSERT_EQ(vaults.size(), 2u);
  EXPECT_NE(vaults[0].id, vaults[1].id);
  EXPECT_NE(vaults[0].path, vaults[1].path);
  // Both copies want the folder "smith"; the second one to claim it moves on to "smith-2". Which
  // request gets which folder is not fixed, so the test does not assume it.
  EXPECT_EQ(names_in(root), (std::vector<std::string>{"smith", "smith-2"}));
  for (const VaultEntry& v : vaults) {
    EXPECT_EQ(v.name, "Smith");
    EXPECT_EQ(names_in(v.path / "Persons").size(), 20u) << v.id;
  }
  ASSERT_TRUE(d.app().vault_open());
  EXPECT_EQ(open_root(), vaults[0].path) << "the last to land is open and first";
}

TEST_F(Picker, TheNameOfABroughtInVault) {
  struct Case {
    const char* typed;
    fs::path folder;
    const char* name;
  };
  // The folder paths need not exist. Dots and a closing slash are resolved first, so
  // "/home/ann/a/b/.." gives "a". A path with no name left, such as "/" or "..", falls back to
  // "Corvane Family", and an invalid byte turns into U+FFFD. A typed name that is not blank wins
  // after trimming.
  const Case cases[] = {
      {"", "/home/ann/their vault", "their vault"},
      {"", "/home/ann/their vault/", "their vault"},
      {"", "/home/ann/a/b/..", "a"},
      {"", "/home/ann/./x/.", "x"},
      {"", "/", "Corvane Family"},
      {"", "..", "Corvane Family"},
      {"", "/home/ann/Kowalscy \xff", "Kowalscy \uFFFD"},
      {"  ", "/home/ann/x", "x"},
      {" Kowalscy\t", "/home/ann/x", "Kowalscy"},
  };
  for (const Case& c : cases) {
    d.app().phase = NoVault{"", c.typed};
    EXPECT_EQ(bring_in_vault_name(d.app(), c.folder), c.name) << c.folder << " typed '" << c.typed << "'";
  }
  // Only the picker holds a typed name.
  d.app().phase = Loading{"Smith"};
  // The text in Loading is a message, so it must not be taken for a typed name; the folder's name
  // is used.
  EXPECT_EQ(bring_in_vault_name(d.app(), "/home/ann/x"), "x");
}

// An open vault whose edit form holds a changed draft of Anna.
struct UnsavedEdits : ::testing::Test {
  // Must stay declared before the driver. The driver's set-up function assigns this path while the
  // driver is being constructed, so the path has to exist by then.
  fs::path vault;
  testing::Driver d{[this](testing::ScratchHome& home) {
    vault = home.root() / "Lis family";
    spit(vault / "Persons" / "I1.md", "---\ntype: person\nid: \"@I1@\"\nname: Anna Lis\n---\n");
    home.write_settings(fmt::format("update_check = false\n[[vaults]]\nid = \"lis\"\nname = \"Lis\"\npath = \"{}\"\n",
                                    vault.string()));
  }};

  void SetUp() override {
    d.start();
    ASSERT_TRUE(d.app().vault_open());
    PersonDraft draft;
    draft.given = "Anna";
    // Stores "Anna" as the starting point of the form. Changing the stored draft to "Hanna"
    // afterwards is what makes it count as unsaved.
    d.app().store_edit_state("I1", draft, std::nullopt, false);
    d.app().workspace()->edited_person = "I1";
    d.app().workspace()->edit_states.at("I1").draft.given = "Hanna";
    ASSERT_TRUE(edit_form_unsaved_change_count(d.app()).first);
  }
};

TEST_F(UnsavedEdits, LeavingOrOpeningTheDemoAsksFirstAndKeepsTheVault) {
  for (const Message& leave : {Message(m::SwitchArchive{}), Message(m::OpenDemoVault{})}) {
    SCOPED_TRACE(variant_name(leave));
    // Removes the question left by the previous round, so that the overlay found below was raised
    // by this message.
    d.app().workspace()->overlay.reset();
    d.send(leave);
    ASSERT_TRUE(d.app().vault_open());
    EXPECT_EQ(d.app().workspace()->vault_root, vault);
    EXPECT_EQ(d.app().workspace()->edit_states.at("I1").draft.given, "Hanna");
    ASSERT_TRUE(d.app().workspace()->overlay);
    const auto* confirm = std::get_if<ConfirmOverlay>(&*d.app().workspace()->overlay);
    ASSERT_TRUE(confirm);
    EXPECT_EQ(confirm->title, "Discard changes?");
    EXPECT_EQ(confirm->body, "You have unsaved edits to this person. Discard them?");
    // The confirm action wraps the very message that was held back, so confirming can carry on
    // with the right one, be it the switch or the demo.
    EXPECT_EQ(*confirm->on_confirm, Message(m::ConfirmDiscardChanges{Box<Message>(leave)}));
  }
  EXPECT_FALSE(fs::exists(*demo_vault_location())) << "no demo was built";
  EXPECT_EQ(known_ids(), std::vector<std::string>{"lis"});

  // Without changes there is nothing to ask.
  d.app().workspace()->overlay.reset();
  // Putting back the stored value makes the draft equal to its starting point again, so the switch
  // goes through at once.
  d.app().workspace()->edit_states.at("I1").draft.given = "Anna";
  d.send(m::SwitchArchive{});
  ASSERT_TRUE(std::holds_alternative<NoVault>(d.app().phase));
  EXPECT_EQ(std::get<NoVault>(d.app().phase).typed_name, "");
}

}  // namespace
}  // namespace corvane::ui
