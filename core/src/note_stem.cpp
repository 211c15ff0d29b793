#include "note_stem.hpp"

#include <array>

#include "text.hpp"

namespace corvane {
namespace {

bool is_replaced(char32_t c) {
  switch (c) {
    case U'"': case U'#': case U'*': case U'/': case U':': case U'<': case U'>':
    case U'?': case U'[': case U'\\': case U']': case U'^': case U'|':
      return true;
    default:
      return false;
  }
}

void drop_trailing_dots_and_spaces(std::string& s) {
  while (!s.empty() && (s.back() == '.' || s.back() == ' ')) s.pop_back();
}

bool is_reserved_device_name(std::string_view head) {
  static constexpr std::array<std::string_view, 4> plain = {"CON", "PRN", "AUX", "NUL"};
  for (auto n : plain)
    if (text::ascii_equal_ignoring_case(head, n)) return true;
  if (head.size() == 4 && head[3] >= '1' && head[3] <= '9')
    return text::ascii_equal_ignoring_case(head.substr(0, 3), "COM") || text::ascii_equal_ignoring_case(head.substr(0, 3), "LPT");
  return false;
}

// What a stem keeps as it is, by character, for the characters of one and
// two bytes (most of any name): an ASCII character neither white space nor
// replaced, a character of U+0080..U+07FF not white space, as
// text::is_white_space has them. The longer ones are asked of the text
// module each.
struct ShortCharsKept {
  std::array<bool, 0x800> kept{};
  ShortCharsKept() {
    for (char32_t c = 0; c < 0x800; ++c) kept[c] = !text::is_white_space(c) && !(c < 0x80 && is_replaced(c));
  }
};

}  // namespace

void sanitize_note_stem_into(std::string& out, std::string_view input) {
  // One pass: reserved characters and runs of white space become single
  // spaces between words. Runs of kept bytes are copied whole; ASCII, most
  // of any name, is classified by table.
  static const ShortCharsKept short_chars;
  out.clear();
  out.reserve(input.size());
  bool gap = false;
  std::size_t pos = 0;
  while (pos < input.size()) {
    const std::size_t start = pos;
    while (pos < input.size()) {
      const auto byte = static_cast<unsigned char>(input[pos]);
      if (byte < 0x80) {
        if (!short_chars.kept[byte]) break;
        ++pos;
        continue;
      }
      // Two bytes, a lead of C2..DF and one continuation, are one character
      // of U+0080..U+07FF, as text::next_char reads them.
      if (byte >= 0xC2 && byte <= 0xDF && pos + 1 < input.size()) {
        const auto second = static_cast<unsigned char>(input[pos + 1]);
        if ((second & 0xC0) == 0x80) {
          if (!short_chars.kept[((byte & 0x1Fu) << 6) | (second & 0x3Fu)]) break;
          pos += 2;
          continue;
        }
      }
      std::size_t next = pos;
      const char32_t c = text::next_char(input, next);
      // A byte that is not UTF-8 decodes as U+FFFD, which is written
      // instead of the byte (U+FFFD itself takes three).
      if (text::is_white_space(c) || (c == 0xFFFD && next - pos == 1)) break;
      pos = next;
    }
    if (pos > start) {
      if (gap) out.push_back(' ');
      gap = false;
      out.append(input.substr(start, pos - start));
    }
    if (pos == input.size()) break;
    const auto byte = static_cast<unsigned char>(input[pos]);
    if (byte < 0x80) {
      ++pos;
      gap = !out.empty();
      continue;
    }
    const char32_t c = text::next_char(input, pos);
    if (text::is_white_space(c)) {
      gap = !out.empty();
    } else {
      if (gap) out.push_back(' ');
      gap = false;
      text::append_char(out, c);
    }
  }
  drop_trailing_dots_and_spaces(out);
  constexpr std::size_t kMaxChars = 120, kMaxBytes = 200;
  // No more bytes than kMaxChars: no more chars either.
  if (out.size() > kMaxBytes || (out.size() > kMaxChars && text::char_count(out) > kMaxChars)) {
    std::size_t p = 0, chars = 0, keep = 0;
    while (p < out.size() && chars < kMaxChars) {
      std::size_t q = p;
      text::next_char(out, q);
      if (q > kMaxBytes) break;
      p = q;
      keep = q;
      ++chars;
    }
    out.resize(keep);
    drop_trailing_dots_and_spaces(out);
  }
  std::string_view head = out;
  if (auto dot = head.find('.'); dot != std::string_view::npos) head = head.substr(0, dot);
  if (is_reserved_device_name(head)) out.push_back('_');
}

std::string sanitize_note_stem(std::string_view input) {
  std::string out;
  sanitize_note_stem_into(out, input);
  return out;
}

std::string note_stem_from_id(std::string_view id) {
  std::string bare;
  bare.reserve(id.size());
  for (char c : id)
    if (c != '@') bare.push_back(c);
  std::string stem = sanitize_note_stem(bare);
  if (stem.empty()) return "Unknown";
  return stem;
}

// The usual case is told without the id's stem being made: an id of letters,
// digits, '_' and '-' (its '@'s aside) that reads as the stem, longer than
// any name a stem must not take ("CON", "COM1") and within a stem's most
// characters, is its own stem.
bool is_stem_of_id(std::string_view stem, std::string_view id) {
  auto plain = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
  };
  if (stem.size() > 4 && stem.size() <= 120) {
    std::size_t k = 0;
    bool same = true;
    for (char c : id) {
      if (c == '@') continue;
      if (k == stem.size() || stem[k] != c || !plain(c)) {
        same = false;
        break;
      }
      ++k;
    }
    if (same && k == stem.size()) return true;
  }
  return stem == note_stem_from_id(id);
}

}  // namespace corvane
