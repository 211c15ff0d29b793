// Deleting a person end to end: a launched window on a real git vault, the
// question, the background job with its writes and commit, the rollback of a
// failed write and the reload from disk that brings the person back, a
// commit that fails, and the job killed at each step of its pass.
#include "gui/vault_ops/deletion.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <map>
#include <sstream>

#include <fmt/format.h>

#include "edit/deletion_edits.hpp"
#include "gui/app/messages/vault.hpp"
#include "gui/background/deletion_job.hpp"
#include "gui/jobs/vault_load.hpp"
#include "gui/state/panels.hpp"
#include "gui/vault_ops/reload.hpp"
#include "i18n/locale.hpp"
#include "i18n/text_args.hpp"
#include "load/vault_load.hpp"
#include "logging.hpp"
#include "notes/writer.hpp"
#include "platform/process.hpp"
#include "support/app_status.hpp"
#include "support/driver.hpp"
#include "vault/git.hpp"
#include "vault/git_commit.hpp"
#include "vault/journal.hpp"
#include "vault/journal_kill_support.hpp"
#include "vault/write_registry.hpp"
#include "vault_ops_support.hpp"

namespace corvane::ui {
namespace {

namespace fs = std::filesystem;
using corvane::testing::slurp;
using corvane::testing::spit;
using vault_ops_testing::git_in;

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) out.push_back(line);
  std::sort(out.begin(), out.end());
  return out;
}

Person person(std::string id, std::optional<std::string> given, std::vector<std::string> as_child,
              std::vector<std::string> as_spouse) {
  Person p = Person::create(std::move(id));
  if (given) {
    p.name.given = std::move(given);
    p.name.surname = "Nowak";
  }
  p.families_as_child = std::move(as_child);
  p.families_as_spouse = std::move(as_spouse);
  return p;
}

Family family(std::string id, std::string a, std::string b, std::vector<std::string> children) {
  Family f;
  f.id = std::move(id);
  f.partner1 = std::move(a);
  f.partner2 = std::move(b);
  f.children = std::move(children);
  return f;
}

// Jan + Ewa -> Piotr; Piotr + Maria -> Adam; a person without a name; a
// research question about Piotr and Adam.
FamilyTree nowak_family() {
  FamilyTree t;
  for (Person p : {person("@I1@", "Jan", {}, {"@F1@"}), person("@I2@", "Ewa", {}, {"@F1@"}),
                   person("@I3@", "Piotr", {"@F1@"}, {"@F2@"}), person("@I4@", "Maria", {}, {"@F2@"}),
                   person("@I5@", "Adam", {"@F2@"}, {}), person("@I6@", std::nullopt, {}, {})})
    t.persons.emplace(p.id, p);
  for (Family f : {family("@F1@", "@I1@", "@I2@", {"@I3@"}), family("@F2@", "@I3@", "@I4@", {"@I5@"})})
    t.families.emplace(f.id, f);
  ResearchNote q;
  q.id = "@Q1@";
  q.title = "Piotr's godfather";
  q.question = "Who was Piotr's godfather?";
  q.people = {"@I3@", "@I5@"};
  t.research_notes.emplace(q.id, q);
  return t;
}

// The notes as the program writes them, read once (which settles the
// counters) and committed.
void write_git_vault(const fs::path& vault) {
  ASSERT_TRUE(write_all_notes(nowak_family(), vault));
  ASSERT_TRUE(read_family_tree(vault));
  ASSERT_TRUE(ensure_git_repo(vault));
  auto made = git_commit_vault(vault, "first");
  ASSERT_TRUE(made && *made);
}

std::string nowak_settings(const fs::path& vault) {
  return fmt::format(
      "update_check = false\nautocommit = false\n[[vaults]]\nid = \"nowak\"\nname = \"Nowak\"\npath = \"{}\"\n",
      vault.string());
}

const std::vector<std::string> kNotes = {"Persons/I3.md", "Persons/I4.md", "Persons/I5.md", "Research/Q1.md"};

struct Deletion : ::testing::Test {
  fs::path vault;
  testing::Driver d{[this](testing::ScratchHome& home) {
    vault = home.root() / "Nowak family";
    write_git_vault(vault);
    home.write_settings(nowak_settings(vault));
  }};

  void SetUp() override {
    d.start();
    ASSERT_TRUE(d.app().vault_open());
  }
  VaultWorkspace& ws() { return *d.app().workspace(); }
  const FamilyTree& tree() { return *ws().tree; }
  std::string status() const { return testing::status_text(d.app()); }
  std::map<std::string, std::string> notes() {
    std::map<std::string, std::string> out;
    for (const std::string& rel : kNotes) out[rel] = fs::is_regular_file(vault / rel) ? slurp(vault / rel) : "<none>";
    return out;
  }
  bool inspector_open() {
    const PanelSlot* slot = find_panel(ws().panel_layout, PanelId::Inspector);
    return slot && slot->open;
  }
};

TEST_F(Deletion, TheQuestionNamesThePersonOrTheirId) {
  const std::pair<const char*, const char*> cases[] = {{"@I3@", "Piotr Nowak"}, {"@I6@", "@I6@"}};
  for (const auto& [id, name] : cases) {
    SCOPED_TRACE(id);
    ws().overlay.reset();
    d.send(m::DeletePerson{id});
    ASSERT_TRUE(ws().overlay);
    const auto* confirm = std::get_if<ConfirmOverlay>(&*ws().overlay);
    ASSERT_TRUE(confirm);
    EXPECT_EQ(confirm->title, "Delete person");
    EXPECT_EQ(confirm->body, fmt::format("Permanently delete this person? Links to them from other notes will stay as "
                                         "unresolved text. \u2014 {}",
                                         name));
    EXPECT_EQ(*confirm->on_confirm, Message(m::DeletePersonConfirmed{id}));
  }
}

TEST_F(Deletion, ADeletionRewritesTheRelativesAndCommitsExactlyThoseNotes) {
  const std::string head_before = git_in(vault, {"rev-parse", "HEAD"});
  spit(vault / "Persons" / "unrelated.txt", "left alone\n");
  const auto handled = d.send(m::DeletePersonConfirmed{"@I3@"});
  ASSERT_TRUE(std::any_of(handled.begin(), handled.end(), [](const Message& m) {
    const auto* done = m.get_if<m::DeleteDone>();
    return done && done->id == "@I3@" && done->result.has_value();
  }));
  EXPECT_EQ(status(), "Person deleted.");
  EXPECT_FALSE(tree().persons.contains("@I3@"));
  EXPECT_FALSE(vault_write_in_flight(vault));

  // One commit, of the removed note and the three notes that named Piotr.
  EXPECT_EQ(git_in(vault, {"log", "-1", "--format=%s"}), "Delete @I3@\n");
  EXPECT_EQ(git_in(vault, {"rev-parse", "HEAD~1"}), head_before);
  EXPECT_EQ(lines_of(git_in(vault, {"show", "--name-only", "--format=", "HEAD"})), kNotes);
  EXPECT_EQ(git_in(vault, {"status", "--porcelain", "--", "Persons", "Research"}), "?? Persons/unrelated.txt\n");

  // The disk says what the window says.
  auto reread = read_family_tree(vault);
  ASSERT_TRUE(reread);
  EXPECT_FALSE(reread->persons.contains("@I3@"));
  EXPECT_EQ(reread->persons.size(), 5u);
  EXPECT_EQ(reread->research_notes.at("@Q1@").people, std::vector<std::string>{"@I5@"});
  for (const auto& [id, f] : reread->families) {
    EXPECT_NE(f.partner1, std::optional<std::string>("@I3@"));
    EXPECT_NE(f.partner2, std::optional<std::string>("@I3@"));
    EXPECT_EQ(std::count(f.children.begin(), f.children.end(), "@I3@"), 0);
  }
  EXPECT_EQ(reread->persons, tree().persons);
}

TEST_F(Deletion, AFailedWriteIsRolledBackAndTheReloadBringsThePersonBack) {
  const auto before = notes();
  // Adam's note is now a folder, with the time the program read it at: the
  // write over it fails after Maria's note was rewritten.
  const fs::path adam = vault / "Persons" / "I5.md";
  const auto read_at = fs::last_write_time(adam);
  fs::remove(adam);
  fs::create_directory(adam);
  fs::last_write_time(adam, read_at);
  const std::string head_before = git_in(vault, {"rev-parse", "HEAD"});

  log::Capture capture;
  d.send(m::DeletePersonConfirmed{"@I3@"});

  EXPECT_TRUE(d.app().status && d.app().status->is_error());
  EXPECT_EQ(status().rfind("The person could not be deleted.: ", 0), 0u) << status();
  EXPECT_NE(status().find("Adam Nowak"), std::string::npos) << status();
  EXPECT_GE(capture.count(log::Level::Warn, "delete batch write failed: "), 1u);

  // Every other note as it was, the person's own note still there, no commit.
  auto after = notes();
  after.erase("Persons/I5.md");
  auto expected = before;
  expected.erase("Persons/I5.md");
  EXPECT_EQ(after, expected);
  EXPECT_EQ(git_in(vault, {"rev-parse", "HEAD"}), head_before);

  // The reload from disk: Piotr is back, selected, in the inspector.
  EXPECT_FALSE(d.app().reload_in_flight);
  EXPECT_FALSE(d.app().focus_after_full_reload);
  ASSERT_TRUE(tree().persons.contains("@I3@"));
  EXPECT_EQ(ws().selected_person, "@I3@");
  EXPECT_TRUE(inspector_open());
}

// A commit that fails (git cannot take its index lock: a folder stands in
// its place, which no stale-lock rule removes) leaves the deletion done,
// and the status line says that the history did not record it.
TEST_F(Deletion, AFailedCommitIsReportedWhileTheDeletionStaysDone) {
  const std::string head_before = git_in(vault, {"rev-parse", "HEAD"});
  fs::create_directories(vault / ".git" / "index.lock");
  log::Capture capture;
  const auto handled = d.send(m::DeletePersonConfirmed{"@I3@"});
  fs::remove(vault / ".git" / "index.lock");

  const auto done = std::find_if(handled.begin(), handled.end(), [](const Message& m) { return m.get_if<m::DeleteDone>(); });
  ASSERT_NE(done, handled.end());
  EXPECT_TRUE(done->get_if<m::DeleteDone>()->result);
  ASSERT_TRUE(done->get_if<m::DeleteDone>()->history_error);
  EXPECT_EQ(status(), "The change was made, but the history did not record it: " +
                          *done->get_if<m::DeleteDone>()->history_error);
  EXPECT_TRUE(d.app().status && d.app().status->is_error());
  EXPECT_EQ(status().rfind("The change was made, but the history did not record it: ", 0), 0u) << status();
  EXPECT_NE(status().find("git"), std::string::npos) << status();
  EXPECT_GE(capture.count(log::Level::Warn, "did not complete"), 1u);
  // Done all the same: the graph and the disk without Piotr, no reload.
  EXPECT_FALSE(tree().persons.contains("@I3@"));
  EXPECT_FALSE(fs::exists(vault / "Persons" / "I3.md"));
  EXPECT_FALSE(d.app().full_reload_pending);
  EXPECT_FALSE(d.app().reload_in_flight);
  EXPECT_FALSE(vault_write_in_flight(vault));
  EXPECT_EQ(git_in(vault, {"rev-parse", "HEAD"}), head_before);
}

TEST_F(Deletion, RefusalsLeaveGraphAndDiskAlone) {
  struct Case {
    const char* name;
    std::function<void(App&)> set_up;
    std::string id;
    std::string status;
    bool migration_question;
  };
  const Case cases[] = {
      {"an import runs", [](App& app) { app.import_progress.busy = true; }, "@I3@",
       "An import is running \u2014 wait for it to finish.", false},
      {"the vault awaits its migration", [](App& app) { app.migration_pending = true; }, "@I3@", "", true},
      {"the person is gone already", [](App&) {}, "@I99@", "", false},
  };
  const auto before = notes();
  const std::size_t persons = tree().persons.size();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    d.app().status.reset();
    ws().overlay.reset();
    c.set_up(d.app());
    d.send(m::DeletePersonConfirmed{c.id});
    EXPECT_EQ(status(), c.status);
    EXPECT_EQ(ws().overlay.has_value(), c.migration_question);
    EXPECT_EQ(tree().persons.size(), persons);
    EXPECT_FALSE(vault_write_in_flight(vault));
    d.app().import_progress.busy = false;
    d.app().migration_pending = false;
  }
  EXPECT_EQ(notes(), before);
}

// The receipt of a full reload, with the mark the App waits for.
Message reloaded(App& app, FamilyTree tree) {
  QuietMark mark{app.workspace()->vault_root, vault_write_generation(app.workspace()->vault_root),
                 next_reload_read_number()};
  app.reload_in_flight = mark;
  return m::TreeReloaded{ReloadResult(ReloadRead{TakeOnce<ReloadedTree>(ReloadedTree{std::move(tree)}), mark})};
}

TEST_F(Deletion, AReloadedGraphAsksForTheMigrationAndNeverTakesTheQuestionBack) {
  FamilyTree legacy = *ws().tree;
  legacy.note_titles["@I1@"] = "Jan Nowak";
  d.send(reloaded(d.app(), legacy));
  EXPECT_TRUE(d.app().migration_pending);
  d.send(reloaded(d.app(), nowak_family()));
  EXPECT_TRUE(d.app().migration_pending);
  EXPECT_FALSE(graph_has_legacy_notes(*ws().tree));
}

TEST_F(Deletion, TheFocusWaitingForTheReloadNeedsThePersonInTheNewGraph) {
  for (const char* id : {"@I99@", "@I4@"}) {
    SCOPED_TRACE(id);
    ws().selected_person = "@I1@";
    d.app().focus_after_full_reload = id;
    d.send(reloaded(d.app(), nowak_family()));
    EXPECT_FALSE(d.app().focus_after_full_reload);
    const bool known = std::string(id) == "@I4@";
    EXPECT_EQ(ws().selected_person, known ? id : "@I1@");
    if (known) {
      EXPECT_TRUE(inspector_open());
    }
  }
}

// The job alone, on the vault the window has open.
// A pass of an earlier run cut off half way (its journal left with our
// marks, its process gone) is put right by the deletion's job when it
// takes the vault's lock: the window says so in the words of the open,
// clicked through as a person deletes someone.
struct DeletionOverACutOffPass : ::testing::Test {
  fs::path vault;
  testing::Driver d{[this](testing::ScratchHome& home) {
    vault = home.root() / "Nowak family";
    write_git_vault(vault);
    home.write_settings(nowak_settings(vault) + fmt::format("[archives.\"{}\"]\nlast_person = \"@I3@\"\n",
                                                            vault.string()));
  }};
};

TEST_F(DeletionOverACutOffPass, TheRecoveryTheJobMadeIsToldAsTheOpenTellsIt) {
  const auto status = [this] { return testing::status_text(d.app()); };
  const auto ws = [this]() -> VaultWorkspace& { return *d.app().workspace(); };
  d.start();
  ASSERT_TRUE(d.app().vault_open());
  // Left by a merge of another run: Jan's note half written (its copy in
  // the entry) and one note made anew.
  const std::string jan = slurp(vault / "Persons/I1.md");
  PassJournal journal;
  journal.pass = "merge";
  journal.pid = 999999999;  // past any process id of the system
  journal.locked = true;
  journal.started = "00000000-0000-0000-0000-000000000000/1";
  journal.entry = vault_backup_folder_name() + "/5-merge";
  journal.created.push_back("Persons/I99.md");
  spit(vault / journal.entry / "Persons/I1.md", jan);
  spit(vault / "Persons/I1.md", "half written");
  spit(vault / "Persons/I99.md", "---\ntype: person\n---\n");
  spit(pass_journal_path(vault), pass_journal_text(journal));

  // A tall window: the inspector shows its last button without scrolling.
  d.advance(std::chrono::seconds(2));  // the inspector has eased in
  ASSERT_TRUE(d.view({1280, 8000}).click(lookup_text("action.delete_person")));
  ASSERT_TRUE(ws().overlay.has_value()) << "the question is asked; the status: " << status();
  ASSERT_TRUE(d.view({1280, 8000}).click(lookup_text("confirm.yes")));
  EXPECT_EQ(status(), lookup_text_with_args("status.pass_recovered",
                                            {{"pass", lookup_text("pass.merge")}, {"restored", "1"}, {"removed", "1"}}));
  EXPECT_TRUE(d.app().status && d.app().status->persistent);
  EXPECT_EQ(slurp(vault / "Persons/I1.md"), jan);
  EXPECT_FALSE(fs::exists(vault / "Persons/I99.md"));
  EXPECT_FALSE(fs::exists(pass_journal_path(vault)));
  // The deletion itself went through after it.
  EXPECT_FALSE(fs::exists(vault / "Persons/I3.md"));
  EXPECT_EQ(git_in(vault, {"log", "-1", "--format=%s"}), "Delete @I3@\n");
}

struct DeletionJob : Deletion {
  PersonDeletionInput input(DeletionRendering after) {
    return PersonDeletionInput{begin_vault_write(vault), vault, std::move(after), DeletionRendering{}, {},
                               "Persons/I3.md", "@I3@"};
  }
  DeletionRendering after_deleting_piotr() {
    FamilyTree t = *ws().tree;
    const DeletionPlan plan = plan_deletion_edits(t, "@I3@");
    apply_deletion_plan(t, "@I3@", plan);
    return render_deletion_notes(plan, t, {});
  }
};

TEST_F(DeletionJob, ANoteChangedOutsideIsLeftAloneAndTheDeletionStillSucceeds) {
  spit(vault / "Persons" / "I4.md", "---\ntype: person\nid: \"@I4@\"\ngiven: Maria (edited elsewhere)\n---\n");
  fs::last_write_time(vault / "Persons" / "I4.md", fs::last_write_time(vault / "Persons" / "I4.md") + std::chrono::hours(1));
  EXPECT_TRUE(person_deletion_job(input(after_deleting_piotr())));
  EXPECT_NE(slurp(vault / "Persons" / "I4.md").find("edited elsewhere"), std::string::npos);
  EXPECT_FALSE(fs::exists(vault / "Persons" / "I3.md"));
  EXPECT_EQ(lines_of(git_in(vault, {"show", "--name-only", "--format=", "HEAD"})),
            (std::vector<std::string>{"Persons/I3.md", "Persons/I5.md", "Research/Q1.md"}));
}

TEST_F(DeletionJob, AResearchNoteWithoutAPathFailsTheWholeDeletion) {
  DeletionRendering after = after_deleting_piotr();
  ASSERT_FALSE(after.research.empty());
  after.research.front().rel_path.clear();
  const auto result = person_deletion_job(input(std::move(after)));
  ASSERT_FALSE(result);
  EXPECT_NE(result.error().find("empty note path (rel unresolved at submission)"), std::string::npos) << result.error();
  EXPECT_TRUE(fs::exists(vault / "Persons" / "I3.md"));
  EXPECT_FALSE(vault_write_in_flight(vault));
}

TEST_F(DeletionJob, WithoutGitTheDeletionStillLands) {
  const fs::path empty_bin = vault.string() + "-bin";
  fs::create_directories(empty_bin);
  Res<DeletionLanded> result;
  {
    corvane::testing::ScopedEnv path("PATH", empty_bin.c_str());
    result = person_deletion_job(input(after_deleting_piotr()));
  }
  fs::remove_all(empty_bin);
  ASSERT_TRUE(result);
  // No git is no failure of the history.
  EXPECT_FALSE(result->history_error);
  EXPECT_FALSE(fs::exists(vault / "Persons" / "I3.md"));
  EXPECT_EQ(git_in(vault, {"log", "-1", "--format=%s"}), "first\n");
}

// Run only as the child of the kill test below: the window deletes Piotr.
TEST(DeletionKillChild, DeletePiotr) {
  const char* vault = std::getenv("CORVANE_TEST_CHILD_VAULT");
  if (!vault) GTEST_SKIP() << "run by DeletionKill.KilledAtEveryStepIsOldOrNewAfterOneOpen";
  testing::Driver d([&](testing::ScratchHome& home) { home.write_settings(nowak_settings(vault)); });
  d.start();
  ASSERT_TRUE(d.app().vault_open());
  d.send(m::DeletePersonConfirmed{"@I3@"});
  EXPECT_EQ(testing::status_text(d.app()), "Person deleted.");
}

// The deletion as the window runs it, in a real child process killed at
// each step boundary of its pass: after one open the vault holds either
// every note as it was or every note as the deletion leaves it.
TEST(DeletionKill, KilledAtEveryStepIsOldOrNewAfterOneOpen) {
  corvane::testing::IsolatedGitConfig git_config;
  const fs::path base = corvane::testing::fresh_test_dir("deletion-kill");
  const testing_kill::KillChild child{"DeletionKillChild.DeletePiotr", [](const fs::path& v) { write_git_vault(v); }};
  const testing_kill::PassStates states = testing_kill::run_pass_through(base, child);
  ASSERT_TRUE(states.ran) << states.run_output;
  const testing_kill::VaultFiles& old_state = states.old_state;
  const testing_kill::VaultFiles& new_state = states.new_state;
  const std::chrono::milliseconds run_time = states.run_time;
  EXPECT_TRUE(old_state.contains("Persons/I3.md"));
  EXPECT_FALSE(new_state.contains("Persons/I3.md"));
  for (const std::string& rel : kNotes) EXPECT_NE(old_state.at(rel), new_state.count(rel) ? new_state.at(rel) : "") << rel;

  testing_kill::KillTable table = testing_kill::kill_at_every_step(base, child, old_state, new_state);
  testing_kill::kill_at_random_moments(base, child, old_state, new_state, 20, run_time, table);
  std::cout << table.text();
  EXPECT_GE(table.killed, 30) << table.text();
  EXPECT_GT(table.old_count, 0) << table.text();
  EXPECT_GT(table.new_count, 0) << table.text();
  fs::remove_all(base);
}

}  // namespace
}  // namespace corvane::ui
