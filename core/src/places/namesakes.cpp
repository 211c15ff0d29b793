// Namesakes that a qualifier cannot tell apart: nested ones (one's levels
// inside the other's) and ones with equal levels.
#include <algorithm>
#include <set>

#include "places/gazetteer.hpp"

namespace corvane {

namespace {

// Both pointers lead into the id list and the gazetteer's entries, so neither may change while
// these are in use.
struct Considered {
  const std::string* id;
  const GazetteerEntry* entry;
};

// The ids of one name list that have an entry.
std::vector<Considered> considered_of(const Gazetteer& g, const std::vector<std::string>& ids) {
  std::vector<Considered> considered;
  for (const auto& id : ids)
    if (auto e = g.entries.find(id); e != g.entries.end()) considered.push_back({&id, &e->second});
  return considered;
}

// Calls fn(ids) for every name with two or more keys, in name-key order.
template <class Fn>
void for_each_namesake_list(const Gazetteer& g, Fn&& fn) {
  // Pointers are sorted instead of the lists themselves, which avoids copying ids. Ordering by key
  // makes the groups come out the same way whatever order the index is walked in.
  std::vector<const std::pair<const std::string, std::vector<std::string>>*> names;
  for (const auto& item : g.name_index)
    if (item.second.size() >= 2) names.push_back(&item);
  std::sort(names.begin(), names.end(), [](const auto* a, const auto* b) { return a->first < b->first; });
  for (const auto* name : names) fn(name->second);
}

}  // namespace

std::vector<NamesakeGroup> Gazetteer::find_namesake_groups() const {
  std::vector<NamesakeGroup> out;
  for_each_namesake_list(*this, [&](const std::vector<std::string>& ids) { namesake_groups_of_list(ids, out); });
  return out;
}

void Gazetteer::namesake_groups_of_list(const std::vector<std::string>& ids, std::vector<NamesakeGroup>& out) const {
  if (ids.size() < 2) return;
  const std::vector<Considered> list = considered_of(*this, ids);
  std::vector<std::set<std::string_view>> sets;
  for (const auto& c : list) sets.emplace_back(c.entry->admin.begin(), c.entry->admin.end());
  NamesakeGroup group;
  for (std::size_t i = 0; i < list.size(); ++i) {
    bool member = false;
    for (std::size_t j = 0; j < list.size() && !member; ++j) {
      // Equal sets are passed over here, as they belong to the other kind of group. An entry with
      // no levels has an empty set, which counts as nested in every filled one.
      if (j == i || sets[i] == sets[j]) continue;
      const auto& a = sets[i];
      const auto& b = sets[j];
      member = std::includes(a.begin(), a.end(), b.begin(), b.end()) ||
               std::includes(b.begin(), b.end(), a.begin(), a.end());
    }
    if (member) group.ids.push_back(*list[i].id);
  }
  // Nesting works both ways, so members come at least in pairs. With levels {A}, {A, B} and {A, C}
  // all three join one group, although the last two are not nested in each other.
  if (group.ids.size() < 2) return;
  // The lookup cannot fail, since the ids collected above all had an entry.
  group.name = entries.find(group.ids.front())->second.raw_first_seen;
  out.push_back(std::move(group));
}

std::vector<NamesakeGroup> Gazetteer::find_indistinguishable_groups() const {
  std::vector<NamesakeGroup> out;
  for_each_namesake_list(*this,
                         [&](const std::vector<std::string>& ids) { indistinguishable_groups_of_list(ids, out); });
  return out;
}

void Gazetteer::indistinguishable_groups_of_list(const std::vector<std::string>& ids,
                                                 std::vector<NamesakeGroup>& out) const {
  if (ids.size() < 2) return;
  // Buckets keep the order in which their levels were first met, and each takes its name from its
  // first entry. Ids a, b, c with levels X, Y, X give one group of a and c; b stays alone and is
  // dropped below.
  std::vector<std::pair<const std::vector<std::string>*, NamesakeGroup>> buckets;
  for (const auto& c : considered_of(*this, ids)) {
    auto it = std::find_if(buckets.begin(), buckets.end(), [&](const auto& b) { return *b.first == c.entry->admin; });
    if (it == buckets.end()) {
      buckets.push_back({&c.entry->admin, NamesakeGroup{c.entry->raw_first_seen, {}}});
      // The iterator is taken anew because push_back may move the buckets and leave the old one
      // invalid.
      it = buckets.end() - 1;
    }
    it->second.ids.push_back(*c.id);
  }
  for (auto& [admin, group] : buckets)
    if (group.ids.size() >= 2) out.push_back(std::move(group));
}

}  // namespace corvane
