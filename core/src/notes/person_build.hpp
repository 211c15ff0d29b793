#pragma once
// A person note's front matter turned into the in-memory person, and the
// conversions of its event and citation entries.
#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "config/style.hpp"
#include "model/heap_optional.hpp"
#include "notes/person_frontmatter.hpp"
#include "model/records.hpp"

namespace corvane {

// The parent link groups of the four kinds (parents, adoptive, step,
// foster) in one allocation: a mark per text (where it ends, its kind,
// whether it opens a group), then the texts as written, back to back. A
// load holds every note's links until they resolve; as lists of strings
// they took an allocation per group and per long text. Empty groups are
// left out: they resolve to nothing.
class PackedParentLinks {
 public:
  PackedParentLinks() = default;
  PackedParentLinks(const PackedParentLinks& other);
  PackedParentLinks& operator=(const PackedParentLinks& other);
  PackedParentLinks(PackedParentLinks&&) noexcept = default;
  PackedParentLinks& operator=(PackedParentLinks&&) noexcept = default;

  // The groups of `kinds`, in kind order (std::length_error past 512 MiB
  // of text, which no note holds).
  static PackedParentLinks of(const std::array<const LinkGroups*, 4>& kinds);
  // The same from texts listed by `each(add)`, which calls add(kind, text,
  // opens_group) for every text in kind order (each is called twice): no
  // lists of groups are made to pack them.
  template <class Each>
  static PackedParentLinks of_each(const Each& each);

  std::size_t size() const { return block_ ? block_[0] : 0; }  // texts
  std::string_view text(std::size_t i) const;
  std::size_t kind(std::size_t i) const { return (block_[1 + i] >> 29) & 3u; }
  bool opens_group(std::size_t i) const { return (block_[1 + i] >> 31) != 0; }
  // The groups again, appended to the lists of their kinds.
  void unpack(const std::array<LinkGroups*, 4>& kinds) const;

 private:
  std::size_t end_of(std::size_t i) const { return block_[1 + i] & kEndMask; }
  std::size_t words() const;
  static constexpr std::uint32_t kEndMask = (1u << 29) - 1;
  std::unique_ptr<std::uint32_t[]> block_;
};

template <class Each>
PackedParentLinks PackedParentLinks::of_each(const Each& each) {
  std::size_t texts = 0, chars = 0;
  each([&](std::uint32_t, std::string_view text, bool) {
    ++texts;
    chars += text.size();
  });
  PackedParentLinks out;
  if (texts == 0) return out;
  if (chars > kEndMask) throw std::length_error("parent link texts past what a pack holds");
  const std::size_t words = 1 + texts + (chars + 3) / 4;
  out.block_ = std::make_unique<std::uint32_t[]>(words);
  std::uint32_t* marks = out.block_.get() + 1;
  char* bytes = reinterpret_cast<char*>(marks + texts);
  out.block_[0] = static_cast<std::uint32_t>(texts);
  std::size_t i = 0, end = 0;
  each([&](std::uint32_t kind, std::string_view text, bool opens) {
    std::copy(text.begin(), text.end(), bytes + end);
    end += text.size();
    marks[i++] = static_cast<std::uint32_t>(end) | kind << 29 | (opens ? 1u << 31 : 0u);
  });
  return out;
}

// What a union entry holds beside its spouse, number, kind and events;
// most entries hold none of it.
struct UnionExtras {
  std::vector<SourceCitation> sources;
  std::optional<std::string> notes;
  std::vector<std::string> media;
  CustomFields custom_fields;
  bool operator==(const UnionExtras&) const = default;
};

// A union entry as the families are made from it: the spouse points at an
// id that outlives the families' making (null when the entry names none),
// and the rarely given parts are on the heap. A load holds one per
// partner's entry until the families are made: 64 bytes, not the 176 of a
// stored entry.
struct FamilyUnion {
  const std::string* spouse = nullptr;
  std::optional<UnionId> union_id;
  std::optional<UnionKind> union_kind;
  std::vector<Event> events;
  HeapOptional<UnionExtras> extras;

  // The entry with `u`'s details, which are moved from (its spouse aside).
  static FamilyUnion of(UnresolvedUnion& u, const std::string* spouse);
  // The stored entry again, with `spouse` (the details moved from).
  UnresolvedUnion take_as_union(std::string spouse);
};

// A marriage entry as a note is parsed: the spouse as written beside the
// union's details in their lean form (96 bytes, not 176).
struct WrittenUnion {
  std::string spouse;
  FamilyUnion details;  // its spouse pointer unset
};

// The relation lists and union entries of a note, as written (unresolved).
struct PersonNoteLinks {
  LinkGroups parents;
  LinkGroups adoptive_parents;
  LinkGroups step_parents;
  LinkGroups foster_parents;
  std::vector<MarriageFm> marriages;  // `marriages` then `remarriages`
  std::vector<std::string> parent_unions;
  std::vector<MarriageFm> parent_union_details;
};

// The record's texts and lists are moved from.
// A citation's target (and a source id's display name) from its trimmed
// source text; false when that names nothing.
bool set_citation_source(std::string_view source, SourceCitation& c);

// Which of a note's married name, surname and maiden name keys (0, 1, 2;
// those given) become the surname and the maiden name.
struct SurnameChoice {
  static constexpr int kNone = -1;
  int surname = kNone;
  int maiden = kNone;
};
constexpr SurnameChoice choose_surname_and_maiden(bool married, bool older, bool maiden) {
  if (married) return {0, maiden ? 2 : older ? 1 : SurnameChoice::kNone};
  if (older) return maiden ? SurnameChoice{1, 2} : SurnameChoice{SurnameChoice::kNone, 1};
  return {SurnameChoice::kNone, maiden ? 2 : SurnameChoice::kNone};
}

// The surname and maiden name from a note's married name, surname and
// maiden name keys (each trimmed, absent when empty).
void set_surname_and_maiden(PersonName& name, std::optional<std::string> married, std::optional<std::string> older,
                            std::optional<std::string> maiden);
std::pair<Person, PersonNoteLinks> person_from_front_matter(PersonFrontmatter&& fm, std::optional<std::string> body);
// The same into a default-made person and links.
void person_from_front_matter(PersonFrontmatter&& fm, std::optional<std::string> body, Person& person,
                              PersonNoteLinks& links);

std::optional<Event> event_from_front_matter(EventFm entry);
std::optional<SourceCitation> citation_from_front_matter(CitationFm entry);
std::vector<SourceCitation> citations_from_front_matter(std::vector<CitationFm> entries);
// A gap, or the value back when it is not one.
std::variant<NoEvidence, YamlValue> parse_explained_gap(YamlValue value);
// A gap; a value that is not one is kept in `custom_fields` under "no_evidence".
std::optional<NoEvidence> parse_no_evidence_value(std::optional<YamlValue> value, CustomFields& custom_fields);
// "not_kept", "destroyed", "searched_nothing" (trimmed, ASCII case ignored).
std::optional<SearchOutcome> parse_gap_reason(std::string_view text);
// "birth", "death", "marriage", "migration", "other", compared exactly (no
// trimming, case kept): the event-group reader of the style settings.
inline constexpr auto parse_gap_event_kind = event_color_group_from_word;

}  // namespace corvane
