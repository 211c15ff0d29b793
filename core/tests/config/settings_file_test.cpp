/*
 * Runs the load, save and update calls of the settings file against real files on disk. The
 * fixture points XDG_CONFIG_HOME at a new temporary folder, and app_config_path() and
 * app_data_folder() resolve below it, so it has to be set before a test asks for either path.
 * Tests put raw bytes at that path, make a call, then compare the returned record, the bytes left
 * in the folder and the captured warnings. The byte helpers work in binary mode, so the
 * comparisons are exact.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <thread>

#include "config/settings_file.hpp"
#include "config/settings_reader.hpp"
#include "config_test_support.hpp"
#include "logging.hpp"
#include "test_support.hpp"

namespace settings_file_test {

namespace {

namespace fs = std::filesystem;
using namespace corvane;

// A file that cannot be opened yields an empty string, the same as an empty file, so a test that
// must tell the two apart checks fs::exists as well.
std::string read_bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Creates the parent folder as a side effect, so after this call on app_config_path() the data
// folder exists. The stream is a temporary that closes at the end of its statement, which puts the
// bytes on disk before the next load reads them.
void write_bytes(const fs::path& p, std::string_view bytes) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << bytes;
}

using corvane::testing::config_fixture;

// A private roaming folder for each test, through the environment the
// known-folder lookup reads.
class SettingsFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id and random number together keep test processes that run at the same time out of
    // each other's folders.
    std::random_device rd;
    root_ = fs::temp_directory_path() /
            ("corvane-settings-" + std::to_string(::getpid()) + "-" + std::to_string(rd()));
    fs::create_directories(root_);
    config_home_.set(root_.c_str());
  }
  void TearDown() override {
    // With an error code, a failed removal does not throw out of TearDown and turn a passing test
    // into a failing one.
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  fs::path root_;
  corvane::testing::ScopedEnv config_home_{"XDG_CONFIG_HOME", nullptr};
};

TEST_F(SettingsFileTest, TheFileLivesInTheProgramFolderOfTheRoamingFolder) {
  EXPECT_EQ(app_config_path(), root_ / "corvane" / "config.toml");
  EXPECT_EQ(app_data_folder(), root_ / "corvane");
}

TEST_F(SettingsFileTest, FullFileLoadsAndSavesToTheExpectedTextAndASecondSaveIsIdentical) {
  write_bytes(app_config_path(), read_bytes(config_fixture("full_config.toml")));
  log::Capture capture;
  AppConfig loaded = load_app_config();
  EXPECT_TRUE(capture.records().empty());
  // Saving replaces the input with the writer's own form, so from here on the file is compared
  // with the expected fixture and not with the text that was loaded.
  ASSERT_TRUE(save_app_config(loaded));
  const std::string first = read_bytes(app_config_path());
  EXPECT_EQ(first, read_bytes(config_fixture("full_config.expected.toml")));

  // This record comes from the program's own output, so equal bytes after saving it show that the
  // written form is stable. It has no vault_path, because the first save left that out, while
  // `loaded` still holds the one from the input.
  AppConfig again = load_app_config();
  ASSERT_TRUE(save_app_config(again));
  EXPECT_EQ(read_bytes(app_config_path()), first);

  // Everything but the never-written older vault path comes back equal.
  loaded.vault_path.reset();
  EXPECT_EQ(again, loaded);
  EXPECT_FALSE(fs::exists(root_ / "corvane" / "config.toml.bad"));
}

TEST_F(SettingsFileTest, MissingAndEmptyFilesGiveDefaultsSilently) {
  log::Capture capture;
  EXPECT_EQ(load_app_config(), AppConfig{});
  // Has to be checked before write_bytes below, which creates the folder itself.
  EXPECT_FALSE(fs::exists(app_data_folder()));  // loading creates nothing

  write_bytes(app_config_path(), "");
  EXPECT_EQ(load_app_config(), AppConfig{});
  EXPECT_TRUE(capture.records().empty());
}

// The vault list and every other setting in a file that is not UTF-8 must
// survive the next change, which writes the defaults plus that change.
TEST_F(SettingsFileTest, NonUtf8FileIsSetAsideBeforeTheNextChangeWritesTheDefaults) {
  // The byte 0xff cannot occur in UTF-8. The hex escape ends there because the following l is not
  // a hex digit; a letter from a to f in its place would be taken into the escape.
  const std::string bytes = "language = \"p\xffl\"\n\n[[vaults]]\nid = \"a\"\nname = \"A\"\npath = \"/v\"\n";
  write_bytes(app_config_path(), bytes);
  log::Capture capture;
  // The update loads first, finds the bytes undecodable and moves them aside, then applies the
  // change to the defaults. The new file therefore holds day 7 and no vaults, and the vault entry
  // lives on only in the .bad copy.
  ASSERT_TRUE(update_app_config([](AppConfig& c) { c.update_checked_day = 7; }));
  EXPECT_EQ(read_bytes(root_ / "corvane" / "config.toml.bad"), bytes);
  EXPECT_EQ(capture.count(log::Level::Warn, "cannot read it as text"), 1u);
  AppConfig after = load_app_config();
  EXPECT_EQ(after.update_checked_day, std::optional<std::uint64_t>(7));
  EXPECT_TRUE(after.vaults.empty());

  // A second bad file never replaces the first copy.
  write_bytes(app_config_path(), "\xff");
  // Loading alone is enough to move an undecodable file away, so config.toml is gone afterwards. A
  // file that is valid text but malformed is left in place, as the next test shows.
  EXPECT_EQ(load_app_config(), AppConfig{});
  EXPECT_EQ(read_bytes(root_ / "corvane" / "config.toml.bad"), bytes);
  EXPECT_EQ(read_bytes(root_ / "corvane" / "config.toml.bad.1"), "\xff");
  EXPECT_FALSE(fs::exists(app_config_path()));
}

TEST_F(SettingsFileTest, MalformedFilesGiveDefaultsOneBadCopyAndOneWarningPerRun) {
  struct Case {
    const char* text;
    // Matched as a part of the message, so a tail is enough: "dismissed[0]" is found inside a
    // longer key path that starts with archives.
    const char* key;  // named in the reader's error
  };
  // Several numbers sit just outside the range of their field: 4294967296 is one more than a u32
  // holds, and 256 one more than a u8. The graph_forces rows give three of the four required
  // values.
  const Case cases[] = {
      {"this is not toml", ""},
      {"tree_portraits = \"yes\"\n", "tree_portraits"},
      {"map_label_limit = -1\n", "map_label_limit"},
      {"theme = \"Dark\"\n", "theme"},
      {"tree_marker = \"Sources\"\n", "tree_marker"},
      {"site_tree_gens = 4294967296\n", "site_tree_gens"},
      {"[[vaults]]\nid = \"a\"\nname = \"A\"\n", "vaults[0]"},
      {"[[vaults]]\nid = \"a\"\nname = \"A\"\npath = \"/v\"\nlast_backup_at = -1\n", "vaults[0].last_backup_at"},
      {"[backup]\nkeep_last = 4294967296\n", "backup.keep_last"},
      {"[graph_forces]\ncenter = 1\nrepel = 2\nlink = 3\n", "graph_forces"},
      {"graph_forces = [1, 2, 3]\n", "graph_forces"},
      {"[map_look]\nlakes = 1\n", "map_look.lakes"},
      {"[sound]\nvolume = \"loud\"\n", "sound.volume"},
      {"[sound.files]\nmusic = 3\n", "sound.files.music"},
      {"[style.event_colors]\nbirth = 5\n", "style.event_colors.birth"},
      {"[life_story]\nfilm_seconds = 70000\n", "life_story.film_seconds"},
      {"[life_story]\nfilm_seconds = -1\n", "life_story.film_seconds"},
      {"[life_story]\nfilm_seconds = 1.5\n", "life_story.film_seconds"},
      {"[life_story]\ngenerations = 256\n", "life_story.generations"},
      {"[life_story]\nexpress = \"yes\"\n", "life_story.express"},
      {"life_story = 5\n", "life_story"},
      {"[[panels.panels]]\nkind = \"tree\"\nright = true\nvisible = false\n", "panels.panels[0]"},
      {"[archives.\"/v\"]\ndismissed = [[\"@I1@\"]]\n", "dismissed[0]"},
      {"[archives.\"/v\"]\nfounder = 7\n", "founder"},
      {"keybindings = [\"a\"]\n", "keybindings"},
      {"app = 3\n", "app"},
  };
  // One capture spans all the cases, so the counts after the loop cover three loads of each text,
  // not one case alone.
  log::Capture capture;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto read = deserialize_app_config(c.text);
    // Stops the test here, since the next line reads error(), which a successful result does not
    // have.
    ASSERT_FALSE(read);
    EXPECT_NE(read.error().message.find(c.key), std::string::npos) << read.error().message;
    write_bytes(app_config_path(), c.text);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(load_app_config(), AppConfig{});
    EXPECT_EQ(read_bytes(app_config_path()), c.text);  // left in place
  }
  // The warning is matched in two pieces, before and after the parenthesis, so the reason between
  // them is left open.
  EXPECT_EQ(capture.count(log::Level::Warn, "config.toml unreadable ("), 1u);
  EXPECT_EQ(capture.count(log::Level::Warn, "); backing it up and using defaults"), 1u);
  // The first malformed text is the one kept; the later cases add no copy and do not replace it.
  EXPECT_EQ(read_bytes(root_ / "corvane" / "config.toml.bad"), cases[0].text);
  // Counting entries also catches a numbered second copy or a forgotten temporary file, which the
  // checks by name would miss.
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(app_data_folder())) ++files;
  EXPECT_EQ(files, 2u);  // config.toml and one config.toml.bad
}

// Each thread raises only its own counter, but every save writes the whole record. If load, change
// and save were not one locked step, a thread could write back an old value of the other's
// counter, and one total would end below 500.
TEST_F(SettingsFileTest, ConcurrentChangesOfDifferentFieldsLoseNothing) {
  constexpr int kCycles = 500;
  auto worker = [](bool days) {
    for (int i = 0; i < kCycles; ++i) {
      auto saved = update_app_config([&](AppConfig& c) {
        if (days)
          c.update_checked_day = c.update_checked_day.value_or(0) + 1;
        else
          c.site_tree_gens = c.site_tree_gens.value_or(0) + 1;
      });
      // Returns from the worker only, not from the test; the other thread runs on and the totals
      // below fail too.
      ASSERT_TRUE(saved);
    }
  };
  std::thread a(worker, true);
  std::thread b(worker, false);
  a.join();
  b.join();
  AppConfig c = load_app_config();
  EXPECT_EQ(c.update_checked_day, std::optional<std::uint64_t>(kCycles));
  EXPECT_EQ(c.site_tree_gens, std::optional<std::uint32_t>(kCycles));
}

TEST_F(SettingsFileTest, ALockHolderThatFailsDoesNotStopLaterChanges) {
  // The exception has to reach the caller, and the lock has to be released on the way out. If it
  // stayed held, the next update could not go through.
  EXPECT_THROW(update_app_config([](AppConfig&) { throw std::runtime_error("handler failed"); }),
               std::runtime_error);
  ASSERT_TRUE(update_app_config([](AppConfig& c) { c.language = "de"; }));
  EXPECT_EQ(load_app_config().language, std::optional<std::string>("de"));
}

TEST_F(SettingsFileTest, RecordsThatCannotBeSavedAreLoggedAndLeaveTheFileAlone) {
  AppConfig good;
  good.language = "fr";
  ASSERT_TRUE(save_app_config(good));
  const std::string before = read_bytes(app_config_path());

  AppConfig bad_path = good;
  bad_path.vaults.push_back(VaultEntry{"x", "X", fs::path("/home/\xff/x"), false, std::nullopt});
  AppConfig bad_number = good;
  // This is 2^63. The field can hold it, but TOML integers are signed 64-bit and end at
  // 9223372036854775807, so the writer has to refuse it.
  bad_number.update_checked_day = 9223372036854775808ull;
  log::Capture capture;
  EXPECT_FALSE(save_app_config(bad_path));
  EXPECT_FALSE(save_app_config(bad_number));
  EXPECT_EQ(capture.count(log::Level::Warn, "config: failed to save " + app_config_path().string() +
                                                ": path contains invalid UTF-8 characters"),
            1u);
  EXPECT_EQ(capture.count(log::Level::Warn, ": out-of-range value for u64 type"), 1u);
  // Both records are refused before the existing file is touched, so the good settings are still
  // there byte for byte.
  EXPECT_EQ(read_bytes(app_config_path()), before);

  // A data folder that cannot be made: the write fails and is logged; no
  // temporary file is left.
  fs::path blocked = root_ / "blocked";
  // A plain file stands where the parent folder should be, so creating the folder fails whatever
  // rights the user has.
  write_bytes(blocked, "a file, not a folder");
  EXPECT_FALSE(save_app_config_to(blocked / "config.toml", good));
  EXPECT_EQ(capture.count(log::Level::Warn, "config: failed to save " + (blocked / "config.toml").string()), 1u);
  std::size_t leftovers = 0;
  for (const auto& e : fs::directory_iterator(app_data_folder()))
    if (e.path().extension() == ".tmp") ++leftovers;
  EXPECT_EQ(leftovers, 0u);
}

TEST_F(SettingsFileTest, TheFirstSaveCreatesTheDataFolder) {
  // SetUp makes only the root folder, so this confirms that the update starts without the program
  // folder and has to create it.
  ASSERT_FALSE(fs::exists(app_data_folder()));
  ASSERT_TRUE(update_app_config([](AppConfig& c) { c.place_data_prompted = true; }));
  EXPECT_TRUE(load_app_config().place_data_prompted);
}

}  // namespace

}  // namespace settings_file_test
