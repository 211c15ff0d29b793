#pragma once
// Merging place notes that describe one place: which note to keep, the kept
// note as it will be written (inheriting what the others knew), the
// references to re-point, what to restore on undo, and the rows of the
// merge comparison. Nothing here changes the vault or the family graph.
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/records.hpp"
#include "notes/note_parsers.hpp"
#include "places/person_place_refs.hpp"
#include "places/place_walk.hpp"

namespace corvane {

// One place reference in the family graph.
struct PlaceRefSite {
  PlaceRefOwner owner;
  PlaceRefSlot slot;
  bool operator==(const PlaceRefSite&) const = default;
};

// Valid only for the graph and note list it was computed from.
struct PlaceMergePlan {
  PlaceNote note;                         // the kept note after the merge
  std::vector<std::string> absorbed_ids;  // absorbed place-note ids, in merge order
  std::vector<PlaceRefSite> sites;        // references to any of them, persons then families, by id
  bool operator==(const PlaceMergePlan&) const = default;
};

struct MergedPlaceRef {
  PlaceRefOwner owner;
  PlaceRefSlot slot;
  std::string old_id;
  bool operator==(const MergedPlaceRef&) const = default;
};

struct PlaceMergeUndo {
  std::vector<PlaceNote> notes;       // the kept and absorbed notes as they were
  std::vector<MergedPlaceRef> refs;   // every re-pointed reference with its old id
  bool operator==(const PlaceMergeUndo&) const = default;
};

struct MergeOverlayRow {
  std::string label;
  std::vector<std::string> cells;  // one per note; "—" for an empty cell
  bool operator==(const MergeOverlayRow&) const = default;
};

// The note to keep: manual coordinates first, then one with a hierarchy,
// then the smallest place number; an equal later note keeps the earlier
// choice. None for an empty list.
std::optional<std::string> choose_kept_place_note(std::span<const PlaceNote> notes);

// Absorbs the notes of `merge_ids` (the kept id and repeated ids count
// once; ids without a note are skipped) into the note of `kept_id`. When no
// note has `kept_id`, the plan is empty: a bare note with that id.
PlaceMergePlan plan_place_merge(const FamilyTree& tree, std::span<const PlaceNote> notes, std::string_view kept_id,
                                std::span<const std::string> merge_ids);

PlaceMergeUndo snapshot_place_merge(const PlaceMergePlan& plan, const FamilyTree& tree,
                                    std::span<const PlaceNote> notes);

using MergeCell = std::string (*)(const PlaceNote& note);

MergeOverlayRow merge_overlay_row(std::span<const PlaceNote> notes, std::string_view key, MergeCell cell);

// The name as written.
std::string merge_cell_name(const PlaceNote& note);
// County, region, country, parish, trimmed, blank ones left out, joined with " · ".
std::string merge_cell_hierarchy(const PlaceNote& note);
// "50.061, 19.937 · geocoded"; empty without both coordinates.
std::string merge_cell_coordinates(const PlaceNote& note);
// The former names, joined with ", ".
std::string merge_cell_former_names(const PlaceNote& note);

}  // namespace corvane
