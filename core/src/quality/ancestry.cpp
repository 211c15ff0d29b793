// Persons who are their own ancestors. The parent links form a graph from
// child to parent; a person lies on a loop exactly when it shares a
// strongly connected component with another person or is its own parent.
// The components come from one iterative Tarjan pass, linear in persons and
// links, where walking every person's ancestors would be quadratic on a
// long line of descent.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <string_view>
#include <vector>

#include "model/labels.hpp"
#include "quality/audit_steps.hpp"

namespace corvane::quality_steps {

namespace {

constexpr std::uint32_t kUnvisited = std::numeric_limits<std::uint32_t>::max();

// Parent links between persons of the tree, by person number. Parent ids
// that are no person's are left out: they have no parents, so no loop
// passes through them.
struct ParentGraph {
  std::vector<std::uint32_t> first;  // persons + 1 offsets into parents
  std::vector<std::uint32_t> parents;
};

ParentGraph parent_graph(const AuditGraph& audit) {
  const PersonNumbers& persons = audit.persons;
  ParentGraph g;
  g.first.reserve(persons.size() + 1);
  g.first.push_back(0);
  for (std::uint32_t i = 0; i < persons.size(); ++i) {
    for (const auto& fid : persons.person(i).families_as_child) {
      const std::uint32_t family = audit.family_numbers.find(fid);
      if (family == IdNumbers::kNone) continue;
      for (std::uint32_t p : audit.partner_numbers[family])
        if (p != PersonNumbers::kNone) g.parents.push_back(p);
    }
    g.first.push_back(static_cast<std::uint32_t>(g.parents.size()));
  }
  return g;
}

// For each person, whether it lies on a loop of parent links.
std::vector<bool> on_parent_loop(const ParentGraph& g) {
  const std::size_t n = g.first.size() - 1;
  std::vector<std::uint32_t> index(n, kUnvisited), low(n, 0);
  std::vector<bool> on_stack(n, false), looped(n, false);
  std::vector<std::uint32_t> stack;
  struct Frame {
    std::uint32_t node;
    std::uint32_t next;  // the next parent link to follow
  };
  std::vector<Frame> calls;
  std::uint32_t counter = 0;
  for (std::uint32_t root = 0; root < n; ++root) {
    if (index[root] != kUnvisited) continue;
    calls.push_back({root, g.first[root]});
    index[root] = low[root] = counter++;
    stack.push_back(root);
    on_stack[root] = true;
    while (!calls.empty()) {
      Frame& frame = calls.back();
      const std::uint32_t v = frame.node;
      if (frame.next < g.first[v + 1]) {
        const std::uint32_t w = g.parents[frame.next++];
        if (w == v) looped[v] = true;
        if (index[w] == kUnvisited) {
          index[w] = low[w] = counter++;
          stack.push_back(w);
          on_stack[w] = true;
          calls.push_back({w, g.first[w]});
        } else if (on_stack[w]) {
          low[v] = std::min(low[v], index[w]);
        }
        continue;
      }
      calls.pop_back();
      if (!calls.empty()) {
        const std::uint32_t parent = calls.back().node;
        low[parent] = std::min(low[parent], low[v]);
      }
      if (low[v] != index[v]) continue;
      // v roots a component: pop it; two or more members all lie on a loop.
      std::size_t start = stack.size();
      do --start;
      while (stack[start] != v);
      const bool loop = stack.size() - start > 1;
      for (std::size_t i = start; i < stack.size(); ++i) {
        on_stack[stack[i]] = false;
        if (loop) looped[stack[i]] = true;
      }
      stack.resize(start);
    }
  }
  return looped;
}

}  // namespace

void check_ancestry_cycles(const AuditGraph& audit, std::vector<Issue>& out) {
  if (audit.families.empty()) return;
  const std::vector<bool> looped = on_parent_loop(parent_graph(audit));
  for (std::uint32_t i = 0; i < looped.size(); ++i)
    if (looped[i]) {
      const std::string& id = audit.persons.person(i).id;
      out.push_back(make_issue(QualityCode::AncestryCycle, {{"name", person_label_or_id(audit.tree, id)}}, {id}));
    }
}

}  // namespace corvane::quality_steps
