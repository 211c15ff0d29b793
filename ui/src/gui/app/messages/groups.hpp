#pragma once
// The group records, each holding one of its variants. Costly to compile (a
// std::variant over each group's variants), so only the message's own
// sources and the handlers that visit their groups include it:
//   if (const auto* g = message.get_if<WindowMsgs>()) std::visit(..., g->alt);
#include <variant>

#include "gui/app/message.hpp"

namespace corvane::ui {

CORVANE_MSG_GROUPS(CV_DEFINE_GROUP)

// The list of all groups, for code that enumerates them (the table tests).
// Only a type: nothing may instantiate this variant's operations, which would
// compile every variant of every group in one file.
#define CV_GROUP_ALT(Group, OwnerName, TABLE) , Group
struct MessageGroups {
  using Variant = cv_detail::variant_of_t<void CORVANE_MSG_GROUPS(CV_GROUP_ALT)>;
};
#undef CV_GROUP_ALT

}  // namespace corvane::ui
