#pragma once
// The lookup of the person reader's keys, in a header so that a reader
// that looks up every key of every note of a load makes it in place: the
// call cost about as much as the lookup. The tables are the person
// reader's own (person_frontmatter.cpp).
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

namespace corvane::person_keys {

// A key a field reads (a main key or an older spelling), with the field's
// number.
struct KeyName {
  std::string_view text;
  std::uint8_t field = 0;
};

// An open-addressed table of the names, made at compile time. The length,
// the first character and the two in the middle tell every name apart;
// the multiplier gives each name of today a slot of its own (a name added
// later that shares one is found a slot further on).
inline constexpr std::size_t kSlotBits = 9;
inline constexpr std::size_t kSlots = std::size_t{1} << kSlotBits;
inline constexpr std::uint32_t kSlotMultiplier = 1775909597;
inline constexpr std::size_t kShortestKey = 2;
inline constexpr std::size_t kLongestKey = 16;
inline constexpr std::uint8_t kNoName = 0xff;

using Slots = std::array<std::uint8_t, kSlots>;

constexpr std::size_t slot_of(std::string_view key) {
  std::size_t n = key.size(), middle = n / 2 - 1;
  auto at = [&](std::size_t i) { return std::uint32_t{static_cast<unsigned char>(key[i])}; };
  std::uint32_t word = static_cast<std::uint32_t>(n & 0xff) | at(0) << 8 | at(middle) << 16 | at(middle + 1) << 24;
  return (word * kSlotMultiplier) >> (32 - kSlotBits);
}

template <class Word>
Word load_word(const char* at) {
  Word w;
  std::memcpy(&w, at, sizeof w);
  return w;
}

// A name and a key of its length (at most kLongestKey) compared by two
// overlapping loads from each, without the library call a compare of
// unknown length makes.
constexpr bool same_key(std::string_view name, std::string_view key) {
  std::size_t n = key.size();
  if (name.size() != n) return false;
  if consteval {
    return name == key;
  } else {
    const char* a = name.data();
    const char* b = key.data();
    if (n >= 8) {
      return ((load_word<std::uint64_t>(a) ^ load_word<std::uint64_t>(b)) |
              (load_word<std::uint64_t>(a + n - 8) ^ load_word<std::uint64_t>(b + n - 8))) == 0;
    }
    if (n >= 4) {
      return ((load_word<std::uint32_t>(a) ^ load_word<std::uint32_t>(b)) |
              (load_word<std::uint32_t>(a + n - 4) ^ load_word<std::uint32_t>(b + n - 4))) == 0;
    }
    return a[0] == b[0] && a[n / 2] == b[n / 2] && a[n - 1] == b[n - 1];
  }
}

// Each name's slot, for names of kShortestKey to kLongestKey bytes, fewer
// than a quarter of the slots.
template <std::size_t N>
constexpr Slots make_slots(const std::array<KeyName, N>& names) {
  static_assert(N < kNoName && N * 4 < kSlots);
  Slots slots{};
  slots.fill(kNoName);
  for (std::size_t n = 0; n < N; ++n) {
    std::size_t s = slot_of(names[n].text);
    while (slots[s] != kNoName) s = (s + 1) % kSlots;
    slots[s] = static_cast<std::uint8_t>(n);
  }
  return slots;
}

// The field a key fills, or nothing for a custom key.
[[gnu::always_inline]] constexpr std::optional<std::size_t> find(const Slots& slots, const KeyName* names,
                                                                 std::string_view key) {
  if (key.size() < kShortestKey) return std::nullopt;
  for (std::size_t s = slot_of(key);; s = (s + 1) % kSlots) {
    std::uint8_t n = slots[s];
    if (n == kNoName) return std::nullopt;
    if (same_key(names[n].text, key)) return names[n].field;
  }
}

// The person reader's tables.
struct Table {
  const Slots& slots;
  const KeyName* names;
  [[gnu::always_inline]] std::optional<std::size_t> field(std::string_view key) const {
    return find(slots, names, key);
  }
};
Table table();

}  // namespace corvane::person_keys
