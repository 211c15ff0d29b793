// Long texts in the written reports: every text block wrapped at the
// page's text width, continued on further pages, and labels kept inside
// their boxes and wedges. Checked on the saved files with poppler's text
// extraction and word boxes, and on the charts' drawing operations.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include <fmt/format.h>

#include "dates/display.hpp"
#include "files.hpp"
#include "load/vault_load.hpp"
#include "model/labels.hpp"
#include "reports/fan/fan_chart.hpp"
#include "reports/numbering.hpp"
#include "reports/pdf_tools.hpp"
#include "reports/pedigree.hpp"
#include "reports/report_entry.hpp"

namespace corvane::report_wrapping_test {
namespace {

namespace fs = std::filesystem;
using testing::add_family;
using testing::add_person;
using testing::collapse_white_space;
using testing::person_of;

constexpr double kMm = 2.834646;
// The text width of a portrait page: 20 mm from either edge.
constexpr double kLeftEdge = 20 * kMm;
constexpr double kRightEdge = 190 * kMm;
constexpr double kSlack = 0.01;  // points: the file's numbers are rounded

// 270 characters, as a user writes a note.
const std::string kLongNote =
    "Born in the mill house at Lipowiec, Jan learned the trade from his father and ran the mill with his "
    "brother Karol until the spring flood of 1884 carried away the wheel and the dam; afterwards he moved with "
    "his wife and their four children to Tarnów, where he worked at the rail yards.";

const std::string kLongPlace =
    "Lipowiec, parish of Saint Nicholas, district of Chrzanów, Kingdom of Galicia and Lodomeria, Austria-Hungary";

// Jan with the long note, a long birth place and a long source title; his
// wife and two children with long names.
FamilyTree long_texts() {
  FamilyTree t;
  Person jan = person_of("@I1@", "Jan Nepomucen Bartłomiej", "Wrona-Łukasiewicz", Sex::Male, "1840", "1905");
  jan.birth->place = PlaceRef{std::nullopt, kLongPlace};
  jan.notes = kLongNote;
  SourceCitation cite;
  cite.target = std::string(
      "Parish register of Lipowiec, baptisms, marriages and burials of the years 1830 to 1900, with the index of "
      "the parish priest");
  cite.page = "folio 12 verso";
  jan.sources = {cite};
  add_person(t, jan);
  Person kasia = person_of("@I2@", "Katarzyna Marianna", "Wrona z domu Kowalska-Nowak", Sex::Female, "1842");
  kasia.birth->place = PlaceRef{std::nullopt, kLongPlace};
  add_person(t, kasia);
  add_person(t, person_of("@I3@", "Stanisław Kostka Wawrzyniec", "Wrona-Łukasiewicz", Sex::Male, "1863"));
  add_person(t, person_of("@I4@", "Maria Magdalena Aleksandra", "Wrona-Łukasiewicz", Sex::Female, "1865"));
  add_family(t, "@F1@", "@I1@", "@I2@", {"@I3@", "@I4@"},
             {testing::event_of(EventKind::Marriage, "1862-10-12", kLongPlace)});
  return t;
}

fs::path write_report(const FamilyTree& tree, std::string_view id, ReportKind kind, const fs::path& dir,
                      std::string name) {
  auto bytes = render_report_pdf(tree, id, kind);
  EXPECT_TRUE(bytes && !bytes->empty()) << name;
  fs::path file = dir / (name + ".pdf");
  testing::spit(file, bytes ? *bytes : std::string());
  return file;
}

std::string extracted(const fs::path& file) {
  return collapse_white_space(testing::tool_output("pdftotext", {file.string(), "-"}));
}

// Every word of the portrait pages lies between the margins and above the
// lowest line position; the words of landscape pages lie on the page.
void expect_inside_text_width(const fs::path& file) {
  auto words = testing::pdf_words(file);
  ASSERT_FALSE(words.empty()) << file;
  for (const auto& w : words) {
    if (w.page_width < w.page_height) {
      EXPECT_GE(w.x_min, kLeftEdge - kSlack) << w.text << " on page " << w.page;
      EXPECT_LE(w.x_max, kRightEdge + kSlack) << w.text << " on page " << w.page;
      // The family book's page number stands at 10 mm, below the lines.
      const bool footer = std::abs(w.page_height - w.y_max - 10 * kMm) < 4;
      if (!footer) {
        EXPECT_LE(w.y_max, w.page_height - 14 * kMm) << w.text << " on page " << w.page;
      }
    } else {
      EXPECT_GE(w.x_min, -kSlack) << w.text;
      EXPECT_LE(w.x_max, w.page_width + kSlack) << w.text;
    }
  }
}

TEST(ReportWrapping, SummaryWithALongNoteComesBackWhole) {
  FamilyTree t = long_texts();
  ASSERT_GT(report_text_width(kLongNote, false, 9.5f), 170.0f);  // the case needs wrapping
  fs::path dir = testing::fresh_test_dir("report-wrapping");
  fs::path file = write_report(t, "@I1@", ReportKind::Summary, dir, "summary");
  std::string text = extracted(file);
  EXPECT_NE(text.find(kLongNote), std::string::npos) << text;
  EXPECT_NE(text.find(collapse_white_space(report_title_of_person(t, "@I1@"))), std::string::npos) << text;
  EXPECT_NE(text.find(kLongPlace), std::string::npos) << text;
  EXPECT_NE(text.find("with the index of the parish priest, folio 12 verso"), std::string::npos) << text;
  expect_inside_text_width(file);
}

TEST(ReportWrapping, EveryTextReportKeepsItsTextsInsideTheTextWidth) {
  FamilyTree t = long_texts();
  fs::path dir = testing::fresh_test_dir("report-wrapping");
  const std::string jan = collapse_white_space(report_title_of_person(t, "@I1@"));
  const std::string maria = collapse_white_space(report_title_of_person(t, "@I4@"));
  struct Case {
    std::string id;
    ReportKind kind;
    std::string name;
    std::vector<std::string> texts;  // each comes back whole
  };
  const Case cases[] = {
      {"@I1@", ReportKind::FamilySheet, "family_sheet", {jan, "2. " + maria, "m. 1862-10-12 " + kLongPlace}},
      {"@I4@", ReportKind::Ahnentafel, "ahnentafel", {"Ahnentafel — " + maria, "2. " + jan}},
      {"@I1@", ReportKind::Register, "register", {"Descendants — " + jan, "1.2 " + maria}},
      {"@I1@", ReportKind::Summary, "summary", {jan, kLongNote}},
      {"@I1@", ReportKind::Book, "book", {"1 " + jan, kLongNote, maria + " · p. "}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::path file = write_report(t, c.id, c.kind, dir, c.name);
    std::string text = extracted(file);
    for (const std::string& expected : c.texts)
      EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
    expect_inside_text_width(file);
  }
}

TEST(ReportWrapping, LongNotesContinueOnTheNextPages) {
  FamilyTree t = long_texts();
  std::string notes;
  for (int i = 1; i <= 40; ++i) notes += fmt::format("Paragraph {}: {}\n", i, kLongNote);
  t.persons.at("@I1@").notes = notes;
  fs::path dir = testing::fresh_test_dir("report-wrapping");
  fs::path file = write_report(t, "@I1@", ReportKind::Summary, dir, "summary");
  auto words = testing::pdf_words(file);
  ASSERT_FALSE(words.empty());
  EXPECT_GE(words.back().page, 3);  // 40 × 3 lines of 9.5 points: more than two pages of them
  EXPECT_NE(extracted(file).find(collapse_white_space(notes)), std::string::npos);
  expect_inside_text_width(file);
  // Each continued page starts at the top line position, 280 mm up.
  for (int page = 2; page <= words.back().page; ++page) {
    auto first = std::find_if(words.begin(), words.end(), [page](const auto& w) { return w.page == page; });
    ASSERT_NE(first, words.end());
    const double baseline = first->page_height - 280 * kMm;  // from the top, as poppler measures
    EXPECT_LT(first->y_min, baseline) << page;
    EXPECT_GT(first->y_max, baseline) << page;
  }
}

TEST(ReportWrapping, RegisterTitlesOfTheExampleVaultComeBackWhole) {
  fs::path copy = testing::fresh_test_dir("report-wrapping") / "vault";
  ASSERT_TRUE(copy_folder_tree(testing::source_dir() / "examples/vault", copy).has_value());
  auto tree = read_family_tree(copy);
  ASSERT_TRUE(tree.has_value()) << tree.error().display();
  std::size_t wide = 0;
  for (const auto& [id, person] : tree->persons) {
    const std::string title = "Descendants — " + report_title_of_person(*tree, id);
    if (report_text_width(title, true, 16) <= 170.0f) continue;
    ++wide;
    fs::path file = write_report(*tree, id, ReportKind::Register, copy.parent_path(), "register");
    std::string text = extracted(file);
    EXPECT_TRUE(text.starts_with(collapse_white_space(title))) << title << "\n" << text.substr(0, 200);
    expect_inside_text_width(file);
  }
  EXPECT_GT(wide, 0u);  // the vault has titles wider than the page
}

// A shown text with the text state it was drawn in.
struct Placed {
  float x = 0, y = 0;  // points
  float rotation = 0;  // degrees
  PdfFontId font = 0;
  float size = 0;
  std::string text;
};

std::vector<Placed> placed_texts(const PdfOps& ops) {
  std::vector<Placed> out;
  Placed state;
  for (const auto& op : ops) {
    if (const auto* m = std::get_if<pdf::TextMatrix>(&op)) {
      state.x = m->x;
      state.y = m->y;
      state.rotation = m->rotation_degrees.value_or(0);
    } else if (const auto* f = std::get_if<pdf::SetFont>(&op)) {
      state.font = f->font;
      state.size = f->size;
    } else if (const auto* t = std::get_if<pdf::ShowText>(&op)) {
      state.text = t->text;
      out.push_back(state);
    }
  }
  return out;
}

// The corners of a placed text's box in millimetres: baseline start and
// end, and both raised by the height of a capital with its accent.
std::array<std::pair<double, double>, 4> corners_mm(const Placed& p, const ReportFonts& fonts) {
  const double width = report_text_width(p.text, p.font == fonts.bold, p.size);
  const double height = p.size * 0.3528 * 0.9;
  const double turn = p.rotation * std::numbers::pi / 180;
  const double x = p.x / kMm, y = p.y / kMm;
  const double dx = std::cos(turn), dy = std::sin(turn);
  return {{{x, y}, {x + width * dx, y + width * dy}, {x - height * dy, y + height * dx},
           {x + width * dx - height * dy, y + width * dy + height * dx}}};
}

// A chart's title lines (baselines above `title_above` mm; each checked to
// end before `title_right` mm) joined by spaces, and its other texts.
struct ChartTexts {
  std::string title;
  std::vector<std::pair<Placed, std::array<std::pair<double, double>, 4>>> labels;
};

ChartTexts chart_texts(const PdfOps& ops, const ReportFonts& fonts, double title_above, double title_right) {
  ChartTexts out;
  for (const Placed& p : placed_texts(ops)) {
    auto corners = corners_mm(p, fonts);
    if (corners[0].second <= title_above) {
      out.labels.emplace_back(p, corners);
      continue;
    }
    for (auto [x, y] : corners) EXPECT_LE(x, title_right) << p.text;
    out.title += (out.title.empty() ? "" : " ") + p.text;
  }
  return out;
}

// Long names and life lines in every box of three generations.
FamilyTree long_ancestry(unsigned generations) {
  FamilyTree t = testing::full_ancestry(generations);
  for (auto& [id, person] : t.persons) {
    person.name.given = "Maria Magdalena Aleksandra Konstancja";
    person.name.surname = "Wiśniewska-Łukasiewicz " + id;
    person.birth->place = PlaceRef{std::nullopt, kLongPlace};
    person.death = testing::event_of(EventKind::Death, "1921", "Tarnów, Kingdom of Galicia and Lodomeria");
  }
  return t;
}

TEST(ReportWrapping, PedigreeLabelsStayInsideTheirBoxes) {
  FamilyTree t = long_ancestry(3);
  const ReportFonts fonts{0, 1};
  PdfPage page = pedigree_chart_page(t, "@A1@", fonts);
  auto boxes = pedigree_boxes(t, "@A1@");
  ASSERT_EQ(boxes.size(), 15u);
  std::vector<std::string> in_box(boxes.size());
  ChartTexts texts = chart_texts(page.ops, fonts, 186 + 2, 287.001);  // the title above the boxes
  for (const auto& [p, corners] : texts.labels) {
    auto box = std::find_if(boxes.begin(), boxes.end(), [&](const PedigreeBox& b) {
      return corners[0].first >= b.x && corners[0].first <= b.x + b.width && corners[0].second >= b.y &&
             corners[0].second <= b.y + b.height;
    });
    ASSERT_NE(box, boxes.end()) << p.text;
    for (auto [x, y] : corners) {
      EXPECT_LE(x, box->x + box->width - 1.999) << p.text;
      EXPECT_GE(y, box->y) << p.text;
      EXPECT_LE(y, box->y + box->height) << p.text;
    }
    EXPECT_GE(p.size, 4.5f);
    in_box[box - boxes.begin()] += p.text + " ";
  }
  EXPECT_EQ(texts.title, "Pedigree — " + report_title_of_person(t, "@A1@"));
  // Each box holds its whole name and life line.
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    const Person& person = t.persons.at(boxes[i].id);
    EXPECT_NE(in_box[i].find(fmt::format("{}. {} ", boxes[i].number, person_label_or_id(t, boxes[i].id))),
              std::string::npos)
        << in_box[i];
    EXPECT_NE(in_box[i].find(fmt::format("{}", fmt::join(person_life_lines(person), " · "))), std::string::npos)
        << in_box[i];
  }
}

TEST(ReportWrapping, FanLabelsStayInsideTheirWedges) {
  FamilyTree t = long_ancestry(4);
  const ReportFonts fonts{0, 1};
  PdfPage page = fan_chart_page(t, "@A1@", fonts);
  auto wedges = fan_wedges(t, "@A1@");
  ASSERT_EQ(wedges.size(), 31u);
  std::vector<std::string> in_wedge(wedges.size());
  ChartTexts texts = chart_texts(page.ops, fonts, 150, 289.001);  // the title above the fan
  for (const auto& [p, corners] : texts.labels) {
    auto polar = [](std::pair<double, double> at) {
      const double dx = at.first - 148.5, dy = at.second - 8;
      return std::pair{std::hypot(dx, dy), std::atan2(dy, dx)};
    };
    auto [r0, a0] = polar(corners[0]);
    auto wedge = std::find_if(wedges.begin(), wedges.end(), [&](const FanWedge& w) {
      return r0 >= w.inner - 1e-3 && r0 <= w.outer + 1e-3 && a0 <= w.start + 1e-6 && a0 >= w.end - 1e-6;
    });
    ASSERT_NE(wedge, wedges.end()) << p.text;
    for (auto corner : corners) {
      auto [r, a] = polar(corner);
      EXPECT_GE(r, wedge->inner - 1e-3) << p.text;
      EXPECT_LE(r, wedge->outer + 1e-3) << p.text;
      EXPECT_LE(a, wedge->start + 1e-6) << p.text;
      EXPECT_GE(a, wedge->end - 1e-6) << p.text;
      if (wedge->number == 1) {
        EXPECT_GE(corner.second, 8) << p.text;  // above the baseline
      }
    }
    in_wedge[wedge - wedges.begin()] += p.text + " ";
  }
  EXPECT_EQ(texts.title, "Fan chart — " + report_title_of_person(t, "@A1@"));
  for (std::size_t i = 0; i < wedges.size(); ++i)
    EXPECT_EQ(in_wedge[i], fan_label(t, wedges[i].id) + " ") << wedges[i].number;
}

}  // namespace
}  // namespace corvane::report_wrapping_test
