/*
 * Numbers confirmed persons and then families with dense keys, resolves stored id links to those
 * keys, and answers walks over the result. Building fills the key map first, because the link
 * lists are resolved through it, and closes one list per record so that offsets line up with
 * positions. A walk spreads breadth-first from a focus and only afterwards collects the edges
 * among the nodes it reached. Person lists are indexed by key, family lists by key minus the
 * person count.
 */
#include "model/relationship_index.hpp"

#include <algorithm>

#include "model/family_walks.hpp"

namespace corvane {

RelationshipIndex RelationshipIndex::build(const FamilyTree& tree) {
  RelationshipIndex x;
  x.tree_ = &tree;
  x.persons_ = persons_sorted_excluding_research(tree.persons);
  x.families_.reserve(tree.families.size());
  for (const auto& [id, f] : tree.families) x.families_.push_back(&f);
  std::sort(x.families_.begin(), x.families_.end(), [](const Family* a, const Family* b) { return a->id < b->id; });
  x.keys_.reserve(x.persons_.size() + x.families_.size());
  std::uint32_t k = 0;
  // k advances even when the id is already taken, so a key stays equal to its position: with 3
  // persons, the first family is key 3. An id shared by a person and a family resolves to the
  // person.
  for (const Person* p : x.persons_) x.keys_.try_emplace(p->id, k++);
  for (const Family* f : x.families_) x.keys_.try_emplace(f->id, k++);

  // An id without a key is dropped, so the lists hold only keys that exist.
  auto push = [&](Lists& lists, std::string_view id) {
    if (const auto key = x.key_of(id)) lists.items.push_back(*key);
  };
  std::vector<std::vector<std::uint32_t>> incoming(x.persons_.size());
  for (std::uint32_t p = 0; p < x.persons_.size(); ++p) {
    const Person& person = *x.persons_[p];
    for (const auto& f : person.families_as_spouse) push(x.spouse_in_, f);
    // Closed even when nothing was pushed; a skipped close would shift the lists of all later
    // persons.
    x.spouse_in_.close();
    for (const auto& f : person.families_as_child) push(x.child_of_, f);
    x.child_of_.close();
    for (const auto& r : person.relations) {
      if (r.target == person.id) continue;
      const auto target = x.key_of(r.target);
      if (!target) continue;
      x.relations_.items.push_back(*target);
      // incoming has one slot per person, so a target that is a family gets no reverse entry.
      if (*target < x.persons_.size()) incoming[*target].push_back(p);
    }
    x.relations_.close();
  }
  // Sources name targets in no particular order, while Lists can only be appended in key order,
  // hence the buckets first.
  for (const auto& list : incoming) {
    x.incoming_.items.insert(x.incoming_.items.end(), list.begin(), list.end());
    x.incoming_.close();
  }
  for (const Family* f : x.families_) {
    if (f->partner1) push(x.partners_, *f->partner1);
    if (f->partner2) push(x.partners_, *f->partner2);
    x.partners_.close();
    for (const auto& c : f->children) push(x.children_, c);
    x.children_.close();
  }
  return x;
}

std::optional<std::uint32_t> RelationshipIndex::key_of(std::string_view id) const {
  const auto it = keys_.find(id);
  if (it == keys_.end()) return std::nullopt;
  return it->second;
}

RelationshipWalk RelationshipIndex::walk_from(std::string_view focus_id, std::uint32_t steps) const {
  RelationshipWalk w;
  if (!tree_ || tree_->persons.empty()) return w;
  const auto focus = key_of(focus_id);
  // A research person has no key; an id of a family is no person.
  if (!focus || !is_person(*focus)) return w;
  const std::uint32_t pcount = person_count();

  std::vector<std::uint8_t> visited(key_count(), 0);
  visited[*focus] = 1;
  std::vector<std::uint32_t> frontier{*focus}, next;
  // With 0 steps only the focus remains. From a person, the family is one step away and the other
  // partner two.
  for (std::uint32_t step = 0; step < steps; ++step) {
    next.clear();
    auto reach = [&](std::span<const std::uint32_t> keys) {
      for (std::uint32_t k : keys)
        if (!visited[k]) {
          visited[k] = 1;
          next.push_back(k);
        }
    };
    for (std::uint32_t k : frontier) {
      if (k < pcount) {
        reach(spouse_in_.of(k));
        reach(child_of_.of(k));
        reach(relations_.of(k));
        reach(incoming_.of(k));
      } else {
        reach(partners_.of(k - pcount));
        reach(children_.of(k - pcount));
      }
    }
    // Nothing new was reached, so further steps could not add anything, however large the count.
    if (next.empty()) break;
    std::swap(frontier, next);
  }

  // Scanning the keys upwards gives node order regardless of the order in which they were reached.
  for (std::uint32_t k = 0; k < key_count(); ++k)
    if (visited[k]) w.nodes.push_back(k);
  for (std::uint32_t k : w.nodes) {
    if (k >= pcount) break;
    // Edges are written from the person's side only. Partner and incoming lists serve the
    // spreading above; using them here would list the same link twice.
    for (std::uint32_t f : spouse_in_.of(k))
      if (visited[f]) w.edges.push_back({RelationshipEdgeKind::SpouseIn, k, f});
    for (std::uint32_t f : child_of_.of(k))
      if (visited[f]) w.edges.push_back({RelationshipEdgeKind::ChildOf, k, f});
    for (std::uint32_t t : relations_.of(k))
      if (visited[t]) w.edges.push_back({RelationshipEdgeKind::RelatedTo, k, t});
  }
  for (std::uint32_t k : w.nodes) {
    if (k < pcount) continue;
    for (std::uint32_t c : children_.of(k - pcount))
      if (visited[c]) w.edges.push_back({RelationshipEdgeKind::HasChild, k, c});
  }
  return w;
}

RelationshipWalk RelationshipIndex::walk_all() const {
  RelationshipWalk w;
  const std::uint32_t pcount = person_count();
  w.nodes.resize(key_count());
  for (std::uint32_t k = 0; k < key_count(); ++k) w.nodes[k] = k;
  for (std::uint32_t k = 0; k < pcount; ++k) {
    for (std::uint32_t f : spouse_in_.of(k)) w.edges.push_back({RelationshipEdgeKind::SpouseIn, k, f});
    for (std::uint32_t f : child_of_.of(k)) w.edges.push_back({RelationshipEdgeKind::ChildOf, k, f});
  }
  // Families follow all persons here and relations come last, unlike in walk_from, so the two edge
  // orders are not interchangeable.
  for (std::uint32_t k = pcount; k < key_count(); ++k)
    for (std::uint32_t c : children_.of(k - pcount)) w.edges.push_back({RelationshipEdgeKind::HasChild, k, c});
  for (std::uint32_t k = 0; k < pcount; ++k)
    for (std::uint32_t t : relations_.of(k)) w.edges.push_back({RelationshipEdgeKind::RelatedTo, k, t});
  return w;
}

}  // namespace corvane
