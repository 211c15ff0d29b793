#pragma once
// The place comparison: opening it (directly or from the review), the
// user's edits inside it, the online search for one record, and the two
// decisions that end it (merge into the kept record, or keep the records
// apart), after which a comparison from the review hands back to the review.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "gui/app/message.hpp"
#include "tk/task.hpp"

namespace corvane::ui {

struct App;

// Busy guards, the notes read, at least two found: the comparison is in
// the slot (direct). No task.
tk::Task open_place_comparison(App& app, const std::string& name, const std::vector<std::string>& ids);

// The comparison arms of the shell handler: none when the message is not one.
std::optional<tk::Task> place_merge_arm(App& app, const Message& message);

// A comparison from the review reopens it and gives it back its count
// (`decisions`); a direct one just hands `task` on.
tk::Task after_place_decision_written(App& app, bool from_review, std::uint64_t decisions, tk::Task task);

// CloseModal on a comparison: the slot is emptied and a comparison from the
// review goes back to it. None when the slot holds no comparison.
std::optional<tk::Task> close_place_comparison(App& app);

}  // namespace corvane::ui
