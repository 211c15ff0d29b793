/*
 * Checks the logger from the text of a single line up to the crash records left behind by a dying
 * process. The first two tests call pure functions on fixed inputs, while the rest share a fixture
 * that points XDG_CONFIG_HOME at a fresh folder, so the log and crash files land there and can be
 * read back. Logging is process-wide state: a test sets the level variable and prepares files
 * first, then calls init_logging, and usually calls shutdown_logging before it reads the file.
 */
#include <gtest/gtest.h>

#include "test_support.hpp"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>

#include "app_identity.hpp"
#include "logging.hpp"

namespace logging_test {

namespace {

using corvane::testing::slurp;
using corvane::testing::spit;

namespace fs = std::filesystem;
using corvane::log::Level;
using corvane::log::Record;



TEST(LogLine, LayoutAtEachLevel) {
  // The sum is 1700018000, which leaves 11600 seconds after whole days of 86400 are taken out: 3
  // h, 13 min and 20 s.
  const std::int64_t t = 1700000000 + 3600 * 5;  // 03:13:20 UTC
  struct Case {
    Record record;
    const char* expected;
  };
  const Case cases[] = {
      {{Level::Error, "corvane_core::vault::git", "broke", "git.cpp", 12}, "03:13:20 [ERROR] broke\n"},
      {{Level::Warn, "corvane_core::vault::git", "careful", "git.cpp", 12}, "03:13:20 [WARN] careful\n"},
      {{Level::Info, "corvane_core::vault::git", "hello", "git.cpp", 12}, "03:13:20 [INFO] hello\n"},
      {{Level::Debug, "corvane_core::vault::git", "detail", "git.cpp", 12},
       "03:13:20 [DEBUG] (7) corvane_core::vault::git: detail\n"},
      {{Level::Trace, "corvane_core::vault::git", "step", "git.cpp", 12},
       "03:13:20 [TRACE] (7) corvane_core::vault::git: [git.cpp:12] step\n"},
      {{Level::Trace, "t", "no file", nullptr, 0}, "03:13:20 [TRACE] (7) t: [<unknown>:<unknown>] no file\n"},
      {{Level::Trace, "t", "no line", "a.cpp", 0}, "03:13:20 [TRACE] (7) t: [a.cpp:<unknown>] no line\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(corvane::log::format_line(c.record, t, 7), c.expected);
  // 86399 is the last second of a day, so each field of the clock is at its highest.
  EXPECT_EQ(corvane::log::format_line({Level::Info, "t", "m", nullptr, 0}, 86399, 1), "23:59:59 [INFO] m\n");
}

// The variable's name is the short name in upper case with '-' turned into '_' and "_LOG" added.
// An unknown word, an empty value and an unset variable each fall back to Info, not to Off.
TEST(LogLevel, SettingIsReadWithoutRegardToCase) {
  EXPECT_EQ(corvane::log::level_variable_name("corvane-family"), "CORVANE_FAMILY_LOG");
  struct Case {
    std::optional<std::string_view> value;
    Level level;
  };
  const Case cases[] = {{"Debug", Level::Debug}, {"TRACE", Level::Trace}, {"OFF", Level::Off},
                        {"error", Level::Error}, {"wArN", Level::Warn},   {"info", Level::Info},
                        {"verbose", Level::Info}, {"", Level::Info},      {std::nullopt, Level::Info}};
  for (const auto& c : cases) EXPECT_EQ(corvane::log::level_from_setting(c.value), c.level) << c.value.value_or("<unset>");
}

// Gives each test its own log folder and a level variable that starts out unset. Both variables
// must be in place before init_logging runs, which is why the folder is set in SetUp and a test
// sets level_ ahead of its first call.
class LogFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = corvane::testing::fresh_test_dir("corvane-log");
    config_home_.set(dir_.c_str());
  }
  void TearDown() override {
    // Runs before the folder is removed because some tests end with logging still on. Others have
    // already shut it down, so a repeated call has to be harmless.
    corvane::shutdown_logging();
    fs::remove_all(dir_);
  }
  fs::path dir_;
  corvane::testing::ScopedEnv config_home_{"XDG_CONFIG_HOME", nullptr};
  // The level variable of this program, unset unless a test sets it.
  corvane::testing::ScopedEnv level_{corvane::log::level_variable_name(corvane::app_identity().short_name), nullptr};
};

TEST_F(LogFileTest, FolderAndFileAreNamedAfterTheProgram) {
  const auto& name = corvane::app_identity().short_name;
  EXPECT_EQ(corvane::logs_dir(), dir_ / name / "logs");
  EXPECT_EQ(corvane::log_file_path(), dir_ / name / "logs" / (name + ".log"));
}

TEST_F(LogFileTest, LevelFromTheEnvironmentAndSilencedTargets) {
  level_.set("Debug");
  corvane::init_logging();
  EXPECT_TRUE(corvane::log::enabled(Level::Debug));
  EXPECT_FALSE(corvane::log::enabled(Level::Trace));
  LOG_DEBUG("corvane_core::vault::git", "debug {}", 1);
  LOG_TRACE("corvane_core::vault::git", "trace is above the level");
  // Info passes the Debug level set above, so what drops this line is its target, not its level.
  LOG_INFO("qt.qpa.xcb", "window layer chatter");
  LOG_WARN("corvane_core::vault::atomic", "warned");
  // A second set-up in the same run changes nothing.
  corvane::init_logging();
  corvane::shutdown_logging();
  std::string text = slurp(corvane::log_file_path());
  EXPECT_NE(text.find("[INFO] " + corvane::app_identity().display_name + " v"), std::string::npos) << text;
  EXPECT_NE(text.find(" starting (linux / "), std::string::npos) << text;
  EXPECT_NE(text.find("[DEBUG] ("), std::string::npos);
  EXPECT_NE(text.find(") corvane_core::vault::git: debug 1\n"), std::string::npos);
  EXPECT_NE(text.find("[WARN] warned\n"), std::string::npos);
  EXPECT_EQ(text.find("trace is above"), std::string::npos);
  EXPECT_EQ(text.find("chatter"), std::string::npos);
  // The three lines are the starting line, the debug message and the warning. A second starting
  // line from the repeated init_logging would make it four.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3);
}

// With OFF the file is still created, but even the starting line is held back, hence the size of
// 0. The second half shows that after a shutdown init_logging reads the variable again, so a
// changed level takes effect within the same process.
TEST_F(LogFileTest, OffCreatesAnEmptyFileAndUnknownValuesMeanInfo) {
  level_.set("OFF");
  corvane::init_logging();
  EXPECT_FALSE(corvane::log::enabled(Level::Error));
  LOG_ERROR("corvane_core::vault::git", "dropped");
  corvane::shutdown_logging();
  ASSERT_TRUE(fs::exists(corvane::log_file_path()));
  EXPECT_EQ(fs::file_size(corvane::log_file_path()), 0u);

  level_.set("verbose");
  corvane::init_logging();
  EXPECT_TRUE(corvane::log::enabled(Level::Info));
  EXPECT_FALSE(corvane::log::enabled(Level::Debug));
}

// Pins the limit from both sides: a file of exactly 1,000,000 bytes is kept and appended to, and
// one byte more moves it to the ".1" name. The check is made at init_logging, so no message needs
// to be logged in between.
TEST_F(LogFileTest, RotatesOnlyAboveOneMillionBytes) {
  fs::create_directories(corvane::logs_dir());
  const fs::path file = corvane::log_file_path();
  fs::path older = file;
  older += ".1";
  spit(file, std::string(1'000'000, 'a'));
  corvane::init_logging();
  corvane::shutdown_logging();
  EXPECT_FALSE(fs::exists(older));
  EXPECT_GT(fs::file_size(file), 1'000'000u);  // appended to, not truncated

  // An older generation already stands under the ".1" name. The size checked below shows that the
  // rotated file replaced it, so one old generation is kept.
  spit(older, "previous generation");
  spit(file, std::string(1'000'001, 'b'));
  corvane::init_logging();
  corvane::shutdown_logging();
  EXPECT_EQ(fs::file_size(older), 1'000'001u);
  EXPECT_LT(fs::file_size(file), 1000u);
  EXPECT_NE(slurp(file).find("starting"), std::string::npos);
}

TEST_F(LogFileTest, NoFolderMeansNoLoggingAndNoFailure) {
  // A file where the data folder should be: nothing can be created below it.
  spit(dir_ / corvane::app_identity().short_name, "in the way");
  corvane::init_logging();
  EXPECT_FALSE(corvane::log::enabled(Level::Error));
  EXPECT_EQ(corvane::read_log_tail(), "");
}

// The tail comes back joined by "\n", with each "\r" before a line end removed and no line end
// after the last line. Reading needs no init_logging, as the file is written here directly.
TEST_F(LogFileTest, TailKeepsTheLastFiftyLines) {
  fs::create_directories(corvane::logs_dir());
  const fs::path file = corvane::log_file_path();
  EXPECT_EQ(corvane::read_log_tail(), "");  // missing file
  std::string thirty, expected;
  for (int i = 1; i <= 30; ++i) {
    thirty += "line " + std::to_string(i) + (i % 2 ? "\r\n" : "\n");
    expected += (i > 1 ? "\n" : "") + ("line " + std::to_string(i));
  }
  spit(file, thirty);
  EXPECT_EQ(corvane::read_log_tail(), expected);

  std::string many;
  for (int i = 1; i <= 80; ++i) many += "n" + std::to_string(i) + "\n";
  many += "unterminated";
  spit(file, many);
  std::string tail = corvane::read_log_tail();
  // 80 numbered lines and the unterminated one make 81. Keeping 50 drops the first 31, so the tail
  // starts at n32, and 50 lines have 49 separators between them.
  EXPECT_TRUE(tail.starts_with("n32\nn33\n")) << tail.substr(0, 20);
  EXPECT_TRUE(tail.ends_with("n80\nunterminated"));
  EXPECT_EQ(std::count(tail.begin(), tail.end(), '\n'), 49);

  // One byte that is not UTF-8 empties the whole tail, rather than being replaced or costing just
  // its own line.
  spit(file, "bad \xff utf-8\n");
  EXPECT_EQ(corvane::read_log_tail(), "");
}

// record_panic returns the path of the record it wrote, or nothing. The three calls follow so
// closely that a name made from the second alone would collide, and a later record would overwrite
// an earlier one.
TEST_F(LogFileTest, CrashRecordsInTheSameSecondAreAllKept) {
  corvane::init_logging();
  auto first = corvane::record_panic("first failure", "a.cpp:1:2");
  auto second = corvane::record_panic("second failure", "b.cpp:3:4");
  auto third = corvane::record_panic("third failure", "c.cpp:5:6");
  ASSERT_TRUE(first && second && third);
  EXPECT_NE(*first, *second);
  EXPECT_NE(*second, *third);

  const auto& id = corvane::app_identity();
  std::string text = slurp(*second);
  EXPECT_TRUE(text.starts_with(id.display_name + " v" + id.version + " crashed (linux / ")) << text;
  EXPECT_NE(text.find(")\npanic: second failure\nat: b.cpp:3:4\n\nbacktrace:\n"), std::string::npos) << text;
  corvane::shutdown_logging();
  // The panic is also logged as an error, with its place ahead of the message.
  EXPECT_NE(slurp(corvane::log_file_path()).find("[ERROR] PANIC at a.cpp:1:2: first failure\n"), std::string::npos);

  // Sorted records end with the newest; foreign names are left out.
  spit(corvane::logs_dir() / "crash-1.log.seen", "");
  // Each of the three decoys breaks the name pattern differently: an extra ending, a wrong start,
  // and a byte that is not UTF-8.
  spit(corvane::logs_dir() / "notes.log", "");
  spit(corvane::logs_dir() / "crash-\xff.log", "");
  auto found = corvane::find_crash_records(corvane::logs_dir());
  ASSERT_GE(found.size(), 3u);
  EXPECT_EQ(found.size() % 3, 0u);  // the three above (the clock may have ticked between them)
  // Equal positions mean that the first "panic: " in the newest record introduces the third
  // failure. Two failed searches would also compare equal, so the next check rules that out.
  EXPECT_EQ(slurp(found.back()).find("panic: third failure"), slurp(found.back()).find("panic: "));
  EXPECT_NE(slurp(found.back()).find("third failure"), std::string::npos);
  EXPECT_TRUE(corvane::find_crash_records(dir_ / "missing").empty());
}

using LogDeathTest = LogFileTest;

[[gnu::noinline]] void throw_runtime_error() { throw std::runtime_error("escaped the event loop"); }
// An int has no message to read, so its record carries a fixed placeholder text instead.
[[gnu::noinline]] void throw_int() { throw 42; }
// An exception leaving a noexcept function ends the program through
// std::terminate, as an uncaught exception in any thread does.
void run_noexcept(void (*f)()) noexcept { f(); }

// GoogleTest runs suites whose names end in DeathTest before the others. The "fast" style forks
// the child from this very test, so it inherits the folder made by SetUp, and the parent finds the
// child's files there after its death. The child dies without reaching TearDown, which leaves them
// in place.
TEST_F(LogDeathTest, ExplicitPanicWritesARecordWithItsLocation) {
  GTEST_FLAG_SET(death_test_style, "fast");
  EXPECT_DEATH(
      {
        corvane::init_logging();
        corvane::install_panic_hook();
        corvane::panic("index 4 out of range");
      },
      "index 4 out of range");
  auto found = corvane::find_crash_records(corvane::logs_dir());
  ASSERT_EQ(found.size(), 1u);
  std::string text = slurp(found[0]);
  EXPECT_NE(text.find("panic: index 4 out of range\nat: "), std::string::npos) << text;
  // No location is passed to panic, yet the record names this file, so the place is that of the
  // caller.
  EXPECT_NE(text.find("logging_test.cpp:"), std::string::npos) << text;
  EXPECT_NE(slurp(corvane::log_file_path()).find("[ERROR] PANIC at "), std::string::npos);
}

TEST_F(LogDeathTest, UncaughtExceptionAndOtherPayloadsAreRecorded) {
  GTEST_FLAG_SET(death_test_style, "fast");
  EXPECT_DEATH(
      {
        corvane::init_logging();
        corvane::install_panic_hook();
        run_noexcept(throw_runtime_error);
      },
      "");
  EXPECT_DEATH(
      {
        corvane::init_logging();
        corvane::install_panic_hook();
        run_noexcept(throw_int);
      },
      "");
  auto found = corvane::find_crash_records(corvane::logs_dir());
  ASSERT_EQ(found.size(), 2u);
  // The two records come from separate child processes. They are joined before searching so that
  // the test doesn't depend on which one sorts first.
  std::string all = slurp(found[0]) + slurp(found[1]);
  EXPECT_NE(all.find("panic: escaped the event loop\n"), std::string::npos) << all;
  EXPECT_NE(all.find("panic: <non-string panic payload>\n"), std::string::npos) << all;
}

}  // namespace

}  // namespace logging_test
