// The one writer of the window's place decisions through the App driver on
// a small vault: a merge written whole, every failure or conflict put back
// byte for byte with the note named and the vault reloaded, the persist
// leaving a note it never read, and the busy guards.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include <fmt/format.h>

#include "gui/app/status.hpp"
#include "gui/app/workspace.hpp"
#include "gui/handlers/place_writes.hpp"
#include "places/gazetteer.hpp"
#include "places/merge.hpp"
#include "places/place_decision_writes.hpp"
#include "support/driver.hpp"
#include "test_support.hpp"
#include "vault/git.hpp"

namespace corvane::ui::place_writes_test {

namespace fs = std::filesystem;
using corvane::testing::slurp;
using corvane::testing::spit;

// The same two texts are written to the vault and parsed again in merge_cracow, so a plan starts
// from what the files held at load. The YAML comment and the name placed before the type are
// details that the Restore test compares byte for byte.
const std::string kKrakowNote =
    "---\n# the town itself\nname: Kraków\ntype: place\nid: L1\nlat: 50.06\nlon: 19.94\n---\nMarket square.\n";
const std::string kCracowNote = "---\ntype: place\nid: L2\nname: Cracow\n---\n";

// Both persons cite L2, one as a birthplace and one as a deathplace, and nobody cites L1. Merging
// L2 into L1 therefore has to change two person notes and two different slots.
void write_cracow_vault(testing::ScratchHome& home) {
  const fs::path vault = home.root() / "Krak";
  spit(vault / "Places/L1.md", kKrakowNote);
  spit(vault / "Places/L2.md", kCracowNote);
  spit(vault / "Persons/I1.md",
       "---\ntype: person\nid: \"@I1@\"\ngiven: Adam\nbirthplace: '[[L2|Cracow]]'\n---\n");
  spit(vault / "Persons/I2.md",
       "---\ntype: person\n# as typed\nid: \"@I2@\"\ngiven: Barbara\ndeathplace: '[[L2|Cracow]]'\n---\n");
  home.write_settings(
      fmt::format("update_check = false\n[[vaults]]\nid = \"k\"\nname = \"Krak\"\npath = \"{}\"\n", vault.string()));
}

// Every note of the vault with its bytes.
std::map<std::string, std::string> vault_notes(const fs::path& root) {
  std::map<std::string, std::string> files;
  for (const char* folder : {"Places", "Persons"}) {
    // With an error code the iterator's constructor does not throw: a folder that cannot be opened
    // gives the end iterator and adds no entries.
    std::error_code ec;
    // Keys are relative paths with forward slashes on every platform, such as “Places/L2.md”. The
    // walk is recursive, so a file inside a directory named L1.md is recorded too, under
    // “Places/L1.md/x.md”.
    for (auto it = fs::recursive_directory_iterator(root / folder, ec); it != fs::recursive_directory_iterator(); ++it)
      if (it->is_regular_file()) files[fs::relative(it->path(), root).generic_string()] = slurp(it->path());
  }
  return files;
}

struct PlaceWrites : ::testing::Test {
  testing::Driver d{write_cracow_vault};
  void SetUp() override {
    d.start();
    ASSERT_TRUE(d.app().vault_open());
  }
  // Looked up anew on each call, because a failed write closes the vault and its reload opens it
  // again; do not hold the returned reference across that.
  VaultWorkspace& ws() { return *d.app().workspace(); }
  fs::path root() { return ws().vault_root; }

  // Plans the merge of L2 into L1, L1 being the note that stays, and applies it at once. The place
  // notes come from the constants and the references from the loaded tree, so a test can alter the
  // files beforehand and still get the same plan.
  PlaceWriteOutcome merge_cracow() {
    const std::vector<PlaceNote> notes{*parse_place_note(kKrakowNote), *parse_place_note(kCracowNote)};
    const std::vector<std::string> ids{"L2"};
    PlaceMergePlan plan = plan_place_merge(*ws().tree, notes, "L1", ids);
    return apply_place_writes(d.app(), place_writes::Merge{{plan}}, "Merged places: Cracow → Kraków");
  }
};

TEST_F(PlaceWrites, MergeMovesEveryReferenceAndDropsTheAbsorbedNote) {
  auto outcome = merge_cracow();
  ASSERT_TRUE(std::holds_alternative<place_write_outcome::Written>(outcome));
  auto notes = vault_notes(root());
  EXPECT_FALSE(notes.contains("Places/L2.md"));
  EXPECT_NE(notes["Persons/I1.md"].find("L1"), std::string::npos) << notes["Persons/I1.md"];
  EXPECT_NE(notes["Persons/I2.md"].find("L1"), std::string::npos) << notes["Persons/I2.md"];
  EXPECT_EQ(ws().tree->persons.at("@I1@").birth->place->id, PlaceId{"L1"});
  EXPECT_FALSE(ws().place_index->entries.contains("L2"));
  // The commit is checked only where git is installed and the vault has a repository; elsewhere
  // the rest of the test still counts.
  if (git_available() && fs::exists(root() / ".git")) {
    auto log = git_output(root(), {"log", "-1", "--format=%s"});
    ASSERT_TRUE(log.has_value());
    // The label handed to apply_place_writes is the subject of the newest commit. The line break
    // at the end is git's own output.
    EXPECT_EQ(*log, "Merged places: Cracow → Kraków\n");
  }
}

// A failure at a place note or a conflict at a person note: every note as
// it was, the note named, "Nothing was changed.", and the vault reloads.
struct PlaceWriteFailureCase {
  // Becomes part of the test's name, so it may hold only letters, digits and underscores.
  std::string_view what;
  // Alters the files after the vault has loaded and before the merge is applied.
  std::function<void(const fs::path&)> spoil;
  // The name expected between curly quotes in the status line; left empty, it is not checked. The
  // same goes for the reason below.
  std::string named;
  std::string why;
};

// PlaceWrites already derives from Test, so only the parameter interface is added here;
// TestWithParam would bring in a second Test base.
class PlaceWriteFailures : public PlaceWrites, public ::testing::WithParamInterface<PlaceWriteFailureCase> {};

TEST_P(PlaceWriteFailures, PutEveryNoteBack) {
  const PlaceWriteFailureCase& c = GetParam();
  const fs::path vault = root();  // the workspace goes while the vault reloads
  // Spoil first, then take the snapshot: the put-back must return to the files as they were just
  // before the merge, outside changes included. In the second case the line “Typed meanwhile.” has
  // to survive.
  c.spoil(vault);
  const auto before = vault_notes(vault);
  auto outcome = merge_cracow();
  // The pointer leads into outcome, which must stay alive until the task has been moved out of it
  // below.
  auto* failed = std::get_if<place_write_outcome::Failed>(&outcome);
  ASSERT_NE(failed, nullptr);
  EXPECT_EQ(vault_notes(vault), before);
  ASSERT_TRUE(d.app().status.has_value());
  EXPECT_TRUE(d.app().status->is_error());
  if (!c.named.empty()) {
    EXPECT_NE(d.app().status->text.find("“" + c.named + "”"), std::string::npos) << d.app().status->text;
  }
  if (!c.why.empty()) {
    EXPECT_NE(d.app().status->text.find(c.why), std::string::npos) << d.app().status->text;
  }
  EXPECT_EQ(d.app().status->detail, std::optional<std::string>("Nothing was changed."));
  EXPECT_FALSE(d.app().vault_open());  // the reload has begun
  // The reload is handed back as a task in the outcome, and the vault opens again only once that
  // task has run.
  d.run(std::move(failed->task));
  ASSERT_TRUE(d.app().vault_open());
  // The reload brings back what is on disk: the references still name L2.
  EXPECT_EQ(ws().tree->persons.at("@I1@").birth->place->id, PlaceId{"L2"});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlaceWriteFailures,
    ::testing::Values(
        PlaceWriteFailureCase{"kept_note_unreadable",
                              [](const fs::path& r) {
                                // The file has to go before a directory can take its name.
                                // Afterwards the path of the kept note exists but cannot be read
                                // as a note.
                                fs::remove(r / "Places/L1.md");
                                spit(r / "Places/L1.md/x.md", "x");
                              },
                              "Kraków", ""},
        PlaceWriteFailureCase{"person_note_changed_on_disk",
                              [](const fs::path& r) {
                                spit(r / "Persons/I2.md", slurp(r / "Persons/I2.md") + "Typed meanwhile.\n");
                                // Moves the modification time nine seconds past that of the write
                                // just made, so it differs from the one at load even where the
                                // file system keeps coarse times.
                                fs::last_write_time(r / "Persons/I2.md",
                                                    fs::last_write_time(r / "Persons/I2.md") + std::chrono::seconds(9));
                              },
                              "", "changed on disk"}),
    [](const ::testing::TestParamInfo<PlaceWriteFailureCase>& info) { return std::string(info.param.what); });

TEST_F(PlaceWrites, PersistKeepsANoteWrittenOutsideSinceLoad) {
  const std::string wieliczka = "---\ntype: place\nid: L3\nname: Wieliczka\n---\n";
  // Written after the load, so the workspace does not know L3 when the merge is persisted. The
  // note must be neither removed as unknown nor rewritten.
  spit(root() / "Places/L3.md", wieliczka);
  ASSERT_TRUE(std::holds_alternative<place_write_outcome::Written>(merge_cracow()));
  EXPECT_EQ(slurp(root() / "Places/L3.md"), wieliczka);
}

// The put-back itself is the core's (a note it cannot restore is named
// there and committed at once); the status line names those notes.
TEST(PlaceWriteFailureLine, NamesTheFailingNoteThenWhatThePutBackCouldNotRestore) {
  struct Case {
    std::vector<std::string> not_restored;
    const char* detail;
  };
  const std::vector<Case> cases = {
      {{}, "Nothing was changed."},
      {{"Places/L1.md"}, "These notes keep their new text: Places/L1.md"},
      {{"Places/L1.md", "Persons/I2.md"}, "These notes keep their new text: Places/L1.md, Persons/I2.md"},
  };
  for (const Case& c : cases) {
    // The line is built from the result alone, so no vault or driver is needed. The failing note
    // and the error make up the text; the detail depends only on not_restored, whose paths are
    // joined with a comma and a blank.
    PlaceDecisionWriteResult result;
    result.failed_note = "Barbara Lis";
    result.error = "IO error: disk full";
    result.not_restored = c.not_restored;
    const StatusLine line = place_write_failure_line(result);
    EXPECT_TRUE(line.is_error());
    EXPECT_EQ(line.text, "Failed to write the note “Barbara Lis”: IO error: disk full");
    EXPECT_EQ(line.detail, std::optional<std::string>(c.detail));
  }
}

TEST_F(PlaceWrites, BusyGuardsChangeNothing) {
  // Revision, files and index are each compared, so a refusal that had already touched the state
  // in memory would show even with the files intact.
  const Revision revision = ws().place_revision;
  const auto before = vault_notes(root());
  // Setting the flag is enough to stand for a running import; the merge is then refused with a
  // status line.
  d.app().import_progress.busy = true;
  EXPECT_TRUE(std::holds_alternative<place_write_outcome::Refused>(merge_cracow()));
  EXPECT_EQ(d.app().status->text, "An import is running — wait for it to finish.");
  d.app().import_progress.busy = false;
  EXPECT_EQ(ws().place_revision, revision);
  EXPECT_EQ(vault_notes(root()), before);
  EXPECT_TRUE(ws().place_index->entries.contains("L2"));
}

}  // namespace corvane::ui::place_writes_test

namespace corvane::ui::place_writes_test {

// Undo of a merge through Restore: the place notes' bytes return (the
// comment and the odd key order of Kraków's note), the references too.
TEST_F(PlaceWrites, RestoreOfAMergeIsExact) {
  const auto before = vault_notes(root());
  auto merged = merge_cracow();
  // The state from before the merge is read through this pointer when restoring, so merged has to
  // outlive that call.
  auto* written = std::get_if<place_write_outcome::Written>(&merged);
  ASSERT_NE(written, nullptr);
  std::vector<PlaceRefLink> links;
  // The links name each reference as it stood before the merge: the birth of I1 and the death of
  // I2, both to L2.
  links.push_back(PlaceRefLink{{PlaceRefOwner::Kind::Person, "@I1@"}, {PlaceRefSlot::Kind::Birth}, {PlaceRefTarget::Kind::Existing, "L2"}});
  links.push_back(PlaceRefLink{{PlaceRefOwner::Kind::Person, "@I2@"}, {PlaceRefSlot::Kind::Death}, {PlaceRefTarget::Kind::Existing, "L2"}});
  // Parsed notes alone do not carry the exact bytes, so the before state returned by the merge
  // goes in with them. No label is given here, unlike in the merge.
  auto restored = apply_place_writes(
      d.app(),
      place_writes::Restore{{*parse_place_note(kKrakowNote), *parse_place_note(kCracowNote)}, links, written->before},
      std::nullopt);
  ASSERT_TRUE(std::holds_alternative<place_write_outcome::Written>(restored));
  auto after = vault_notes(root());
  EXPECT_EQ(after["Places/L1.md"], before.at("Places/L1.md"));
  EXPECT_EQ(after["Places/L2.md"], before.at("Places/L2.md"));
  EXPECT_EQ(ws().tree->persons.at("@I2@").death->place->id, PlaceId{"L2"});
  // The person note is checked for a link to L2 and not for its exact bytes, unlike the two place
  // notes above.
  EXPECT_NE(after["Persons/I2.md"].find("[[L2|"), std::string::npos) << after["Persons/I2.md"];
  EXPECT_TRUE(ws().place_index->entries.contains("L2"));
}

}  // namespace corvane::ui::place_writes_test
