#include "notes/kept_layout.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "yaml/yaml.hpp"

namespace corvane {

namespace {

using LayoutLines = std::vector<std::string_view>;

// The lines of `text` without their "\n"; a last line without one counts.
LayoutLines layout_split_lines(std::string_view text) {
  LayoutLines out;
  std::size_t from = 0;
  while (from < text.size()) {
    const std::size_t nl = text.find('\n', from);
    if (nl == std::string_view::npos) {
      out.push_back(text.substr(from));
      break;
    }
    out.push_back(text.substr(from, nl - from));
    from = nl + 1;
  }
  return out;
}

// A note's block between its "---" lines ("\n"-ended lines) and the rest
// from the closing line on. Only the plain frame the writers make: a note
// with anything before its opening line is left to the writer alone.
struct LayoutFrame {
  std::string_view front;
  std::string_view rest;
};

std::optional<LayoutFrame> layout_frame(std::string_view note) {
  if (!note.starts_with("---\n")) return std::nullopt;
  const std::string_view after = note.substr(4);
  std::size_t at = 0;
  while (at <= after.size()) {
    if (after.substr(at).starts_with("---") && (at + 3 == after.size() || after[at + 3] == '\n'))
      return LayoutFrame{after.substr(0, at), after.substr(at)};
    const std::size_t nl = after.find('\n', at);
    if (nl == std::string_view::npos) break;
    at = nl + 1;
  }
  return std::nullopt;
}

std::size_t layout_indent(std::string_view line) {
  std::size_t i = 0;
  while (i < line.size() && line[i] == ' ') ++i;
  return i;
}

std::string_view layout_rtrim(std::string_view s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// A line that holds nothing but white space or a comment.
bool layout_is_aside(std::string_view line) {
  const std::size_t i = line.find_first_not_of(" \t");
  return i == std::string_view::npos || line[i] == '#';
}

// The line without a comment at its end. Quoted scalars are passed over
// where one may begin; a line that leaves a quote open is taken whole. A
// wrong guess here only costs the comment: what is written is checked to
// read as the writer's text.
std::string_view layout_core(std::string_view line) {
  std::size_t i = 0;
  bool value_start = true;
  while (i < line.size()) {
    const char c = line[i];
    if (c == ' ' || c == '\t') {
      ++i;
      continue;
    }
    if (value_start && (c == '\'' || c == '"')) {
      std::size_t j = i + 1;
      while (true) {
        if (j >= line.size()) return layout_rtrim(line);
        if (c == '\'' && line[j] == '\'') {
          if (j + 1 < line.size() && line[j + 1] == '\'') {
            j += 2;
            continue;
          }
          break;
        }
        if (c == '"' && line[j] == '\\') {
          j += 2;
          continue;
        }
        if (c == '"' && line[j] == '"') break;
        ++j;
      }
      i = j + 1;
      value_start = false;
      continue;
    }
    if (c == '#' && (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t')) return layout_rtrim(line.substr(0, i));
    const bool indicator = (c == '-' || c == ':' || c == '?') && (i + 1 == line.size() || line[i + 1] == ' ');
    value_start = indicator || c == '[' || c == '{' || c == ',';
    ++i;
  }
  return layout_rtrim(line);
}

// How a scalar reads: its tag when it has one, else a text or the value a
// plain word stands for (null, boolean, number).
std::string_view layout_scalar_class(const yaml::Node& node) {
  if (!node.tag.empty()) return node.tag;
  if (node.style == yaml::ScalarStyle::Plain && yaml::plain_reads_as_non_text(node.text)) return "plain";
  return "text";
}

// The two values read the same. An alias never counts as the same: a kept
// block then never leans on an anchor elsewhere.
bool layout_same_value(const yaml::Node* a, const yaml::Node* b) {
  if (!a || !b) return a == b;
  if (a->kind != b->kind) return false;
  switch (a->kind) {
    case yaml::Node::Kind::Scalar:
      return a->text == b->text && layout_scalar_class(*a) == layout_scalar_class(*b);
    case yaml::Node::Kind::Sequence:
      if (a->items.size() != b->items.size()) return false;
      for (std::size_t i = 0; i < a->items.size(); ++i)
        if (!layout_same_value(a->items[i], b->items[i])) return false;
      return true;
    case yaml::Node::Kind::Mapping:
      if (a->entries.size() != b->entries.size()) return false;
      for (std::size_t i = 0; i < a->entries.size(); ++i)
        if (!layout_same_value(a->entries[i].first, b->entries[i].first) ||
            !layout_same_value(a->entries[i].second, b->entries[i].second))
          return false;
      return true;
    case yaml::Node::Kind::Alias:
      return false;
  }
  return false;
}

// One top-level key of a block: its value and its lines [first, last).
// The white and comment lines at its end that are no deeper than the next
// key stand before that key instead.
struct LayoutEntry {
  std::string_view key;
  const yaml::Node* value = nullptr;
  std::size_t first = 0;
  std::size_t last = 0;
};

std::optional<std::vector<LayoutEntry>> layout_entries(const yaml::Document& doc, const LayoutLines& lines) {
  const yaml::Node* root = doc.root;
  if (!root || root->kind != yaml::Node::Kind::Mapping || root->entries.empty()) return std::nullopt;
  std::vector<LayoutEntry> out;
  std::unordered_set<std::string_view> seen;
  for (const auto& [key, value] : root->entries) {
    if (!key || key->kind != yaml::Node::Kind::Scalar || !seen.insert(key->text).second) return std::nullopt;
    if (key->mark.line >= lines.size() || (!out.empty() && key->mark.line <= out.back().first)) return std::nullopt;
    out.push_back(LayoutEntry{key->text, value, key->mark.line, 0});
  }
  for (std::size_t i = 0; i < out.size(); ++i) {
    std::size_t end = i + 1 < out.size() ? out[i + 1].first : lines.size();
    const std::size_t depth = layout_indent(lines[i + 1 < out.size() ? out[i + 1].first : out[i].first]);
    while (end > out[i].first + 1 && layout_is_aside(lines[end - 1]) && layout_indent(lines[end - 1]) <= depth) --end;
    out[i].last = end;
  }
  return out;
}

void layout_put(std::string& out, std::string_view line) {
  out += line;
  out += '\n';
}

// A changed key's lines: the writer's, with the file's lines where they
// say the same (their comments kept) and the file's comment lines where
// they stood among those. Lines are lined up as a longest common run.
std::string layout_merged_block(const LayoutLines& old_lines, const LayoutEntry& old_entry, const LayoutLines& new_lines,
                                const LayoutEntry& new_entry) {
  std::vector<std::size_t> content;  // old line numbers of the lines that are no aside
  for (std::size_t i = old_entry.first; i < old_entry.last; ++i)
    if (!layout_is_aside(old_lines[i])) content.push_back(i);
  const std::size_t n = content.size(), m = new_entry.last - new_entry.first;
  std::string out;
  // A huge block is written as the writer has it rather than lined up.
  if (n * m > 4'000'000) {
    for (std::size_t j = new_entry.first; j < new_entry.last; ++j) layout_put(out, new_lines[j]);
    return out;
  }
  std::vector<std::string_view> cores(n);
  for (std::size_t i = 0; i < n; ++i) cores[i] = layout_core(old_lines[content[i]]);
  const auto new_at = [&](std::size_t j) { return layout_rtrim(new_lines[new_entry.first + j]); };
  // Longest common run of the rest of each side.
  std::vector<std::uint32_t> run((n + 1) * (m + 1), 0);
  const auto at = [&](std::size_t i, std::size_t j) -> std::uint32_t& { return run[i * (m + 1) + j]; };
  for (std::size_t i = n; i-- > 0;)
    for (std::size_t j = m; j-- > 0;)
      at(i, j) = cores[i] == new_at(j) ? at(i + 1, j + 1) + 1 : std::max(at(i + 1, j), at(i, j + 1));
  std::size_t next_old = old_entry.first;  // the first old line not yet passed
  const auto asides_up_to = [&](std::size_t line) {
    for (; next_old < line; ++next_old)
      if (layout_is_aside(old_lines[next_old])) layout_put(out, old_lines[next_old]);
  };
  std::size_t i = 0, j = 0;
  while (i < n || j < m) {
    if (i < n && j < m && cores[i] == new_at(j)) {
      asides_up_to(content[i]);
      layout_put(out, old_lines[content[i]]);
      next_old = content[i] + 1;
      ++i;
      ++j;
    } else if (i < n && (j == m || at(i + 1, j) >= at(i, j + 1))) {
      asides_up_to(content[i]);
      next_old = content[i] + 1;
      ++i;
    } else {
      layout_put(out, new_lines[new_entry.first + j]);
      ++j;
    }
  }
  asides_up_to(old_entry.last);
  return out;
}

// `text` reads as a mapping of exactly the keys of `expected`, each with
// the same value.
bool layout_reads_as(std::string_view text, const std::vector<LayoutEntry>& expected) {
  auto doc = yaml::parse_document(text);
  if (!doc || !doc->root || doc->root->kind != yaml::Node::Kind::Mapping) return false;
  if (doc->root->entries.size() != expected.size()) return false;
  std::unordered_map<std::string_view, const yaml::Node*> values;
  for (const auto& [key, value] : doc->root->entries) {
    if (!key || key->kind != yaml::Node::Kind::Scalar || !values.emplace(key->text, value).second) return false;
  }
  for (const LayoutEntry& e : expected) {
    const auto found = values.find(e.key);
    if (found == values.end() || !layout_same_value(found->second, e.value)) return false;
  }
  return true;
}

// The rendered block laid over the file's, or nothing when that fails;
// `inner` also lines up the lines inside changed keys.
std::optional<std::string> layout_front(const LayoutLines& old_lines, const std::vector<LayoutEntry>& old_entries,
                                        const LayoutLines& new_lines, const std::vector<LayoutEntry>& new_entries,
                                        bool inner) {
  std::unordered_map<std::string_view, std::size_t> new_index;
  for (std::size_t k = 0; k < new_entries.size(); ++k) new_index.emplace(new_entries[k].key, k);
  std::unordered_set<std::string_view> in_old;
  for (const LayoutEntry& e : old_entries) in_old.insert(e.key);
  // Each key the file lacks goes after the nearest key before it in the
  // writer's order that the file has; with none, before the file's keys.
  std::unordered_map<std::string_view, std::vector<std::size_t>> added_after;
  std::vector<std::size_t> added_first;
  std::string_view anchor;
  for (std::size_t k = 0; k < new_entries.size(); ++k) {
    if (in_old.contains(new_entries[k].key)) {
      anchor = new_entries[k].key;
      continue;
    }
    (anchor.empty() ? added_first : added_after[anchor]).push_back(k);
  }
  const auto put_new = [&](std::string& out, const LayoutEntry& e) {
    for (std::size_t j = e.first; j < e.last; ++j) layout_put(out, new_lines[j]);
  };
  std::string out;
  for (std::size_t j = 0; j < old_entries.front().first; ++j) layout_put(out, old_lines[j]);
  for (const std::size_t k : added_first) put_new(out, new_entries[k]);
  for (std::size_t o = 0; o < old_entries.size(); ++o) {
    const LayoutEntry& old_entry = old_entries[o];
    if (o > 0)
      for (std::size_t j = old_entries[o - 1].last; j < old_entry.first; ++j) layout_put(out, old_lines[j]);
    if (const auto found = new_index.find(old_entry.key); found != new_index.end()) {
      const LayoutEntry& new_entry = new_entries[found->second];
      if (layout_same_value(old_entry.value, new_entry.value)) {
        for (std::size_t j = old_entry.first; j < old_entry.last; ++j) layout_put(out, old_lines[j]);
      } else {
        std::string block;
        if (inner) {
          block = layout_merged_block(old_lines, old_entry, new_lines, new_entry);
          if (!layout_reads_as(block, {new_entry})) block.clear();
        }
        if (block.empty()) put_new(block, new_entry);
        out += block;
      }
    }
    if (const auto added = added_after.find(old_entry.key); added != added_after.end())
      for (const std::size_t k : added->second) put_new(out, new_entries[k]);
  }
  for (std::size_t j = old_entries.back().last; j < old_lines.size(); ++j) layout_put(out, old_lines[j]);
  if (!layout_reads_as(out, new_entries)) return std::nullopt;
  return out;
}

}  // namespace

std::string note_over_disk_layout(std::string_view on_disk, std::string_view rendered) {
  const std::string fallback(rendered);
  if (on_disk.find('\r') != std::string_view::npos) return fallback;
  const auto old_frame = layout_frame(on_disk);
  const auto new_frame = layout_frame(rendered);
  if (!old_frame || !new_frame || old_frame->front.empty() || new_frame->front.empty()) return fallback;
  auto old_doc = yaml::parse_document(old_frame->front);
  auto new_doc = yaml::parse_document(new_frame->front);
  if (!old_doc || !new_doc) return fallback;
  const LayoutLines old_lines = layout_split_lines(old_frame->front);
  const LayoutLines new_lines = layout_split_lines(new_frame->front);
  const auto old_entries = layout_entries(*old_doc, old_lines);
  const auto new_entries = layout_entries(*new_doc, new_lines);
  if (!old_entries || !new_entries) return fallback;
  for (const bool inner : {true, false}) {
    if (auto front = layout_front(old_lines, *old_entries, new_lines, *new_entries, inner)) {
      std::string out = "---\n";
      out += *front;
      out += new_frame->rest;
      return out;
    }
  }
  return fallback;
}

}  // namespace corvane
