/*
 * Turns names and ids into file name stems for notes, and finds the note that a stem belongs to.
 * sanitize_note_stem does the cleaning and note_stem_from_id builds on it. A path or stem recorded
 * in the tree goes before one derived from the id, and the lookup by stem follows the same order.
 */
#include "markdown/stems.hpp"

#include <fmt/format.h>

#include "text.hpp"

namespace corvane {

namespace {

// Both limits apply. Text of three-byte characters stops at 66 characters, or 198 bytes, since one
// more would make 201; plain ASCII stops at 120 characters.
constexpr std::size_t kMaxStemChars = 120;
constexpr std::size_t kMaxStemBytes = 200;

void strip_trailing_dots_and_spaces(std::string& s) {
  while (!s.empty() && (s.back() == '.' || s.back() == ' ')) s.pop_back();
}

bool is_reserved_device_name(std::string_view s) {
  auto dot = s.find('.');
  // Only the part before the first dot is compared, so "con.txt" counts as reserved; without a dot
  // it is the whole text. COM and LPT need exactly one digit from 1 to 9, so "COM10" is not
  // reserved.
  std::string upper(s.substr(0, dot));
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');  // ASCII case only
  static constexpr std::string_view kNames[] = {"CON", "PRN", "AUX", "NUL"};
  for (auto n : kNames)
    if (upper == n) return true;
  if (upper.size() == 4 && (upper.starts_with("COM") || upper.starts_with("LPT")) && upper[3] >= '1' &&
      upper[3] <= '9')
    return true;
  return false;
}

}  // namespace

std::string sanitize_note_stem(std::string_view input) {
  std::string replaced(input);
  for (char& c : replaced) {
    switch (c) {
      case '"': case '#': case '*': case '/': case ':': case '<': case '>':
      case '?': case '[': case '\\': case ']': case '^': case '|':
        // A space keeps the words on both sides apart, and the split below folds runs of spaces:
        // "Smith/Jones: notes" becomes "Smith Jones notes". The replaced characters are ASCII, so
        // multi-byte UTF-8 characters stay whole.
        c = ' ';
        break;
      default:
        break;
    }
  }
  std::string out;
  for (auto piece : text::split_white_space(replaced)) {
    if (!out.empty()) out.push_back(' ');
    out.append(piece);
  }
  strip_trailing_dots_and_spaces(out);
  if (out.size() > kMaxStemBytes || text::char_count(out) > kMaxStemChars) {
    std::size_t end = 0, chars = 0;
    while (end < out.size() && chars < kMaxStemChars) {
      std::size_t next = end;
      text::next_char(out, next);
      // The cut falls between whole characters: one that would end past the byte limit is left out
      // entirely.
      if (next > kMaxStemBytes) break;
      end = next;
      ++chars;
    }
    out.resize(end);
    // The cut can leave a dot or space at the new end, so the ends are stripped again.
    strip_trailing_dots_and_spaces(out);
  }
  // Names that Windows reserves for devices cannot be file names there.
  if (!out.empty() && is_reserved_device_name(out)) out = fmt::format("{}_", out);
  return out;
}

std::string note_stem_from_id(std::string_view id) {
  std::string without_at;
  // "@I12@" gives "I12". Different ids can share a stem, for example when nothing usable is left
  // and both become "Unknown".
  for (char c : id)
    if (c != '@') without_at.push_back(c);
  std::string stem = sanitize_note_stem(without_at);
  return stem.empty() ? std::string("Unknown") : stem;
}

std::string person_note_rel_path(const FamilyTree& tree, const std::string& id) {
  if (auto it = tree.note_paths.find(id); it != tree.note_paths.end()) return it->second;
  return fmt::format("{}/{}.md", "Persons", note_stem_from_id(id));
}

std::optional<std::string> note_id_for_stem(const FamilyTree& tree, NoteKind kind, std::string_view stem) {
  std::optional<std::string> best;
  auto consider = [&](const std::string& id) {
    // If several records share the stem, the smallest id in byte order wins, so the answer does
    // not depend on the order of iteration.
    if (!best || id < *best) best = id;
  };
  auto search = [&](const auto& records, const std::unordered_map<std::string, std::string>& stems) {
    for (const auto& [id, record] : records) {
      auto it = stems.find(id);
      if (it != stems.end() && it->second == stem) consider(id);
    }
    // A recorded stem wins over a derived one. The second pass looks only at records without a
    // recorded stem, since the others do not go by their id.
    if (best) return;
    for (const auto& [id, record] : records) {
      if (stems.contains(id)) continue;
      if (note_stem_from_id(id) == stem) consider(id);
    }
  };
  if (kind == NoteKind::Research) {
    search(tree.research_notes, tree.research_stems);
  } else {
    search(tree.sources, tree.source_stems);
  }
  return best;
}

bool note_names_differ_from_ids(const FamilyTree& tree) {
  for (const auto* map : {&tree.note_titles, &tree.source_stems, &tree.research_stems}) {
    for (const auto& [id, stem] : *map)
      if (stem != note_stem_from_id(id)) return true;
  }
  return false;
}

}  // namespace corvane
