// A note stem made from any text, against the plain rule written out one
// character at a time.
#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>
#include <string_view>

#include "note_stem.hpp"
#include "text.hpp"

namespace corvane {
namespace {

bool replaced_in_stem(char32_t c) {
  return std::u32string_view(U"\"#*/:<>?[\\]^|").find(c) != std::u32string_view::npos;
}

void drop_trailing_dots_and_spaces(std::string& s) {
  while (!s.empty() && (s.back() == '.' || s.back() == ' ')) s.pop_back();
}

// The rule: white space and the replaced characters part words, which are
// joined by single spaces; a byte that is not UTF-8 becomes U+FFFD; no
// trailing dots or spaces; at most 120 characters and 200 bytes; a
// device name ("CON", "com1.txt") takes a '_'.
std::string plain_stem(std::string_view in) {
  std::string out;
  bool gap = false;
  for (std::size_t pos = 0; pos < in.size();) {
    const char32_t c = text::next_char(in, pos);
    if (text::is_white_space(c) || replaced_in_stem(c)) {
      gap = !out.empty();
      continue;
    }
    if (gap) out.push_back(' ');
    gap = false;
    text::append_char(out, c);
  }
  drop_trailing_dots_and_spaces(out);
  std::string kept;
  std::size_t chars = 0;
  for (std::size_t pos = 0; pos < out.size() && chars < 120;) {
    const std::size_t from = pos;
    text::next_char(out, pos);
    if (pos > 200) break;
    kept.append(out, from, pos - from);
    ++chars;
  }
  if (kept.size() < out.size()) drop_trailing_dots_and_spaces(kept);
  std::string head = kept.substr(0, kept.find('.'));
  for (char& ch : head)
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
  const bool device = head == "CON" || head == "PRN" || head == "AUX" || head == "NUL" ||
                      (head.size() == 4 && head[3] >= '1' && head[3] <= '9' &&
                       (head.starts_with("COM") || head.starts_with("LPT")));
  if (device) kept.push_back('_');
  return kept;
}

TEST(NoteStem, TwoByteCharacters) {
  struct Case {
    std::string_view in, out;
  };
  const Case cases[] = {
      {"Wójcik", "Wójcik"},
      {"Nowy Sącz 3", "Nowy Sącz 3"},
      {"Jan\u00A0Kowalski", "Jan Kowalski"},      // no-break space parts words
      {"Jan\u0085Kowalski", "Jan Kowalski"},      // so does the next-line character
      {"\u00A0\u00A0Ola\u00A0", "Ola"},
      {"\u07FF\u0080", "\u07FF\u0080"},           // the range's ends are kept
      {"\u0800x", "\u0800x"},                     // three bytes
      {"ab\xC3", "ab\uFFFD"},                     // a lead at the end
      {"\xC3(x", "\uFFFD(x"},                     // a lead without its continuation
      {"\xC3\xC3\xA9", "\uFFFD\u00E9"},
      {"\xC0\xAF", "\uFFFD\uFFFD"},               // overlong: each byte on its own
      {"\xC1\xBF.", "\uFFFD\uFFFD"},
      {"\xDF\xBF", "\u07FF"},
      {"\x80x", "\uFFFDx"},
      {"ż/ż", "ż ż"},
      {"Łódź:  Bałuty", "Łódź Bałuty"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(sanitize_note_stem(c.in), c.out) << c.in;
    EXPECT_EQ(sanitize_note_stem(c.in), plain_stem(c.in)) << c.in;
  }
}

// Texts of pieces that meet every branch: words, the replaced characters,
// white space of one, two and three bytes, bytes that are not UTF-8, dots,
// device names and runs long enough to be cut.
TEST(NoteStem, AnyTextAsThePlainRuleHasIt) {
  const std::array<std::string_view, 35> pieces = {
      "a",        "Kowalski", " ",      "  ",     "\t",       "\n",    ".",      "..",     "/",
      ":",        "|",        "#",      "\u00A0", "\u0085",   "\u2003", "\u3000", "ó",      "ż",
      "\u07FF",   "\u0080",   "€",      "😀",     "\xC3",     "\x80",   "\xC0\xAF", "\xC1\xBF", "\xE2\x82",
      "\xF0\x9F", "CON",      "com1",   ".txt",   "\uFFFD",   "Ł",     "\xED\xA0\x80", "x",
  };
  std::mt19937 random(18);
  for (int round = 0; round < 20000; ++round) {
    std::string in;
    const int count = static_cast<int>(random() % (round % 50 == 0 ? 200 : 12));
    for (int k = 0; k < count; ++k) in += pieces[random() % pieces.size()];
    ASSERT_EQ(sanitize_note_stem(in), plain_stem(in)) << in;
  }
}

}  // namespace
}  // namespace corvane
