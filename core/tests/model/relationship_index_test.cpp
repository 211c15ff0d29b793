// The one relationship walk against a plain reference written here (the
// records' own string ids, ordered sets, no numbering): the same nodes and
// edges, in the same order, for every focus and depth, on random graphs
// with research persons, missing links, families named as relation targets
// and self relations.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "model/graph.hpp"
#include "model/relationship_index.hpp"

namespace corvane {
namespace {

// The node order spelled out: confirmed persons by id, then families by id.
std::map<std::string, std::uint32_t> relationship_reference_keys(const FamilyTree& tree) {
  // Research persons get no key, so a lookup in this map also answers whether an id can be a node
  // at all. Ids sort as text, which puts @I10@ before @I2@. Persons and families share one
  // counter: with three confirmed persons the first family gets key 3.
  std::vector<std::string> persons, families;
  for (const auto& [id, p] : tree.persons)
    if (!p.research) persons.push_back(id);
  for (const auto& [id, f] : tree.families) families.push_back(id);
  std::sort(persons.begin(), persons.end());
  std::sort(families.begin(), families.end());
  std::map<std::string, std::uint32_t> keys;
  std::uint32_t k = 0;
  for (const auto& id : persons) keys.emplace(id, k++);
  for (const auto& id : families) keys.emplace(id, k++);
  return keys;
}

// Breadth first over the records, by id. `steps` absent: everything.
RelationshipWalk relationship_reference_walk(const FamilyTree& tree, std::optional<std::string> focus,
                                             std::uint32_t steps) {
  const auto keys = relationship_reference_keys(tree);
  RelationshipWalk w;
  std::set<std::string> seen;
  if (focus) {
    const auto it = tree.persons.find(*focus);
    if (it == tree.persons.end() || it->second.research) return w;
    // The focus counts as seen before the first step, so no link leads back to it as a new node,
    // and a walk of 0 steps holds just this one node.
    seen.insert(*focus);
    std::vector<std::string> frontier{*focus};
    // Each pass follows one link from every record reached in the pass before. Families are nodes
    // too, so going from a person to a spouse takes two steps: person to family, then family to
    // partner.
    for (std::uint32_t step = 0; step < steps && !frontier.empty(); ++step) {
      std::vector<std::string> next;
      // An id without a key, such as a missing record or a research person, is dropped here, so
      // the walk neither shows it nor passes through it. The insert into seen lets a record enter
      // the frontier once, however many links lead to it.
      auto reach = [&](const std::string& id) {
        if (keys.contains(id) && seen.insert(id).second) next.push_back(id);
      };
      for (const auto& id : frontier) {
        if (const auto p = tree.persons.find(id); p != tree.persons.end()) {
          for (const auto& f : p->second.families_as_spouse) reach(f);
          for (const auto& f : p->second.families_as_child) reach(f);
          for (const auto& r : p->second.relations)
            if (r.target != id) reach(r.target);
          // A relation is stored only on the person who holds it, yet the walk follows it both
          // ways, so the persons pointing at this one are found by scanning them all.
          for (const auto& [other_id, other] : tree.persons)
            if (keys.contains(other_id))
              for (const auto& r : other.relations)
                if (r.target == id && other_id != id) reach(other_id);
        } else if (const auto f = tree.families.find(id); f != tree.families.end()) {
          if (f->second.partner1) reach(*f->second.partner1);
          if (f->second.partner2) reach(*f->second.partner2);
          for (const auto& c : f->second.children) reach(c);
        }
      }
      frontier = std::move(next);
    }
  } else {
    for (const auto& [id, k] : keys) seen.insert(id);
  }
  auto in = [&](const std::string& id) { return seen.contains(id) && keys.contains(id); };
  std::vector<std::pair<std::uint32_t, std::string>> ordered;
  for (const auto& id : seen)
    if (keys.contains(id)) ordered.push_back({keys.at(id), id});
  std::sort(ordered.begin(), ordered.end());
  for (const auto& [k, id] : ordered) w.nodes.push_back(k);
  // Edges are compared in order, and the place of the relations depends on the walk. Without a
  // focus they come last, after the families' child edges; with one, each person's relations
  // directly follow that person's own family edges.
  auto relations = [&] {
    for (const auto& [k, id] : ordered)
      if (const auto p = tree.persons.find(id); p != tree.persons.end())
        for (const auto& r : p->second.relations)
          if (r.target != id && in(r.target)) w.edges.push_back({RelationshipEdgeKind::RelatedTo, k, keys.at(r.target)});
  };
  for (const auto& [k, id] : ordered) {
    const auto p = tree.persons.find(id);
    if (p == tree.persons.end()) continue;
    for (const auto& f : p->second.families_as_spouse)
      if (in(f)) w.edges.push_back({RelationshipEdgeKind::SpouseIn, k, keys.at(f)});
    for (const auto& f : p->second.families_as_child)
      if (in(f)) w.edges.push_back({RelationshipEdgeKind::ChildOf, k, keys.at(f)});
    if (focus)
      for (const auto& r : p->second.relations)
        if (r.target != id && in(r.target)) w.edges.push_back({RelationshipEdgeKind::RelatedTo, k, keys.at(r.target)});
  }
  // Edges are not made unique: a child listed twice in a family gives two edges here.
  for (const auto& [k, id] : ordered)
    if (const auto f = tree.families.find(id); f != tree.families.end() && !tree.persons.contains(id))
      for (const auto& c : f->second.children)
        if (in(c)) w.edges.push_back({RelationshipEdgeKind::HasChild, k, keys.at(c)});
  if (!focus) relations();
  return w;
}

FamilyTree relationship_random_tree(std::mt19937& rng) {
  FamilyTree t;
  const int persons = 4 + static_cast<int>(rng() % 30);
  // The numbers run two past the last person: with 4 persons, @I5@ and @I6@ can be picked and name
  // no record.
  auto pick = [&] { return fmt::format("@I{}@", 1 + rng() % (persons + 2)); };  // may name nobody
  for (int i = 1; i <= persons; ++i) {
    Person p = Person::create(fmt::format("@I{}@", i));
    p.research = rng() % 7 == 0;
    t.persons.emplace(p.id, std::move(p));
  }
  const int families = static_cast<int>(rng() % 15);
  for (int i = 1; i <= families; ++i) {
    Family f;
    f.id = fmt::format("@F{}@", i);
    if (rng() % 5) f.partner1 = pick();
    if (rng() % 4) f.partner2 = pick();
    for (unsigned c = rng() % 4; c > 0; --c) f.children.push_back(pick());
    t.families.emplace(f.id, std::move(f));
  }
  // Called once the families are complete; the stray @F404@ entries are added after it, so they
  // stay as links to a family that is never made.
  t.rebuild_family_memberships();
  for (auto& [id, p] : t.persons) {
    for (unsigned r = rng() % 3; r > 0; --r) {
      // One in ten relations points at its own holder, which must give no edge, and one in ten at
      // a family id from @F1@ to @F3@, which may not exist when fewer families were made.
      const unsigned what = rng() % 10;
      Relation rel;
      rel.kind = "friend";
      rel.target = what == 0 ? id : what == 1 ? fmt::format("@F{}@", 1 + rng() % 3) : pick();
      p.relations.push_back(rel);
    }
    if (rng() % 9 == 0) p.families_as_spouse.push_back("@F404@");
  }
  return t;
}

TEST(RelationshipIndex, WalksAsThePlainReferenceOnRandomGraphs) {
  // The fixed seed gives the same graphs on every run, so the round, focus and steps printed on a
  // failure are enough to find the case again.
  std::mt19937 rng(20261219);
  std::size_t edges = 0;
  for (int round = 0; round < 150; ++round) {
    const FamilyTree tree = relationship_random_tree(rng);
    const RelationshipIndex index = RelationshipIndex::build(tree);
    const RelationshipWalk all = index.walk_all();
    ASSERT_EQ(all, relationship_reference_walk(tree, std::nullopt, 0)) << "round " << round;
    edges += all.edges.size();
    // Research persons are tried as focus as well, and for them the reference walk is empty.
    for (const auto& [id, p] : tree.persons)
      for (std::uint32_t steps : {0u, 1u, 2u, 4u, 16u})
        ASSERT_EQ(index.walk_from(id, steps), relationship_reference_walk(tree, id, steps))
            << "round " << round << " focus " << id << " steps " << steps;
    // A family id gives no walk even when the tree has that family, because a focus must be a
    // confirmed person.
    for (const char* missing : {"@F1@", "@NOBODY@", ""})
      EXPECT_TRUE(index.walk_from(missing, 4).nodes.empty()) << missing;
  }
  EXPECT_GT(edges, 1000u);  // the rounds do link records
}

// The relationship graph is that walk with the records' stems and names.
TEST(RelationshipIndex, TheRelationshipGraphNamesTheWalksNodesAndEdges) {
  std::mt19937 rng(7);
  const FamilyTree tree = relationship_random_tree(rng);
  const RelationshipIndex index = RelationshipIndex::build(tree);
  const RelationshipWalk walk = index.walk_from("@I1@", 4);
  const NetworkGraph g = build_relationship_graph(tree, "@I1@", 4);
  ASSERT_EQ(g.nodes.size(), walk.nodes.size());
  ASSERT_EQ(g.edges.size(), walk.edges.size());
  for (std::size_t i = 0; i < g.nodes.size(); ++i) {
    EXPECT_EQ(g.nodes[i].key, walk.nodes[i]);
    EXPECT_EQ(g.nodes[i].kind, index.is_person(walk.nodes[i]) ? "Person" : "Family");
  }
  // Indexed by the numeric value of RelationshipEdgeKind, so the order here must follow the
  // enum's: an edge whose kind has value 2 is expected to be named HAS_CHILD.
  const char* names[] = {"SPOUSE_IN", "CHILD_OF", "HAS_CHILD", "RELATED_TO"};
  for (std::size_t i = 0; i < g.edges.size(); ++i) {
    EXPECT_EQ(g.edges[i].kind, names[static_cast<int>(walk.edges[i].kind)]);
    EXPECT_EQ(g.edges[i].from, walk.edges[i].from);
    EXPECT_EQ(g.edges[i].to, walk.edges[i].to);
  }
}

}  // namespace
}  // namespace corvane
