/*
 * Turns stored persons and families into the plain texts and rows of an edit form, and turns an
 * edited draft back into a person. Loading replaces source ids by titles and dates by display
 * text, but keeps the link or the loaded original beside them. Applying compares the text with
 * what was kept, so that untouched entries regain their link or type and records added since
 * loading are not lost. Unions go their own way: they are matched to families by couple and
 * number, and new ones get their number just before saving.
 */
#include "edit/draft.hpp"

#include <algorithm>

#include "dates/display.hpp"
#include "dates/stored_form.hpp"
#include "i18n/relation_kinds.hpp"
#include "yaml/fm_read.hpp"
#include "yaml/yaml.hpp"
#include "model/citation_lists.hpp"

#include <fmt/format.h>
#include "text.hpp"

namespace corvane {

// The link survives only while the text still reads the same apart from outer spaces. With a link
// whose text is "Bergen", " Bergen " returns that link unchanged, while "Bergen West" gives a
// plain place without one. Blank text means no place.
std::optional<PlaceRef> place_ref_from_text(std::string_view place_text, const std::optional<PlaceRef>& link) {
  std::string_view trimmed = text::trim(place_text);
  if (trimmed.empty()) return std::nullopt;
  if (link && text::trim(link->text) == trimmed) return *link;
  return PlaceRef{std::nullopt, std::string(trimmed)};
}

// Undoes the swap made by citation_drafts_from_citations: if the shown title was left alone, the
// source id returns as target. A retyped title stays free text. The shadow is dropped in either
// case, so a second call does nothing.
void restore_citation_link(SourceCitation& citation) {
  auto shadow = std::move(citation.shadow);
  // A moved-from optional still counts as set, so it has to be cleared explicitly.
  citation.shadow.reset();
  if (!shadow) return;
  if (const auto* free = target_free(citation.target); free && text::trim(*free) == text::trim(shadow->second))
    citation.target = shadow->first;
}

// The reverse of event_row_from_event. A date that normalizes to nothing leaves the event undated,
// and the place keeps its link under the rule of place_ref_from_text.
Event EventRow::to_event() const {
  Event e;
  e.kind = kind;
  std::string stored = normalize_date_text(date);
  if (!stored.empty()) e.date = std::move(stored);
  e.place = place_ref_from_text(place, place_link);
  if (!event_type.empty()) e.event_type = event_type;
  e.set_texts(*this);
  e.value = value;
  e.no_evidence = no_evidence;
  e.custom_fields = custom_fields;
  e.highlight = highlight;
  e.participants = participants;
  // Copied by value, since restoring the link alters the citation and the row is const here.
  for (auto citation : citations) {
    restore_citation_link(citation);
    e.sources.push_back(std::move(citation));
  }
  return e;
}

// A choice of union holds only for the pair it was made for. Once the partners no longer give the
// key stored with the choice, it counts as unset, so a union of the former couple is not applied
// to the new one.
UnionRef ParentCoupleDraft::current_union_choice() const {
  if (std::holds_alternative<UnionUnset>(union_choice) || partners.empty()) return UnionUnset{};
  auto key = couple_key_of_list(partners);
  if (!key) return UnionUnset{};
  if (key->first == choice_key.first && key->second == choice_key.second) return union_choice;
  return UnionUnset{};
}

// An explicit number is returned as it is. Otherwise a family of the couple without a number
// decides for none, and only if all are numbered does the lowest win: 4 and 2 give 2, but 4, 2 and
// an unnumbered one give none. No family at all gives none too.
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

// Finds the family that stands for one union of a couple. Among all families of the couple with
// the agreed number, family_preferred decides, so the result does not rest on map order as long as
// that ranking tells them apart. Null means that neither the couple search nor the person's own
// list had a match.
const Family* family_of_union(const FamilyTree& tree, const Person& person, const std::string& partner,
                              std::optional<std::uint64_t> union_id) {
  CoupleKey key = couple_key_of_ids(person.id, partner);
  auto number = couple_union_number(tree.families, key, union_id);
  // An unnumbered family matches only when the couple resolved to no number, and a numbered one
  // only on equality.
  auto agrees = [&](const Family& f) {
    if (!f.union_id) return !number.has_value();
    return number && f.union_id->value == *number;
  };
  const Family* best = nullptr;
  for (const auto& [id, f] : tree.families)
    if (f.has_couple_key(key) && agrees(f) && (!best || family_preferred(f, *best))) best = &f;
  if (best) return best;
  // The fallback accepts a family from the person's own list that names the partner in either
  // slot, even if its couple key differs. Here the first in list order wins.
  for (const auto& fid : person.families_as_spouse) {
    auto it = tree.families.find(fid);
    if (it == tree.families.end()) continue;
    const Family& f = it->second;
    if ((f.partner1 == partner || f.partner2 == partner) && agrees(f)) return &f;
  }
  return nullptr;
}

// Records, for events moved into a new union, which existing union of the same partner they came
// from, so that they can be taken out there. This has to run before the new unions are numbered,
// because is_new tells source and destination apart.
void prepare_unions_for_save(PersonDraft& draft, const FamilyTree& tree) {
  // Starts from empty lists so that results of an earlier run do not pile up.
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
        // The stored family is asked, not the draft rows, which no longer show the moved event.
        // The match is exact equality with the event as stored.
        if (f && std::find(f->events.begin(), f->events.end(), event) != f->events.end()) {
          other.moved_out_events.push_back(event);
          // One origin is enough; going on could take an equal event out of a second union as
          // well.
          break;
        }
      }
    }
  }
  // Numbers are given only after all origins are known, as clearing is_new earlier would make a
  // new union look like a possible origin.
  for (auto& u : draft.unions) {
    if (!u.is_new) continue;
    u.union_id = issue_union_number(tree);
    u.is_new = false;
  }
}

// Choices go through current_union_choice, so one made for a different pair is saved as unset.
std::vector<ParentCoupleRecord> parent_couples_for_save(const std::vector<ParentCoupleDraft>& couples) {
  std::vector<ParentCoupleRecord> out;
  out.reserve(couples.size());
  for (const auto& c : couples) out.push_back({c.current_union_choice(), c.partners, c.kind});
  return out;
}

// Only children still in the edited draft are compared; a removed child yields no entry. Both
// sides go through family_child_kind, so a child without an entry in either map counts as
// unchanged.
ChildKindChanges child_kind_changes(const PersonDraft& edited, const PersonDraft& first) {
  ChildKindChanges out;
  for (const auto& id : edited.children) {
    ChildKind now = family_child_kind(edited.child_kinds, id);
    ChildKind before = family_child_kind(first.child_kinds, id);
    if (now != before) out.emplace(id, now);
  }
  return out;
}

}  // namespace corvane

// ---------------------------------------------------------------------------
// Building and applying drafts.

namespace corvane {

namespace {

// Beside these, the texts of the birth and the death (kEventTextKeys).
constexpr std::string_view kReservedKeys[] = {
    "type", "gedcom_id", "id", "given", "surname", "maiden_name", "married_name", "nickname", "name_prefix",
    "name_suffix", "surname_prefix", "sex", "born", "birthplace", "died", "deathplace", "birth_date", "birth_place",
    "death_date", "death_place", "occupation", "religion", "education", "nationality", "parents", "adoptive_parents",
    "step_parents", "foster_parents", "marriages", "relations", "restriction", "research", "no_descendants", "tags",
    "events", "facts", "sources", "deceased", "media", "photo_tags", "born_sources", "died_sources",
};

}  // namespace

// The comparison is exact and case-sensitive. PersonDraft::apply uses it to skip custom rows whose
// key the person's own fields already claim.
bool is_reserved_front_matter_key(std::string_view key) {
  if (std::find(std::begin(kReservedKeys), std::end(kReservedKeys), key) != std::end(kReservedKeys)) return true;
  return std::any_of(kEventTextKeys.begin(), kEventTextKeys.end(),
                     [&](const EventTextKey& t) { return key == t.born_key || key == t.died_key; });
}

namespace {

std::string display_date(const std::optional<std::string>& date) {
  return date ? display_imprecise_date(*date) : std::string{};
}

// Only a truly empty string becomes unset; a text of spaces is kept.
std::optional<std::string> typed(const std::string& s) {
  if (s.empty()) return std::nullopt;
  return s;
}

// Text that normalizes to nothing becomes unset, so no empty date is stored.
std::optional<std::string> stored_date(std::string_view text) {
  std::string stored = normalize_date_text(text);
  if (stored.empty()) return std::nullopt;
  return stored;
}

// An id matches only an equal id, never a title. A draft citation showing a title therefore does
// not match its stored source, which is why the citations as loaded are kept apart for this
// comparison.
bool targets_match(const CitationTarget& a, const CitationTarget& b) {
  const SourceId* ia = target_id(a);
  const SourceId* ib = target_id(b);
  if (ia || ib) return ia && ib && ia->value == ib->value;
  return text::trim(*target_free(a)) == text::trim(*target_free(b));
}

// Rebuilds a birth or death from the form while keeping the parts of the old event that the form
// does not pass in here. The result is none when neither the form nor those parts hold anything:
// an old birth with just a date vanishes once the date is cleared.
std::optional<Event> build_vital_event(const OptionalEvent& old, std::string_view date_text,
                                       std::string_view place_text, const std::optional<PlaceRef>& link,
                                       EventKind kind, std::vector<SourceCitation> citations,
                                       const std::optional<NoEvidence>& gap) {
  auto date = stored_date(date_text);
  std::optional<PlaceRef> reference = link;
  // Without a link from the draft, the old event's place serves as reference, so unchanged text
  // keeps its link.
  if (!reference && old && old->place) reference = old->place;
  auto place = place_ref_from_text(place_text, reference);
  Event w;
  if (old) {
    w = *old;
  } else {
    w.kind = kind;
  }
  // Date, place and sources are replaced together, so a field cleared in the form is cleared in
  // the event even when another one keeps the event alive.
  if (date || place || !citations.empty()) {
    w.date = std::move(date);
    w.place = std::move(place);
    w.sources = std::move(citations);
    return w;
  }
  // The explanation tested is the draft's, not the old event's, so one the user removed does not
  // hold the event in place.
  bool carries = w.value || w.texts().any_text() || w.highlight ||
                 // An explanation of missing evidence, participants or custom
                 // fields are kept with the event rather than lost.
                 gap || !w.participants.empty() || !w.custom_fields.empty();
  if (!carries) return std::nullopt;
  w.date.reset();
  w.place.reset();
  w.sources.clear();
  return w;
}

// Runs after build_vital_event and the no_evidence assignment, since it drops an event that has
// nothing left and must see both. A null cause_text means the form has no such field: an existing
// cause then stays, whereas an empty text clears it.
void set_vital_event_details(OptionalEvent& slot, EventKind kind, const std::string& note_text,
                             const std::string* cause_text, bool highlight) {
  auto note = typed(note_text);
  if (!slot) {
    std::optional<std::string> cause = cause_text ? typed(*cause_text) : std::nullopt;
    // A missing event is created only if there is something to put in it.
    if (!note && !cause && !highlight) return;
    Event e;
    e.kind = kind;
    e.texts_mut().note = std::move(note);
    e.texts_mut().cause = std::move(cause);
    e.highlight = highlight;
    slot = std::move(e);
    return;
  }
  slot->texts_mut().note = std::move(note);
  slot->highlight = highlight;
  if (cause_text) slot->texts_mut().cause = typed(*cause_text);
  const Event& e = *slot;
  bool keeps = e.highlight || e.date || e.place || !e.sources.empty() || e.texts().any_text() || e.value || e.no_evidence ||
               !e.participants.empty() || !e.custom_fields.empty();
  if (!keeps) slot.reset();
}

}  // namespace

// Shows a linked source by its title and stores id and title in the shadow, from which
// restore_citation_link can bring the link back. A source that is unknown or has a blank title
// keeps its id as target.
std::vector<SourceCitation> citation_drafts_from_citations(const std::vector<SourceCitation>& citations,
                                                           const FamilyTree& tree) {
  std::vector<SourceCitation> out;
  for (const auto& c : citations) {
    SourceCitation draft = c;
    if (const SourceId* id = target_id(c.target)) {
      // The tree keys its sources by the id between at signs, so S1 is looked up as @S1@.
      std::string xref = "@" + id->value + "@";
      auto it = tree.sources.find(xref);
      if (it != tree.sources.end() && !text::trim(it->second.title).empty()) {
        draft.shadow = std::make_pair(SourceId{strip_xref_at_signs(xref)}, it->second.title);
        draft.target = it->second.title;
      }
    }
    out.push_back(std::move(draft));
  }
  return out;
}

// The text a value has in the form, also used by apply to see whether the user changed it.
// Untagged scalars appear bare: the integer 42 as 42, null as nothing. Lists, maps and tagged
// values appear as YAML, and one that cannot be written gives an empty text.
std::string custom_value_text(const YamlValue& value) {
  if (!value.tag) {
    if (value.is_null()) return {};
    if (const bool* b = value.as_bool()) return *b ? "true" : "false";
    if (const std::int64_t* i = value.as_int()) return fmt::format("{}", *i);
    if (const double* d = value.as_float()) return fmt::format("{}", *d);
    if (const std::string* s = value.as_string()) return *s;
  }
  yaml::Emitter e;
  fm::emit_value(e, value);
  auto out = e.finish();
  if (!out) return {};
  return std::string(text::trim(*out));
}

EventRow event_row_from_event(const Event& event, const FamilyTree& tree) {
  EventRow row;
  row.kind = event.kind;
  row.highlight = event.highlight;
  // Assigns just the EventTexts base of the row, copying all texts of the event at once and
  // leaving the row's own fields alone.
  static_cast<EventTexts&>(row) = event.texts();
  row.value = event.value.to_optional();
  row.no_evidence = event.no_evidence.to_optional();
  row.custom_fields = event.custom_fields;
  row.event_type = event.event_type.value_or("");
  row.date = display_date(event.date);
  if (event.place) {
    row.place = event.place->text;
    // The whole place is kept beside its text, so to_event can tell whether the user altered it.
    row.place_link = event.place;
  }
  row.citations = citation_drafts_from_citations(event.sources, tree);
  row.participants = event.participants;
  return row;
}

// Splits a family's events into the form's fixed fields, filled from the first marriage and the
// first ending, and free rows for the other kinds.
UnionDraft union_draft_from_family(const Family& family, const std::string& partner, const FamilyTree& tree) {
  UnionDraft d;
  const Event* marriage = nullptr;
  const Event* end = nullptr;
  for (const auto& e : family.events)
    if (!marriage && e.kind == EventKind::Marriage) marriage = &e;
  for (const auto& e : family.events)
    if (!end && e.kind == EventKind::Divorce) end = &e;
  // Reached with end still unset only when there is no divorce, so a divorce wins over an
  // annulment wherever they stand in the list.
  for (const auto& e : family.events)
    if (!end && e.kind == EventKind::Annulment) end = &e;
  // Without any ending the kind defaults to divorce, and the end date and place stay blank.
  d.end_kind = end && end->kind == EventKind::Annulment ? EventKind::Annulment : EventKind::Divorce;
  if (family.union_id) d.union_id = family.union_id->value;
  d.partner = partner;
  d.union_kind = family.union_kind;
  if (marriage) {
    d.marriage_date = display_date(marriage->date);
    if (marriage->place) {
      d.marriage_place = marriage->place->text;
      d.marriage_place_link = marriage->place;
    }
    d.marriage_note = marriage->texts().note.value_or("");
    d.marriage_no_evidence = marriage->no_evidence.to_optional();
  }
  if (end) {
    d.end_date = display_date(end->date);
    if (end->place) {
      d.end_place = end->place->text;
      d.end_place_link = end->place;
    }
    d.end_no_evidence = end->no_evidence.to_optional();
  }
  for (const auto& e : family.events) {
    if (e.kind == EventKind::Marriage || e.kind == EventKind::Divorce || e.kind == EventKind::Annulment) continue;
    d.event_rows.push_back(event_row_from_event(e, tree));
    // The untouched event is kept in step with its row, index for index, as the row holds display
    // text only.
    d.loaded_events.push_back(e);
  }
  return d;
}

// Builds the form's state from the stored person and the families around it. The loaded lists are
// raw copies of what was stored at this moment; apply needs them to tell an entry the user removed
// from one that was added later.
PersonDraft PersonDraft::from_person(const Person& person, const FamilyTree& tree) {
  PersonDraft d;
  d.id = person.id;
  d.given = person.name.given.value_or("");
  d.surname = person.name.surname.value_or("");
  d.maiden = person.name.maiden.value_or("");
  d.nickname = person.name.nickname.value_or("");
  if (const auto& b = person.birth) {
    d.birth_date = display_date(b->date);
    if (b->place) {
      d.birth_place = b->place->text;
      d.birth_place_link = b->place;
    }
    d.birth_note = b->texts().note.value_or("");
    d.birth_citations = citation_drafts_from_citations(b->sources, tree);
    d.birth_no_evidence = b->no_evidence.to_optional();
    d.birth_highlight = b->highlight;
  }
  if (const auto& e = person.death) {
    d.death_date = display_date(e->date);
    if (e->place) {
      d.death_place = e->place->text;
      d.death_place_link = e->place;
    }
    d.death_note = e->texts().note.value_or("");
    d.death_cause = e->texts().cause.value_or("");
    d.death_citations = citation_drafts_from_citations(e->sources, tree);
    d.death_no_evidence = e->no_evidence.to_optional();
    d.death_highlight = e->highlight;
  }
  // A death event without any data still marks the person as deceased.
  d.deceased = person.death.has_value();
  d.citations = citation_drafts_from_citations(person.sources, tree);
  d.loaded_citations = person.sources;
  d.media = person.media;
  d.loaded_media = person.media;
  d.loaded_relations = person.relations;
  d.tags = person.tags();
  d.notes = person.notes.value_or("");
  for (const auto& e : person.events) d.event_rows.push_back(event_row_from_event(e, tree));
  for (const auto& a : person.attributes) {
    AttributeRow row;
    row.attribute_type = a.attribute_type.value_or("");
    row.value = a.value.value_or("");
    // A date that has no display text leaves the row's date unset instead of blank.
    if (a.date)
      if (std::string shown = display_imprecise_date(*a.date); !shown.empty()) row.date = shown;
    if (a.place) {
      row.place = a.place->text;
      row.place_link = a.place;
    }
    row.citations = citation_drafts_from_citations(a.sources, tree);
    static_cast<EventTexts&>(row) = a.texts();
    row.no_evidence = a.no_evidence.to_optional();
    row.custom_fields = a.custom_fields;
    row.kind = a.kind;
    d.attribute_rows.push_back(std::move(row));
  }
  for (const auto& r : person.relations)
    d.relation_rows.push_back({relation_kind_label(r.kind), r.target, r.note.value_or(""), "", r.custom_fields});
  for (const auto& [key, value] : person.custom_fields) d.custom_rows.push_back({key, custom_value_text(value)});
  d.loaded_custom_fields = person.custom_fields;

  for (const auto& fid : person.families_as_child) {
    auto it = tree.families.find(fid);
    if (it == tree.families.end()) continue;
    const Family& f = it->second;
    std::vector<std::string> parents;
    // A family naming one person in both slots counts as having a single parent.
    for (const auto* slot : {&f.partner1, &f.partner2})
      if (*slot && std::find(parents.begin(), parents.end(), **slot) == parents.end()) parents.push_back(**slot);
    if (parents.empty()) continue;
    ChildKind kind = f.child_kind(person.id);
    CoupleKey key = *couple_key_of_list(parents);
    auto same = std::find_if(d.parent_couples.begin(), d.parent_couples.end(),
                             [&](const ParentCoupleDraft& c) { return couple_key_of_list(c.partners) == key; });
    if (same != d.parent_couples.end()) {
      // Several families of the same couple become one entry, which takes the kind that ranks
      // highest in the enum's order.
      same->kind = std::max(same->kind, kind);
      continue;
    }
    ParentCoupleDraft couple;
    couple.partners = std::move(parents);
    couple.kind = kind;
    d.parent_couples.push_back(std::move(couple));
  }
  // The form gets at least one entry, blank if no parents are known.
  if (d.parent_couples.empty()) d.parent_couples.push_back(ParentCoupleDraft{});

  for (const auto& fid : person.families_as_spouse)
    if (auto it = tree.families.find(fid); it != tree.families.end())
      d.children.insert(d.children.end(), it->second.children.begin(), it->second.children.end());
  for (const auto& fid : person.families_as_spouse)
    if (auto it = tree.families.find(fid); it != tree.families.end())
      for (const auto& c : it->second.children)
        if (ChildKind k = it->second.child_kind(c); k != ChildKind::Birth) d.child_kinds.try_emplace(c, k);
  // One draft per partner and number: two families with the same partner under numbers 1 and 2
  // give two unions, while two unnumbered ones give one.
  for (const auto& fid : person.families_as_spouse) {
    auto it = tree.families.find(fid);
    if (it == tree.families.end()) continue;
    auto partner = family_other_partner(it->second, person.id);
    // A family without another partner is no union for the form, though its children were
    // collected above.
    if (!partner) continue;
    std::optional<std::uint64_t> number;
    if (it->second.union_id) number = it->second.union_id->value;
    bool seen = std::any_of(d.unions.begin(), d.unions.end(),
                            [&](const UnionDraft& u) { return u.partner == *partner && u.union_id == number; });
    if (seen) continue;
    // Of several families for this union the preferred one is shown, the same that
    // prepare_unions_for_save looks up. The listed family steps in when none is found.
    const Family* shown = family_of_union(tree, person, *partner, number);
    d.unions.push_back(union_draft_from_family(shown ? *shown : it->second, *partner, tree));
  }
  d.research = person.research;
  d.no_descendants = person.no_descendants;
  d.sex = person.sex;
  return d;
}

// Starts from the stored person, so fields the draft does not hold survive. Stored citations,
// media and relations that were not there at loading are added again, while events, attributes and
// custom fields are rebuilt from the rows alone. The order of the birth and death steps matters,
// as each decides whether the event stays.
Person PersonDraft::apply(const Person& stored) const {
  Person p = stored;
  p.name.given = typed(given);
  p.name.surname = typed(surname);
  p.name.maiden = typed(maiden);
  p.name.nickname = typed(nickname);
  std::optional<std::string> second;
  // The surname is the second part of the full name, and the maiden name takes its place only when
  // the surname is blank.
  if (!text::trim(surname).empty()) {
    second = std::string(text::trim(surname));
  } else if (!text::trim(maiden).empty()) {
    second = std::string(text::trim(maiden));
  }
  // The whole name the note was titled with stays while its parts do.
  const bool same_parts = text::same_bytes_or_unset(p.name.given, stored.name.given) &&
                          text::same_bytes_or_unset(p.name.surname, stored.name.surname) &&
                          text::same_bytes_or_unset(p.name.maiden, stored.name.maiden);
  if (!same_parts || text::absent_or_blank(stored.name.full)) p.name.full = join_name_parts(p.name.given, second);
  p.sex = sex;

  p.birth = build_vital_event(stored.birth, birth_date, birth_place, birth_place_link, EventKind::Birth,
                              birth_citations, birth_no_evidence);
  p.death = build_vital_event(stored.death, death_date, death_place, death_place_link, EventKind::Death,
                              death_citations, death_no_evidence);
  // The draft's explanations count when deciding whether the events stay.
  if (p.birth) p.birth->no_evidence = birth_no_evidence;
  if (p.death) p.death->no_evidence = death_no_evidence;
  set_vital_event_details(p.birth, EventKind::Birth, birth_note, nullptr, birth_highlight);
  // A highlight alone is no sign of death, so it is passed on only when the person is marked
  // deceased or some death field is filled.
  bool death_data = deceased || !text::trim(death_date).empty() || !text::trim(death_place).empty() ||
                    !text::trim(death_note).empty() || !text::trim(death_cause).empty() || !death_citations.empty();
  set_vital_event_details(p.death, EventKind::Death, death_note, &death_cause, death_highlight && death_data);
  // Marked deceased with no details: a bare death event is the only trace of it, so one is made
  // here.
  if (!p.death && deceased) {
    Event e;
    e.kind = EventKind::Death;
    p.death = e;
  }
  // Set again because the detail step may have created an event that did not exist at the first
  // assignment.
  if (p.birth) p.birth->no_evidence = birth_no_evidence;
  if (p.death) p.death->no_evidence = death_no_evidence;

  p.sources = citations;
  for (const auto& c : stored.sources) {
    // A stored citation that was loaded but is missing from the draft was removed by the user and
    // stays out. One that was not loaded came in meanwhile and is kept.
    bool loaded = std::any_of(loaded_citations.begin(), loaded_citations.end(),
                              [&](const SourceCitation& l) { return targets_match(l.target, c.target); });
    if (!loaded) p.sources.push_back(c);
  }
  p.notes = typed(notes);

  std::vector<std::string> person_tags;
  for (const auto& tag : tags) {
    std::string_view t = text::trim(tag);
    while (!t.empty() && t.front() == '#') t.remove_prefix(1);
    // Trimmed a second time since spaces can follow the hash signs: " ## family" becomes "family",
    // and a lone "#" is skipped. Repeats are dropped, the first keeping its position.
    t = text::trim(t);
    if (t.empty()) continue;
    if (std::find(person_tags.begin(), person_tags.end(), t) == person_tags.end()) person_tags.emplace_back(t);
  }
  p.set_tags(std::move(person_tags));

  p.media = media;
  for (const auto& m : stored.media)
    if (std::find(loaded_media.begin(), loaded_media.end(), m) == loaded_media.end()) p.media.push_back(m);

  p.events.clear();
  for (const auto& row : event_rows) p.events.push_back(row.to_event());

  p.attributes.clear();
  for (const auto& row : attribute_rows) {
    Attribute a;
    a.kind = row.kind;
    a.attribute_type = typed(row.attribute_type);
    a.value = typed(row.value);
    if (row.date) a.date = stored_date(*row.date);
    a.place = place_ref_from_text(row.place.value_or(""), row.place_link);
    a.set_texts(row);
    // These may still carry a shadow; their links are restored at the end, together with the
    // person's other lists.
    a.sources = row.citations;
    a.no_evidence = row.no_evidence;
    a.custom_fields = row.custom_fields;
    p.attributes.push_back(std::move(a));
  }

  p.custom_fields.clear();
  for (const auto& row : custom_rows) {
    std::string key(text::trim(row.key));
    if (key.empty()) continue;
    if (is_reserved_front_matter_key(key)) continue;
    // The form shows a stored value untrimmed: a value the user left as it
    // was shown is the stored one, edge spaces and line ends included.
    std::string value(text::trim(row.value));
    // Comparing with the loaded value preserves its type: the integer 42 shown as 42 and left
    // alone stays an integer, while 43 typed over it is stored as a string. If two rows share a
    // key, the later one wins.
    auto loaded = loaded_custom_fields.find(key);
    if (loaded != loaded_custom_fields.end() &&
        (custom_value_text(loaded->second) == row.value || custom_value_text(loaded->second) == value)) {
      p.custom_fields.insert_or_assign(key, loaded->second);
    } else {
      p.custom_fields.insert_or_assign(key, YamlValue::string(value));
    }
  }

  p.relations.clear();
  for (const auto& row : relation_rows) {
    std::string kind(text::trim(row.kind));
    std::string target(text::trim(row.target));
    // A half-filled row, without a kind or a target, is not stored.
    if (kind.empty() || target.empty()) continue;
    Relation r;
    // The form shows a label for the kind, so it is turned into its canonical form before being
    // compared with stored relations.
    r.kind = canonical_relation_kind(kind);
    r.target = std::move(target);
    if (std::string note(text::trim(row.note)); !note.empty()) r.note = std::move(note);
    r.custom_fields = row.custom_fields;
    // An unchanged relation keeps its note's link text.
    for (const auto& held : stored.relations)
      if (held.kind == r.kind && held.target == r.target) r.link = held.link;
    p.relations.push_back(std::move(r));
  }
  // As with citations, relations that appeared after loading are added. Kind and target alone
  // identify one, so a changed note does not make it a new relation.
  for (const auto& r : stored.relations) {
    bool loaded = std::any_of(loaded_relations.begin(), loaded_relations.end(),
                              [&](const Relation& l) { return l.kind == r.kind && l.target == r.target; });
    if (!loaded) p.relations.push_back(r);
  }
  p.research = research;
  p.no_descendants = no_descendants;

  auto restore_all = [](std::vector<SourceCitation>& list) {
    for (auto& c : list) restore_citation_link(c);
  };
  // Runs last, once every list is in place. Events restored in to_event have no shadow any more
  // and pass through unchanged.
  for_each_citation_list(p, restore_all);
  return p;
}

}  // namespace corvane
