#pragma once
// The process-wide registry of relation kinds: the built-in kinds, then the
// open vault's own. Every operation returns copies and never fails.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vocab.hpp"

namespace corvane {

struct RelationKindEntry {
  std::string name;                // as written in notes; the kind's identity
  std::optional<std::string> key;  // locale key of a built-in kind ("relkind.godparent")
  bool hidden = false;             // not offered for new relations
  RelationPlacement placement = RelationPlacement::Same;
  bool operator==(const RelationKindEntry&) const = default;
};

// Replaces the registry: copies of `builtin` in order, then each vocabulary
// kind whose name does not match a built-in one (ASCII case ignored).
void set_relation_kinds(std::span<const RelationKindEntry> builtin,
                        std::span<const RelationEntry> vocabulary);

// A registered kind's position (exact name first, then ASCII case ignored);
// any other word: the registry's length plus the 32-bit FNV-1a hash of its
// lower-case form.
std::uint64_t relation_kind_index(std::string_view name);

std::optional<RelationKindEntry> find_relation_kind(std::string_view name);

// The translated text of a built-in kind, the registered spelling of a
// vocabulary kind, or `name` itself.
std::string relation_kind_label(std::string_view name);

// The kind name to store for a typed or picked text (a label of the current
// language or a name in any ASCII case); the text itself otherwise.
std::string canonical_relation_kind(std::string_view text);

std::vector<RelationKindEntry> relation_kinds_snapshot();

// 32-bit FNV-1a over the bytes.
std::uint32_t fnv1a_32(std::string_view bytes);

}  // namespace corvane
