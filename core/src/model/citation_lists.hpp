#pragma once
// Every list of source citations a person holds, in one fixed order: its own,
// birth, death, events, attributes, then each unresolved union's own and its
// events'.
#include <vector>

#include "model/records.hpp"

namespace corvane {

template <class Fn>
void for_each_citation_list(Person& p, Fn&& fn) {
  fn(p.sources);
  if (p.birth) fn(p.birth->sources);
  if (p.death) fn(p.death->sources);
  for (auto& e : p.events) fn(e.sources);
  for (auto& a : p.attributes) fn(a.sources);
  for (auto& u : p.unresolved_links.marriages) {
    fn(u.sources);
    for (auto& e : u.events) fn(e.sources);
  }
}

}  // namespace corvane
