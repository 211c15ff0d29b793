#include "gui/state/recent_people.hpp"

#include <algorithm>
#include <queue>

#include "gui/state/derived.hpp"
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

}  // namespace

std::vector<std::uint32_t> most_recent_positions(std::size_t n, const PersonListRow* const* rows,
                                                 const FamilyTree& tree, std::size_t count) {
  if (count == 0 || n == 0) return {};
  const auto& times = tree.person_mtimes;
  // The heap's top is the latest of the rows kept: the one a newer row evicts.
  std::priority_queue<RecencyKey, std::vector<RecencyKey>, decltype(&recency_before)> kept(&recency_before);
  for (std::size_t i = 0; i < n; ++i) {
    RecencyKey key{rows[i], static_cast<std::uint32_t>(i), false, {}};
    if (!times.empty()) {
      if (auto found = times.find(rows[i]->id); found != times.end()) {
        key.has_time = true;
        key.time = found->second;
      }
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

RecentPeopleRows recent_people_rows(std::span<const PersonListRow> rows, const FamilyTree& tree, std::size_t limit) {
  std::vector<const PersonListRow*> pointers(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) pointers[i] = &rows[i];
  RecentPeopleRows out;
  out.positions = most_recent_positions(pointers.size(), pointers.data(), tree, limit);
  out.complete = out.positions.size() == rows.size();
  out.rows_data = rows.data();
  out.rows_size = rows.size();
  out.tree = &tree;
  return out;
}

}  // namespace corvane::ui
