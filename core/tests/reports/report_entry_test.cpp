/*
 * Tests the table of report kinds and the rendering that goes through it. The rows are compared
 * with a fixed list, then each row renders for persons that are absent and for one that is
 * present. Titles are searched for directly in the PDF bytes, in the stored form that stored_title
 * builds, so no outside tool is needed. The last test changes the application's identity and
 * therefore runs in a child process.
 */
#include "reports/report_entry.hpp"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "app_identity.hpp"
#include "reports/pdf_tools.hpp"
#include "text.hpp"

namespace corvane::report_entry_test {
namespace {

using testing::add_person;
using testing::person_of;

// The Info title as the file stores it: UTF-16BE hex after a byte-order mark.
std::string stored_title(std::string_view title) {
  std::string out = "/Title <FEFF";
  // The loop has no step of its own: next_char moves pos past the character it returns. "F"
  // becomes 0046 and the dash 2014. One group of four digits per character holds up to U+FFFF; a
  // title beyond that would need surrogate pairs here.
  for (std::size_t pos = 0; pos < title.size();) out += fmt::format("{:04X}", static_cast<unsigned>(text::next_char(title, pos)));
  return out + ">";
}

TEST(ReportEntry, SevenRowsInMenuOrder) {
  struct Row {
    std::string_view id, action, description, file;
    ReportKind kind;
  };
  const Row expected[] = {
      {"family_sheet", "action.family_sheet", "reports.desc.family_sheet", "family-group-sheet.pdf",
       ReportKind::FamilySheet},
      {"ahnentafel", "action.ahnentafel", "reports.desc.ahnentafel", "ahnentafel.pdf", ReportKind::Ahnentafel},
      {"register", "action.descendants_report", "reports.desc.descendants", "descendants.pdf", ReportKind::Register},
      {"pedigree", "action.pedigree", "reports.desc.pedigree", "pedigree.pdf", ReportKind::Pedigree},
      {"summary", "action.person_summary", "reports.desc.summary", "person-summary.pdf", ReportKind::Summary},
      {"fan", "action.fan_chart", "reports.desc.fan", "fan-chart.pdf", ReportKind::Fan},
      {"book", "action.family_book", "reports.desc.book", "family-book.pdf", ReportKind::Book},
  };
  auto rows = report_kind_entries();
  // The loop below indexes the expected rows with the table's size, so a different count has to
  // stop the test first.
  ASSERT_EQ(rows.size(), 7u);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].id, expected[i].id);
    EXPECT_EQ(rows[i].action_key, expected[i].action);
    EXPECT_EQ(rows[i].description_key, expected[i].description);
    EXPECT_EQ(rows[i].default_file_name, expected[i].file);
    EXPECT_EQ(rows[i].kind, expected[i].kind);
    // A kind's numeric value is its row's index, Fan being 5 for example. The enum and the table
    // can only be reordered together.
    EXPECT_EQ(static_cast<int>(rows[i].kind), static_cast<int>(i));
  }
  EXPECT_EQ(report_kind_title(ReportKind::FamilySheet), "Family Group Sheet");
  EXPECT_EQ(report_kind_title(ReportKind::Register), "Descendant register");
  EXPECT_EQ(report_kind_title(ReportKind::Summary), "Individual summary");
}

TEST(ReportEntry, NoSuchPersonGivesEmptyBytesForEveryKind) {
  FamilyTree t;
  add_person(t, person_of("@I1@", "Jan", "Kowalski", Sex::Male));
  for (const auto& row : report_kind_entries()) {
    // Three ways to miss in a tree that does hold @I1@: the id without its at signs, an id nobody
    // has, and an empty id.
    for (const auto& [tree, id] : {std::pair{&t, "I1"}, {&t, "@I2@"}, {&t, ""}}) {
      auto bytes = row.render(*tree, id);
      // A missing person is a success with no bytes, not an error, so a caller has to look at both
      // before it writes a file.
      ASSERT_TRUE(bytes.has_value()) << row.id;
      EXPECT_TRUE(bytes->empty()) << row.id << " " << id;
    }
    auto none = row.render(FamilyTree{}, "@I1@");
    ASSERT_TRUE(none.has_value());
    EXPECT_TRUE(none->empty());
    // A person of the graph: a whole document under "{identity} — {title}".
    auto real = row.render(t, "@I1@");
    ASSERT_TRUE(real.has_value()) << row.id;
    EXPECT_TRUE(real->starts_with("%PDF-1.7")) << row.id;
    EXPECT_NE(real->find(stored_title(fmt::format("{} — {}", app_identity().display_name, report_kind_title(row.kind)))), std::string::npos)
        << row.id;
  }
}

TEST(ReportEntry, TheTitleCarriesTheInstalledIdentity) {
  FamilyTree t;
  add_person(t, person_of("@I1@", "Jan", "Kowalski", Sex::Male));
  // Installing the identity in the child leaves the parent's as it was, and the other tests here
  // read theirs through app_identity().
  EXPECT_TRUE(testing::run_in_child_processes(1, [&](int) {
    install_app_identity({"corvane-family", "Corvane Family", "1.0", {}, {}, {}, {}});
    auto bytes = render_report_pdf(t, "@I1@", ReportKind::Fan);
    // The child answers with its return value, 0 for a title that was found. A failed render gives
    // 1 without its bytes being touched.
    return bytes && bytes->find(stored_title("Corvane Family — Fan chart")) != std::string::npos ? 0 : 1;
  }));
}

}  // namespace
}  // namespace corvane::report_entry_test
