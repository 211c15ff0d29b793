/*
 * Splits single GEDCOM lines for the scans that read the raw text, and reads values and notes off
 * the record reader's nodes. The pieces of a line are views that last only as long as the text
 * they came from, while the node readings return copies of their own.
 */
#include "importer/gedcom/gedcom_lines.hpp"

#include "importer/gedcom/import_text.hpp"
#include "text.hpp"

namespace corvane {

std::optional<std::string_view> GedcomLineTokens::value() const {
  if (!rest) return std::nullopt;
  std::string_view v = text::trim(*rest);
  if (v.empty()) return std::nullopt;
  return v;
}

std::optional<GedcomLineTokens> gedcom_line_tokens(std::string_view line) {
  while (line.ends_with('\r')) line.remove_suffix(1);
  line = text::trim_start(line);
  auto level = gedcom_line_level(line);
  if (!level) return std::nullopt;
  GedcomLineTokens tokens;
  tokens.level = *level;
  std::size_t space = line.find(' ');
  // A bare level is still a line. Its `second` stays empty and so matches no tag.
  if (space == std::string_view::npos) return tokens;
  // Runs of spaces between the pieces count as one, as the record reader
  // reads them.
  line.remove_prefix(space + 1);
  while (line.starts_with(' ')) line.remove_prefix(1);
  space = line.find(' ');
  if (space == std::string_view::npos) {
    tokens.second = line;
    return tokens;
  }
  tokens.second = line.substr(0, space);
  // Only one space is cut here, so "2 CONC  b" leaves " b" in `rest`. A reader that needs leading
  // spaces takes `rest`, the others value().
  tokens.rest = line.substr(space + 1);
  return tokens;
}

bool is_gedcom_pointer(std::string_view value) {
  return value.size() >= 3 && value.front() == '@' && value.back() == '@';
}

// The first child with the tag decides: if it is empty, a later one with text is not consulted.
std::optional<std::string> child_text(const GedcomNode& node, std::string_view tag) {
  const GedcomNode* c = node.child(tag);
  if (c == nullptr || c->value.empty()) return std::nullopt;
  return std::string(c->value);
}

std::optional<std::string> child_text_unless_blank(const GedcomNode& node, std::string_view tag) {
  const GedcomNode* c = node.child(tag);
  if (c == nullptr || text::is_blank(c->value)) return std::nullopt;
  // Blankness is only a test; the value is returned with its outer spaces.
  return std::string(c->value);
}

std::optional<std::string> node_note(const GedcomNode& node) {
  // Every NOTE, as a record's notes: a second one is no less the fact's.
  return joined_notes(node, "\n\n");
}

std::optional<std::string> joined_notes(const GedcomNode& node, std::string_view separator) {
  std::optional<std::string> notes;
  for (const GedcomNode& c : node.children) {
    if (c.tag != "NOTE" || c.value.empty()) continue;
    // The separator goes in only before a second text, so "a", "" and "b" give "a", separator,
    // "b".
    if (notes) {
      notes->append(separator);
      notes->append(c.value);
    } else {
      notes.emplace(c.value);
    }
  }
  return notes;
}

}  // namespace corvane
