#pragma once
// Small helpers the timed benchmark programs share: a "--name=value" flag,
// milliseconds since a start, and the median of repeated runs.
#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstddef>
#include <string_view>
#include <vector>

namespace corvane::bench {

using Clock = std::chrono::steady_clock;

inline std::size_t flag(int argc, char** argv, std::string_view name, std::size_t fallback) {
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (!arg.starts_with(name)) continue;
    arg.remove_prefix(name.size());
    std::size_t value = fallback;
    std::from_chars(arg.data(), arg.data() + arg.size(), value);
    return value;
  }
  return fallback;
}

inline double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

inline double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace corvane::bench
