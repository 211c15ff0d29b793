#pragma once
// The text that the people lists (and the site's index) search a person by.
#include <span>
#include <string>
#include <string_view>

namespace corvane {

// Pieces of `used` are kept as they are; each piece of `dates` (stored date
// texts) is replaced by its display text and kept when that is not empty and
// differs from `compared`; each piece of `trimmed` is trimmed and kept when
// not empty. Every kept piece is folded (strip_diacritics) and appended,
// after a line feed once the text is not empty.
std::string person_search_text(std::span<const std::string_view> used, std::span<const std::string_view> dates,
                               std::span<const std::string_view> trimmed, std::string_view compared);

}  // namespace corvane
