#pragma once
// The place review's sub-message and the part of its state that the
// keyboard reads. The review itself adds its other cases and fields.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "gui/app/messages/define.hpp"

namespace corvane::ui {

namespace place_review {
CV_REC_U(Cancel)
// A key's answer: the code (0 accept, 1 pick, 2 online, 3 same-as, 4 skip,
// 5 off the map, 6 undo) and, for a pick, the number pressed.
CV_REC_P(Key, std::uint8_t, std::uint8_t)
}  // namespace place_review

struct PlaceReviewMsg {
  std::variant<place_review::Cancel, place_review::Key> action;
  bool operator==(const PlaceReviewMsg&) const = default;
};

struct PlaceReviewState {
  std::optional<std::string> same_as_filter;  // none: the same-as search is closed
  bool restore_asking = false;
  bool merge_all_asking = false;
};

}  // namespace corvane::ui
