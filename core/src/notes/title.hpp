#pragma once
// Unique note titles of persons, the link names of sources, and the set of
// person notes that a person save must rewrite.
#include <array>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "notes/links.hpp"
#include "model/records.hpp"

namespace corvane {

// One person taking part in a title pass.
struct TitleEntry {
  std::string id;
  std::vector<std::string> candidates;
  bool operator==(const TitleEntry&) const = default;
};

TitleEntry title_entry_of(const Person& person);
// By id in byte order.
void sort_title_entries(std::vector<TitleEntry>& entries);
// The entries of `persons`, as sort_title_entries leaves them after one
// entry per person in list order; the candidates are made on the pool.
std::vector<TitleEntry> title_entries_in_id_order(std::vector<const Person*> persons);
// Both lists in id order; on equal ids the entry of `first` comes first.
std::vector<TitleEntry> merge_title_entries(std::vector<TitleEntry> first, std::vector<TitleEntry> second);
// The title pass: `entries` in id order; a candidate's count is how often
// the entries' candidates name it. With `record_only`, only those ids get a
// line, but every entry still takes its title.
NoteTitles assign_note_titles(const std::vector<TitleEntry>& entries,
                              const std::unordered_set<std::string>* record_only = nullptr);

// The same pass: the titles in entry order, each a view into the entries'
// candidates or into `made`, which keeps the titles that no candidate gave.
std::vector<std::string_view> note_titles_of_entries(const std::vector<TitleEntry>& entries,
                                                     std::deque<std::string>& made);

// Source id -> link name: the trimmed title, else the id's default stem.
SourceLinkNames source_link_names(const FamilyTree& tree);

// The note writes of one person save, worked out before anything is written.
struct SaveRewritePlan {
  std::unordered_map<std::string, Person> persons;
  NoteTitles titles;
  SourceLinkNames source_links;
  std::unordered_map<std::string, Family> families;
  std::unordered_set<std::string> affected;
  std::unordered_map<std::string, std::string> note_paths;
};

SaveRewritePlan retitle_notes_after_edit(const FamilyTree& tree, const Person& saved,
                                         const std::vector<Person>& further,
                                         const std::vector<Family>& changed_families);

}  // namespace corvane
