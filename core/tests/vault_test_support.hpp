/*
 * Gives vault tests their folders on disk and turns a loaded tree into text that can be compared
 * as one string. A test copies a fixture into a temporary folder, loads it and passes the tree to
 * the dump, which walks persons, families, sources and research notes in key order and then, if
 * asked, the data about the note files. Equal trees must give equal text, so whatever varies
 * between runs is left out or reduced to a count.
 */
#pragma once
// Helpers of the vault tests: temporary vault folders, fixture copies and a
// canonical text dump of a loaded tree.
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "notes/relations.hpp"
#include "notes/research_frontmatter.hpp"
#include "notes/source_frontmatter.hpp"
#include "notes/title.hpp"
#include "model/records.hpp"
#include "notes/titles.hpp"
#include "test_support.hpp"

namespace corvane::testing_vault {

namespace fs = std::filesystem;

using corvane::testing::source_dir;
inline fs::path fixture(std::string_view name) { return source_dir() / "core/tests/fixtures/vault_load" / name; }

// A fresh folder under the temporary folder, removed by the destructor.
class TempDir {
 public:
  // The process id keeps test programs running side by side apart, and the shared counter does so
  // for folders within one process. Process ids get reused, so a folder left by an earlier run is
  // removed before the new one is made.
  TempDir() {
    static std::atomic<int> counter{0};
    path_ = fs::temp_directory_path() /
            fmt::format("corvane-vault-{}-{}", ::getpid(), counter.fetch_add(1));
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~TempDir() {
    // The error code overloads keep a failed cleanup from throwing out of the destructor. Owner
    // rights are added back first, since a test may have taken them from the folder, and its
    // entries could not be deleted without them.
    std::error_code ec;
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// Files of the same name are replaced, while files found only in the target stay, so an exact copy
// needs an empty target.
inline void copy_tree(const fs::path& from, const fs::path& to) {
  fs::create_directories(to);
  fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

inline void write_file(const fs::path& path, std::string_view text) { testing::spit(path, text); }

inline std::string read_file(const fs::path& path) { return testing::slurp(path); }

// Puts the keys in byte order, so the dump doesn't depend on the order in which a map happens to
// iterate.
template <class Map>
std::vector<std::string> sorted_keys(const Map& map) {
  std::vector<std::string> keys;
  for (const auto& [k, v] : map) keys.push_back(k);
  std::sort(keys.begin(), keys.end());
  return keys;
}

inline std::string joined(const std::vector<std::string>& list) {
  std::string out;
  for (const auto& s : list) out += (out.empty() ? "" : ", ") + s;
  return out;
}

// Missing values print as a dash, and a place with an id prints as its text, a # and the id.
// Sources appear as a number, so swapping one for another doesn't change the line.
inline std::string event_line(const Event& e) {
  return fmt::format("{} date={} place={}{} with=[{}] sources={}", event_kind_word(e.kind), e.date.value_or("-"),
                     e.place ? e.place->text : "-", e.place && e.place->id ? "#" + e.place->id->value : "",
                     joined(e.participants), e.sources.size());
}

// Every record and every bookkeeping map, in one deterministic text. Notes
// are shown as the writer renders them; families field by field.
inline std::string dump_tree(const FamilyTree& tree, bool with_bookkeeping = true) {
  std::string out;
  // Link names and titles are worked out once from the whole tree, because a person's note also
  // names relatives and sources.
  const SourceLinkNames links = source_link_names(tree);
  const TitleMap titles = assign_person_note_titles(tree.persons);
  for (const auto& id : sorted_keys(tree.persons)) {
    const Person& p = tree.persons.at(id);
    out += fmt::format("== person {} title={}\n", id, titles.at(id));
    out += fmt::format("as child: [{}] as spouse: [{}] research={} aliases=[{}]\n", joined(p.families_as_child),
                       joined(p.families_as_spouse), p.research, joined(p.aliases));
    for (const auto& e : p.events) out += "event " + event_line(e) + "\n";
    for (const auto& c : p.sources)
      out += fmt::format("citation {}\n", is_source_id(c.target) ? "id " + target_id(c.target)->value
                                                                  : "free " + *target_free(c.target));
    auto rel = person_relations_for_note(p, tree.families, titles, links);
    auto note = render_person_note(p, titles.at(id), rel, links);
    // A failed render becomes a line of text, so the dump goes on and the failure shows up in the
    // comparison.
    out += note.has_value() ? *note : "render failed\n";
  }
  for (const auto& id : sorted_keys(tree.families)) {
    const Family& f = tree.families.at(id);
    out += fmt::format("== family {} partners={}/{} union={} kind={}\n", id, f.partner1.value_or("-"),
                       f.partner2.value_or("-"), f.union_id ? fmt::format("U{}", f.union_id->value) : "-",
                       f.union_kind ? std::string(union_kind_word(*f.union_kind)) : "-");
    // Children and events keep their stored order, so a change of order alone changes the dump.
    for (const auto& c : f.children)
      out += fmt::format("child {} {}\n", c, child_kind_key(f.child_kind(c)));
    for (const auto& e : f.events) out += "event " + event_line(e) + "\n";
    out += fmt::format("sources={} notes={} media=[{}]\n", f.sources.size(), f.notes.value_or("-"), joined(f.media));
  }
  for (const auto& id : sorted_keys(tree.sources)) {
    auto note = render_source_note(tree.sources.at(id));
    out += fmt::format("== source {}\n", id);
    out += note.has_value() ? *note : "render failed\n";
  }
  for (const auto& id : sorted_keys(tree.research_notes)) {
    auto note = render_research_note(tree.research_notes.at(id), titles, links);
    out += fmt::format("== research {}\n", id);
    out += note.has_value() ? *note : "render failed\n";
  }
  // File names, paths and load problems belong to the folder a tree came from; a test comparing
  // trees from two folders stops here.
  if (!with_bookkeeping) return out;
  out += "== bookkeeping\n";
  for (const auto& id : sorted_keys(tree.note_titles)) out += fmt::format("stem {} {}\n", id, tree.note_titles.at(id));
  for (const auto& id : sorted_keys(tree.source_stems))
    out += fmt::format("source stem {} {}\n", id, tree.source_stems.at(id));
  for (const auto& id : sorted_keys(tree.research_stems))
    out += fmt::format("research stem {} {}\n", id, tree.research_stems.at(id));
  for (const auto& id : sorted_keys(tree.note_paths)) out += fmt::format("path {} {}\n", id, tree.note_paths.at(id));
  for (const auto& id : sorted_keys(tree.duplicate_notes))
    out += fmt::format("duplicate {} [{}]\n", id, joined(tree.duplicate_notes.at(id)));
  // Not sorted here, so the loader itself must list unreadable notes in the same order whatever
  // its thread count.
  for (const auto& p : tree.unreadable_notes)
    out += fmt::format("unreadable {} line={} {}\n", p.rel, p.line ? std::to_string(*p.line) : "-", p.reason);
  // The times differ with each fresh copy of a fixture, so only the number of entries is printed.
  out += fmt::format("mtimes persons={} sources={} research={}\n", tree.person_mtimes.size(), tree.source_mtimes.size(),
                     tree.research_mtimes.size());
  return out;
}

}  // namespace corvane::testing_vault
