#pragma once
// Walking the tab-separated tables of the place data: lines and columns.
#include <string>
#include <string_view>
#include <vector>

namespace corvane::places_detail {

// Calls `fn` with every line of `text`; a line feed ends a line and a
// carriage return before it is dropped. A last line without a line feed
// counts; nothing after a final line feed does.
template <class Fn>
void for_each_line(std::string_view text, Fn&& fn) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    std::size_t next = end == std::string_view::npos ? text.size() : end + 1;
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    if (next != end && line.ends_with('\r')) line.remove_suffix(1);
    fn(line);
    pos = next;
  }
}

// The columns of a row split at every tab (empty columns count), into a
// buffer the caller reuses.
inline void split_columns(std::string_view row, std::vector<std::string_view>& columns) {
  columns.clear();
  std::size_t pos = 0;
  while (true) {
    std::size_t tab = row.find('\t', pos);
    if (tab == std::string_view::npos) {
      columns.push_back(row.substr(pos));
      return;
    }
    columns.push_back(row.substr(pos, tab - pos));
    pos = tab + 1;
  }
}

// Column n (counted from 0) or "" when the row is shorter.
inline std::string_view column(const std::vector<std::string_view>& columns, std::size_t n) {
  return n < columns.size() ? columns[n] : std::string_view();
}

// Codes compare without regard to the case of ASCII letters: a to z become
// A to Z, every other byte stays.
inline std::string ascii_upper(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

inline bool same_code(std::string_view a, std::string_view b) { return ascii_upper(a) == ascii_upper(b); }

// A populated place by its feature code: "PPL" and its kinds (a city, a
// town, a village...) or a settlement ("STLMT"), in either letter case.
inline bool is_populated_feature(std::string_view feature) {
  std::string upper = ascii_upper(feature);
  return upper.starts_with("PPL") || upper == "STLMT";
}

}  // namespace corvane::places_detail
