#pragma once
// Every list of source citations a person holds, in one fixed order: its own,
// birth, death, events, attributes, then each unresolved union's own and its
// events'.
#include <type_traits>
#include <vector>

#include "model/records.hpp"

namespace corvane {

// `p` is a Person or a const Person.
template <class P, class Fn>
  requires std::is_same_v<std::remove_const_t<P>, Person>
void for_each_citation_list(P& p, Fn&& fn) {
  fn(p.sources);
  if (p.birth) fn(p.birth->sources);
  if (p.death) fn(p.death->sources);
  for (auto& e : p.events) fn(e.sources);
  for (auto& a : p.attributes) fn(a.sources);
  for (auto& u : p.unresolved_marriages()) {
    fn(u.sources);
    for (auto& e : u.events) fn(e.sources);
  }
}

}  // namespace corvane
