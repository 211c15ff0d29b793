// The index's notes written as one pass: a note that cannot be written
// half way (and a pass already running) leaves every note as it was and
// no journal behind; a pass that runs through writes every note.
#include "places/place_index_pass.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include <fmt/format.h>

#include "places/gazetteer.hpp"
#include "test_support.hpp"
#include "vault/journal.hpp"
#include "vault/write_registry.hpp"

namespace place_index_pass_test {

using namespace corvane;
using corvane::testing::slurp;
using corvane::testing::spit;
namespace fs = std::filesystem;

namespace {

constexpr int kTowns = 6;

std::map<std::string, std::string> place_files(const fs::path& vault) {
  std::map<std::string, std::string> out;
  for (const auto& entry : fs::directory_iterator(vault / "Places")) out[entry.path().filename().string()] = slurp(entry.path());
  return out;
}

// Six towns without coordinates on disk; the index in memory has them all
// placed, as after a geocoding run.
fs::path town_vault(const std::string& name, Gazetteer& index) {
  const fs::path vault = corvane::testing::fresh_test_dir(name);
  for (int i = 1; i <= kTowns; ++i)
    spit(vault / fmt::format("Places/L{}.md", i), fmt::format("---\ntype: place\nid: L{}\nname: Town {}\n---\n", i, i));
  index = load_place_index(vault);
  for (auto& [key, entry] : index.entries) entry.coord = PlaceCoord{50.5, 19.5, CoordSource::Manual, {}, {}, {}};
  return vault;
}

NoteWriteOutcome write_pass(const fs::path& vault, const Gazetteer& index, NoteWriteJournal* hook) {
  VaultWriteSession session = begin_vault_write(vault);
  session.journal = hook;
  NoteWriteOutcome outcome = write_place_index_pass(session, index, PlaceIndexNotesScope{});
  session.journal = nullptr;
  end_vault_write(std::move(session));
  return outcome;
}

}  // namespace

TEST(PlaceIndexPass, AFailedNoteHalfWayPutsEveryNoteBackAndARunThroughWritesThemAll) {
  Gazetteer index;
  const fs::path vault = town_vault("place-index-pass-fail", index);
  const auto before = place_files(vault);
  // The fourth note's write fails, after three are written.
  NoteWriteJournal failing;
  int seen = 0;
  failing.before_change = [&](std::string_view) -> Status {
    if (++seen == 4) return fail("disk full");
    return {};
  };
  NoteWriteOutcome outcome = write_pass(vault, index, &failing);
  EXPECT_GE(seen, 4);
  ASSERT_FALSE(note_write_report_error(outcome));
  EXPECT_EQ(place_files(vault), before) << "every note as it was";
  EXPECT_FALSE(fs::exists(pass_journal_path(vault)));

  outcome = write_pass(vault, index, nullptr);
  EXPECT_TRUE(note_write_report_error(outcome));
  const auto after = place_files(vault);
  ASSERT_EQ(after.size(), before.size());
  for (const auto& [name, text] : after) EXPECT_NE(text.find("lat: 50.5"), std::string::npos) << name << "\n" << text;
  EXPECT_FALSE(fs::exists(pass_journal_path(vault)));
  fs::remove_all(vault);
}

TEST(PlaceIndexPass, APassAlreadyRunningRefusesTheWriteAndNothingIsWritten) {
  Gazetteer index;
  const fs::path vault = town_vault("place-index-pass-busy", index);
  const auto before = place_files(vault);
  PassJournal other;
  other.pass = "other";
  auto running = JournaledPass::begin(vault, std::move(other));
  ASSERT_TRUE(running);
  NoteWriteOutcome outcome = write_pass(vault, index, nullptr);
  EXPECT_FALSE(note_write_report_error(outcome));
  EXPECT_EQ(place_files(vault), before);
  running->close(false);
  fs::remove_all(vault);
}

}  // namespace place_index_pass_test
