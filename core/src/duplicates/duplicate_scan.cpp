#include "duplicates/duplicate_scan.hpp"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <limits>
#include <unordered_map>
#include <utility>

#include <fmt/format.h>

#include "duplicates/name_keys.hpp"

namespace corvane {

namespace {

std::string_view name_text(std::string_view given_a, std::string_view surname_key, std::string& buffer) {
  if (surname_key.empty()) return given_a;
  if (given_a.empty()) return surname_key;
  buffer = fmt::format("{} {}", given_a, surname_key);
  return buffer;
}

// One person of the scan, with what deciding the kept record needs worked
// out once rather than per pair.
struct ScanEntry {
  NameKeyEntry key;
  std::string surname;
  std::size_t first_word_size = 0;
  std::size_t detail = 0;
  std::uint64_t number = 0;
  // Places of the surname, the first given word and the whole given key
  // among all the distinct texts of their kind, in byte order: comparing
  // two ranks is comparing the two texts.
  std::uint32_t surname_rank = 0;
  std::uint32_t first_rank = 0;
  std::uint32_t given_rank = 0;

  std::string_view first() const { return std::string_view(key.given_key).substr(0, first_word_size); }
};

struct ScanContext {
  const std::vector<ScanEntry>& entries;
  std::string_view surname;
  std::vector<DuplicatePair>& out;
};

// Scores one pair (ids in byte order, so that a full tie keeps the smaller
// id) and lists it when it qualifies. False once the list is full.
bool consider_duplicate_pair(ScanContext& context, std::uint32_t a, std::uint32_t b) {
  const ScanEntry* first = &context.entries[a];
  const ScanEntry* second = &context.entries[b];
  if (second->key.id < first->key.id) std::swap(first, second);
  bool keep_first = first->detail > second->detail ||
                    (first->detail == second->detail && first->number <= second->number);
  const ScanEntry& keep = keep_first ? *first : *second;
  const ScanEntry& drop = keep_first ? *second : *first;
  auto scored = score_duplicate_candidate(keep.key.given_key, drop.key.given_key, keep.key.birth_year,
                                          drop.key.birth_year, context.surname);
  if (scored && scored->score >= kDuplicateListingScore)
    context.out.push_back({keep.key.id, drop.key.id, scored->score, std::move(scored->reason)});
  return context.out.size() < kMaxDuplicatePairs;
}

using Indices = std::vector<std::uint32_t>;

// Walks the runs of equal `key` of a sorted list; `visit` answers false to stop.
template <typename Key, typename Visit>
bool for_each_run(const Indices& list, Key key, Visit visit) {
  for (std::size_t lo = 0; lo < list.size();) {
    std::size_t hi = lo + 1;
    while (hi < list.size() && key(list[hi]) == key(list[lo])) ++hi;
    if (!visit(lo, hi)) return false;
    lo = hi;
  }
  return true;
}

// Every pair within `left` and every pair of one of `left` with one of `right`.
bool consider_with(ScanContext& context, const Indices& left, const Indices& right) {
  for (std::size_t i = 0; i < left.size(); ++i) {
    for (std::size_t j = i + 1; j < left.size(); ++j)
      if (!consider_duplicate_pair(context, left[i], left[j])) return false;
    for (std::uint32_t other : right)
      if (!consider_duplicate_pair(context, left[i], other)) return false;
  }
  return true;
}

// One block of persons with the same surname and first given word, in id
// order. Only pairs that reach the listing score are looked at: births at
// most three years apart, or a birth missing and the whole given key equal.
bool scan_first_word_block(ScanContext& context, Indices block) {
  const auto& e = context.entries;
  Indices dated;
  for (std::uint32_t i : block)
    if (e[i].key.birth_year) dated.push_back(i);
  std::stable_sort(dated.begin(), dated.end(),
                   [&](std::uint32_t a, std::uint32_t b) { return *e[a].key.birth_year < *e[b].key.birth_year; });
  for (std::size_t i = 0; i < dated.size(); ++i) {
    std::int64_t year = *e[dated[i]].key.birth_year;
    for (std::size_t j = i + 1; j < dated.size() && std::int64_t{*e[dated[j]].key.birth_year} - year <= 3; ++j)
      if (!consider_duplicate_pair(context, dated[i], dated[j])) return false;
  }

  std::stable_sort(block.begin(), block.end(),
                   [&](std::uint32_t a, std::uint32_t b) { return e[a].given_rank < e[b].given_rank; });
  Indices undated, with_year;
  return for_each_run(block, [&](std::uint32_t i) { return e[i].given_rank; },
                      [&](std::size_t lo, std::size_t hi) {
                        undated.clear();
                        with_year.clear();
                        for (std::size_t k = lo; k < hi; ++k)
                          (e[block[k]].key.birth_year ? with_year : undated).push_back(block[k]);
                        return consider_with(context, undated, with_year);
                      });
}

// One surname group, in id order: its first-word blocks by first word,
// then its birth-year blocks by year, where only pairs with a missing given
// name are new (and all of them qualify).
bool scan_surname_group(ScanContext& context, const Indices& group) {
  const auto& e = context.entries;
  Indices named;
  for (std::uint32_t i : group)
    if (!e[i].key.given_key.empty()) named.push_back(i);
  std::stable_sort(named.begin(), named.end(),
                   [&](std::uint32_t a, std::uint32_t b) { return e[a].first_rank < e[b].first_rank; });
  bool going = for_each_run(named, [&](std::uint32_t i) { return e[i].first_rank; },
                            [&](std::size_t lo, std::size_t hi) {
                              return scan_first_word_block(
                                  context, Indices(named.begin() + static_cast<std::ptrdiff_t>(lo),
                                                   named.begin() + static_cast<std::ptrdiff_t>(hi)));
                            });
  if (!going) return false;

  Indices dated;
  for (std::uint32_t i : group)
    if (e[i].key.birth_year) dated.push_back(i);
  std::stable_sort(dated.begin(), dated.end(),
                   [&](std::uint32_t a, std::uint32_t b) { return *e[a].key.birth_year < *e[b].key.birth_year; });
  Indices unnamed, with_name;
  return for_each_run(dated, [&](std::uint32_t i) { return *e[i].key.birth_year; },
                      [&](std::size_t lo, std::size_t hi) {
                        unnamed.clear();
                        with_name.clear();
                        for (std::size_t k = lo; k < hi; ++k)
                          (e[dated[k]].key.given_key.empty() ? unnamed : with_name).push_back(dated[k]);
                        return consider_with(context, unnamed, with_name);
                      });
}

}  // namespace

std::optional<DuplicateScore> score_duplicate_candidate(std::string_view given_a, std::string_view given_b,
                                                        std::optional<std::int32_t> birth_year_a,
                                                        std::optional<std::int32_t> birth_year_b,
                                                        std::string_view surname_key) {
  std::uint8_t name_points = 0;
  if (!given_a.empty() && given_a == given_b)
    name_points = 50;
  else if (!given_a.empty() && first_word(given_a) == first_word(given_b))
    name_points = 35;
  else if (given_a.empty() || given_b.empty())
    name_points = 10;
  else
    return std::nullopt;

  std::uint8_t birth_points = 5;
  std::string birth_text;
  if (birth_year_a && birth_year_b) {
    std::int64_t gap = std::abs(std::int64_t{*birth_year_a} - std::int64_t{*birth_year_b});
    if (gap == 0) {
      birth_points = 50;
      birth_text = fmt::format("birth {}", *birth_year_a);
    } else if (gap == 1) {
      birth_points = 38;
      birth_text = fmt::format("birth ~{}", *birth_year_a);
    } else if (gap <= 3) {
      birth_points = 22;
      birth_text = fmt::format("birth ≈{}", *birth_year_a);
    } else {
      return std::nullopt;
    }
  } else {
    birth_text = "no birth date";
  }

  std::string buffer;
  std::string_view name = name_text(given_a, surname_key, buffer);
  return DuplicateScore{static_cast<std::uint8_t>(name_points + birth_points), fmt::format("{} · {}", name, birth_text)};
}

namespace {

std::size_t detail_count_of(const Person& p) {
  return p.events.size() + p.attributes.size() + p.sources.size() + p.tags().size() + p.families_as_child.size() +
         p.families_as_spouse.size() + (p.birth ? 1 : 0) + (p.death ? 1 : 0) + (p.notes ? 1 : 0);
}

// Gives each entry the rank of its text (`text(i)`) among the distinct
// texts of all entries, in byte order, through `rank(i)`. Linear in the
// entries but for sorting the distinct texts, of which there are few (names).
template <typename Text, typename Rank>
void rank_texts(std::size_t count, Text text, Rank rank) {
  std::unordered_map<std::string_view, std::uint32_t> distinct;
  std::vector<std::uint32_t> of_entry(count);
  for (std::size_t i = 0; i < count; ++i)
    of_entry[i] = distinct.try_emplace(text(i), static_cast<std::uint32_t>(distinct.size())).first->second;
  std::vector<std::pair<std::string_view, std::uint32_t>> sorted(distinct.begin(), distinct.end());
  std::sort(sorted.begin(), sorted.end());
  std::vector<std::uint32_t> rank_of(sorted.size());
  for (std::uint32_t r = 0; r < sorted.size(); ++r) rank_of[sorted[r].second] = r;
  for (std::size_t i = 0; i < count; ++i) rank(i) = rank_of[of_entry[i]];
}

// The first 16 bytes of an id as two big-endian words (zeros past its
// end): two ids whose words differ compare as their words do.
struct IdPrefix {
  std::uint64_t high = 0, low = 0;
  auto operator<=>(const IdPrefix&) const = default;
};

IdPrefix id_prefix(std::string_view id) {
  IdPrefix p;
  for (std::size_t i = 0; i < 16; ++i) {
    const std::uint64_t byte = i < id.size() ? static_cast<unsigned char>(id[i]) : 0;
    (i < 8 ? p.high : p.low) |= byte << (8 * (7 - i % 8));
  }
  return p;
}

}  // namespace

std::size_t person_detail_count(const FamilyTree& tree, std::string_view id) {
  auto it = tree.persons.find(std::string(id));
  return it == tree.persons.end() ? 0 : detail_count_of(it->second);
}

std::uint64_t person_id_number(std::string_view id) {
  constexpr std::uint64_t unreadable = std::numeric_limits<std::uint64_t>::max();
  while (!id.empty() && id.front() == '@') id.remove_prefix(1);
  while (!id.empty() && id.back() == '@') id.remove_suffix(1);
  auto ascii_letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  while (!id.empty() && ascii_letter(id.front())) id.remove_prefix(1);
  if (!id.empty() && id.front() == '+') id.remove_prefix(1);
  if (id.empty() || id.front() < '0' || id.front() > '9') return unreadable;
  std::uint64_t value = 0;
  auto [end, error] = std::from_chars(id.data(), id.data() + id.size(), value);
  if (error != std::errc() || end != id.data() + id.size()) return unreadable;
  return value;
}

std::vector<DuplicatePair> scan_duplicate_persons(const FamilyTree& tree) {
  std::vector<ScanEntry> entries;
  entries.reserve(tree.persons.size());
  for (const auto& [id, person] : tree.persons) {
    ScanEntry entry;
    entry.key.id = id;
    if (auto keys = person_name_keys(person)) {
      entry.key.given_key = std::move(keys->given);
      entry.surname = std::move(keys->surname);
    }
    entry.key.birth_year = person.birth_year();
    entry.first_word_size = first_word(entry.key.given_key).size();
    entry.detail = detail_count_of(person);
    entry.number = person_id_number(id);
    entries.push_back(std::move(entry));
  }

  // Groups and blocks are visited in the byte order of their keys, so a scan
  // that reaches the cap finds the same pairs every time.
  // Names are compared by rank and ids by their first bytes as numbers, so
  // the sorts below compare small numbers and seldom read a text.
  rank_texts(entries.size(), [&](std::size_t i) -> std::string_view { return entries[i].surname; },
             [&](std::size_t i) -> std::uint32_t& { return entries[i].surname_rank; });
  rank_texts(entries.size(), [&](std::size_t i) { return entries[i].first(); },
             [&](std::size_t i) -> std::uint32_t& { return entries[i].first_rank; });
  rank_texts(entries.size(), [&](std::size_t i) -> std::string_view { return entries[i].key.given_key; },
             [&](std::size_t i) -> std::uint32_t& { return entries[i].given_rank; });
  struct OrderKey {
    std::uint32_t surname_rank;
    std::uint32_t entry;
    IdPrefix id;
  };
  std::vector<OrderKey> keys(entries.size());
  for (std::uint32_t i = 0; i < keys.size(); ++i) keys[i] = {entries[i].surname_rank, i, id_prefix(entries[i].key.id)};
  std::sort(keys.begin(), keys.end(), [&](const OrderKey& a, const OrderKey& b) {
    if (a.surname_rank != b.surname_rank) return a.surname_rank < b.surname_rank;
    if (a.id != b.id) return a.id < b.id;
    return entries[a.entry].key.id < entries[b.entry].key.id;
  });
  Indices order(entries.size());
  for (std::uint32_t i = 0; i < order.size(); ++i) order[i] = keys[i].entry;

  std::vector<DuplicatePair> out;
  Indices group;
  for (std::size_t lo = 0; lo < order.size();) {
    std::size_t hi = lo + 1;
    while (hi < order.size() && entries[order[hi]].surname_rank == entries[order[lo]].surname_rank) ++hi;
    group.assign(order.begin() + static_cast<std::ptrdiff_t>(lo), order.begin() + static_cast<std::ptrdiff_t>(hi));
    ScanContext context{entries, entries[order[lo]].surname, out};
    if (!scan_surname_group(context, group)) break;
    lo = hi;
  }

  std::stable_sort(out.begin(), out.end(), [](const DuplicatePair& a, const DuplicatePair& b) {
    if (a.score != b.score) return a.score > b.score;
    if (a.keep != b.keep) return a.keep < b.keep;
    return a.drop < b.drop;
  });
  return out;
}

}  // namespace corvane
