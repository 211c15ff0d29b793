#pragma once
// An index of texts that live elsewhere (the caller keeps them alive), for
// the passes of one load: open addressing over small slots, each holding the
// high half of a text's hash and its entry's index + 1, so that no key is
// copied and a probe rarely touches the texts themselves.
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace corvane {

template <class Value>
class ViewTable {
 public:
  struct Entry {
    std::string_view text;
    std::size_t hash;
    Value value{};
  };

  explicit ViewTable(std::size_t expected) {
    entries_.reserve(expected);
    std::size_t size = 16;
    while (size < expected * 2) size *= 2;
    slots_.assign(size, 0);
  }

  // The index of `text`, added with a default value when missing.
  std::uint32_t index_of(std::string_view text) {
    const std::size_t hash = std::hash<std::string_view>{}(text);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
      const std::uint64_t slot = slots_[i];
      if (slot == 0) {
        const auto index = static_cast<std::uint32_t>(entries_.size());
        entries_.push_back({text, hash});
        if (entries_.size() * 2 > slots_.size())
          grow();
        else
          slots_[i] = tag_of(hash) | (index + 1);
        return index;
      }
      if ((slot & kTagBits) == tag_of(hash)) {
        const auto index = static_cast<std::uint32_t>(slot & ~kTagBits) - 1;
        if (entries_[index].text == text) return index;
      }
    }
  }

  const Entry* find(std::string_view text) const {
    const std::size_t hash = std::hash<std::string_view>{}(text);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
      const std::uint64_t slot = slots_[i];
      if (slot == 0) return nullptr;
      if ((slot & kTagBits) == tag_of(hash)) {
        const Entry& known = entries_[(slot & ~kTagBits) - 1];
        if (known.text == text) return &known;
      }
    }
  }

  Entry& operator[](std::uint32_t index) { return entries_[index]; }
  bool empty() const { return entries_.empty(); }

 private:
  static constexpr std::uint64_t kTagBits = ~std::uint64_t{0xffffffff};
  static std::uint64_t tag_of(std::size_t hash) { return static_cast<std::uint64_t>(hash >> 32) << 32; }

  // Twice the slots, every entry placed again (the newest included).
  void grow() {
    slots_.assign(slots_.size() * 2, 0);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t index = 0; index < entries_.size(); ++index) {
      std::size_t i = entries_[index].hash & mask;
      while (slots_[i] != 0) i = (i + 1) & mask;
      slots_[i] = tag_of(entries_[index].hash) | (index + 1);
    }
  }

  std::vector<Entry> entries_;
  std::vector<std::uint64_t> slots_;
};

}  // namespace corvane
