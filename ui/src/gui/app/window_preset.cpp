/*
 * Turns the two typed side lengths of a custom window into numbers; each side passes the same
 * checks, and one bad side discards both.
 */
#include "gui/app/window_preset.hpp"

#include <charconv>

#include "text.hpp"

namespace corvane::ui {

namespace {

constexpr std::uint32_t kMinWindowSide = 200;
constexpr std::uint32_t kMaxWindowSide = 8192;

std::optional<std::uint32_t> parse_window_side(std::string_view text) {
  text = text::trim(text);
  // from_chars accepts no plus sign, so one is dropped here; a second one, as in "++800", still
  // fails.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint32_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Parsing stops at the first non-digit, so "800px" yields 800 with the end short of the text and
  // is refused, as is an overflowing number.
  if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  if (value < kMinWindowSide || value > kMaxWindowSide) return std::nullopt;
  return value;
}

}  // namespace

std::optional<std::pair<std::uint32_t, std::uint32_t>> parse_custom_window_size(std::string_view width,
                                                                                 std::string_view height) {
  const auto w = parse_window_side(width);
  const auto h = parse_window_side(height);
  if (!w || !h) return std::nullopt;
  return std::pair{*w, *h};
}

}  // namespace corvane::ui
