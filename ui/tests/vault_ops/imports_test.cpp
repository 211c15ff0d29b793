#include "gui/vault_ops/imports.hpp"

#include <gtest/gtest.h>

#include <array>
#include <stdexcept>

#include "gui/app/app.hpp"
#include "gui/app/settings_msg.hpp"
#include "gui/app/status.hpp"
#include "gui/background/import_jobs.hpp"
#include "gui/shell/home/home.hpp"
#include "gui/state/derived_dashboard.hpp"
#include "gui/state/edit_states.hpp"
#include "gui/startup.hpp"
#include "gui/app/messages/edit_form.hpp"
#include "i18n/locale.hpp"
#include "i18n/text_args.hpp"
#include "importer/import_file.hpp"
#include "support/app_status.hpp"
#include "support/driver.hpp"
#include "vault/git.hpp"
#include "vault/media.hpp"
#include "vault/write_registry.hpp"
#include "vault_ops/imports_support.hpp"

namespace corvane::ui {
namespace {

namespace fs = std::filesystem;
using testing::git_subjects;
using testing::kBundleFamilies;
using testing::kBundlePersons;
using testing::vault_files;

const ConfirmOverlay* confirmation(const App& app) {
  const VaultWorkspace* ws = app.workspace();
  if (!ws || !ws->overlay) return nullptr;
  return std::get_if<ConfirmOverlay>(&*ws->overlay);
}

using testing::status_text;

template <class T>
const T* last_of(const std::vector<Message>& handled) {
  const T* found = nullptr;
  for (const Message& m : handled)
    if (const T* mine = m.get_if<T>()) found = mine;
  return found;
}

std::vector<std::uint8_t> stages_in(const std::vector<Message>& messages) {
  std::vector<std::uint8_t> stages;
  for (const Message& m : messages)
    if (const auto* p = m.get_if<m::RewriteProgress>()) stages.push_back(static_cast<std::uint8_t>(p->v0));
  return stages;
}

// The summary built by hand from the result's counts, as the user reads it.
std::string expected_summary(const ImportResult& r) {
  std::string text = fmt::format("Imported: persons — {}, families — {}.", r.persons, r.families);
  text += fmt::format(" · places: {} new, {} linked", r.places_created, r.places_bound);
  if (r.research_kept == 1) text += " · 1 research note kept";
  if (r.research_kept > 1) text += fmt::format(" · {} research notes kept", r.research_kept);
  if (r.places_to_review == 1) text += " · 1 place to review → Places panel";
  if (r.places_to_review > 1) text += fmt::format(" · {} places to review → Places panel", r.places_to_review);
  if (r.place_conflicts == 1) text += " · 1 name to settle → Archive health";
  if (r.place_conflicts > 1) text += fmt::format(" · {} names to settle → Archive health", r.place_conflicts);
  if (r.media.copied == 1) text += " · 1 photo brought in";
  if (!r.nobody) text += " → Home: pick yourself in the tree";
  return text;
}

// The whole road of an import and of a merge on a real git vault, the
// jobs run for real: the question, each stage on the home's notice, the
// summary, the reopened vault and its history; then the file merged back.
TEST(Imports, ReplaceThenMergeBackOnAGitVault) {
  testing::GitVaultImport at(fs::path(CORVANE_TEST_SOURCE_DIR) / "examples" / "vault");
  ASSERT_NO_FATAL_FAILURE(at.open());
  testing::Driver& d = at.d;
  const fs::path& vault = at.vault;
  const fs::path& bundle = at.bundle;
  // Work not committed yet: the snapshot keeps it.
  corvane::testing::spit(vault / "Inbox.md", "to sort\n");

  // The file dialog offers the importer's types; its answer asks first.
  d.tasks().dialog_answers.push_back({bundle});
  d.send(m::OpenImport{"gedcom"});
  ASSERT_EQ(d.tasks().dialogs_shown.size(), 1u);
  const ConfirmOverlay* question = confirmation(d.app());
  ASSERT_TRUE(question);
  EXPECT_EQ(question->title, lookup_text("confirm.import_title"));
  ASSERT_TRUE(git_available());
  EXPECT_EQ(question->body,
            lookup_text_with_args("confirm.import_body", {{"backup", vault_backup_folder_name()}}));
  const auto* confirmed = question->on_confirm->get_if<m::ImportConfirmed>();
  ASSERT_TRUE(confirmed);
  EXPECT_EQ(confirmed->v0, "gedcom");
  EXPECT_EQ(confirmed->v1, bundle);

  // Confirmed: the job's messages, taken one at a time.
  const Message on_confirm = *question->on_confirm;
  d.send(m::CloseModal{});
  tk::Task job = d.app().update(on_confirm);
  EXPECT_EQ(status_text(d.app()), lookup_text("status.importing"));
  EXPECT_TRUE(d.app().import_progress.busy);
  std::vector<Message> out = d.run_collect(std::move(job));
  EXPECT_EQ(stages_in(out), (std::vector<std::uint8_t>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
  ASSERT_TRUE(out.back().get_if<m::DataImported>());
  for (std::size_t i = 0; i + 1 < out.size(); ++i) {
    d.send(out[i]);
    const auto stage = static_cast<std::uint8_t>(out[i].get_if<m::RewriteProgress>()->v0);
    const std::string label = rewrite_stage_label(stage);
    EXPECT_EQ(status_text(d.app()), label);
    HomeInputs home = home_inputs_of(d.app());
    ASSERT_TRUE(home.rewrite);
    tk::testing::Simulator notice([&] { return home_view(home, *d.app().profile); }, {1280, 800}, d.app().theme());
    EXPECT_TRUE(notice.find_text(label)) << label;
  }
  const std::array<const char*, 9> english = {"Reading the file",        "Reading the people and families",
                                              "Saving a safety snapshot", "Bringing in the photos",
                                              "Matching places",          "Setting the old notes aside",
                                              "Writing the notes",        "Placing places on the map",
                                              "Finishing up"};
  for (std::uint8_t s = 0; s < english.size(); ++s) EXPECT_EQ(rewrite_stage_label(s), english[s]);
  EXPECT_EQ(rewrite_stage_label(9), "Starting…");

  const auto& imported = out.back().get_if<m::DataImported>()->v0;
  ASSERT_TRUE(imported && *imported) << (imported ? "" : imported.error());
  const ImportResult& result = **imported;
  EXPECT_EQ(result.persons, kBundlePersons);
  EXPECT_EQ(result.families, kBundleFamilies);
  EXPECT_EQ(result.warnings, 0u);
  EXPECT_FALSE(result.nobody);
  EXPECT_EQ(result.media.copied, 1u);
  EXPECT_FALSE(result.place_mirror_error);

  std::vector<Message> reopened = d.send(out.back());
  EXPECT_TRUE(last_of<m::VaultLoaded>(reopened));
  ASSERT_TRUE(d.app().vault_open());
  EXPECT_FALSE(d.app().import_progress.busy);
  // The summary stands again over the reopened vault.
  EXPECT_EQ(status_text(d.app()), expected_summary(result));
  EXPECT_EQ(d.app().workspace()->dashboard.person_count, kBundlePersons);
  EXPECT_EQ(d.app().workspace()->dashboard.family_count, kBundleFamilies);
  EXPECT_EQ(home_inputs_of(d.app()).summary.person_count, kBundlePersons);
  EXPECT_TRUE(git_subjects(vault).starts_with("Import GEDCOM\nSnapshot before GEDCOM re-import\n"))
      << git_subjects(vault);
  // A stage that comes late changes nothing.
  const std::string summary = status_text(d.app());
  d.send(m::RewriteProgress{RewriteStage::Writing});
  EXPECT_EQ(status_text(d.app()), summary);

  // The same file merged back: every person matches, the photo is there.
  corvane::testing::spit(vault / "Inbox.md", "sorted\n");
  d.tasks().dialog_answers.push_back({bundle});
  d.send(m::OpenMergeImport{"gedcom"});
  question = confirmation(d.app());
  ASSERT_TRUE(question);
  EXPECT_EQ(question->title, lookup_text("confirm.merge_import_title"));
  EXPECT_EQ(question->body, lookup_text_with_args("confirm.merge_import_body", {{"backup", vault_backup_folder_name()},
                                                                              {"file", bundle.filename().string()}}));
  // The question names the file and says what the merge does.
  EXPECT_NE(question->body.find(bundle.filename().string()), std::string::npos) << question->body;
  EXPECT_EQ(question->body.find("replace"), std::string::npos) << question->body;
  std::vector<Message> merged = d.send(m::ConfirmAccept{});
  const auto* done = last_of<m::MergeImportDone>(merged);
  ASSERT_TRUE(done);
  ASSERT_TRUE(done->v0) << done->v0.error();
  const ImportMergeReport& report = *done->v0->v0;
  const MediaReport& media = *done->v0->v1;
  EXPECT_EQ(done->v0->v2, vault);
  EXPECT_EQ(report.merged + report.added, kBundlePersons);
  EXPECT_GT(report.merged, 0u);
  EXPECT_EQ(media.copied + media.deduplicated, 1u);
  EXPECT_EQ(stages_in(merged).front(), 0u);
  EXPECT_TRUE(last_of<m::VaultLoaded>(merged));
  std::string expected = fmt::format("Imported: {} merged, {} added.", report.merged, report.added);
  if (media.copied == 1) expected += " · 1 photo brought in";
  EXPECT_EQ(status_text(d.app()), expected);
  EXPECT_FALSE(d.app().import_progress.busy);
  EXPECT_TRUE(git_subjects(vault).starts_with("Import & merge\nSnapshot before Import & merge\n"))
      << git_subjects(vault);
  EXPECT_EQ(d.app().workspace()->tree->persons.size(), kBundlePersons + report.added);
}

// The merge's result in the window says what the file held that the vault
// has no place for, and what the vault kept against the file; its detail,
// opened from the status line as a person clicks it, lists those facts as
// the command line prints them.
TEST(Imports, TheMergeResultListsWhatWasNotKeptAndWhereTheFileDiffers) {
  const fs::path notes = corvane::testing::fresh_test_dir("merge-result-notes");
  corvane::testing::spit(notes / "Persons" / "I1.md",
                         "---\ntype: person\ngiven: Anna\nsurname: Nowak\ngedcom_id: '@I1@'\nsex: female\n"
                         "born: 1900-06-15\n---\n");
  testing::GitVaultImport at(notes);
  ASSERT_NO_FATAL_FAILURE(at.open());
  testing::Driver& d = at.d;
  const fs::path file = d.home().root() / "incoming" / "newer.ged";
  corvane::testing::spit(file, "0 HEAD\n1 CHAR UTF-8\n0 @I1@ INDI\n1 NAME Anna /Nowak/\n1 SEX F\n"
                               "1 BIRT\n2 DATE 16 JUN 1900\n2 TYPE Normal\n0 TRLR\n");
  d.tasks().dialog_answers.push_back({file});
  d.send(m::OpenMergeImport{"gedcom"});
  const ConfirmOverlay* question = confirmation(d.app());
  ASSERT_TRUE(question);
  EXPECT_NE(question->body.find("newer.ged"), std::string::npos) << question->body;
  std::vector<Message> merged = d.send(m::ConfirmAccept{});
  const auto* done = last_of<m::MergeImportDone>(merged);
  ASSERT_TRUE(done && done->v0) << (done ? done->v0.error() : "no result");
  EXPECT_EQ(status_text(d.app()),
            "Imported: 1 merged, 0 added. · not kept, the archive has no place for them: 1 (BIRT.TYPE 1) · "
            "1 fact kept as in the vault where the file differs");
  tk::testing::Simulator& view = d.view({1024, 768});
  ASSERT_TRUE(view.click(lookup_text("error.details")));
  const VaultWorkspace* ws = d.app().workspace();
  ASSERT_TRUE(ws && ws->overlay);
  const auto* shown = std::get_if<ErrorDetailsOverlay>(&*ws->overlay);
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->title, "What the merge kept");
  EXPECT_NE(shown->text.find("\n\nkept the vault's birth of Anna Nowak (@I1@): vault 1900-06-15, file 1900-06-16"),
            std::string::npos)
      << shown->text;
  std::filesystem::remove_all(notes);
}

// A commit that fails (git cannot take its index lock: a folder stands in
// its place, which no stale-lock rule removes) leaves either import done;
// over the reopened vault the status line says that the history did not
// record it.
TEST(Imports, AFailedCommitIsReportedAfterEitherImport) {
  for (const bool replace : {true, false}) {
    SCOPED_TRACE(replace ? "replacing import" : "merge import");
    corvane::testing::IsolatedGitConfig git_config;
    fs::path vault;
    testing::Driver d([&](testing::ScratchHome& home) {
      vault = testing::write_git_vault(home, fs::path(CORVANE_TEST_SOURCE_DIR) / "examples" / "vault");
      // No automatic snapshot after each message: its own failure would
      // stand on the status line instead of the import's.
      home.write_settings(fmt::format(
          "update_check = false\nautocommit = false\n[[vaults]]\nid = \"family\"\nname = \"Family\"\npath = \"{}\"\n",
          vault.string()));
    });
    d.start();
    ASSERT_TRUE(d.app().vault_open());
    const std::size_t persons_before = d.app().workspace()->tree->persons.size();
    const fs::path bundle = testing::write_bundle(d.home().root() / "incoming");
    const std::string history_before = git_subjects(vault);
    fs::create_directories(vault / ".git" / "index.lock");

    d.tasks().dialog_answers.push_back({bundle});
    d.send(replace ? Message(m::OpenImport{"gedcom"}) : Message(m::OpenMergeImport{"gedcom"}));
    ASSERT_TRUE(confirmation(d.app()));
    const std::vector<Message> handled = d.send(m::ConfirmAccept{});
    fs::remove(vault / ".git" / "index.lock");

    EXPECT_TRUE(last_of<m::VaultLoaded>(handled));
    ASSERT_TRUE(d.app().vault_open());
    EXPECT_FALSE(d.app().import_progress.busy);
    EXPECT_TRUE(d.app().status && d.app().status->is_error());
    EXPECT_EQ(status_text(d.app()).rfind("The change was made, but the history did not record it: ", 0), 0u)
        << status_text(d.app());
    EXPECT_NE(status_text(d.app()).find("git"), std::string::npos) << status_text(d.app());
    // The import itself landed.
    const std::size_t persons = d.app().workspace()->tree->persons.size();
    if (replace) {
      EXPECT_EQ(persons, kBundlePersons);
    } else {
      EXPECT_GT(persons, persons_before);
    }
    EXPECT_EQ(git_subjects(vault), history_before);
  }
}

// Into a vault without records the import starts at once; a cancelled
// dialog and an unknown importer end the road quietly.
TEST(Imports, AnEmptyVaultImportsWithoutAsking) {
  testing::GitVaultImport at;
  ASSERT_NO_FATAL_FAILURE(at.open());
  testing::Driver& d = at.d;
  const fs::path& bundle = at.bundle;

  d.send(m::OpenImport{"no-such-importer"});
  EXPECT_TRUE(d.tasks().dialogs_shown.empty());
  std::vector<Message> cancelled = d.send(m::OpenImport{"gedcom"});
  const auto* picked = last_of<m::ImportFilePicked>(cancelled);
  ASSERT_TRUE(picked);
  EXPECT_EQ(picked->v0, "gedcom");
  EXPECT_FALSE(picked->v1);
  EXPECT_FALSE(confirmation(d.app()));

  d.tasks().dialog_answers.push_back({bundle});
  std::vector<Message> handled = d.send(m::OpenImport{"gedcom"});
  EXPECT_TRUE(last_of<m::ImportConfirmed>(handled));
  EXPECT_FALSE(confirmation(d.app()));
  ASSERT_TRUE(last_of<m::DataImported>(handled));
  ASSERT_TRUE(d.app().vault_open());
  EXPECT_EQ(d.app().workspace()->tree->persons.size(), kBundlePersons);
}

// A table whose rows have no name: the window's result says how many rows
// were not read, as the command line does on its counts' line.
TEST(Imports, ATablesRowsNotReadAreSaid) {
  testing::GitVaultImport at;
  ASSERT_NO_FATAL_FAILURE(at.open());
  testing::Driver& d = at.d;
  const fs::path file = d.home().root() / "incoming" / "persons.csv";
  corvane::testing::spit(file, "name,born\nAnna Nowak,1900\n,1901\nJan Lis,1902\n,1903\n");
  d.tasks().dialog_answers.push_back({file});
  std::vector<Message> handled = d.send(m::OpenImport{"csv"});
  ASSERT_TRUE(last_of<m::DataImported>(handled));
  EXPECT_EQ(d.app().workspace()->tree->persons.size(), 2u);
  EXPECT_NE(status_text(d.app()).find(" · 2 table rows not read (no name)"),
            std::string::npos)
      << status_text(d.app());
}

// The same for a table merged into a vault: its result counts the rows
// that gave no person.
TEST(Imports, AMergedTablesRowsNotReadAreSaid) {
  const fs::path notes = corvane::testing::fresh_test_dir("merge-table-notes");
  corvane::testing::spit(notes / "Persons" / "I1.md",
                         "---\ntype: person\ngiven: Anna\nsurname: Nowak\ngedcom_id: '@I1@'\nsex: female\n"
                         "born: '1900'\n---\n");
  testing::GitVaultImport at(notes);
  ASSERT_NO_FATAL_FAILURE(at.open());
  testing::Driver& d = at.d;
  const fs::path file = d.home().root() / "incoming" / "persons.csv";
  corvane::testing::spit(file, "name,born\nAnna Nowak,1900\n,1901\nJan Lis,1902\n");
  d.tasks().dialog_answers.push_back({file});
  d.send(m::OpenMergeImport{"csv"});
  ASSERT_TRUE(confirmation(d.app()));
  std::vector<Message> merged = d.send(m::ConfirmAccept{});
  const auto* done = last_of<m::MergeImportDone>(merged);
  ASSERT_TRUE(done && done->v0) << (done ? done->v0.error() : "no result");
  EXPECT_EQ(status_text(d.app()), "Imported: 1 merged, 1 added. · 1 table row not read (no name)");
  std::filesystem::remove_all(notes);
}

// The question inside Settings → Import and export, driven by clicks at
// window sizes where the card is narrow: its Confirm and Cancel show whole
// inside the window (they go below the question's text), and Confirm starts
// the import, Cancel drops the question.
TEST(Imports, TheQuestionInsideSettingsShowsItsButtonsWholeAndConfirmStartsTheImport) {
  testing::GitVaultImport at(fs::path(CORVANE_TEST_SOURCE_DIR) / "examples" / "vault");
  ASSERT_NO_FATAL_FAILURE(at.open());
  testing::Driver& d = at.d;
  const fs::path& bundle = at.bundle;
  d.tasks().hold_jobs = true;
  struct Case {
    tk::Size window;
    bool merge;
    bool confirm;
  } cases[] = {{{1024, 768}, true, false}, {{1024, 768}, false, false}, {{1200, 800}, true, false},
               {{1200, 800}, false, false}, {{1024, 768}, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.window.width << "x" << c.window.height << (c.merge ? " merge" : " import"));
    d.send(settings_message(SettingsMsg::Open{SettingsSection::Data}));
    tk::testing::Simulator& sim = d.view(c.window);
    // The row's own "Choose a file…": the one nearest its label's height.
    const std::string label = c.merge ? lookup_text_with_args("action.merge_format", {{"fmt", "GED"}})
                                      : lookup_text("action.import_gedcom");
    const auto row = sim.find_text(label);
    ASSERT_TRUE(row) << label;
    std::optional<tk::Rect> pick;
    for (const tk::testing::Found& f : sim.all_texts())
      if (f.text == lookup_text("settings.pick_file") &&
          (!pick || std::abs(f.bounds.y - row->bounds.y) < std::abs(pick->y - row->bounds.y)))
        pick = f.bounds;
    ASSERT_TRUE(pick);
    d.tasks().dialog_answers.push_back({bundle});
    sim.click_at(pick->center());
    const SettingsOverlay* page = std::get_if<SettingsOverlay>(&*d.app().workspace()->overlay);
    ASSERT_TRUE(page && page->nested) << "the question is put in the page";

    tk::testing::Simulator& asked = d.view(c.window);
    const auto question = asked.find_text(lookup_text(c.merge ? "confirm.merge_import_title" : "confirm.import_title"));
    const auto confirm = asked.find_text(lookup_text("confirm.yes"));
    const auto cancel = asked.find_text(lookup_text("action.cancel"));
    ASSERT_TRUE(question && confirm && cancel);
    for (const tk::Rect& b : {question->bounds, confirm->bounds, cancel->bounds}) {
      EXPECT_LE(b.x + b.width, c.window.width - 20) << "inside the card";
      EXPECT_LE(b.y + b.height, c.window.height);
    }
    EXPECT_GE(confirm->bounds.width, 40) << "the whole label, not a sliver";
    EXPECT_LT(confirm->bounds.x + confirm->bounds.width, cancel->bounds.x);
    if (!c.confirm) {
      asked.click_at(cancel->bounds.center());
      page = std::get_if<SettingsOverlay>(&*d.app().workspace()->overlay);
      ASSERT_TRUE(page);
      EXPECT_FALSE(page->nested) << "Cancel drops the question";
      continue;
    }
    asked.click_at(confirm->bounds.center());
    EXPECT_TRUE(d.app().import_progress.busy) << "Confirm starts the merge";
  }
}

// A job's stages arrive whole and in order before its end, also when the
// job throws after writing: then the end carries the crash text.
TEST(Imports, StagesComeInOrderAndACrashEndsTheImport) {
  corvane::testing::IsolatedGitConfig git_config;
  testing::Driver d([&](testing::ScratchHome& home) {
    testing::write_git_vault(home, fs::path(CORVANE_TEST_SOURCE_DIR) / "examples" / "vault");
  });
  d.start();
  ASSERT_TRUE(d.app().vault_open());
  const fs::path root = d.app().workspace()->vault_root;

  // With the settings page open the question goes into its import section.
  d.app().workspace()->overlay = SettingsOverlay{SettingsSection::Data, std::nullopt};
  d.send(m::MergeFilePicked{"gedcom", fs::path("/in/family.ged")});
  const auto* page = std::get_if<SettingsOverlay>(&*d.app().workspace()->overlay);
  ASSERT_TRUE(page && page->nested);
  const auto* pending = std::get_if<ImportOverlay>(&*page->nested);
  ASSERT_TRUE(pending);
  EXPECT_EQ(pending->path, "/in/family.ged");
  EXPECT_FALSE(pending->replace);
  d.app().workspace()->overlay.reset();

  auto all_stages = [](const ReplaceImportRequest&, const ProgressSender& send) -> Result<ImportResult> {
    for (std::uint8_t s = 0; s <= 8; ++s) send(s);
    return ImportResult{};
  };
  std::vector<Message> out = d.run_collect(replace_import_task({"x.ged", root, nullptr, std::nullopt, nullptr}, all_stages));
  EXPECT_EQ(stages_in(out), (std::vector<std::uint8_t>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(out.size(), 10u);
  EXPECT_TRUE(out.back().get_if<m::DataImported>());

  auto throws = [](const ReplaceImportRequest&, const ProgressSender& send) -> Result<ImportResult> {
    for (std::uint8_t s = 0; s <= 6; ++s) send(s);
    throw std::runtime_error("disk on fire");
  };
  d.app().import_progress = ImportProgress{true, std::nullopt};
  out = d.run_collect(replace_import_task({"x.ged", root, nullptr, std::nullopt, nullptr}, throws));
  EXPECT_EQ(stages_in(out), (std::vector<std::uint8_t>{0, 1, 2, 3, 4, 5, 6}));
  const auto* end = out.back().get_if<m::DataImported>();
  ASSERT_TRUE(end);
  ASSERT_FALSE(end->v0);
  EXPECT_EQ(end->v0.error(), "the import stopped unexpectedly (details in the log)");
  for (const Message& m : out) d.send(m);
  EXPECT_FALSE(d.app().import_progress.busy);
  EXPECT_TRUE(d.app().vault_open());
  EXPECT_EQ(status_text(d.app()),
            lookup_text_with_args("status.import_failed", {{"err", lookup_text("status.import_crashed")}}));

  auto merge_throws = [](const MergeImportRequest&, const ProgressSender& send) -> Result<MergeImportResult> {
    send(0);
    throw std::runtime_error("gone");
  };
  out = d.run_collect(merge_import_task({"x.ged", nullptr, root, nullptr, nullptr}, merge_throws));
  ASSERT_EQ(out.size(), 2u);
  const auto* merge_end = out.back().get_if<m::MergeImportDone>();
  ASSERT_TRUE(merge_end);
  EXPECT_EQ(merge_end->v0.error(), lookup_text("status.import_crashed"));
}

// An import that fails while writing leaves every note as it was and the
// window reads the vault again, the error still shown.
TEST(Imports, AFailedImportLeavesTheNotesAsTheyWere) {
  corvane::testing::IsolatedGitConfig git_config;
  fs::path vault;
  testing::Driver d([&](testing::ScratchHome& home) {
    vault = testing::write_git_vault(home, {});
    for (const char* id : {"I1", "I2", "I3"})
      corvane::testing::spit(vault / "Persons" / fmt::format("{}.md", id),
                             fmt::format("---\ntype: person\nid: \"@{}@\"\nname: Anna {}\n---\n", id, id));
    (void)git_commit_vault(vault, "three");
    fs::create_directories(vault / "Persons" / "I7.md");
    corvane::testing::spit(vault / "Persons" / "I7.md" / "stays.txt", "in the way\n");
  });
  d.start();
  ASSERT_TRUE(d.app().vault_open());
  const fs::path bundle = testing::write_bundle(d.home().root() / "incoming");
  // Numbers the place steps reserved stay reserved (counters.toml): they
  // are never handed out twice, and no note carries them.
  auto notes = [&] {
    auto files = vault_files(vault);
    files.erase("counters.toml");
    return files;
  };
  const auto before = notes();

  std::vector<Message> handled = d.send(m::ImportConfirmed{"gedcom", bundle});
  const auto* end = last_of<m::DataImported>(handled);
  ASSERT_TRUE(end);
  ASSERT_FALSE(end->v0);
  EXPECT_EQ(stages_in(handled).back(), static_cast<std::uint8_t>(RewriteStage::Writing));
  EXPECT_EQ(notes(), before);
  EXPECT_TRUE(last_of<m::VaultLoaded>(handled));
  ASSERT_TRUE(d.app().vault_open());
  EXPECT_FALSE(d.app().import_progress.busy);
  EXPECT_EQ(d.app().workspace()->tree->persons.size(), 3u);
  ASSERT_TRUE(d.app().status);
  EXPECT_TRUE(d.app().status->is_error());
  EXPECT_EQ(status_text(d.app()), lookup_text_with_args("status.import_failed", {{"err", end->v0.error()}}));
}

// An import ends in a reopen that drops every edit form: a changed draft
// is asked about (and kept meanwhile) before the dialog opens.
TEST(Imports, UnsavedEditsAreAskedAboutFirst) {
  testing::Driver d([](testing::ScratchHome& home) {
    const fs::path vault = home.root() / "Lis family";
    corvane::testing::spit(vault / "Persons" / "I1.md", "---\ntype: person\nid: \"@I1@\"\nname: Anna Lis\n---\n");
    home.write_settings(fmt::format("update_check = false\n[[vaults]]\nid = \"lis\"\nname = \"Lis\"\npath = \"{}\"\n",
                                    vault.string()));
  });
  d.start();
  ASSERT_TRUE(d.app().vault_open());
  for (const Message& open : {Message(m::OpenImport{"gedcom"}), Message(m::OpenMergeImport{"gedcom"})}) {
    PersonDraft draft;
    draft.given = "Anna";
    d.app().store_edit_state("I1", draft, std::nullopt, false);
    d.app().workspace()->edited_person = "I1";
    d.app().workspace()->edit_states.at("I1").draft.given = "Hanna";
    d.tasks().dialogs_shown.clear();
    d.send(open);
    EXPECT_TRUE(d.tasks().dialogs_shown.empty());
    const ConfirmOverlay* question = confirmation(d.app());
    ASSERT_TRUE(question);
    EXPECT_EQ(*question->on_confirm, Message(m::ConfirmDiscardChanges{Box<Message>(open)}));
    EXPECT_EQ(d.app().workspace()->edit_states.at("I1").draft.given, "Hanna");
    d.app().workspace()->overlay.reset();
  }
}

// The line after an import, piece by piece.
TEST(Imports, SummaryText) {
  struct Case {
    ImportResult result;
    bool hint;
    const char* text;
  };
  ImportResult example;
  example.persons = 120;
  example.families = 45;
  example.places_created = 30;
  example.places_bound = 12;
  example.places_to_review = 3;
  example.media.copied = 2;
  ImportResult bare;
  ImportResult busy;
  busy.persons = 1234;
  busy.families = 1;
  busy.warnings = 1;
  busy.research_kept = 1;
  busy.place_conflicts = 2;
  busy.places_to_review = 1;
  busy.media.missing = {{"@I1@", "a.jpg"}};
  busy.media.external = 3;
  busy.media.skipped = 1;
  ImportResult lossy;
  lossy.persons = 3;
  lossy.families = 1;
  lossy.warnings = 1;
  lossy.not_kept = 3;
  lossy.not_kept_tags = "FAMC.NOTE 2, REPO.PHON 1";
  ImportResult table;
  table.persons = 2;
  table.rows_not_read = 3;
  const Case cases[] = {
      {table, false,
       "Imported: persons — 2, families — 0. · 3 table rows not read (no name) · places: 0 new, 0 linked"},
      {lossy, false,
       "Imported: persons — 3, families — 1; skipped unsupported lines: 1 (see the log). · not kept, the archive has "
       "no place for them: 3 (FAMC.NOTE 2, REPO.PHON 1) · places: 0 new, 0 linked"},
      {example, true,
       "Imported: persons — 120, families — 45. · places: 30 new, 12 linked · 3 places to review → Places panel · "
       "2 photos brought in → Home: pick yourself in the tree"},
      {bare, false, "Imported: persons — 0, families — 0. · places: 0 new, 0 linked"},
      {busy, false,
       "Imported: persons — 1,234, families — 1; skipped unsupported lines: 1 (see the log). · places: 0 new, 0 "
       "linked · 1 research note kept · 1 place to review → Places panel · 2 names to settle → Archive health · 1 "
       "photo not found (see the log) · 3 web links kept · 1 file skipped (unsupported type or an unsafe path in "
       "the bundle)"},
  };
  for (const Case& c : cases) EXPECT_EQ(import_summary_text(c.result, c.hint), c.text);

  MediaReport none;
  EXPECT_EQ(merge_import_status_text("Done.", none), "Done.");
  MediaReport some;
  some.copied = 1;
  some.missing = {{"@I1@", "a.jpg"}, {"@I2@", "b.jpg"}};
  some.deduplicated = 5;
  EXPECT_EQ(merge_import_status_text("Done.", some),
            "Done. · 1 photo brought in · 2 photos not found (see the log)");
}

// A file that brings fewer persons than the vault holds writes nothing and
// asks; only the confirmed question replaces the vault. A vault of nothing
// but a note it cannot read is asked about too.
TEST(Imports, AReplacementThatLosesPersonsAsksFirst) {
  corvane::testing::IsolatedGitConfig git_config;
  fs::path vault;
  testing::Driver d([&](testing::ScratchHome& home) {
    vault = testing::write_git_vault(home, {});
    corvane::testing::spit(vault / "Persons" / "Typo.md", "---\ntype: person\ngiven: [Ann\n---\n\nTyped by hand.\n");
    (void)git_commit_vault(vault, "typo");
  });
  d.start();
  ASSERT_TRUE(d.app().vault_open());
  ASSERT_EQ(d.app().workspace()->tree->persons.size(), 0u);
  const fs::path header = d.home().root() / "incoming" / "header.ged";
  corvane::testing::spit(header, "0 HEAD\n1 CHAR UTF-8\n0 TRLR\n");
  const auto before = vault_files(vault);

  // Not empty: the usual question first.
  d.tasks().dialog_answers.push_back({header});
  d.send(m::OpenImport{"gedcom"});
  const ConfirmOverlay* question = confirmation(d.app());
  ASSERT_TRUE(question);
  EXPECT_EQ(question->title, lookup_text("confirm.import_title"));

  std::vector<Message> handled = d.send(m::ConfirmAccept{});
  const auto* end = last_of<m::DataImported>(handled);
  ASSERT_TRUE(end && end->v0 && *end->v0);
  EXPECT_EQ((*end->v0)->refused, (ReplaceLoss{1, 0}));
  EXPECT_EQ(vault_files(vault), before);
  EXPECT_FALSE(last_of<m::VaultLoaded>(handled));
  EXPECT_FALSE(d.app().import_progress.busy);
  question = confirmation(d.app());
  ASSERT_TRUE(question);
  EXPECT_EQ(question->title, "Replace with fewer people?");
  EXPECT_EQ(question->body,
            fmt::format("The file brings 0 people; this archive holds 1 (notes that could not be read count too). "
                        "Replacing sets the archive's person notes aside and keeps only what the file brings. A "
                        "snapshot is saved first; the replaced notes move to {}.",
                        vault_backup_folder_name()));
  EXPECT_EQ(*question->on_confirm, Message(m::ImportForced{"gedcom", header}));

  // Said no: nothing happens. Said yes: the file replaces the vault.
  d.send(m::CloseModal{});
  EXPECT_EQ(vault_files(vault), before);
  handled = d.send(m::ImportForced{"gedcom", header});
  end = last_of<m::DataImported>(handled);
  ASSERT_TRUE(end && end->v0 && *end->v0) << (end && !end->v0 ? end->v0.error() : "");
  EXPECT_FALSE((*end->v0)->refused);
  EXPECT_EQ((*end->v0)->persons, 0u);
  EXPECT_TRUE(last_of<m::VaultLoaded>(handled));
}

// The import marks the vault folder, not the loaded vault: opened again
// while the import waits, the vault still refuses a deletion, and takes it
// once the import is done.
TEST(Imports, TheImportGuardSurvivesAReopenOfTheVault) {
  testing::GitVaultImport at(fs::path(CORVANE_TEST_SOURCE_DIR) / "examples" / "vault");
  ASSERT_NO_FATAL_FAILURE(at.open());
  testing::Driver& d = at.d;
  const fs::path& vault = at.vault;
  const fs::path& bundle = at.bundle;

  tk::Task job = d.app().update(m::ImportConfirmed{"gedcom", bundle});
  ASSERT_TRUE(d.app().import_progress.busy);
  // The open job waits for the vault's writes, the import's among them, up
  // to its limit; this is the vault it then reads all the same.
  auto reopened = open_vault_job(vault);
  ASSERT_TRUE(reopened) << reopened.error();
  d.send(m::VaultLoaded{TakeOnce<LoadedVault>(std::move(*reopened))});
  ASSERT_TRUE(d.app().vault_open());
  EXPECT_FALSE(d.app().import_progress.busy);  // the reopened window knows nothing of it
  ASSERT_TRUE(d.app().workspace()->tree->persons.contains("@I3@"));

  d.send(m::DeletePersonConfirmed{"@I3@"});
  EXPECT_EQ(status_text(d.app()), lookup_text("status.import_busy"));
  EXPECT_TRUE(fs::exists(vault / "Persons" / "I3.md"));
  EXPECT_TRUE(d.app().workspace()->tree->persons.contains("@I3@"));

  std::vector<Message> out = d.run_collect(std::move(job));
  ASSERT_TRUE(last_of<m::DataImported>(out));
  EXPECT_FALSE(vault_import_in_flight(vault));
  // A task dropped before it ran lets the folder go as well.
  {
    tk::Task dropped = d.app().update(m::MergeConfirmed{"gedcom", bundle});
    EXPECT_TRUE(vault_import_in_flight(vault));
  }
  EXPECT_FALSE(vault_import_in_flight(vault));
}

TEST(Imports, TheDialogOffersTheImportersTypesInBothSpellings) {
  for (const ImporterEntry& row : importer_entries()) {
    const tk::FileFilter filter = import_file_filter(row.extensions);
    if (row.id == "gedcom") {
      EXPECT_EQ(filter.name, "GED / GEDZ");
      EXPECT_EQ(filter.extensions, (std::vector<std::string>{"ged", "GED", "gedz", "GEDZ"}));
    } else if (row.id == "csv") {
      EXPECT_EQ(filter.name, "CSV");
      EXPECT_EQ(filter.extensions, (std::vector<std::string>{"csv", "CSV"}));
    }
  }
}

}  // namespace
}  // namespace corvane::ui
