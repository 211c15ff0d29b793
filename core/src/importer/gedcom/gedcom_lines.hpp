#pragma once
// How the import's own scans read a GEDCOM text besides the record reader:
// the same line cutting everywhere, and a line split into level, second
// piece (a tag or an identifier) and rest. Everything is a view into the
// text; nothing is allocated per line.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "importer/gedcom/gedcom_reader.hpp"

namespace corvane {

// Calls f(line) for each line of `text`: cut at "\n", a "\r" right before
// it going with it (any other "\r" stays in the line); a last line without
// "\n" counts too. The record reader cuts the same way, so line numbers
// agree.
template <class F>
void for_each_gedcom_line(std::string_view text, F&& f) {
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) {
      if (start < text.size()) f(text.substr(start));
      return;
    }
    std::string_view line = text.substr(start, end - start);
    if (line.ends_with('\r')) line.remove_suffix(1);
    f(line);
    start = end + 1;
  }
}

struct GedcomLineTokens {
  std::uint8_t level = 0;
  std::string_view second;               // the tag, or a level-0 line's identifier
  std::optional<std::string_view> rest;  // after the second space, as written

  // The rest trimmed at both ends; none when missing or empty.
  std::optional<std::string_view> value() const;
};

// Trailing "\r"s and leading white space removed, then split at spaces (a
// run between level and second piece counts as one) into at most three
// pieces; none when the level (0..255, an
// optional "+") does not read.
std::optional<GedcomLineTokens> gedcom_line_tokens(std::string_view line);

// "@X@": at least three bytes, an at sign at both ends.
bool is_gedcom_pointer(std::string_view value);

// Readings of the record reader's nodes that every phase shares.
// The value of the first child with `tag`, when it has one (not empty).
std::optional<std::string> child_text(const GedcomNode& node, std::string_view tag);
// The same, but none when the value is blank too.
std::optional<std::string> child_text_unless_blank(const GedcomNode& node, std::string_view tag);
// The text of the node's NOTE structures: their values with text joined
// by an empty line, as a record's notes are; none when none has text.
std::optional<std::string> node_note(const GedcomNode& node);

// The values of the node's NOTE children that have text, in order, joined
// with `separator`; none when none has text.
std::optional<std::string> joined_notes(const GedcomNode& node, std::string_view separator);

}  // namespace corvane
