#pragma once
// The sort of the site's index rows and of its persons by id: places
// carrying the first eight bytes where their texts differ as a number, put
// in the order of those numbers, then of their texts.
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "load/text_order.hpp"

namespace corvane {

// The eight bytes of `text` from `from` on (zero past its end), the first
// the highest: texts whose bytes there differ order as these numbers do.
// Where eight bytes are there, read as one word: the same number as the
// bytes shifted in one at a time.
inline std::uint64_t eight_bytes_from(std::string_view text, std::size_t from) {
  if (from <= text.size() && text.size() - from >= 8) {
    std::uint64_t word;
    std::memcpy(&word, text.data() + from, 8);
    if constexpr (std::endian::native == std::endian::little) word = std::byteswap(word);
    return word;
  }
  std::uint64_t value = 0;
  for (std::size_t k = 0; k < 8; ++k) {
    value <<= 8;
    if (from + k < text.size()) value |= static_cast<unsigned char>(text[from + k]);
  }
  return value;
}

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
