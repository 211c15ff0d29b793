// The vault-open job on real folders: what it reads, what it installs
// process-wide, and what it logs.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "dates/custom.hpp"
#include "gui/startup.hpp"
#include "load/vault_load.hpp"
#include "logging.hpp"
#include "places/overlay.hpp"
#include "files.hpp"
#include "journal_test_support.hpp"
#include "test_support.hpp"
#include "vault/file_times.hpp"
#include "vault/journal.hpp"
#include "vault/git_walk.hpp"
#include "vault/write_registry.hpp"

namespace corvane::ui {
namespace {

namespace fs = std::filesystem;
using corvane::testing::fresh_test_dir;
using corvane::testing::spit;
using corvane::testing::slurp;

// Runs open_vault_job on folders built for each test and checks three things together: the record
// it returns, the process-wide calendar and overlay slots, and the log. Many tests fill the slots
// first, as if another vault had been open, so that an empty slot afterwards proves a replacement
// and not just a clean start. install_vault_slots later puts a record's own values back, whichever
// job ran last. The final test covers wait_for_vault_writes, by which reading holds back while a
// write is in flight.
constexpr std::string_view kPerson = "---\ntype: person\nid: \"@I1@\"\nname: Anna Lis\n---\n";
// Two months, the second without a number, so a calendar that was taken has a month list of size
// 2.
constexpr std::string_view kCalendar = "month = [[\"Thaw\", 10], [\"Frost\"]]\n";
// A bare geometry with no feature around it; the ring repeats its first point at the end, as
// GeoJSON requires of a polygon.
constexpr std::string_view kSquare = R"({"type":"Polygon","coordinates":[[[0,0],[1,0],[1,1],[0,0]]]})";

fs::path make_vault(const fs::path& root, std::string_view name) {
  fs::path vault = root / name;
  spit(vault / "Persons" / "I1.md", kPerson);
  return vault;
}

// Matches on the target alone, whatever the level or text, so a count of 0 means that this part of
// the program logged nothing at all.
std::size_t count_target(const log::Capture& capture, std::string_view target) {
  std::size_t n = 0;
  for (const auto& r : capture.records())
    if (r.target == target) ++n;
  return n;
}

class OpenVaultJob : public ::testing::Test {
 protected:
  // Both slots outlive a test, so they are emptied before and after each one; otherwise a calendar
  // left by one test could pass for the next one's result.
  void SetUp() override {
    root = fresh_test_dir("open-vault-job");
    set_custom_calendar(std::nullopt);
    set_current_map_overlay(std::nullopt);
  }
  void TearDown() override {
    set_custom_calendar(std::nullopt);
    set_current_map_overlay(std::nullopt);
    fs::remove_all(root);
  }
  // The job sets up a git repository in the vault, so this is held for the fixture's whole life,
  // from before SetUp until after TearDown.
  corvane::testing::IsolatedGitConfig git;
  fs::path root;
};

// A pass cut off half way is undone before the opening reads anything of
// the vault: the notes, the place index and the vocabulary are those from
// before the pass, and the record says what was done.
TEST_F(OpenVaultJob, APassCutOffIsUndoneBeforeAnyFileIsRead) {
  const fs::path vault = make_vault(root, "cut");
  spit(vault / "Places" / "L1.md", "---\ntype: place\nid: L1\nname: Here\n---\n");
  spit(vault / "vocab.toml", "");
  PassJournal plan;
  plan.pass = "import";
  plan.entry = vault_backup_folder_name() + "/1-import";
  plan.created = {"vocab.toml.new"};
  auto pass = JournaledPass::begin(vault, plan);
  ASSERT_TRUE(pass.has_value()) << pass.error().message;
  // Both keeps come before the writes that follow, since what they hold is the state the undo goes
  // back to.
  ASSERT_TRUE(pass->keep_folder("Places").has_value());
  ASSERT_TRUE(pass->keep_copy("Persons/I1.md").has_value());
  ASSERT_TRUE(write_file_atomically(vault / "Persons" / "I1.md",
                                    "---\ntype: person\nid: \"@I1@\"\nname: Half Way\n---\n").has_value());
  // This note is not listed in plan.created. It still disappears on recovery, because Places was
  // kept as a whole folder.
  spit(vault / "Places" / "L2.md", "---\ntype: place\nid: L2\nname: There\n---\n");
  corvane::testing_journal::leave_cut_off(*pass, vault);
  const fs::path journal = pass_journal_path(vault);

  auto loaded = open_vault_job(vault);
  ASSERT_TRUE(loaded) << loaded.error();
  ASSERT_TRUE(loaded->recovered.has_value());
  // Not completed means that the pass was rolled back and not carried to its end.
  EXPECT_FALSE(loaded->recovered->completed);
  EXPECT_EQ(loaded->recovered->pass, "import");
  ASSERT_EQ(loaded->tree.persons.count("@I1@"), 1u);
  EXPECT_EQ(slurp(vault / "Persons" / "I1.md"), kPerson);
  // A fresh read of the restored notes supplies the expected name. Had the job read before undoing
  // the pass, its tree would say "Half Way" and differ.
  const auto again = read_family_tree(vault);
  ASSERT_TRUE(again.has_value());
  EXPECT_EQ(loaded->tree.persons.at("@I1@").name, again->persons.at("@I1@").name);
  EXPECT_TRUE(loaded->places.note_paths.contains("L1"));
  EXPECT_FALSE(loaded->places.note_paths.contains("L2"));
  EXPECT_FALSE(fs::exists(vault / "Places" / "L2.md"));
  EXPECT_FALSE(fs::exists(journal));
}

TEST_F(OpenVaultJob, BareVaultOpensWithoutCalendarOverlayOrVocabularyAndLogsNothingAboutThem) {
  // With a calendar already in the slot, finding none after the opening shows that the job cleared
  // it.
  set_custom_calendar(parse_calendar_toml(kCalendar).value());  // the previous vault's
  const fs::path vault = make_vault(root, "bare");
  log::Capture capture;
  auto loaded = open_vault_job(vault);
  ASSERT_TRUE(loaded) << loaded.error();
  EXPECT_EQ(loaded->vault_path, vault);
  EXPECT_EQ(loaded->tree.persons.size(), 1u);
  EXPECT_EQ(current_custom_calendar(), nullptr);
  EXPECT_EQ(current_map_overlay(), nullptr);
  EXPECT_EQ(loaded->calendar, nullptr);
  EXPECT_EQ(loaded->overlay, nullptr);
  EXPECT_EQ(loaded->vocabulary, Vocabulary{});
  EXPECT_TRUE(loaded->gap_rules.rules.empty());
  // The vault had no repository before; the job creates one while opening.
  EXPECT_TRUE(fs::exists(vault / ".git"));
  EXPECT_TRUE(loaded->watcher.has_value()) << loaded->watcher.error();
  EXPECT_EQ(count_target(capture, "corvane_core::calendar::custom"), 0u);
  EXPECT_EQ(count_target(capture, "corvane_core::places::overlay"), 0u);
  EXPECT_EQ(capture.count(log::Level::Warn, "vocab"), 0u);
  EXPECT_EQ(debug_text(*loaded), "LoadedVault { vault_path: \"" + vault.string() + "\" }");
}

TEST_F(OpenVaultJob, MapOverlayShapesOfTheFileAreInstalledAndCarried) {
  struct Case {
    std::string name;
    std::string geojson;
    std::size_t features;
    bool unreadable;
  };
  // Doubled braces come out of fmt as single ones, and the lone {} takes the geometry. Braces
  // inside an argument are not parsed, so kSquare goes in as it is.
  const std::string feature = fmt::format(R"({{"type":"Feature","properties":{{"name":"Isle"}},"geometry":{}}})", kSquare);
  // {0} is used twice in the collection, hence 2 features. The unreadable cases are JSON that
  // breaks off and 200 nested arrays, which are well formed but deeper than the reader goes.
  const std::vector<Case> cases = {
      {"a collection", fmt::format(R"({{"type":"FeatureCollection","features":[{0},{0}]}})", feature), 2, false},
      {"one feature without a collection", feature, 1, false},
      {"an element without geometry is its own geometry", fmt::format(R"({{"features":[{}]}})", kSquare), 1, false},
      {"not JSON", "{\"features\": [", 0, true},
      {"nested past the reader's limit", std::string(200, '[') + std::string(200, ']'), 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The distance from the start of the vector is the case's index and gives folders v0 to v4.
    // This needs c to be a reference into the vector; a copy would have an unrelated address.
    const fs::path vault = make_vault(root, "v" + std::to_string(&c - cases.data()));
    spit(vault / "map.geojson", c.geojson);
    log::Capture capture;
    auto loaded = open_vault_job(vault);
    ASSERT_TRUE(loaded) << loaded.error();
    if (c.unreadable) {
      EXPECT_EQ(loaded->overlay, nullptr);
      EXPECT_EQ(current_map_overlay(), nullptr);
      EXPECT_EQ(capture.count(log::Level::Warn, "map.geojson cannot be read, left as it is: "), 1u);
      // Left where it is for the user, recorded unread with its reason,
      // which the record carries: the map editor's saves cannot replace it.
      EXPECT_EQ(slurp(vault / "map.geojson"), c.geojson);
      EXPECT_FALSE(fs::exists(vault / "map.geojson.bad"));
      EXPECT_EQ(loaded->overlay_record.kind, OverlayFileRecord::Kind::Unread);
      ASSERT_TRUE(loaded->overlay_problem);
      EXPECT_EQ(map_overlay_problem(), loaded->overlay_problem);
    } else {
      ASSERT_NE(loaded->overlay, nullptr);
      EXPECT_EQ(loaded->overlay->size(), c.features);
      // This compares pointers: the slot and the record share one overlay, not two equal ones.
      EXPECT_EQ(current_map_overlay(), loaded->overlay);
      EXPECT_EQ(loaded->overlay_problem, std::nullopt);
      EXPECT_EQ(map_overlay_problem(), std::nullopt);
    }
  }
}

TEST_F(OpenVaultJob, CalendarIsInstalledOrRefusedWithItsWarning) {
  struct Case {
    std::string name;
    std::string toml;
    std::string warning;  // "" when the calendar is taken
  };
  // In the second case the day "Lights" is placed in month 3 although only one month is defined,
  // hence "month 3 of 1". For the file that is not TOML only the start of the warning is given,
  // without the parser's own wording.
  const std::vector<Case> cases = {
      {"valid", std::string(kCalendar), ""},
      {"named day in an undefined month", "month = [[\"Thaw\", 10]]\nday = [[\"Lights\", 3, 1]]\n",
       "calendar.toml ignored: calendar.toml: \"Lights\" names month 3 of 1"},
      {"not TOML", "month = [", "calendar.toml ignored: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Set again for each case, since the case before has replaced it. A refused file must leave no
    // calendar, not the old one.
    set_custom_calendar(parse_calendar_toml(kCalendar).value());  // the previous vault's
    const fs::path vault = make_vault(root, "c" + std::to_string(&c - cases.data()));
    spit(vault / "calendar.toml", c.toml);
    log::Capture capture;
    auto loaded = open_vault_job(vault);
    ASSERT_TRUE(loaded) << loaded.error();
    if (c.warning.empty()) {
      ASSERT_NE(loaded->calendar, nullptr);
      EXPECT_EQ(loaded->calendar->month.size(), 2u);
      EXPECT_EQ(current_custom_calendar(), loaded->calendar);
      EXPECT_EQ(count_target(capture, "corvane_core::calendar::custom"), 0u);
    } else {
      EXPECT_EQ(loaded->calendar, nullptr);
      EXPECT_EQ(current_custom_calendar(), nullptr) << "the previous vault's calendar is still in effect";
      EXPECT_EQ(capture.count(log::Level::Warn, c.warning), 1u);
    }
  }
}

TEST_F(OpenVaultJob, UnreadableVaultStillReplacesCalendarAndOverlay) {
  set_custom_calendar(parse_calendar_toml(kCalendar).value());
  MapOverlay previous;
  previous.push_back(OverlayFeature{});
  // Both slots are now filled, so the failed opening has something to clear.
  set_current_map_overlay(previous);
  // A folder cannot be listed when it is not there.
  auto loaded = open_vault_job(root / "gone");
  ASSERT_FALSE(loaded);
  EXPECT_TRUE(loaded.error().starts_with("IO error: ")) << loaded.error();
  EXPECT_NE(loaded.error().find((root / "gone").string()), std::string::npos) << "names the folder: " << loaded.error();
  EXPECT_EQ(current_custom_calendar(), nullptr);
  EXPECT_EQ(current_map_overlay(), nullptr);
}

TEST_F(OpenVaultJob, ApplyingARecordInstallsItsSlotsAgainWhateverOpenedLast) {
  const fs::path with_calendar = make_vault(root, "with");
  spit(with_calendar / "calendar.toml", kCalendar);
  // The whole file is a single geometry, with no feature or collection around it, and still yields
  // an overlay.
  spit(with_calendar / "map.geojson", kSquare);
  const fs::path without = make_vault(root, "without");
  auto first = open_vault_job(with_calendar);
  auto second = open_vault_job(without);
  ASSERT_TRUE(first && second);
  // The second job left no calendar; applying the first brings its own back.
  EXPECT_EQ(current_custom_calendar(), nullptr);
  install_vault_slots(*first);
  ASSERT_NE(current_custom_calendar(), nullptr);
  // Dereferenced, so equal contents are enough here; the slot need not hold the same object as the
  // record.
  EXPECT_EQ(*current_custom_calendar(), *first->calendar);
  ASSERT_NE(current_map_overlay(), nullptr);
  EXPECT_EQ(*current_map_overlay(), *first->overlay);
  install_vault_slots(*second);
  EXPECT_EQ(current_custom_calendar(), nullptr);
  EXPECT_EQ(current_map_overlay(), nullptr);
}

// The slots are shared by the process, so a job that filled its record from them after reading
// could pick up the calendar of the job beside it.
TEST_F(OpenVaultJob, ConcurrentBodiesNeverCarryAnotherVaultsSlots) {
  const fs::path a = make_vault(root, "a");
  spit(a / "calendar.toml", kCalendar);
  const fs::path b = make_vault(root, "b");
  // Thread timing differs from run to run, and several rounds give the two jobs more chances to
  // overlap.
  for (int round = 0; round < 4; ++round) {
    // Starting as errors, the results fail the assertion below unless each thread has stored a
    // real one.
    std::expected<LoadedVault, std::string> la = std::unexpected(std::string());
    std::expected<LoadedVault, std::string> lb = std::unexpected(std::string());
    std::thread ta([&] { la = open_vault_job(a); });
    std::thread tb([&] { lb = open_vault_job(b); });
    // Both joins must come before la and lb are read, as the threads write to them without a lock.
    ta.join();
    tb.join();
    ASSERT_TRUE(la && lb);
    EXPECT_NE(la->calendar, nullptr);
    EXPECT_EQ(lb->calendar, nullptr);
  }
}

// The watch the job hands over misses nothing that changed once the read
// had looked at the notes: a note written, changed or removed right after
// the read (through the job's hook) is reported, one left alone is not;
// and the files' times are those of the vault as the user left it, before
// the job's own files (the git set-up's, the counters) were written.
TEST_F(OpenVaultJob, ChangesRightAfterTheReadAreReportedAndTheTimesAreTheUsers) {
  const fs::path vault = make_vault(root, "watched");
  // The id is quoted because a plain YAML value cannot begin with @.
  auto person = [](std::string_view id, std::string_view given) {
    return "---\ntype: person\ngedcom_id: '@" + std::string(id) + "@'\ngiven: " + std::string(given) + "\n---\n";
  };
  for (const char* id : {"I2", "I3", "I4"}) spit(vault / "Persons" / (std::string(id) + ".md"), person(id, "Old"));
  spit(vault / "media" / "scan.png", "png\n");
  // Files and folders inside the vault all get the same old time, one million seconds after the
  // epoch, so anything the job writes would stand out as newer.
  for (const auto& entry : fs::recursive_directory_iterator(vault))
    fs::last_write_time(entry.path(), std::chrono::file_clock::from_sys(std::chrono::sys_seconds{std::chrono::seconds{1'000'000}}));
  std::vector<NoteFileTime> notes;
  // Taken before the job runs, as the value that its file_times must equal afterwards.
  const VaultFileTimes before = vault_file_times(vault, notes);
  ASSERT_EQ(before.newest, 1'000'000u);

  // The hook changes I2, removes I3 and adds I5, while I1 and I4 are left alone and must not be
  // reported.
  set_open_job_read_hook([&](const fs::path& opened) {
    spit(opened / "Persons" / "I2.md", person("I2", "Changed"));
    fs::remove(opened / "Persons" / "I3.md");
    spit(opened / "Persons" / "I5.md", person("I5", "New"));
  });
  auto loaded = open_vault_job(vault);
  // Cleared before the first assertion that can leave the test: the hook is process-wide and
  // refers to the local person, which would be gone by the next opening.
  set_open_job_read_hook({});
  ASSERT_TRUE(loaded) << loaded.error();
  // I1 to I4 as they were when read: I3 is still among them and I5 is not yet.
  EXPECT_EQ(loaded->tree.persons.size(), 4u);
  EXPECT_EQ(loaded->file_times, before);
  EXPECT_TRUE(fs::exists(vault / ".git"));
  ASSERT_TRUE(loaded->watcher.has_value()) << loaded->watcher.error();

  std::vector<std::string> got;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  // Stops at the three expected events or after five seconds, so a missing event fails the
  // comparison instead of hanging the test.
  while (got.size() < 3 && std::chrono::steady_clock::now() < until) {
    auto e = loaded->watcher->events.receive_for(std::chrono::milliseconds(100));
    if (!e) continue;
    if (const auto* u = std::get_if<WatchUpdated>(&*e)) {
      // The given name is added when the event carries a person, which shows that the watcher
      // delivered the new contents and not just the path.
      const auto* p = u->note ? std::get_if<Person>(&u->note->record) : nullptr;
      got.push_back("updated " + u->relative_path + (p ? " " + p->name.given.value_or("?") : std::string()));
    } else {
      got.push_back("removed " + std::get<WatchRemoved>(*e).relative_path);
    }
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(400));  // room for a record that should not come
  // Whatever still arrives makes the list longer than the expected three and fails the comparison.
  while (auto e = loaded->watcher->events.try_receive())
    got.push_back(std::holds_alternative<WatchRemoved>(*e) ? "removed " + std::get<WatchRemoved>(*e).relative_path
                                                          : "updated " + std::get<WatchUpdated>(*e).relative_path);
  // The order in which events arrive is not fixed, so the list is sorted; "removed" then comes
  // before "updated".
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, (std::vector<std::string>{"removed Persons/I3.md", "updated Persons/I2.md Changed",
                                           "updated Persons/I5.md New"}));
}

TEST(VaultWriteWait, GoesOnWhenIdleWhenTheWriteEndsOrAtTheLimit) {
  const fs::path vault = fresh_test_dir("write-wait");
  EXPECT_TRUE(wait_for_vault_writes(vault, {}));

  // From here until end_vault_write the vault counts as being written to.
  auto session = begin_vault_write(vault);
  // Past its limit the job reads anyway, reporting that it did not wait out the write.
  EXPECT_FALSE(wait_for_vault_writes(vault, WriteWait{std::chrono::milliseconds(0), std::chrono::milliseconds(1)}));

  // The flag is set before the write is ended. If the wait returned early the flag could still be
  // false; in the reverse order it could be false even after a correct wait.
  std::atomic<bool> ended{false};
  std::thread writer([&] {
    while (!vault_write_in_flight(vault)) std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ended = true;
    // The session was begun on the test's thread and is handed over to be ended on this one.
    end_vault_write(std::move(session));
  });
  // With a limit of an hour, a true result in practice comes from the write ending and not from
  // time running out.
  EXPECT_TRUE(wait_for_vault_writes(vault, WriteWait{std::chrono::hours(1), std::chrono::milliseconds(1)}));
  EXPECT_TRUE(ended.load()) << "the job started reading while the write was still in flight";
  // The checks before this are EXPECT, so the join is reached even if they fail; leaving with the
  // thread unjoined would terminate the program.
  writer.join();
  fs::remove_all(vault);
}

}  // namespace
}  // namespace corvane::ui
