#pragma once
// The seven printable reports about one person, reached through one table
// of rows that the command line and the window share. A report only reads
// the graph it is given: callers pass the privacy view (build_privacy_view).
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "model/records.hpp"
#include "result.hpp"

namespace corvane {

enum class ReportKind : std::uint8_t {
  FamilySheet = 0,
  Ahnentafel = 1,
  Register = 2,
  Pedigree = 3,
  Summary = 4,
  Fan = 5,
  Book = 6,
};

// "Family Group Sheet", "Ahnentafel", ..., "Family book": English whatever the language.
std::string_view report_kind_title(ReportKind kind);

// The bytes of the PDF document; empty when `person_id` (compared byte for
// byte, "@I1@") is no person of the graph. The error "font" only when a
// built-in font does not parse.
Result<std::string> render_report_pdf(const FamilyTree& tree, std::string_view person_id, ReportKind kind);

using report_render_fn = Result<std::string> (*)(const FamilyTree& tree, std::string_view person_id);

struct ReportKindEntry {
  std::string_view id;               // "family_sheet", "register", ...
  std::string_view action_key;       // locale key of the menu text
  std::string_view description_key;  // locale key of the description
  std::string_view default_file_name;
  ReportKind kind;
  report_render_fn render;  // render_report_pdf with `kind`
};

// The seven rows, in menu order.
std::span<const ReportKindEntry> report_kind_entries();

}  // namespace corvane
