#include "gui/window_size.hpp"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>

#include "text.hpp"

namespace corvane::ui {

namespace {

constexpr std::uint32_t kMinSide = 200;
constexpr std::uint32_t kMaxSide = 8192;

std::optional<std::uint32_t> parse_side(std::string_view text) {
  text = text::trim(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint32_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  if (value < kMinSide || value > kMaxSide) return std::nullopt;
  return value;
}

}  // namespace

std::optional<std::pair<std::uint32_t, std::uint32_t>> parse_custom_window_size(std::string_view width,
                                                                                 std::string_view height) {
  const auto w = parse_side(width);
  const auto h = parse_side(height);
  if (!w || !h) return std::nullopt;
  return std::pair{*w, *h};
}

float panel_width_cap(float window_width) {
  if (window_width > 0) return std::max(window_width / 2, kPanelMinWidth);
  return kPanelMaxStoredWidth;
}

bool cap_panel_widths(std::vector<PanelSlot>& panels, float window_width) {
  const float cap = panel_width_cap(window_width);
  bool changed = false;
  for (PanelSlot& p : panels) {
    if (p.width > cap) {
      p.width = cap;
      changed = true;
    }
  }
  return changed;
}

}  // namespace corvane::ui
