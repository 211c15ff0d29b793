#pragma once
// What the vault tool says when a pass's commit did not go through: the
// pass hands over git's error on one line (the line that says what failed);
// the rest of git's text is in the log.
#include <cstdio>
#include <string_view>

#include <fmt/format.h>

namespace corvane::bench {

inline void print_history_warning(std::string_view error) {
  fmt::print(stderr, "warning: the history was not recorded: {}\n", error);
}

}  // namespace corvane::bench
