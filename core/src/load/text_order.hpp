#pragma once
// The order of many texts reached through pointers, as a load orders its
// persons' ids, and of many records by a number of each.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace corvane {

// The positions of `texts` in the texts' byte order, equal texts in the
// order of their positions (what a stable sort on the texts gives).
std::vector<std::uint32_t> text_order(const std::vector<const std::string*>& texts);
// The same, with `repeats[k]` set where the k-th text of the order equals
// the one before it.
std::vector<std::uint32_t> text_order(const std::vector<const std::string*>& texts, std::vector<char>& repeats);

// `items` in the order of their keys, those of equal keys in the order they
// had: a radix sort, digit by digit from the lowest, over the bits in which
// the keys differ (a comparison sort takes several times as long).
template <class T, class KeyOf>
void stable_sort_by_key(std::vector<T>& items, KeyOf&& key_of) {
  std::uint64_t any = 0, all = ~std::uint64_t{0};
  for (const T& t : items) {
    const std::uint64_t k = key_of(t);
    any |= k;
    all &= k;
  }
  const std::uint64_t differ = items.size() < 2 ? 0 : any ^ all;
  if (differ == 0) return;
  constexpr int kBits = 11;
  constexpr std::uint64_t kMask = (std::uint64_t{1} << kBits) - 1;
  const int high = 64 - std::countl_zero(differ);
  std::vector<T> sorted(items.size());
  std::vector<std::uint32_t> at(std::size_t{1} << kBits);
  for (int shift = std::countr_zero(differ); shift < high; shift += kBits) {
    std::fill(at.begin(), at.end(), 0);
    for (const T& t : items) ++at[(key_of(t) >> shift) & kMask];
    std::uint32_t sum = 0;
    for (std::uint32_t& a : at) sum += std::exchange(a, sum);
    for (const T& t : items) sorted[at[(key_of(t) >> shift) & kMask]++] = t;
    items.swap(sorted);
  }
}

}  // namespace corvane
