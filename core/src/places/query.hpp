#pragma once
// Candidate search: the places of the offline place data that a place name
// could mean, without judging between them.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "places/pack.hpp"

namespace corvane {

// The offline data every search of one job runs against: the installed
// pack, or the built-in town index when none is installed. Built once per
// job and only read afterwards; the pack inside may be shared by jobs.
struct PlaceSource {
  BuiltinTownIndex towns;  // empty when there is a pack
  std::shared_ptr<const PlacePack> pack;
  // The built-in region and country names cut down to a batch's texts
  // (installed_for, without a pack); null: those of the pack or the
  // built-in ones, whole (effective_admin_names).
  std::shared_ptr<const AdminNameTable> admin;

  // Over `pack`, or over the built-in towns when it is null (an empty index
  // when they cannot be read).
  static PlaceSource for_pack(std::shared_ptr<const PlacePack> pack);
  // Over the installed pack, or the built-in towns.
  static PlaceSource installed() { return for_pack(installed_place_pack()); }
  // The same for a batch that searches only `names` (search_place_candidates
  // of each) and settles only queries of those names and texts: the
  // built-in towns are indexed under those names' keys alone, and the
  // built-in region and country names kept for those texts alone; they
  // answer those searches and settlings as the whole tables do.
  static PlaceSource installed_for(const std::vector<std::string>& names);
  // The same with the built-in tables' texts read already (gunzipped, as
  // the embedded assets are read); each is read here when it is not given.
  static PlaceSource installed_for(const std::vector<std::string>& names, std::optional<std::string> towns_text,
                                   std::optional<std::string> admin_text);
};

// Every place found for the name and for the spelled-out forms of a "St"
// or "Ste" word in it, in the order found, each place once. Unsorted.
std::vector<PackPlace> search_place_candidates(const PlaceSource& source, std::string_view name);

// The look-up that settling is given: the same search for a bare name.
std::vector<PackPlace> search_place_by_name(const PlaceSource& source, std::string_view name);

}  // namespace corvane
