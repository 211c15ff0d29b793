#pragma once
// Church feasts, fixed and movable, with their Latin and Polish aliases,
// and the folding under which calendar words are compared.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

// Movable: a day offset from Easter Sunday. Fixed: month and day.
struct FeastRule {
  bool movable = false;
  std::int32_t easter_offset = 0;
  std::uint8_t month = 0;
  std::uint8_t day = 0;
  bool operator==(const FeastRule&) const = default;
};

struct Feast {
  std::string_view key;  // also the key of its display name in section [feast]
  FeastRule rule;
  std::vector<std::string_view> aliases;  // folded words joined by single spaces
};

// The 28 feasts; the first 14 are movable.
const std::vector<Feast>& feast_table();

struct FeastMatch {
  FeastRule rule;
  std::size_t feast_index = 0;  // position in feast_table()
  std::size_t first_word = 0;   // index of the first matched word
  std::size_t end_word = 0;     // one past the last matched word
};

// Looks for a feast alias among words of folded text; the longest alias wins.
std::optional<FeastMatch> find_feast(std::span<const std::string_view> words);
std::optional<FeastMatch> find_feast(const std::vector<std::string>& words);

// Cheap prefilter: whether a folded word begins some feast alias.
bool is_feast_first_word(std::string_view folded_word);

// Lower case, diacritics removed, special letters spelled out, white-space
// runs made single spaces, then every "," and "." removed.
std::string fold_calendar_word(std::string_view text);
// The same, written over `out` (reuses the caller's buffer).
void fold_calendar_word_into(std::string_view text, std::string& out);

}  // namespace corvane
