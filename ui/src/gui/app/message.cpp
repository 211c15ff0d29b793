#include "gui/app/message.hpp"

namespace corvane::ui {

Owner owner_of(const Message& message) {
  return std::visit([](const auto& group) { return std::remove_cvref_t<decltype(group)>::owner; }, message.groups());
}

std::string_view variant_name(const Message& message) {
  return visit_variant(message, [](const auto& v) { return std::remove_cvref_t<decltype(v)>::cv_name; });
}

}  // namespace corvane::ui
