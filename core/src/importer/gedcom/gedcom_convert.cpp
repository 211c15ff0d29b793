#include "importer/gedcom/gedcom_convert.hpp"

#include <cstdint>
#include <optional>

#include <fmt/format.h>

#include "importer/gedcom/gedcom_import.hpp"
#include "importer/gedcom/gedcom_lines.hpp"
#include "importer/gedcom/gedcom_reader.hpp"
#include "importer/gedcom/import_text.hpp"
#include "text.hpp"

namespace corvane {

namespace {

inline constexpr std::size_t max_line_removals = 50;

// Calls `each(line)` for every line of `text`, trailing CRs removed. A text
// with CR but no LF breaks at its CRs. A final line break ends the last
// line; it does not open an empty one.
template <class Each>
void for_each_line(std::string_view text, Each&& each) {
  const char brk = text.find('\n') == std::string_view::npos && text.find('\r') != std::string_view::npos ? '\r' : '\n';
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find(brk, start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    while (line.ends_with('\r')) line.remove_suffix(1);
    each(line);
    start = end + 1;
  }
}

bool is_level_zero(std::string_view line) {
  auto level = gedcom_line_level(line);
  return level && *level == 0;
}

// A level-0 line of a record kind of another program: its first word after
// the level that is not an id begins with "_" (words cut at any white space).
bool opens_custom_record(std::string_view line) {
  auto words = text::split_white_space(line);
  for (std::size_t i = 1; i < words.size(); ++i) {
    if (words[i].starts_with('@')) continue;
    return words[i].starts_with('_');
  }
  return false;
}

// A line cut as every scan cuts it: the second word and the rest; both
// empty when the level does not read.
struct Words {
  std::string_view second, rest;
};

Words cut_words(std::string_view line) {
  auto tokens = gedcom_line_tokens(line);
  if (!tokens) return {};
  return {tokens->second, tokens->rest.value_or(std::string_view())};
}

// Gathers one shared note record's text from its lines.
class NoteGatherer {
 public:
  void open(std::string id, std::string_view first) {
    id_ = std::move(id);
    text_.assign(first);
    nested_level_.reset();
  }

  bool is_open() const { return id_.has_value(); }

  // One line of the record after its first (never a level-0 line); a
  // nested part other than the text is counted in `left_out` by its tag.
  void take(std::string_view line, std::map<std::string, std::uint64_t>& left_out) {
    auto level = gedcom_line_level(line);
    if (nested_level_) {
      if (!level || *level > *nested_level_) return;
      nested_level_.reset();
    }
    if (!level) return;
    Words w = cut_words(line);
    if (w.second == "CONT") {
      text_.push_back('\n');
      text_.append(text::trim_start(w.rest));
    } else if (w.second == "CONC") {
      text_.append(text::trim_start(w.rest));
    } else {
      nested_level_ = *level;  // a nested part: its deeper lines go with it
      if (!w.second.empty()) ++left_out["NOTE." + std::string(w.second)];
    }
  }

  // Ends the record; a later record with the same id replaces it.
  void close(std::map<std::string, std::string>& notes) {
    if (!id_) return;
    notes.insert_or_assign(std::move(*id_), std::move(text_));
    id_.reset();
    text_.clear();
  }

 private:
  std::optional<std::string> id_;
  std::string text_;
  std::optional<std::uint8_t> nested_level_;
};

// `text` with the lines of `ranges` (sorted, 1-based) left empty.
std::string blank_lines(std::string_view text, const std::vector<GedcomLineRange>& ranges) {
  std::string out;
  out.reserve(text.size());
  auto range = ranges.begin();
  std::uint64_t number = 0;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    ++number;
    while (range != ranges.end() && range->last < number) ++range;
    const bool dropped = range != ranges.end() && range->first <= number;
    if (!dropped) out.append(text.substr(start, end - start));
    out.push_back('\n');
    start = end + 1;
  }
  return out;
}

// True when prepare_gedcom_text would give `text` back as it is, with no
// shared note and no warning: most files, which are then imported without
// a second copy of their text.
bool prepares_to_itself(std::string_view text) {
  if (!text.empty() && !text.ends_with('\n')) return false;
  if (text.find('\r') != std::string_view::npos) return false;
  bool same = true;
  for_each_line(text, [&](std::string_view line) {
    if (!same) return;
    Words w = cut_words(line);
    if (w.second == "SNOTE") {
      same = false;
      return;
    }
    if (!is_level_zero(line)) return;
    if (opens_custom_record(line)) {
      same = false;
      return;
    }
    const std::string_view third = w.rest.substr(0, w.rest.find(' '));
    if (w.second.starts_with('@') && w.second.ends_with('@') && (third == "NOTE" || third == "SNOTE")) same = false;
  });
  return same;
}

}  // namespace

PreparedGedcom prepare_gedcom_text(std::string_view text) {
  PreparedGedcom prepared;
  prepared.text.reserve(text.size() + 1);
  std::string& out = prepared.text;
  bool in_custom_record = false;
  NoteGatherer note;
  for_each_line(text, [&](std::string_view line) {
    const bool level_zero = is_level_zero(line);
    if (level_zero) {
      note.close(prepared.shared_notes);
      in_custom_record = opens_custom_record(line);
      if (in_custom_record) {
        prepared.warnings.push_back(fmt::format("skipped custom record: {}", text::trim(line)));
      }
    }
    if (in_custom_record) {
      out.push_back('\n');
      return;
    }
    Words w = cut_words(line);
    if (level_zero) {
      const std::string_view third = w.rest.substr(0, w.rest.find(' '));
      if (w.second.starts_with('@') && w.second.ends_with('@') && (third == "NOTE" || third == "SNOTE")) {
        std::string_view first = third.size() < w.rest.size() ? w.rest.substr(third.size() + 1) : std::string_view();
        note.open(std::string(w.second), first);
        out.push_back('\n');
        return;
      }
    } else if (note.is_open()) {
      note.take(line, prepared.note_parts_left_out);
      out.push_back('\n');
      return;
    }
    if (w.second == "SNOTE") {
      const std::size_t at = line.find("SNOTE");
      out.append(line.substr(0, at));
      out.append("NOTE");
      out.append(line.substr(at + 5));
    } else {
      out.append(line);
    }
    out.push_back('\n');
  });
  note.close(prepared.shared_notes);
  return prepared;
}

Status drop_unreadable_lines(PreparedGedcom& prepared) {
  auto reading = read_gedcom_recovering(prepared.text, max_line_removals);
  if (!reading) return fail(std::move(reading.error().message));
  if (reading->removed.empty()) return {};
  prepared.text = blank_lines(prepared.text, reading->removed);
  for (std::string& warning : reading->warnings) prepared.warnings.push_back(std::move(warning));
  return {};
}

Result<ImportOutcome> convert_gedcom_text(std::string_view text) {
  // Most files read cleanly: the recovery's own reading pass runs only
  // when the import stops at a line.
  PreparedGedcom prepared;
  const bool as_it_is = prepares_to_itself(text);
  auto imported = as_it_is ? import_gedcom(text, prepared.shared_notes) : [&] {
    prepared = prepare_gedcom_text(text);
    return import_gedcom(prepared.text, prepared.shared_notes);
  }();
  if (!imported && imported.error().line) {
    if (as_it_is) prepared = prepare_gedcom_text(text);
    if (auto dropped = drop_unreadable_lines(prepared); !dropped) return std::unexpected(std::move(dropped.error()));
    imported = import_gedcom(prepared.text, prepared.shared_notes);
  }
  if (!imported) return fail(std::move(imported.error().message));
  for (const auto& [key, n] : prepared.note_parts_left_out) {
    const std::size_t dot = key.find('.');
    imported->left_out.add(std::string_view(key).substr(0, dot), std::string_view(key).substr(dot + 1), n);
  }
  return finish_gedcom_import(std::move(*imported), std::move(prepared.warnings));
}

}  // namespace corvane
