#include "model/place_name_key.hpp"

#include "text.hpp"

namespace corvane {

std::string place_name_key(std::string_view input) {
  std::u32string chars = text::to_u32(input);
  std::size_t begin = 0, end = chars.size();
  auto strip = [](char32_t c) { return c == U',' || text::is_white_space(c); };
  while (begin < end && strip(chars[begin])) ++begin;
  while (end > begin && strip(chars[end - 1])) --end;
  std::string trimmed = text::from_u32(std::u32string_view(chars).substr(begin, end - begin));
  std::string lower = text::to_lower(trimmed);
  std::string out;
  for (auto piece : text::split_white_space(lower)) {
    if (!out.empty()) out.push_back(' ');
    out.append(piece);
  }
  return out;
}

}  // namespace corvane
