#include "load/family_build.hpp"
#include "load/prefetch.hpp"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstdint>
#include <functional>
#include <limits>
#include <mutex>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>

#include <fmt/format.h>
#include <oneapi/tbb/blocked_range.h>
#include <oneapi/tbb/parallel_for.h>
#include <oneapi/tbb/parallel_sort.h>

#include "model/union_words.hpp"
#include "view_table.hpp"
#include "model/ids.hpp"
#include "model/membership.hpp"
#include "model/parallel_values.hpp"

namespace corvane {

namespace {

// Couples as views into the persons' ids and their resolved links, which
// outlive the pass: the CoupleKey of those ids without copies. The pass
// over a map of persons compares its ids so, by their texts.
struct CoupleView {
  std::string_view first;
  std::string_view second;
  bool two = false;  // second present
  // Kept: the table of couples asks for the hash of the keys it passes while
  // probing, and their ids lie apart in memory.
  std::size_t hash = 0;
  bool operator==(const CoupleView& o) const {
    return hash == o.hash && first == o.first && two == o.two && (!two || second == o.second);
  }
};

// CoupleKey's order: first byte by byte, then absent second before present,
// then second.
int compare_couples(const CoupleView& a, const CoupleView& b) {
  if (int c = a.first.compare(b.first)) return c;
  if (a.two != b.two) return a.two ? 1 : -1;
  return a.two ? a.second.compare(b.second) : 0;
}

std::size_t couple_hash(const CoupleView& k) {
  std::size_t h = std::hash<std::string_view>{}(k.first);
  if (k.two) h ^= std::hash<std::string_view>{}(k.second) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
  return h;
}

struct CoupleViewHash {
  std::size_t operator()(const CoupleView& k) const { return k.hash; }
};

CoupleView couple(std::string_view first, std::string_view second, bool two) {
  CoupleView k{first, second, two};
  k.hash = couple_hash(k);
  return k;
}

// As couple_key_of_ids.
CoupleView couple_of_ids(std::string_view a, std::string_view b) {
  if (a == b) return couple(a, {}, false);
  if (a < b) return couple(a, b, true);
  return couple(b, a, true);
}

// A person as the pass knows it: a code whose order is the order of the
// ids' texts, so that couples are pairs of numbers, hashed, compared and
// sorted without the ids being fetched. The persons of the visiting order
// take their place in it plus one; the id "" (and no id) takes 0, as an
// absent partner does; an id outside the order (only callers other than a
// load name such ids) takes kOutside plus its place among those, met first.
using PersonCode = std::uint32_t;
constexpr PersonCode kOutside = 0x80000000u;
// No place in the visiting order.
constexpr std::uint32_t kNoPlace = UINT32_MAX;

// A couple as two codes in one number: the first partner in the high half,
// the second (0: none) in the low half. Their order as numbers is
// CoupleKey's order: first, then absent second before present, then second.
using CoupleCode = std::uint64_t;

CoupleCode couple_code(PersonCode first, PersonCode second) { return (CoupleCode(first) << 32) | second; }
PersonCode first_of(CoupleCode c) { return static_cast<PersonCode>(c >> 32); }
PersonCode second_of(CoupleCode c) { return static_cast<PersonCode>(c & 0xffffffffu); }

// Couple codes spread over the whole hash (the slots take its low bits,
// the tags its high ones).
struct CoupleHash {
  std::size_t operator()(CoupleCode c) const {
    std::uint64_t h = (c ^ (c >> 29)) * 0xbf58476d1ce4e5b9ULL;
    return static_cast<std::size_t>((h ^ (h >> 32)) * 0x9e3779b97f4a7c15ULL);
  }
};

// The order's ids found by where they lie: a load's links point at the
// persons' own ids. Open-addressed over the pointers' values.
class PointerPlaces {
 public:
  explicit PointerPlaces(const PersonLinksById& order) {
    std::size_t size = 16;
    while (size < order.size() * 2) size *= 2;
    shift_ = 64 - static_cast<unsigned>(std::countr_zero(size));
    slots_.assign(size, Slot{});
    for (std::size_t p = 0; p < order.size(); ++p) {
      std::size_t i = start(order[p].first);
      while (slots_[i].id) i = (i + 1) & (slots_.size() - 1);
      slots_[i] = {order[p].first, static_cast<std::uint32_t>(p)};
    }
  }
  // The place of the id at `id`, or UINT32_MAX when no id of the order lies there.
  std::uint32_t find(const std::string* id) const {
    for (std::size_t i = start(id);; i = (i + 1) & (slots_.size() - 1)) {
      if (slots_[i].id == id) return slots_[i].place;
      if (!slots_[i].id) return UINT32_MAX;
    }
  }
  void prefetch(const std::string* id) const { corvane::prefetch(&slots_[start(id)]); }

 private:
  struct Slot {
    const std::string* id = nullptr;
    std::uint32_t place = 0;
  };
  std::size_t start(const std::string* id) const {
    return static_cast<std::size_t>((reinterpret_cast<std::uintptr_t>(id) * 0x9e3779b97f4a7c15ULL) >> shift_);
  }
  std::vector<Slot> slots_;
  unsigned shift_ = 0;
};

// Each id's code: by where it lies, else by its text among the order's,
// else as an id outside the order.
class PersonCodes {
 public:
  explicit PersonCodes(const PersonLinksById& order)
      : order_(order), places_(order), first_empty_(!order.empty() && order.front().first->empty()) {}

  PersonCode own(std::size_t p) const { return p == 0 && first_empty_ ? 0 : static_cast<PersonCode>(p + 1); }

  PersonCode of(const std::string* id) {
    const std::uint32_t p = places_.find(id);
    if (p != UINT32_MAX) return own(p);
    return of_text(id);
  }
  void prefetch(const std::string* id) const { places_.prefetch(id); }

  // The couple of two ids, CoupleKey's rule: both in byte order, one when
  // they are the same.
  CoupleCode couple(PersonCode a, PersonCode b) const {
    if (a == b) return couple_code(a, 0);
    return less(a, b) ? couple_code(a, b) : couple_code(b, a);
  }

  // The id of a code (null for 0).
  const std::string* id(PersonCode c) const {
    if (c == 0) return nullptr;
    if (c & kOutside) return outside_[c & ~kOutside];
    return order_[c - 1].first;
  }
  bool any_outside() const { return !outside_.empty(); }

  // The codes renumbered in the order of their texts once every id is met:
  // an id outside the order falls between the order's ids.
  std::vector<PersonCode> ranks_in_order() const {
    std::vector<std::uint32_t> by_text(outside_.size());
    for (std::uint32_t k = 0; k < by_text.size(); ++k) by_text[k] = k;
    std::sort(by_text.begin(), by_text.end(), [&](std::uint32_t a, std::uint32_t b) { return *outside_[a] < *outside_[b]; });
    // rank[c] for c < order size + 1, then rank of outside k at order size + 1 + k.
    std::vector<PersonCode> rank(order_.size() + 1 + outside_.size(), 0);
    std::size_t k = 0;
    PersonCode next = 1;
    for (std::size_t p = 0; p < order_.size(); ++p) {
      const std::string& id = *order_[p].first;
      for (; k < by_text.size() && *outside_[by_text[k]] < id; ++k) rank[order_.size() + 1 + by_text[k]] = next++;
      rank[p + 1] = own(p) == 0 ? 0 : next++;
    }
    for (; k < by_text.size(); ++k) rank[order_.size() + 1 + by_text[k]] = next++;
    return rank;
  }
  std::size_t index_of(PersonCode c) const { return c & kOutside ? order_.size() + 1 + (c & ~kOutside) : c; }

 private:
  bool less(PersonCode a, PersonCode b) const {
    if (!((a | b) & kOutside)) return a < b;
    const std::string* x = id(a);
    const std::string* y = id(b);
    return (x ? std::string_view(*x) : std::string_view()) < (y ? std::string_view(*y) : std::string_view());
  }

  PersonCode of_text(const std::string* id) {
    if (id->empty()) return 0;
    auto at = std::lower_bound(order_.begin(), order_.end(), *id,
                               [](const auto& entry, const std::string& text) { return *entry.first < text; });
    if (at != order_.end() && *at->first == *id) return own(static_cast<std::size_t>(at - order_.begin()));
    auto [it, added] = outside_at_.try_emplace(*id, static_cast<PersonCode>(outside_.size()));
    if (added) outside_.push_back(id);
    return kOutside | it->second;
  }

  const PersonLinksById& order_;
  PointerPlaces places_;
  bool first_empty_;
  std::vector<const std::string*> outside_;
  std::unordered_map<std::string_view, PersonCode> outside_at_;
};

template <class Couple>
struct FamilyKey {
  Couple couple{};
  std::optional<std::uint64_t> number;
};

// The two ways of keying the couples, each with what the pass asks of its
// couples: made from a person's place and its links, their partners, and
// the families sorted by couple, then absent number before present, then
// number.
//
// By the ids' texts.
class TextKeys {
 public:
  using Couple = CoupleView;
  using Hash = CoupleViewHash;

  TextKeys(const PersonLinksById& order, std::span<Person* const>) : order_(order) {}

  Couple alone(std::size_t p) const { return couple(*order_[p].first, {}, false); }
  Couple with(std::size_t p, const std::string& spouse) const { return couple_of_ids(*order_[p].first, spouse); }
  Couple parents(const ParentPair& pair) const {
    return pair.second ? couple_of_ids(*pair.first, *pair.second) : couple(*pair.first, {}, false);
  }
  static Couple nobody() { return couple({}, {}, false); }
  void prefetch(const std::string* id) const { corvane::prefetch(id); }

  static bool has(const Couple& c, int side) { return side == 0 ? !c.first.empty() : c.two; }
  static std::string_view id(const Couple& c, int side) { return side == 0 ? c.first : c.second; }
  bool is(const Couple& c, int side, std::uint32_t p) const { return id(c, side) == *order_[p].first; }
  template <class PersonOf>
  Person* person(const Couple&, int, const std::string& id, PersonOf& person_of) const {
    return person_of(id);
  }
  // The place in the visiting order of a partner's id, or kNoPlace.
  std::uint32_t place(const Couple&, int, const std::string& id) const {
    auto at = std::lower_bound(order_.begin(), order_.end(), id,
                               [](const auto& entry, const std::string& text) { return *entry.first < text; });
    return at != order_.end() && *at->first == id ? static_cast<std::uint32_t>(at - order_.begin()) : kNoPlace;
  }

  void sort(std::vector<std::uint32_t>& sorted, const std::vector<FamilyKey<Couple>>& keys) const {
    oneapi::tbb::parallel_sort(sorted.begin(), sorted.end(), [&](std::uint32_t x, std::uint32_t y) {
      if (int c = compare_couples(keys[x].couple, keys[y].couple)) return c < 0;
      return keys[x].number < keys[y].number;
    });
  }

 private:
  const PersonLinksById& order_;
};

// By the codes.
class CodeKeys {
 public:
  using Couple = CoupleCode;
  using Hash = CoupleHash;

  CodeKeys(const PersonLinksById& order, std::span<Person* const> person_at) : codes_(order), person_at_(person_at) {}

  Couple alone(std::size_t p) const { return couple_code(codes_.own(p), 0); }
  Couple with(std::size_t p, const std::string& spouse) { return codes_.couple(codes_.own(p), codes_.of(&spouse)); }
  Couple parents(const ParentPair& pair) {
    const PersonCode first = codes_.of(pair.first);
    return pair.second ? codes_.couple(first, codes_.of(pair.second)) : couple_code(first, 0);
  }
  static Couple nobody() { return 0; }
  void prefetch(const std::string* id) const { codes_.prefetch(id); }

  static PersonCode code(Couple c, int side) { return side == 0 ? first_of(c) : second_of(c); }
  static bool has(Couple c, int side) { return code(c, side) != 0; }
  std::string_view id(Couple c, int side) const { return *codes_.id(code(c, side)); }
  bool is(Couple c, int side, std::uint32_t p) const { return code(c, side) == codes_.own(p); }
  template <class PersonOf>
  Person* person(Couple c, int side, const std::string& id, PersonOf& person_of) const {
    const PersonCode at = code(c, side);
    return at & kOutside ? person_of(id) : person_at_[at - 1];
  }
  std::uint32_t place(Couple c, int side, const std::string&) const {
    const PersonCode at = code(c, side);
    return at & kOutside ? kNoPlace : at - 1;
  }

  void sort(std::vector<std::uint32_t>& sorted, const std::vector<FamilyKey<Couple>>& keys) const {
    if (!codes_.any_outside()) {
      oneapi::tbb::parallel_sort(sorted.begin(), sorted.end(), [&](std::uint32_t x, std::uint32_t y) {
        if (keys[x].couple != keys[y].couple) return keys[x].couple < keys[y].couple;
        return keys[x].number < keys[y].number;
      });
      return;
    }
    // Ids outside the order fall between its ids: the couples compared by
    // their partners' places among all the ids.
    const std::vector<PersonCode> rank = codes_.ranks_in_order();
    auto ranked = [&](CoupleCode c) {
      return couple_code(rank[codes_.index_of(first_of(c))], rank[codes_.index_of(second_of(c))]);
    };
    std::sort(sorted.begin(), sorted.end(), [&](std::uint32_t x, std::uint32_t y) {
      const CoupleCode a = ranked(keys[x].couple), b = ranked(keys[y].couple);
      if (a != b) return a < b;
      return keys[x].number < keys[y].number;
    });
  }

 private:
  PersonCodes codes_;
  std::span<Person* const> person_at_;
};

constexpr std::uint32_t kNoFamily = std::numeric_limits<std::uint32_t>::max();

// A table for the pass's couples and union numbers: the entries in one
// block over open-addressed slots. A node-based map allocates once per
// couple and puts each apart in memory; the pass only adds and finds, and
// frees the table whole.
template <class Key, class Value, class HashOf>
class FlatTable {
 public:
  explicit FlatTable(std::size_t expected) : slots_(expected) { entries_.reserve(expected); }

  // The value of `key`, made from `value` when the key is new.
  Value& try_emplace(const Key& key, Value value = {}) {
    const std::size_t hash = HashOf{}(key);
    const auto found = slots_.find(hash, [&](std::uint32_t i) { return entries_[i].first == key; });
    if (found != HashSlots::kMissing) return entries_[found].second;
    const auto index = static_cast<std::uint32_t>(entries_.size());
    entries_.push_back({key, std::move(value)});
    slots_.add(hash, index, [&](std::uint32_t i) { return HashOf{}(entries_[i].first); });
    return entries_[index].second;
  }

  const Value* find(const Key& key) const {
    const std::size_t hash = HashOf{}(key);
    const auto found = slots_.find(hash, [&](std::uint32_t i) { return entries_[i].first == key; });
    return found == HashSlots::kMissing ? nullptr : &entries_[found].second;
  }
  bool contains(const Key& key) const { return find(key) != nullptr; }
  bool empty() const { return entries_.empty(); }
  // Gone with its room.
  void release() {
    std::vector<std::pair<Key, Value>>().swap(entries_);
    slots_.release();
  }

 private:
  std::vector<std::pair<Key, Value>> entries_;
  HashSlots slots_;
};

// Union numbers spread over the whole hash (the slots take its low bits,
// the tags its high ones).
struct NumberHash {
  std::size_t operator()(std::uint64_t n) const { return static_cast<std::size_t>((n + 1) * 0x9e3779b97f4a7c15ULL); }
};

// What one couple's entries say: the union numbers of its union entries and
// its families, a list through FamilyKeys::next.
struct CoupleEntry {
  bool any_union = false;  // a union entry names the couple
  bool all_numbered = true;
  std::uint64_t lowest = std::numeric_limits<std::uint64_t>::max();
  std::uint32_t first_family = kNoFamily;
};

// The families in the order they were first named.
template <class Couple>
struct FamilyKeys {
  std::vector<FamilyKey<Couple>> keys;
  std::vector<std::uint32_t> next;  // the couple's next family

  std::uint32_t family_of(CoupleEntry& entry, const Couple& couple, std::optional<std::uint64_t> number) {
    std::uint32_t last = kNoFamily;
    for (std::uint32_t f = entry.first_family; f != kNoFamily; f = next[f]) {
      if (keys[f].number == number) return f;
      last = f;
    }
    const auto f = static_cast<std::uint32_t>(keys.size());
    keys.push_back({couple, number});
    next.push_back(kNoFamily);
    (last == kNoFamily ? entry.first_family : next[last]) = f;
    return f;
  }
};

// A child's link to the family of one of its parent groups.
struct ChildLink {
  std::uint32_t family;
  std::uint32_t person;  // place in the visiting order
  ChildKind kind;
};

// A union entry of a partner of the family.
struct UnionLink {
  std::uint32_t family;
  std::uint32_t person;  // the entry's, its place in the visiting order
  FamilyUnion* entry;
};

// The links grouped by family, each family's in the order they were made.
template <class Link>
void group_by_family(std::vector<Link>& links, std::size_t families, std::vector<std::uint32_t>& first) {
  first.assign(families + 1, 0);
  for (const Link& l : links) ++first[l.family + 1];
  for (std::size_t f = 0; f < families; ++f) first[f + 1] += first[f];
  std::vector<Link> grouped(links.size());
  std::vector<std::uint32_t> at(first.begin(), first.end() - 1);
  for (const Link& l : links) grouped[at[l.family]++] = l;
  links = std::move(grouped);
}

// "@F<number>@", as fmt would write it, without its formatting machinery:
// one per family of a load.
std::string family_id_of_number(std::size_t number) {
  char text[24] = {'@', 'F'};
  char* end = std::to_chars(text + 2, text + sizeof text - 1, number).ptr;
  *end++ = '@';
  return std::string(text, end);
}

std::optional<std::uint64_t> number_of(const std::optional<UnionId>& id) {
  if (!id) return std::nullopt;
  return id->value;
}

bool same_family_event(const Event& existing, const Event& incoming) {
  return couple_events_match(existing, incoming);
}

// Whether merging these events one by one into an empty list keeps each
// of them: none matches one before it.
bool no_two_merge(const std::vector<Event>& events) {
  for (std::size_t i = 1; i < events.size(); ++i)
    for (std::size_t j = 0; j < i; ++j)
      if (same_family_event(events[j], events[i])) return false;
  return true;
}

}  // namespace

std::unordered_map<std::string, Family> build_families_from_links(
    std::unordered_map<std::string, Person>& persons, std::unordered_map<std::string, PersonLinks>& links) {
  std::vector<FamilyLinks> family(links.size());
  PersonLinksById order;
  order.reserve(links.size());
  for (auto& [id, l] : links) {
    family[order.size()] = family_links_of(l.resolved);
    order.emplace_back(&id, &family[order.size()]);
  }
  std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return *a.first < *b.first; });
  return build_families_from_links(persons, order);
}

namespace {

// The pass itself. `person_of(id)` is the person of an id the links do not
// place (a partner named only by the other partner or the children), null
// for none; `reset_unlinked(linked)` clears the family lists of the persons
// without links, `linked` being how many persons the links reached.
template <class Keys, class PersonOf, class ResetUnlinked>
std::unordered_map<std::string, Family> build_families(const PersonLinksById& order,
                                                       std::span<Person* const> person_at, PersonOf&& person_of,
                                                       ResetUnlinked&& reset_unlinked,
                                                       std::vector<Family*>* in_number_order = nullptr,
                                                       const FamilyFinish* finish = nullptr) {
  using Couple = typename Keys::Couple;
  Keys codes(order, person_at);
  // 1. Visiting order: by person id (the caller's).
  // 2. Couple unions; each union entry's family.
  // Room for as many couples as half the persons: a couple is named by
  // both its partners and by its children, and the table grows past that.
  // Its slots are touched whole when made, its entries only as they come.
  FlatTable<std::uint64_t, Couple, NumberHash> union_couples(order.size() / 2);
  FlatTable<Couple, CoupleEntry, typename Keys::Hash> couples(order.size() / 2);
  FamilyKeys<Couple> families_named;
  families_named.keys.reserve(order.size());
  families_named.next.reserve(order.size());
  // Room for one union entry a person, touched only as the entries come: a
  // list grown by doubling would touch its room again at each move.
  std::vector<UnionLink> union_links;
  union_links.reserve(order.size());
  for (std::size_t p = 0; p < order.size(); ++p) {
    // Each couple's ids lie with their persons, apart from one another: the
    // union entries a few persons ahead are fetched first, then their ids
    // (or where their codes are found).
    if (p + 16 < order.size()) prefetch(order[p + 16].second->marriages.data());
    if (p + 8 < order.size()) {
      if constexpr (std::is_same_v<Keys, TextKeys>) prefetch(order[p + 8].first);
      for (const FamilyUnion& ahead : order[p + 8].second->marriages)
        if (ahead.spouse) codes.prefetch(ahead.spouse);
    }
    for (auto& m : order[p].second->marriages) {
      const Couple key = m.spouse ? codes.with(p, *m.spouse) : codes.alone(p);
      if (m.union_id) union_couples.try_emplace(m.union_id->value, key);
      CoupleEntry& entry = couples.try_emplace(key);
      entry.any_union = true;
      if (m.union_id)
        entry.lowest = std::min(entry.lowest, m.union_id->value);
      else
        entry.all_numbered = false;
      union_links.push_back(
          {families_named.family_of(entry, key, number_of(m.union_id)), static_cast<std::uint32_t>(p), &m});
    }
  }

  // 3. Child links.
  std::vector<ChildLink> child_links;
  child_links.reserve(order.size());
  std::vector<std::pair<std::uint32_t, std::string>> unmatched_parent_unions;  // person's place, text
  std::vector<std::uint64_t> candidates, used;  // one person's at a time
  std::vector<std::optional<std::uint64_t>> numbers;  // of each parent union text, read once
  for (std::size_t p = 0; p < order.size(); ++p) {
    FamilyLinks* r = order[p].second;
    if (p + 16 < order.size()) {
      const FamilyLinks& ahead = *order[p + 16].second;
      prefetch(ahead.parents.data());
      prefetch(ahead.parent_unions.data());
    }
    if (p + 8 < order.size()) {
      for (const ParentPair& ahead : order[p + 8].second->parents) {
        codes.prefetch(ahead.first);
        if (ahead.second) codes.prefetch(ahead.second);
      }
    }
    candidates.clear();
    numbers.clear();
    for (const auto& t : r->parent_unions) {
      numbers.push_back(parse_union_number(t));
      if (numbers.back()) candidates.push_back(*numbers.back());
    }
    used.clear();
    bool has_parents = false;
    for (const ParentPair& parents : r->parents) {
      has_parents = true;
      const Couple key = codes.parents(parents);
      std::optional<std::uint64_t> number;
      if (!union_couples.empty()) {
        for (std::uint64_t c : candidates) {
          const Couple* named = union_couples.find(c);
          if (named && *named == key) {
            number = c;
            used.push_back(c);
            break;
          }
        }
      }
      CoupleEntry& entry = couples.try_emplace(key);
      if (!number && entry.any_union && entry.all_numbered) number = entry.lowest;
      child_links.push_back(
          {families_named.family_of(entry, key, number), static_cast<std::uint32_t>(p), parents.kind});
    }
    for (std::size_t u = 0; u < r->parent_unions.size(); ++u) {
      const std::string& t = r->parent_unions[u];
      const std::optional<std::uint64_t> n = numbers[u];
      if (n && std::find(used.begin(), used.end(), *n) != used.end()) continue;
      if (n && !has_parents && !union_couples.contains(*n)) {
        // A union no couple describes, named by a person without parents:
        // the children it names are siblings whose parents are unknown, a
        // family without partners.
        // The child's note may describe the union itself (its events,
        // sources, note) and the child's kind in it, as a partner's note
        // describes a marriage.
        const Couple nobody = Keys::nobody();
        CoupleEntry& entry = couples.try_emplace(nobody);
        const std::uint32_t family = families_named.family_of(entry, nobody, *n);
        ChildKind kind = ChildKind::Birth;
        for (std::size_t d = 0; d < r->parent_union_details().size(); ++d) {
          FamilyUnion& details = r->parent_union_details()[d];
          if (!details.union_id || details.union_id->value != *n) continue;
          kind = r->parent_union_kinds()[d];
          union_links.push_back({family, static_cast<std::uint32_t>(p), &details});
          break;
        }
        child_links.push_back({family, static_cast<std::uint32_t>(p), kind});
        used.push_back(*n);
        continue;
      }
      unmatched_parent_unions.emplace_back(static_cast<std::uint32_t>(p), t);
    }
  }
  // Gone with their room before the families are made: a cleared table
  // would keep its buckets to the end.
  couples.release();
  union_couples.release();
  std::vector<std::uint32_t>().swap(families_named.next);
  // So are the persons' parent couples and parent unions, read for the last
  // time above: a load holds every person's links to here.
  oneapi::tbb::parallel_for(std::size_t{0}, order.size(), [&](std::size_t p) {
    FamilyLinks& r = *order[p].second;
    std::vector<ParentPair>().swap(r.parents);
    std::vector<std::string>().swap(r.parent_unions);
  });

  // 4. The links of each family, in the order they were made.
  const std::size_t named = families_named.keys.size();
  std::vector<std::uint32_t> first_child, first_union;
  group_by_family(child_links, named, first_child);
  group_by_family(union_links, named, first_union);

  // 6. Unmatched parent unions.
  for (auto& [p, text] : unmatched_parent_unions) {
    if (!person_at[p]) continue;
    auto& list = person_at[p]->unresolved_links_mut().parent_unions;
    if (std::find(list.begin(), list.end(), text) == list.end()) list.push_back(std::move(text));
  }

  // 7. Families, numbered in key order. Each is made from its own links in
  // its own map node, a range of nodes per task (a union entry is read for
  // the last time by its family's task), with the (person, family) pairs of
  // its memberships; the nodes then enter the map in number order.
  std::vector<std::uint32_t> sorted(named);
  for (std::size_t f = 0; f < named; ++f) sorted[f] = static_cast<std::uint32_t>(f);
  const auto& keys = families_named.keys;
  codes.sort(sorted, keys);
  // The persons of the visiting order (the caller's): the children and,
  // through their union entries, most partners. 5. Reset memberships,
  // here while each person is at hand; a pass over all persons only when
  // some have no links.
  oneapi::tbb::parallel_for(std::size_t{0}, order.size(), [&](std::size_t p) {
    if (person_at[p]) {
      person_at[p]->families_as_child.clear();
      person_at[p]->families_as_spouse.clear();
    }
  });
  reset_unlinked(static_cast<std::size_t>(std::count_if(person_at.begin(), person_at.end(), [](Person* p) { return p; })));
  // A person's membership: the person by its place in the visiting order
  // (a person outside it by order.size() plus its place among those), the
  // family's number and whether as a partner.
  struct Membership {
    std::uint32_t person;
    std::uint32_t family_and_role;  // family << 1 | partner
  };
  constexpr std::uint32_t kNobody = UINT32_MAX, kOutsider = UINT32_MAX - 1;
  // The memberships of persons outside the order (no load has them), with
  // those persons, as the families' tasks meet them.
  std::mutex outsiders_mutex;
  std::vector<std::pair<std::size_t, Person*>> outsiders;
  // Room for each family's children and two partners.
  std::vector<std::size_t> first_member(named + 1, 0);
  for (std::size_t r = 0; r < named; ++r)
    first_member[r + 1] = first_member[r] + (first_child[sorted[r] + 1] - first_child[sorted[r]]) + 2;
  std::vector<Membership> members(first_member.back(), Membership{kNobody, 0});
  using FamilyMap = std::unordered_map<std::string, Family>;
  using Range = oneapi::tbb::blocked_range<std::size_t>;
  std::vector<FamilyMap::node_type> nodes(named);
  oneapi::tbb::parallel_for(Range(0, named), [&](const Range& range) {
    FamilyMap maker;  // makes the nodes, holding none
    for (std::size_t r = range.begin(); r != range.end(); ++r) {
      // A family's union entries lie with their partners' links, their
      // events apart again and the events' citations apart from those: the
      // entries three families ahead are fetched, then the events of those
      // two ahead, then the citations of the next family's events (the
      // second partner's copy is compared with the first's).
      if (r + 3 < range.end())
        for (std::uint32_t i = first_union[sorted[r + 3]]; i < first_union[sorted[r + 3] + 1]; ++i)
          prefetch(union_links[i].entry);
      if (r + 2 < range.end())
        for (std::uint32_t i = first_union[sorted[r + 2]]; i < first_union[sorted[r + 2] + 1]; ++i) {
          const std::vector<Event>& events = union_links[i].entry->events;
          if (events.empty()) continue;
          const char* bytes = reinterpret_cast<const char*>(events.data());
          for (int line = 0; line < 3; ++line) prefetch(bytes + 64 * line);
        }
      if (r + 1 < range.end())
        for (std::uint32_t i = first_union[sorted[r + 1]]; i < first_union[sorted[r + 1] + 1]; ++i)
          for (const Event& e : union_links[i].entry->events)
            if (!e.sources.empty()) {
              prefetch(e.sources.data());
              prefetch(reinterpret_cast<const char*>(e.sources.data()) + 64);
            }
      const std::uint32_t named_as = sorted[r];
      const FamilyKey<Couple>& key = keys[named_as];
      const auto family = static_cast<std::uint32_t>(r);
      std::size_t k = first_member[r];
      nodes[r] = maker.extract(maker.try_emplace(family_id_of_number(r + 1)).first);
      Family& f = nodes[r].mapped();
      f.id = nodes[r].key();
      if (codes.has(key.couple, 0)) f.partner1 = std::string(codes.id(key.couple, 0));
      if (codes.has(key.couple, 1)) f.partner2 = std::string(codes.id(key.couple, 1));
      if (key.number) f.union_id = UnionId{*key.number};
      // A child's links come one after another, by kind.
      f.children.reserve(first_child[named_as + 1] - first_child[named_as]);
      std::uint32_t last_child = kNoFamily;
      for (std::uint32_t i = first_child[named_as]; i < first_child[named_as + 1]; ++i) {
        const ChildLink& l = child_links[i];
        const std::string& child = *order[l.person].first;
        if (l.person != last_child) {
          f.children.push_back(child);
          members[k++] = {person_at[l.person] ? l.person : kNobody, family << 1};
        }
        last_child = l.person;
        if (l.kind != ChildKind::Birth) {
          auto [it, inserted] = f.child_kinds.try_emplace(child, l.kind);
          if (!inserted) it->second = std::max(it->second, l.kind);
        }
      }
      // In byte order. The links come in the visiting order, which is by
      // id, so they mostly are already.
      if (!std::is_sorted(f.children.begin(), f.children.end())) std::sort(f.children.begin(), f.children.end());
      std::uint32_t partners[2] = {kNoPlace, kNoPlace};
      bool known[2] = {false, false};
      for (std::uint32_t i = first_union[named_as]; i < first_union[named_as + 1]; ++i) {
        for (int side = 0; side < 2; ++side) {
          if (!known[side] && codes.has(key.couple, side) && codes.is(key.couple, side, union_links[i].person)) {
            partners[side] = union_links[i].person;
            known[side] = true;
          }
        }
        FamilyUnion& m = *union_links[i].entry;
        if (!f.union_kind) f.union_kind = m.union_kind;
        // The first description of the union, with no two of its events
        // merging, is the family's list as it stands: taken whole, without a
        // second list.
        if (f.events.empty() && no_two_merge(m.events)) {
          f.events = std::move(m.events);
          m.events.clear();
        }
        if (f.events.empty()) f.events.reserve(m.events.size());
        for (auto& e : m.events) {
          // Both partners usually describe the union alike: an event equal to
          // the first one would merge into it and change nothing (an event
          // always matches itself), so the date comparison is skipped.
          if (!f.events.empty() && f.events.front() == e) continue;
          merge_event_into_list(f.events, std::move(e), same_family_event);
        }
        if (m.extras) {
          UnionExtras& x = *m.extras;
          if (f.sources.empty()) f.sources = std::move(x.sources);
          if (!f.notes) f.notes = std::move(x.notes);
          for (auto& item : x.media)
            if (std::find(f.media.begin(), f.media.end(), item) == f.media.end()) f.media.push_back(std::move(item));
          for (auto& [field, value] : x.custom_fields) f.custom_fields.try_emplace(field, std::move(value));
        }
        // Read for the last time: what the family did not take (mostly the
        // second partner's copy of the union) goes now, not with the links.
        m.events = {};
        m.extras.reset();
      }
      for (int side = 0; side < 2; ++side) {
        if (!codes.has(key.couple, side)) continue;
        const std::string& id = side == 0 ? *f.partner1 : *f.partner2;
        if (!known[side]) partners[side] = codes.place(key.couple, side, id);
        if (partners[side] != kNoPlace) {
          members[k++] = {person_at[partners[side]] ? partners[side] : kNobody, family << 1 | 1};
        } else if (Person* outsider = codes.person(key.couple, side, id, person_of)) {
          std::lock_guard lock(outsiders_mutex);
          outsiders.emplace_back(k, outsider);
          members[k++] = {kOutsider, family << 1 | 1};
        } else {
          members[k++] = {kNobody, family << 1 | 1};
        }
      }
      if (finish) (*finish)(f);
    }
  });

  // Each person's lists take their families in number order.
  std::vector<Person*> outsider_at;  // by place after the order's
  if (!outsiders.empty()) {
    std::unordered_map<Person*, std::uint32_t> place_of;
    for (const auto& [k, person] : outsiders) {
      auto [it, added] = place_of.try_emplace(person, static_cast<std::uint32_t>(order.size() + outsider_at.size()));
      if (added) outsider_at.push_back(person);
      members[k].person = it->second;
    }
  }
  const std::size_t people = order.size() + outsider_at.size();
  // The memberships lie in family order: grouped by person keeping that
  // order (counted, then placed), they are by person, then family.
  std::vector<std::uint32_t> first_of(people + 1, 0);
  for (const Membership& m : members)
    if (m.person != kNobody) ++first_of[m.person + 1];
  for (std::size_t q = 0; q < people; ++q) first_of[q + 1] += first_of[q];
  std::vector<std::uint32_t> roles(first_of.back());  // family << 1 | partner
  {
    std::vector<std::uint32_t> at(first_of.begin(), first_of.end() - 1);
    for (const Membership& m : members)
      if (m.person != kNobody) roles[at[m.person]++] = m.family_and_role;
  }
  std::vector<Membership>().swap(members);
  // Each person filled by one task. 8. Birth families first, ordered here
  // while the person is at hand. 9. A person in a family is no longer
  // marked for research.
  oneapi::tbb::parallel_for(std::size_t{0}, people, [&](std::size_t q) {
    const std::uint32_t begin = first_of[q], end = first_of[q + 1];
    if (begin == end) return;
    Person& p = q < order.size() ? *person_at[q] : *outsider_at[q - order.size()];
    std::size_t spouse = 0;
    for (std::uint32_t k = begin; k < end; ++k) spouse += roles[k] & 1;
    p.families_as_spouse.reserve(p.families_as_spouse.size() + spouse);
    p.families_as_child.reserve(p.families_as_child.size() + (end - begin - spouse));
    for (std::uint32_t k = begin; k < end; ++k)
      ((roles[k] & 1) ? p.families_as_spouse : p.families_as_child).push_back(nodes[roles[k] >> 1].key());
    if (p.families_as_child.size() >= 2) {
      auto birth = [&](std::uint32_t family) { return is_birth_child_of(nodes[family].mapped(), p.id); };
      std::vector<std::uint32_t> as_child;
      for (std::uint32_t k = begin; k < end; ++k)
        if (!(roles[k] & 1)) as_child.push_back(roles[k] >> 1);
      std::stable_partition(as_child.begin(), as_child.end(), birth);
      for (std::size_t c = 0; c < as_child.size(); ++c) p.families_as_child[c] = nodes[as_child[c]].key();
    }
    p.research = false;
  });

  FamilyMap families;
  families.reserve(nodes.size());
  if (in_number_order) {
    in_number_order->resize(nodes.size());
    for (std::size_t r = 0; r < nodes.size(); ++r) (*in_number_order)[r] = &nodes[r].mapped();
  }
  for (auto& node : nodes) families.insert(std::move(node));
  nodes.clear();

  return families;
}

}  // namespace

std::unordered_map<std::string, Family> build_families_from_links(std::unordered_map<std::string, Person>& persons,
                                                                  const PersonLinksById& order) {
  std::vector<Person*> person_at(order.size());
  oneapi::tbb::parallel_for(std::size_t{0}, order.size(), [&](std::size_t p) {
    auto it = persons.find(*order[p].first);
    person_at[p] = it == persons.end() ? nullptr : &it->second;
  });
  auto person_of = [&](const std::string& id) -> Person* {
    auto it = persons.find(id);
    return it == persons.end() ? nullptr : &it->second;
  };
  auto reset_unlinked = [&](std::size_t linked) {
    if (linked == persons.size()) return;
    parallel_for_each_entry(persons, [](const std::string&, Person& p) {
      p.families_as_child.clear();
      p.families_as_spouse.clear();
    });
  };
  return build_families<TextKeys>(order, person_at, person_of, reset_unlinked);
}

std::unordered_map<std::string, Family> build_families_from_links(const PersonLinksById& order,
                                                                  std::span<Person* const> person_at,
                                                                  std::vector<Family*>* in_number_order,
                                                                  const FamilyFinish& finish) {
  // Every person has its place in the order, which is by id: a partner is
  // found by its id there.
  auto person_of = [&](const std::string& id) -> Person* {
    auto at = std::lower_bound(order.begin(), order.end(), id,
                               [](const auto& entry, const std::string& text) { return *entry.first < text; });
    if (at == order.end() || *at->first != id) return nullptr;
    return person_at[static_cast<std::size_t>(at - order.begin())];
  };
  return build_families<CodeKeys>(order, person_at, person_of, [](std::size_t) {}, in_number_order,
                                  finish ? &finish : nullptr);
}

}  // namespace corvane
