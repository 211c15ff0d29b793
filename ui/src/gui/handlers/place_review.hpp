#pragma once
// The place review's handler: opening the review, installing its builds,
// moving between steps and offers, the online search, the answers and
// their undo, the group merges. Every decision goes through the one writer
// of place decisions (place_writes) when it is taken; nothing is written at
// closing.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "gui/app/handler.hpp"
#include "gui/app/place_review.hpp"
#include "gui/handlers/place_writes.hpp"

namespace corvane::ui {

struct App;

// Takes every PlaceReview message; hands every other back.
HandlerOutcome handle_place_review_message(App& app, Message message);

// The review the overlay slot holds, with a vault open; none otherwise.
PlaceReviewState* open_place_review_state(App& app);

// Opens the review (busy guards, the place notes read, the first build).
tk::Task open_place_review(App& app);
// The next build of the open review; nothing when none is open.
tk::Task start_review_build(App& app);
// Resets the per-card state and reads who cites the current card's place.
void load_current_card(App& app);

// Writes one decision; when written it enters the history with `notice`.
// Not recorded: the task to return (a failure's reload), possibly none.
std::pair<bool, tk::Task> record_place_decision(App& app, PlaceWrites request, ReviewHistoryEntry entry,
                                                std::string notice);

// With autocommit on and decisions written, the next history snapshot is
// labelled with their count.
void label_review_snapshot(App& app, std::uint64_t decisions);

// The undo material of a merge plan as the history keeps it: the notes as
// they are, and every reference to an absorbed place with its id.
review_history::Changed review_merge_undo(const PlaceMergePlan& plan, const FamilyTree& tree,
                                          std::span<const PlaceNote> notes);

// --- The answers (place_review_answers.cpp).
tk::Task accept_offer(App& app);
tk::Task skip_place(App& app);
tk::Task unskip_to_queue(App& app, const std::string& id);
tk::Task keep_off_map(App& app);
tk::Task put_back_on_map(App& app, const std::string& id);
tk::Task declare_same_place(App& app, const std::string& target);
tk::Task place_within_group(App& app, const std::string& first);
tk::Task undo_last_decision(App& app);
tk::Task restore_all_decisions(App& app);

// --- The group merges (place_review_groups.cpp): every unambiguous group,
// or only those whose first record is `only`.
tk::Task merge_review_groups(App& app, const std::optional<std::string>& only);

}  // namespace corvane::ui
