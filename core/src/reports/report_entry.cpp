/*
 * Turns a report kind and a person into the bytes of a PDF. A constant table pairs each kind with
 * its strings and a render function, and those functions all lead back to render_report_pdf, which
 * checks the person, builds the title and picks the renderer. Text reports, the fan chart and the
 * book are handed on whole, while the pedigree chart's document is put together here.
 */
#include "reports/report_entry.hpp"

#include <array>
#include <utility>

#include <fmt/format.h>

#include "app_identity.hpp"
#include "reports/fan/fan_chart.hpp"
#include "reports/family_book.hpp"
#include "reports/page_kit.hpp"
#include "reports/pedigree.hpp"
#include "reports/text_reports.hpp"

namespace corvane {
namespace {

// Fixes the kind at compile time, so that each instance is a plain function of tree and person
// whose address the table can hold.
template <ReportKind Kind>
Result<std::string> render_kind(const FamilyTree& tree, std::string_view person_id) {
  return render_report_pdf(tree, person_id, Kind);
}

constexpr std::array<ReportKindEntry, 7> kEntries = {{
    {"family_sheet", "action.family_sheet", "reports.desc.family_sheet", "family-group-sheet.pdf",
     ReportKind::FamilySheet, &render_kind<ReportKind::FamilySheet>},
    {"ahnentafel", "action.ahnentafel", "reports.desc.ahnentafel", "ahnentafel.pdf", ReportKind::Ahnentafel,
     &render_kind<ReportKind::Ahnentafel>},
    {"register", "action.descendants_report", "reports.desc.descendants", "descendants.pdf", ReportKind::Register,
     &render_kind<ReportKind::Register>},
    {"pedigree", "action.pedigree", "reports.desc.pedigree", "pedigree.pdf", ReportKind::Pedigree,
     &render_kind<ReportKind::Pedigree>},
    {"summary", "action.person_summary", "reports.desc.summary", "person-summary.pdf", ReportKind::Summary,
     &render_kind<ReportKind::Summary>},
    {"fan", "action.fan_chart", "reports.desc.fan", "fan-chart.pdf", ReportKind::Fan, &render_kind<ReportKind::Fan>},
    {"book", "action.family_book", "reports.desc.book", "family-book.pdf", ReportKind::Book,
     &render_kind<ReportKind::Book>},
}};

}  // namespace

// Without a default case the compiler can warn of an unhandled kind; a value outside the
// enumerators gets an empty title.
std::string_view report_kind_title(ReportKind kind) {
  switch (kind) {
    case ReportKind::FamilySheet: return "Family Group Sheet";
    case ReportKind::Ahnentafel: return "Ahnentafel";
    case ReportKind::Register: return "Descendant register";
    case ReportKind::Pedigree: return "Pedigree chart";
    case ReportKind::Summary: return "Individual summary";
    case ReportKind::Fan: return "Fan chart";
    case ReportKind::Book: return "Family book";
  }
  return "";
}

// The span views a constant of static storage, so it stays valid while the program runs.
std::span<const ReportKindEntry> report_kind_entries() { return kEntries; }

Result<std::string> render_report_pdf(const FamilyTree& tree, std::string_view person_id, ReportKind kind) {
  // An unknown person is a success with an empty string, not an error, so callers have to test for
  // both.
  if (!tree.persons.contains(std::string(person_id))) return std::string();
  std::string title = fmt::format("{} — {}", app_identity().display_name, report_kind_title(kind));
  switch (kind) {
    case ReportKind::FamilySheet: return render_text_report_pdf(std::move(title), family_sheet_lines(tree, person_id));
    case ReportKind::Ahnentafel: return render_text_report_pdf(std::move(title), ahnentafel_lines(tree, person_id));
    case ReportKind::Register:
      return render_text_report_pdf(std::move(title), descendant_register_lines(tree, person_id));
    case ReportKind::Summary: return render_text_report_pdf(std::move(title), person_summary_lines(tree, person_id));
    case ReportKind::Pedigree: {
      PdfDocument document(std::move(title));
      // Font ids hold only in the document that issued them, so registration comes before the page
      // is drawn with them. A font error is passed on and nothing is saved.
      auto fonts = register_report_fonts(document);
      if (!fonts) return std::unexpected(fonts.error());
      document.add_page(pedigree_chart_page(tree, person_id, *fonts));
      return document.save();
    }
    case ReportKind::Fan: return render_fan_chart(tree, person_id, std::move(title));
    case ReportKind::Book: return assemble_family_book(tree, person_id, std::move(title));
  }
  return std::string();
}

}  // namespace corvane
