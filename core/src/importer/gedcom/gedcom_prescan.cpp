#include "importer/gedcom/gedcom_prescan.hpp"

#include <cstdint>
#include <unordered_map>
#include <unordered_set>

#include <fmt/format.h>

#include "importer/gedcom/gedcom_lines.hpp"
#include "note_stem.hpp"
#include "text.hpp"

namespace corvane {

std::string id_stem_key(std::string_view id) { return text::to_lower(note_stem_from_id(fmt::format("@{}@", id))); }

namespace {

// The distinct ids of level-0 lines in order of first appearance.
std::vector<std::string_view> level0_ids(std::string_view text) {
  std::vector<std::string_view> ids;
  std::unordered_set<std::string_view> seen;
  for_each_gedcom_line(text, [&](std::string_view line) {
    line = text::trim_start(line);
    if (!line.starts_with("0 @")) return;
    line.remove_prefix(3);
    std::string_view id = line.substr(0, line.find('@'));
    if (!id.empty() && seen.insert(id).second) ids.push_back(id);
  });
  return ids;
}

// Every "@old@" of the text as "@new@", in one pass: at each at sign the
// text up to the next at sign is looked up; a match is replaced together
// with both at signs.
std::string rewrite_ids(std::string_view text, const std::unordered_map<std::string_view, std::string_view>& map) {
  std::string out;
  out.reserve(text.size() + text.size() / 64);
  std::size_t pos = 0;
  while (true) {
    std::size_t open = text.find('@', pos);
    if (open == std::string_view::npos) break;
    std::size_t close = text.find('@', open + 1);
    if (close == std::string_view::npos) break;
    auto hit = map.find(text.substr(open + 1, close - open - 1));
    if (hit == map.end()) {
      out.append(text.substr(pos, close - pos));
      pos = close;  // the closing at sign may open the next id
      continue;
    }
    out.append(text.substr(pos, open + 1 - pos));
    out.append(hit->second);
    out.push_back('@');
    pos = close + 1;
  }
  out.append(text.substr(pos));
  return out;
}

}  // namespace

std::vector<std::string_view> level0_record_ids(std::string_view text, std::string_view tag) {
  std::vector<std::string_view> ids;
  auto delimiter = [](std::string_view& rest) {
    const std::size_t n = rest.find_first_not_of(' ');
    if (n == 0 || n == std::string_view::npos) return false;
    rest.remove_prefix(n);
    return true;
  };
  for_each_gedcom_line(text, [&](std::string_view line) {
    line = text::trim_start(line);
    if (!line.starts_with('0')) return;
    line.remove_prefix(1);
    if (!delimiter(line) || !line.starts_with('@')) return;
    const std::size_t close = line.find('@', 1);
    if (close == std::string_view::npos || close == 1) return;
    const std::string_view id = line.substr(1, close - 1);
    line.remove_prefix(close + 1);
    if (!delimiter(line) || !line.starts_with(tag)) return;
    line.remove_prefix(tag.size());
    if (!line.empty() && line.front() != ' ' && line != "\r") return;
    ids.push_back(id);
  });
  return ids;
}

IdRenaming rename_colliding_ids(std::string_view text) {
  IdRenaming result;
  const std::vector<std::string_view> ids = level0_ids(text);
  std::unordered_set<std::string> id_set;
  for (std::string_view id : ids) id_set.emplace(id);
  std::unordered_set<std::string> taken;
  // While the number at the end survives the stem rule, each number gives
  // a new key and fewer than this many tries find a free one. An id so long
  // that the rule cuts its end off would never find one: it gets its number
  // in front instead, which no cut reaches.
  const std::uint64_t tries = 2 * static_cast<std::uint64_t>(ids.size()) + 2;
  for (std::string_view id : ids) {
    if (taken.insert(id_stem_key(id)).second) continue;
    std::string replacement;
    std::string key;
    for (std::uint64_t n = 2;; ++n) {
      replacement = n < tries ? fmt::format("{}_{}", id, n) : fmt::format("{}_{}", n - tries + 2, id);
      if (id_set.contains(replacement)) continue;
      key = id_stem_key(replacement);
      if (!taken.contains(key)) break;
    }
    taken.insert(std::move(key));
    id_set.insert(replacement);
    result.renamed.emplace_back(std::string(id), std::move(replacement));
  }
  if (result.renamed.empty()) return result;
  std::unordered_map<std::string_view, std::string_view> map;
  for (const auto& [old_id, new_id] : result.renamed) map.emplace(old_id, new_id);
  result.text = rewrite_ids(text, map);
  return result;
}

}  // namespace corvane
