#pragma once
// The folded comparison form of a text: lower case, diacritics removed,
// letters without a decomposition written out (ł -> l, ß -> ss), white-space
// runs made single spaces. Meant for comparing only; never shown or stored.
#include <string>
#include <string_view>

namespace corvane {

// Letters without a decomposition that folding writes out, in a fixed
// order. The site's search script is generated from this table and the
// ranges below, so the browser folds a typed query as this module does.
struct FoldEntry {
  char32_t from;
  std::string_view to;
};
inline constexpr FoldEntry kFoldTable[] = {
    {U'\u0142', "l"},  {U'\u00F8', "o"},  {U'\u0111', "d"},  {U'\u00F0', "d"},  {U'\u0127', "h"},
    {U'\u0167', "t"},  {U'\u0131', "i"},  {U'\u014B', "n"},  {U'\u0138', "k"},  {U'\u00DF', "ss"},
    {U'\u00E6', "ae"}, {U'\u0153', "oe"}, {U'\u00FE', "th"}, {U'\u00B7', ""},   {U'\u03C2', "\u03C3"},
};

// Combining marks that folding drops (after NFKD), inclusive ranges.
struct CodePointRange {
  char32_t first;
  char32_t last;
};
inline constexpr CodePointRange kDroppedMarkRanges[] = {
    {0x0300, 0x036F}, {0x1AB0, 0x1AFF}, {0x1DC0, 0x1DFF}, {0x20D0, 0x20FF}, {0xFE20, 0xFE2F},
};

// Appends the folded form of one character. `after_space` is set when the
// last thing written is a space or nothing has been written yet; a run of
// white space writes one space.
void push_folded_char(bool& after_space, char32_t c, std::string& out);

// Clears `out` and writes the folded form of `text` into it (for loops that
// reuse one buffer).
void strip_combining_marks(std::string_view text, std::string& out);

// Appends the folded form of `text` to `out`.
void append_folded(std::string_view text, std::string& out);

// The folded form of `text`.
std::string strip_diacritics(std::string_view text);

// The canonical decomposition of `text` without the marks of the ranges
// above; case, white space and letters without a decomposition (Ł, ß) stay.
// Name lists sort by it, so Élise files beside Elise but de Vries stays
// after Zimmermann.
std::string strip_diacritics_keep_case(std::string_view text);

}  // namespace corvane
