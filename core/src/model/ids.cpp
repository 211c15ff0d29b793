/*
 * Numbers in stored ids are read by one strict digit parser, and the highest one found is the base
 * for the next new id. Person, source, research and union numbers then pass through a shared step
 * that either adds one or asks the vault's counter, while family numbers depend on the map alone.
 * The second half builds and compares couple keys, where the order of the partners must not
 * matter. Nothing here changes the tree; a caller has to store a new record before asking again,
 * or a tree without a vault gives the same number twice.
 */
#include "model/ids.hpp"

#include <algorithm>
#include <limits>

#include "text.hpp"

namespace corvane {

std::optional<std::uint64_t> parse_id_digits(std::string_view s) {
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return std::nullopt;
  // One walk: each byte checked and taken in; a number past 64 bits is none.
  std::uint64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    // Tested before the multiplication, since an unsigned overflow would wrap silently. With v at
    // 1844674407370955161 a digit 5 still fits, being the largest 64-bit value, while a digit 6
    // lowers the bound to 1844674407370955160 and is refused.
    if (v > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) return std::nullopt;
    v = v * 10 + digit;
  }
  return v;
}

namespace {

// The number of an enclosed identifier such as "@I12@": any one ASCII byte
// stands for the letter, which is not checked.
std::optional<std::uint64_t> enclosed_number(std::string_view key) {
  // Four bytes are the least that hold two at signs, a letter and one digit. For "@I12@" the cut
  // below starts at byte 2 and takes 5 - 3 = 2 bytes, "12".
  if (key.size() < 4 || key.front() != '@' || key.back() != '@') return std::nullopt;
  if (static_cast<unsigned char>(key[1]) >= 0x80) return std::nullopt;
  return parse_id_digits(key.substr(2, key.size() - 3));
}

// Keys without a readable number are skipped, and 0 stands for none found, so the first number
// handed out without a vault is 1. As the letter is not checked, "@X9@" among the persons also
// counts as 9.
template <class Map>
std::uint64_t highest_enclosed_number(const Map& map) {
  std::uint64_t best = 0;
  for (const auto& [key, value] : map)
    if (auto n = enclosed_number(key)) best = std::max(best, *n);
  return best;
}

// The one rule of couple keys: both partners in byte order (one when they
// are the same person), else the one that is there.
std::optional<CoupleKey> couple_key_of(const std::string* a, const std::string* b) {
  if (a && b) return couple_key_of_ids(*a, *b);
  if (a) return CoupleKey{*a, std::nullopt};
  if (b) return CoupleKey{*b, std::nullopt};
  return std::nullopt;
}

// Without a vault `bump` is not called. With one, `highest` is passed as the floor, so records
// numbered past the stored counter still push it up: by the contract of IdCounterBump, a floor of
// 12 and a stored 15 give 16.
std::uint64_t issue(const FamilyTree& tree, IdKind kind, std::uint64_t highest,
                    const IdCounterBump& bump) {
  if (!tree.counters_vault) return highest + 1;
  return bump(*tree.counters_vault, kind, highest);
}

}  // namespace

// A key with one partner hashes `first` alone. The mixing is not symmetric, which does no harm
// because couple_key_of_ids has already put the two ids in order; a key filled by hand in the
// other order would be a different key.
std::size_t CoupleKeyHash::operator()(const CoupleKey& k) const {
  std::size_t h = std::hash<std::string>{}(k.first);
  if (k.second) h ^= std::hash<std::string>{}(*k.second) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
  return h;
}

std::string next_person_xref(const FamilyTree& tree, const IdCounterBump& bump) {
  return "@I" + std::to_string(issue(tree, IdKind::Person, highest_enclosed_number(tree.persons), bump)) + "@";
}

std::string next_source_xref(const FamilyTree& tree, const IdCounterBump& bump) {
  return "@S" + std::to_string(issue(tree, IdKind::Source, highest_enclosed_number(tree.sources), bump)) + "@";
}

std::string next_research_xref(const FamilyTree& tree, const IdCounterBump& bump) {
  return "@Q" + std::to_string(issue(tree, IdKind::Research, highest_enclosed_number(tree.research_notes), bump)) +
         "@";
}

std::uint64_t next_union_number(const FamilyTree& tree, const IdCounterBump& bump) {
  std::uint64_t highest = 0;
  for (const auto& [id, family] : tree.families)
    if (family.union_id) highest = std::max(highest, family.union_id->value);
  // Persons may still name parent unions that no family has resolved. Their numbers count too, or
  // a new union could take one and catch a link meant for another. Families up to 4 and an
  // unresolved "U9" make the floor 9.
  for (const auto& [id, person] : tree.persons)
    for (const auto& text : person.unresolved_links().parent_unions)
      if (auto n = parse_union_number(text)) highest = std::max(highest, *n);
  return issue(tree, IdKind::Union, highest, bump);
}

// No counter is kept for families: once the record with the highest number is removed, that number
// can be given again.
std::uint64_t next_family_number(const std::unordered_map<std::string, Family>& families) {
  return highest_enclosed_number(families) + 1;
}

std::string family_xref(std::uint64_t number) { return "@F" + std::to_string(number) + "@"; }

std::string next_family_xref(const std::unordered_map<std::string, Family>& families) {
  return family_xref(next_family_number(families));
}

std::optional<std::uint64_t> parse_union_number(std::string_view input) {
  std::string_view t = text::trim(input);
  if (t.size() < 2 || t.front() != 'U') return std::nullopt;
  auto n = parse_id_digits(t.substr(1));
  if (!n || *n == 0) return std::nullopt;
  return n;
}

std::string strip_xref_at_signs(std::string_view t) {
  if (t.size() >= 3 && t.front() == '@' && t.back() == '@') return std::string(t.substr(1, t.size() - 2));
  return std::string(t);
}

std::optional<std::string> xref_inner(std::string_view t) {
  if (t.size() >= 3 && t.front() == '@' && t.back() == '@') return std::string(t.substr(1, t.size() - 2));
  return std::nullopt;
}

// The order is by bytes, not by number: "@I10@" comes before "@I9@" because '1' is less than '9'.
// Any fixed order would do, but Family::has_couple_key must use the same one.
CoupleKey couple_key_of_ids(std::string_view a, std::string_view b) {
  if (a == b) return CoupleKey{std::string(a), std::nullopt};
  if (a < b) return CoupleKey{std::string(a), std::string(b)};
  return CoupleKey{std::string(b), std::string(a)};
}

std::optional<CoupleKey> couple_key_of_list(const std::vector<std::string>& ids) {
  return couple_key_of(ids.empty() ? nullptr : &ids[0], ids.size() < 2 ? nullptr : &ids[1]);
}

std::optional<CoupleKey> Family::couple_key() const {
  return couple_key_of(partner1 ? &*partner1 : nullptr, partner2 ? &*partner2 : nullptr);
}

// Gives the same answer as comparing `key` with couple_key(), but without copying the ids. The two
// must change together.
bool Family::has_couple_key(const CoupleKey& key) const {
  if (partner1 && partner2) {
    // A family naming one person twice matches the same key as a family with that person alone.
    if (*partner1 == *partner2) return !key.second && key.first == *partner1;
    if (!key.second) return false;
    const std::string& lo = std::min(*partner1, *partner2);
    const std::string& hi = std::max(*partner1, *partner2);
    return key.first == lo && *key.second == hi;
  }
  const std::optional<std::string>& only = partner1 ? partner1 : partner2;
  // A family without partners has no key, so it matches nothing.
  if (!only) return false;
  return !key.second && key.first == *only;
}

}  // namespace corvane
