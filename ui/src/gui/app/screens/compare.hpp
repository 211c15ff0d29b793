#pragma once
// The comparison of two persons: a candidate duplicate pair, or two persons
// the user picked.
#include <cstdint>
#include <optional>
#include <string>

namespace corvane::ui {

struct CompareScreen {
  std::string keep;
  std::string drop;
  std::optional<std::uint8_t> score;  // none for a manual comparison
  std::string reason;
  bool operator==(const CompareScreen&) const = default;
};

}  // namespace corvane::ui
