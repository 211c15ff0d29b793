#pragma once
// Open addressing over small slots for the passes of one load: each slot
// holds the high half of an entry's hash and its index + 1, so that no key
// is copied and a probe rarely touches the entries themselves. The entries
// live in the caller's block, in the order they were added.
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace corvane {

class HashSlots {
 public:
  static constexpr std::uint32_t kMissing = 0xffffffff;

  explicit HashSlots(std::size_t expected) {
    std::size_t size = 16;
    while (size < expected * 2) size *= 2;
    slots_.assign(size, 0);
  }

  // The index of the entry with this hash for which `same(index)` holds,
  // or kMissing.
  template <class Same>
  std::uint32_t find(std::size_t hash, Same&& same) const {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
      const std::uint64_t slot = slots_[i];
      if (slot == 0) return kMissing;
      if ((slot & kTagBits) == tag_of(hash)) {
        const auto index = static_cast<std::uint32_t>(slot & ~kTagBits) - 1;
        if (same(index)) return index;
      }
    }
  }

  // Places the entry the caller has just added as `index` (after a miss).
  // Past half full, the slots double and every entry is placed again, its
  // hash read through `hash_of(index)`.
  template <class HashOf>
  void add(std::size_t hash, std::uint32_t index, HashOf&& hash_of) {
    const std::size_t count = std::size_t(index) + 1;
    if (count * 2 > slots_.size()) {
      slots_.assign(slots_.size() * 2, 0);
      for (std::uint32_t each = 0; each < count; ++each) place(hash_of(each), each);
    } else {
      place(hash, index);
    }
  }

  // Gone with its room.
  void release() { std::vector<std::uint64_t>().swap(slots_); }

  // Asks for the first slot a probe of `hash` reads, ahead of the probe.
  void prefetch(std::size_t hash) const {
#if defined(__GNUC__)
    __builtin_prefetch(&slots_[hash & (slots_.size() - 1)]);
#else
    (void)hash;
#endif
  }

 private:
  static constexpr std::uint64_t kTagBits = ~std::uint64_t{0xffffffff};
  static std::uint64_t tag_of(std::size_t hash) { return static_cast<std::uint64_t>(hash >> 32) << 32; }

  void place(std::size_t hash, std::uint32_t index) {
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = hash & mask;
    while (slots_[i] != 0) i = (i + 1) & mask;
    slots_[i] = tag_of(hash) | (std::uint64_t(index) + 1);
  }

  std::vector<std::uint64_t> slots_;
};

// An index of texts that live elsewhere (the caller keeps them alive).
template <class Value>
class ViewTable {
 public:
  struct Entry {
    std::string_view text;
    std::size_t hash;
    Value value{};
  };

  explicit ViewTable(std::size_t expected) : slots_(expected) { entries_.reserve(expected); }

  // The index of `text`, added with a default value when missing.
  std::uint32_t index_of(std::string_view text) { return index_of(text, std::hash<std::string_view>{}(text)); }
  // The same with the text's std::hash made beforehand.
  std::uint32_t index_of(std::string_view text, std::size_t hash) {
    const auto found = slots_.find(hash, [&](std::uint32_t i) { return entries_[i].text == text; });
    if (found != HashSlots::kMissing) return found;
    const auto index = static_cast<std::uint32_t>(entries_.size());
    entries_.push_back({text, hash});
    slots_.add(hash, index, [&](std::uint32_t i) { return entries_[i].hash; });
    return index;
  }

  const Entry* find(std::string_view text) const {
    const std::size_t hash = std::hash<std::string_view>{}(text);
    const auto found = slots_.find(hash, [&](std::uint32_t i) { return entries_[i].text == text; });
    return found == HashSlots::kMissing ? nullptr : &entries_[found];
  }

  // Asks for the slot a lookup of this hash starts at.
  void prefetch(std::size_t hash) const { slots_.prefetch(hash); }

  Entry& operator[](std::uint32_t index) { return entries_[index]; }
  bool empty() const { return entries_.empty(); }
  std::size_t size() const { return entries_.size(); }

 private:
  std::vector<Entry> entries_;
  HashSlots slots_;
};

}  // namespace corvane
