#include "assets.hpp"

namespace corvane::assets {

std::optional<std::string_view> embedded_asset(std::string_view path) {
  // The table is sorted by path; a binary search keeps lookups cheap.
  std::size_t lo = 0, hi = embedded_count();
  while (lo < hi) {
    std::size_t mid = lo + (hi - lo) / 2;
    auto entry = embedded_at(mid);
    if (entry.path == path) return entry.bytes;
    if (entry.path < path) lo = mid + 1; else hi = mid;
  }
  return std::nullopt;
}

}  // namespace corvane::assets
