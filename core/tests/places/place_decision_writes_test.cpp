#include "places/place_decision_writes.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fmt/format.h>

#include <functional>
#include <set>

#include "edit/note_writes.hpp"
#include "places/gazetteer.hpp"
#include "places_test_support.hpp"
#include "vault/git.hpp"
#include "vault/git_commit.hpp"

namespace place_decision_writes_test {

using namespace corvane;
using corvane::testing::files_under;
using corvane::testing::slurp;
using corvane::testing::spit;
namespace fs = std::filesystem;

// Comments and an odd key order: a put-back must bring them back byte for byte.
const std::string kKrakow =
    "---\n# the town itself\nname: Kraków\ntype: place\nid: L1\nlat: 50.06\nlon: 19.94\n---\nMarket square.\n";
const std::string kCracow = "---\ntype: place\nid: L2\nname: Cracow\n---\n";
const std::string kAdam = "---\ntype: person\ngiven: Adam\nbirthplace: '[[L2|Cracow]]'\ngedcom_id: '@I1@'\n---\n";
const std::string kBarbara =
    "---\ntype: person\n# kept as typed\ngiven: Barbara\ndeathplace: '[[L2|Cracow]]'\ngedcom_id: '@I2@'\n---\n";

// The vault's files without the safety net's copies, which stay by design.
std::map<std::string, std::string> vault_files(const fs::path& root) {
  auto files = files_under(root);
  std::erase_if(files, [](const auto& item) { return item.first.starts_with(".corvane"); });
  return files;
}

struct DecisionVault {
  fs::path root;
  FamilyTree tree;
  Gazetteer index;
  std::map<std::string, std::string> before;  // every file as it was loaded
};

// `krakow_file`: where Kraków's note (L1) lies in the vault.
DecisionVault open_decision_vault(bool with_git, const std::string& krakow_file = "Places/L1.md") {
  DecisionVault v;
  v.root = corvane::testing::fresh_test_dir("place-decisions") / "vault";
  spit(v.root / krakow_file, kKrakow);
  spit(v.root / "Places/L2.md", kCracow);
  spit(v.root / "Persons/I1.md", kAdam);
  spit(v.root / "Persons/I2.md", kBarbara);
  if (with_git) {
    EXPECT_TRUE(ensure_git_repo(v.root).has_value());
    (void)git_output(v.root, {"config", "user.email", "t@example.org"});
    (void)git_output(v.root, {"config", "user.name", "t"});
    EXPECT_TRUE(git_commit_vault(v.root, "start").has_value());
  }
  v.tree = corvane::testing::read_tree(v.root);
  v.index = load_place_index(v.root);
  v.before = vault_files(v.root);
  return v;
}

// Cracow (L2) merged into Kraków (L1), in memory, as the window does it.
PlaceDecisionBatch merge_cracow_into_krakow(DecisionVault& v) {
  v.tree.persons.at("@I1@").birth->place->id = PlaceId{"L1"};
  v.tree.persons.at("@I2@").death->place->id = PlaceId{"L1"};
  PlaceNote kept = *parse_place_note(kKrakow);
  kept.aliases.push_back("Cracow");
  (void)v.index.remove_entry("L2");
  v.index.add_place_note(kept);
  v.index.reindex();
  return PlaceDecisionBatch{{kept}, {"@I1@", "@I2@"}, {"L2"}, {}};
}

PlaceDecisionCommit merge_commit() {
  return PlaceDecisionCommit{"Merged places: Cracow → Kraków",
                             [](std::size_t n) { return fmt::format("Place change interrupted: {} notes kept their new text", n); }};
}

std::vector<std::string> history_of(const fs::path& root) {
  auto log = git_output(root, {"log", "--format=%s"});
  std::vector<std::string> lines;
  if (!log) return lines;
  std::string line;
  for (char c : *log) {
    if (c == '\n') {
      lines.push_back(line);
      line.clear();
    } else {
      line += c;
    }
  }
  return lines;
}

PlaceDecisionWriteResult write_decision(DecisionVault& v, const PlaceDecisionBatch& batch,
                                        std::function<Status(std::string_view)> hook) {
  VaultWriteSession session = begin_vault_write(v.root);
  NoteWriteJournal outer;  // lends the writer its hook; the session comes back as it was
  outer.before_change = std::move(hook);
  session.journal = &outer;
  PlaceDecisionWriteResult result = write_place_decisions(session, v.tree, v.index, batch, merge_commit());
  EXPECT_EQ(session.journal, &outer);
  end_vault_write(std::move(session));
  return result;
}

TEST(PlaceDecisionWrites, AMergeWritesTheKeptNoteIntoItsOwnFile) {
  DecisionVault v = open_decision_vault(false, "Places/Kraków.md");
  PlaceDecisionWriteResult result = write_decision(v, merge_cracow_into_krakow(v), {});
  ASSERT_TRUE(result.written) << result.failed_note << ": " << result.error;
  auto files = vault_files(v.root);
  EXPECT_FALSE(files.contains("Places/L1.md"));
  EXPECT_FALSE(files.contains("Places/L2.md"));
  EXPECT_NE(files["Places/Kraków.md"].find("Cracow"), std::string::npos) << files["Places/Kraków.md"];
  EXPECT_NE(files["Places/Kraków.md"].find("Market square."), std::string::npos) << files["Places/Kraków.md"];
}

// A merge touches only its own notes: a third place's note, hand-written
// with a comment and its own key order, keeps its bytes; the kept note is
// found again when it was renamed on disk after the load.
TEST(PlaceDecisionWrites, AMergeWritesOnlyTheNotesItChanges) {
  const std::string torun = "---\n# by hand\nname: Toruń\nid: L3\ntype: place\nlat: 53.01\nlon: 18.6\n---\nOld town.\n";
  for (const bool renamed : {false, true}) {
    SCOPED_TRACE(renamed ? "Kraków's note renamed after the load" : "every note where the load found it");
    DecisionVault v = open_decision_vault(false);
    spit(v.root / "Places/L3.md", torun);
    v.index = load_place_index(v.root);
    if (renamed) fs::rename(v.root / "Places/L1.md", v.root / "Places/Kraków.md");
    const std::string krakow = renamed ? "Places/Kraków.md" : "Places/L1.md";
    std::set<std::string> touched;
    PlaceDecisionWriteResult result = write_decision(v, merge_cracow_into_krakow(v), [&](std::string_view rel) -> Status {
      touched.emplace(rel);
      return {};
    });
    ASSERT_TRUE(result.written) << result.failed_note << ": " << result.error;
    EXPECT_EQ(touched, (std::set<std::string>{krakow, "Places/L2.md", "Persons/I1.md", "Persons/I2.md"}));
    auto files = vault_files(v.root);
    EXPECT_EQ(files["Places/L3.md"], torun);
    EXPECT_FALSE(files.contains("Places/L2.md"));
    EXPECT_EQ(files.contains("Places/L1.md"), !renamed);
    EXPECT_NE(files[krakow].find("Cracow"), std::string::npos) << files[krakow];
    EXPECT_NE(files[krakow].find("Market square."), std::string::npos) << files[krakow];
  }
}

TEST(PlaceDecisionWrites, MergeWritesEveryNoteAndCommitsOnce) {
  const bool git = git_available();
  DecisionVault v = open_decision_vault(git);
  PlaceDecisionWriteResult result = write_decision(v, merge_cracow_into_krakow(v), {});
  ASSERT_TRUE(result.written) << result.failed_note << ": " << result.error;
  EXPECT_EQ(result.written_persons, (std::vector<std::string>{"@I1@", "@I2@"}));
  auto files = vault_files(v.root);
  EXPECT_FALSE(files.contains("Places/L2.md"));
  EXPECT_NE(files["Places/L1.md"].find("Cracow"), std::string::npos) << files["Places/L1.md"];
  EXPECT_NE(files["Persons/I1.md"].find("L1"), std::string::npos) << files["Persons/I1.md"];
  EXPECT_NE(files["Persons/I2.md"].find("L1"), std::string::npos) << files["Persons/I2.md"];
  if (git) {
    EXPECT_EQ(history_of(v.root), (std::vector<std::string>{"Merged places: Cracow → Kraków", "start"}));
    auto status = git_output(v.root, {"status", "--porcelain", "--", "Places", "Persons"});
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, "");
  }
}

// The first failure or conflict anywhere puts every note back: each file
// byte for byte as loaded, nothing committed, the failing note named.
TEST(PlaceDecisionWrites, AnyFailureLeavesEveryFileAsLoaded) {
  struct Case {
    std::string_view what;
    std::string failing;  // the note whose change fails; empty: the conflict below
    bool conflict = false;
    std::string named;    // what the failing note is called
  };
  const Case cases[] = {
      {"the first place note", "Places/L1.md", false, "Kraków"},
      {"a person note", "Persons/I2.md", false, ""},
      {"inside the persist (the absorbed note's removal)", "Places/L2.md", false, "Places/L2.md"},
      {"a person note touched on disk after load", "", true, ""},
  };
  const bool git = git_available();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DecisionVault v = open_decision_vault(git);
    if (c.conflict) {
      spit(v.root / "Persons/I2.md", kBarbara + "Written by hand meanwhile.\n");
      fs::last_write_time(v.root / "Persons/I2.md", fs::last_write_time(v.root / "Persons/I2.md") + std::chrono::seconds(5));
      v.before = vault_files(v.root);
    }
    std::vector<std::string> touched;
    PlaceDecisionWriteResult result = write_decision(v, merge_cracow_into_krakow(v), [&](std::string_view rel) -> Status {
      touched.emplace_back(rel);
      if (rel == c.failing) return fail("disk full");
      return {};
    });
    EXPECT_FALSE(result.written);
    EXPECT_TRUE(result.not_restored.empty());
    if (!c.named.empty()) {
      EXPECT_EQ(result.failed_note, c.named);
    }
    EXPECT_FALSE(result.failed_note.empty());
    EXPECT_NE(result.error.find(c.conflict ? "changed on disk" : "disk full"), std::string::npos) << result.error;
    EXPECT_EQ(vault_files(v.root), v.before);
    if (git) {
      EXPECT_EQ(history_of(v.root), (std::vector<std::string>{"start"}));
    }
    if (!c.conflict) {
      ASSERT_FALSE(touched.empty());
      EXPECT_EQ(touched.back(), c.failing);
    }
  }
}

// A note the put-back cannot restore keeps its new text: it is named, and
// the new state is committed at once so that one revert brings the old back.
TEST(PlaceDecisionWrites, PutBackFailureIsNamedAndCommitted) {
  const bool git = git_available();
  DecisionVault v = open_decision_vault(git);
  PlaceDecisionWriteResult result = write_decision(v, merge_cracow_into_krakow(v), [&](std::string_view rel) -> Status {
    if (rel != "Persons/I2.md") return {};
    // Something takes the written place note's name before the put-back.
    fs::remove(v.root / "Places/L1.md");
    spit(v.root / "Places/L1.md/inside.md", "x");
    return fail("disk full");
  });
  EXPECT_FALSE(result.written);
  EXPECT_EQ(result.not_restored, (std::vector<std::string>{"Places/L1.md"}));
  auto files = vault_files(v.root);
  EXPECT_EQ(files["Persons/I1.md"], kAdam);
  EXPECT_EQ(files["Persons/I2.md"], kBarbara);
  EXPECT_EQ(files["Places/L2.md"], kCracow);
  if (git) {
    EXPECT_EQ(history_of(v.root),
              (std::vector<std::string>{"Place change interrupted: 1 notes kept their new text", "start"}));
  }
}

// A place note written outside after the index was loaded is no entry of
// it, and the persist of a merge leaves it alone.
TEST(PlaceDecisionWrites, PersistKeepsANoteItNeverRead) {
  DecisionVault v = open_decision_vault(false);
  const std::string wieliczka = "---\ntype: place\nid: L3\nname: Wieliczka\n---\n";
  spit(v.root / "Places/L3.md", wieliczka);
  PlaceDecisionWriteResult result = write_decision(v, merge_cracow_into_krakow(v), {});
  ASSERT_TRUE(result.written) << result.error;
  auto files = vault_files(v.root);
  EXPECT_EQ(files["Places/L3.md"], wieliczka);
  EXPECT_FALSE(files.contains("Places/L2.md"));
}

// The journal by itself: a changed note comes back, a created one goes.
TEST(NoteWriteJournal, RollBackRestoresChangedAndRemovesCreated) {
  fs::path root = corvane::testing::fresh_test_dir("note-journal") / "vault";
  spit(root / "Places/L1.md", kKrakow);
  NoteWriteJournal journal;
  ASSERT_TRUE(journal.remember(root, "Places/L1.md").has_value());
  ASSERT_TRUE(journal.remember(root, "Places/L9.md").has_value());
  spit(root / "Places/L1.md", "new");
  spit(root / "Places/L9.md", "made");
  // Kept once: a second remember does not take the new bytes.
  ASSERT_TRUE(journal.remember(root, "Places/L1.md").has_value());
  EXPECT_EQ(journal.notes(), (std::vector<std::string>{"Places/L1.md", "Places/L9.md"}));
  VaultWriteSession session = begin_vault_write(root);
  EXPECT_TRUE(journal.roll_back(session).empty());
  end_vault_write(std::move(session));
  EXPECT_EQ(slurp(root / "Places/L1.md"), kKrakow);
  EXPECT_FALSE(fs::exists(root / "Places/L9.md"));
}

// A note the write replaced by a file of the default mode comes back with
// the mode it had, whatever the umask: one closed to others stays closed.
TEST(NoteWriteJournal, RollBackGivesEachNoteItsOwnMode) {
  const fs::perms modes[] = {fs::perms::owner_read | fs::perms::owner_write,
                             fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read,
                             fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read};
  const mode_t old_umask = ::umask(022);
  for (const mode_t mask : {mode_t{022}, mode_t{077}}) {
    fs::path root = corvane::testing::fresh_test_dir("note-journal-modes") / "vault";
    NoteWriteJournal journal;
    for (std::size_t i = 0; i < std::size(modes); ++i) {
      const std::string rel = fmt::format("Places/L{}.md", i + 1);
      spit(root / rel, kKrakow);
      fs::permissions(root / rel, modes[i], fs::perm_options::replace);
      ASSERT_TRUE(journal.remember(root, rel).has_value());
      // What the write left: a new file with the default mode.
      fs::remove(root / rel);
      spit(root / rel, "new");
      fs::permissions(root / rel, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                      fs::perms::others_read | fs::perms::others_write,
                      fs::perm_options::replace);
    }
    ::umask(mask);
    VaultWriteSession session = begin_vault_write(root);
    EXPECT_TRUE(journal.roll_back(session).empty());
    end_vault_write(std::move(session));
    ::umask(022);
    for (std::size_t i = 0; i < std::size(modes); ++i) {
      const fs::path file = root / fmt::format("Places/L{}.md", i + 1);
      EXPECT_EQ(slurp(file), kKrakow) << file;
      EXPECT_EQ(fs::status(file).permissions() & fs::perms::mask, modes[i]) << file;
    }
  }
  ::umask(old_umask);
}

}  // namespace place_decision_writes_test

namespace place_decision_writes_test {

// An undo puts the place notes back byte for byte (comments, key order,
// the absorbed note) and the persist leaves them so.
TEST(PlaceDecisionWrites, ExactUndoBringsTheNotesBytesBack) {
  DecisionVault v = open_decision_vault(false);
  PlaceDecisionWriteResult merged = write_decision(v, merge_cracow_into_krakow(v), {});
  ASSERT_TRUE(merged.written) << merged.error;
  std::vector<NoteWriteJournal::Kept> places;
  for (const auto& kept : merged.before)
    if (kept.rel.starts_with("Places/")) places.push_back(kept);
  ASSERT_EQ(places.size(), 2u);

  v.tree.persons.at("@I1@").birth->place->id = PlaceId{"L2"};
  v.tree.persons.at("@I2@").death->place->id = PlaceId{"L2"};
  const PlaceNote krakow = *parse_place_note(kKrakow);
  const PlaceNote cracow = *parse_place_note(kCracow);
  v.index.add_place_note(krakow);
  v.index.add_place_note(cracow);
  v.index.reindex();
  PlaceDecisionBatch undo{{krakow, cracow}, {"@I1@", "@I2@"}, {}, places};
  PlaceDecisionWriteResult undone = write_decision(v, undo, {});
  ASSERT_TRUE(undone.written) << undone.error;
  auto files = vault_files(v.root);
  EXPECT_EQ(files["Places/L1.md"], kKrakow);
  EXPECT_EQ(files["Places/L2.md"], kCracow);
  EXPECT_NE(files["Persons/I1.md"].find("[[L2|"), std::string::npos) << files["Persons/I1.md"];
}

}  // namespace place_decision_writes_test
