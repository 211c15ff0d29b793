#pragma once
// Identifier forms, the search for the next free identifier, union numbers and
// the order-independent key of a couple.
#include <compare>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "model/id_kind.hpp"
#include "model/records.hpp"

namespace corvane {

// Raises a vault's counter of a kind to max(stored, floor) + 1, saves it and
// returns the new value; called only when the tree belongs to a vault folder.
// The forms that use the vault's counters.toml live in vault/next_ids.hpp.
using IdCounterBump =
    std::function<std::uint64_t(const std::filesystem::path& vault, IdKind kind, std::uint64_t floor)>;


struct CoupleKey {
  std::string first;
  std::optional<std::string> second;  // absent: one partner only
  // first byte by byte, then absent second before present, then second.
  auto operator<=>(const CoupleKey&) const = default;
  bool operator==(const CoupleKey&) const = default;
};

struct CoupleKeyHash {
  std::size_t operator()(const CoupleKey& k) const;
};

// "@I<n>@" not used by any person (nor issued by the vault's counter before).
std::string next_person_xref(const FamilyTree& tree, const IdCounterBump& bump);
// "@S<n>@", the same for sources.
std::string next_source_xref(const FamilyTree& tree, const IdCounterBump& bump);
// "@Q<n>@", the same for research notes.
std::string next_research_xref(const FamilyTree& tree, const IdCounterBump& bump);
// The next free union number.
std::uint64_t next_union_number(const FamilyTree& tree, const IdCounterBump& bump);
// One above the highest number of the map's enclosed keys ("@F12@" -> 13;
// any one ASCII byte stands for the letter), 1 when none has a number.
std::uint64_t next_family_number(const std::unordered_map<std::string, Family>& families);
// "@F<n>@" with next_family_number: the id of the next new family record.
std::string next_family_xref(const std::unordered_map<std::string, Family>& families);
// "@F<n>@".
std::string family_xref(std::uint64_t number);

// The number part of an id ("12" of "@I12@"): one optional "+", then ASCII
// digits only, with a value that fits in 64 bits. "12", "+12", "007" -> the
// value; "", "+", "-1", "1a", " 1", "++1" -> none. Every reader of id numbers
// goes through it and adds its own frame (at signs, letters) around it.
std::optional<std::uint64_t> parse_id_digits(std::string_view digits);

// "U12", " U+12 " -> 12; "U0", "u12", "U-3", "U1 2" -> none.
std::optional<std::uint64_t> parse_union_number(std::string_view text);

// "@I12@" -> "I12"; texts without one enclosing pair come back unchanged.
std::string strip_xref_at_signs(std::string_view text);
// The inside of "@...@" (at least three bytes), or none.
std::optional<std::string> xref_inner(std::string_view text);

CoupleKey couple_key_of_ids(std::string_view a, std::string_view b);
// The couple key of a list of one or more ids (only the first two count);
// the same rule as Family::couple_key. None for an empty list.
std::optional<CoupleKey> couple_key_of_list(const std::vector<std::string>& ids);

}  // namespace corvane
