/*
 * Turns a person note's relation entries into links by record id, looking up each wikilink target
 * by note stem, and keeps the written text of links that name no known stem. Entries are first
 * converted into RelationEntries, which packs the parent links and reduces unions to FamilyUnion.
 * A resolving step then consumes that block and yields either PersonLinks, which owns copies of
 * the ids, or LoadPersonLinks, whose couples and spouses point at ids held elsewhere. Both forms
 * share the union step through templates and the add_marriage and add_parent_union_details
 * overloads. The remaining functions sort links into one comparable form, compare them, and map
 * kinds to words.
 */
#include "notes/person_links.hpp"

#include <algorithm>
#include <array>
#include <memory>
#include <stdexcept>
#include <tuple>

#include <fmt/format.h>

#include "model/union_words.hpp"
#include "notes/links.hpp"
#include "wikilink.hpp"
#include "model/ids.hpp"
#include "model/membership.hpp"

#include "text.hpp"

namespace corvane {

namespace {

// Orders events by kind word, then type, then date, as plain text. An absent type or date sorts
// like an empty one, and events equal in all three keep their given order because the callers sort
// stably.
bool event_less(const Event& a, const Event& b) {
  // A named string rather than a temporary: the views in the key must stay valid until the
  // comparison is done.
  static const std::string kEmpty;
  auto key = [](const Event& e) {
    return std::make_tuple(event_kind_word(e.kind), std::string_view(e.event_type ? *e.event_type : kEmpty),
                           std::string_view(e.date ? *e.date : kEmpty));
  };
  return key(a) < key(b);
}

// Compares only spouse and union number. The spouse is an id in a resolved union and the written
// text in an unresolved one, so the two lists are sorted separately.
bool union_less(const UnresolvedUnion& a, const UnresolvedUnion& b) {
  if (a.spouse != b.spouse) return a.spouse < b.spouse;
  return a.union_id < b.union_id;  // absent first, then ascending
}

// Drops the display value, so that citations differing only in it compare equal.
void clear_display(std::vector<SourceCitation>& list) {
  for (auto& c : list) c.display.reset();
}

}  // namespace

// Sorts from the inside out: a group's ids before the groups, since comparing two groups reads
// their ids in order. For example, {I2, I1} and {I1} become {I1} and {I1, I2}.
void canonicalize_person_links(PersonLinks& links) {
  ResolvedLinks& r = links.resolved;
  UnresolvedLinks& u = links.unresolved;
  for (std::size_t k = 0; k < 4; ++k) {
    auto& groups = *parent_groups(r, k);
    for (auto& g : groups) std::stable_sort(g.begin(), g.end());
    std::stable_sort(groups.begin(), groups.end());
  }
  for (auto& m : r.marriages) std::stable_sort(m.events.begin(), m.events.end(), event_less);
  std::stable_sort(r.marriages.begin(), r.marriages.end(), union_less);

  // Unresolved parent unions are folded into the resolved list, so two records match whichever
  // side a union stood on. The clear is needed because moving the strings out leaves their emptied
  // shells in the list.
  for (auto& t : u.parent_unions) r.parent_unions.push_back(std::move(t));
  u.parent_unions.clear();
  std::stable_sort(r.parent_unions.begin(), r.parent_unions.end());
  // std::unique drops only neighbouring repeats, so this relies on the sort just before: U3, U1,
  // U3 becomes U1, U3.
  r.parent_unions.erase(std::unique(r.parent_unions.begin(), r.parent_unions.end()), r.parent_unions.end());

  for (auto& m : r.marriages) {
    clear_display(m.sources);
    for (auto& e : m.events) clear_display(e.sources);
  }
  // Details and kinds are matched by index alone, so they are joined into pairs before sorting and
  // split again afterwards. Sorting either list by itself would give a union the wrong kind.
  if (!r.parent_union_details.empty()) {
    std::vector<std::pair<ResolvedUnion, ChildKind>> details;
    for (std::size_t i = 0; i < r.parent_union_details.size(); ++i) {
      ResolvedUnion& m = r.parent_union_details[i];
      std::stable_sort(m.events.begin(), m.events.end(), event_less);
      clear_display(m.sources);
      for (auto& e : m.events) clear_display(e.sources);
      // A detail with no kind at its index counts as Birth, so both lists have the same length
      // after this pass.
      details.emplace_back(std::move(m), i < r.parent_union_kinds.size() ? r.parent_union_kinds[i] : ChildKind::Birth);
    }
    std::stable_sort(details.begin(), details.end(),
                     [](const auto& a, const auto& b) { return a.first.union_id < b.first.union_id; });
    r.parent_union_details.clear();
    r.parent_union_kinds.clear();
    for (auto& [m, kind] : details) {
      r.parent_union_details.push_back(std::move(m));
      r.parent_union_kinds.push_back(kind);
    }
  }
  for (auto& m : u.marriages) {
    for (auto& e : m.events) clear_display(e.sources);
    clear_display(m.sources);
  }
  for (auto& m : u.marriages) std::stable_sort(m.events.begin(), m.events.end(), event_less);
  // The ids and texts inside each couple are put in order first, because the sort of the couples
  // compares those lists.
  for (std::size_t k = 0; k < 4; ++k) {
    auto& couples = *unresolved_couples(u, k);
    for (auto& c : couples) {
      std::stable_sort(c.resolved.begin(), c.resolved.end());
      std::stable_sort(c.links.begin(), c.links.end());
    }
    std::stable_sort(couples.begin(), couples.end(), [](const UnresolvedCouple& a, const UnresolvedCouple& b) {
      return std::tie(a.resolved, a.links) < std::tie(b.resolved, b.links);
    });
  }
  std::stable_sort(u.marriages.begin(), u.marriages.end(), union_less);
}

// Unknown family ids and families without a number are skipped, so the result can be shorter than
// the input and its positions need not match.
std::vector<std::string> union_id_texts(const FamilyTree& tree, const std::vector<std::string>& family_ids) {
  std::vector<std::string> out;
  for (const auto& id : family_ids) {
    auto it = tree.families.find(id);
    if (it != tree.families.end() && it->second.union_id) out.push_back(fmt::format("U{}", it->second.union_id->value));
  }
  return out;
}

// Size of the block in 32-bit words: one leading word, one word per text, then the text bytes
// rounded up to whole words. Two texts of 10 bytes together take 1 + 2 + (10 + 3) / 4 = 6 words.
// With no texts it is 0 and no block is needed.
std::size_t PackedParentLinks::words() const {
  const std::size_t n = size();
  if (n == 0) return 0;
  return 1 + n + (end_of(n - 1) + 3) / 4;
}

PackedParentLinks::PackedParentLinks(const PackedParentLinks& other) { *this = other; }

// A deep copy. The new block is allocated before the old one is let go, so a failed allocation
// leaves this object as it was.
PackedParentLinks& PackedParentLinks::operator=(const PackedParentLinks& other) {
  if (this == &other) return *this;
  const std::size_t w = other.words();
  if (w == 0) {
    block_.reset();
    return *this;
  }
  // Left uninitialised on purpose, since the copy below fills all w words.
  auto block = std::make_unique_for_overwrite<std::uint32_t[]>(w);
  std::copy_n(other.block_.get(), w, block.get());
  block_ = std::move(block);
  return *this;
}

// Walks the lists in kind order and flags the first text of each group, which is what later
// separates the groups. An empty group puts nothing and so does not survive packing.
PackedParentLinks PackedParentLinks::of(const std::array<const LinkGroups*, 4>& kinds) {
  return of_each([&](const auto& put) {
    for (std::uint32_t kind = 0; kind < 4; ++kind)
      for (const auto& group : *kinds[kind])
        for (std::size_t t = 0; t < group.size(); ++t) put(kind, std::string_view(group[t]), t == 0);
  });
}

// A text begins where the one before it ends, and the first begins at byte 0. The view points into
// the block, so it must not outlive it; i must be below size().
std::string_view PackedParentLinks::text(std::size_t i) const {
  const char* bytes = reinterpret_cast<const char*>(block_.get() + 1 + size());
  const std::size_t begin = i == 0 ? 0 : end_of(i - 1);
  return std::string_view(bytes + begin, end_of(i) - begin);
}

// Appends to the given lists, so pass empty ones to get the packed groups back. The first text of
// each kind must open a group, as it does in a block made by of(); otherwise back() would be
// called on an empty list.
void PackedParentLinks::unpack(const std::array<LinkGroups*, 4>& kinds) const {
  for (std::size_t i = 0; i < size(); ++i) {
    LinkGroups& groups = *kinds[kind(i)];
    if (opens_group(i)) groups.emplace_back();
    groups.back().emplace_back(text(i));
  }
}

namespace {

// The pointer refers to the id stored in the index, not to a copy, and null means no such stem.
const std::string* lookup(const StemIndex& index, std::string_view target) {
  if (index.empty()) return nullptr;
  auto it = index.find(target);
  return it == index.end() ? nullptr : &it->second;
}

// Same contract as the overload above, so the resolving templates work with either index type.
const std::string* lookup(const StemTable& table, std::string_view target) { return table.find(target); }

// The type text counts only for events of kind Other. Two marriages match whatever their types
// say, while two Other events need equal types.
bool same_kind_and_type(const Event& a, const Event& b) {
  if (a.kind != b.kind) return false;
  return a.kind != EventKind::Other || a.event_type == b.event_type;
}

}  // namespace

namespace {

// Splits each entry into found ids and missing texts, which may both be filled. An entry with A
// known and B unknown gives the group {id of A} and also an unresolved couple holding that id and
// the text of B, so the pairing is not lost.
template <class Stems>
std::vector<IdGroup> resolve_parent_entries_in(LinkGroups& entries, const Stems& person_stems,
                                               std::vector<UnresolvedCouple>& unresolved) {
  std::vector<IdGroup> groups;
  groups.reserve(entries.size());
  for (auto& entry : entries) {
    if (entry.empty()) continue;
    IdGroup ids;
    ids.reserve(entry.size());
    std::vector<std::string> missing;
    for (auto& text : entry) {
      std::string_view target = parse_wikilink(text).target;
      // A link without a target goes to neither list, so an entry made only of such links leaves
      // no trace.
      if (target.empty()) continue;
      // The target is a view taken from the text, so the lookup has to come before the text is
      // moved.
      if (const std::string* id = lookup(person_stems, target))
        ids.push_back(*id);
      else
        missing.push_back(std::move(text));
    }
    // The ids are copied here and moved on the next line; swapping the two would record an emptied
    // group in the couple.
    if (!missing.empty()) unresolved.push_back(UnresolvedCouple{ids, std::move(missing)});
    if (!ids.empty()) groups.push_back(std::move(ids));
  }
  return groups;
}

}  // namespace

std::vector<IdGroup> resolve_parent_entries(LinkGroups& entries, const StemIndex& person_stems,
                                            std::vector<UnresolvedCouple>& unresolved) {
  return resolve_parent_entries_in(entries, person_stems, unresolved);
}

// Keeps the order, but entries that yield no citation are left out, so the result may be shorter.
std::vector<SourceCitation> convert_citation_entries(std::vector<CitationFm> entries) {
  std::vector<SourceCitation> out;
  out.reserve(entries.size());
  for (auto& e : entries)
    if (auto c = citation_from_front_matter(std::move(e))) out.push_back(std::move(*c));
  return out;
}

// Gives at most one event per group, in the order marriage, divorce, annulment.
std::vector<Event> union_group_events(MarriageFm& entry) {
  // Holds references into the entry, so building the table copies no text. The sources are
  // non-const because they are moved out below.
  struct Group {
    const std::optional<std::string>& date;
    const std::optional<std::string>& place;
    const std::optional<std::string>& note;
    std::vector<CitationFm>& sources;
    EventKind kind;
  };
  const Group groups[] = {
      {entry.married, entry.married_place, entry.married_note, entry.married_sources, EventKind::Marriage},
      {entry.divorced, entry.divorced_place, entry.divorced_note, entry.divorced_sources, EventKind::Divorce},
      {entry.annulled, entry.annulled_place, entry.annulled_note, entry.annulled_sources, EventKind::Annulment},
  };
  std::vector<Event> out;
  for (const auto& g : groups) {
    // Most entries have none of these groups; an event is large to make.
    if (!g.date && !g.place && !g.note && g.sources.empty()) continue;
    Event e;
    e.kind = g.kind;
    e.sources = convert_citation_entries(std::move(g.sources));
    e.date = trim_to_option(g.date);
    if (g.place) e.place = PlaceRef::parse(*g.place);
    if (auto note = trim_to_option(g.note)) e.texts_mut().note = std::move(note);
    // Checked again after conversion: a group with only a blank date passes the first test but has
    // nothing left once trimmed, and must not become an empty event.
    if (e.date || e.place || e.texts().note || !e.sources.empty()) out.push_back(std::move(e));
  }
  return out;
}

// Birth has no word here and gives an empty view.
std::string_view child_kind_word(ChildKind kind) {
  switch (kind) {
    case ChildKind::Adopted: return "adoptive";
    case ChildKind::Step: return "step";
    case ChildKind::Foster: return "foster";
    case ChildKind::Birth: break;
  }
  return {};
}

// Birth is also the fallback, so a caller cannot tell an unknown word from a birth child.
// Surrounding whitespace is ignored, but letter case is not.
ChildKind child_kind_from_word(std::string_view word) {
  for (ChildKind kind : {ChildKind::Adopted, ChildKind::Step, ChildKind::Foster})
    if (text::trim(word) == child_kind_word(kind)) return kind;
  return ChildKind::Birth;
}

// Differs from child_kind_word only for Birth, which here has a word of its own.
std::string_view parent_kind_word(ChildKind kind) {
  return kind == ChildKind::Birth ? std::string_view("birth") : child_kind_word(kind);
}

// Unlike child_kind_from_word, reports an unknown word as nothing, so it is not mistaken for
// "birth".
std::optional<ChildKind> parent_kind_from_word(std::string_view word) {
  word = text::trim(word);
  for (ChildKind kind : {ChildKind::Birth, ChildKind::Adopted, ChildKind::Step, ChildKind::Foster})
    if (word == parent_kind_word(kind)) return kind;
  return std::nullopt;
}

namespace {

// A union entry's details (its spouse aside), the entry's texts moved from.
ResolvedUnion union_from_entry(MarriageFm& m) {
  std::vector<Event> events;
  events.reserve(m.events.size());
  for (auto& e : m.events)
    if (auto ev = event_from_front_matter(std::move(e))) events.push_back(std::move(*ev));
  // Runs after the listed events are in place, so that a group such as the married one is matched
  // against an event already listed with the same kind.
  for (auto& e : union_group_events(m)) merge_event_into_list(events, std::move(e), same_kind_and_type);
  ResolvedUnion u;
  if (m.union_kind) u.union_kind = union_kind_from_phrase(*m.union_kind);
  // The custom fields must be moved in before the edits below, as a later move would overwrite the
  // union_id text stored there.
  u.custom_fields = std::move(m.custom_fields);
  u.custom_fields.erase("type");
  // A number that does not parse is kept as a custom field in its written form, and the union
  // itself stays without a number.
  if (m.union_id) {
    if (auto n = parse_union_number(*m.union_id))
      u.union_id = UnionId{*n};
    else
      u.custom_fields.insert_or_assign("union_id", YamlValue::string(*m.union_id, true));
  }
  u.events = std::move(events);
  u.sources = convert_citation_entries(std::move(m.sources));
  u.media = std::move(m.media);
  u.notes = std::move(m.note);
  return u;
}

}  // namespace

RelationEntries::RelationEntries(PersonNoteLinks links) {
  // With all seven lists empty no block is made, and converted() returns null, which the resolving
  // functions take as nothing to do.
  if (links.parents.empty() && links.adoptive_parents.empty() && links.step_parents.empty() &&
      links.foster_parents.empty() && links.marriages.empty() && links.parent_unions.empty() &&
      links.parent_union_details.empty())
    return;
  block_ = std::make_unique<Converted>();
  block_->parents =
      PackedParentLinks::of({&links.parents, &links.adoptive_parents, &links.step_parents, &links.foster_parents});
  block_->parent_unions = std::move(links.parent_unions);
  block_->marriages.reserve(links.marriages.size());
  for (auto& m : links.marriages) {
    // union_from_entry leaves the spouse text alone, so it can still be moved on the next line.
    // The null passed to FamilyUnion::of means not yet resolved; the written spouse travels beside
    // the details.
    ResolvedUnion u = union_from_entry(m);
    block_->marriages.push_back({std::move(m.spouse), FamilyUnion::of(u, nullptr)});
  }
  // A spouse named here has no meaning: the union has no partners.
  block_->parent_union_details.reserve(links.parent_union_details.size());
  for (auto& m : links.parent_union_details) block_->parent_union_details.push_back(union_from_entry(m));
}

RelationEntries::RelationEntries(const RelationEntries& other)
    : block_(other.block_ ? std::make_unique<Converted>(*other.block_) : nullptr) {}

// Copies the whole block, so the two objects share nothing and resolving one does not empty the
// other.
RelationEntries& RelationEntries::operator=(const RelationEntries& other) {
  if (this != &other) block_ = other.block_ ? std::make_unique<Converted>(*other.block_) : nullptr;
  return *this;
}

RelationEntries::~RelationEntries() = default;

// Reads through the overload that fills PersonNoteLinks, then converts the result; whatever links
// held before is replaced.
void person_from_front_matter(PersonFrontmatter&& fm, std::optional<std::string> body, Person& person,
                              RelationEntries& links) {
  PersonNoteLinks read;
  person_from_front_matter(std::move(fm), std::move(body), person, read);
  links = RelationEntries(std::move(read));
}

namespace {

// The packed parent groups as couples, kind by kind and group by group: as
// resolve_parent_entries_in, the ids of a group pointing at the stem
// table's, and a couple of each group's first two found ids.
template <class Stems>
void resolve_packed_parent_couples(const PackedParentLinks& packed, const Stems& person_stems,
                                   std::vector<ParentPair>& couples, UnresolvedLinks& unresolved) {
  // One group's; kept by each thread, as a load resolves every person's.
  thread_local std::vector<const std::string*> found;
  const std::size_t n = packed.size();
  for (std::size_t i = 0; i < n;) {
    // One kind serves the whole group, since a change of kind in the packed list also opens a new
    // group.
    const std::size_t kind = packed.kind(i);
    // The vector outlives the call, so ids of the previous group must be cleared; its capacity is
    // kept for reuse.
    found.clear();
    std::vector<std::string> missing;
    do {
      std::string_view text = packed.text(i);
      std::string_view target = parse_wikilink(text).target;
      if (!target.empty()) {
        if (const std::string* id = lookup(person_stems, target))
          found.push_back(id);
        else
          missing.emplace_back(text);
      }
      ++i;
    } while (i < n && !packed.opens_group(i));
    // Ids are copied only when a link is missing. The couple then records all found ids, not just
    // the two used below.
    if (!missing.empty()) {
      IdGroup ids;
      ids.reserve(found.size());
      for (const std::string* id : found) ids.push_back(*id);
      unresolved_couples(unresolved, kind)->push_back(UnresolvedCouple{std::move(ids), std::move(missing)});
    }
    // One found id gives a couple with a null second, and of three only the first two are used.
    // The cast relies on ChildKind's values following the list order: parents, adoptive, step,
    // foster.
    if (!found.empty())
      couples.push_back({found[0], found.size() > 1 ? found[1] : nullptr, static_cast<ChildKind>(kind)});
  }
}

// A resolved union entry into `resolved`: `spouse` the id it names, or null.
void add_marriage(ResolvedLinks& resolved, FamilyUnion&& u, const std::string* spouse) {
  // This form owns its spouse id as a string, with an empty one for no spouse; the FamilyLinks
  // overload stores the pointer itself, so there the id must outlive the links.
  resolved.marriages.push_back(u.take_as_union(spouse ? *spouse : std::string()));
}
void add_marriage(FamilyLinks& resolved, FamilyUnion&& u, const std::string* spouse) {
  u.spouse = spouse;
  resolved.marriages.push_back(std::move(u));
}
// Both lists grow together, which keeps a detail and its kind at the same index.
void add_parent_union_details(ResolvedLinks& resolved, UnresolvedUnion&& u, ChildKind kind) {
  resolved.parent_union_details.push_back(std::move(u));
  resolved.parent_union_kinds.push_back(kind);
}
void add_parent_union_details(FamilyLinks& resolved, UnresolvedUnion&& u, ChildKind kind) {
  resolved.add_parent_union_details(FamilyUnion::of(u, nullptr), kind);
}

// The unions of `entries` into `resolved` (ResolvedLinks or FamilyLinks).
template <class Stems, class Resolved>
void resolve_unions_in(RelationEntries::Converted& entries, const Stems& person_stems, Resolved& resolved,
                       UnresolvedLinks& unresolved) {
  resolved.marriages.reserve(entries.marriages.size());
  for (auto& u : entries.marriages) {
    // The spouse as written: a person id once it names a loaded note (or
    // none when it names nobody), else kept as written.
    std::string_view spouse_target = parse_wikilink(u.spouse).target;
    // Three outcomes: no target gives a resolved union without a spouse, a known stem gives one
    // with that id, and an unknown stem sends the union to the unresolved list with the spouse
    // text as written.
    const std::string* spouse = spouse_target.empty() ? nullptr : lookup(person_stems, spouse_target);
    if (spouse_target.empty() || spouse)
      add_marriage(resolved, std::move(u.details), spouse);
    else
      unresolved.marriages.push_back(u.details.take_as_union(std::move(u.spouse)));
  }
  for (const auto& t : entries.parent_unions) {
    std::string_view trimmed = text::trim(t);
    if (!trimmed.empty()) resolved.parent_unions.emplace_back(trimmed);
  }
  for (auto& u : entries.parent_union_details) {
    ChildKind kind = ChildKind::Birth;
    // The key is removed only when it named a kind other than birth, since the kind then carries
    // it. Any other value stays among the custom fields. The erase comes last because word points
    // into the field.
    if (auto it = u.custom_fields.find(std::string(kChildKindKey)); it != u.custom_fields.end()) {
      if (const std::string* word = it->second.as_string()) kind = child_kind_from_word(*word);
      if (kind != ChildKind::Birth) u.custom_fields.erase(it);
    }
    add_parent_union_details(resolved, std::move(u), kind);
  }
}

// Works on the entries in place and empties them, so they cannot be resolved a second time.
// Without a block the result is empty.
template <class Stems>
PersonLinks resolve_person_links_in(RelationEntries& entries, const Stems& person_stems) {
  PersonLinks out;
  RelationEntries::Converted* c = entries.converted();
  if (!c) return out;
  std::array<LinkGroups, 4> groups;
  c->parents.unpack({&groups[0], &groups[1], &groups[2], &groups[3]});
  for (std::size_t k = 0; k < 4; ++k)
    *parent_groups(out.resolved, k) =
        resolve_parent_entries_in(groups[k], person_stems, *unresolved_couples(out.unresolved, k));
  resolve_unions_in(*c, person_stems, out.resolved, out.unresolved);
  return out;
}

// Two nulls are equal and a null never equals an id; otherwise the texts decide, so equal ids at
// different addresses match.
bool same_ids(const std::string* a, const std::string* b) { return a && b ? *a == *b : a == b; }

}  // namespace

// Moves out everything but the spouse, number and kind. u.spouse stays intact, which
// family_links_of needs because it points at that string.
FamilyUnion FamilyUnion::of(UnresolvedUnion& u, const std::string* spouse) {
  FamilyUnion out;
  out.spouse = spouse;
  out.union_id = u.union_id;
  out.union_kind = u.union_kind;
  out.events = std::move(u.events);
  // The extras are made only when at least one of the four holds something, so a plain union
  // carries none and two plain unions compare equal.
  if (!u.sources.empty() || u.notes || !u.media.empty() || !u.custom_fields.empty())
    out.extras = UnionExtras{std::move(u.sources), std::move(u.notes), std::move(u.media), std::move(u.custom_fields)};
  return out;
}

// The reverse of FamilyUnion::of, with the spouse given as text. The events and extras are moved
// out, so the union should not be read for them afterwards.
UnresolvedUnion FamilyUnion::take_as_union(std::string spouse_text) {
  UnresolvedUnion out;
  out.spouse = std::move(spouse_text);
  out.union_id = union_id;
  out.union_kind = union_kind;
  out.events = std::move(events);
  if (extras) {
    out.sources = std::move(extras->sources);
    out.notes = std::move(extras->notes);
    out.media = std::move(extras->media);
    out.custom_fields = std::move(extras->custom_fields);
    extras.reset();
  }
  return out;
}

bool same_family_union(const FamilyUnion& a, const FamilyUnion& b) {
  return same_ids(a.spouse, b.spouse) && a.union_id == b.union_id && a.union_kind == b.union_kind &&
         a.events == b.events && a.extras == b.extras;
}

// Order counts in every list: the same unions in another order do not match. Lists of different
// lengths are unequal, as both ends are given to std::equal.
bool same_family_links(const FamilyLinks& a, const FamilyLinks& b) {
  auto same_couple = [](const ParentPair& x, const ParentPair& y) {
    return x.kind == y.kind && same_ids(x.first, y.first) && same_ids(x.second, y.second);
  };
  auto same_unions = [](std::span<const FamilyUnion> x, std::span<const FamilyUnion> y) {
    return std::equal(x.begin(), x.end(), y.begin(), y.end(), same_family_union);
  };
  auto same_kinds = [](std::span<const ChildKind> x, std::span<const ChildKind> y) {
    return std::equal(x.begin(), x.end(), y.begin(), y.end());
  };
  return std::equal(a.parents.begin(), a.parents.end(), b.parents.begin(), b.parents.end(), same_couple) &&
         same_unions(a.marriages, b.marriages) && a.parent_unions == b.parent_unions &&
         same_unions(a.parent_union_details(), b.parent_union_details()) &&
         same_kinds(a.parent_union_kinds(), b.parent_union_kinds());
}

// The pointers refer to elements of the groups and unions in links, so those lists must not grow,
// be sorted or be cleared while the result is in use. A group {I1, I2, I3} gives the couple I1 and
// I2, and an empty group gives none.
FamilyLinks family_links_of(ResolvedLinks& links) {
  FamilyLinks out;
  for (std::size_t k = 0; k < 4; ++k)
    for (const IdGroup& group : *parent_groups(links, k))
      if (!group.empty())
        out.parents.push_back({&group[0], group.size() > 1 ? &group[1] : nullptr, static_cast<ChildKind>(k)});
  out.marriages.reserve(links.marriages.size());
  for (ResolvedUnion& u : links.marriages)
    out.marriages.push_back(FamilyUnion::of(u, u.spouse.empty() ? nullptr : &u.spouse));
  out.parent_unions = std::move(links.parent_unions);
  // Needs a kind for each detail, as the kinds are read by the same index.
  for (std::size_t d = 0; d < links.parent_union_details.size(); ++d)
    out.add_parent_union_details(FamilyUnion::of(links.parent_union_details[d], nullptr), links.parent_union_kinds[d]);
  return out;
}

// The entries are taken by value and used up, while the couples and spouses in the result point at
// ids the table refers to; those ids must outlive the result.
LoadPersonLinks resolve_family_links_through_table(RelationEntries entries, const StemTable& person_stems) {
  LoadPersonLinks out;
  RelationEntries::Converted* c = entries.converted();
  if (!c) return out;
  resolve_packed_parent_couples(c->parents, person_stems, out.family.parents, out.unresolved);
  resolve_unions_in(*c, person_stems, out.family, out.unresolved);
  return out;
}

// Takes the entries by value because resolving empties them; a caller that still needs its own
// passes a copy.
PersonLinks resolve_person_links(RelationEntries entries, const StemIndex& person_stems) {
  return resolve_person_links_in(entries, person_stems);
}

PersonLinks resolve_person_links_through_table(RelationEntries entries, const StemTable& person_stems) {
  return resolve_person_links_in(entries, person_stems);
}

}  // namespace corvane
