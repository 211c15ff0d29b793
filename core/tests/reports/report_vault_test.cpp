// The seven reports end to end: the fixture vault loaded from disk, the
// privacy view of 2025, the written PDFs checked with qpdf and poppler.
#include <gtest/gtest.h>
#include <unistd.h>

#include <charconv>
#include <cstdlib>
#include <map>

#include <fmt/format.h>

#include "app_identity.hpp"
#include "files.hpp"
#include "load/vault_load.hpp"
#include "model/privacy.hpp"
#include "notes/writer.hpp"
#include "reports/pdf_tools.hpp"
#include "reports/report_entry.hpp"
#include "reports/report_vault_tree.hpp"

namespace corvane::report_vault_test {
namespace {

namespace fs = std::filesystem;
using testing::pdfinfo_field;
using testing::tool_output;

// Both folders lie in the source tree, and a run with rewriting() on changes them there.
fs::path fixture_vault() { return testing::source_dir() / "core/tests/fixtures/report_vault"; }
fs::path expected_texts() { return testing::source_dir() / "core/tests/fixtures/reports"; }

// Set to rewrite the fixture vault and the expected texts from the code.
bool rewriting() { return corvane::testing::env_flag("CORVANE_WRITE_REPORT_VAULT"); }

// Keys are paths relative to the root with forward slashes, so two folders in different places
// compare by content. Empty directories leave no entry, and a root that does not exist gives an
// empty map.
std::map<std::string, std::string> files_under(const fs::path& root) {
  std::map<std::string, std::string> out;
  if (!fs::exists(root)) return out;
  for (const auto& entry : fs::recursive_directory_iterator(root))
    if (entry.is_regular_file()) out[fs::relative(entry.path(), root).generic_string()] = testing::slurp(entry.path());
  return out;
}

TEST(ReportVault, FixtureIsWhatTheNoteWriterWrites) {
  if (rewriting()) {
    // The folder goes first, so that notes the writer no longer produces do not stay behind in the
    // fixture.
    fs::remove_all(fixture_vault());
    ASSERT_TRUE(write_all_notes(testing::report_vault_tree(), fixture_vault()).has_value());
  }
  fs::path written = testing::fresh_test_dir("report-vault");
  ASSERT_TRUE(write_all_notes(testing::report_vault_tree(), written).has_value());
  auto expected = files_under(written);
  auto actual = files_under(fixture_vault());
  // With equal counts, finding each expected name is enough to rule out extra files. A name the
  // fixture lacks reads as an empty string below, so a note with text fails under its own name.
  ASSERT_EQ(expected.size(), actual.size());
  for (const auto& [name, bytes] : expected) EXPECT_EQ(actual[name], bytes) << name;
}

// The name is also the stem of the PDF written for the sample, so two samples may not share one.
struct Sample {
  std::string person;
  ReportKind kind;
  std::string name;  // of the expected text
};

// The ancestor reports for the cousins' child, the register and the book
// for the founder, the sheet and the summary for the man with two partners.
const Sample kSamples[] = {
    {"@I9@", ReportKind::Ahnentafel, "ahnentafel"}, {"@I9@", ReportKind::Pedigree, "pedigree"},
    {"@I9@", ReportKind::Fan, "fan"},               {"@I1@", ReportKind::Register, "register"},
    {"@I1@", ReportKind::Book, "book"},             {"@I9@", ReportKind::FamilySheet, "family_sheet"},
    {"@I9@", ReportKind::Summary, "summary"},
};

// The vault is loaded once for the suite, and its tests read the same two trees: the raw one and
// the privacy view built from it. Files are written to dir_, which belongs to the single test's
// fixture object.
class ReportVaultFiles : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // A copy: loading keeps the vault's counters in it.
    copy_ = fs::temp_directory_path() / fmt::format("report-vault-{}", ::getpid());
    // The process id keeps test processes that run at the same time apart, but ids are reused, so
    // a folder left by an earlier run may be in the way.
    fs::remove_all(copy_);
    ASSERT_TRUE(copy_folder_tree(fixture_vault(), copy_).has_value());
    auto tree = read_family_tree(copy_);
    ASSERT_TRUE(tree.has_value()) << tree.error().display();
    raw_ = std::make_shared<const FamilyTree>(std::move(*tree));
    // The year is fixed, so who counts as living does not change with the calendar and the
    // expected texts stay valid.
    view_ = build_privacy_view(raw_, 2025);
  }
  static void TearDownTestSuite() {
    raw_.reset();
    view_.reset();
    fs::remove_all(copy_);
  }

  fs::path write(const Sample& s, const FamilyTree& tree) {
    auto bytes = render_report_pdf(tree, s.person, s.kind);
    // An ASSERT cannot be used in a function that returns a value. After a failure an empty file
    // is written, and the caller's tools then fail on it too.
    EXPECT_TRUE(bytes.has_value() && !bytes->empty()) << s.name;
    fs::path file = dir_ / (s.name + ".pdf");
    testing::spit(file, bytes ? *bytes : std::string());
    return file;
  }

  static inline fs::path copy_;
  static inline SharedTree raw_;
  static inline SharedTree view_;
  fs::path dir_ = testing::fresh_test_dir("report-vault-files");
};

TEST_F(ReportVaultFiles, EveryFileIsAWholeCheckedDocument) {
  for (const Sample& s : kSamples) {
    SCOPED_TRACE(s.name);
    fs::path file = write(s, *view_);
    // qpdf exits with 0 only when it has neither errors nor warnings to report.
    EXPECT_EQ(testing::run_tool("qpdf", {"--check", file.string()}).exit_code, 0);

    std::string info = tool_output("pdfinfo", {file.string()});
    EXPECT_EQ(pdfinfo_field(info, "Title"), fmt::format("{} — {}", app_identity().display_name, report_kind_title(s.kind)));
    int pages = 0;
    std::string count = pdfinfo_field(info, "Pages");
    std::from_chars(count.data(), count.data() + count.size(), pages);
    // pages is still 0 if pdfinfo gave no number, and the checks of the page boxes would then pass
    // without looking at a page.
    ASSERT_GE(pages, 1);

    // Media, crop and trim box: the whole page, A4 in the report's orientation.
    std::string boxes = tool_output("pdfinfo", {"-box", "-f", "1", "-l", std::to_string(pages), file.string()});
    for (int page = 1; page <= pages; ++page) {
      // The pedigree and the fan chart are landscape. The book is portrait except for its second
      // page.
      bool landscape = s.kind == ReportKind::Pedigree || s.kind == ReportKind::Fan ||
                       (s.kind == ReportKind::Book && page == 2);
      const double width = landscape ? 841.89 : 595.28;
      const double height = landscape ? 595.28 : 841.89;
      for (std::string box : {"MediaBox:", "CropBox:", "TrimBox:"}) {
        // Builds the row as pdfinfo prints it: the page number in four columns, the box name
        // padded to ten, then four numbers of nine columns each. A portrait page ends in "
        // 595.28   841.89".
        std::string row = fmt::format("Page {:4} {:<10}{:9.2f}{:9.2f}{:9.2f}{:9.2f}", page, box, 0.0, 0.0, width, height);
        EXPECT_NE(boxes.find(row), std::string::npos) << row << "\n" << boxes;
      }
    }
    if (s.kind == ReportKind::Pedigree || s.kind == ReportKind::Fan) {
      EXPECT_EQ(pages, 1);
    }
    // pdfinfo reports a crop or trim box even for a page that has none, taking the larger box
    // instead. The QDF form is uncompressed, so a plain search shows that the keys really are in
    // the file.
    fs::path qdf = dir_ / (s.name + ".qdf");
    EXPECT_EQ(testing::run_tool("qpdf", {"--qdf", file.string(), qdf.string()}).exit_code, 0);
    std::string qdf_text = testing::slurp(qdf);
    EXPECT_NE(qdf_text.find("/TrimBox"), std::string::npos);
    EXPECT_NE(qdf_text.find("/CropBox"), std::string::npos);

    // Only the two report fonts, as embedded CID TrueType subsets with ToUnicode.
    std::string fonts = tool_output("pdffonts", {file.string()});
    std::vector<std::string> rows;
    for (std::size_t at = 0, end; (end = fonts.find('\n', at)) != std::string::npos; at = end + 1)
      rows.push_back(fonts.substr(at, end - at));
    // Two lines of table heading and one row for each font. This makes every sample use both the
    // regular and the bold font.
    ASSERT_EQ(rows.size(), 4u) << fonts;
    for (std::size_t i = 2; i < rows.size(); ++i) {
      const std::string& row = rows[i];
      // The subset tag has six letters, so "+" is at index 6 and the font's name runs from index 7
      // to the next blank.
      EXPECT_EQ(row[6], '+') << row;
      std::string name = row.substr(7, row.find(' ', 7) - 7);
      EXPECT_TRUE(name == "NotoSans-Regular" || name == "NotoSans-Bold") << row;
      EXPECT_NE(row.find("CID TrueType      Identity-H       yes yes yes"), std::string::npos) << row;
    }
    // The loop alone would also accept two rows of the regular font.
    EXPECT_NE(fonts.find("+NotoSans-Bold "), std::string::npos);
  }
}

TEST_F(ReportVaultFiles, TextsMatchTheReviewedFiles) {
  for (const Sample& s : kSamples) {
    SCOPED_TRACE(s.name);
    fs::path file = write(s, *view_);
    std::string text =
        tool_output("pdftotext", {s.kind == ReportKind::Fan ? "-raw" : "-layout", file.string(), "-"});
    fs::path expected = expected_texts() / (s.name + ".txt");
    // A rewriting run compares the text with what it has just stored, so the comparison says
    // something only in an ordinary run.
    if (rewriting()) testing::spit(expected, text);
    EXPECT_EQ(text, testing::slurp(expected)) << expected;
  }
}

TEST_F(ReportVaultFiles, LivingPersonsAreOnlyLivingWithoutDates) {
  // The names of the three living persons, their birth years, and 1978, the year two of them
  // married. The search takes plain substrings, so no other record of the fixture may contain
  // these words.
  const std::string_view hidden[] = {"Adam", "Beata", "Celina", "1950", "1955", "1980", "1978"};
  std::string all;
  for (const Sample& s : kSamples) all += tool_output("pdftotext", {"-raw", write(s, *view_).string(), "-"});
  for (auto word : hidden) EXPECT_EQ(all.find(word), std::string::npos) << word;
  EXPECT_NE(all.find("Living"), std::string::npos);
  // The same reports without the view show them: the check above can fail.
  std::string raw;
  // The words need to turn up somewhere in the seven reports together, not in each one. The files
  // of the first loop are overwritten here, after their text has been read.
  for (const Sample& s : kSamples) raw += tool_output("pdftotext", {"-raw", write(s, *raw_).string(), "-"});
  for (auto word : hidden) EXPECT_NE(raw.find(word), std::string::npos) << word;
}

TEST_F(ReportVaultFiles, EqualInputsGiveEqualBytes) {
  for (const Sample& s : kSamples) {
    auto first = render_report_pdf(*view_, s.person, s.kind);
    auto second = render_report_pdf(*view_, s.person, s.kind);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(*first, *second) << s.name;
  }
}

}  // namespace
}  // namespace corvane::report_vault_test
