#pragma once
// The sort of the site's index rows: rows carrying the first eight bytes
// where their texts differ as a number, put in the order of those numbers,
// then of their texts.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace corvane {

// Sorts `places` (each with a `head`, an unsigned 64-bit number) as
// std::sort would by (head, then text_of(place)), except that places equal
// in both may come in any order: the caller's texts equal in both are the
// same bytes. The heads are sorted a byte at a time, least significant
// first, each byte all places share skipped; only places of one head are
// compared by their texts. An index of persons all named alike (the
// privacy view's placeholders) is one long run of one key whose heads
// differ in a few bytes: that costs a few passes over the places instead
// of a comparison sort of thousands of them.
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
  std::vector<std::array<std::uint32_t, 256>> counts(8);
  for (auto& count : counts) count.fill(0);
  for (const Place& place : places)
    for (std::size_t d = 0; d < 8; ++d) ++counts[d][(place.head >> (8 * d)) & 0xFF];
  std::vector<Place> other(n);
  std::vector<Place>* from = &places;
  std::vector<Place>* to = &other;
  for (std::size_t d = 0; d < 8; ++d) {
    std::array<std::uint32_t, 256>& count = counts[d];
    if (count[(places.front().head >> (8 * d)) & 0xFF] == n) continue;  // every head has this byte
    std::uint32_t at = 0;
    for (std::uint32_t& c : count) {
      const std::uint32_t here = c;
      c = at;
      at += here;
    }
    for (const Place& place : *from) (*to)[count[(place.head >> (8 * d)) & 0xFF]++] = place;
    std::swap(from, to);
  }
  if (from != &places) places.swap(other);
  for (std::size_t begin = 0; begin < n;) {
    std::size_t end = begin + 1;
    while (end < n && places[end].head == places[begin].head) ++end;
    if (end - begin > 1) std::sort(places.begin() + static_cast<std::ptrdiff_t>(begin),
                                   places.begin() + static_cast<std::ptrdiff_t>(end), by_text);
    begin = end;
  }
}

}  // namespace corvane
