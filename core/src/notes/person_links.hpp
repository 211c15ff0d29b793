#pragma once
// The links of one person note to other persons, in id form where they
// named a loaded note and as written where they did not.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "notes/person_build.hpp"
#include "model/records.hpp"

namespace corvane {

// Found by string_view as well, so a lookup copies no key.
struct StemHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};
using StemIndex = std::unordered_map<std::string, std::string, StemHash, std::equal_to<>>;  // note file stem -> record id

// A stem index for one load over ids that the caller keeps alive, found by
// view without copies. Each slot keeps its stem's hash and, for a short
// stem (most are), its bytes: a lookup reads one slot, not the stem's note
// as well, and a slot of another stem is passed over on its hash alone.
// The stems of the ids this program gives persons ("I1234" of "@I1234@",
// as the notes named after their ids have) are kept apart, in a list by
// their number: a vault's links name such stems at random, and a list of
// one pointer per number touches far less memory than a table of slots
// twice as many as the stems.
class StemTable {
 public:
  // Room for `stems` stems at first (more are taken as they come); the
  // numbered stems are `letter` and a number (sources' ids have "S").
  explicit StemTable(std::size_t stems, char letter = 'I')
      : stems_(stems), numbered_limit_(std::max<std::size_t>(1024, stems * 4)), letter_(letter) {}
  // As StemIndex::insert_or_assign: a stem added again takes the new id.
  // A stem longer than a slot holds must outlive the table.
  void insert_or_assign(std::string_view stem, const std::string& id) {
    if (const std::size_t n = number_of(stem); n != kNotNumbered) {
      if (n >= numbered_.size())
        numbered_.resize(std::max(n + 1, std::min(numbered_limit_, std::max(stems_ + 1, numbered_.size() * 2))));
      if (!numbered_[n]) ++numbered_count_;
      numbered_[n] = &id;
      return;
    }
    if (slots_.empty()) {
      std::size_t size = 16;
      while (size < stems_ * 2) size *= 2;
      slots_.assign(size, Slot{});
    }
    const std::size_t hash = std::hash<std::string_view>{}(stem);
    Slot& slot = slots_[probe(stem, hash)];
    if (!slot.id) {
      if ((slot_count_ + 1) * 2 > slots_.size()) {
        grow();
        return insert_or_assign(stem, id);
      }
      ++slot_count_;
      slot.tag = tag_of(hash);
      slot.size = static_cast<std::uint32_t>(stem.size());
      if (stem.size() <= sizeof slot.bytes) {
        if (!stem.empty()) std::memcpy(slot.bytes, stem.data(), stem.size());
      } else {
        slot.far = stem.data();
      }
    }
    slot.id = &id;
  }
  const std::string* find(std::string_view stem) const {
    if (const std::size_t n = number_of(stem); n != kNotNumbered) return n < numbered_.size() ? numbered_[n] : nullptr;
    if (slots_.empty()) return nullptr;
    return slots_[probe(stem, std::hash<std::string_view>{}(stem))].id;
  }
  bool empty() const { return slot_count_ == 0 && numbered_count_ == 0; }

 private:
  struct Slot {
    const std::string* id = nullptr;  // null: a free slot
    std::uint32_t tag = 0;            // the high half of the stem's hash
    std::uint32_t size = 0;
    union {
      char bytes[16];
      const char* far;  // a longer stem, where the caller keeps it
    };
    const char* text() const { return size <= sizeof bytes ? bytes : far; }
  };
  static_assert(sizeof(Slot) == 32);
  static constexpr std::size_t kNotNumbered = SIZE_MAX;

  // The place in the numbered list of the letter and a number of at most nine
  // digits written without leading zeros (no other text has its number),
  // below the list's limit; every other stem lies in the slots.
  std::size_t number_of(std::string_view stem) const {
    if (stem.size() < 2 || stem.size() > 10 || stem[0] != letter_ || (stem[1] == '0' && stem.size() > 2))
      return kNotNumbered;
    std::size_t n = 0;
    for (std::size_t i = 1; i < stem.size(); ++i) {
      const unsigned digit = static_cast<unsigned char>(stem[i]) - unsigned('0');
      if (digit > 9) return kNotNumbered;
      n = n * 10 + digit;
    }
    return n < numbered_limit_ ? n : kNotNumbered;
  }

  static std::uint32_t tag_of(std::size_t hash) { return static_cast<std::uint32_t>(std::uint64_t(hash) >> 32); }

  // The slot of `stem`, or the free slot where it would go.
  std::size_t probe(std::string_view stem, std::size_t hash) const {
    const std::size_t mask = slots_.size() - 1;
    const std::uint32_t tag = tag_of(hash);
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
      const Slot& slot = slots_[i];
      if (!slot.id) return i;
      if (slot.tag == tag && slot.size == stem.size() &&
          (stem.empty() || std::memcmp(slot.text(), stem.data(), stem.size()) == 0))
        return i;
    }
  }

  void grow() {
    std::vector<Slot> old(slots_.size() * 2, Slot{});
    old.swap(slots_);
    const std::size_t mask = slots_.size() - 1;
    for (const Slot& slot : old) {
      if (!slot.id) continue;
      const std::size_t hash = std::hash<std::string_view>{}(std::string_view(slot.text(), slot.size));
      std::size_t i = hash & mask;
      while (slots_[i].id) i = (i + 1) & mask;
      slots_[i] = slot;
    }
  }

  std::size_t stems_;                         // as the table was made for
  std::vector<Slot> slots_;                   // made at the first stem they take
  std::size_t slot_count_ = 0;
  std::vector<const std::string*> numbered_;  // by number; null: no such stem
  std::size_t numbered_limit_;
  std::size_t numbered_count_ = 0;
  char letter_;
};
using IdGroup = std::vector<std::string>;

// A union entry whose spouse resolved (or that names none: `spouse` empty):
// the same record as the unresolved entry, with `spouse` now a person id.
using ResolvedUnion = UnresolvedUnion;

struct ResolvedLinks {
  std::vector<IdGroup> parents;
  std::vector<IdGroup> adoptive_parents;
  std::vector<IdGroup> step_parents;
  std::vector<IdGroup> foster_parents;
  std::vector<ResolvedUnion> marriages;
  std::vector<std::string> parent_unions;
  // The details of parent unions without partners (spouse empty, a union
  // number each), and this person's kind in each of them, side by side.
  std::vector<ResolvedUnion> parent_union_details;
  std::vector<ChildKind> parent_union_kinds;
  bool operator==(const ResolvedLinks&) const = default;
};

struct PersonLinks {
  ResolvedLinks resolved;
  UnresolvedLinks unresolved;
  bool operator==(const PersonLinks&) const = default;
};

// A parent group as the families are made from it: its first two ids, a
// couple (`second` null for a group of one), pointing at ids that outlive
// the families' making, and the child's kind in it.
struct ParentPair {
  const std::string* first = nullptr;
  const std::string* second = nullptr;
  ChildKind kind = ChildKind::Birth;
};

// Whether two hold the same union: the spouses compared by id.
bool same_family_union(const FamilyUnion& a, const FamilyUnion& b);

// One person's resolved links as the families are made from them: the
// parent groups of all four kinds in one list, in kind order, holding no
// copies of their ids (a load keeps one such record per person through the
// families).
struct FamilyLinks {
  // The details of parent unions without partners and this person's kind
  // in each, side by side: a few persons give them.
  struct PartnerlessUnions {
    std::vector<FamilyUnion> details;
    std::vector<ChildKind> kinds;
  };

  std::vector<ParentPair> parents;
  std::vector<FamilyUnion> marriages;
  std::vector<std::string> parent_unions;
  HeapOptional<PartnerlessUnions> partnerless;

  std::span<FamilyUnion> parent_union_details() {
    return partnerless ? std::span<FamilyUnion>(partnerless->details) : std::span<FamilyUnion>();
  }
  std::span<const FamilyUnion> parent_union_details() const {
    return partnerless ? std::span<const FamilyUnion>(partnerless->details) : std::span<const FamilyUnion>();
  }
  std::span<const ChildKind> parent_union_kinds() const {
    return partnerless ? std::span<const ChildKind>(partnerless->kinds) : std::span<const ChildKind>();
  }
  void add_parent_union_details(FamilyUnion details, ChildKind kind) {
    if (!partnerless) partnerless.emplace();
    partnerless->details.push_back(std::move(details));
    partnerless->kinds.push_back(kind);
  }
};

// Whether two hold the same links: the ids compared, not where they lie.
bool same_family_links(const FamilyLinks& a, const FamilyLinks& b);

// `links` as FamilyLinks: its unions' details moved out, its couples and
// spouses pointing into its parent groups and unions, which must outlive
// the result.
FamilyLinks family_links_of(ResolvedLinks& links);

struct LoadPersonLinks {
  FamilyLinks family;
  UnresolvedLinks unresolved;
};

// The four parent lists in the order parents, adoptive, step, foster.
inline std::vector<IdGroup>* parent_groups(ResolvedLinks& links, std::size_t kind) {
  std::vector<IdGroup>* lists[] = {&links.parents, &links.adoptive_parents, &links.step_parents,
                                   &links.foster_parents};
  return lists[kind];
}
inline const std::vector<IdGroup>* parent_groups(const ResolvedLinks& links, std::size_t kind) {
  const std::vector<IdGroup>* lists[] = {&links.parents, &links.adoptive_parents, &links.step_parents,
                                         &links.foster_parents};
  return lists[kind];
}
inline std::vector<UnresolvedCouple>* unresolved_couples(UnresolvedLinks& links, std::size_t kind) {
  std::vector<UnresolvedCouple>* lists[] = {&links.parents, &links.adoptive_parents, &links.step_parents,
                                            &links.foster_parents};
  return lists[kind];
}

// One canonical form, so that two records compare equal exactly when they
// hold the same links.
void canonicalize_person_links(PersonLinks& links);

// "U<n>" of every listed family that has a union number, in list order.
std::vector<std::string> union_id_texts(const FamilyTree& tree, const std::vector<std::string>& family_ids);

// A note's relation entries from its parse until they resolve: the parent
// groups packed, the union entries in their lean form, in one block on the
// heap (none for a note without links). A load holds one per note, 8 bytes
// beside it; the lists as read take 168, most of them empty.
class RelationEntries {
 public:
  struct Converted {
    PackedParentLinks parents;
    std::vector<std::string> parent_unions;
    std::vector<WrittenUnion> marriages;  // `marriages` then `remarriages`
    std::vector<UnresolvedUnion> parent_union_details;
  };

  RelationEntries() = default;
  // The entries as read, converted (their texts moved from). Implicit: the
  // entries as read go wherever these do.
  RelationEntries(PersonNoteLinks links);
  // Entries already converted (null: none).
  explicit RelationEntries(std::unique_ptr<Converted> block) : block_(std::move(block)) {}
  RelationEntries(const RelationEntries& other);
  RelationEntries& operator=(const RelationEntries& other);
  RelationEntries(RelationEntries&&) noexcept = default;
  RelationEntries& operator=(RelationEntries&&) noexcept = default;
  ~RelationEntries();

  Converted* converted() const { return block_.get(); }  // null: no entries

 private:
  std::unique_ptr<Converted> block_;
};

// As person_from_front_matter, the links converted.
void person_from_front_matter(PersonFrontmatter&& fm, std::optional<std::string> body, Person& person,
                              RelationEntries& links);

// Resolves one person's relation entries through the person stem index.
PersonLinks resolve_person_links(RelationEntries entries, const StemIndex& person_stems);
// The same through a load's stem table.
PersonLinks resolve_person_links_through_table(RelationEntries entries, const StemTable& person_stems);
// The same as FamilyLinks, its couples pointing at the table's ids.
LoadPersonLinks resolve_family_links_through_table(RelationEntries entries, const StemTable& person_stems);
// One parent kind: the id groups of the entries that had a resolved link;
// entries with unresolved links are appended to `unresolved`.
// The link texts of `entries` are moved from.
std::vector<IdGroup> resolve_parent_entries(LinkGroups& entries, const StemIndex& person_stems,
                                            std::vector<UnresolvedCouple>& unresolved);
// The married, divorced and annulled groups of a union entry as events (their
// sources are moved from).
std::vector<Event> union_group_events(MarriageFm& entry);
std::vector<SourceCitation> convert_citation_entries(std::vector<CitationFm> entries);

// The key of a child's kind in a parent union's details, and its words
// ("adoptive", "step", "foster"; a birth child has no key).
inline constexpr std::string_view kChildKindKey = "child_kind";
std::string_view child_kind_word(ChildKind kind);
ChildKind child_kind_from_word(std::string_view word);

// A person note's `parent_kinds`: the parents whose link to the person is
// of another kind than the list naming them says (a stepfather beside the
// birth mother), a mapping from the parent's link text to the word of its
// kind ("birth", "adoptive", "step", "foster"); nothing for another word.
inline constexpr std::string_view kParentKindsKey = "parent_kinds";
std::string_view parent_kind_word(ChildKind kind);
std::optional<ChildKind> parent_kind_from_word(std::string_view word);


}  // namespace corvane
