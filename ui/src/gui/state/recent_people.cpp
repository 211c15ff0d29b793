#include "gui/state/recent_people.hpp"

#include <algorithm>
#include <atomic>
#include <queue>

#include "gui/state/derived.hpp"
#include "gui/state/derived_order.hpp"
#include "model/records.hpp"

namespace corvane::ui {

namespace {

// A row with its modification time looked up once. The order is
// people_recency_order's, with the row's position breaking full ties.
struct RecencyKey {
  const PersonListRow* row = nullptr;
  std::uint32_t position = 0;
  bool has_time = false;
  FileTime time{};
};

bool recency_before(const RecencyKey& a, const RecencyKey& b) {
  if (a.has_time != b.has_time) return a.has_time;
  if (a.has_time && a.time != b.time) return a.time > b.time;
  if (a.row->sort_name != b.row->sort_name) return a.row->sort_name < b.row->sort_name;
  return a.position < b.position;
}

// The person's note time, null when the tree has none.
const FileTime* file_time_of(const FamilyTree& tree, const std::string& id) {
  const auto& times = tree.person_mtimes;
  if (times.empty()) return nullptr;
  auto found = times.find(id);
  return found != times.end() ? &found->second : nullptr;
}

RecencyKey recency_key_of(const PersonListRow* rows, std::uint32_t position, const FamilyTree& tree) {
  RecencyKey key{&rows[position], position, false, {}};
  if (const FileTime* time = file_time_of(tree, rows[position].id)) {
    key.has_time = true;
    key.time = *time;
  }
  return key;
}

std::atomic<std::uint64_t> recent_people_walk_count{0};

}  // namespace

std::uint64_t recent_people_walks() { return recent_people_walk_count.load(); }

namespace {

// most_recent_positions with row i's file time from `time_of(i)` (null
// when it has none).
template <class TimeOf>
std::vector<std::uint32_t> most_recent_positions_by(std::size_t n, const PersonListRow* const* rows,
                                                    std::size_t count, TimeOf&& time_of) {
  if (count == 0 || n == 0) return {};
  recent_people_walk_count.fetch_add(1, std::memory_order_relaxed);
  // The heap's top is the latest of the rows kept: the one a newer row evicts.
  std::priority_queue<RecencyKey, std::vector<RecencyKey>, decltype(&recency_before)> kept(&recency_before);
  for (std::size_t i = 0; i < n; ++i) {
    RecencyKey key{rows[i], static_cast<std::uint32_t>(i), false, {}};
    if (const FileTime* time = time_of(i)) {
      key.has_time = true;
      key.time = *time;
    }
    if (kept.size() < count) kept.push(key);
    else if (recency_before(key, kept.top())) {
      kept.pop();
      kept.push(key);
    }
  }
  std::vector<std::uint32_t> out(kept.size());
  for (std::size_t i = out.size(); i-- > 0; kept.pop()) out[i] = kept.top().position;
  return out;
}

// recent_people_rows with row i's file time from `time_of(i)`.
template <class TimeOf>
RecentPeopleRows recent_rows_by(std::span<const PersonListRow> rows, const FamilyTree& tree, std::size_t limit,
                                TimeOf&& time_of) {
  std::vector<const PersonListRow*> pointers(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) pointers[i] = &rows[i];
  RecentPeopleRows out;
  out.positions = most_recent_positions_by(pointers.size(), pointers.data(), limit, time_of);
  out.complete = out.positions.size() == rows.size();
  out.rows_data = rows.data();
  out.rows_size = rows.size();
  out.tree = &tree;
  return out;
}

}  // namespace

std::vector<std::uint32_t> most_recent_positions(std::size_t n, const PersonListRow* const* rows,
                                                 const FamilyTree& tree, std::size_t count) {
  return most_recent_positions_by(n, rows, count, [&](std::size_t i) { return file_time_of(tree, rows[i]->id); });
}

RecentPeopleRows recent_people_rows(std::span<const PersonListRow> rows, const FamilyTree& tree, std::size_t limit) {
  return recent_rows_by(rows, tree, limit, [&](std::size_t i) { return file_time_of(tree, rows[i].id); });
}

RecentPeopleRows recent_people_rows(std::span<const PersonListRow> rows, const FamilyTree& tree,
                                    const TreeIdOrder& order, std::span<const RowName> names, std::size_t limit) {
  const std::size_t n = rows.size();
  if (names.size() != n || order.persons.size() != n) return recent_people_rows(rows, tree, limit);
  // The times are looked up in id order, in which the persons' entries of
  // the times' map were made and lie in memory, each into its row's place.
  std::vector<const FileTime*> time_of_row(n, nullptr);
  if (!tree.person_mtimes.empty())
    for (std::size_t p = 0; p < n; ++p) {
      const std::uint32_t row = names[p].row;
      if (row >= n) return recent_people_rows(rows, tree, limit);
      time_of_row[row] = file_time_of(tree, order.persons[p]->first);
    }
  return recent_rows_by(rows, tree, limit, [&](std::size_t i) { return time_of_row[i]; });
}

std::optional<RecentPeopleRows> patch_recent_people_rows(const RecentPeopleRows& previous,
                                                         std::span<const PersonListRow> rows, const FamilyTree& tree,
                                                         std::span<const std::uint32_t> changed, std::size_t limit) {
  if (previous.rows_data != rows.data() || previous.rows_size != rows.size()) return std::nullopt;
  if (previous.positions.size() != std::min(limit, rows.size())) return std::nullopt;
  std::vector<std::uint32_t> moved(changed.begin(), changed.end());
  std::sort(moved.begin(), moved.end());
  moved.erase(std::unique(moved.begin(), moved.end()), moved.end());
  if (!moved.empty() && moved.back() >= rows.size()) return std::nullopt;
  const auto is_moved = [&](std::uint32_t p) { return std::binary_search(moved.begin(), moved.end(), p); };

  // The candidates that did not change keep their keys and their order.
  std::vector<RecencyKey> keys;
  keys.reserve(previous.positions.size() + moved.size());
  for (std::uint32_t p : previous.positions)
    if (!is_moved(p)) keys.push_back(recency_key_of(rows.data(), p, tree));
  const bool complete = previous.positions.size() == rows.size();
  // Every row never looked at comes after the last unchanged candidate: a
  // changed row that comes after it too is out of reach, and when the rows
  // before it are too few the list cannot be told without them.
  const std::optional<RecencyKey> last = keys.empty() || complete ? std::nullopt : std::optional(keys.back());
  if (!complete && !last) return std::nullopt;
  for (std::uint32_t p : moved) {
    const RecencyKey key = recency_key_of(rows.data(), p, tree);
    if (!last || recency_before(key, *last)) keys.push_back(key);
  }
  if (keys.size() < previous.positions.size()) return std::nullopt;
  std::sort(keys.begin(), keys.end(), recency_before);
  if (keys.size() > limit) keys.resize(limit);

  RecentPeopleRows out;
  out.positions.reserve(keys.size());
  for (const RecencyKey& key : keys) out.positions.push_back(key.position);
  out.complete = out.positions.size() == rows.size();
  out.rows_data = rows.data();
  out.rows_size = rows.size();
  out.tree = &tree;
  return out;
}

}  // namespace corvane::ui
