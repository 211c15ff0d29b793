#include "assets.hpp"

namespace corvane::assets {

// The path of the table's entry `index` (the generated table's): the
// search reads no asset's size until it has found the asset.
std::string_view embedded_path_at(std::size_t index);

std::optional<std::string_view> embedded_asset(std::string_view path) {
  // The table is sorted by path; a binary search keeps lookups cheap.
  std::size_t lo = 0, hi = embedded_count();
  while (lo < hi) {
    std::size_t mid = lo + (hi - lo) / 2;
    std::string_view at = embedded_path_at(mid);
    if (at == path) return embedded_at(mid).bytes;
    if (at < path) lo = mid + 1; else hi = mid;
  }
  return std::nullopt;
}

}  // namespace corvane::assets
