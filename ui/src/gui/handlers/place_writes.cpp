/*
 * Turns one place request into changes of the family tree and the place index in memory, then
 * writes the person and place notes it touches in one call. apply_place_writes runs the guards,
 * takes the pass lock, lets apply_place_request change memory and collect the batch, and hands
 * that batch to write_place_decisions. Because memory changes first, a failed write ends in a
 * vault reload, while a success refreshes the state derived from places. persist_place_index is
 * the shorter path for callers that changed the index themselves and already hold the lock.
 */
#include "gui/handlers/place_writes.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "gui/app/app.hpp"
#include "gui/app/status.hpp"
#include "gui/app/workspace.hpp"
#include "i18n/locale.hpp"
#include "i18n/text_args.hpp"
#include "notes/note_paths.hpp"
#include "notes/writer.hpp"
#include "places/gazetteer.hpp"
#include "places/place_decision_writes.hpp"
#include "places/place_index_notes.hpp"
#include "places/place_index_pass.hpp"
#include "text.hpp"

namespace corvane::ui {

namespace {

// The owners follow from owner and slot alone, so each link's target is dropped. `owners` is added
// to, not cleared.
void add_link_owners(const FamilyTree& tree, const std::vector<PlaceRefLink>& links, std::set<std::string>& owners) {
  std::vector<PlaceRefSite> sites;
  sites.reserve(links.size());
  for (const PlaceRefLink& link : links) sites.push_back(PlaceRefSite{link.owner, link.slot});
  collect_site_owners(tree, sites, owners);
}

// `removed` holds the ids asked to go; those the index really gives up move on to batch.left_keys.
// `new_ids` is filled by Materialize alone.
struct PlaceWritePlan {
  PlaceDecisionBatch batch;
  std::vector<std::string> removed;
  std::vector<std::string> new_ids;
};

// The request applied to the graph and the index: what to write.
PlaceWritePlan apply_place_request(App& app, PlaceWrites request) {
  PlaceWritePlan plan;
  std::visit(
      [&](auto& r) {
        using R = std::decay_t<decltype(r)>;
        if constexpr (std::is_same_v<R, place_writes::Materialize>) {
          FamilyTree& tree = app.tree_mut();
          // Must come before r.links is moved into the PlaceRefPlan below.
          add_link_owners(tree, r.links, plan.batch.owners);
          // A copy, because the originals are moved away while the batch still needs the notes,
          // with their new ids filled in.
          std::vector<PlaceNote> kept = r.notes;
          plan.new_ids = materialize_place_notes(PlaceRefPlan{std::move(r.notes), std::move(r.links)}, tree,
                                                 app.places_mut());
          // Ids pair with notes by position: notes A, B and new_ids x, y are written as A under x
          // and B under y. The double bound leaves out a note that got no id.
          for (std::size_t i = 0; i < kept.size() && i < plan.new_ids.size(); ++i) {
            kept[i].id = plan.new_ids[i];
            plan.batch.notes.push_back(std::move(kept[i]));
          }
        } else if constexpr (std::is_same_v<R, place_writes::Merge>) {
          for (const PlaceMergePlan& merge : r.plans) {
            FamilyTree& tree = app.tree_mut();
            collect_site_owners(tree, merge.sites, plan.batch.owners);
            // Sites are relinked only when the merged note's id is a place note id. Otherwise the
            // references stay as they are, though their owners are in the batch already.
            if (is_place_note_id(merge.note.id)) {
              for (const PlaceRefSite& site : merge.sites) {
                PlaceRefLink link{site.owner, site.slot, PlaceRefTarget{PlaceRefTarget::Kind::Existing, merge.note.id, 0}};
                if (PlaceRef* ref = place_ref_at(tree, link)) ref->id = PlaceId{merge.note.id};
              }
            }
            plan.batch.notes.push_back(merge.note);
            // Absorbed ids only wait here. They leave the index after the visit, once the merged
            // notes have been added to it.
            for (const std::string& id : merge.absorbed_ids) plan.removed.push_back(id);
          }
          Gazetteer& index = app.places_mut();
          for (const PlaceMergePlan& merge : r.plans) index.add_place_note(merge.note);
        } else if constexpr (std::is_same_v<R, place_writes::Notes>) {
          Gazetteer& index = app.places_mut();
          // The index reads the notes first; the next step moves them into the batch.
          for (const PlaceNote& note : r.notes) index.add_place_note(note);
          plan.batch.notes = std::move(r.notes);
        } else if constexpr (std::is_same_v<R, place_writes::Remove>) {
          // No reference is changed by a removal, so the batch gets no owners and no person note.
          plan.removed = std::move(r.ids);
        } else {
          // Restore is the one alternative left. The owners come from the links, so the persons
          // whose references go back have their notes written again.
          FamilyTree& tree = app.tree_mut();
          add_link_owners(tree, r.links, plan.batch.owners);
          for (const PlaceRefLink& link : r.links) {
            if (PlaceRef* ref = place_ref_at(tree, link)) {
              if (link.target.id.empty()) {
                // Reset rather than set to an empty PlaceId, which would still count as a
                // reference that has an id.
                ref->id.reset();
              } else {
                ref->id = PlaceId{link.target.id};
              }
            }
          }
          Gazetteer& index = app.places_mut();
          for (const PlaceNote& note : r.notes) index.add_place_note(note);
          plan.batch.notes = std::move(r.notes);
          plan.batch.exact = std::move(r.exact);
        }
      },
      request);
  // Removed ids leave the index; only they may lose their notes on disk.
  if (!plan.removed.empty()) {
    Gazetteer& index = app.places_mut();
    // With `removed` holding a and b but only a in the index, left_keys becomes just a.
    for (const std::string& id : plan.removed)
      if (index.remove_entry(id)) plan.batch.left_keys.insert(id);
    // Once after the loop, not once per removed id.
    index.reindex();
  }
  return plan;
}

}  // namespace

StatusLine place_write_failure_line(const PlaceDecisionWriteResult& result) {
  StatusLine line = status_line_error(
      lookup_text_with_args("status.note_write_failed", {{"name", result.failed_note}, {"err", result.error}}));
  if (result.not_restored.empty()) {
    line.detail = lookup_text("status.place_write_undone");
  } else {
    std::string notes;
    for (const std::string& rel : result.not_restored) {
      // The separator goes before each path but the first, so x.md and y.md give "x.md, y.md".
      if (!notes.empty()) notes += ", ";
      notes += rel;
    }
    line.detail = lookup_text_with_args("status.place_write_partly_undone", {{"notes", notes}});
  }
  return line;
}

// The import is asked about before the vault, so a running import is reported even when no vault
// is open.
bool place_writes_refused(App& app) {
  if (app.import_progress.busy) {
    show_error(app, lookup_text("status.import_busy"));
    return true;
  }
  if (!app.vault_open()) return true;
  // Before the graph takes the answer: a write refused by the pass would
  // leave the graph ahead of the files, and only a reload (which drops
  // every open form) would bring them together again.
  if (!check_no_pass_running(app)) return true;
  if (app.geocode_run || !app.geocode_progress.none()) {  // online or offline look-up
    show_error(app, lookup_text("status.geocode_busy"));
    return true;
  }
  return false;
}

// The tuple compares element by element and by bytes, not by locale: surname "Zorn" comes before
// "adam". An unknown person has two empty names and so comes before anyone with a surname; the id
// separates persons of the same name.
std::tuple<std::string, std::string, std::string> place_reference_person_key(const FamilyTree& tree,
                                                                             const std::string& id) {
  auto found = tree.persons.find(id);
  if (found == tree.persons.end()) return {std::string(), std::string(), id};
  const PersonName& name = found->second.name;
  return {name.surname_or_maiden().value_or(std::string()), name.given.value_or(std::string()), id};
}

// References of one person have equal keys, and the stable sort keeps them in the order they came
// in.
void sort_place_references_by_person(const FamilyTree& tree, std::vector<PlaceReference>& refs) {
  std::stable_sort(refs.begin(), refs.end(), [&](const PlaceReference& a, const PlaceReference& b) {
    return place_reference_person_key(tree, a.person_id) < place_reference_person_key(tree, b.person_id);
  });
}

// A person's id is added without a look into the tree; only unions are looked up. The set drops
// repeats: a site of p1 and one of the union p1 with p2 give p1 and p2.
void collect_site_owners(const FamilyTree& tree, const std::vector<PlaceRefSite>& sites, std::set<std::string>& owners) {
  for (const PlaceRefSite& site : sites) {
    if (site.owner.kind == PlaceRefOwner::Kind::Person) {
      owners.insert(site.owner.id);
      continue;
    }
    auto family = tree.families.find(site.owner.id);
    if (family == tree.families.end()) continue;
    if (family->second.partner1) owners.insert(*family->second.partner1);
    if (family->second.partner2) owners.insert(*family->second.partner2);
  }
}

// Refused leaves graph, index and files untouched. After Failed, memory already holds the request,
// so the returned reload task has to run to bring it back in line with the files.
PlaceWriteOutcome apply_place_writes(App& app, PlaceWrites request, std::optional<std::string> commit_message) {
  if (place_writes_refused(app)) return place_write_outcome::Refused{};
  // A copy, used for the write session and again for the reload after a failure.
  const std::filesystem::path root = app.workspace()->vault_root;
  // Held from before the graph takes the request: a pass of another process
  // begun since the look above would refuse the write only after it, and
  // only a reload (which drops every open form) would then bring the graph
  // and the files together again.
  std::optional<PassLock> held = take_pass_lock_or_refuse(app);
  if (!held) return place_write_outcome::Refused{};
  PlaceWritePlan plan = apply_place_request(app, std::move(request));

  // Fetched after the request was applied, so the tree and index handed to the writer are the
  // changed ones.
  VaultWorkspace* ws = app.workspace();
  VaultWriteSession session = begin_vault_write(root);
  PlaceDecisionCommit commit{std::move(commit_message), [](std::size_t n) {
                               return lookup_text_with_args("history.commit_place_write_failed",
                                                            {{"n", fmt::format("{}", n)}});
                             }};
  PlaceDecisionWriteResult result =
      write_place_decisions(session, *ws->tree, *ws->place_index, plan.batch, commit, &*held);
  // Ended before the result is looked at, so the session is closed on the failure path too, ahead
  // of the reload.
  end_vault_write(std::move(session));

  if (!result.written) {
    app.set_status(place_write_failure_line(result));
    return place_write_outcome::Failed{app.begin_vault_reload(root, lookup_text("status.reloading"))};
  }
  // A write that touched no person note, such as a plain Remove, does not ask for the tree to
  // change.
  if (!result.written_persons.empty()) {
    FamilyTree& tree = app.tree_mut();
    for (const std::string& id : result.written_persons) touch_person_mtime(tree, id);
  }
  app.rebuild_place_state();
  app.refresh_quality_audit();
  app.recompute_query_panes();
  // Person notes are rendered again on undo, never put back whole: an edit
  // made beside the review since would be lost.
  std::erase_if(result.before, [](const NoteWriteJournal::Kept& kept) {
    return !kept.rel.starts_with(fmt::format("{}/", kPlacesFolder));
  });
  return place_write_outcome::Written{std::move(plan.new_ids), std::move(result.before)};
}

// Without a workspace it returns with no status line. Unlike apply_place_writes, a failure here
// starts no reload.
void persist_place_index(App& app, const PassLock& held, const std::set<std::string>& left_keys) {
  VaultWorkspace* ws = app.workspace();
  if (!ws) return;
  VaultWriteSession session = begin_vault_write(ws->vault_root);
  // Several notes change at once: one journaled pass, so a kill leaves
  // them all old or all new, and a failure puts back those written.
  Status written = note_write_report_error(
      write_place_index_pass(session, *ws->place_index, PlaceIndexNotesScope{left_keys, {}, {}}, &held));
  end_vault_write(std::move(session));
  if (!written)
    app.set_status(status_line_error(
        lookup_text_with_args("status.place_write_failed", {{"err", written.error().message}})));
}

}  // namespace corvane::ui
