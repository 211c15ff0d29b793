#pragma once
// What every link to another person in the inspector sends: both callers
// of the item list pass a maker giving GoToDetail with the id.
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "gui/app/message.hpp"

namespace corvane::ui {

using PersonLinkMaker = std::function<Message(std::string_view person_id)>;

// Labels by person id that stand in for the tree's name: a person the user
// is making is still nameless in the tree until the save.
using PersonLabels = std::map<std::string, std::string>;

// GoToDetail carrying a copy of the id.
Message go_to_detail_link(std::string_view person_id);

}  // namespace corvane::ui
