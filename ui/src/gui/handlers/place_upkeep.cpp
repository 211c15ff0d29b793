/*
 * Carries out two bulk jobs on place notes: creating and linking notes for the places persons
 * cite, and deleting notes that nothing cites and that hold nothing of their own. Each job takes
 * two messages: the first counts and opens a confirm overlay, and the overlay carries the second,
 * which writes. The second step works out its plan afresh, so it acts on the present tree and
 * notes, not on the numbers shown in the question. Both writes go through apply_place_writes,
 * where a failure hands back its own task and success is reported in the status line.
 */
#include "gui/handlers/place_upkeep.hpp"

#include <fmt/format.h>

#include <set>
#include <string>
#include <utility>

#include "gui/app/app.hpp"
#include "gui/app/status.hpp"
#include "gui/app/workspace.hpp"
#include "gui/handlers/place_writes.hpp"
#include "gui/state/place_state.hpp"
#include "i18n/locale.hpp"
#include "i18n/text_args.hpp"
#include "places/person_place_refs.hpp"
#include "places/place_notes_scan.hpp"
#include "text.hpp"

namespace corvane::ui {

namespace {

// True for a missing or blank body, or one that is exactly the name as a top heading. For the name
// Riga, "# Riga" counts as empty, while "# Riga" with a line below it, or a heading with another
// name, counts as text and protects the note.
bool body_is_only_heading(const PlaceNote& note) {
  if (!note.notes) return true;
  const std::string_view body = text::trim(*note.notes);
  if (body.empty()) return true;
  return body == "# " + std::string(text::trim(note.name));
}

tk::Task backfill_place_notes(App& app) {
  RootOrTask root = vault_root_unless_migration_pending(app);
  if (auto* task = std::get_if<tk::Task>(&root)) return std::move(*task);
  if (!app.vault_open()) return {};
  const VaultWorkspace& ws = *app.workspace();
  PlaceRefPlan plan = collect_person_place_refs(*ws.tree, *ws.place_index);
  if (plan.new_places.empty() && plan.links.empty()) return {};
  // Both numbers are taken before the plan is moved into the write. Only links to existing notes
  // count as bound: with 2 new places and 5 links, 3 of them to existing notes, the status reports
  // 2 created and 3 bound.
  const std::size_t create = plan.new_places.size();
  std::size_t bind = 0;
  for (const PlaceRefLink& link : plan.links)
    if (link.target.kind == PlaceRefTarget::Kind::Existing) ++bind;
  PlaceWriteOutcome outcome =
      apply_place_writes(app, place_writes::Materialize{std::move(plan.new_places), std::move(plan.links)},
                         lookup_text("places_dups.backfill_snapshot"));
  if (auto* failed = std::get_if<place_write_outcome::Failed>(&outcome)) return std::move(failed->task);
  if (std::holds_alternative<place_write_outcome::Written>(outcome))
    app.set_status(StatusLine::ordinary(lookup_text_with_args(
        "places_dups.backfill_done", {{"create", fmt::format("{}", create)}, {"bind", fmt::format("{}", bind)}})));
  return {};
}

tk::Task ask_delete_unused_map_shells(App& app) {
  const std::vector<PlaceNote> shells = collect_unused_map_shells(app);
  if (shells.empty()) {
    app.set_status(StatusLine::ordinary(lookup_text("map.no_unused_shells")));
    return {};
  }
  return app.open_confirm_overlay(lookup_text("map.delete_unused_title"),
                                  lookup_plural_text("map.delete_unused_body", shells.size()),
                                  m::DeleteUnusedPlacesConfirmed{});
}

tk::Task delete_unused_map_shells(App& app) {
  RootOrTask root = vault_root_unless_migration_pending(app);
  if (auto* task = std::get_if<tk::Task>(&root)) return std::move(*task);
  // Collected again after the confirmation, so a place that has been cited or filled in since the
  // question was asked is no longer on the list.
  const std::vector<PlaceNote> shells = collect_unused_map_shells(app);
  if (shells.empty()) return {};
  std::vector<std::string> ids;
  for (const PlaceNote& shell : shells) ids.push_back(shell.id);
  PlaceWriteOutcome outcome = apply_place_writes(app, place_writes::Remove{std::move(ids)}, std::nullopt);
  if (auto* failed = std::get_if<place_write_outcome::Failed>(&outcome)) return std::move(failed->task);
  if (std::holds_alternative<place_write_outcome::Written>(outcome))
    app.set_status(StatusLine::ordinary(lookup_plural_text("map.unused_deleted", shells.size())));
  return {};
}

}  // namespace

std::vector<PlaceNote> collect_unused_map_shells(App& app) {
  std::vector<PlaceNote> shells;
  if (!app.vault_open()) return shells;
  const VaultWorkspace& ws = *app.workspace();
  // Cited as the tree stands now: the place state's copy is rebuilt only
  // while the places panel shows, so a person note edited outside the
  // program (the watcher's reload) may cite a shell that copy lacks.
  const std::set<std::string> cited = cited_place_ids(*ws.tree, *ws.place_index);
  for (PlaceNote& note : read_place_notes(ws.vault_root)) {
    // Removal goes by id, so a note without one can't be named for it and is passed over.
    if (note.id.empty() || cited.contains(note.id)) continue;
    // Only a full pair counts as a position; a note with just one of the two values can still be a
    // shell.
    if (note.lat && note.lon) continue;
    if (!note.aliases.empty() || !note.historical_names.empty()) continue;
    if (!body_is_only_heading(note)) continue;
    shells.push_back(std::move(note));
  }
  return shells;
}

// An empty task means the message was taken and there is nothing to do; nullopt means it belongs
// to another handler.
std::optional<tk::Task> place_upkeep_arm(App& app, const Message& message) {
  if (message.get_if<m::BackfillPlaces>()) {
    if (!app.vault_open()) return tk::Task{};
    // These counts come from the place state and serve the question only; the confirmed run makes
    // its own plan, so its final numbers may differ.
    const BackfillCounts counts = app.workspace()->place_state.backfill_counts;
    if (counts.create == 0 && counts.bind == 0) return tk::Task{};
    return app.open_confirm_overlay(
        lookup_text("places_dups.backfill_title"),
        lookup_text_with_args("places_dups.backfill_body", {{"create", fmt::format("{}", counts.create)},
                                                            {"bind", fmt::format("{}", counts.bind)}}),
        m::BackfillPlacesConfirmed{});
  }
  if (message.get_if<m::BackfillPlacesConfirmed>()) return backfill_place_notes(app);
  if (message.get_if<m::DeleteUnusedPlaces>()) return ask_delete_unused_map_shells(app);
  if (message.get_if<m::DeleteUnusedPlacesConfirmed>()) return delete_unused_map_shells(app);
  return std::nullopt;
}

}  // namespace corvane::ui
