// The parts of the place review that need no offline data: same-place
// groups and the map tally.
#include <algorithm>
#include <numeric>
#include <set>

#include "places/place_walk.hpp"
#include "places/review.hpp"
#include "places/settle.hpp"

namespace corvane {

namespace {

// Placed namesakes farther apart than this are not one place.
constexpr double kSamePlaceReachKm = 25;

using AdminSet = std::set<std::string_view>;

// Owns no text: `id` points into the NamesakeGroup being worked on and `admin` holds views, so a
// Member must not outlive the group or the gazetteer.
struct Member {
  const std::string* id;
  const GazetteerEntry* entry;  // null when the id has no entry
  AdminSet admin;
};

// Expects members sorted by admin set size, largest first. Ids without a coordinate are left out
// of the distance test but still take part in the admin test.
bool chain_of(const Gazetteer& gazetteer, const std::vector<Member>& members) {
  std::vector<const PlaceCoord*> placed;
  for (const Member& m : members)
    if (const PlaceCoord* c = gazetteer.coord_for_id(*m.id)) placed.push_back(c);
  for (std::size_t i = 0; i < placed.size(); ++i)
    for (std::size_t j = i + 1; j < placed.size(); ++j)
      // A distance that is not a number fails nothing.
      if (great_circle_km(placed[i]->lat, placed[i]->lon, placed[j]->lat, placed[j]->lon) > kSamePlaceReachKm)
        return false;
  // Inclusion is transitive, so checking neighbours is enough: {a,b,c}, {a,b}, {a} pass, while
  // {a,b}, {a,c} fail. Equal sets pass too, and an empty set fits after any other.
  for (std::size_t i = 1; i < members.size(); ++i) {
    const AdminSet &earlier = members[i - 1].admin, &later = members[i].admin;
    if (!std::includes(earlier.begin(), earlier.end(), later.begin(), later.end())) return false;
  }
  return true;
}

std::uint64_t total_uses(const SameGroup& group) {
  // The typed zero makes the sum 64-bit; a plain 0 would have accumulate narrow it to int.
  return std::accumulate(group.records.begin(), group.records.end(), std::uint64_t{0},
                         [](std::uint64_t sum, const SameRecord& r) { return sum + r.place.uses; });
}

}  // namespace

Unplaced make_unplaced(const Gazetteer& gazetteer, const PlaceUsesById& uses, std::string_view key,
                       std::string_view name) {
  Unplaced out;
  out.id = std::string(key);
  out.name = std::string(name);
  out.qualifier = gazetteer.hierarchy_label(key).value_or(std::string());
  // An id missing from `uses` keeps the default count of 0.
  if (auto it = uses.find(key); it != uses.end()) out.uses = it->second;
  return out;
}

std::vector<SameGroup> build_same_groups(const Gazetteer& gazetteer, const PlaceUsesById& uses,
                                         const std::vector<NamesakeGroup>& groups) {
  std::vector<SameGroup> out;
  out.reserve(groups.size());
  std::vector<Member> members;
  for (const NamesakeGroup& group : groups) {
    members.clear();
    for (const std::string& id : group.ids) {
      auto e = gazetteer.entries.find(id);
      // An id without an entry stays in the group with a null entry and an empty admin set, so it
      // sorts behind members that have admin names.
      Member m{&id, e == gazetteer.entries.end() ? nullptr : &e->second, {}};
      if (m.entry) m.admin.insert(m.entry->admin.begin(), m.entry->admin.end());
      members.push_back(std::move(m));
    }
    // Must run before chain_of, which relies on this order; the id tie-break keeps the result
    // independent of the order of `group.ids`.
    std::sort(members.begin(), members.end(), [](const Member& a, const Member& b) {
      if (a.admin.size() != b.admin.size()) return a.admin.size() > b.admin.size();
      return place_id_order(*a.id, *b.id);
    });
    SameGroup same;
    same.name = group.name;
    same.chain = chain_of(gazetteer, members);
    for (const Member& m : members)
      same.records.push_back(SameRecord{
          make_unplaced(gazetteer, uses, *m.id, m.entry ? std::string_view(m.entry->raw_first_seen) : group.name),
          gazetteer.coord_for_id(*m.id) != nullptr});
    out.push_back(std::move(same));
  }
  // Groups used 3 + 4 times come before one used 5 times.
  std::stable_sort(out.begin(), out.end(), [](const SameGroup& a, const SameGroup& b) {
    std::uint64_t ua = total_uses(a), ub = total_uses(b);
    if (ua != ub) return ua > ub;
    return a.name < b.name;
  });
  return out;
}

void count_fact_place(const Gazetteer& gazetteer, Tally& tally, const PlaceRef& ref) {
  ++tally.facts;
  if (gazetteer.locate_ref(ref)) ++tally.on_map;
}

Tally count_review_tally(const FamilyTree& tree, const Gazetteer& gazetteer) {
  Tally tally;
  walk_place_refs_in_id_order(
      tree,
      [&](const Person& p, PlaceRefSlot, const PlaceRef& ref) {
        // A person with the research flag adds to neither number, so the share on the map is not
        // affected by their facts.
        if (!p.research) count_fact_place(gazetteer, tally, ref);
      },
      [&](const Family&, PlaceRefSlot, const Event& e) { count_fact_place(gazetteer, tally, *e.place); });
  return tally;
}

}  // namespace corvane
