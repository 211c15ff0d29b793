#pragma once
// The line builders of the text reports: family group sheet, ahnentafel,
// descendant register and individual summary. Fixed words are English;
// life lines, date qualifiers and the marriage line follow the current
// language; union labels come from the English report table.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/records.hpp"
#include "reports/page_kit.hpp"

namespace corvane {

// The person's unions: partners (the husband first where the sexes say
// so), marriage and the children numbered in birth order.
std::vector<ReportLine> family_sheet_lines(const FamilyTree& tree, std::string_view person_id);

// Ancestors to seven generations under generation headings.
std::vector<ReportLine> ahnentafel_lines(const FamilyTree& tree, std::string_view root_id);

// Descendants with d'Aboville labels, each followed by its spouses; every
// descendant line carries the descendant's id as its index anchor.
std::vector<ReportLine> descendant_register_lines(const FamilyTree& tree, std::string_view root_id);

// The full dossier of one person; empty when the id is no person.
std::vector<ReportLine> person_summary_lines(const FamilyTree& tree, std::string_view person_id);

// "date, place · cause: fever — note": the one-line detail of an event.
std::string event_detail_text(const Event& event);

// One 8.5-point line per citation: "{context}: {title}, {page} · {date}".
void append_citation_lines(const FamilyTree& tree, std::string_view context,
                           std::span<const SourceCitation> citations, std::vector<ReportLine>& lines);

}  // namespace corvane
