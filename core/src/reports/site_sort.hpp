#pragma once
// The sort of the site's index rows: rows carrying the first eight bytes
// where their texts differ as a number, put in the order of those numbers,
// then of their texts.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "load/text_order.hpp"

namespace corvane {

// Sorts `places` (each with a `head`, an unsigned 64-bit number) as
// std::sort would by (head, then text_of(place)), except that places equal
// in both may come in any order: the caller's texts equal in both are the
// same bytes. The heads are radix sorted over the bits in which they
// differ; only places of one head are compared by their texts. An index
// of persons all named alike (the privacy view's placeholders) is one long
// run of one key whose heads differ in a few bytes: that costs a few
// passes over the places instead of a comparison sort of thousands.
template <class Place, class TextOf>
void sort_by_head_then_text(std::vector<Place>& places, const TextOf& text_of) {
  auto by_text = [&](const Place& a, const Place& b) { return text_of(a) < text_of(b); };
  const std::size_t n = places.size();
  if (n < 64) {
    std::sort(places.begin(), places.end(), [&](const Place& a, const Place& b) {
      if (a.head != b.head) return a.head < b.head;
      return by_text(a, b);
    });
    return;
  }
  stable_sort_by_key(places, [](const Place& place) { return place.head; });
  for (std::size_t begin = 0; begin < n;) {
    std::size_t end = begin + 1;
    while (end < n && places[end].head == places[begin].head) ++end;
    if (end - begin > 1) std::sort(places.begin() + static_cast<std::ptrdiff_t>(begin),
                                   places.begin() + static_cast<std::ptrdiff_t>(end), by_text);
    begin = end;
  }
}

}  // namespace corvane
