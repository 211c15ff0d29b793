#pragma once
// The records of the in-memory family graph. Records are plain values that own
// everything in them; links between records are identifier texts looked up in
// the maps of FamilyTree.
#include <array>
#include <compare>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "model/heap_optional.hpp"
#include "model/lazy_list.hpp"
#include "yaml/yaml_value.hpp"

namespace corvane {

struct CoupleKey;  // model/ids.hpp

// ---------------------------------------------------------------------------
// Identifier types that must not be mixed up with other texts.

struct PlaceId {
  std::string value;
  auto operator<=>(const PlaceId&) const = default;
};

struct SourceId {
  std::string value;
  auto operator<=>(const SourceId&) const = default;
};

struct UnionId {
  std::uint64_t value = 0;
  auto operator<=>(const UnionId&) const = default;
};

// ---------------------------------------------------------------------------
// Enumerations. The numbers are the stored codes.

enum class Sex : std::uint8_t { Male = 0, Female = 1, Unknown = 2 };

enum class EventKind : std::uint8_t {
  Birth = 0, Death = 1, Burial = 2, Cremation = 3, Exhumation = 4, Reburial = 5,
  Marriage = 6, Divorce = 7, Baptism = 8, Emigration = 9, Immigration = 10,
  Naturalization = 11, Graduation = 12, Retirement = 13, Census = 14, Adoption = 15,
  Engagement = 16, MarriageBann = 17, MarriageContract = 18, MarriageLicense = 19,
  MarriageSettlement = 20, Separation = 21, Annulment = 22, Residence = 23, Will = 24,
  Probate = 25, Confirmation = 26, FirstCommunion = 27, Blessing = 28, BarMitzvah = 29,
  BasMitzvah = 30, Ordination = 31, Other = 32,
};
inline constexpr std::size_t kEventKindCount = 33;

enum class AttributeKind : std::uint8_t {
  Occupation = 0, Residence = 1, Education = 2, NationalOrigin = 3, Religion = 4,
  PhysicalDescription = 5, NobilityTitle = 6, SocialSecurityNumber = 7, CountOfChildren = 8,
  CountOfMarriages = 9, CasteName = 10, Possessions = 11, NationalIdNumber = 12, Fact = 13,
  Other = 14,
};
inline constexpr std::size_t kAttributeKindCount = 15;

enum class SearchOutcome : std::uint8_t { NotKept = 0, Destroyed = 1, SearchedNothing = 2 };
enum class Certainty : std::uint8_t { Unreliable = 0, Questionable = 1, Secondary = 2, Primary = 3 };
// Ordered: a later kind is "higher" when two links of one child meet.
enum class ChildKind : std::uint8_t { Birth = 0, Adopted = 1, Step = 2, Foster = 3 };
enum class UnionKind : std::uint8_t { Civil = 0, Partners = 1 };
enum class ResearchStatus : std::uint8_t { Open = 0, Solved = 1, Abandoned = 2 };
enum class SearchKind : std::uint8_t { Birth = 0, Marriage = 1, Death = 2 };

// The kind of a note, from its `type` value.
enum class NoteKind : std::uint8_t { Person = 0, Source = 1, Research = 2, Place = 3, Family = 4, Other = 5 };

// Words used in notes and text keys ("birth", "marriage_bann", ...).
std::string_view event_kind_word(EventKind kind);
std::optional<EventKind> event_kind_from_word(std::string_view word);
std::string_view attribute_kind_word(AttributeKind kind);
std::optional<AttributeKind> attribute_kind_from_word(std::string_view word);
std::string_view search_outcome_word(SearchOutcome outcome);
std::optional<SearchOutcome> search_outcome_from_word(std::string_view word);
std::string_view certainty_word(Certainty certainty);
// "primary" etc., or a one-digit code "0".."3"; anything else is absent.
std::optional<Certainty> certainty_from_word(std::string_view word);
std::string_view union_kind_word(UnionKind kind);
std::optional<UnionKind> union_kind_from_word(std::string_view word);
// "male" and "female"; any other text is Unknown.
Sex sex_from_word(std::string_view word);
std::string_view child_kind_key(ChildKind kind);  // "parents", "adoptive_parents", ...

// ---------------------------------------------------------------------------
// Facts.

struct PlaceRef {
  std::optional<PlaceId> id;
  std::string text;

  // A written place (plain or as a wikilink) as a reference; absent when blank.
  static std::optional<PlaceRef> parse(std::string_view text);
  // The same, made in `out` itself (a note's reader fills its events so).
  static void parse_into(std::string_view text, std::optional<PlaceRef>& out);
  bool operator==(const PlaceRef&) const = default;
};

struct NoEvidence {
  std::optional<std::string> note;
  SearchOutcome reason = SearchOutcome::NotKept;
  bool operator==(const NoEvidence&) const = default;
};

using CitationTarget = std::variant<SourceId, std::string>;  // Id or Free

inline bool is_source_id(const CitationTarget& t) { return t.index() == 0; }
inline const SourceId* target_id(const CitationTarget& t) { return std::get_if<SourceId>(&t); }
inline const std::string* target_free(const CitationTarget& t) { return std::get_if<std::string>(&t); }

// "@S12@" and "S12" / "S_name" name a source record; any other text is Free.
CitationTarget parse_citation_target(std::string text);
// The source id a target text names (its part of the text), or nothing
// for a Free text.
std::optional<std::string_view> citation_source_id(std::string_view text);

// A vault holds more citations than persons, most with a page at most:
// their texts are one pointer each while absent. The certainty sits in the
// room the target leaves after its own bytes (a record of 120 bytes, not
// 128; one alone takes the allocator's 128-byte class either way).
struct SourceCitation {
  [[no_unique_address]] CitationTarget target = std::string{};
  std::optional<Certainty> certainty;
  OptionalText page;
  OptionalText note;
  OptionalText data_date;  // note key `date`
  OptionalText text;
  OptionalText event;
  OptionalText role;
  HeapOptional<std::string> new_category;                  // editing only, never written
  HeapOptional<std::pair<SourceId, std::string>> shadow;  // editing only, never written
  CustomFields custom_fields;
  OptionalText display;
  bool operator==(const SourceCitation&) const = default;
};

// The free texts an event or a fact may carry beside its date and place.
// The same five appear wherever events are read, written, built or edited
// (event entries, the birth and death keys of a person note, the edit
// form's rows); each place goes through kEventTextKeys rather than naming
// them one by one.
struct EventTexts {
  std::optional<std::string> note;
  std::optional<std::string> cause;
  std::optional<std::string> age;
  std::optional<std::string> agency;
  std::optional<std::string> address;

  // True when any of the texts is there (blank or not).
  bool any_text() const;
  bool operator==(const EventTexts&) const = default;
};

struct EventTextKey {
  std::string_view key;       // in an event entry: "note"
  std::string_view born_key;  // of a person's birth: "born_note"
  std::string_view died_key;  // of a person's death: "died_note"
  std::optional<std::string> EventTexts::*member;
};

// In the order an event entry writes them.
inline constexpr std::array<EventTextKey, 5> kEventTextKeys = {{
    {"note", "born_note", "died_note", &EventTexts::note},
    {"cause", "born_cause", "died_cause", &EventTexts::cause},
    {"age", "born_age", "died_age", &EventTexts::age},
    {"agency", "born_agency", "died_agency", &EventTexts::agency},
    {"address", "born_address", "died_address", &EventTexts::address},
}};

// Calls f(text_key, index) for each of kEventTextKeys in order, unrolled
// so that each member is known where it is used: note readers run this
// for every event of a vault load.
template <class F>
constexpr void for_each_event_text(F&& f) {
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    (f(kEventTextKeys[I], I), ...);
  }(std::make_index_sequence<kEventTextKeys.size()>{});
}

inline bool EventTexts::any_text() const {
  bool any = false;
  for_each_event_text([&](const EventTextKey& t, std::size_t) { any = any || (this->*t.member).has_value(); });
  return any;
}

// Defined once in records.cpp: an inline constant here would be built and
// torn down by every unit that includes this header.
extern const EventTexts kNoEventTexts;

// An event's texts, on the heap only while any is there: most events of a
// vault carry none. Equal when they hold the same texts.
class EventTextsBlock {
 public:
  const EventTexts& get() const { return block_ ? *block_ : kNoEventTexts; }
  EventTexts& mut() { return block_ ? *block_ : block_.emplace(); }
  void set(EventTexts texts) {
    if (texts.any_text()) block_ = std::move(texts);
    else block_.reset();
  }
  bool operator==(const EventTextsBlock& o) const { return get() == o.get(); }

 private:
  HeapOptional<EventTexts> block_;
};

// What events and facts share.
struct EventFields {
  EventTextsBlock texts_block;
  std::optional<std::string> date;  // stored form of dates
  std::optional<PlaceRef> place;
  OptionalText value;  // set on facts, rarely on events
  std::vector<SourceCitation> sources;
  CustomFields custom_fields;
  HeapOptional<NoEvidence> no_evidence;

  // The texts beside the date and place (all absent when none is there).
  const EventTexts& texts() const { return texts_block.get(); }
  EventTexts& texts_mut() { return texts_block.mut(); }
  void set_texts(EventTexts texts) { texts_block.set(std::move(texts)); }

  bool operator==(const EventFields&) const = default;
};

// 216 bytes, the allocator's 224-byte class: a vault holds several per person.
struct Event : EventFields {
  EventKind kind = EventKind::Other;
  bool highlight = false;
  OptionalText event_type;
  std::vector<std::string> participants;
  bool operator==(const Event&) const = default;
};

using OptionalEvent = HeapOptional<Event>;

struct Attribute : EventFields {
  AttributeKind kind = AttributeKind::Other;
  OptionalText attribute_type;
  bool operator==(const Attribute&) const = default;
};

struct PhotoTag {
  std::string photo;
  float x = 0, y = 0, w = 0, h = 0;
  CustomFields custom_fields;
  bool operator==(const PhotoTag&) const = default;
};

struct Relation {
  std::string kind;
  std::string target;  // a person id, or the link's target as written when it names no note
  // Empty unless given: a relation is often written as {kind, target}.
  std::optional<std::string> note = {};
  CustomFields custom_fields = {};
  // The link text the person note wrote, kept so that a rewrite gives it
  // back unchanged; empty for relations made in memory. Whoever changes
  // `target` clears it. How the note spelled the link is not what the
  // relation says: equality leaves it out.
  std::string link = {};
  bool operator==(const Relation& o) const {
    return kind == o.kind && target == o.target && note == o.note && custom_fields == o.custom_fields;
  }
};

// ---------------------------------------------------------------------------
// Persons.

// Most persons have two or three of these: each is one pointer while absent.
struct PersonName {
  OptionalText full;
  OptionalText given;
  OptionalText surname;
  OptionalText maiden;
  OptionalText nickname;
  OptionalText prefix;
  OptionalText suffix;
  OptionalText surname_prefix;

  // The trimmed surname when it has text, else the trimmed maiden name.
  std::optional<std::string> surname_or_maiden() const;
  bool operator==(const PersonName&) const = default;
};

// "Jan" + "Kowalski" -> "Jan Kowalski"; each part trimmed; absent when both are blank.
std::optional<std::string> join_name_parts(OptionalTextRef first, OptionalTextRef second);

struct UnresolvedCouple {
  std::vector<std::string> resolved;
  std::vector<std::string> links;
  bool operator==(const UnresolvedCouple&) const = default;
};

struct UnresolvedUnion {
  std::string spouse;
  std::optional<UnionKind> union_kind;  // note key `union`
  std::optional<UnionId> union_id;
  std::vector<Event> events;
  std::vector<SourceCitation> sources;
  std::optional<std::string> notes;
  std::vector<std::string> media;
  CustomFields custom_fields;
  bool operator==(const UnresolvedUnion&) const = default;
};

struct UnresolvedLinks {
  std::vector<UnresolvedCouple> parents;
  std::vector<UnresolvedCouple> adoptive_parents;
  std::vector<UnresolvedCouple> step_parents;
  std::vector<UnresolvedCouple> foster_parents;
  std::vector<UnresolvedUnion> marriages;
  std::vector<std::string> parent_unions;

  bool empty() const {
    return parents.empty() && adoptive_parents.empty() && step_parents.empty() && foster_parents.empty() &&
           marriages.empty() && parent_unions.empty();
  }
  bool operator==(const UnresolvedLinks&) const = default;
};

extern const UnresolvedLinks kNoUnresolvedLinks;

// A person's unresolved links, on the heap only while there are any: once
// a vault's links resolve most persons have none, and six empty lists in
// every person would put its map node in the allocator's next size class.
// Equal when they hold the same links, made or not.
class UnresolvedLinksBlock {
 public:
  const UnresolvedLinks& get() const { return block_ ? *block_ : kNoUnresolvedLinks; }
  UnresolvedLinks& mut() { return block_ ? *block_ : block_.emplace(); }
  UnresolvedLinks* if_any() { return block_ ? &*block_ : nullptr; }
  void set(UnresolvedLinks links) {
    if (links.empty()) block_.reset();
    else block_ = std::move(links);
  }
  bool operator==(const UnresolvedLinksBlock& o) const { return get() == o.get(); }

 private:
  HeapOptional<UnresolvedLinks> block_;
};

// A list most persons leave empty, on the heap only while it holds anything:
// an empty vector is three pointers in every person of a large vault. Equal
// when they hold the same items, made or not.
template <class T>
class BoxedList {
 public:
  const std::vector<T>& get() const { return list_ ? *list_ : none(); }
  std::vector<T>& mut() { return list_ ? *list_ : list_.emplace(); }
  void set(std::vector<T> items) {
    if (items.empty()) list_.reset();
    else list_ = std::move(items);
  }
  bool operator==(const BoxedList& o) const { return get() == o.get(); }

 private:
  static const std::vector<T>& none() {
    static const std::vector<T> empty;
    return empty;
  }
  HeapOptional<std::vector<T>> list_;
};

// The stored couples under a relation key ("parents", "adoptive_parents",
// "step_parents", "foster_parents"); an empty list for any other key.
const std::vector<UnresolvedCouple>& unresolved_parents_of_kind(const UnresolvedLinks& links,
                                                                std::string_view key);

struct Person {
  std::string id;
  PersonName name;
  // On the heap: a record without a death (most of a vault) or a birth
  // holds one pointer for it.
  OptionalEvent birth;
  OptionalEvent death;
  std::vector<Event> events;
  std::vector<Attribute> attributes;
  std::vector<std::string> families_as_child;
  std::vector<std::string> families_as_spouse;
  OptionalText notes;
  BoxedList<std::string> tags_block;
  std::vector<SourceCitation> sources;
  OptionalText restriction;
  // Beside the two flags, in what would otherwise be padding.
  Sex sex = Sex::Unknown;
  bool research = false;
  bool no_descendants = false;
  // Few persons have media or relations: one pointer each while empty,
  // which keeps a person's map node in the 384-byte allocation class.
  LazyList<std::string> media;
  CustomFields custom_fields;
  BoxedList<PhotoTag> photo_tags_block;
  LazyList<Relation> relations;
  std::vector<std::string> aliases;
  UnresolvedLinksBlock unresolved_block;

  // The tags and the photo tags: a static empty list when there are none;
  // `…_mut` makes the list, `set_…` keeps nothing for an empty one.
  const std::vector<std::string>& tags() const { return tags_block.get(); }
  std::vector<std::string>& tags_mut() { return tags_block.mut(); }
  void set_tags(std::vector<std::string> tags) { tags_block.set(std::move(tags)); }
  const std::vector<PhotoTag>& photo_tags() const { return photo_tags_block.get(); }
  std::vector<PhotoTag>& photo_tags_mut() { return photo_tags_block.mut(); }
  void set_photo_tags(std::vector<PhotoTag> tags) { photo_tags_block.set(std::move(tags)); }

  const UnresolvedLinks& unresolved_links() const { return unresolved_block.get(); }
  // Makes the block when there is none: for the few persons an edit changes.
  UnresolvedLinks& unresolved_links_mut() { return unresolved_block.mut(); }
  // To change what is there in place, for passes over every person: null
  // (nothing made) when there is nothing.
  UnresolvedLinks* unresolved_links_if_any() { return unresolved_block.if_any(); }
  // The union entries, to read or to change in place (none made).
  std::span<const UnresolvedUnion> unresolved_marriages() const { return unresolved_links().marriages; }
  std::span<UnresolvedUnion> unresolved_marriages() {
    UnresolvedLinks* links = unresolved_block.if_any();
    return links ? std::span<UnresolvedUnion>(links->marriages) : std::span<UnresolvedUnion>();
  }
  void set_unresolved_links(UnresolvedLinks links) { unresolved_block.set(std::move(links)); }

  // A person with this id and nothing else (sex Unknown).
  static Person create(std::string id);

  // Year of the birth / death date text (model/labels.cpp).
  std::optional<std::int32_t> birth_year() const;
  std::optional<std::int32_t> death_year() const;

  bool operator==(const Person&) const = default;
};
#if defined(__GLIBCXX__) && UINTPTR_MAX == UINT64_MAX
// A person's map node (its key, hash and link beside it) within 384 bytes.
static_assert(sizeof(Person) <= 336);
#endif

// ---------------------------------------------------------------------------
// Families (unions).

struct Family {
  std::string id;
  std::optional<std::string> partner1;
  std::optional<std::string> partner2;
  std::vector<std::string> children;
  std::map<std::string, ChildKind> child_kinds;  // never holds Birth
  // A child whose link to one partner is of another kind than its link to
  // the couple (a stepfather beside the birth mother): that partner's kind.
  // Sorted by child then partner; none equals the child's kind here.
  struct PartnerKind {
    std::string child;
    std::string partner;
    ChildKind kind = ChildKind::Birth;
    bool operator==(const PartnerKind&) const = default;
  };
  std::vector<PartnerKind> partner_kinds;
  std::optional<UnionKind> union_kind;
  std::vector<Event> events;
  std::vector<SourceCitation> sources;
  std::optional<std::string> notes;
  std::vector<std::string> media;
  CustomFields custom_fields;
  std::optional<UnionId> union_id;

  // The kind of a child's link here (Birth when there is no entry).
  ChildKind child_kind(std::string_view child) const;
  // The kind of a child's link to one partner: its own where it has one,
  // else the child's kind here.
  ChildKind child_kind_to(std::string_view child, std::string_view partner) const;
  // Whether the child's links to the partners are of more than one kind.
  bool has_partner_kinds(std::string_view child) const;

  // model/ids.cpp
  std::optional<CoupleKey> couple_key() const;
  bool has_couple_key(const CoupleKey& key) const;

  // model/couple.cpp
  // Stores a non-birth kind; Birth removes the child's entry. `children` is untouched.
  // A kind that changes sets the child's links to both partners: their own
  // kinds go; setting the kind the child has keeps them.
  void set_child_kind(const std::string& child, ChildKind kind);
  // The kind of the child's link to one partner; the child's kind here
  // removes the partner's own.
  void set_child_kind_to(const std::string& child, const std::string& partner, ChildKind kind);
  // Drops the child's partner kinds (the child left the family).
  void drop_partner_kinds(std::string_view child);
  // Moves the content of `other` into this record; `other` keeps only its id.
  void absorb(Family& other);
  // Union number, sources, notes, media and custom fields of `other` into this one.
  void absorb_attachments(Family& other);

  bool operator==(const Family&) const = default;
};

// ---------------------------------------------------------------------------
// Sources and research notes.

struct Source {
  std::string id;
  std::string title;
  std::vector<std::string> aliases;
  std::optional<std::string> author;
  std::optional<std::string> publication;
  std::optional<std::string> abbreviation;
  std::optional<std::string> category;
  std::optional<std::string> repository;
  std::optional<std::string> call_number;
  std::optional<std::string> url;
  std::optional<std::string> text;
  std::optional<std::string> notes;
  std::vector<std::string> media;
  CustomFields custom_fields;
  bool operator==(const Source&) const = default;
};

struct LogEntry {
  std::optional<std::string> date;
  std::string text;
  CustomFields custom_fields;
  bool operator==(const LogEntry&) const = default;
};

struct SearchAttemptFound {
  CitationTarget target;
  bool operator==(const SearchAttemptFound&) const = default;
};
struct SearchAttemptNegative {
  bool operator==(const SearchAttemptNegative&) const = default;
};
using SearchAttemptOutcome = std::variant<SearchAttemptFound, SearchAttemptNegative>;

struct SearchAttempt {
  std::optional<std::string> date;
  std::string portal;
  std::string place;
  std::vector<SearchKind> kinds;
  std::optional<std::int32_t> year_from;
  std::optional<std::int32_t> year_to;
  SearchAttemptOutcome outcome = SearchAttemptNegative{};
  std::optional<std::string> note;
  CustomFields custom_fields;
  bool operator==(const SearchAttempt&) const = default;
};

struct ResearchNote {
  std::string id;
  std::string title;
  std::vector<std::string> aliases;
  std::string question;
  ResearchStatus status = ResearchStatus::Open;
  std::vector<LogEntry> log;
  std::optional<std::string> conclusion;
  std::vector<std::string> people;
  std::vector<SearchAttempt> searches;
  std::optional<std::string> notes;
  CustomFields custom_fields;
  bool operator==(const ResearchNote&) const = default;
};

// ---------------------------------------------------------------------------
// The loaded vault.

struct NoteProblem {
  std::string rel;
  std::optional<std::uint64_t> line;
  std::string reason;
  bool operator==(const NoteProblem&) const = default;
};

using FileTime = std::filesystem::file_time_type;

struct FamilyTree {
  std::unordered_map<std::string, Person> persons;
  std::unordered_map<std::string, Family> families;
  std::unordered_map<std::string, Source> sources;
  std::unordered_map<std::string, FileTime> source_mtimes;
  std::unordered_map<std::string, FileTime> person_mtimes;
  std::unordered_map<std::string, ResearchNote> research_notes;
  std::unordered_map<std::string, FileTime> research_mtimes;
  std::unordered_map<std::string, std::pair<double, double>> place_coords;
  std::unordered_map<std::string, std::string> note_titles;
  std::unordered_map<std::string, std::string> source_stems;
  std::unordered_map<std::string, std::string> research_stems;
  std::optional<std::filesystem::path> counters_vault;
  std::unordered_map<std::string, std::string> note_paths;
  std::unordered_map<std::string, std::vector<std::string>> duplicate_notes;
  std::vector<NoteProblem> unreadable_notes;

  static FamilyTree new_empty() { return FamilyTree{}; }

  // The year of the birth date text of the person with this id; none for an
  // unknown id, no birth or an undated one.
  std::optional<std::int32_t> person_birth_year(std::string_view id) const;

  // model/membership.cpp
  // Makes every person's family lists agree with the families; returns the
  // number of stale entries dropped.
  std::size_t rebuild_family_memberships();
  // Removes the record of one note with its bookkeeping; true when a record went.
  bool remove_note_record(NoteKind kind, const std::string& id);

  bool operator==(const FamilyTree&) const = default;
};

// The loaded graph as background jobs share it: read-only, reference-counted.
using SharedTree = std::shared_ptr<const FamilyTree>;

}  // namespace corvane
