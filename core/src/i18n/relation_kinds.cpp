/*
 * Holds the relation kinds as one list that set_relation_kinds swaps under the exclusive lock,
 * while readers take the shared lock and return copies. Names resolve by exact spelling before
 * ASCII case; canonical_relation_kind also tries the labels of the current locale table in
 * between. A name that matches nothing gives no entry, a position beyond the list or the text
 * itself, depending on the function.
 */
#include "i18n/relation_kinds.hpp"

#include <memory>
#include <mutex>
#include <shared_mutex>

#include "i18n/locale.hpp"
#include "text.hpp"

namespace corvane {

namespace {

using KindList = std::vector<RelationKindEntry>;

// Replaced whole, never changed in place. Lock order: this registry's lock
// before the locale table's.
std::shared_mutex g_kinds_mutex;
// Starts as an empty list rather than null, so readers dereference it without a check.
std::shared_ptr<const KindList> g_kinds = std::make_shared<const KindList>();

// Bytes outside A to Z pass through unchanged, so names differing only in É and é stay distinct.
char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool equals_ascii_case_insensitive(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
  }
  return true;
}

// Exact match first, then ASCII case ignored; the first entry in list order.
std::optional<std::size_t> find_index(const KindList& kinds, std::string_view name) {
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    if (kinds[i].name == name) return i;
  }
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    if (equals_ascii_case_insensitive(kinds[i].name, name)) return i;
  }
  return std::nullopt;
}

}  // namespace

std::uint32_t fnv1a_32(std::string_view bytes) {
  std::uint32_t hash = 2166136261u;
  // Reading bytes as unsigned char keeps values from 0x80 up from being sign-extended before the
  // XOR.
  for (unsigned char byte : bytes) {
    hash ^= byte;
    hash *= 16777619u;  // unsigned: wraps modulo 2^32
  }
  return hash;
}

void set_relation_kinds(std::span<const RelationKindEntry> builtin,
                        std::span<const RelationEntry> vocabulary) {
  auto fresh = std::make_shared<KindList>(builtin.begin(), builtin.end());
  for (const RelationEntry& entry : vocabulary) {
    bool is_builtin = false;
    for (const RelationKindEntry& kind : builtin) {
      if (equals_ascii_case_insensitive(kind.name, entry.name)) {
        is_builtin = true;
        break;
      }
    }
    if (is_builtin) continue;
    // Without a key the entry is labelled by its own name, and the label pass of
    // canonical_relation_kind skips it.
    fresh->push_back(RelationKindEntry{entry.name, std::nullopt, false, entry.placement});
  }
  // Declared outside the locked block, so the old list is released after the lock is.
  std::shared_ptr<const KindList> old;
  {
    std::unique_lock lock(g_kinds_mutex);
    old = std::exchange(g_kinds, std::move(fresh));
  }
}

std::uint64_t relation_kind_index(std::string_view name) {
  std::shared_lock lock(g_kinds_mutex);
  if (auto index = find_index(*g_kinds, name)) return *index;
  std::uint64_t hash = fnv1a_32(text::to_lower(name));
  // The sum is 64-bit and cannot wrap: with 10 kinds and a hash of 4294967295 it is 4294967305,
  // still after every registered position.
  return static_cast<std::uint64_t>(g_kinds->size()) + hash;
}

std::optional<RelationKindEntry> find_relation_kind(std::string_view name) {
  std::shared_lock lock(g_kinds_mutex);
  if (auto index = find_index(*g_kinds, name)) return (*g_kinds)[*index];
  return std::nullopt;
}

std::string relation_kind_label(std::string_view name) {
  std::optional<RelationKindEntry> entry = find_relation_kind(name);
  if (!entry) return std::string(name);
  // The entry is a copy, so the registry lock is already released when the locale table is read.
  if (entry->key) return lookup_text(*entry->key);
  return entry->name;
}

std::string canonical_relation_kind(std::string_view text) {
  std::shared_lock lock(g_kinds_mutex);
  const KindList& kinds = *g_kinds;
  for (const RelationKindEntry& kind : kinds) {
    if (kind.name == text) return std::string(text);
  }
  // Labels are tried before case-blind names: a text that is one kind's label and another's name
  // in different case gives the first kind.
  std::string lowered = text::to_lower(text);
  for (const RelationKindEntry& kind : kinds) {
    if (!kind.key) continue;
    if (text::to_lower(lookup_text(*kind.key)) == lowered) return kind.name;
  }
  for (const RelationKindEntry& kind : kinds) {
    if (equals_ascii_case_insensitive(kind.name, text)) return kind.name;
  }
  return std::string(text);
}

std::vector<RelationKindEntry> relation_kinds_snapshot() {
  std::shared_lock lock(g_kinds_mutex);
  return *g_kinds;
}

}  // namespace corvane
