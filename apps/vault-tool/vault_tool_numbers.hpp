#pragma once
// A command-line number of the vault tool: the whole text, digits only (a
// leading minus for signed types), within the type's range.
#include <charconv>
#include <optional>
#include <string_view>
#include <system_error>

namespace corvane::bench {

template <class T>
std::optional<T> whole_number(std::string_view text) {
  T value{};
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace corvane::bench
