#pragma once
// The ready-made queries the query screen offers, in the order it lists them.
#include <array>
#include <optional>
#include <string_view>

#include "query/saved_query.hpp"

namespace corvane {

struct QueryPresetEntry {
  std::string_view id;         // snake_case, unique
  std::string_view label_key;  // "query.preset." + id
  SavedQuery (*build)();       // a new query on every call
};

extern const std::array<QueryPresetEntry, 21> QUERY_PRESETS;

// The row whose id equals `id` byte for byte.
const QueryPresetEntry* find_query_preset(std::string_view id);

}  // namespace corvane
