#include "places/place_note_edits.hpp"

#include <vector>

#include "notes/reader.hpp"
#include "text.hpp"
#include "yaml/fm_read.hpp"
#include "yaml/yaml.hpp"

namespace corvane::place_note {

namespace {

// One line of the front-matter block and the line break that ended it
// ("" for the block's last line).
struct Line {
  std::string_view text;
  std::string_view eol;
};

// A top-level key and the lines its entry spans, [first, end).
struct Entry {
  std::string_view key;
  std::size_t first = 0;
  std::size_t end = 0;
};

// A key to set to the given YAML lines, or to remove (nothing).
struct KeyEdit {
  std::string_view key;
  std::optional<std::string> lines;
};

std::vector<Line> block_lines(std::string_view block) {
  std::vector<Line> lines;
  std::size_t pos = 0;
  while (pos < block.size()) {
    std::size_t nl = block.find('\n', pos);
    if (nl == std::string_view::npos) {
      lines.push_back({block.substr(pos), {}});
      break;
    }
    std::size_t text_end = nl > pos && block[nl - 1] == '\r' ? nl - 1 : nl;
    lines.push_back({block.substr(pos, text_end - pos), block.substr(text_end, nl + 1 - text_end)});
    pos = nl + 1;
  }
  return lines;
}

// A blank line, or a comment at the left margin (an indented one may be
// the text of a block scalar).
bool is_blank_or_comment(std::string_view line) { return text::is_blank(line) || line.starts_with('#'); }

// The block's top-level entries. Each runs from its key's line to the next
// key's line, without the blank and comment lines just before that (they
// belong to what follows).
// Line breaks the YAML reader counts as such but the line split here does
// not (a lone carriage return, NEL, LS, PS): with them, the reader's line
// numbers would point at other lines.
bool has_other_line_breaks(std::string_view block) {
  for (std::size_t cr = block.find('\r'); cr != std::string_view::npos; cr = block.find('\r', cr + 1))
    if (cr + 1 == block.size() || block[cr + 1] != '\n') return true;
  return block.find("\xC2\x85") != std::string_view::npos || block.find("\xE2\x80\xA8") != std::string_view::npos ||
         block.find("\xE2\x80\xA9") != std::string_view::npos;
}

Result<std::vector<Entry>> top_level_entries(std::string_view block, const std::vector<Line>& lines) {
  if (has_other_line_breaks(block)) return fail("the front matter has line breaks other than line feeds");
  auto document = yaml::parse_document(block);
  if (!document) return fail("the front matter does not read: " + document.error().display());
  std::vector<Entry> entries;
  const yaml::Node* root = document->root;
  if (!root || (root->kind == yaml::Node::Kind::Scalar && yaml::is_null_word(root->text) && root->tag.empty()))
    return entries;
  if (root->kind != yaml::Node::Kind::Mapping) return fail("the front matter is not a mapping");
  for (const auto& [key, value] : root->entries) {
    if (key->mark.column != 0 || key->kind != yaml::Node::Kind::Scalar || key->mark.line >= lines.size() ||
        lines[key->mark.line].text.empty())
      return fail("the front matter is not a mapping of one key per line");
    if (!entries.empty() && entries.back().first >= key->mark.line)
      return fail("the front matter is not a mapping of one key per line");
    entries.push_back({key->text, key->mark.line, 0});
  }
  for (std::size_t i = 0; i < entries.size(); ++i) {
    std::size_t end = i + 1 < entries.size() ? entries[i + 1].first : lines.size();
    while (end > entries[i].first + 1 && is_blank_or_comment(lines[end - 1].text)) --end;
    entries[i].end = end;
  }
  return entries;
}

Result<std::string> apply_edits(std::string_view note, const std::vector<KeyEdit>& edits) {
  auto found = split_front_matter(note);
  if (!found) return fail("the note has no front matter");
  std::string_view block = *found;
  std::vector<Line> lines = block_lines(block);
  auto entries = top_level_entries(block, lines);
  if (!entries) return std::unexpected(entries.error());
  std::string_view default_eol = block.find("\r\n") != std::string_view::npos ? "\r\n" : "\n";

  // What takes each line's place: nothing (kept), a removal, or new lines
  // (at the first line of the key's first entry).
  std::vector<std::optional<std::string>> replaced(lines.size());
  std::vector<bool> removed(lines.size(), false);
  std::string appended;
  for (const KeyEdit& edit : edits) {
    bool placed = false;
    for (const Entry& entry : *entries) {
      if (entry.key != edit.key) continue;
      for (std::size_t i = entry.first; i < entry.end; ++i) removed[i] = true;
      if (edit.lines && !placed) replaced[entry.first] = *edit.lines;
      placed = true;
    }
    if (edit.lines && !placed) appended += *edit.lines;
  }

  // New lines come from the writer with "\n" endings; they take the
  // block's own line break. The block's last line keeps having none.
  std::vector<std::string_view> pieces;
  std::vector<std::string_view> eols;
  auto add_written = [&](std::string_view written) {
    while (!written.empty()) {
      std::size_t nl = written.find('\n');
      pieces.push_back(written.substr(0, nl));
      eols.push_back(default_eol);
      if (nl == std::string_view::npos) break;
      written.remove_prefix(nl + 1);
    }
  };
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (replaced[i]) add_written(*replaced[i]);
    if (removed[i]) continue;
    pieces.push_back(lines[i].text);
    eols.push_back(lines[i].eol.empty() ? default_eol : lines[i].eol);
  }
  add_written(appended);
  std::size_t block_start = static_cast<std::size_t>(block.data() - note.data());
  std::string out(note.substr(0, block_start));
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    out.append(pieces[i]);
    if (i + 1 < pieces.size()) out.append(eols[i]);
  }
  out.append(note.substr(block_start + block.size()));
  return out;
}

// The YAML line(s) of one key, as the note writer writes them.
template <class Value>
std::string written_entry(std::string_view key, Value write_value) {
  yaml::Emitter e;
  e.begin_mapping();
  e.text(key);
  write_value(e);
  e.end_mapping();
  auto text = e.finish();
  // The writer refuses only texts that are not UTF-8; such a text is not
  // stored at all.
  return text ? std::move(*text) : std::string();
}

std::optional<std::string> within_lines(std::optional<std::string_view> within) {
  if (!within) return std::nullopt;
  std::string_view trimmed = text::trim(*within);
  if (trimmed.empty() || !text::is_valid_utf8(trimmed)) return std::nullopt;
  return written_entry("within", [&](yaml::Emitter& e) { e.text(trimmed); });
}

std::vector<KeyEdit> coordinate_edits(double lat, double lon, CoordSource source) {
  return {{"lat", written_entry("lat", [&](yaml::Emitter& e) { e.float64(lat); })},
          {"lon", written_entry("lon", [&](yaml::Emitter& e) { e.float64(lon); })},
          {"source", written_entry("source", [&](yaml::Emitter& e) { e.text(coord_source_word(source)); })},
          {"within", std::nullopt},
          {"on_map", std::nullopt}};
}

}  // namespace

std::optional<std::string> within(std::string_view note) {
  auto block = split_front_matter(note);
  if (!block) return std::nullopt;
  yaml::Error error;
  auto doc = fm::open(*block, error);
  if (!doc || !doc->root() || doc->root()->kind != yaml::Node::Kind::Mapping) return std::nullopt;
  for (const auto& [key, value] : doc->root()->entries) {
    if (!fm::is_text_key(key) || key->text != "within") continue;
    YamlValue read;
    // A tag is looked through: the text under it counts.
    if (!fm::read_value(*doc->walker, value, read, error, nullptr, true)) return std::nullopt;
    const std::string* text = read.as_string();
    if (!text) return std::nullopt;
    std::string_view trimmed = text::trim(*text);
    if (trimmed.empty()) return std::nullopt;
    return std::string(trimmed);
  }
  return std::nullopt;
}

Result<std::string> set_within(std::string_view note, std::optional<std::string_view> within) {
  return apply_edits(note, {{"within", within_lines(within)}});
}

Result<std::string> set_off_map(std::string_view note, bool off_map) {
  std::optional<std::string> lines;
  if (off_map) lines = written_entry("on_map", [](yaml::Emitter& e) { e.boolean(false); });
  return apply_edits(note, {{"on_map", lines}});
}

Result<std::string> set_coordinates(std::string_view note, double lat, double lon, CoordSource source) {
  return apply_edits(note, coordinate_edits(lat, lon, source));
}

Result<std::string> set_geonames_coordinates(std::string_view note, std::optional<std::string_view> within,
                                             double lat, double lon) {
  std::vector<KeyEdit> edits = coordinate_edits(lat, lon, CoordSource::GeoNames);
  edits[3].lines = within_lines(within);
  return apply_edits(note, edits);
}

}  // namespace corvane::place_note

namespace corvane {

std::optional<std::string> parse_place_id(std::string_view text) {
  if (text.size() < 2 || text[0] != 'L') return std::nullopt;
  for (char c : text.substr(1))
    if (c < '0' || c > '9') return std::nullopt;
  return std::string(text);
}

}  // namespace corvane
