#pragma once
// The two clean-ups of the place notes the shell offers: the backfill that
// links every place reference to a place note (new notes where none
// exists), and the deletion of unused map shells (place notes nothing
// cites that hold nothing of their own). Both write through the one place
// writer.
#include <optional>
#include <vector>

#include "gui/app/message.hpp"
#include "notes/note_parsers.hpp"
#include "tk/task.hpp"

namespace corvane::ui {

struct App;

// BackfillPlaces, BackfillPlacesConfirmed, DeleteUnusedPlaces and
// DeleteUnusedPlacesConfirmed; none for any other message.
std::optional<tk::Task> place_upkeep_arm(App& app, const Message& message);

// The place notes no one cites, without both coordinates, aliases, former
// names or a body beyond their own heading; in the order they are read.
std::vector<PlaceNote> collect_unused_map_shells(App& app);

}  // namespace corvane::ui
