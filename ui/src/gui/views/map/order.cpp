/*
 * Answers small questions about dates and lineage and supplies sort keys for the map. The date
 * functions try two strict patterns first and leave other spellings to the general reader. The
 * lineage functions follow links from a person to the next key in a LineageMap until one is
 * missing, with a cap on the steps so that links forming a ring still come to an end. All
 * functions are free of shared state.
 */
#include "gui/views/map/order.hpp"

#include <limits>

#include "dates/display.hpp"

namespace corvane::ui {

namespace {

// Does not check the length: callers make sure that from + count lies within the text.
bool digits_at(std::string_view s, std::size_t from, std::size_t count) {
  for (std::size_t i = from; i < from + count; ++i)
    if (s[i] < '0' || s[i] > '9') return false;
  return true;
}

int number_at(std::string_view s, std::size_t from, std::size_t count) {
  int n = 0;
  for (std::size_t i = from; i < from + count; ++i) n = n * 10 + (s[i] - '0');
  return n;
}

// "1850" alone, the year's first digit not 0.
bool plain_year(std::string_view date) { return date.size() == 4 && date[0] != '0' && digits_at(date, 0, 4); }

// "1850-03-14" with a month of 1 to 12 and a day every month has (1 to
// 28), the year's first digit not 0: 0 when the date is not one.
std::pair<std::uint8_t, std::uint8_t> plain_iso_day(std::string_view date) {
  // The length is tested first, which keeps the fixed positions below in range. "1850-03-14" gives
  // {3, 14}; "1850-03-30" gives {0, 0} and goes to the full reading.
  if (date.size() != 10 || date[0] == '0' || date[4] != '-' || date[7] != '-' || !digits_at(date, 0, 4) ||
      !digits_at(date, 5, 2) || !digits_at(date, 8, 2))
    return {0, 0};
  const int month = number_at(date, 5, 2);
  const int day = number_at(date, 8, 2);
  if (month < 1 || month > 12 || day < 1 || day > 28) return {0, 0};
  return {static_cast<std::uint8_t>(month), static_cast<std::uint8_t>(day)};
}

}  // namespace

DateMonthReading map_date_month_reading(std::string_view date) {
  // Most vault dates are a plain year or a plain day: read at sight, as the
  // full reading would read them.
  if (plain_year(date)) return {};
  // Month 0 is the sign for no match, as a matched month is at least 1.
  if (const auto [month, day] = plain_iso_day(date); month != 0) {
    const DateMonthDay md{month, day};
    return {month, md, md};
  }
  return date_month_reading(date);
}

std::string label_with_date(std::string_view name, std::string_view date) {
  // A plain year or day is shown as it is written.
  const bool plain = plain_year(date) || plain_iso_day(date).first != 0;
  const std::string shown = plain ? std::string() : display_imprecise_date(date);
  const std::string_view text = plain ? date : std::string_view(shown);
  // A date without display text adds no empty brackets.
  if (text.empty()) return std::string(name);
  std::string out;
  out.reserve(name.size() + text.size() + 3);
  out += name;
  out += " (";
  out += text;
  out += ')';
  return out;
}

bool in_lineage(const MapSelection& selection, std::string_view id) {
  if (selection.lineage && !selection.lineage->empty() && selection.lineage->contains(std::string(id))) return true;
  return selection.lineage_root && *selection.lineage_root == id;
}

namespace {

// Keys met walking from `id` towards the root, the id itself included,
// stopping at 255.
std::uint32_t lineage_walk_count(const LineageMap& lineage, std::string_view id) {
  std::uint32_t count = 0;
  auto it = lineage.find(std::string(id));
  while (it != lineage.end()) {
    ++count;
    // Keeps the count within the uint8_t that lineage_depth returns, and ends the walk on a ring
    // of links.
    if (count >= 255) return 255;
    it = lineage.find(it->second);
  }
  return count;
}

}  // namespace

std::optional<std::uint8_t> lineage_depth(const LineageMap& lineage, std::string_view id) {
  if (lineage.empty() || !lineage.contains(std::string(id))) return std::nullopt;
  // The id is known to be a key, so the result is at least 1. With links c to b and b to root,
  // where root is no key, c has depth 2.
  return static_cast<std::uint8_t>(lineage_walk_count(lineage, id));
}

std::optional<std::uint8_t> lineage_branch(const std::unordered_map<std::string, std::uint8_t>& branches,
                                           const LineageMap& lineage, std::string_view id) {
  std::string current(id);
  for (std::uint32_t hops = 0;; ++hops) {
    // Looked up before each step up, so a person's own branch wins over an ancestor's.
    if (!branches.empty())
      if (auto b = branches.find(current); b != branches.end()) return b->second;
    if (lineage.empty()) return std::nullopt;
    auto up = lineage.find(current);
    if (up == lineage.end() || hops == 256) return std::nullopt;
    current = up->second;
  }
}

std::pair<std::int32_t, std::string> lineage_order_key(const MapSelection& selection, const LineageMap& lineage,
                                                       std::string_view id) {
  // Tested first, so the root gets 0 even when it is also a key of the lineage.
  if (selection.lineage_root && *selection.lineage_root == id) return {0, std::string(id)};
  if (lineage.empty() || !lineage.contains(std::string(id))) return {-1, std::string(id)};
  // Depth plus one, so a child of the root gets 2. The id as second part gives persons of equal
  // depth a fixed order.
  return {static_cast<std::int32_t>(lineage_walk_count(lineage, id)) + 1, std::string(id)};
}

bool occupancy_entry_order(const std::vector<PersonDraw>& draws, const OccupancyEntry& a, const OccupancyEntry& b) {
  const std::string& pa = draws[a.first].person_id;
  const std::string& pb = draws[b.first].person_id;
  if (pa != pb) return pa < pb;
  // Entries of the same person are told apart by event index, so the order does not depend on how
  // the cell was filled.
  return a.second < b.second;
}

std::int32_t month_number(std::int32_t year, std::uint8_t month) {
  constexpr std::int64_t lo = std::numeric_limits<std::int32_t>::min();
  constexpr std::int64_t hi = std::numeric_limits<std::int32_t>::max();
  // Multiplied in 64 bits so that the clamp sees the true product. Year 1850, month 3 gives 22200
  // + 2 = 22202. The month only adds, so the sum needs no lower check.
  std::int64_t product = static_cast<std::int64_t>(year) * 12;
  if (product < lo) product = lo;
  if (product > hi) product = hi;
  std::int64_t sum = product + (month == 0 ? 0 : month - 1);
  if (sum > hi) sum = hi;
  return static_cast<std::int32_t>(sum);
}

}  // namespace corvane::ui
