#pragma once
// The family book: a title page, the root's ahnentafel and register, one
// chapter per numbered descendant, the pedigree chart as page 2, a name
// index and page numbers.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/records.hpp"
#include "reports/page_kit.hpp"
#include "result.hpp"

namespace corvane {

// The book's lines, wrapped at the text width: every part starts on a new
// page (filler lines of 12 points carry the position below 18 mm); only
// chapter headings carry an index anchor.
std::vector<ReportLine> family_book_lines(const FamilyTree& tree, std::string_view root_id);

struct NameIndexEntry {
  std::string text;
  std::uint64_t page = 0;
  bool operator==(const NameIndexEntry&) const = default;
};

// The name index of paginated book lines: each anchored person once, with
// the first page that anchors it (the pedigree chart counted as page 2),
// sorted by the bytes of the text, then by page.
std::vector<NameIndexEntry> family_book_name_index(const FamilyTree& tree,
                                                   const std::vector<std::vector<ReportLine>>& pages);

// The whole document.
Result<std::string> assemble_family_book(const FamilyTree& tree, std::string_view root_id, std::string title);

// The pages assemble_family_book adds to its document, in order.
std::vector<PdfPage> family_book_pages(const FamilyTree& tree, std::string_view root_id, ReportFonts fonts);

}  // namespace corvane
