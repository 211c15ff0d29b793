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

#include "notes/reader.hpp"
#include "text.hpp"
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

// A note as its reader finds it: the text before the block (a byte-order
// mark, the opening line), the block with its last line end, and the rest
// from the closing line on; `crlf` when the opening line ends in "\r\n".
struct LayoutFrame {
  std::string_view head;
  std::string_view front;
  std::string_view rest;
  bool crlf = false;
};

std::optional<LayoutFrame> layout_frame(std::string_view note) {
  const auto block = split_front_matter(note);
  if (!block) return std::nullopt;
  const auto begin = static_cast<std::size_t>(block->data() - note.data());
  std::size_t end = begin + block->size();
  while (end < note.size() && note[end] == '\r') ++end;
  if (end >= note.size() || note[end] != '\n') return std::nullopt;
  ++end;
  LayoutFrame frame{note.substr(0, begin), note.substr(begin, end - begin), note.substr(end)};
  frame.crlf = frame.head.ends_with("\r\n");
  return frame;
}

// `text` with each "\n" that has no "\r" before it made "\r\n".
std::string layout_crlf(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
    out += text[i];
  }
  return out;
}

std::size_t layout_indent(std::string_view line) {
  std::size_t i = 0;
  while (i < line.size() && line[i] == ' ') ++i;
  return i;
}

std::string_view layout_rtrim(std::string_view s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// A line that holds nothing but white space or a comment.
bool layout_is_aside(std::string_view line) {
  const std::size_t i = line.find_first_not_of(" \t\r");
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

// What a scalar reads as: a kind and a text that two spellings of one
// value share ("1.50" and "1.5", "~" and "null", "!!str 123" and '123').
// A scalar with a tag of its own keeps the tag and its text as spelt.
struct LayoutReading {
  std::string_view kind;
  std::string text;
  bool operator==(const LayoutReading&) const = default;
};

LayoutReading layout_reading(const yaml::Node& node) {
  constexpr std::string_view kCore = "tag:yaml.org,2002:";
  std::string_view tag = node.tag;
  const bool core_tag = tag.starts_with(kCore);
  if (core_tag) tag.remove_prefix(kCore.size());
  if (tag == "str" || tag == "!" || (tag.empty() && node.style != yaml::ScalarStyle::Plain))
    return {"text", std::string(node.text)};
  if (!tag.empty() && !core_tag) return {node.tag, std::string(node.text)};
  const std::string_view t = node.text;
  if ((tag.empty() || tag == "null") && yaml::is_null_word(t)) return {"null", {}};
  if (tag.empty() || tag == "bool")
    if (const auto b = yaml::parse_bool_word(t)) return {"bool", *b ? "true" : "false"};
  if (tag.empty() || tag == "int") {
    if (const auto i = yaml::parse_int(t)) return {"int", std::to_string(*i)};
    // Digits past 64 bits are kept as spelt: no two of them are one value.
    if (yaml::is_decimal_integer(t)) return {"int", std::string(t)};
  }
  if (tag.empty() || tag == "float")
    if (const auto f = yaml::parse_float(t)) return {"float", yaml::format_float64(*f)};
  if (!tag.empty()) return {node.tag, std::string(t)};
  if (yaml::plain_reads_as_non_text(t)) return {"plain", std::string(t)};
  return {"text", std::string(t)};
}

// How far an alias is followed in one comparison: the aliases of a note
// never need more, and a cycle of them ends here.
constexpr std::size_t kLayoutAliasDepth = 64;

// The two values read the same. With `follow_aliases` false an alias never
// counts as the same, so that a kept block never leans on an anchor
// elsewhere.
bool layout_same_value(const yaml::Node* a, const yaml::Node* b, bool follow_aliases = true, std::size_t jumps = 0) {
  if (!a || !b) return a == b;
  while (a->kind == yaml::Node::Kind::Alias || b->kind == yaml::Node::Kind::Alias) {
    if (!follow_aliases || ++jumps > kLayoutAliasDepth) return false;
    if (a->kind == yaml::Node::Kind::Alias) a = a->target;
    if (b->kind == yaml::Node::Kind::Alias) b = b->target;
    if (!a || !b) return false;
  }
  if (a->kind != b->kind) return false;
  switch (a->kind) {
    case yaml::Node::Kind::Scalar:
      return (a->text == b->text && a->tag == b->tag && a->style == b->style) || layout_reading(*a) == layout_reading(*b);
    case yaml::Node::Kind::Sequence:
      if (a->items.size() != b->items.size()) return false;
      for (std::size_t i = 0; i < a->items.size(); ++i)
        if (!layout_same_value(a->items[i], b->items[i], follow_aliases, jumps)) return false;
      return true;
    case yaml::Node::Kind::Mapping:
      if (a->entries.size() != b->entries.size()) return false;
      for (std::size_t i = 0; i < a->entries.size(); ++i)
        if (!layout_same_value(a->entries[i].first, b->entries[i].first, follow_aliases, jumps) ||
            !layout_same_value(a->entries[i].second, b->entries[i].second, follow_aliases, jumps))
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
    // The blank lines after a block scalar may be its text ("|+").
    const yaml::Node* value = out[i].value;
    const bool block_scalar = value && value->kind == yaml::Node::Kind::Scalar &&
                              (value->style == yaml::ScalarStyle::Literal || value->style == yaml::ScalarStyle::Folded);
    while (end > out[i].first + 1 && layout_is_aside(lines[end - 1]) && layout_indent(lines[end - 1]) <= depth &&
           !(block_scalar && layout_rtrim(lines[end - 1]).empty()))
      --end;
    out[i].last = end;
  }
  return out;
}

void layout_put(std::string& out, std::string_view line) {
  out += line;
  out += '\n';
}

// One line of a changed key as laid: a file's line lined up with the
// writer's (or a comment), a writer's line, or a file's line the writer
// has nothing for, which is left out unless `shown`. `run` numbers the
// stretches between two lined-up lines: a writer's line may stand in for
// a left-out file line of its own run only.
struct LayoutLaidLine {
  enum class From : std::uint8_t { File, Writer, Dropped };
  std::string_view text;
  From from = From::File;
  std::size_t run = 0;
  bool shown = true;
  bool taken = false;  // a left-out file line whose text a writer's line took
};

using LayoutLaidBlock = std::vector<LayoutLaidLine>;

std::string layout_joined(const LayoutLaidBlock& block) {
  std::string out;
  for (const LayoutLaidLine& line : block)
    if (line.shown) layout_put(out, line.text);
  return out;
}

// A changed key's lines: the writer's, with the file's lines where they
// say the same (their comments kept) and the file's comment lines where
// they stood among those. Lines are lined up as a longest common run.
LayoutLaidBlock layout_merged_lines(const LayoutLines& old_lines, const LayoutEntry& old_entry,
                                    const LayoutLines& new_lines, const LayoutEntry& new_entry) {
  using From = LayoutLaidLine::From;
  std::vector<std::size_t> content;  // old line numbers of the lines that are no aside
  for (std::size_t i = old_entry.first; i < old_entry.last; ++i)
    if (!layout_is_aside(old_lines[i])) content.push_back(i);
  const std::size_t n = content.size(), m = new_entry.last - new_entry.first;
  LayoutLaidBlock out;
  // A huge block is written as the writer has it rather than lined up.
  if (n * m > 4'000'000) {
    for (std::size_t j = new_entry.first; j < new_entry.last; ++j) out.push_back({new_lines[j], From::Writer});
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
      if (layout_is_aside(old_lines[next_old])) out.push_back({old_lines[next_old], From::File});
  };
  std::size_t i = 0, j = 0, stretch = 0;
  while (i < n || j < m) {
    if (i < n && j < m && cores[i] == new_at(j)) {
      asides_up_to(content[i]);
      out.push_back({old_lines[content[i]], From::File});
      next_old = content[i] + 1;
      ++i;
      ++j;
      ++stretch;
    } else if (i < n && (j == m || at(i + 1, j) >= at(i, j + 1))) {
      asides_up_to(content[i]);
      out.push_back({old_lines[content[i]], From::Dropped, stretch, false});
      next_old = content[i] + 1;
      ++i;
    } else {
      out.push_back({new_lines[new_entry.first + j], From::Writer, stretch});
      ++j;
    }
  }
  asides_up_to(old_entry.last);
  return out;
}

std::string layout_merged_block(const LayoutLines& old_lines, const LayoutEntry& old_entry, const LayoutLines& new_lines,
                                const LayoutEntry& new_entry) {
  return layout_joined(layout_merged_lines(old_lines, old_entry, new_lines, new_entry));
}

// `text` reads as a mapping of exactly the keys of `expected`, each with
// the same value.
// Keys whose lines another test found to read as the writer's value, with
// the lines to write for each (each ended by "\n").
using LayoutKept = std::unordered_map<std::string_view, std::string>;

bool layout_reads_as(std::string_view text, const std::vector<LayoutEntry>& expected, const LayoutKept& kept = {}) {
  auto doc = yaml::parse_document(text);
  if (!doc || !doc->root || doc->root->kind != yaml::Node::Kind::Mapping) return false;
  if (doc->root->entries.size() != expected.size()) return false;
  std::unordered_map<std::string_view, const yaml::Node*> values;
  for (const auto& [key, value] : doc->root->entries) {
    if (!key || key->kind != yaml::Node::Kind::Scalar || !values.emplace(key->text, value).second) return false;
  }
  for (const LayoutEntry& e : expected) {
    const auto found = values.find(e.key);
    if (found == values.end()) return false;
    if (!kept.contains(e.key) && !layout_same_value(found->second, e.value)) return false;
  }
  return true;
}

// A changed text whose old value was a block scalar ("|", ">"), written
// as one again: the file's key line up to its indicator, the file's
// indentation, and the chomping the new text needs (kept when it is the
// file's). Empty when the old value was no block scalar or the text does
// not fit one.
std::string layout_block_scalar(const LayoutLines& old_lines, const LayoutEntry& old_entry,
                                const LayoutEntry& new_entry) {
  const yaml::Node* old_value = old_entry.value;
  const yaml::Node* new_value = new_entry.value;
  if (!old_value || !new_value || old_value->kind != yaml::Node::Kind::Scalar ||
      new_value->kind != yaml::Node::Kind::Scalar)
    return {};
  if (old_value->style != yaml::ScalarStyle::Literal && old_value->style != yaml::ScalarStyle::Folded) return {};
  if (layout_reading(*new_value).kind != "text") return {};
  const std::string_view text = new_value->text;
  if (text.empty() || old_value->mark.line != old_entry.first) return {};
  for (const char c : text)
    if ((static_cast<unsigned char>(c) < 0x20 && c != '\n' && c != '\t') || c == '\x7f') return {};
  const std::string_view key_line = old_lines[old_entry.first];
  const std::size_t at = old_value->mark.column;
  if (at >= key_line.size() || (key_line[at] != '|' && key_line[at] != '>')) return {};
  std::size_t after = at + 1;
  std::size_t indent = 0;
  while (after < key_line.size() && (key_line[after] == '+' || key_line[after] == '-' ||
                                     (key_line[after] >= '1' && key_line[after] <= '9'))) {
    if (key_line[after] != '+' && key_line[after] != '-') indent = static_cast<std::size_t>(key_line[after] - '0');
    ++after;
  }
  const bool explicit_indent = indent != 0;
  if (!explicit_indent) {
    indent = 2;
    for (std::size_t j = old_entry.first + 1; j < old_entry.last; ++j)
      if (layout_rtrim(old_lines[j]).size() != 0) {
        indent = std::max<std::size_t>(1, layout_indent(old_lines[j]));
        break;
      }
  }
  std::size_t breaks = 0;
  while (breaks < text.size() && text[text.size() - 1 - breaks] == '\n') ++breaks;
  const std::string_view lines_text = text.substr(0, text.size() - breaks);
  std::vector<std::string_view> lines = layout_split_lines(lines_text);
  for (std::size_t k = 1; k < breaks; ++k) lines.emplace_back();
  const bool leading_space = !lines.empty() && lines.front().starts_with(' ');
  // A folded block folds its lines: only one line of text reads the same
  // in it.
  char style = key_line[at];
  if (style == '>' && (lines_text.find('\n') != std::string_view::npos || leading_space)) style = '|';
  const bool crlf = key_line.ends_with('\r');
  std::string out(key_line.substr(0, at));
  out += style;
  if (explicit_indent || leading_space) out += static_cast<char>('0' + std::min<std::size_t>(indent, 9));
  out += breaks == 0 ? "-" : breaks == 1 ? "" : "+";
  out += layout_rtrim(key_line.substr(after));
  out += crlf ? "\r\n" : "\n";
  const std::string pad(std::min<std::size_t>(indent, 9), ' ');
  for (const std::string_view line : lines) {
    if (!line.empty()) {
      out += pad;
      out += line;
    }
    out += crlf ? "\r\n" : "\n";
  }
  return out;
}

// The rendered block laid over the file's, or nothing when that fails;
// `inner` also lines up the lines inside changed keys.
std::optional<std::string> layout_front(const LayoutLines& old_lines, const std::vector<LayoutEntry>& old_entries,
                                        const LayoutLines& new_lines, const std::vector<LayoutEntry>& new_entries,
                                        bool inner, bool follow_aliases, const LayoutKept& kept) {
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
      if (const auto held = kept.find(old_entry.key); held != kept.end()) {
        out += held->second;
      } else if (layout_same_value(old_entry.value, new_entry.value, follow_aliases)) {
        for (std::size_t j = old_entry.first; j < old_entry.last; ++j) layout_put(out, old_lines[j]);
      } else {
        std::string block = layout_block_scalar(old_lines, old_entry, new_entry);
        if (!block.empty() && !layout_reads_as(block, {new_entry})) block.clear();
        if (block.empty() && inner) {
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
  if (!layout_reads_as(out, new_entries, kept)) return std::nullopt;
  return out;
}

// The writer's note with `block` in place of the lines of `n`, each line
// without a "\r" at its end.
std::string layout_candidate(const LayoutLines& new_lines, const LayoutEntry& n, const LayoutLines& block,
                             std::string_view new_rest) {
  std::string candidate = "---\n";
  const auto put = [&](std::string_view line) {
    if (line.ends_with('\r')) line.remove_suffix(1);
    layout_put(candidate, line);
  };
  for (std::size_t j = 0; j < new_lines.size(); ++j) {
    if (j == n.first)
      for (const std::string_view line : block) put(line);
    if (j >= n.first && j < n.last) continue;
    put(new_lines[j]);
  }
  candidate += new_rest;
  return candidate;
}

// The writer's note with the lines of every kept key in place of its own.
std::string layout_with_kept(const LayoutLines& new_lines, const std::vector<LayoutEntry>& new_entries,
                             const LayoutKept& kept, std::string_view new_rest) {
  std::string candidate = "---\n";
  const auto put = [&](std::string_view line) {
    if (line.ends_with('\r')) line.remove_suffix(1);
    layout_put(candidate, line);
  };
  std::size_t j = 0;
  for (const LayoutEntry& e : new_entries) {
    for (; j < e.first; ++j) put(new_lines[j]);
    const auto held = kept.find(e.key);
    if (held == kept.end()) continue;
    for (const std::string_view line : layout_split_lines(held->second)) put(line);
    j = e.last;
  }
  for (; j < new_lines.size(); ++j) put(new_lines[j]);
  candidate += new_rest;
  return candidate;
}

// The start of a line up to its value: the indent, the list marks and a
// plain key with its ": " ("  - page: "); the indent and the marks alone
// for a list item without a key ("  - "). Empty for a line of neither
// shape or without a value after it.
std::string_view layout_line_key(std::string_view line) {
  std::size_t i = layout_indent(line);
  bool item = false;
  while (i + 1 < line.size() && line[i] == '-' && line[i + 1] == ' ') {
    item = true;
    i += 2;
    while (i < line.size() && line[i] == ' ') ++i;
  }
  if (i >= line.size()) return {};
  const std::size_t colon = line.find(": ", i);
  const std::string_view key = colon == std::string_view::npos ? std::string_view() : line.substr(i, colon - i);
  const bool plain_key = !key.empty() && key.find_first_of("'\"#[]{},&*!|>") == std::string_view::npos;
  if (plain_key) return colon + 2 < line.size() ? line.substr(0, colon + 2) : std::string_view();
  return item ? line.substr(0, i) : std::string_view();
}

// The text of the one-line value after `key` (layout_line_key) in `line`,
// at its ends trimmed; nothing when it is no scalar on that line.
std::optional<std::string> layout_line_text(std::string_view line, std::string_view key) {
  std::string fragment = "x: ";
  fragment += layout_rtrim(line.substr(key.size()));
  auto doc = yaml::parse_document(fragment);
  if (!doc || !doc->root || doc->root->kind != yaml::Node::Kind::Mapping || doc->root->entries.size() != 1) return {};
  const yaml::Node* value = doc->root->entries[0].second;
  if (!value || value->kind != yaml::Node::Kind::Scalar) return {};
  return std::string(text::trim(value->text));
}

// The file's value and the writer's differ only where a reader may read
// them alike: texts alike but for white space at their ends, keys the
// file has beside the writer's, any alias. Values that differ otherwise
// are not read to find out.
bool layout_loosely_same(const yaml::Node* file, const yaml::Node* writer, std::size_t depth = 0) {
  if (!file || !writer) return file == writer;
  if (file->kind == yaml::Node::Kind::Alias || writer->kind == yaml::Node::Kind::Alias) return true;
  if (file->kind != writer->kind || depth > kLayoutAliasDepth) return false;
  switch (file->kind) {
    case yaml::Node::Kind::Scalar:
      return text::trim(file->text) == text::trim(writer->text);
    case yaml::Node::Kind::Sequence:
      if (file->items.size() != writer->items.size()) return false;
      for (std::size_t i = 0; i < file->items.size(); ++i)
        if (!layout_loosely_same(file->items[i], writer->items[i], depth + 1)) return false;
      return true;
    case yaml::Node::Kind::Mapping:
      for (const auto& [key, value] : writer->entries) {
        const auto same_key = std::find_if(file->entries.begin(), file->entries.end(), [&](const auto& entry) {
          return entry.first && key && entry.first->text == key->text;
        });
        if (same_key == file->entries.end() || !layout_loosely_same(same_key->second, value, depth + 1)) return false;
      }
      return true;
    case yaml::Node::Kind::Alias:
      return true;
  }
  return false;
}

// How many notes one write reads to find which of the file's lines read
// as the writer's: a note with many such lines keeps the rest as the
// writer has them.
constexpr std::size_t kLayoutReaderTries = 256;

// The keys whose file lines read as the writer's value although the two
// differ as YAML (a text the reader trims, a word it does not know, a
// block it reads as the writer's word), each with the lines to write:
// the file's own where the note with them in place of the writer's reads
// as the writer's note (`reads_as_written`); else, inside the key, each
// writer's line that stands in place of a file's line of the same key
// and indent gives way to that file line where the note then still reads
// as the writer's.
LayoutKept layout_kept_by_reader(const LayoutLines& old_lines, const std::vector<LayoutEntry>& old_entries,
                                 const LayoutLines& new_lines, const std::vector<LayoutEntry>& new_entries,
                                 std::string_view new_rest, const NoteReadsAs& reads_as_written) {
  LayoutKept kept;
  if (!reads_as_written) return kept;
  std::unordered_map<std::string_view, const LayoutEntry*> old_index;
  for (const LayoutEntry& e : old_entries) old_index.emplace(e.key, &e);
  std::size_t tries = 0;
  const auto reads = [&](const LayoutEntry& n, const LayoutLines& block) {
    if (++tries > kLayoutReaderTries) return false;
    return reads_as_written(layout_candidate(new_lines, n, block, new_rest));
  };
  for (const LayoutEntry& n : new_entries) {
    const auto found = old_index.find(n.key);
    if (found == old_index.end()) continue;
    const LayoutEntry& o = *found->second;
    if (layout_same_value(o.value, n.value)) continue;
    // A word at the top the reader may not know is read; deeper, only
    // values alike but for what a reader passes over.
    const bool scalar = o.value && n.value && o.value->kind == yaml::Node::Kind::Scalar &&
                        n.value->kind == yaml::Node::Kind::Scalar;
    const LayoutLines file_block(old_lines.begin() + static_cast<std::ptrdiff_t>(o.first),
                                 old_lines.begin() + static_cast<std::ptrdiff_t>(o.last));
    if ((scalar || layout_loosely_same(o.value, n.value)) && reads(n, file_block)) {
      std::string block;
      for (const std::string_view line : file_block) layout_put(block, line);
      kept.emplace(n.key, std::move(block));
      continue;
    }
    LayoutLaidBlock laid = layout_merged_lines(old_lines, o, new_lines, n);
    if (!layout_reads_as(layout_joined(laid), {n})) continue;
    using From = LayoutLaidLine::From;
    // In each run the writer's lines go first, so that a file line that
    // takes a writer's place or comes back stands after the lines that
    // were before it in the file (comments keep their places).
    for (std::size_t first = 0; first < laid.size();) {
      if (laid[first].from == From::File) {
        ++first;
        continue;
      }
      std::vector<std::size_t> slots;
      std::size_t end = first;
      for (; end < laid.size() && (laid[end].from == From::File || laid[end].run == laid[first].run); ++end)
        if (laid[end].from != From::File) slots.push_back(end);
      std::vector<LayoutLaidLine> ordered;
      for (const std::size_t k : slots)
        if (laid[k].from == From::Writer) ordered.push_back(laid[k]);
      for (const std::size_t k : slots)
        if (laid[k].from == From::Dropped) ordered.push_back(laid[k]);
      for (std::size_t k = 0; k < slots.size(); ++k) laid[slots[k]] = ordered[k];
      first = end;
    }
    const auto reads_laid = [&] {
      LayoutLines block;
      for (const LayoutLaidLine& l : laid)
        if (l.shown) block.push_back(l.text);
      return reads(n, block);
    };
    bool any = false;
    // A writer's line gives way to a left-out file line of the same key
    // and text but for what the reader passes over: one of its own run
    // takes its place; one of another run (the writer puts keys in an
    // order of its own) comes back where the file had it.
    for (const bool same_run : {true, false}) {
      for (LayoutLaidLine& line : laid) {
        if (line.from != From::Writer || !line.shown || line.taken) continue;
        const std::string_view key = layout_line_key(line.text);
        if (key.empty()) continue;
        const std::optional<std::string> writers = layout_line_text(line.text, key);
        if (!writers) continue;
        for (LayoutLaidLine& dropped : laid) {
          if (dropped.from != From::Dropped || dropped.shown || dropped.taken || (dropped.run == line.run) != same_run ||
              layout_line_key(dropped.text) != key || layout_line_text(dropped.text, key) != writers)
            continue;
          const std::string_view writer_text = line.text;
          if (same_run) {
            line.text = dropped.text;
          } else {
            line.shown = false;
            dropped.shown = true;
          }
          if (reads_laid()) {
            dropped.taken = same_run;
            line.taken = true;
            any = true;
            break;
          }
          line.text = writer_text;
          line.shown = true;
          dropped.shown = false;
        }
      }
    }
    // A file line the writer has nothing for comes back where it reads so
    // (a word the reader does not know and leaves out).
    for (LayoutLaidLine& dropped : laid) {
      if (dropped.from != From::Dropped || dropped.shown || dropped.taken) continue;
      const std::string_view key = layout_line_key(dropped.text);
      // A key the writer wrote in that stretch is the writer's own change.
      if (key.empty() || std::any_of(laid.begin(), laid.end(), [&](const LayoutLaidLine& l) {
            return l.from == From::Writer && l.run == dropped.run && layout_line_key(l.text) == key;
          }))
        continue;
      dropped.shown = true;
      if (reads_laid())
        any = true;
      else
        dropped.shown = false;
    }
    if (any) kept.emplace(n.key, layout_joined(laid));
  }
  return kept;
}

}  // namespace

std::string note_over_disk_layout(std::string_view on_disk, std::string_view rendered,
                                  const NoteReadsAs& reads_as_written) {
  const auto old_frame = layout_frame(on_disk);
  const auto new_frame = layout_frame(rendered);
  if (!old_frame || !new_frame) return std::string(rendered);
  const bool crlf = old_frame->crlf;
  // The body the reader finds is the record's: when the writer's reads the
  // same, the file's bytes stay, its closing line and line ends with them.
  std::string tail;
  if (note_body_after_front_matter(on_disk) == note_body_after_front_matter(rendered)) {
    tail = old_frame->rest;
  } else {
    const std::size_t closing_end = old_frame->rest.find('\n');
    const std::size_t new_body = new_frame->rest.find('\n');
    if (new_body == std::string_view::npos) return std::string(rendered);
    if (closing_end == std::string_view::npos) {
      tail = old_frame->rest;
      tail += crlf ? "\r\n" : "\n";
    } else {
      tail = old_frame->rest.substr(0, closing_end + 1);
    }
    const std::string_view body = new_frame->rest.substr(new_body + 1);
    tail += crlf ? layout_crlf(body) : std::string(body);
  }
  std::string out(old_frame->head);
  const std::string new_front = crlf ? layout_crlf(new_frame->front) : std::string(new_frame->front);
  const auto laid = [&]() -> std::optional<std::string> {
    auto old_doc = yaml::parse_document(old_frame->front);
    auto new_doc = yaml::parse_document(new_front);
    if (!old_doc || !new_doc) return std::nullopt;
    const LayoutLines old_lines = layout_split_lines(old_frame->front);
    const LayoutLines new_lines = layout_split_lines(new_front);
    const auto old_entries = layout_entries(*old_doc, old_lines);
    const auto new_entries = layout_entries(*new_doc, new_lines);
    if (!old_entries || !new_entries) return std::nullopt;
    const LayoutKept kept =
        layout_kept_by_reader(old_lines, *old_entries, new_lines, *new_entries, new_frame->rest, reads_as_written);
    const auto front_with = [&](const LayoutKept& held) -> std::optional<std::string> {
      for (const bool follow_aliases : {true, false})
        for (const bool inner : {true, false})
          if (auto front = layout_front(old_lines, *old_entries, new_lines, *new_entries, inner, follow_aliases, held))
            return front;
      return std::nullopt;
    };
    // Each kept key was tried alone in the writer's note: with all of them
    // in it, it must still read as the writer's, or none is kept.
    if (!kept.empty() && reads_as_written(layout_with_kept(new_lines, *new_entries, kept, new_frame->rest)))
      if (auto front = front_with(kept)) return front;
    return front_with({});
  }();
  out += laid ? *laid : new_front;
  out += tail;
  return out;
}

}  // namespace corvane
