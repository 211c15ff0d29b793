// Hostile import files: each is imported in a child process whose memory
// and time are bounded, so a reader that reads without end, waits or blows
// up fails the test instead of the machine.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "importer/gedcom/gedcom_convert.hpp"
#include "importer/import_file.hpp"
#include "support/bounded_child.hpp"
#include "test_support.hpp"

namespace corvane::import_hostile_test {
namespace {

namespace fs = std::filesystem;
using corvane::testing::spit;

constexpr std::uint64_t child_memory = 1024ull * 1024 * 1024;

// What importing `file` gives: "persons families warnings", or the error.
std::string import_summary(const fs::path& file) {
  const ImporterEntry* row = importer_for_path(file);
  if (row == nullptr) return "no row";
  auto imported = import_file(file, *row, {});
  if (!imported) return "error: " + imported.error().message;
  const ImportOutcome& outcome = imported->outcome;
  return fmt::format("{} {} {}", outcome.tree.persons.size(), outcome.tree.families.size(), outcome.warnings.size());
}

// `summary` of the import of `file`, computed in a bounded child.
bool imports_in_bounded_child(const fs::path& file, const std::string& summary, std::uint64_t memory = child_memory) {
  return corvane::testing::runs_in_bounded_child(
      [&] {
        const std::string got = import_summary(file);
        if (got == summary) return true;
        ADD_FAILURE() << file.filename() << ": " << got;
        return false;
      },
      memory);
}

TEST(ImportHostile, FilesAboveTheCapAreRefusedUnread) {
  const fs::path dir = corvane::testing::fresh_test_dir("import-hostile");
  // Sparse: 300 MiB long, no blocks on disk. The child may map far less
  // than the file holds, so reading it would fail the test.
  for (const char* name : {"huge.ged", "huge.csv"}) {
    const fs::path file = dir / name;
    {
      int fd = ::open(file.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
      ASSERT_GE(fd, 0);
      ASSERT_EQ(::ftruncate(fd, 300ll << 20), 0);
      ::close(fd);
    }
    EXPECT_TRUE(imports_in_bounded_child(
        file, "error: File size limit exceeded: 314572800 bytes (max: 268435456 bytes)", 64ull << 20))
        << name;
  }
  fs::remove_all(dir);
}

std::string nested_user_tags(int deepest) {
  std::string s = "0 HEAD\n0 @I1@ INDI\n";
  for (int level = 1; level <= deepest; ++level) s += std::to_string(level) + " _X v\n";
  return s + "0 TRLR\n";
}

TEST(ImportHostile, GedcomFilesEndInBoundedTime) {
  const fs::path dir = corvane::testing::fresh_test_dir("import-hostile");
  struct Case {
    const char* file;
    std::string bytes;
    std::string summary;  // import_summary
  };
  static constexpr char nul_bytes[] = "0 HEAD\n0 @I1@ INDI\n1 NA\0ME x\n1 \0\n\0 X\n1 NAME A /B/\n0 TRLR\n";
  std::string png("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\x01\0\0\0\x01\0\x08\x06\0\0\0\x1f\x15\xc4\x89", 33);
  for (int i = 0; i < 4000; ++i) png += static_cast<char>((i * 7919) % 256);
  std::string repeated = "0 HEAD\n0 @I1@ INDI\n";
  for (int i = 0; i < 100000; ++i) repeated += "1 _TAG value\n";
  std::string unreadable = "0 HEAD\n0 @I1@ INDI\n";
  for (int i = 0; i < 60; ++i) unreadable += "x" + std::to_string(i) + "\n";
  const std::vector<Case> cases = {
      {"cr.ged", "0 HEAD\r1 CHAR UTF-8\r0 @I1@ INDI\r1 NAME Ann /Lee/\r1 FAMS @F1@\r0 @F1@ FAM\r1 WIFE @I1@\r0 TRLR\r",
       "1 1 0"},
      // The line that begins with NUL has no level: dropped with a warning;
      // the tags with a NUL are no tags of GEDCOM: named as not kept.
      {"nul.ged", std::string(nul_bytes, sizeof nul_bytes - 1), "1 0 2"},
      // Every byte decodes as Windows-1252; no line reads as a record.
      {"png.ged", png, "error: Invalid GEDCOM format: the text holds no level-0 record"},
      {"long.ged", "0 HEAD\n0 @I1@ INDI\n1 NOTE " + std::string(10 * 1024 * 1024, 'a') + "\n0 TRLR\n", "1 0 0"},
      {"deep.ged", nested_user_tags(150), "1 0 1"},
      {"repeated.ged", repeated + "0 TRLR\n", "1 0 0"},
      {"sixty.ged", unreadable + "0 TRLR\n",
       "error: Parse error at line 53: line does not begin with a level number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    spit(dir / c.file, c.bytes);
    EXPECT_TRUE(imports_in_bounded_child(dir / c.file, c.summary));
  }
  fs::remove_all(dir);
}

TEST(ImportHostile, ALargeTableImportsInBoundedTime) {
  const fs::path dir = corvane::testing::fresh_test_dir("import-hostile");
  // 50,000 rows; each names the row two above it as father and its
  // neighbour as spouse, and every tenth row an unknown mother.
  std::string table = "name,born,sex,father,mother,spouse\n";
  for (int i = 0; i < 50000; ++i) {
    const std::string father = i >= 2 ? fmt::format("P{}", i - 2) : "";
    table += fmt::format("P{},{},{},{},{},P{}\n", i, 1800 + i % 200, i % 2 ? "f" : "m", father,
                         i % 10 == 0 ? "nobody" : "", i ^ 1);
  }
  spit(dir / "big.csv", table);
  // Families: one a parent (rows 0 to 49,997 as fathers) and one a couple
  // (25,000); warnings: the 5,000 unknown mothers.
  EXPECT_TRUE(imports_in_bounded_child(dir / "big.csv", "50000 74998 5000"));
  fs::remove_all(dir);
}

}  // namespace
}  // namespace corvane::import_hostile_test
