// The settings-file rule on a real folder: a copy before text the program
// would drop is replaced, never a write without it, and the change check.
#include "vault/settings_file.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "test_support.hpp"

namespace corvane::settings_file_test {
namespace {

namespace fs = std::filesystem;
using corvane::testing::slurp;
using corvane::testing::spit;

// The writer's form of a file: its lines without comments.
std::optional<std::string> without_comments(std::string_view bytes) {
  if (bytes.find('[') == 0) return std::nullopt;  // "not ours"
  std::string out;
  std::size_t at = 0;
  while (at < bytes.size()) {
    std::size_t end = bytes.find('\n', at);
    if (end == std::string_view::npos) end = bytes.size();
    std::string_view line = bytes.substr(at, end - at);
    if (!line.starts_with("#")) (out += line) += '\n';
    at = end + 1;
  }
  return out;
}

TEST(SettingsFile, KeepsACopyOnlyOfTextTheWriterWouldDrop) {
  const fs::path dir = corvane::testing::fresh_test_dir("settings-file");
  const fs::path file = dir / "rules.toml";
  // No file: written, no copy.
  auto first = write_settings_file(file, "a = 1\n", without_comments);
  ASSERT_TRUE(first);
  EXPECT_FALSE(first->kept_copy);
  // What the writer gives back itself: no copy.
  auto second = write_settings_file(file, "a = 2\n", without_comments);
  ASSERT_TRUE(second);
  EXPECT_FALSE(second->kept_copy);
  EXPECT_EQ(slurp(file), "a = 2\n");
  // A comment: kept as .bak, then .bak.1; unreadable text too.
  for (const char* expected : {"rules.toml.bak", "rules.toml.bak.1", "rules.toml.bak.2"}) {
    const std::string old = std::string(expected).ends_with("2") ? "[broken" : "# mine\na = 2\n";
    spit(file, old);
    auto written = write_settings_file(file, "a = 3\n", without_comments);
    ASSERT_TRUE(written);
    ASSERT_TRUE(written->kept_copy);
    EXPECT_EQ(written->kept_copy->filename(), expected);
    EXPECT_EQ(slurp(*written->kept_copy), old);
    EXPECT_EQ(slurp(file), "a = 3\n");
  }
}

TEST(SettingsFile, WhatCannotBeReadIsNotReplaced) {
  const fs::path dir = corvane::testing::fresh_test_dir("settings-file-unread");
  // A folder in place of the file cannot be read, so it cannot be kept.
  const fs::path file = dir / "rules.toml";
  spit(file / "inside.txt", "mine");
  auto written = write_settings_file(file, "a = 1\n", without_comments);
  ASSERT_FALSE(written);
  EXPECT_NE(written.error().message.find("not replaced"), std::string::npos) << written.error().message;
  EXPECT_EQ(slurp(file / "inside.txt"), "mine");
  EXPECT_FALSE(fs::exists(dir / "rules.toml.bak"));
}

TEST(SettingsFile, TellsAChangedFileFromTheBytesLastSeen) {
  const fs::path dir = corvane::testing::fresh_test_dir("settings-file-seen");
  const fs::path file = dir / "rules.toml";
  EXPECT_FALSE(settings_file_changed(file, std::nullopt));
  spit(file, "a = 1\n");
  EXPECT_TRUE(settings_file_changed(file, std::nullopt));  // created
  EXPECT_FALSE(settings_file_changed(file, std::string("a = 1\n")));
  EXPECT_TRUE(settings_file_changed(file, std::string("a = 2\n")));
  fs::remove(file);
  EXPECT_TRUE(settings_file_changed(file, std::string("a = 1\n")));  // removed
  EXPECT_EQ(read_settings_file_bytes(file), std::nullopt);
}

}  // namespace
}  // namespace corvane::settings_file_test
