#include "notes/title.hpp"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <iterator>
#include <type_traits>
#include <unordered_map>

#include <oneapi/tbb/blocked_range.h>
#include <oneapi/tbb/parallel_for.h>


#include "model/names.hpp"
#include "note_stem.hpp"
#include "notes/note_paths.hpp"
#include "view_table.hpp"
#include "text.hpp"

namespace corvane {

TitleEntry title_entry_of(const Person& person) { return {person.id, person_note_title_candidates(person)}; }

void sort_title_entries(std::vector<TitleEntry>& entries) {
  std::stable_sort(entries.begin(), entries.end(),
                   [](const TitleEntry& a, const TitleEntry& b) { return a.id < b.id; });
}

std::vector<TitleEntry> title_entries_in_id_order(std::vector<const Person*> persons) {
  // The persons are put in order first (stable, as the entries' sort is), so
  // no entry is moved; the candidates are the costly part.
  std::stable_sort(persons.begin(), persons.end(), [](const Person* a, const Person* b) { return a->id < b->id; });
  std::vector<TitleEntry> entries(persons.size());
  oneapi::tbb::parallel_for(oneapi::tbb::blocked_range<std::size_t>(0, persons.size(), 512),
                            [&](const oneapi::tbb::blocked_range<std::size_t>& range) {
                              for (std::size_t i = range.begin(); i != range.end(); ++i)
                                entries[i] = title_entry_of(*persons[i]);
                            });
  return entries;
}

std::vector<TitleEntry> merge_title_entries(std::vector<TitleEntry> first, std::vector<TitleEntry> second) {
  std::vector<TitleEntry> out;
  out.reserve(first.size() + second.size());
  std::size_t i = 0, j = 0;
  while (i < first.size() && j < second.size()) {
    if (second[j].id < first[i].id)
      out.push_back(std::move(second[j++]));
    else
      out.push_back(std::move(first[i++]));
  }
  for (; i < first.size(); ++i) out.push_back(std::move(first[i]));
  for (; j < second.size(); ++j) out.push_back(std::move(second[j]));
  return out;
}

namespace {

// A text of one title pass: how often the candidates name it, whether a
// title took it, and, for a base that numbered titles were made of, the
// next number to try (0: none tried yet).
struct TitleUse {
  std::uint32_t count = 0;
  // In the room the flag had to itself: a load makes one for each
  // candidate of every person.
  std::uint32_t used : 1 = 0;
  // Some candidate is this text with a number after it ("{text} {digits}").
  std::uint32_t numbered : 1 = 0;
  std::uint32_t next_number : 30 = 0;
};
static_assert(sizeof(TitleUse) == 8);
using TitleTable = ViewTable<TitleUse>;

}  // namespace

namespace {

// The pass over any list of entries: `list.size()` entries, the k-th
// candidate of entry i as `list.text(i, k)` with its std::hash as
// `list.hash(i, k)`, `list.count(i)` of them.
// A TitleUse's next_number that says the number is kept in a map.
constexpr std::uint32_t kNumberInMap = 0x3FFFFFFFu;

// The pass names an entry without candidates by this text.
constexpr std::string_view kUntitledBase = "Unknown";

// The text without its last " <digits>" part, as title_root strips each
// one; none when it has no such part.
std::optional<std::string_view> before_last_number(std::string_view text) {
  std::size_t i = text.size();
  while (i > 0 && text[i - 1] >= '0' && text[i - 1] <= '9') --i;
  if (i == text.size() || i == 0 || text[i - 1] != ' ') return std::nullopt;
  return text.substr(0, i - 1);
}

// "{base} {number}" titles, written one after another into blocks of
// `made` that never grow past their room, so that the titles written there
// before stay where their views point; a new block when one is full. Runs
// of namesakes number thousands: one text each would cost a string apiece,
// and the next number of the base just written is that title copied with
// its digits counted up.
class NumberedTitles {
 public:
  explicit NumberedTitles(std::deque<std::string>& made) : made_(made) {}

  // The title of `base`, whose table index is `key`, with `number`.
  [[gnu::always_inline]] std::string_view write(std::string_view base, std::uint32_t key, std::uint64_t number) {
    if (written_ && key == last_key_ && number == last_number_ + 1 &&
        static_cast<std::size_t>(end_ - at_) >= last_size_) {
      // The last title lies just before `at_`.
      char* to = at_;
      text::copy_bytes(to, std::string_view(to - last_size_, last_size_));
      std::size_t k = last_size_;
      while (to[k - 1] == '9') to[--k] = '0';
      // All nines: the number grows a digit, written out below.
      if (to[k - 1] != ' ') {
        ++to[k - 1];
        last_number_ = number;
        at_ += last_size_;
        return std::string_view(to, last_size_);
      }
    }
    constexpr std::size_t kBlockBytes = 4096;
    char digits[24];
    const char* digits_end = std::to_chars(std::begin(digits), std::end(digits), number).ptr;
    const auto digit_count = static_cast<std::size_t>(digits_end - digits);
    const std::size_t size = base.size() + 1 + digit_count;
    if (static_cast<std::size_t>(end_ - at_) < size) {
      std::string& block = made_.emplace_back();
      // Every byte a view points at is written before it is read.
      block.resize_and_overwrite(std::max(kBlockBytes, size), [](char*, std::size_t room) { return room; });
      at_ = block.data();
      end_ = at_ + block.size();
    }
    char* to = at_;
    std::memcpy(to, base.data(), base.size());
    to[base.size()] = ' ';
    std::memcpy(to + base.size() + 1, digits, digit_count);
    at_ += size;
    written_ = true;
    last_key_ = key;
    last_number_ = number;
    last_size_ = size;
    return std::string_view(to, size);
  }

 private:
  std::deque<std::string>& made_;
  char* at_ = nullptr;   // where the next title goes in the last block
  char* end_ = nullptr;  // of that block
  bool written_ = false;
  std::uint32_t last_key_ = 0;
  std::uint64_t last_number_ = 0;
  std::size_t last_size_ = 0;
};

template <class List>
std::vector<std::string_view> note_titles_of_list(const List& list, std::deque<std::string>& made) {
  constexpr bool kPacked = std::is_same_v<List, PackedTitleCandidates>;
  // Whether entry `i` has the texts of the entry before (packed candidates
  // share them along runs of persons alike): its texts are those entry's,
  // found without a look-up, and none of them is a unique pick.
  auto same_as_before = [&list](std::size_t i) {
    if constexpr (kPacked) return i > 0 && list.same_as_before(i);
    else return false;
  };
  const std::size_t size = list.size();
  std::size_t total = 0, own_total = 0, own_entries = 0;
  for (std::size_t i = 0; i < size; ++i) {
    total += list.count(i);
    if (!same_as_before(i)) {
      own_total += list.count(i);
      ++own_entries;
    }
  }
  // Room for the texts apart (shared ones are one text) and some numbered titles.
  TitleTable table(own_total + own_entries / 8);
  // Each candidate's text, in entry order, counted.
  std::vector<std::uint32_t> texts;
  texts.reserve(total);
  bool any_untitled = false;
  for (std::size_t i = 0; i < size; ++i) {
    // Packed candidates keep their hashes: the slots of the candidates a
    // few persons ahead are asked for while these are counted.
    if constexpr (kPacked)
      if (i + 8 < size && !list.same_as_before(i + 8))
        for (std::size_t k = 0, n = list.count(i + 8); k < n; ++k) table.prefetch(list.hash(i + 8, k));
    const std::size_t n = list.count(i);
    any_untitled |= n == 0;
    if (same_as_before(i)) {
      const std::size_t before = texts.size() - n;
      for (std::size_t k = 0; k < n; ++k) {
        const std::uint32_t index = texts[before + k];
        ++table[index].value.count;
        texts.push_back(index);
      }
      continue;
    }
    for (std::size_t k = 0; k < n; ++k) {
      const std::uint32_t index = table.index_of(list.text(i, k), list.hash(i, k));
      ++table[index].value.count;
      texts.push_back(index);
    }
  }
  // Each text that some candidate numbers is marked, when a first base is
  // numbered. A base that none numbers takes the number after the last it
  // took without looking it up: no candidate is "{base} {number}", only
  // this base makes such a title, and its numbers only grow. Nor are such
  // titles added to the table: no candidate and no other base can come to
  // them. The base of the untitled is put in the table first, so that its
  // numbered candidates are marked like any base's.
  // Packed candidates tell whether any ends in a digit: where none does, as
  // in nearly every family, no text is numbered.
  bool marked = false;
  if constexpr (kPacked) marked = !list.any_ends_in_digit();
  auto mark_numbered_bases = [&] {
    marked = true;
    if (any_untitled) table.index_of(kUntitledBase);
    for (std::uint32_t index = 0, texts_in_table = static_cast<std::uint32_t>(table.size()); index < texts_in_table;
         ++index)
      if (const auto base = before_last_number(table[index].text))
        if (const auto* entry = table.find(*base))
          table[static_cast<std::uint32_t>(entry - &table[0])].value.numbered = 1;
  };
  std::vector<std::string_view> out;
  out.reserve(size);
  // Bases numbered past what a table entry holds (never in practice: the
  // numbers stay below the entries' count) go on in a map.
  std::unordered_map<std::uint32_t, std::uint64_t> next_number;  // base's table index -> next number to try
  NumberedTitles numbered_titles(made);
  std::uint32_t untitled_index = HashSlots::kMissing;  // of the untitled's base, once looked up
  std::size_t next = 0;
  for (std::size_t i = 0; i < size; ++i) {
    const std::size_t n = list.count(i);
    const std::size_t first = next;
    next += n;
    std::string_view title;
    bool picked = false;
    if (!same_as_before(i)) {
      for (std::size_t k = first; k < next; ++k) {
        TitleTable::Entry& text = table[texts[k]];
        if (text.value.count == 1 && !text.value.used) {
          text.value.used = true;
          title = text.text;
          picked = true;
          break;
        }
      }
    }
    if (!picked) {
      if (!marked) mark_numbered_bases();
      const std::string_view base = n == 0 ? kUntitledBase : list.text(i, n - 1);
      // The last candidate was counted into the table above, the untitled's base after them.
      if (n == 0 && untitled_index == HashSlots::kMissing) untitled_index = table.index_of(base);
      std::uint32_t index = n == 0 ? untitled_index : texts[next - 1];
      const std::uint32_t base_index = index;
      const std::uint32_t kept = table[base_index].value.next_number;
      std::uint64_t number = kept == kNumberInMap ? next_number[base_index] : kept;
      auto keep_number = [&] {
        // The entry may have moved as the table grew.
        TitleUse& base_use = table[base_index].value;
        if (base_use.next_number == kNumberInMap || number >= kNumberInMap) {
          base_use.next_number = kNumberInMap;
          next_number[base_index] = number;
        } else {
          base_use.next_number = static_cast<std::uint32_t>(number);
        }
      };
      if (!table[base_index].value.numbered) {
        // No candidate numbers this base: its next number is the first it
        // has not taken (0: none taken, 2 is next), and is not looked up.
        if (!table[base_index].value.used) {
          table[base_index].value.used = true;
          title = table[base_index].text;
        } else {
          if (number < 2) number = 2;
          title = numbered_titles.write(base, base_index, number);
          ++number;
          keep_number();
        }
      } else {
        // Numbers below the one a base last reached are all taken (taken
        // stays taken), so many persons of one name cost one try each.
        if (number < 2) number = 2;
        for (; table[index].value.used; ++number)
          index = table.index_of(numbered_titles.write(base, base_index, number));
        keep_number();
        table[index].value.used = true;
        title = table[index].text;
      }
    }
    out.push_back(title);
  }
  return out;
}

// Entries given by reference, so that a caller merging lists moves no entry.
struct TitleEntryRefs {
  std::span<const TitleEntry* const> refs;
  std::size_t size() const { return refs.size(); }
  std::size_t count(std::size_t i) const { return refs[i]->candidates.size(); }
  std::string_view text(std::size_t i, std::size_t k) const { return refs[i]->candidates[k]; }
  std::size_t hash(std::size_t i, std::size_t k) const { return std::hash<std::string_view>{}(text(i, k)); }
};

std::vector<std::string_view> note_titles_of_entry_refs(std::span<const TitleEntry* const> refs,
                                                        std::deque<std::string>& made) {
  return note_titles_of_list(TitleEntryRefs{refs}, made);
}

NoteTitles assign_note_titles_of_refs(std::span<const TitleEntry* const> refs,
                                      const std::unordered_set<std::string>* record_only) {
  std::deque<std::string> made;
  const std::vector<std::string_view> titles = note_titles_of_entry_refs(refs, made);
  NoteTitles out;
  out.reserve(record_only ? record_only->size() : refs.size());
  for (std::size_t i = 0; i < refs.size(); ++i)
    if (!record_only || record_only->contains(refs[i]->id)) out.insert_or_assign(refs[i]->id, std::string(titles[i]));
  return out;
}

// merge_title_entries on references.
std::vector<const TitleEntry*> merged_title_refs(const std::vector<TitleEntry>& first,
                                                 const std::vector<TitleEntry>& second) {
  std::vector<const TitleEntry*> out;
  out.reserve(first.size() + second.size());
  std::size_t i = 0, j = 0;
  while (i < first.size() && j < second.size()) {
    if (second[j].id < first[i].id) out.push_back(&second[j++]);
    else out.push_back(&first[i++]);
  }
  for (; i < first.size(); ++i) out.push_back(&first[i]);
  for (; j < second.size(); ++j) out.push_back(&second[j]);
  return out;
}

std::vector<const TitleEntry*> title_refs(const std::vector<TitleEntry>& entries) {
  std::vector<const TitleEntry*> refs;
  refs.reserve(entries.size());
  for (const TitleEntry& e : entries) refs.push_back(&e);
  return refs;
}

}  // namespace

std::vector<std::string_view> note_titles_of_entries(const std::vector<TitleEntry>& entries,
                                                     std::deque<std::string>& made) {
  return note_titles_of_entry_refs(title_refs(entries), made);
}

NoteTitles assign_note_titles(const std::vector<TitleEntry>& entries,
                              const std::unordered_set<std::string>* record_only) {
  return assign_note_titles_of_refs(title_refs(entries), record_only);
}

namespace {

// Whether two persons' title candidates are sure to be the same texts:
// the candidates read the name's four parts, the birth's date and place
// and the death's date only.
bool same_title_inputs(const Person& a, const Person& b) {
  using text::same_bytes_or_unset;
  auto same_date = [&](const OptionalEvent& x, const OptionalEvent& y) {
    return x ? y && same_bytes_or_unset(x->date, y->date) : !y;
  };
  auto place_text = [](const OptionalEvent& e) -> const std::string* {
    return e && e->place ? &e->place->text : nullptr;
  };
  const std::string* a_place = place_text(a.birth);
  const std::string* b_place = place_text(b.birth);
  return same_bytes_or_unset(a.name.full, b.name.full) && same_bytes_or_unset(a.name.given, b.name.given) &&
         same_bytes_or_unset(a.name.surname, b.name.surname) && same_bytes_or_unset(a.name.maiden, b.name.maiden) &&
         same_date(a.birth, b.birth) && same_date(a.death, b.death) && same_bytes_or_unset(a_place, b_place);
}

}  // namespace

void PackedTitleCandidates::RangeFill::add(std::size_t i, const Person& person) {
  Entry& e = into_.entries_[i];
  // A person whose candidates are those of the one before (the privacy
  // view's placeholders come in long runs) shares that one's texts.
  if (last_ && same_title_inputs(*last_, person)) {
    e = into_.entries_[i - 1];
    e.same_as_before = true;
    end_ = i + 1;
    return;
  }
  last_ = &person;
  const std::size_t start = block_.size();
  TitleCandidateEnds ends;
  const std::size_t count = append_person_note_title_candidates(person, block_, ends);
  // Every field is written (the unused ends and hashes too), so that a
  // person sharing these texts copies the entry whole.
  e.text = nullptr;
  e.count = static_cast<std::uint8_t>(count);
  e.same_as_before = false;
  // Where the texts start is known once the block stops moving.
  e.start = static_cast<std::uint32_t>(start);
  for (std::size_t k = 0; k < 4; ++k) {
    if (k >= count) {
      e.ends[k] = 0;
      e.hashes[k] = 0;
      continue;
    }
    const std::size_t from = k == 0 ? start : ends[k - 1];
    e.ends[k] = static_cast<std::uint32_t>(ends[k] - start);
    e.hashes[k] = std::hash<std::string_view>{}(std::string_view(block_).substr(from, ends[k] - from));
    if (ends[k] > from) ends_in_digit_ |= static_cast<unsigned char>(block_[ends[k] - 1] - '0') <= 9;
  }
  end_ = i + 1;
}

void PackedTitleCandidates::RangeFill::done() {
  if (done_) return;
  done_ = true;
  // The block is kept where it no longer moves before any text points there.
  const char* base;
  {
    std::lock_guard lock(into_.blocks_mutex_);
    base = into_.blocks_.emplace_back(std::move(block_)).data();
    into_.ends_in_digit_ = into_.ends_in_digit_ || ends_in_digit_;
  }
  for (std::size_t i = begin_; i < end_; ++i) into_.entries_[i].text = base + into_.entries_[i].start;
}

void PackedTitleCandidates::release() {
  entries_.reset();
  size_ = 0;
  std::deque<std::string>().swap(blocks_);
}

bool PackedTitleCandidates::any_text_holds(std::string_view bytes) const {
  return std::any_of(blocks_.begin(), blocks_.end(),
                     [&](const std::string& block) { return block.find_first_of(bytes) != std::string::npos; });
}

std::vector<std::string_view> note_titles_of_packed(const PackedTitleCandidates& candidates,
                                                    std::deque<std::string>& made) {
  return note_titles_of_list(candidates, made);
}

SourceLinkNames source_link_names(const FamilyTree& tree) {
  SourceLinkNames out;
  out.reserve(tree.sources.size());
  for (const auto& [id, source] : tree.sources) {
    std::string_view title = text::trim(source.title);
    out.emplace(id, title.empty() ? note_stem_from_id(id) : std::string(title));
  }
  return out;
}

namespace {

// Every member of `family` is affected when one of them is retitled: their
// notes link to each other by title.
void add_members_of_retitled_family(SaveRewritePlan& plan, const Family& family,
                                    const std::unordered_set<std::string>& retitled) {
  std::vector<const std::string*> members;
  if (family.partner1) members.push_back(&*family.partner1);
  if (family.partner2) members.push_back(&*family.partner2);
  for (const auto& c : family.children) members.push_back(&c);
  if (std::any_of(members.begin(), members.end(), [&](const std::string* m) { return retitled.contains(*m); }))
    for (const std::string* m : members) plan.affected.insert(*m);
}

// Whether the person's relations or event participants name one of `ids`.
bool names_one_of(const Person& p, const std::unordered_set<std::string>& ids) {
  for (const auto& r : p.relations)
    if (ids.contains(r.target)) return true;
  for (const auto& e : p.events)
    for (const auto& q : e.participants)
      if (ids.contains(q)) return true;
  return false;
}

// The persons whose relations or event participants name a retitled one,
// found by walking every person (the plain form of the index's lists).
void add_persons_linking_to_retitled(SaveRewritePlan& plan, const FamilyTree& tree,
                                     const std::unordered_set<std::string>& retitled) {
  for (const auto& [key, person] : tree.persons)
    if (!plan.persons.contains(person.id) && names_one_of(person, retitled)) plan.affected.insert(person.id);
  for (const auto& [key, person] : plan.persons)
    if (names_one_of(person, retitled)) plan.affected.insert(person.id);
}

// Every person whose title `now` gives otherwise than `before` (the ids of
// `now` only: a save removes nobody).
std::unordered_set<std::string> retitled_persons(const NoteTitles& now, const NoteTitles& before) {
  std::unordered_set<std::string> out;
  for (const auto& [id, title] : now)
    if (const auto was = before.find(id); was == before.end() || was->second != title) out.insert(id);
  return out;
}

}  // namespace

SaveRewritePlan retitle_notes_after_edit(const FamilyTree& tree, const Person& saved,
                                         const std::vector<Person>& further,
                                         const std::vector<Family>& changed_families) {
  SaveRewritePlan plan;
  plan.persons.insert_or_assign(saved.id, saved);
  for (const auto& p : further) plan.persons.insert_or_assign(p.id, p);

  std::vector<const Person*> others;
  others.reserve(tree.persons.size());
  for (const auto& [key, person] : tree.persons)
    if (!plan.persons.contains(person.id)) others.push_back(&person);
  const std::vector<TitleEntry> unchanged = title_entries_in_id_order(std::move(others));

  std::vector<TitleEntry> changed;
  for (const auto& [key, person] : plan.persons) changed.push_back(title_entry_of(person));
  sort_title_entries(changed);
  plan.titles = assign_note_titles_of_refs(merged_title_refs(unchanged, changed), nullptr);
  plan.source_links = source_link_names(tree);
  plan.families = tree.families;
  for (const auto& f : changed_families) plan.families.insert_or_assign(f.id, f);
  for (const auto& [key, person] : plan.persons) plan.affected.insert(key);

  bool neutral;
  if (tree.persons.empty()) {
    neutral = plan.persons.empty();
  } else {
    neutral = std::all_of(plan.persons.begin(), plan.persons.end(), [&](const auto& kv) {
      auto it = tree.persons.find(kv.first);
      return it != tree.persons.end() && it->second.id == kv.second.id &&
             person_note_title_candidates(it->second) == person_note_title_candidates(kv.second);
    });
  }

  if (!neutral) {
    std::vector<TitleEntry> stored;
    for (const auto& [key, person] : plan.persons)
      if (auto it = tree.persons.find(key); it != tree.persons.end()) stored.push_back(title_entry_of(it->second));
    sort_title_entries(stored);
    const NoteTitles old_titles = assign_note_titles_of_refs(merged_title_refs(unchanged, stored), nullptr);

    // A namesake's title can move with the saved persons' (a second "Jan
    // Kos" makes the first "Jan Kos (1900)"): its note and the notes
    // linking to it are rewritten too.
    const std::unordered_set<std::string> retitled = retitled_persons(plan.titles, old_titles);
    if (!retitled.empty()) {
      for (const std::string& id : retitled) plan.affected.insert(id);
      for (const auto& [fid, family] : plan.families) add_members_of_retitled_family(plan, family, retitled);
      add_persons_linking_to_retitled(plan, tree, retitled);
    }
  }

  for (const auto& id : plan.affected) plan.note_paths.emplace(id, person_note_rel_path(tree, id));
  return plan;
}

std::string_view title_root(std::string_view text) {
  for (;;) {
    std::size_t i = text.size();
    while (i > 0 && text[i - 1] >= '0' && text[i - 1] <= '9') --i;
    if (i == text.size() || i == 0 || text[i - 1] != ' ') return text;
    text = text.substr(0, i - 1);
  }
}

namespace {

template <class Visit>
void for_each_title_root(const std::vector<std::string>& candidates, Visit&& visit) {
  if (candidates.empty()) visit(kUntitledBase);
  for (const std::string& c : candidates) visit(title_root(c));
}

}  // namespace

NoteTitleIndex::NoteTitleIndex(const FamilyTree& tree) {
  std::vector<const Person*> persons;
  persons.reserve(tree.persons.size());
  for (const auto& [key, person] : tree.persons) persons.push_back(&person);
  std::vector<TitleEntry> entries = title_entries_in_id_order(std::move(persons));
  titles_ = assign_note_titles(entries, nullptr);
  candidates_.reserve(entries.size());
  for (TitleEntry& e : entries) {
    index_roots(e.id, e.candidates);
    candidates_.insert_or_assign(std::move(e.id), std::move(e.candidates));
  }
  for (const auto& [key, person] : tree.persons) index_links(person.id, &person);
}

namespace {

// The ids a person's relations and event participants name, sorted, once each.
std::vector<std::string> ids_named_by(const Person& p) {
  std::vector<std::string> out;
  for (const auto& r : p.relations) out.push_back(r.target);
  for (const auto& e : p.events) out.insert(out.end(), e.participants.begin(), e.participants.end());
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

}  // namespace

void NoteTitleIndex::index_links(const std::string& id, const Person* record) {
  std::vector<std::string> now = record ? ids_named_by(*record) : std::vector<std::string>{};
  const auto kept = names_of_.find(id);
  if (kept == names_of_.end() ? now.empty() : kept->second == now) return;
  if (kept != names_of_.end()) {
    for (const std::string& target : kept->second) {
      auto namers = named_by_.find(target);
      if (namers == named_by_.end()) continue;
      std::erase(namers->second, id);
      if (namers->second.empty()) named_by_.erase(namers);
    }
    names_of_.erase(kept);
  }
  for (const std::string& target : now) {
    std::vector<std::string>& namers = named_by_[target];
    namers.insert(std::lower_bound(namers.begin(), namers.end(), id), id);
  }
  if (!now.empty()) names_of_.emplace(id, std::move(now));
}

const std::vector<std::string>& NoteTitleIndex::persons_naming(const std::string& id) const {
  static const std::vector<std::string> none;
  const auto found = named_by_.find(id);
  return found == named_by_.end() ? none : found->second;
}

void NoteTitleIndex::index_roots(const std::string& id, const Candidates& candidates) {
  // An id is listed once under each of its roots (the variants of a base
  // share one).
  std::vector<std::string_view> roots;
  for_each_title_root(candidates, [&](std::string_view root) {
    if (std::find(roots.begin(), roots.end(), root) == roots.end()) roots.push_back(root);
  });
  for (std::string_view root : roots) ids_by_root_[std::string(root)].push_back(id);
}

void NoteTitleIndex::unindex_roots(const std::string& id, const Candidates& candidates) {
  for_each_title_root(candidates, [&](std::string_view root) {
    auto found = ids_by_root_.find(std::string(root));
    if (found == ids_by_root_.end()) return;
    std::erase(found->second, id);
    if (found->second.empty()) ids_by_root_.erase(found);
  });
}

std::vector<std::string> NoteTitleIndex::closed_group(const std::vector<std::string_view>& seeds,
                                                      const Replaced& replaced) const {
  std::unordered_set<std::string_view> ids, roots;
  std::vector<std::string_view> todo;
  auto reach = [&](std::string_view id) {
    if (!ids.insert(id).second) return;
    auto follow = [&](const Candidates& candidates) {
      for_each_title_root(candidates, [&](std::string_view root) {
        if (roots.insert(root).second) todo.push_back(root);
      });
    };
    if (auto kept = candidates_.find(std::string(id)); kept != candidates_.end()) follow(kept->second);
    if (auto now = replaced.find(id); now != replaced.end() && now->second) follow(*now->second);
  };
  for (std::string_view id : seeds) reach(id);
  while (!todo.empty()) {
    const std::string_view root = todo.back();
    todo.pop_back();
    if (auto found = ids_by_root_.find(std::string(root)); found != ids_by_root_.end())
      for (const std::string& id : found->second) reach(id);
  }
  std::vector<std::string> out;
  out.reserve(ids.size());
  for (std::string_view id : ids) {
    // A person gone stays out; one kept or new takes part.
    const auto now = replaced.find(id);
    if (now != replaced.end() ? now->second != nullptr : candidates_.contains(std::string(id)))
      out.emplace_back(id);
  }
  std::sort(out.begin(), out.end());
  return out;
}

NoteTitles NoteTitleIndex::group_titles(const std::vector<std::string>& group, const Replaced& replaced) const {
  std::vector<TitleEntry> entries;
  entries.reserve(group.size());
  for (const std::string& id : group) {
    const auto now = replaced.find(id);
    const Candidates& candidates = now != replaced.end() ? *now->second : candidates_.at(id);
    entries.push_back(TitleEntry{id, candidates});
  }
  return assign_note_titles(entries, nullptr);
}

NoteTitles NoteTitleIndex::titles_after(const std::vector<std::pair<std::string, const Person*>>& records) const {
  std::vector<Candidates> made(records.size());
  Replaced replaced;
  std::vector<std::string_view> seeds;
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (records[i].second) {
      made[i] = person_note_title_candidates(*records[i].second);
      // A kept person whose candidates stay moves no title (a birth note).
      if (const auto kept = candidates_.find(records[i].first); kept != candidates_.end() && kept->second == made[i])
        continue;
    } else if (!candidates_.contains(records[i].first)) {
      continue;
    }
    replaced.insert_or_assign(records[i].first, records[i].second ? &made[i] : nullptr);
    seeds.emplace_back(records[i].first);
  }
  if (seeds.empty()) return {};
  return group_titles(closed_group(seeds, replaced), replaced);
}

void NoteTitleIndex::update(const std::vector<std::pair<std::string, const Person*>>& records) {
  for (const auto& [id, record] : records) index_links(id, record);
  std::vector<Candidates> made(records.size());
  Replaced replaced;
  std::vector<std::string_view> seeds;
  for (std::size_t i = 0; i < records.size(); ++i) {
    const auto kept = candidates_.find(records[i].first);
    if (records[i].second) {
      made[i] = person_note_title_candidates(*records[i].second);
      if (kept != candidates_.end() && kept->second == made[i]) continue;  // its titles cannot move
    } else if (kept == candidates_.end()) {
      continue;
    }
    replaced.insert_or_assign(records[i].first, records[i].second ? &made[i] : nullptr);
    seeds.emplace_back(records[i].first);
  }
  if (seeds.empty()) return;
  const std::vector<std::string> group = closed_group(seeds, replaced);
  NoteTitles titles = group_titles(group, replaced);
  for (std::size_t i = 0; i < records.size(); ++i) {
    const std::string& id = records[i].first;
    const auto now = replaced.find(id);
    if (now == replaced.end()) continue;
    if (auto kept = candidates_.find(id); kept != candidates_.end()) {
      unindex_roots(id, kept->second);
      candidates_.erase(kept);
    }
    titles_.erase(id);
    if (now->second) {
      index_roots(id, *now->second);
      candidates_.insert_or_assign(id, std::move(made[i]));
    }
  }
  for (auto& [id, title] : titles) titles_.insert_or_assign(id, std::move(title));
}

void NoteTitleIndex::update_from(const FamilyTree& tree, const std::vector<std::string>& ids) {
  std::vector<std::pair<std::string, const Person*>> records;
  records.reserve(ids.size());
  std::unordered_set<std::string_view> seen;
  for (const std::string& id : ids) {
    if (!seen.insert(id).second) continue;
    const auto found = tree.persons.find(id);
    records.emplace_back(id, found != tree.persons.end() ? &found->second : nullptr);
  }
  update(records);
}

namespace {

const Family* family_after_save(const SaveRewritePlan& plan, const FamilyTree& tree, const std::string& id) {
  if (auto changed = plan.families.find(id); changed != plan.families.end()) return &changed->second;
  if (auto kept = tree.families.find(id); kept != tree.families.end()) return &kept->second;
  return nullptr;
}

}  // namespace

void add_families_of_note(SaveRewritePlan& plan, const FamilyTree& tree, const Person& record) {
  for (const auto* list : {&record.families_as_child, &record.families_as_spouse})
    for (const std::string& fid : *list)
      if (!plan.families.contains(fid))
        if (auto kept = tree.families.find(fid); kept != tree.families.end()) plan.families.emplace(fid, kept->second);
}

SaveRewritePlan retitle_notes_after_edit(const FamilyTree& tree, const NoteTitleIndex& index, const Person& saved,
                                         const std::vector<Person>& further,
                                         const std::vector<Family>& changed_families) {
  SaveRewritePlan plan;
  plan.persons.insert_or_assign(saved.id, saved);
  for (const auto& p : further) plan.persons.insert_or_assign(p.id, p);
  std::vector<std::pair<std::string, const Person*>> records;
  for (const auto& [key, person] : plan.persons) records.emplace_back(key, &person);
  plan.titles = index.titles_after(records);
  plan.source_links = source_link_names(tree);
  for (const auto& f : changed_families) plan.families.insert_or_assign(f.id, f);
  for (const auto& [key, person] : plan.persons) plan.affected.insert(key);

  // `titles` holds every person whose title can move, namesakes included.
  const std::unordered_set<std::string> retitled = retitled_persons(plan.titles, index.titles());
  if (!retitled.empty()) {
    for (const std::string& id : retitled) plan.affected.insert(id);
    // The families holding a retitled person now: the changed ones, and the
    // kept ones its stored record lists.
    std::unordered_set<std::string> family_ids;
    for (const auto& f : changed_families) family_ids.insert(f.id);
    for (const std::string& id : retitled)
      if (auto stored = tree.persons.find(id); stored != tree.persons.end())
        for (const auto* list : {&stored->second.families_as_child, &stored->second.families_as_spouse})
          family_ids.insert(list->begin(), list->end());
    for (const std::string& fid : family_ids)
      if (const Family* family = family_after_save(plan, tree, fid))
        add_members_of_retitled_family(plan, *family, retitled);
    // The persons linking to a retitled one, from the index's lists.
    for (const std::string& id : retitled)
      for (const std::string& namer : index.persons_naming(id))
        if (!plan.persons.contains(namer)) plan.affected.insert(namer);
    for (const auto& [key, person] : plan.persons)
      if (names_one_of(person, retitled)) plan.affected.insert(key);
  }

  for (const auto& id : plan.affected) {
    plan.note_paths.emplace(id, person_note_rel_path(tree, id));
    if (auto p = plan.persons.find(id); p != plan.persons.end()) add_families_of_note(plan, tree, p->second);
    else if (auto q = tree.persons.find(id); q != tree.persons.end()) add_families_of_note(plan, tree, q->second);
  }
  return plan;
}

}  // namespace corvane
