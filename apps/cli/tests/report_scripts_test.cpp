// Reports name every person in whatever script: a family whose children
// are named in nine scripts, printed through the real program. The text
// layer gives each name back, each name is inked where the text layer
// places it, and the bytes do not change from run to run.
#include <gtest/gtest.h>

#include <charconv>
#include <cstdint>
#include <cstring>

#include <fmt/format.h>

#include "cli_run.hpp"
#include "reports/pdf_tools.hpp"
#include "text.hpp"

namespace corvane::testing {
namespace {

struct Named {
  const char* script;
  const char* given;
  const char* surname;
};
const Named kNames[] = {
    {"Chinese", "秀英", "王"},        {"Japanese", "さくら", "山田"},  {"Korean", "민준", "김"},
    {"Arabic", "محمد", "علي"},        {"Hebrew", "דוד", "כהן"},        {"Greek", "Νίκος", "Παππάς"},
    {"Cyrillic", "Иван", "Петров"},   {"Devanagari", "अर्जुन", "शर्मा"}, {"Thai", "สมชาย", "ใจดี"},
};

std::string full_name(const Named& n) { return fmt::format("{} {}", n.given, n.surname); }

// The fixture vault with nine children of Thomas (@I1@) and Mary Baker,
// @I30@ to @I38@, one named in each script.
fs::path scripted_family(const CliHome& home) {
  const fs::path vault = home.copy_fixture_vault();
  int id = 30;
  for (const Named& n : kNames) {
    spit(vault / fmt::format("Persons/I{}.md", id),
         fmt::format("---\ntype: person\ngiven: {}\nsurname: {}\nborn: '1850'\ndied: '1900'\nsex: male\n"
                     "parents:\n- '[[I1|Thomas Baker]]'\n- '[[I2|Mary Baker]]'\nparent_unions:\n- U1\n"
                     "gedcom_id: '@I{}@'\n---\n",
                     n.given, n.surname, id));
    ++id;
  }
  return vault;
}

std::string pdf_text(const fs::path& pdf) {
  auto run = platform::run_process("pdftotext", {"-enc", "UTF-8", pdf.string(), "-"});
  EXPECT_TRUE(run && run->succeeded()) << pdf;
  return run ? collapse_white_space(run->stdout_text) : std::string();
}

// The first page drawn in grey at 72 dots per inch: one dot a point.
struct Gray {
  int width = 0, height = 0;
  std::string dots;
  int dark_in(double x0, double y0, double x1, double y1) const {
    int dark = 0;
    for (int y = std::max(0, static_cast<int>(y0)); y < std::min(height, static_cast<int>(y1) + 1); ++y)
      for (int x = std::max(0, static_cast<int>(x0)); x < std::min(width, static_cast<int>(x1) + 1); ++x)
        if (static_cast<unsigned char>(dots[static_cast<std::size_t>(y * width + x)]) < 128) ++dark;
    return dark;
  }
};

Gray first_page_gray(const fs::path& pdf, const fs::path& stem) {
  auto run = platform::run_process("pdftoppm", {"-gray", "-r", "72", "-f", "1", "-l", "1", "-singlefile",
                                                pdf.string(), stem.string()});
  EXPECT_TRUE(run && run->succeeded()) << pdf;
  const std::string pgm = slurp(stem.string() + ".pgm");
  Gray g;
  // "P5\n<width> <height>\n255\n" then the dots.
  std::size_t at = 3;
  auto number = [&](int& out) {
    while (at < pgm.size() && (pgm[at] == ' ' || pgm[at] == '\n')) ++at;
    auto [end, ec] = std::from_chars(pgm.data() + at, pgm.data() + pgm.size(), out);
    at = static_cast<std::size_t>(end - pgm.data());
  };
  int max = 0;
  number(g.width);
  number(g.height);
  number(max);
  g.dots = pgm.substr(at + 1);
  EXPECT_EQ(g.dots.size(), static_cast<std::size_t>(g.width) * static_cast<std::size_t>(g.height));
  return g;
}

TEST(CliReportScripts, EveryReportGivesBackEveryName) {
  CliHome home;
  const fs::path vault = scripted_family(home);
  // The children's reports: the family, the descendants and the book from their father.
  for (const char* report : {"family_sheet", "register", "book"}) {
    SCOPED_TRACE(report);
    const std::string out = fmt::format("{}.pdf", report);
    CliRun run = home.run({vault.string(), "report", report, "@I1@", out});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const std::string text = pdf_text(home.dir / out);
    for (const Named& n : kNames) EXPECT_NE(text.find(full_name(n)), std::string::npos) << n.script << ": " << text;
  }
  // The reports about a person, for each child.
  int id = 30;
  for (const Named& n : kNames) {
    for (const char* report : {"summary", "ahnentafel", "pedigree", "fan"}) {
      SCOPED_TRACE(fmt::format("{} of the {} name", report, n.script));
      CliRun run = home.run({vault.string(), "report", report, fmt::format("@I{}@", id), "one.pdf"});
      ASSERT_EQ(run.exit_code, 0) << run.err;
      const std::string text = pdf_text(home.dir / "one.pdf");
      // The fan sets a name over two lines where it does not fit one.
      EXPECT_TRUE(text.find(full_name(n)) != std::string::npos ||
                  (text.find(n.given) != std::string::npos && text.find(n.surname) != std::string::npos))
          << text;
    }
    ++id;
  }
}

// On the family sheet each child's row reads name, then dates, left to
// right, also for a name written right to left; the name is inked where
// the text layer places it; equal runs give equal bytes.
TEST(CliReportScripts, TheFamilySheetDrawsEachNameBeforeItsDates) {
  CliHome home;
  const fs::path vault = scripted_family(home);
  ASSERT_EQ(home.run({vault.string(), "report", "family_sheet", "@I1@", "a.pdf"}).exit_code, 0);
  ASSERT_EQ(home.run({vault.string(), "report", "family_sheet", "@I1@", "b.pdf"}).exit_code, 0);
  EXPECT_EQ(slurp(home.dir / "a.pdf"), slurp(home.dir / "b.pdf"));

  const std::vector<PdfWord> words = pdf_words(home.dir / "a.pdf");
  const Gray page = first_page_gray(home.dir / "a.pdf", home.dir / "a");
  for (const Named& n : kNames) {
    SCOPED_TRACE(n.script);
    const PdfWord* name = nullptr;
    const PdfWord* dates = nullptr;  // "(b." on the name's line
    // Poppler's word boxes list a right-to-left word's letters as drawn, from the left.
    std::u32string letters;
    for (std::size_t pos = 0; pos < std::strlen(n.surname);) letters += text::next_char(n.surname, pos);
    std::string drawn;
    for (auto c = letters.rbegin(); c != letters.rend(); ++c) text::append_char(drawn, *c);
    for (const PdfWord& w : words)
      if (w.page == 1 && (w.text.find(n.surname) != std::string::npos || w.text.find(drawn) != std::string::npos))
        name = &w;
    ASSERT_NE(name, nullptr) << "the text layer lacks " << n.surname;
    for (const PdfWord& w : words)
      if (w.page == 1 && w.text == "(b." && std::abs(w.y_min - name->y_min) < 3) dates = &w;
    ASSERT_NE(dates, nullptr);
    EXPECT_LT(name->x_max, dates->x_min + 0.5);
    EXPECT_GT(page.dark_in(name->x_min, name->y_min, name->x_max, name->y_max), 5) << "no ink where the name stands";
  }
}

}  // namespace
}  // namespace corvane::testing
