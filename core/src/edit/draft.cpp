#include "edit/draft.hpp"

#include <algorithm>

#include "dates/stored_form.hpp"
#include "text.hpp"

namespace corvane {

std::optional<PlaceRef> place_ref_from_text(std::string_view place_text, const std::optional<PlaceRef>& link) {
  std::string_view trimmed = text::trim(place_text);
  if (trimmed.empty()) return std::nullopt;
  if (link && text::trim(link->text) == trimmed) return *link;
  return PlaceRef{std::nullopt, std::string(trimmed)};
}

void restore_citation_link(SourceCitation& citation) {
  auto shadow = std::move(citation.shadow);
  citation.shadow.reset();
  if (!shadow) return;
  if (const auto* free = target_free(citation.target); free && text::trim(*free) == text::trim(shadow->second))
    citation.target = shadow->first;
}

Event EventRow::to_event() const {
  Event e;
  e.kind = kind;
  std::string stored = normalize_date_text(date);
  if (!stored.empty()) e.date = std::move(stored);
  e.place = place_ref_from_text(place, place_link);
  if (!event_type.empty()) e.event_type = event_type;
  e.value = value;
  e.note = note;
  e.cause = cause;
  e.age = age;
  e.agency = agency;
  e.address = address;
  e.no_evidence = no_evidence;
  e.custom_fields = custom_fields;
  e.highlight = highlight;
  e.participants = participants;
  for (auto citation : citations) {
    restore_citation_link(citation);
    e.sources.push_back(std::move(citation));
  }
  return e;
}

UnionRef ParentCoupleDraft::current_union_choice() const {
  if (std::holds_alternative<UnionUnset>(union_choice) || partners.empty()) return UnionUnset{};
  auto key = couple_key_of_list(partners);
  if (!key) return UnionUnset{};
  if (key->first == choice_key.first && key->second == choice_key.second) return union_choice;
  return UnionUnset{};
}

std::optional<std::uint64_t> couple_union_number(const std::unordered_map<std::string, Family>& families,
                                                 const CoupleKey& key, std::optional<std::uint64_t> union_id) {
  if (union_id) return union_id;
  std::optional<std::uint64_t> lowest;
  for (const auto& [id, f] : families) {
    if (!f.has_couple_key(key)) continue;
    if (!f.union_id) return std::nullopt;
    lowest = lowest ? std::min(*lowest, f.union_id->value) : f.union_id->value;
  }
  return lowest;
}

const Family* family_of_union(const FamilyTree& tree, const Person& person, const std::string& partner,
                              std::optional<std::uint64_t> union_id) {
  CoupleKey key = couple_key_of_ids(person.id, partner);
  auto number = couple_union_number(tree.families, key, union_id);
  auto agrees = [&](const Family& f) {
    if (!f.union_id) return !number.has_value();
    return number && f.union_id->value == *number;
  };
  const Family* best = nullptr;
  for (const auto& [id, f] : tree.families)
    if (f.has_couple_key(key) && agrees(f) && (!best || family_preferred(f, *best))) best = &f;
  if (best) return best;
  for (const auto& fid : person.families_as_spouse) {
    auto it = tree.families.find(fid);
    if (it == tree.families.end()) continue;
    const Family& f = it->second;
    if ((f.partner1 == partner || f.partner2 == partner) && agrees(f)) return &f;
  }
  return nullptr;
}

void prepare_unions_for_save(PersonDraftRelations& draft, const FamilyTree& tree) {
  for (auto& u : draft.unions) u.moved_out_events.clear();
  auto person_it = tree.persons.find(draft.id);
  for (std::size_t n = 0; n < draft.unions.size(); ++n) {
    if (!draft.unions[n].is_new) continue;
    std::vector<Event> moved_in = draft.unions[n].moved_in_events;
    std::string partner = draft.unions[n].partner;
    for (const auto& event : moved_in) {
      for (std::size_t u = 0; u < draft.unions.size(); ++u) {
        if (u == n) continue;
        auto& other = draft.unions[u];
        if (other.partner != partner || other.is_new || person_it == tree.persons.end()) continue;
        const Family* f = family_of_union(tree, person_it->second, other.partner, other.union_id);
        if (f && std::find(f->events.begin(), f->events.end(), event) != f->events.end()) {
          other.moved_out_events.push_back(event);
          break;
        }
      }
    }
  }
  for (auto& u : draft.unions) {
    if (!u.is_new) continue;
    u.union_id = issue_union_number(tree);
    u.is_new = false;
  }
}

std::vector<ParentCoupleRecord> parent_couples_for_save(const std::vector<ParentCoupleDraft>& couples) {
  std::vector<ParentCoupleRecord> out;
  out.reserve(couples.size());
  for (const auto& c : couples) out.push_back({c.current_union_choice(), c.partners, c.kind});
  return out;
}

ChildKindChanges child_kind_changes(const PersonDraftRelations& edited, const PersonDraftRelations& first) {
  ChildKindChanges out;
  for (const auto& id : edited.children) {
    ChildKind now = family_child_kind(edited.child_kinds, id);
    ChildKind before = family_child_kind(first.child_kinds, id);
    if (now != before) out.emplace(id, now);
  }
  return out;
}

}  // namespace corvane
