#pragma once
// The group records and the variant of all groups. Costly to compile (a
// std::variant over each group's variants), so only the message's own
// sources and the handlers that visit their groups include it:
//   if (const auto* g = message.get_if<WindowMsgs>()) std::visit(..., g->alt);
#include <variant>

#include "gui/app/message.hpp"

namespace corvane::ui {

CORVANE_MSG_GROUPS(CV_DEFINE_GROUP)

#define CV_GROUP_ALT(Group, OwnerName, TABLE) , Group
struct MessageGroups {
  using Variant = cv_detail::variant_of_t<void CORVANE_MSG_GROUPS(CV_GROUP_ALT)>;
  Variant v;
  bool operator==(const MessageGroups&) const = default;
};
#undef CV_GROUP_ALT

// Calls f with the variant held, as its m:: struct.
template <class F>
decltype(auto) visit_variant(const Message& message, F&& f) {
  return std::visit([&](const auto& group) -> decltype(auto) { return std::visit(f, group.alt); },
                    message.groups().v);
}

}  // namespace corvane::ui
