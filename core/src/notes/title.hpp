#pragma once
// Unique note titles of persons, the link names of sources, and the set of
// person notes that a person save must rewrite.
#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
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
// The title candidates of many persons, each person's texts one after
// another in a block shared with the persons made beside it, with their
// hashes: a load makes them for every person, and the pass then reads them
// in order instead of a heap text each.
class PackedTitleCandidates {
 public:
  // Left unset until filled: each range's fill writes every field of its entries.
  explicit PackedTitleCandidates(std::size_t count)
      : entries_(std::make_unique_for_overwrite<Entry[]>(count)), size_(count) {}
  PackedTitleCandidates(const PackedTitleCandidates&) = delete;
  PackedTitleCandidates& operator=(const PackedTitleCandidates&) = delete;

  std::size_t size() const { return size_; }

  // Fills the entries of one range, one person after another, in a block of
  // its own; ranges apart may be filled at once from several threads. The
  // texts are there once the range is done.
  class RangeFill {
   public:
    RangeFill(PackedTitleCandidates& into, std::size_t begin) : into_(into), begin_(begin) {}
    RangeFill(const RangeFill&) = delete;
    RangeFill& operator=(const RangeFill&) = delete;
    ~RangeFill() { done(); }
    // Entry `i`, the next one of the range (the first is `begin`), from
    // `person`.
    void add(std::size_t i, const Person& person);
    void done();

   private:
    PackedTitleCandidates& into_;
    std::size_t begin_, end_ = 0;
    std::string block_;
    const Person* last_ = nullptr;     // the range's last person whose texts were made
    bool ends_in_digit_ = false;       // some text of the range does
    bool done_ = false;
  };
  std::size_t count(std::size_t i) const { return entries_[i].count; }
  std::string_view text(std::size_t i, std::size_t k) const {
    const Entry& e = entries_[i];
    const std::uint32_t start = k == 0 ? 0 : e.ends[k - 1];
    return std::string_view(e.text + start, e.ends[k] - start);
  }
  std::size_t hash(std::size_t i, std::size_t k) const { return entries_[i].hashes[k]; }
  // Whether entry `i` shares the texts of entry `i - 1` (its person's
  // candidates read what the one before's did, in the same range).
  bool same_as_before(std::size_t i) const { return entries_[i].same_as_before; }
  // Whether some text ends in a digit (once every range is done).
  bool any_ends_in_digit() const { return ends_in_digit_; }
  // Whether some text holds one of `bytes` (once every range is done): the
  // blocks hold each text made once.
  bool any_text_holds(std::string_view bytes) const;
  // Gone with its room.
  void release();

 private:
  struct Entry {
    const char* text;  // set once the range's block stops moving
    std::uint32_t ends[4];
    std::uint8_t count;
    bool same_as_before;
    std::uint32_t start;  // of the texts in the range's block
    std::size_t hashes[4];
  };
  std::unique_ptr<Entry[]> entries_;
  std::size_t size_ = 0;
  std::mutex blocks_mutex_;
  std::deque<std::string> blocks_;
  bool ends_in_digit_ = false;  // set with the blocks
};

// note_titles_of_entries over packed candidates: the same titles, each a
// view into the candidates or into `made`.
std::vector<std::string_view> note_titles_of_packed(const PackedTitleCandidates& candidates,
                                                    std::deque<std::string>& made);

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

// A text without its trailing " <digits>" parts: a numbered title ("Jan
// Nowak 3") and every candidate it can meet share their base's root.
std::string_view title_root(std::string_view text);

// Every person's title candidates and note title, kept with the graph so
// that a change reworks only the persons whose titles it can move. A title
// depends only on the entries sharing a root with it, and on theirs in turn
// (counts, taken texts and numbered titles all stay within one root), so the
// pass over such a closed group, in id order, gives what the whole pass gives.
class NoteTitleIndex {
 public:
  NoteTitleIndex() = default;
  explicit NoteTitleIndex(const FamilyTree& tree);

  const NoteTitles& titles() const { return titles_; }
  std::size_t size() const { return candidates_.size(); }

  // The persons of `records` (id -> record; null: the person is gone)
  // replace the kept ones, and the titles they can move are worked out again.
  void update(const std::vector<std::pair<std::string, const Person*>>& records);
  // The persons of `ids` as `tree` holds them now.
  void update_from(const FamilyTree& tree, const std::vector<std::string>& ids);

  // The persons whose relations or event participants name `id`, in id
  // order (what a walk over every person finds).
  const std::vector<std::string>& persons_naming(const std::string& id) const;

  // The titles, after `records` replaced the kept persons, of the persons
  // whose title that can change (none when no record's candidates change);
  // nothing is kept.
  NoteTitles titles_after(const std::vector<std::pair<std::string, const Person*>>& records) const;

  bool operator==(const NoteTitleIndex& other) const {
    return candidates_ == other.candidates_ && titles_ == other.titles_ && named_by_ == other.named_by_;
  }

 private:
  using Candidates = std::vector<std::string>;
  using Replaced = std::unordered_map<std::string_view, const Candidates*>;
  // The ids reached from `seeds` through shared roots, in id order; the
  // replaced entries are followed by their kept and their new candidates.
  std::vector<std::string> closed_group(const std::vector<std::string_view>& seeds, const Replaced& replaced) const;
  NoteTitles group_titles(const std::vector<std::string>& group, const Replaced& replaced) const;
  void index_roots(const std::string& id, const Candidates& candidates);
  void unindex_roots(const std::string& id, const Candidates& candidates);
  // The ids `record` names (none: the person is gone) replace the kept ones.
  void index_links(const std::string& id, const Person* record);

  std::unordered_map<std::string, Candidates> candidates_;
  std::unordered_map<std::string, std::vector<std::string>> ids_by_root_;
  NoteTitles titles_;
  // Who names whom by a relation or a participant: named id -> naming ids,
  // naming id -> named ids; each list sorted, persons naming none left out.
  std::unordered_map<std::string, std::vector<std::string>> named_by_;
  std::unordered_map<std::string, std::vector<std::string>> names_of_;
};

// The plan of retitle_notes_after_edit, with `index` holding the titles of
// `tree`: `titles` then holds only the persons whose title the save can
// move (the others keep the index's), and `families` only the changed
// families and those the affected notes name. Only a save that moves a
// title walks the persons, for those linking to it.
SaveRewritePlan retitle_notes_after_edit(const FamilyTree& tree, const NoteTitleIndex& index, const Person& saved,
                                         const std::vector<Person>& further,
                                         const std::vector<Family>& changed_families);
// Adds the kept families `record` lists that `plan` lacks, for its note.
void add_families_of_note(SaveRewritePlan& plan, const FamilyTree& tree, const Person& record);

}  // namespace corvane
