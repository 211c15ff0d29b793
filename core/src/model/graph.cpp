#include "model/graph.hpp"

#include <algorithm>
#include <functional>
#include <limits>
#include <unordered_map>

#include "model/family_walks.hpp"
#include "note_stem.hpp"
#include "model/labels.hpp"
#include "text.hpp"

namespace corvane {
namespace {

constexpr const char* kSpouseIn = "SPOUSE_IN";
constexpr const char* kChildOf = "CHILD_OF";
constexpr const char* kHasChild = "HAS_CHILD";
constexpr const char* kRelatedTo = "RELATED_TO";

// The vault-wide node order: confirmed persons by id, then families by id.
struct NodeOrder {
  std::vector<const Person*> persons;
  std::vector<const Family*> families;
  std::unordered_map<std::string, std::uint64_t> keys;

  explicit NodeOrder(const FamilyTree& tree) : persons(persons_sorted_excluding_research(tree.persons)) {
    families.reserve(tree.families.size());
    for (const auto& [id, f] : tree.families) families.push_back(&f);
    std::sort(families.begin(), families.end(), [](const Family* a, const Family* b) { return a->id < b->id; });
    keys.reserve(persons.size() + families.size());
    std::uint64_t k = 0;
    for (const Person* p : persons) keys.emplace(p->id, k++);
    for (const Family* f : families) keys.emplace(f->id, k++);
  }

  const std::uint64_t* key(const std::string& id) const {
    auto it = keys.find(id);
    return it == keys.end() ? nullptr : &it->second;
  }
};

NetworkNode person_node(const Person& p, std::uint64_t key) {
  NetworkNode n{note_stem_from_id(p.id), "Person", std::nullopt, key};
  std::string label = format_person_name_global(p);
  if (!label.empty()) n.label = std::move(label);
  return n;
}

NetworkNode family_node(const Family& f, std::uint64_t key) {
  return NetworkNode{note_stem_from_id(f.id), "Family", std::nullopt, key};
}

}  // namespace

NetworkGraph build_relationship_graph(const FamilyTree& tree, std::string_view focus_id, std::uint32_t steps) {
  NetworkGraph g;
  if (tree.persons.empty()) return g;
  std::string focus(focus_id);
  auto fit = tree.persons.find(focus);
  if (fit == tree.persons.end() || fit->second.research) return g;

  NodeOrder order(tree);
  std::unordered_map<std::string, std::vector<std::string>> incoming;
  for (const Person* p : order.persons)
    for (const auto& r : p->relations)
      if (r.target != p->id && order.key(r.target)) incoming[r.target].push_back(p->id);

  std::unordered_set<std::string> visited{focus};
  std::vector<std::string> frontier{focus};
  for (std::uint32_t step = 0; step < steps; ++step) {
    std::vector<std::string> next;
    auto reach = [&](const std::string& id) {
      if (order.key(id) && visited.insert(id).second) next.push_back(id);
    };
    for (const auto& id : frontier) {
      if (auto pit = tree.persons.find(id); pit != tree.persons.end()) {
        const Person& p = pit->second;
        for (const auto& f : p.families_as_spouse) reach(f);
        for (const auto& f : p.families_as_child) reach(f);
        for (const auto& r : p.relations)
          if (r.target != p.id) reach(r.target);
        if (auto in = incoming.find(id); in != incoming.end())
          for (const auto& src : in->second) reach(src);
      } else if (auto famit = tree.families.find(id); famit != tree.families.end()) {
        const Family& f = famit->second;
        if (f.partner1) reach(*f.partner1);
        if (f.partner2) reach(*f.partner2);
        for (const auto& c : f.children) reach(c);
      }
    }
    if (next.empty()) break;
    frontier = std::move(next);
  }

  std::vector<const Person*> persons;
  std::vector<const Family*> families;
  for (const Person* p : order.persons)
    if (visited.contains(p->id)) persons.push_back(p);
  for (const Family* f : order.families)
    if (visited.contains(f->id)) families.push_back(f);
  g.nodes.reserve(persons.size() + families.size());
  for (const Person* p : persons) g.nodes.push_back(person_node(*p, *order.key(p->id)));
  for (const Family* f : families) g.nodes.push_back(family_node(*f, *order.key(f->id)));

  for (const Person* p : persons) {
    std::uint64_t from = *order.key(p->id);
    for (const auto& f : p->families_as_spouse)
      if (visited.contains(f)) g.edges.push_back({kSpouseIn, from, *order.key(f)});
    for (const auto& f : p->families_as_child)
      if (visited.contains(f)) g.edges.push_back({kChildOf, from, *order.key(f)});
    for (const auto& r : p->relations)
      if (r.target != p->id && visited.contains(r.target)) g.edges.push_back({kRelatedTo, from, *order.key(r.target)});
  }
  for (const Family* f : families) {
    std::uint64_t from = *order.key(f->id);
    for (const auto& c : f->children)
      if (visited.contains(c)) g.edges.push_back({kHasChild, from, *order.key(c)});
  }
  return g;
}

NetworkGraph build_full_relationship_graph(const FamilyTree& tree) {
  NetworkGraph g;
  NodeOrder order(tree);
  g.nodes.reserve(order.persons.size() + order.families.size());
  std::uint64_t k = 0;
  for (const Person* p : order.persons) g.nodes.push_back(person_node(*p, k++));
  for (const Family* f : order.families) g.nodes.push_back(family_node(*f, k++));

  for (const Person* p : order.persons) {
    std::uint64_t from = *order.key(p->id);
    for (const auto& f : p->families_as_spouse)
      if (const auto* to = order.key(f)) g.edges.push_back({kSpouseIn, from, *to});
    for (const auto& f : p->families_as_child)
      if (const auto* to = order.key(f)) g.edges.push_back({kChildOf, from, *to});
  }
  for (const Family* f : order.families) {
    std::uint64_t from = *order.key(f->id);
    for (const auto& c : f->children)
      if (const auto* to = order.key(c)) g.edges.push_back({kHasChild, from, *to});
  }
  for (const Person* p : order.persons) {
    std::uint64_t from = *order.key(p->id);
    for (const auto& r : p->relations)
      if (const auto* to = order.key(r.target); to && *to != from) g.edges.push_back({kRelatedTo, from, *to});
  }
  return g;
}

std::set<std::uint64_t> family_node_keys(const std::vector<NetworkNode>& nodes) {
  std::set<std::uint64_t> keys;
  for (const auto& n : nodes)
    if (n.kind == "Family") keys.insert(n.key);
  return keys;
}

std::vector<NetworkNode> non_family_nodes(const std::vector<NetworkNode>& nodes) {
  std::vector<NetworkNode> out;
  for (const auto& n : nodes)
    if (n.kind != "Family") out.push_back(n);
  return out;
}

std::size_t EdgeTripleHash::operator()(const EdgeTriple& t) const {
  std::size_t h = std::hash<std::uint64_t>{}(std::get<0>(t));
  h ^= std::hash<std::uint64_t>{}(std::get<1>(t)) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
  h ^= std::hash<std::string>{}(std::get<2>(t)) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
  return h;
}

void add_edge_once(std::vector<NetworkEdge>& edges, std::unordered_set<EdgeTriple, EdgeTripleHash>& seen,
                   std::uint64_t from, std::uint64_t to, std::string_view kind) {
  if (!seen.emplace(from, to, std::string(kind)).second) return;
  edges.push_back(NetworkEdge{std::string(kind), from, to});
}

void add_trimmed_text_once(std::unordered_set<std::string>& seen, std::vector<std::string>& list,
                           const std::optional<std::string>& text) {
  if (!text) return;
  std::string_view t = text::trim(*text);
  if (t.empty()) return;
  if (seen.emplace(t).second) list.emplace_back(t);
}

}  // namespace corvane
