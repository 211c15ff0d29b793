// Every line of a file from another program is either in the vault (its
// export holds the same structure with the same value) or named in the
// list of what was not kept. Walked over the public GEDCOM 5.5 torture-test
// file in the three line-end forms it is published in.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "import_test_support.hpp"
#include "importer/gedcom/import_text.hpp"
#include "importer/import_file.hpp"
#include "text.hpp"

namespace corvane::gedcom_import_walk_test {
namespace {

namespace fs = std::filesystem;
using corvane::testing::export_vault;
using corvane::testing::import_fixture;
using corvane::testing::slurp;
using corvane::testing::spit;

// One structure of a file: its line number, the tags from its record's
// down to its own ("INDI.BIRT.DATE"), its value with its CONC and CONT
// lines joined, and the tags of its parent and itself ("BIRT.DATE").
struct Structure {
  std::size_t line = 0;
  std::string path;
  std::string value;
  std::vector<std::string> tags;  // record's first
  std::string id;                 // a record's level-0 line: its id
};

// The value as two files may both write it: a pointer is any pointer
// (ids are renumbered), letters in one case, white space trimmed; a date's
// numbers without leading zeros ("5 MAY 0005" is "5 MAY 5"); a place's
// parts each trimmed; a name's words without its slashes.
std::string comparable(std::string_view tag, std::string_view value) {
  const std::string_view v = text::trim(value);
  if (v.size() > 2 && v.front() == '@' && v.back() == '@' && v.find(' ') == std::string_view::npos) return "@";
  std::string out = text::to_lower(v);
  if (tag == "DATE") {
    std::string words;
    for (std::string_view w : text::split_white_space(out)) {
      while (w.size() > 1 && w.front() == '0' && w[1] >= '0' && w[1] <= '9') w.remove_prefix(1);
      words.append(words.empty() ? "" : " ").append(w);
    }
    return words;
  }
  if (tag == "PLAC") {
    std::string parts;
    for (std::size_t start = 0;;) {
      const std::size_t comma = out.find(',', start);
      parts.append(start == 0 ? "" : ",").append(text::trim(std::string_view(out).substr(start, comma == std::string::npos ? comma : comma - start)));
      if (comma == std::string::npos) break;
      start = comma + 1;
    }
    return parts;
  }
  if (tag == "NAME") {
    for (char& c : out)
      if (c == '/') c = ' ';
    std::string words;
    for (std::string_view w : text::split_white_space(out)) words.append(words.empty() ? "" : " ").append(w);
    return words;
  }
  return out;
}

// Whether the exported value holds the original's: a place text the export
// lengthened by the wider places its notes name, a name line that also
// writes the surname's prefix and the suffix.
bool holds(std::string_view tag, const std::string& exported, const std::string& original) {
  if (exported == original) return true;
  if (tag == "PLAC") return exported.starts_with(original + ",");
  if (tag == "NAME" || tag == "GIVN") {
    auto have = text::split_white_space(exported);
    for (std::string_view w : text::split_white_space(original))
      if (std::find(have.begin(), have.end(), w) == have.end()) return false;
    return true;
  }
  return false;
}

std::vector<Structure> structures_of(std::string_view text) {
  std::vector<Structure> out;
  std::vector<std::string> stack;
  std::size_t number = 0;
  std::size_t start = 0;
  const char brk = text.find('\n') == std::string_view::npos ? '\r' : '\n';
  while (start < text.size()) {
    std::size_t end = text.find(brk, start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    ++number;
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
    while (!line.empty() && (line.front() == ' ' || line.front() == '\n')) line.remove_prefix(1);
    if (line.empty()) continue;
    auto words = text::split_white_space(line);
    if (words.size() < 2) continue;
    const std::size_t level = static_cast<std::size_t>(std::stoi(std::string(words[0])));
    std::size_t tag_at = 1;
    if (level == 0 && words[1].starts_with('@') && words.size() > 2) tag_at = 2;
    const std::string tag(words[tag_at]);
    std::string value;
    const auto tag_pos = static_cast<std::size_t>(words[tag_at].data() - line.data());
    const std::size_t after = tag_pos + tag.size();
    if (after < line.size()) value = std::string(line.substr(after + 1));
    if ((tag == "CONC" || tag == "CONT") && !out.empty()) {
      out.back().value += (tag == "CONT" ? "\n" : "") + value;
      continue;
    }
    stack.resize(std::min(stack.size(), level));
    stack.push_back(tag);
    Structure s;
    s.line = number;
    s.tags = stack;
    for (const std::string& t : stack) s.path += (s.path.empty() ? "" : ".") + t;
    s.value = value;
    if (tag_at == 2) s.id = std::string(words[1]);
    out.push_back(std::move(s));
  }
  return out;
}

// "FAMC.NOTE 2, REPO.PHON 1" -> its keys.
std::set<std::string> listed_keys(const std::string& tags) {
  std::set<std::string> keys;
  std::size_t start = 0;
  while (start < tags.size()) {
    std::size_t end = tags.find(", ", start);
    if (end == std::string::npos) end = tags.size();
    const std::string_view item = text::trim(std::string_view(tags).substr(start, end - start));
    keys.emplace(item.substr(0, item.rfind(' ')));
    start = end + 2;
  }
  return keys;
}

// Lower case, each run of white space one space.
std::string one_spaced(std::string_view value) {
  const std::string lower = text::to_lower(value);
  std::string out;
  for (std::string_view w : text::split_white_space(lower)) out.append(out.empty() ? "" : " ").append(w);
  return out;
}

// The shared notes of a file by id: their texts, CONC and CONT joined.
std::map<std::string, std::string> shared_notes(std::string_view text) {
  std::map<std::string, std::string> notes;
  std::string* open = nullptr;
  const char brk = text.find('\n') == std::string_view::npos ? '\r' : '\n';
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find(brk, start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.starts_with("0 ")) {
      open = nullptr;
      const auto words = text::split_white_space(line);
      if (words.size() >= 3 && words[1].starts_with('@') && words[2] == "NOTE") {
        const std::size_t at = line.find("NOTE");
        open = &notes[std::string(words[1])];
        *open = at + 5 <= line.size() ? std::string(line.substr(at + 5)) : std::string();
      }
    } else if (open != nullptr && line.starts_with("1 CONC")) {
      if (line.size() > 7) *open += line.substr(7);
    } else if (open != nullptr && line.starts_with("1 CONT")) {
      *open += "\n";
      if (line.size() > 7) *open += line.substr(7);
    }
  }
  return notes;
}

struct Walk {
  std::vector<std::string> unaccounted;  // "line 12: INDI.CHR.TYPE CHR"
};

// The file's lines that are neither in the export of the vault it was
// imported into nor in the list of what was not kept. The header and the
// trailer describe the file, not the family, and are not walked.
Walk walk(const fs::path& file, const fs::path& vault) {
  Walk result;
  auto text = decode_import_text(slurp(file));
  EXPECT_TRUE(text) << text.error().message;
  if (!text) return result;
  auto report = replace_import(file, vault, ImportMode::Fresh, {});
  EXPECT_TRUE(report) << report.error().message;
  if (!report) return result;
  const std::set<std::string> listed = listed_keys(report->not_kept_tags);
  std::set<std::string> skipped_records;
  for (const std::string& w : report->warnings)
    if (w.starts_with("skipped custom record: ")) skipped_records.insert(w);

  // Exported values by path; each is matched by one original line at most.
  // The notes' texts all together: a note is kept when its text is in them
  // (a record's notes are joined, a shared note's text is where it is named).
  std::map<std::string, std::vector<std::pair<std::string, bool>>> exported;
  std::string exported_notes;
  std::string exported_addresses;  // an address is one line: its lines and parts joined
  for (const Structure& s : structures_of(export_vault(vault))) {
    exported[s.path].emplace_back(comparable(s.tags.back(), s.value), false);
    if (s.tags.back() == "NOTE") exported_notes += one_spaced(s.value) + "\n";
    if (s.tags.back() == "ADDR") exported_addresses += one_spaced(s.value) + "\n";
  }
  const std::map<std::string, std::string> shared = shared_notes(*text);

  const std::vector<Structure> lines = structures_of(*text);
  auto listed_line = [&](const Structure& s) {
    if (listed.contains(s.tags.front())) return true;
    for (std::size_t i = 1; i < s.tags.size(); ++i)
      if (listed.contains(s.tags[i - 1] + "." + s.tags[i])) return true;
    return false;
  };
  // A shared note named only by lines that were not kept goes with them.
  std::map<std::string, bool> note_named_where_kept;
  for (const Structure& s : lines)
    if (s.tags.size() > 1 && s.tags.back() == "NOTE" && shared.contains(std::string(text::trim(s.value))))
      note_named_where_kept[std::string(text::trim(s.value))] |= !listed_line(s);
  std::string record_id;
  for (const Structure& s : lines) {
    if (s.tags.size() == 1) record_id = s.id;
    if (s.tags.front() == "NOTE" && note_named_where_kept.contains(record_id) && !note_named_where_kept.at(record_id))
      continue;
    if (s.tags.front() == "HEAD" || s.tags.front() == "TRLR") continue;
    if (s.tags.front().starts_with('_')) continue;  // a custom record: its warning names it
    bool is_listed = listed.contains(s.tags.front());  // the whole record
    if (is_listed) continue;
    if (s.tags.back() == "NOTE") {
      auto note = shared.find(std::string(text::trim(s.value)));
      const std::string& note_text = note == shared.end() ? s.value : note->second;
      if (exported_notes.find(one_spaced(note_text)) != std::string::npos) continue;
    }
    for (std::size_t i = 1; i < s.tags.size() && !is_listed; ++i)
      is_listed = listed.contains(s.tags[i - 1] + "." + s.tags[i]);
    if (is_listed) continue;
    const std::string want = comparable(s.tags.back(), s.value);
    if (s.tags.back() == "ADDR" || (s.tags.size() > 1 && s.tags[s.tags.size() - 2] == "ADDR")) {
      bool all = true;
      for (std::size_t from = 0; from <= s.value.size() && all;) {
        const std::size_t brk = std::min(s.value.find('\n', from), s.value.size());
        const std::string part = one_spaced(s.value.substr(from, brk - from));
        all = part.empty() || exported_addresses.find(part) != std::string::npos;
        from = brk + 1;
      }
      if (all) continue;
    }
    // A note's and a name's citations are the record's, and so are the
    // media links of its facts: the export writes them under the record.
    std::string path = s.path;
    for (std::string_view under : {".NOTE.SOUR", ".NAME.SOUR"})
      if (const std::size_t at = path.find(under); at != std::string::npos) path.erase(at, 5);
    if (const std::size_t at = path.find(".OBJE"); at != std::string::npos && s.tags.size() > 2 &&
                                                    s.tags[2] == "OBJE" && s.tags[1] != "OBJE")
      path = s.tags[0] + path.substr(at);
    auto& candidates = exported[path];
    // A file linked twice from one record is one link of it, and the same
    // format or title given twice is the one of that link.
    const bool link_part = s.tags.back() == "FILE" || s.tags.back() == "OBJE" ||
                           (path.find(".OBJE") != std::string::npos && (s.tags.back() == "FORM" || s.tags.back() == "TITL"));
    if (link_part && std::any_of(candidates.begin(), candidates.end(), [&](const auto& c) { return c.first == want; }))
      continue;
    // "1 DEAT Y" says the death happened; with a date the export says so.
    if (s.tags.size() == 2 && want == "y" && std::any_of(candidates.begin(), candidates.end(), [](auto& c) {
          return !c.second && c.first.empty();
        }))
      continue;
    // An equal value first, then one that holds it.
    auto hit = std::find_if(candidates.begin(), candidates.end(), [&](auto& c) { return !c.second && c.first == want; });
    if (hit == candidates.end())
      hit = std::find_if(candidates.begin(), candidates.end(),
                         [&](auto& c) { return !c.second && holds(s.tags.back(), c.first, want); });
    if (hit != candidates.end()) {
      hit->second = true;
      continue;
    }
    std::string value = s.value.substr(0, s.value.find('\n'));
    result.unaccounted.push_back("line " + std::to_string(s.line) + ": " + s.path + " " + value.substr(0, 60));
  }
  return result;
}

std::string with_line_ends(std::string text, std::string_view end) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += end;
    else out += c;
  }
  return out;
}

class GedcomWalk : public corvane::testing::ImportFolderTest {};

TEST_F(GedcomWalk, EveryLineOfTheTortureTestFileIsKeptOrListed) {
  const std::string lf = slurp(import_fixture("TGC551LF.ged"));
  struct Case {
    const char* name;
    std::string bytes;
  };
  for (const Case& c : {Case{"TGC551LF.ged", lf}, Case{"TGC551.ged", with_line_ends(lf, "\r\n")},
                        Case{"TGC55C-lines.ged", with_line_ends(lf, "\r")}}) {
    SCOPED_TRACE(c.name);
    spit(base_ / "in" / c.name, c.bytes);
    const Walk w = walk(base_ / "in" / c.name, base_ / c.name);
    std::string shown;
    for (const std::string& line : w.unaccounted) shown += line + "\n";
    EXPECT_EQ(w.unaccounted.size(), 0u) << shown;
  }
}

}  // namespace
}  // namespace corvane::gedcom_import_walk_test
