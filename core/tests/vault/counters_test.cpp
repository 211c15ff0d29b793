/*
 * Checks how a vault's counters.toml is read, raised, stamped and written. The fixture gives a
 * test its own folder; a test puts raw text into the file, calls a counter function, then compares
 * the exact text afterwards, or the inode where nothing may be written. State lives in that one
 * file, so later steps of a test often build on what earlier ones left there. Two tests bump from
 * many threads and many processes at once and look for repeated numbers. The last test needs no
 * file and covers the text forms of ids.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <limits>
#include <optional>
#include <random>
#include <set>
#include <thread>

#include <fmt/format.h>

#include "logging.hpp"
#include "test_support.hpp"
#include "vault/counters.hpp"

namespace counters_test {

namespace {

namespace fs = std::filesystem;
using namespace corvane;

// Every counter write is flushed to the disk; the thousands of bumps of the
// concurrency tests run on a memory-backed folder where there is one, so
// that they test the locking rather than the disk.
fs::path temp_root(bool memory_backed) {
  std::error_code ec;
  // The error code overload turns a missing folder into a plain false instead of an exception. The
  // folder must also be writable by this process, otherwise the ordinary temporary folder serves.
  if (memory_backed && fs::is_directory("/dev/shm", ec) && ::access("/dev/shm", W_OK) == 0) return "/dev/shm";
  return fs::temp_directory_path();
}

class CountersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device rd;
    // A test gets the memory-backed folder by its name alone: it has to start with "Concurrent",
    // so renaming such a test can move its thousands of writes to the disk.
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // The process id and a random number keep test processes that run side by side out of each
    // other's folders.
    vault_ = temp_root(name.starts_with("Concurrent")) /
             ("corvane-counters-" + std::to_string(::getpid()) + "-" + std::to_string(rd()));
    fs::create_directories(vault_);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(vault_, ec);
  }
  fs::path file() const { return vault_ / "counters.toml"; }
  void put(const std::string& text) const {
    // Opening truncates, so put replaces the whole file. The unnamed stream is closed at the end
    // of the statement, which puts the text in the file before the next counter call reads it.
    std::ofstream(file(), std::ios::binary) << text;
  }
  // A missing file reads as an empty string, since a stream that did not open yields no
  // characters.
  std::string read() const {
    std::ifstream in(file(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  // Tells a file left alone from one replaced with the same text: renaming a fresh file over the
  // old one changes the inode. Gives 0 when there is no file to ask about.
  ino_t inode() const {
    struct stat st{};
    return ::stat(file().c_str(), &st) == 0 ? st.st_ino : 0;
  }
  fs::path vault_;
};

TEST_F(CountersTest, FirstBumpWritesTheFourAlwaysWrittenCounters) {
  EXPECT_EQ(bump_id_counter(vault_, IdKind::Person, 0), 1u);
  EXPECT_EQ(read(), "person = 1\nsource = 0\nresearch = 0\nplace = 0\n");
  // The temporary name carries the process id; nothing of that name may stay behind after a
  // finished write.
  EXPECT_FALSE(fs::exists(vault_ / ("counters.toml." + std::to_string(::getpid()) + ".tmp")));
}

TEST_F(CountersTest, BumpsAndReservationsLiftTheFloor) {
  // For a bump or a block, a is the floor the caller knows to be in use; for a reservation it is
  // the number to reserve. Only a block uses b, as its length.
  struct Case {
    const char* stored;
    const char* op;
    std::uint64_t a, b;
    std::uint64_t expected_result;
    const char* expected_file;  // nullptr: file untouched
  };
  // The next number is one past the larger of stored value and floor: 12 with floor 20 gives 21,
  // with floor 5 gives 13. A reservation lifts 3 to 7 but leaves 9 alone. A block of 5 after 12
  // covers 13 to 17, so 13 is returned and 17 stored; a block of 0 still returns 13 but writes
  // nothing.
  const Case cases[] = {
      {"person = 12\n", "bump", 20, 0, 21, "person = 21\nsource = 0\nresearch = 0\nplace = 0\n"},
      {"person = 12\n", "bump", 5, 0, 13, "person = 13\nsource = 0\nresearch = 0\nplace = 0\n"},
      {"place = 9\n", "reserve", 7, 0, 0, nullptr},
      {"place = 3\n", "reserve", 7, 0, 0, "person = 0\nsource = 0\nresearch = 0\nplace = 7\n"},
      {"source = 12\n", "block", 10, 5, 13, "person = 0\nsource = 17\nresearch = 0\nplace = 0\n"},
      {"source = 12\n", "block", 10, 0, 13, nullptr},
      {"union = 4\n", "union", 0, 0, 5, "person = 0\nsource = 0\nresearch = 0\nplace = 0\nunion = 5\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.op) + " on " + c.stored);
    put(c.stored);
    ino_t before = inode();
    // Stays 0 for a reservation, whose row therefore expects 0. A refused bump or block also ends
    // as 0, which no other row expects.
    std::uint64_t got = 0;
    if (std::string_view(c.op) == "bump") got = bump_id_counter(vault_, IdKind::Person, c.a).value_or(0);
    if (std::string_view(c.op) == "reserve") reserve_id_number(vault_, IdKind::Place, c.a);
    if (std::string_view(c.op) == "block") got = reserve_id_block(vault_, IdKind::Source, c.a, c.b).value_or(0);
    if (std::string_view(c.op) == "union") got = bump_id_counter(vault_, IdKind::Union, c.a).value_or(0);
    EXPECT_EQ(got, c.expected_result);
    if (c.expected_file) {
      EXPECT_EQ(read(), c.expected_file);
    } else {
      EXPECT_EQ(read(), c.stored);
      EXPECT_EQ(inode(), before);
    }
  }
}

TEST_F(CountersTest, StampsKeysAndUnknownValuesSurviveWrites) {
  put("zeta = { a = [1, 2] }\nformat_version = 3\nunion = 2\nalpha = \"x\"\nplace = 1\nplaces_rule = 0\n");
  // One bump rewrites the whole file in a fixed order: the four counters, union, the version, then
  // unknown keys with tables last. Version 3 comes out as 4 because the file holds a union number,
  // and the zero places_rule is dropped.
  bump_id_counter(vault_, IdKind::Person, 0);
  EXPECT_EQ(read(),
            "person = 1\nsource = 0\nresearch = 0\nplace = 1\nunion = 2\nformat_version = 4\n"
            "alpha = \"x\"\n\n[zeta]\na = [1, 2]\n");
  // Unknown keys are kept through any number of writes.
  bump_id_counter(vault_, IdKind::Person, 0);
  EXPECT_NE(read().find("alpha = \"x\""), std::string::npos);
  // The two are alpha and zeta; places_rule is a known key and does not count among them.
  EXPECT_EQ(load_counters(vault_).other.size(), 2u);

  put("union = 0\nformat_version = 0\nperson = 2\n");
  // A zero union counter and a zero version are treated as not set, so neither line comes back.
  bump_id_counter(vault_, IdKind::Source, 0);
  EXPECT_EQ(read(), "person = 2\nsource = 1\nresearch = 0\nplace = 0\n");

  put("format_version = 7\n");
  EXPECT_EQ(check_vault_format(vault_), (VaultFormatCheck{VaultFormatStatus::Newer, 7}));
  // A write keeps a version higher than the known ones. Lowering it would hide that the vault is
  // newer.
  bump_id_counter(vault_, IdKind::Place, 0);
  EXPECT_EQ(load_counters(vault_).format_version, 7u);
}

TEST_F(CountersTest, UnreadableFilesReadAsZerosWithOneWarningEach) {
  // One bad value spoils the whole file, not just its own key. 4294967296 is 2 to the power 32,
  // one more than 32 unsigned bits hold.
  const char* bad[] = {"person = -1\n", "person = 1.5\n", "format_version = 4294967296\n", "person = = 3\n",
                       "places_rule = \"2\"\n"};
  for (const char* text : bad) {
    SCOPED_TRACE(text);
    put(text);
    log::Capture capture;
    EXPECT_EQ(load_counters(vault_), Counters{});
    EXPECT_EQ(capture.count(log::Level::Warn, "counters.toml: unreadable — starting from live records: "), 1u);
    EXPECT_EQ(read(), text);  // left alone until the next write
    // With nothing usable stored, the floor of 40 alone decides the number, and this write
    // replaces the unreadable text.
    EXPECT_EQ(bump_id_counter(vault_, IdKind::Person, 40), 41u);
    EXPECT_EQ(read(), "person = 41\nsource = 0\nresearch = 0\nplace = 0\n");
  }
  // Missing or non-UTF-8 files are silent.
  log::Capture capture;
  fs::remove(file());
  EXPECT_EQ(load_counters(vault_), Counters{});
  // The byte 0xFF occurs nowhere in valid UTF-8.
  put("person = \"\xff\"\n");
  EXPECT_EQ(load_counters(vault_), Counters{});
  EXPECT_TRUE(capture.records().empty());
}

TEST_F(CountersTest, FormatChecksAndStamps) {
  // A missing file counts as version 0, and asking must not create it.
  EXPECT_EQ(check_vault_format(vault_), (VaultFormatCheck{VaultFormatStatus::Behind, 0}));
  EXPECT_FALSE(fs::exists(file()));

  put("format_version = 3\nunion = 1\n");
  EXPECT_EQ(check_vault_format(vault_), (VaultFormatCheck{VaultFormatStatus::Behind, 3}));
  // Version 3 is behind only because the file has a union number. Stamping lifts it to 4, and the
  // result reports the state after the stamp.
  EXPECT_EQ(check_vault_format_and_stamp(vault_), (VaultFormatCheck{VaultFormatStatus::Current, 4}));
  EXPECT_EQ(load_counters(vault_).format_version, 4u);

  put("format_version = 2\nunion = 1\n");
  // From version 2 the stamp does not jump ahead: the vault stays behind and the file keeps its
  // bytes.
  EXPECT_EQ(check_vault_format_and_stamp(vault_), (VaultFormatCheck{VaultFormatStatus::Behind, 2}));
  EXPECT_EQ(read(), "format_version = 2\nunion = 1\n");

  put("format_version = 3\n");
  EXPECT_EQ(check_vault_format(vault_), (VaultFormatCheck{VaultFormatStatus::Current, 3}));

  fs::remove(file());
  // Creates the missing file, with 3 rather than 4 since there is no union number.
  stamp_counters_format_version(vault_);
  EXPECT_EQ(load_counters(vault_).format_version, 3u);

  stamp_places_rule(vault_);
  EXPECT_EQ(load_counters(vault_).places_rule, 2u);
  ino_t before = inode();
  stamp_places_rule(vault_);
  EXPECT_EQ(inode(), before);  // the second stamp writes nothing
}

TEST_F(CountersTest, FailedWritesAreLoggedAndTheNumberStillReturned) {
  // This folder is never created, so the write cannot succeed. The number still follows from the
  // floor: 6 gives 7, and a block of 3 from floor 0 starts at 1.
  fs::path missing = vault_ / "no-such-folder";
  log::Capture capture;
  EXPECT_EQ(bump_id_counter(missing, IdKind::Research, 6), 7u);
  EXPECT_EQ(capture.count(log::Level::Warn, "counters.toml: failed to persist the Research bump #7: "), 1u);
  EXPECT_EQ(reserve_id_block(missing, IdKind::Place, 0, 3), 1u);
  EXPECT_EQ(capture.count(log::Level::Warn, "counters.toml: failed to persist the Place block #1+3: "), 1u);
}

TEST_F(CountersTest, CountersBeyondTheLargestTomlIntegerAreNotWritten) {
  Counters c;
  // This is 2 to the power 63 minus 1, the top of the signed 64-bit range of TOML integers. One
  // more still fits the unsigned field but not the file.
  c.person = 9223372036854775807ull;
  ASSERT_TRUE(write_counters_toml(c, vault_));
  EXPECT_EQ(load_counters(vault_).person, 9223372036854775807ull);
  c.person += 1;
  auto written = write_counters_toml(c, vault_);
  ASSERT_FALSE(written);
  EXPECT_NE(written.error().message.find("out-of-range value for u64 type"), std::string::npos);
  // The refused write leaves the earlier file in place, still with its last good value.
  EXPECT_EQ(load_counters(vault_).person, 9223372036854775807ull);
}

// The file holds no counter above the largest TOML integer: a bump or a
// block that would pass it is refused and writes nothing, so no number
// beyond it is handed out again and again.
TEST_F(CountersTest, CountersAtTheCeilingRefuseInsteadOfRepeatingANumber) {
  constexpr std::uint64_t kCeiling = 9223372036854775807ull;
  // Person is one below the ceiling and source seven below it.
  put("person = 9223372036854775806\nsource = 9223372036854775800\n");
  struct Case {
    const char* op;
    IdKind kind;
    std::uint64_t floor, count;
    std::optional<std::uint64_t> expected;  // nothing: refused
  };
  // Order matters, as all rows work on the same file. The first bump takes the last person number,
  // so the next two are refused. Source has seven numbers left: a block of 8 is refused without
  // using any, a block of 7 then starts at the ceiling minus 6 and ends on it, and even a block of
  // 1 fails afterwards. The rows with the largest unsigned value would wrap round to small numbers
  // if simply added.
  const Case cases[] = {
      {"bump", IdKind::Person, 0, 0, kCeiling},  // the last number the file can hold
      {"bump", IdKind::Person, 0, 0, std::nullopt},
      {"bump", IdKind::Person, 0, 0, std::nullopt},
      {"bump", IdKind::Research, kCeiling, 0, std::nullopt},
      {"bump", IdKind::Place, std::numeric_limits<std::uint64_t>::max(), 0, std::nullopt},
      {"block", IdKind::Source, 0, 8, std::nullopt},
      {"block", IdKind::Source, 0, std::numeric_limits<std::uint64_t>::max(), std::nullopt},
      {"block", IdKind::Source, 0, 7, kCeiling - 6},
      {"block", IdKind::Source, 0, 1, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(fmt::format("{} {} floor {} count {}", c.op, id_kind_name(c.kind), c.floor, c.count));
    const std::string before = read();
    Result<std::uint64_t> got = std::string_view(c.op) == "bump" ? bump_id_counter(vault_, c.kind, c.floor)
                                                                 : reserve_id_block(vault_, c.kind, c.floor, c.count);
    if (c.expected) {
      EXPECT_EQ(got, *c.expected);
    } else {
      ASSERT_FALSE(got.has_value()) << *got;
      EXPECT_EQ(got.error().message,
                fmt::format("counters.toml: the {} counter cannot grow past {}", id_kind_name(c.kind), kCeiling));
      EXPECT_EQ(read(), before);
    }
  }
  EXPECT_EQ(load_counters(vault_).person, kCeiling);
  EXPECT_EQ(load_counters(vault_).source, kCeiling);
}

TEST_F(CountersTest, ConcurrentBumpsNeverIssueOneNumberTwice) {
  constexpr int kThreads = 8;
  constexpr int kBumps = 1000;
  // Sized before the threads start, so each thread appends only to its own inner vector and no
  // lock is needed here.
  std::vector<std::vector<std::uint64_t>> got(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      // Different spellings of one folder share one lock.
      fs::path v = (t % 2) ? vault_ : vault_ / "." / "";
      for (int i = 0; i < kBumps; ++i) got[t].push_back(bump_id_counter(v, IdKind::Person, 0).value_or(0));
    });
  }
  for (auto& th : threads) th.join();
  std::set<std::uint64_t> all;
  for (const auto& v : got) all.insert(v.begin(), v.end());
  EXPECT_EQ(all.size(), static_cast<std::size_t>(kThreads * kBumps));
  // A failed bump would be recorded as 0 and show up here. With 8000 distinct numbers, a smallest
  // of 1 and a largest of 8000 also rule out gaps.
  EXPECT_EQ(*all.begin(), 1u);
  EXPECT_EQ(*all.rbegin(), static_cast<std::uint64_t>(kThreads * kBumps));
  EXPECT_EQ(load_counters(vault_).person, static_cast<std::uint64_t>(kThreads * kBumps));
}

TEST_F(CountersTest, ConcurrentProcessesNeverIssueOneNumberTwice) {
  constexpr int kProcesses = 4;
  constexpr int kBumps = 200;
  EXPECT_TRUE(corvane::testing::run_in_child_processes(kProcesses, [&](int p) {
    // Child processes do not share the parent's memory, so each hands its numbers back through a
    // file of its own.
    std::ofstream out(vault_ / ("numbers-" + std::to_string(p)));
    for (int i = 0; i < kBumps; ++i)
      out << fmt::format("{}\n", bump_id_counter(vault_, IdKind::Source, 0).value_or(0));
    // Closing flushes the numbers before the child's work ends, so the parent reads complete
    // lines.
    out.close();
    return 0;
  }));
  std::set<std::string> all;
  for (int p = 0; p < kProcesses; ++p) {
    std::ifstream in(vault_ / ("numbers-" + std::to_string(p)));
    for (std::string line; std::getline(in, line);) all.insert(line);
  }
  EXPECT_EQ(all.size(), static_cast<std::size_t>(kProcesses * kBumps));
  // 800 distinct lines together with a stored counter of 800 mean that no number was repeated or
  // skipped.
  EXPECT_EQ(load_counters(vault_).source, static_cast<std::uint64_t>(kProcesses * kBumps));
}

TEST(NoteIds, TextFormsAndTheShortIdTest) {
  EXPECT_EQ(format_note_id(IdKind::Person, 12), "@I12@");
  EXPECT_EQ(format_note_id(IdKind::Source, 3), "@S3@");
  EXPECT_EQ(format_note_id(IdKind::Research, 7), "@Q7@");
  EXPECT_EQ(format_note_id(IdKind::Place, 40), "L40");
  EXPECT_EQ(format_note_id(IdKind::Union, 5), "U5");
  // The short form is one ASCII capital followed by digits only. The letter need not belong to a
  // kind, as Z0 shows.
  for (const char* yes : {"L12", "U3", "Z0"}) EXPECT_TRUE(is_note_id_text(yes)) << yes;
  // The sixth text starts with a two-byte letter outside ASCII. Its literal is split because the
  // hex escape would otherwise take the digits 12 as part of itself.
  for (const char* no : {"", "L", "l12", "L1a", "@I12@", "\xC5\x81" "12", "12"})
    EXPECT_FALSE(is_note_id_text(no)) << no;
}

}  // namespace

}  // namespace counters_test
