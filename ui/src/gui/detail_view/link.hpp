#pragma once
// What every link to another person in the inspector sends: both callers
// of the item list pass a maker giving GoToDetail with the id.
#include <functional>
#include <string_view>

#include "gui/app/message.hpp"

namespace corvane::ui {

using PersonLinkMaker = std::function<Message(std::string_view person_id)>;

// GoToDetail carrying a copy of the id.
Message go_to_detail_link(std::string_view person_id);

}  // namespace corvane::ui
