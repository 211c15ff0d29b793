/*
 * Gathers the place references of the graph into distinct names with use counts, and tallies how
 * uses are placed. References are grouped by place_name_key, so spellings that differ in case or
 * spacing count together.
 */
#include "model/place_uses.hpp"

#include <algorithm>
#include <map>

#include "model/place_name_key.hpp"
#include "text.hpp"

namespace corvane {

std::vector<PlaceUsage> place_name_usage(const FamilyTree& tree) {
  std::map<std::string, PlaceUsage> by_key;
  for_each_place_reference(tree, [&](PlaceOwnerKind kind, const std::string& owner, const PlaceRef& ref) {
    if (kind == PlaceOwnerKind::Person) {
      auto it = tree.persons.find(owner);
      // Only Person owners are tested for research; references of families go straight on.
      if (it == tree.persons.end() || it->second.research) return;
    }
    std::string key = place_name_key(ref.text);
    if (key.empty()) return;
    std::string_view trimmed = text::trim(ref.text);
    // Starts at 0 because the increment below also counts the first use.
    auto [it, inserted] = by_key.try_emplace(key, PlaceUsage{std::string(trimmed), 0});
    // The smallest spelling wins, so the text does not depend on map order.
    if (!inserted && trimmed < it->second.text) it->second.text = std::string(trimmed);
    ++it->second.uses;
  });
  std::vector<PlaceUsage> out;
  out.reserve(by_key.size());
  for (auto& [key, usage] : by_key) out.push_back(std::move(usage));
  // The map is in key order, which can differ from text order: keys "aachen" and "berlin" with
  // texts "aachen" and "Berlin" come out as "Berlin", "aachen".
  std::stable_sort(out.begin(), out.end(),
                   [](const PlaceUsage& a, const PlaceUsage& b) { return a.text < b.text; });
  return out;
}

std::vector<std::string> place_names_in_use(const FamilyTree& tree) {
  std::vector<std::string> out;
  for (auto& u : place_name_usage(tree)) out.push_back(std::move(u.text));
  return out;
}

void collect_used_place_id(std::set<std::string>& ids, const PlaceLookup& places, const PlaceRef& reference) {
  // The reference's own id wins and is taken without asking the store.
  if (reference.id) {
    ids.insert(reference.id->value);
    return;
  }
  if (auto id = places.resolve_single(reference.text)) ids.insert(std::move(*id));
}

PlaceStatusCounts count_place_coordinate_status(const std::vector<PlaceUseStatus>& uses) {
  PlaceStatusCounts c;
  for (const auto& u : uses) {
    ++c.total;
    if (u.placed) {
      ++c.placed;
    } else if (u.off_map) {
      ++c.off_map;
    } else {
      ++c.missing;
      // A subset of missing, so total is placed + off_map + missing.
      if (u.has_resolved_id) ++c.missing_linked;
    }
  }
  return c;
}

}  // namespace corvane
