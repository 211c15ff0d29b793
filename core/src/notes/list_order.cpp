/*
 * Puts derived relation lists back into the order, and on request the wording, that the person
 * note on disk already has. Both entry points read the note's front matter first and leave the
 * lists untouched when it is absent or does not read. Links are matched by target, not by label,
 * and each list goes through one shared ranking step. Where texts are kept too, they are swapped
 * in before the ordering, which still matches because a swapped text has the same target.
 */
#include "notes/list_order.hpp"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "notes/reader.hpp"
#include "text.hpp"
#include "wikilink.hpp"

namespace corvane {

namespace {

// Reduces a link to its trimmed target, so that two links differing only in their label compare
// equal.
std::string link_target_of(std::string_view text) { return std::string(text::trim(parse_wikilink(text).target)); }

// Stable: each entry's place is that of the first unclaimed equal key among
// `old_keys`. An entry that matches none takes the first place left over
// (one that replaces another, as a merged person does, stands where that one
// stood); the rest follow every matched one, in their order.
template <class T, class Key, class KeyOf>
void order_like(std::vector<T>& list, const std::vector<Key>& old_keys, KeyOf key_of) {
  if (list.size() < 2 || old_keys.empty()) return;
  std::vector<bool> claimed(old_keys.size(), false);
  std::vector<std::pair<std::size_t, std::size_t>> rank;  // (old place or past the end, own place)
  rank.reserve(list.size());
  for (std::size_t i = 0; i < list.size(); ++i) {
    const Key key = key_of(list[i]);
    std::size_t place = old_keys.size();
    // Taking only unclaimed places lets equal keys pair off one by one: with two equal old keys,
    // the first such entry gets the first place and the second entry the next.
    for (std::size_t j = 0; j < old_keys.size(); ++j)
      if (!claimed[j] && old_keys[j] == key) {
        claimed[j] = true;
        place = j;
        break;
      }
    // With old keys A, B, C and a list C, X, A the places are 2, 3, 0, where 3 means no match. X
    // then takes the free place 1, and the result is A, X, C.
    rank.emplace_back(place, i);
  }
  std::size_t left_over = 0;
  for (auto& [place, own] : rank) {
    if (place != old_keys.size()) continue;
    while (left_over < old_keys.size() && claimed[left_over]) ++left_over;
    // No free place remains, so this entry and the later unmatched ones keep the past-the-end
    // place and sort behind the others.
    if (left_over == old_keys.size()) break;
    claimed[left_over] = true;
    place = left_over;
  }
  std::vector<std::size_t> order(list.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  // Pairs compare by place and then by own index, so entries that share the past-the-end place
  // stay in their own order.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return rank[a] < rank[b]; });
  std::vector<T> out;
  out.reserve(list.size());
  // The order holds each index once, so no entry is moved from twice, and the keys were all taken
  // before this point.
  for (std::size_t i : order) out.push_back(std::move(list[i]));
  list = std::move(out);
}

// Sorting makes the key blind to the order of a group's members, and the binary search in
// order_groups depends on it.
std::vector<std::string> sorted_targets(const std::vector<std::string>& group) {
  std::vector<std::string> out;
  for (const auto& text : group) out.push_back(link_target_of(text));
  std::sort(out.begin(), out.end());
  return out;
}

void order_groups(LinkGroups& groups, const LinkGroups& old) {
  std::vector<std::vector<std::string>> old_keys;
  for (const auto& g : old) old_keys.push_back(sorted_targets(g));
  order_like(groups, old_keys, sorted_targets);
  // Within a group the note's own order of the persons it already lists
  // there (the group the note has with the same persons, else the first
  // that shares one): a parent added to a couple follows.
  for (auto& g : groups) {
    const auto key = sorted_targets(g);
    auto found = std::find(old_keys.begin(), old_keys.end(), key);
    if (found == old_keys.end())
      found = std::find_if(old_keys.begin(), old_keys.end(), [&](const std::vector<std::string>& k) {
        return std::any_of(k.begin(), k.end(),
                           [&](const std::string& t) { return std::binary_search(key.begin(), key.end(), t); });
      });
    if (found == old_keys.end()) continue;
    std::vector<std::string> members;
    // Taken from the old group itself, since the key at the same index is sorted and has lost the
    // note's order. If the note has F, M and the group is M, F, N, the result is F, M, N.
    for (const auto& text : old[static_cast<std::size_t>(found - old_keys.begin())])
      members.push_back(link_target_of(text));
    order_like(g, members, link_target_of);
  }
}

using UnionKey = std::pair<std::string, std::optional<std::string>>;

// The union number is part of the key, so two unions with the same spouse stay apart. An entry
// with a number does not match a note's entry without one, though it may still get that place as a
// left-over.
void order_unions(std::vector<MarriageFmOut>& unions, const std::vector<MarriageFm>& old) {
  std::vector<UnionKey> old_keys;
  for (const auto& m : old) old_keys.emplace_back(link_target_of(m.spouse), m.union_id);
  order_like(unions, old_keys, [](const MarriageFmOut& m) { return UnionKey{link_target_of(m.spouse), m.union_id}; });
}

// The whole old text replaces the new one, label included, and among several old texts for one
// target the first wins. A link with an empty target is left alone, as it would otherwise match
// any other empty one.
void keep_texts(std::vector<std::string>& texts, const std::vector<std::string>& old) {
  for (std::string& text : texts) {
    const std::string target = link_target_of(text);
    for (const std::string& o : old)
      if (link_target_of(o) == target && !target.empty()) {
        text = o;
        break;
      }
  }
}

std::vector<std::string> all_links(const LinkGroups& groups) {
  std::vector<std::string> out;
  for (const auto& g : groups) out.insert(out.end(), g.begin(), g.end());
  return out;
}

// The note's own order of each list, read from the note on disk.
void keep_list_order_of(PersonRelationLists& lists, const PersonFrontmatter& old) {
  order_groups(lists.parents, old.parents);
  order_groups(lists.adoptive_parents, old.adoptive_parents);
  order_groups(lists.step_parents, old.step_parents);
  order_groups(lists.foster_parents, old.foster_parents);
  order_unions(lists.marriages, old.marriages);
  order_unions(lists.remarriages, old.remarriages);
  order_unions(lists.parent_union_details, old.parent_union_details);
  // Compared as whole texts, not as link targets.
  order_like(lists.parent_unions, old.parent_unions, [](const std::string& t) { return t; });
}

}  // namespace

void keep_note_link_texts(PersonRelationLists& lists, std::string_view on_disk) {
  const auto block = front_matter_yaml(on_disk);
  if (!block) return;
  auto read = read_person_front_matter(*block);
  if (!read) return;
  const PersonFrontmatter& old = *read;
  const std::pair<LinkGroups*, const LinkGroups*> kinds[] = {{&lists.parents, &old.parents},
                                                             {&lists.adoptive_parents, &old.adoptive_parents},
                                                             {&lists.step_parents, &old.step_parents},
                                                             {&lists.foster_parents, &old.foster_parents}};
  for (const auto& [now, was] : kinds) {
    // Flattened over the groups, so a parent keeps its text even when the group around it changed,
    // but only within the same kind of parent.
    const std::vector<std::string> texts = all_links(*was);
    for (auto& g : *now) keep_texts(g, texts);
  }
  // The spouses of both lists are pooled, so one that moved from marriages to remarriages still
  // finds its old text.
  std::vector<std::string> spouses;
  for (const auto* list : {&old.marriages, &old.remarriages})
    for (const MarriageFm& m : *list) spouses.push_back(m.spouse);
  for (auto* list : {&lists.marriages, &lists.remarriages})
    for (MarriageFmOut& m : *list) {
      std::vector<std::string> one{m.spouse};
      keep_texts(one, spouses);
      m.spouse = std::move(one.front());
    }
  keep_list_order_of(lists, old);
}

void keep_note_list_order(PersonRelationLists& lists, std::string_view on_disk) {
  const auto block = front_matter_yaml(on_disk);
  if (!block) return;
  auto read = read_person_front_matter(*block);
  if (!read) return;
  keep_list_order_of(lists, *read);
}

}  // namespace corvane
