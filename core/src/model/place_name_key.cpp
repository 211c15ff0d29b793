#include "model/place_name_key.hpp"

#include <array>
#include <cstdint>

#include "text.hpp"

namespace corvane {

namespace {

// Two-byte UTF-8 characters (U+0080..U+07FF) hold most letters of the
// Latin, Greek and Cyrillic place names, so their white-space property and
// lower-case mapping are looked up once from the text module and kept here.
// The mapping of every one of them is at most 4 bytes long.
struct SmallCharInfo {
  std::array<char, 4> lower{};
  std::uint8_t lower_len = 0;
  bool white_space = false;
};

constexpr char32_t kSmallFirst = 0x80;
constexpr char32_t kSmallEnd = 0x800;

const std::array<SmallCharInfo, kSmallEnd - kSmallFirst>& small_chars() {
  static const auto table = [] {
    std::array<SmallCharInfo, kSmallEnd - kSmallFirst> t{};
    for (char32_t c = kSmallFirst; c < kSmallEnd; ++c) {
      SmallCharInfo& info = t[c - kSmallFirst];
      info.white_space = text::is_white_space(c);
      std::string lower = text::char_to_lower(c);
      if (lower.size() > info.lower.size()) lower = text::from_char(c);
      for (std::size_t i = 0; i < lower.size(); ++i) info.lower[i] = lower[i];
      info.lower_len = static_cast<std::uint8_t>(lower.size());
    }
    return t;
  }();
  return table;
}

bool is_ascii_white_space(unsigned char b) { return b == ' ' || (b >= 0x09 && b <= 0x0D); }

bool is_white_space_or_comma(char32_t c) { return c == U',' || text::is_white_space(c); }

}  // namespace

std::string place_name_key(std::string_view input) {
  // Strip commas and white space at both ends.
  std::size_t begin = 0;
  while (begin < input.size()) {
    std::size_t next = begin;
    if (!is_white_space_or_comma(text::next_char(input, next))) break;
    begin = next;
  }
  std::size_t end = input.size();
  while (end > begin) {
    std::size_t prev = end;
    if (!is_white_space_or_comma(text::prev_char(input, prev))) break;
    end = prev;
  }
  std::string key;
  if (begin == end) return key;
  std::string_view body = input.substr(begin, end - begin);
  key.reserve(body.size());

  const auto& small = small_chars();
  bool after_space = false;
  for (std::size_t pos = 0; pos < body.size();) {
    auto byte = static_cast<unsigned char>(body[pos]);
    if (byte < 0x80) {
      ++pos;
      if (is_ascii_white_space(byte)) {
        if (!after_space) key.push_back(' ');
        after_space = true;
        continue;
      }
      if (byte >= 'A' && byte <= 'Z') byte = static_cast<unsigned char>(byte - 'A' + 'a');
      key.push_back(static_cast<char>(byte));
      after_space = false;
      continue;
    }
    char32_t c = text::next_char(body, pos);
    bool white_space;
    if (c < kSmallEnd) {
      const SmallCharInfo& info = small[c - kSmallFirst];
      white_space = info.white_space;
      if (!white_space) key.append(info.lower.data(), info.lower_len);
    } else {
      white_space = text::is_white_space(c);
      if (!white_space) key += text::char_to_lower(c);
    }
    if (white_space) {
      if (!after_space) key.push_back(' ');
      after_space = true;
    } else {
      after_space = false;
    }
  }
  return key;
}

}  // namespace corvane
