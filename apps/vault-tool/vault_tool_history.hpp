#pragma once
// What the vault tool says when a pass's commit did not go through: one
// sentence on one line. git's own text runs to several lines of advice;
// its first line, the one that says what failed, is all that is printed.
#include <cstdio>
#include <string_view>

#include <fmt/format.h>

namespace corvane::bench {

inline std::string_view first_said_line(std::string_view text) {
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    if (!line.empty()) return line;
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return {};
}

inline void print_history_warning(std::string_view error) {
  fmt::print(stderr, "warning: the history was not recorded: {}\n", first_said_line(error));
}

}  // namespace corvane::bench
