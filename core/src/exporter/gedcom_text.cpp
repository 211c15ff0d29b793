#include "exporter/gedcom_text.hpp"

#include <algorithm>
#include <charconv>
#include <vector>

#include <fmt/format.h>

#include "text.hpp"
#include "yaml/yaml.hpp"

namespace corvane {

namespace {

bool is_line_break(char c) { return c == '\r' || c == '\n'; }
// The single-line form of one byte: CR and LF as a space.
char single_line_byte(char c) { return is_line_break(c) ? ' ' : c; }

// Appends "<level> <tag>", then " <value>" when `with_value`, then LF, with
// every CR and LF of the value as a space. A large tree has a few million
// lines: one size check and plain copies, no format parsing.
void append_line(std::string& out, int level, std::string_view tag, std::string_view value, bool with_value) {
  char digits[12];
  const auto digit_count = static_cast<std::size_t>(std::to_chars(digits, digits + sizeof digits, level).ptr - digits);
  const std::size_t start = out.size();
  const std::size_t end = start + digit_count + 1 + tag.size() + (with_value ? 1 + value.size() : 0) + 1;
  out.resize_and_overwrite(end, [&](char* buffer, std::size_t) {
    char* p = std::copy_n(digits, digit_count, buffer + start);
    *p++ = ' ';
    p = std::copy(tag.begin(), tag.end(), p);
    if (with_value) {
      *p++ = ' ';
      p = std::transform(value.begin(), value.end(), p, single_line_byte);
    }
    *p = '\n';
    return end;
  });
}

// The first CR or LF from `pos` on, or npos.
std::size_t line_break_at(std::string_view text, std::size_t pos) {
  auto found = std::find_if(text.begin() + static_cast<std::ptrdiff_t>(pos), text.end(), is_line_break);
  return found == text.end() ? std::string_view::npos : static_cast<std::size_t>(found - text.begin());
}

}  // namespace

std::string gedcom_single_line(std::string_view value) {
  std::string out(value.size(), ' ');
  std::transform(value.begin(), value.end(), out.begin(), single_line_byte);
  return out;
}

void write_gedcom_value_line(std::string& out, int level, std::string_view tag, std::string_view value) {
  append_line(out, level, tag, value, true);
}

void write_gedcom_line(std::string& out, int level, std::string_view tag, std::string_view value) {
  append_line(out, level, tag, value, !value.empty());
}

namespace {

bool is_continuation_byte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// 255 bytes less the level's digits, two spaces and a four-letter tag.
std::size_t chunk_limit(int level) {
  if (level < 10) return 248;
  if (level < 100) return 247;
  return 246;
}

std::size_t previous_boundary(std::string_view s, std::size_t pos) {
  while (pos > 0) {
    --pos;
    if (!is_continuation_byte(s[pos])) break;
  }
  return pos;
}

// Where the next chunk of `rest` (longer than `limit`) ends.
std::size_t cut_point(std::string_view rest, std::size_t limit) {
  std::size_t first = limit;
  while (first > 0 && is_continuation_byte(rest[first])) --first;
  if (first == 0) return limit;  // not UTF-8 at all: cut by bytes
  std::size_t cut = first;
  while (cut > 1 && (rest[cut - 1] == ' ' || rest[cut] == ' ')) cut = previous_boundary(rest, cut);
  return cut <= 1 ? first : cut;
}

void write_folded_line(std::string& out, int level, std::string_view tag, int conc_level, std::string_view line) {
  std::size_t limit = chunk_limit(level);
  while (line.size() > limit) {
    std::size_t cut = cut_point(line, limit);
    write_gedcom_value_line(out, level, tag, line.substr(0, cut));
    line.remove_prefix(cut);
    level = conc_level;
    tag = "CONC";
    limit = chunk_limit(level);
  }
  // An empty line of text keeps the space after the tag.
  write_gedcom_value_line(out, level, tag, line);
}

}  // namespace

void write_folded_text(std::string& out, int level, std::string_view tag, std::string_view text) {
  bool first = true;
  std::size_t pos = 0;
  while (true) {
    const std::size_t end = line_break_at(text, pos);
    std::string_view line = text.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
    if (first)
      write_folded_line(out, level, tag, level + 1, line);
    else
      write_folded_line(out, level + 1, "CONT", level + 1, line);
    first = false;
    if (end == std::string_view::npos) break;
    // CR LF is one line break.
    pos = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
  }
}

bool is_gedcom_custom_tag(std::string_view key) {
  if (key.empty()) return false;
  std::size_t pos = 0;
  while (pos < key.size()) {
    char32_t c = text::next_char(key, pos);
    if (c == U'@' || c < 0x20 || (c >= 0x7F && c <= 0x9F) || text::is_white_space(c)) return false;
  }
  return true;
}

namespace {

// The number text as the note files print it.
std::string number_text(const YamlValue& value) {
  if (const auto* i = value.as_int()) return fmt::format("{}", *i);
  if (const auto* f = value.as_float()) return yaml::format_float64(*f);
  return {};
}

}  // namespace

void write_gedcom_custom_field(std::string& out, std::string_view key, const YamlValue& value, int level) {
  if (level > kMaxGedcomLevel || !is_gedcom_custom_tag(key)) return;
  if (value.tag) {
    write_gedcom_line(out, level, key);
    return;
  }
  switch (value.kind()) {
    case YamlValue::Kind::Null: write_gedcom_line(out, level, key); return;
    case YamlValue::Kind::Bool: write_gedcom_line(out, level, key, *value.as_bool() ? "true" : "false"); return;
    case YamlValue::Kind::Int:
    case YamlValue::Kind::Float: write_gedcom_line(out, level, key, number_text(value)); return;
    case YamlValue::Kind::String: {
      // A text of several lines (a kept note) goes out with its CONT lines.
      const std::string& text = *value.as_string();
      if (text.find_first_of("\r\n") != std::string::npos || text.size() > chunk_limit(level))
        write_folded_text(out, level, key, text);
      else
        write_gedcom_line(out, level, key, text);
      return;
    }
    case YamlValue::Kind::Sequence:
      for (const auto& item : *value.as_sequence()) write_gedcom_custom_field(out, key, item, level);
      return;
    case YamlValue::Kind::Mapping: {
      const auto& entries = *value.as_mapping();
      // The "value" entry is looked at through its tag, if it has one.
      const YamlValue* own = value.find("value");
      const std::string* own_text = own ? own->as_string() : nullptr;
      write_gedcom_line(out, level, key, own_text ? std::string_view(*own_text) : std::string_view());
      std::vector<const std::pair<std::string, YamlValue>*> others;
      for (const auto& entry : entries)
        if (entry.first != "value") others.push_back(&entry);
      std::stable_sort(others.begin(), others.end(), [](const auto* a, const auto* b) { return a->first < b->first; });
      for (const auto* entry : others) write_gedcom_custom_field(out, entry->first, entry->second, level + 1);
      return;
    }
  }
}

bool is_gedcom_structure_key(std::string_view key) {
  if (key.starts_with('_')) return is_gedcom_custom_tag(key);
  if (key.empty() || key.size() > 31 || key[0] < 'A' || key[0] > 'Z') return false;
  return std::all_of(key.begin(), key.end(), [](char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); });
}

void write_gedcom_structures(std::string& out, const CustomFields& fields, int level) {
  for (const auto& [key, value] : fields)
    if (is_gedcom_structure_key(key)) write_gedcom_custom_field(out, key, value, level);
}

std::string format_union_id(std::uint64_t number) { return fmt::format("U{}", number); }

}  // namespace corvane
