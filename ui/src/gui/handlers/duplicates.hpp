#pragma once
// The duplicate persons' actions, taken by the dispatcher itself: asking
// before a merge, the merge (on the graph in memory, written back by the
// rewrite pass, then read again from disk), and the dismissed pairs that
// the duplicates list hides, kept in config.toml per vault.
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "gui/app/app.hpp"
#include "gui/app/message.hpp"
#include "tk/task.hpp"

namespace corvane::ui {

// The duplicate messages; none for any other message.
std::optional<tk::Task> duplicates_own_case(App& app, Message& message);

// The display name of a person for texts, else the id without its "@" marks.
std::string person_label(const FamilyTree& tree, std::string_view id);

// The pair as dismissed pairs are stored: the byte-wise smaller id first.
std::pair<std::string, std::string> ordered_pair(std::string_view a, std::string_view b);

}  // namespace corvane::ui
