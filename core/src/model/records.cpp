/*
 * Translates between the enums of the records and their stored words, and parses place and
 * citation references. The word tables are indexed by enum value, and one shared search reads them
 * backwards, so both directions follow from the same table. The other functions answer questions
 * about names, parents and child kinds, mostly by falling back from a specific value to a more
 * general one.
 */
#include "model/records.hpp"

#include <algorithm>
#include <array>
#include <cstdint>

#include "wikilink.hpp"
#include "text.hpp"

namespace corvane {

const EventTexts kNoEventTexts{};
const UnresolvedLinks kNoUnresolvedLinks{};
namespace {

// The position of a word is the numeric value of its EventKind, so the order here must follow the
// enum. A table with too few words still compiles: the last entries become empty texts, which an
// empty input would then match.
constexpr std::array<std::string_view, kEventKindCount> kEventWords = {
    "birth", "death", "burial", "cremation", "exhumation", "reburial", "marriage",
    "divorce", "baptism", "emigration", "immigration", "naturalization", "graduation",
    "retirement", "census", "adoption", "engagement", "marriage_bann", "marriage_contract",
    "marriage_license", "marriage_settlement", "separation", "annulment", "residence", "will",
    "probate", "confirmation", "first_communion", "blessing", "bar_mitzvah", "bas_mitzvah",
    "ordination", "other"};

constexpr std::array<std::string_view, kAttributeKindCount> kAttributeWords = {
    "occupation", "residence", "education", "national_origin", "religion",
    "physical_description", "nobility_title", "social_security_number", "count_of_children",
    "count_of_marriages", "caste_name", "possessions", "national_id_number", "fact", "other"};

constexpr std::array<std::string_view, 3> kOutcomeWords = {"not_kept", "destroyed", "searched_nothing"};
// Ordered by value, because certainty_from_word also casts the digits 0 to 3 straight to
// Certainty.
constexpr std::array<std::string_view, 4> kCertaintyWords = {"unreliable", "questionable", "secondary",
                                                             "primary"};
constexpr std::array<std::string_view, 2> kUnionWords = {"civil", "partners"};
// The same keys that unresolved_parents_of_kind compares against; a changed spelling here must
// change there too, or that function returns its empty list.
constexpr std::array<std::string_view, 4> kChildKeys = {"parents", "adoptive_parents", "step_parents",
                                                        "foster_parents"};

// Finds the word by exact, case-sensitive comparison and casts its index to the enum: "burial" is
// at index 2 of kEventWords, so it gives the EventKind with value 2. An unknown word gives none.
template <class E, std::size_t N>
std::optional<E> from_word(const std::array<std::string_view, N>& words, std::string_view word) {
  for (std::size_t i = 0; i < N; ++i)
    if (words[i] == word) return static_cast<E>(i);
  return std::nullopt;
}

}  // namespace

std::string_view event_kind_word(EventKind kind) { return kEventWords[static_cast<std::size_t>(kind)]; }
std::optional<EventKind> event_kind_from_word(std::string_view word) {
  return from_word<EventKind>(kEventWords, word);
}
std::string_view attribute_kind_word(AttributeKind kind) {
  return kAttributeWords[static_cast<std::size_t>(kind)];
}
std::optional<AttributeKind> attribute_kind_from_word(std::string_view word) {
  return from_word<AttributeKind>(kAttributeWords, word);
}
std::string_view search_outcome_word(SearchOutcome outcome) {
  return kOutcomeWords[static_cast<std::size_t>(outcome)];
}
std::optional<SearchOutcome> search_outcome_from_word(std::string_view word) {
  return from_word<SearchOutcome>(kOutcomeWords, word);
}
std::string_view certainty_word(Certainty certainty) {
  return kCertaintyWords[static_cast<std::size_t>(certainty)];
}
std::optional<Certainty> certainty_from_word(std::string_view word) {
  // The digit "2" gives the same value as the word "secondary", at index 2. "4" or "02" falls
  // through to the word search and gives none.
  if (word.size() == 1 && word[0] >= '0' && word[0] <= '3') return static_cast<Certainty>(word[0] - '0');
  return from_word<Certainty>(kCertaintyWords, word);
}
std::string_view union_kind_word(UnionKind kind) { return kUnionWords[static_cast<std::size_t>(kind)]; }
std::optional<UnionKind> union_kind_from_word(std::string_view word) {
  return from_word<UnionKind>(kUnionWords, word);
}
// Matches lower case only; every other text, "Male" and the empty one included, gives Unknown.
Sex sex_from_word(std::string_view word) {
  if (word == "male") return Sex::Male;
  if (word == "female") return Sex::Female;
  return Sex::Unknown;
}
std::string_view child_kind_key(ChildKind kind) { return kChildKeys[static_cast<std::size_t>(kind)]; }

std::optional<PlaceRef> PlaceRef::parse(std::string_view text) {
  std::optional<PlaceRef> ref;
  parse_into(text, ref);
  return ref;
}

// An id is kept only when the target is L followed by digits and an alias is present. Target "L12"
// with alias "Bergen" gives text "Bergen" and id "L12"; "L12" without an alias becomes plain text
// with no id. For a target that is not an id, the alias is ignored.
void PlaceRef::parse_into(std::string_view text, std::optional<PlaceRef>& out) {
  WikilinkView link = parse_wikilink(text);
  std::string_view target = link.target;
  bool place_id = target.size() >= 2 && target[0] == 'L';
  for (std::size_t i = 1; place_id && i < target.size(); ++i) place_id = text::is_ascii_digit(target[i]);
  const bool with_id = place_id && link.alias;
  const std::string_view shown = with_id ? *link.alias : target;
  // A blank alias discards the whole reference, even when the target is a well-formed id.
  if (text::is_blank(shown)) {
    out.reset();
    return;
  }
  // An existing reference is reused, so both its text and its id must be overwritten or cleared,
  // or the id of an earlier parse would remain.
  PlaceRef& ref = out ? *out : out.emplace();
  ref.text.assign(shown);
  if (!with_id) {
    ref.id.reset();
  } else {
    // Made in place: no text built first and moved in.
    (ref.id ? *ref.id : ref.id.emplace()).value.assign(target);
  }
}

// Accepts any text of at least one character between two at signs, S with digits, or S_ with
// something after it. "@X7@" gives "X7", "S12" and "S_a" are returned whole, while "S", "S_",
// "S1a" and "@@" give none. The result is a view into the argument.
std::optional<std::string_view> citation_source_id(std::string_view text) {
  if (text.size() >= 3 && text.front() == '@' && text.back() == '@') return text.substr(1, text.size() - 2);
  if (text.size() >= 2 && text[0] == 'S') {
    bool digits = true;
    for (std::size_t i = 1; i < text.size() && digits; ++i) digits = text::is_ascii_digit(text[i]);
    if (digits || (text[1] == '_' && text.size() > 2)) return text;
  }
  return std::nullopt;
}

CitationTarget parse_citation_target(std::string text) {
  const std::optional<std::string_view> id = citation_source_id(text);
  if (!id) return text;
  // Equal lengths mean that no at signs were cut off, so the string can be moved. Otherwise the id
  // is a view into the middle of text and has to be copied out.
  if (id->size() == text.size()) return SourceId{std::move(text)};
  return SourceId{std::string(*id)};
}

// A surname that is present but blank does not count, so the maiden name is tried next; the result
// is trimmed.
std::optional<std::string> PersonName::surname_or_maiden() const {
  for (const auto* part : {&surname, &maiden}) {
    if (*part) {
      std::string_view t = text::trim(**part);
      if (!t.empty()) return std::string(t);
    }
  }
  return std::nullopt;
}

// Either part may be absent or blank without leaving a stray space: " Anna " and "Berg" give "Anna
// Berg", a blank first part and "Berg" give "Berg", and two blank parts give none.
std::optional<std::string> join_name_parts(OptionalTextRef first, OptionalTextRef second) {
  std::string_view a = first ? text::trim(*first) : std::string_view{};
  std::string_view b = second ? text::trim(*second) : std::string_view{};
  if (!a.empty() && !b.empty()) return std::string(a) + " " + std::string(b);
  if (!a.empty()) return std::string(a);
  if (!b.empty()) return std::string(b);
  return std::nullopt;
}

const std::vector<UnresolvedCouple>& unresolved_parents_of_kind(const UnresolvedLinks& links,
                                                                std::string_view key) {
  // Static, so that the reference returned for an unknown key stays valid. The other results point
  // into links and live only as long as it does.
  static const std::vector<UnresolvedCouple> kEmpty;
  if (key == "parents") return links.parents;
  if (key == "adoptive_parents") return links.adoptive_parents;
  if (key == "step_parents") return links.step_parents;
  if (key == "foster_parents") return links.foster_parents;
  return kEmpty;
}

Person Person::create(std::string id) {
  Person p;
  p.id = std::move(id);
  return p;
}

std::optional<std::int32_t> FamilyTree::person_birth_year(std::string_view id) const {
  auto it = persons.find(std::string(id));
  if (it == persons.end()) return std::nullopt;
  return it->second.birth_year();
}

// Birth is also the answer for a child without an entry, so it does not prove that the child
// belongs to this family.
ChildKind Family::child_kind(std::string_view child) const {
  auto it = child_kinds.find(std::string(child));
  return it == child_kinds.end() ? ChildKind::Birth : it->second;
}

// The first entry for this child and partner wins; without one, the kind that holds for the whole
// family applies. A child listed as adopted by one partner only can therefore still be Birth to
// the other.
ChildKind Family::child_kind_to(std::string_view child, std::string_view partner) const {
  for (const PartnerKind& k : partner_kinds)
    if (k.child == child && k.partner == partner) return k.kind;
  return child_kind(child);
}

// When this is false, child_kind_to gives the same answer for every partner of the child.
bool Family::has_partner_kinds(std::string_view child) const {
  return std::any_of(partner_kinds.begin(), partner_kinds.end(), [&](const PartnerKind& k) { return k.child == child; });
}

// The sizes a large vault pays for every record, on 64-bit libstdc++ (the
// build the figures are taken on). A person's node in the tree's map (its
// key, the person, the next link and the cached hash) must stay within
// mimalloc's 448-byte size class; nearly every citation and event of a vault
// has no custom fields, so those are one pointer.
#if defined(__GLIBCXX__) && UINTPTR_MAX == 0xffffffffffffffffu
static_assert(sizeof(CustomFields) == sizeof(void*));
// The two pointers stand for the next link and the cached hash, 16 bytes here, which leaves at
// most 432 bytes for the key and the person together.
static_assert(sizeof(std::pair<const std::string, Person>) + 2 * sizeof(void*) <= 448);
static_assert(sizeof(SourceCitation) <= 128);
static_assert(sizeof(Event) <= 224);
#endif

}  // namespace corvane
