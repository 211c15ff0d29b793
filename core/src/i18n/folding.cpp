#include "i18n/folding.hpp"

#include "text.hpp"

namespace corvane {

namespace {

// Letters that have no decomposition but are commonly typed without their
// stroke: ASCII never needs the table.
void append_transliterated(char32_t c, std::string& out) {
  if (c >= 0x80) {
    for (const FoldEntry& entry : kFoldTable) {
      if (entry.from == c) {
        out += entry.to;
        return;
      }
    }
  }
  text::append_char(out, c);
}

bool is_dropped_mark(char32_t c) {
  for (const CodePointRange& range : kDroppedMarkRanges)
    if (c >= range.first && c <= range.last) return true;
  return false;
}

}  // namespace

void push_folded_char(bool& after_space, char32_t c, std::string& out) {
  if (text::is_white_space(c)) {
    if (!after_space) {
      out += ' ';
      after_space = true;
    }
    return;
  }
  after_space = false;
  if (c < 0xC0) {
    if (c >= U'A' && c <= U'Z') c = c - U'A' + U'a';
    append_transliterated(c, out);
    return;
  }
  std::string lower = text::char_to_lower(c);
  for (std::size_t pos = 0; pos < lower.size();) append_transliterated(text::next_char(lower, pos), out);
}

void strip_combining_marks(std::string_view input, std::string& out) {
  out.clear();
  bool after_space = true;
  bool ascii = true;
  for (char ch : input) ascii = ascii && static_cast<unsigned char>(ch) < 0x80;
  if (ascii) {
    // push_folded_char for ASCII alone: white space runs become one space,
    // capitals become small letters, every other byte stays.
    out.reserve(input.size());
    for (char ch : input) {
      const auto c = static_cast<unsigned char>(ch);
      if (c == 0x20 || (c >= 0x09 && c <= 0x0D)) {
        if (!after_space) {
          out += ' ';
          after_space = true;
        }
        continue;
      }
      after_space = false;
      out += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : ch;
    }
  } else {
    std::string decomposed = text::nfkd(input);
    for (std::size_t pos = 0; pos < decomposed.size();) {
      char32_t c = text::next_char(decomposed, pos);
      if (is_dropped_mark(c)) continue;
      push_folded_char(after_space, c, out);
    }
  }
  if (!out.empty() && out.back() == ' ') out.pop_back();
}

std::string strip_diacritics(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  strip_combining_marks(text, out);
  return out;
}

std::string strip_diacritics_keep_case(std::string_view text) {
  bool ascii = true;
  for (char ch : text) ascii = ascii && static_cast<unsigned char>(ch) < 0x80;
  if (ascii) return std::string(text);
  const std::string decomposed = text::nfd(text);
  std::string out;
  out.reserve(decomposed.size());
  for (std::size_t pos = 0; pos < decomposed.size();) {
    char32_t c = text::next_char(decomposed, pos);
    if (!is_dropped_mark(c)) text::append_char(out, c);
  }
  return out;
}

}  // namespace corvane
