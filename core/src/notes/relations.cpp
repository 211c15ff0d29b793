/*
 * Turns the families a person belongs to, together with the links that matched no note, into the
 * relation entries of the person's front matter. person_relations_for_note first collects parent
 * groups by kind and the person's own unions, merging several families of one union into one. It
 * then fills the table of participant link texts, which has to be complete before marriage_entry
 * renders events with it. Families are read through pointers into the caller's map, which must
 * stay unchanged during the call.
 */
#include "notes/relations.hpp"

#include <algorithm>
#include <array>

#include <fmt/format.h>

#include "notes/frontmatter_out.hpp"
#include "notes/person_links.hpp"
#include "model/ids.hpp"
#include "model/unresolved.hpp"
#include "wikilink.hpp"

namespace corvane {

namespace {

using Group = std::vector<std::string>;

// One parent entry being built: its link texts, and the key of the couple by which unresolved
// links find it.
struct Entry {
  std::vector<std::string> texts;
  std::optional<CoupleKey> key;
};

// Entries from families come first, then the unresolved couples that match none of them. With a
// family group of parent A and a couple whose resolved part is A and whose links hold "[[B]]", the
// result is one entry with A's link followed by "[[B]]", not two entries.
LinkGroups parent_entries_of_kind(const std::vector<Group>& groups, const NoteTitles& titles,
                                  const std::vector<UnresolvedCouple>& couples) {
  std::vector<Entry> from_families;
  for (const auto& g : groups) {
    Entry e;
    for (const auto& id : g) e.texts.push_back(person_link_text(id, titles));
    e.key = couple_key_of_list(g);
    from_families.push_back(std::move(e));
  }
  LinkGroups own;
  for (const auto& c : couples) {
    Entry* match = nullptr;
    if (!c.resolved.empty()) {
      // The dereference relies on a non-empty list having a key; the check above keeps empty lists
      // away from it.
      CoupleKey key = *couple_key_of_list(c.resolved);
      for (auto& e : from_families)
        if (e.key == key) {
          match = &e;
          break;
        }
    }
    if (match)
      match->texts.insert(match->texts.end(), c.links.begin(), c.links.end());
    else
      own.push_back(c.links);
  }
  LinkGroups out;
  for (auto& e : from_families) out.push_back(std::move(e.texts));
  for (auto& g : own) out.push_back(std::move(g));
  return out;
}

// Looks at events and kind only: a family with just notes, sources or media still counts as bare
// when a representative is chosen.
bool is_bare(const Family& f) { return f.events.empty() && !f.union_kind; }

// Shared by the person's own unions, the unresolved ones and the partnerless parent unions. An
// empty spouse stands for an entry that names none, and a union numbered 3 is written as "U3".
MarriageFmOut marriage_entry(std::string spouse, const std::optional<UnionKind>& kind,
                             const std::optional<UnionId>& union_id, const std::vector<Event>& events,
                             const std::vector<SourceCitation>& sources, const std::optional<std::string>& notes,
                             const std::vector<std::string>& media, const CustomFields& custom,
                             const ParticipantLinks& participants, const SourceLinkNames& source_links) {
  MarriageFmOut m;
  m.spouse = std::move(spouse);
  if (kind) m.union_kind = std::string(*kind == UnionKind::Civil ? "civil" : "partners");
  if (union_id) m.union_id = fmt::format("U{}", union_id->value);
  for (const auto& e : events) m.events.push_back(event_to_front_matter(e, source_links, participants));
  m.sources = citations_to_front_matter(sources, source_links);
  m.note = notes;
  m.media = media;
  m.custom_fields = custom;
  return m;
}

}  // namespace

// Picks the parent unions that have a number but no partner and say something beyond that number.
// A child kind other than Birth is enough to qualify. The pointers lead into `families` and last
// as long as its elements.
std::vector<const Family*> described_partnerless_parent_unions(const Person& person,
                                                               const std::unordered_map<std::string, Family>& families) {
  std::vector<const Family*> out;
  for (const auto& fid : person.families_as_child) {
    auto it = families.find(fid);
    if (it == families.end()) continue;
    const Family& f = it->second;
    if (f.partner1 || f.partner2 || !f.union_id) continue;
    if (!f.union_kind && f.events.empty() && f.sources.empty() && !f.notes && f.media.empty() &&
        f.custom_fields.empty() && f.child_kind(person.id) == ChildKind::Birth)
      continue;
    out.push_back(&f);
  }
  return out;
}

// Absent in two cases: the person is not a partner of the family, or no partner with a different
// id is recorded. For partners A and B, asking for B gives A.
std::optional<std::string> family_other_partner(const Family& family, const std::string& person_id) {
  if (family.partner1 != person_id && family.partner2 != person_id) return std::nullopt;
  if (family.partner1 && *family.partner1 != person_id) return family.partner1;
  if (family.partner2 && *family.partner2 != person_id) return family.partner2;
  return std::nullopt;
}

NoteRelations person_relations_for_note(const Person& person, const std::unordered_map<std::string, Family>& families,
                                        const NoteTitles& titles, const SourceLinkNames& source_links) {
  NoteRelations out;

  // 1. Parent groups from the families, one per couple and kind.
  CurrentParentCouples current;
  // Indexed by the numeric value of ChildKind, as is current.by_kind. The arrays `lists` and
  // `words` in step 3 have to keep that same order, or parents land under the wrong key.
  std::array<std::vector<CoupleKey>, 4> seen;
  for (const auto& fid : person.families_as_child) {
    auto it = families.find(fid);
    if (it == families.end()) continue;
    const Family& f = it->second;
    auto kind = static_cast<std::size_t>(f.child_kind(person.id));
    auto key = f.couple_key();
    if (!key) continue;
    auto& keys = seen[kind];
    // A couple with several unions has several families; the child names the couple once per kind.
    if (std::find(keys.begin(), keys.end(), *key) != keys.end()) continue;
    keys.push_back(*key);
    Group g;
    if (f.partner1) g.push_back(*f.partner1);
    if (f.partner2) g.push_back(*f.partner2);
    current.by_kind[kind].push_back(std::move(g));
  }

  // The parents whose link is of another kind than their couple's, each
  // once, in the order of the families.
  std::vector<const std::string*> kinded;
  for (const auto& fid : person.families_as_child) {
    auto it = families.find(fid);
    if (it == families.end()) continue;
    const Family& f = it->second;
    for (const Family::PartnerKind& k : f.partner_kinds) {
      // A kind counts only when it is about this child and its partner still belongs to the
      // family.
      if (k.child != person.id || (f.partner1 != k.partner && f.partner2 != k.partner)) continue;
      if (std::any_of(kinded.begin(), kinded.end(), [&](const std::string* p) { return *p == k.partner; })) continue;
      kinded.push_back(&k.partner);
      out.parent_kinds.emplace_back(person_link_text(k.partner, titles), std::string(parent_kind_word(k.kind)));
    }
  }

  // 2. Reconciliation; 3. parent entries.
  UnresolvedLinks reconciled = reconcile_unresolved_parent_links(person.unresolved_links(), current);
  // The reconciled links serve the parent entries only; steps 7 and 8 read the person's own
  // unresolved links.
  LinkGroups* lists[] = {&out.parents, &out.adoptive_parents, &out.step_parents, &out.foster_parents};
  const char* words[] = {"parents", "adoptive_parents", "step_parents", "foster_parents"};
  for (std::size_t k = 0; k < 4; ++k)
    *lists[k] = parent_entries_of_kind(current.by_kind[k], titles, unresolved_parents_of_kind(reconciled, words[k]));

  // 4. The person's unions: one per union key, partnerless ones after.
  struct UnionGroup {
    // Number and couple must both agree. Families of one couple with U1 and U2 stay two unions,
    // while those without a number fall into one group, since two absent numbers compare equal.
    std::optional<UnionId> union_id;
    CoupleKey key;
    std::vector<const Family*> members;
  };
  std::vector<UnionGroup> groups;
  std::vector<const Family*> partnerless;
  for (const auto& fid : person.families_as_spouse) {
    auto it = families.find(fid);
    if (it == families.end()) continue;
    const Family& f = it->second;
    auto key = f.couple_key();
    if (!key) {
      partnerless.push_back(&f);
      continue;
    }
    auto g = std::find_if(groups.begin(), groups.end(),
                          [&](const UnionGroup& u) { return u.union_id == f.union_id && u.key == *key; });
    if (g == groups.end())
      groups.push_back({f.union_id, *key, {&f}});
    else
      g->members.push_back(&f);
  }
  // A union of one family is that family as it is; only a couple's
  // several families are merged, into copies kept here.
  std::vector<const Family*> unions;
  std::vector<Family> merged_unions;
  // `unions` keeps pointers to elements of this vector. There is at most one merged family per
  // group, so with this reserve push_back does not reallocate and the pointers stay valid.
  merged_unions.reserve(groups.size());
  for (auto& g : groups) {
    if (g.members.size() == 1) {
      unions.push_back(g.members.front());
      continue;
    }
    // False sorts before true, so a family with events or a kind comes first, then one with
    // children, then the smaller id as text. A childless family with an event therefore beats a
    // bare one with children. The choice does not depend on the order of the families.
    const Family* rep = *std::min_element(g.members.begin(), g.members.end(), [](const Family* a, const Family* b) {
      auto rank = [](const Family* f) { return std::make_tuple(is_bare(*f), f->children.empty()); };
      if (rank(a) != rank(b)) return rank(a) < rank(b);
      return a->id < b->id;
    });
    Family merged = *rep;
    for (const Family* m : g.members) {
      if (m->id == rep->id) continue;
      // The members belong to the caller's map, so absorb is given a copy to work on.
      Family copy = *m;
      merged.absorb(copy);
    }
    merged_unions.push_back(std::move(merged));
    unions.push_back(&merged_unions.back());
  }
  for (const Family* f : partnerless) unions.push_back(f);

  // 5. Participant link texts.
  ParticipantLinks& participants = out.person_links;
  // An id met in several events gets the same text each time, so overwriting it changes nothing.
  auto add_participants = [&](const std::vector<Event>& events) {
    for (const auto& e : events)
      for (const auto& q : e.participants) participants.insert_or_assign(q, person_link_text(q, titles));
  };
  add_participants(person.events);
  for (const auto& r : person.relations) participants.insert_or_assign(r.target, person_link_text(r.target, titles));
  for (const Family* u : unions) add_participants(u->events);
  const std::vector<const Family*> partnerless_parents = described_partnerless_parent_unions(person, families);
  for (const Family* f : partnerless_parents) add_participants(f->events);
  for (const auto& u : person.unresolved_links().marriages) add_participants(u.events);

  // 6. Union entries.
  // A family of this person alone, with no child to name it either, lives
  // only in this entry: it is written even when it says nothing more.
  auto written = [&](const Family& u, const std::optional<std::string>& spouse) {
    // True when exactly one partner is set and there are no children.
    const bool alone = u.partner1.has_value() != u.partner2.has_value() && u.children.empty();
    return spouse || alone || u.union_kind || !u.events.empty() || !u.sources.empty() || u.notes || !u.media.empty() ||
           !u.custom_fields.empty();
  };
  // Both lists run parallel to `unions`. They are filled before any entry is made, because
  // choosing a couple's first union needs to know which of the others will be written.
  std::vector<std::optional<std::string>> spouses;
  std::vector<bool> is_written;
  for (const Family* u : unions) {
    spouses.push_back(family_other_partner(*u, person.id));
    is_written.push_back(written(*u, spouses.back()));
  }
  for (std::size_t i = 0; i < unions.size(); ++i) {
    if (!is_written[i]) continue;
    const Family& u = *unions[i];
    bool to_marriages = true;
    // A union without any partner has no key and stays in marriages.
    if (auto key = u.couple_key()) {
      bool any_absent = false;
      std::optional<std::uint64_t> smallest;
      for (std::size_t j = 0; j < unions.size(); ++j) {
        // Unions that are not written are passed over, so they cannot take the place of the
        // couple's first union and leave only remarriages in the note.
        if (!is_written[j] || unions[j]->couple_key() != key) continue;
        if (!unions[j]->union_id)
          any_absent = true;
        else if (!smallest || unions[j]->union_id->value < *smallest)
          smallest = unions[j]->union_id->value;
      }
      // The couple's first union: the one without a number, else the lowest.
      if (any_absent)
        to_marriages = !u.union_id;
      else
        to_marriages = u.union_id && smallest && u.union_id->value == *smallest;
    }
    std::string spouse = spouses[i] ? person_link_text(*spouses[i], titles) : std::string();
    auto entry = marriage_entry(std::move(spouse), u.union_kind, u.union_id, u.events, u.sources, u.notes, u.media,
                                u.custom_fields, participants, source_links);
    (to_marriages ? out.marriages : out.remarriages).push_back(std::move(entry));
  }

  // 7. Unions whose spouse matched no note (a note that cannot be read
  // now, say): by the rule of step 6, the couple's first union (without a
  // number, else the lowest) is a marriage and the couple's others are
  // remarriages, so that such a union stays in the list it was read from.
  const auto& unresolved = person.unresolved_links().marriages;
  for (std::size_t i = 0; i < unresolved.size(); ++i) {
    const UnresolvedUnion& u = unresolved[i];
    const std::string_view spouse = parse_wikilink(u.spouse).target;
    // Stays true when the spouse link has an empty target, so such entries all go to marriages.
    // For "[[Anna]]" with U2 followed by "[[Anna]]" with U1, the first entry meets the lower
    // number and becomes a remarriage, and the second stays a marriage. Between equal numbers the
    // earlier entry wins.
    bool first = true;
    for (std::size_t j = 0; j < unresolved.size() && first; ++j) {
      const UnresolvedUnion& other = unresolved[j];
      if (j == i || spouse.empty() || parse_wikilink(other.spouse).target != spouse) continue;
      if (!u.union_id) first = other.union_id || j > i;  // the first of those without a number
      else if (!other.union_id || other.union_id->value < u.union_id->value) first = false;
      else if (other.union_id->value == u.union_id->value && j < i) first = false;
    }
    auto entry = marriage_entry(u.spouse, u.union_kind, u.union_id, u.events, u.sources, u.notes, u.media,
                                u.custom_fields, participants, source_links);
    (first ? out.marriages : out.remarriages).push_back(std::move(entry));
  }

  // 8. Parent unions.
  for (const auto& fid : person.families_as_child) {
    auto it = families.find(fid);
    if (it != families.end() && it->second.union_id)
      out.parent_unions.push_back(fmt::format("U{}", it->second.union_id->value));
  }
  // Compared as text, so an unresolved "U3" is left out when a family has already given "U3".
  for (const auto& t : person.unresolved_links().parent_unions)
    if (std::find(out.parent_unions.begin(), out.parent_unions.end(), t) == out.parent_unions.end())
      out.parent_unions.push_back(t);
  for (const Family* f : partnerless_parents) {
    // The child kind belongs to this person's link and not to the family, so it goes into a copy
    // of the custom fields, replacing a value under the same key. Birth is left unwritten.
    CustomFields custom = f->custom_fields;
    if (ChildKind kind = f->child_kind(person.id); kind != ChildKind::Birth)
      custom.insert_or_assign(std::string(kChildKindKey), YamlValue::string(std::string(child_kind_word(kind)), false));
    out.parent_union_details.push_back(marriage_entry({}, f->union_kind, f->union_id, f->events, f->sources, f->notes,
                                                      f->media, custom, participants, source_links));
  }
  return out;
}

}  // namespace corvane
