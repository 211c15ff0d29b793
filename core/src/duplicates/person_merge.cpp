#include "duplicates/person_merge.hpp"

#include <algorithm>
#include <array>
#include <type_traits>
#include <utility>

#include <fmt/format.h>

#include "duplicates/id_remap.hpp"
#include "edit/planner.hpp"
#include "model/gedcom_event_tags.hpp"
#include "notes/note_paths.hpp"
#include "notes/wikilink_scan.hpp"
#include "text.hpp"
#include "vault/next_ids.hpp"
#include "yaml/yaml.hpp"

namespace corvane {
namespace {

// Appends each entry of `from` that `into` does not hold yet, counting those
// appended before; repeats already inside `into` stay.
template <class T, class Contains>
void append_missing(std::vector<T>& into, std::vector<T>& from, Contains contains) {
  for (auto& entry : from)
    if (!contains(into, entry)) into.push_back(std::move(entry));
  from.clear();
}

template <class T>
bool list_contains(const std::vector<T>& list, const T& probe) {
  return std::find(list.begin(), list.end(), probe) != list.end();
}

template <class T>
void append_missing(std::vector<T>& into, std::vector<T>& from) {
  append_missing(into, from, list_contains<T>);
}

// Two places name the same place when both are linked to one place note,
// whatever words they show; otherwise they must be equal.
bool same_place(const std::optional<PlaceRef>& a, const std::optional<PlaceRef>& b) {
  if (a && b && a->id && b->id) return a->id == b->id;
  return a == b;
}

// A text as a note keeps it: trimmed, and gone when blank. A file writes
// "1 BURI  " or "2 TYPE Census " where the note, read back, has nothing
// or the trimmed word; the two are the same fact.
template <class Text>
void settle_text(Text& text) {
  if (!text) return;
  std::string_view kept = text::trim(*text);
  if (kept.empty()) text.reset();
  else if (kept.size() != text->size()) *text = std::string(kept);
}

template <class T>
T settled(const T& fact) {
  T copy = fact;
  settle_text(copy.date);
  settle_text(copy.value);
  if (copy.place && text::trim(copy.place->text).empty() && !copy.place->id) copy.place.reset();
  if (copy.place && !copy.place->id) copy.place->text = std::string(text::trim(copy.place->text));
  if constexpr (std::is_same_v<T, Event>) settle_text(copy.event_type);
  else settle_text(copy.attribute_type);
  if (copy.texts().any_text()) {
    EventTexts texts = copy.texts();
    for_each_event_text([&](const EventTextKey& key, std::size_t) { settle_text(texts.*key.member); });
    copy.set_texts(std::move(texts));
  }
  return copy;
}

// Whether two facts are the same when their texts are settled, places
// compared by same_place.
template <class T>
bool facts_equal(const T& a, const T& b) {
  if (!same_place(a.place, b.place)) {
    T sa = settled(a), sb = settled(b);
    if (!same_place(sa.place, sb.place)) return false;
  }
  if (a == b) return true;
  T sa = settled(a), sb = settled(b);
  sb.place = sa.place;
  return sa == sb;
}

// Whether a custom value read back from a file is `have` as a file carries
// it: a file holds texts, so a number or a truth value comes back as its
// text and a null or tagged value as an empty text; a list of one as that
// one; a mapping as its "value" with the entries the file kept.
bool carried_alike(const YamlValue& have, const YamlValue& file) {
  if (have == file) return true;
  const std::string* text = file.as_string();
  if (const auto* items = have.as_sequence()) {
    if (items->size() == 1 && !file.as_sequence()) return carried_alike(items->front(), file);
    const auto* theirs = file.as_sequence();
    if (theirs == nullptr || theirs->size() != items->size()) return false;
    for (std::size_t i = 0; i < items->size(); ++i)
      if (!carried_alike((*items)[i], (*theirs)[i])) return false;
    return true;
  }
  if (have.as_mapping() != nullptr) {
    if (text != nullptr) {
      const YamlValue* own = have.find("value");
      return own != nullptr ? carried_alike(*own, file) : text->empty();
    }
    const auto* theirs = file.as_mapping();
    if (theirs == nullptr) return false;
    for (const auto& [key, value] : *theirs) {
      const YamlValue* mine = have.find(key);
      if (mine == nullptr || !carried_alike(*mine, value)) return false;
    }
    return true;
  }
  if (text == nullptr) return false;
  if (have.tag || have.is_null()) return text->empty();
  if (const auto* i = have.as_int()) return *text == fmt::format("{}", *i);
  if (const auto* f = have.as_float()) return *text == yaml::format_float64(*f);
  if (const auto* b = have.as_bool()) return *text == (*b ? "true" : "false");
  return false;
}

// Every custom field of `file` among those of `have`, carried alike.
bool custom_fields_hold(const CustomFields& have, const CustomFields& file) {
  for (const auto& [key, value] : file) {
    auto mine = have.find(key);
    if (mine == have.end() || !carried_alike(mine->second, value)) return false;
  }
  return true;
}

// A citation that says nothing `have` does not: the same but for the
// custom fields it lacks and the shown words a file has no line for.
bool citation_holds(const SourceCitation& have, const SourceCitation& file) {
  if (have == file) return true;
  if (file.display && file.display != have.display) return false;
  if (!custom_fields_hold(have.custom_fields, file.custom_fields)) return false;
  SourceCitation a = have, b = file;
  a.custom_fields = {};
  b.custom_fields = {};
  b.display = a.display;
  return a == b;
}

// Whether `file` is a kind of the file's own typed with the label an event
// of `kind` goes out under from `record`, which has no tag for that kind.
bool under_label_of(const Event& file, EventKind kind, FactRecord record) {
  if (file.kind != EventKind::Other || kind == EventKind::Other || !file.event_type) return false;
  const bool own_tag =
      record == FactRecord::Family ? gedcom_event_tag_in_family(kind) : gedcom_event_tag_in_individual(kind);
  return !own_tag && text::ascii_equal_ignoring_case(text::trim(*file.event_type), gedcom_event_label(kind));
}

// Whether the fact `have` holds all that `file` says of it. A file carries
// less of a fact than a note can hold (keys that are no GEDCOM tag, shown
// words of a citation, participants the file does not hold as persons):
// a fact that lacks only those is the one the vault holds, so that a
// vault's own export brought back finds each of its facts again.
template <class T>
bool fact_holds(const T& have, const T& file, FactRecord record = FactRecord::Person) {
  if (facts_equal(have, file)) return true;
  if (!custom_fields_hold(have.custom_fields, file.custom_fields)) return false;
  if (have.sources.size() != file.sources.size()) return false;
  for (std::size_t i = 0; i < have.sources.size(); ++i)
    if (!citation_holds(have.sources[i], file.sources[i])) return false;
  T a = have, b = file;
  a.custom_fields = {};
  b.custom_fields = {};
  b.sources = a.sources;
  if constexpr (std::is_same_v<T, Event>) {
    if (under_label_of(b, a.kind, record)) {
      b.kind = a.kind;
      b.event_type = a.event_type;
    }
    for (const std::string& p : file.participants)
      if (std::find(have.participants.begin(), have.participants.end(), p) == have.participants.end()) return false;
    b.participants = a.participants;
  }
  return facts_equal(a, b);
}

template <class T>
bool fact_list_contains(std::vector<T>& list, T& probe) {
  for (const T& entry : list)
    if (fact_holds(entry, probe)) return true;
  return false;
}

// The file's form of a residence event: the residence fact of the same
// fields, the event's type as its type.
Event residence_event_of(const Attribute& fact) {
  Event e;
  static_cast<EventFields&>(e) = fact;
  e.kind = EventKind::Residence;
  e.event_type = fact.attribute_type;
  return e;
}

template <class T>
void fill_if_absent(T& kept, T& dropped) {
  if (!kept) kept = std::move(dropped);
}

// A full name that is missing, or holds only the given name, is rebuilt
// from the given name and the surname (else the maiden name).
void complete_full_name(PersonName& name) {
  bool missing = text::absent_or_blank(name.full) ||
                 (name.given && text::trim(*name.full) == text::trim(*name.given));
  if (!missing) return;
  const OptionalText* second = nullptr;
  if (!text::absent_or_blank(name.surname)) second = &name.surname;
  else if (!text::absent_or_blank(name.maiden)) second = &name.maiden;
  if (!second) return;
  name.full = join_name_parts(name.given, *second);
}

// Whether `notes` holds `text` (trimmed) whole, as one of its paragraphs
// or as the whole.
bool notes_hold(std::string_view notes, std::string_view text) {
  text = text::trim(text);
  if (text.empty()) return true;
  for (std::size_t at = notes.find(text); at != std::string_view::npos; at = notes.find(text, at + 1)) {
    const std::string_view before = notes.substr(0, at), after = notes.substr(at + text.size());
    const bool starts = text::trim(before).empty() || before.ends_with("\n\n");
    const bool ends = text::trim(after).empty() || after.starts_with("\n\n");
    if (starts && ends) return true;
  }
  return false;
}

}  // namespace

bool relation_list_contains(const std::vector<Relation>& list, const Relation& probe) {
  return list_contains(list, probe);
}

bool same_fact(const Event& a, const Event& b) { return facts_equal(a, b); }
bool same_fact(const Attribute& a, const Attribute& b) { return facts_equal(a, b); }
bool fact_held(const Event& have, const Event& file, FactRecord record) { return fact_holds(have, file, record); }
bool fact_held(const Event& have, const Attribute& file) {
  if (have.kind != EventKind::Residence || file.kind != AttributeKind::Residence) return false;
  // A fact carries no highlight and no participants: those the file lacks.
  Event as_event = residence_event_of(file);
  as_event.highlight = have.highlight;
  return fact_holds(have, as_event);
}

void merge_duplicate_persons(Person& kept, Person dropped) {
  PersonName& k = kept.name;
  PersonName& d = dropped.name;
  for (auto part : {&PersonName::full, &PersonName::given, &PersonName::surname, &PersonName::maiden,
                    &PersonName::nickname, &PersonName::prefix, &PersonName::suffix, &PersonName::surname_prefix})
    fill_if_absent(k.*part, d.*part);
  complete_full_name(k);

  if (kept.sex == Sex::Unknown) kept.sex = dropped.sex;
  // The kept birth and death stay as they are, but the evidence the dropped
  // record cited for them comes along.
  for (auto fact : {&Person::birth, &Person::death}) {
    OptionalEvent& mine = kept.*fact;
    OptionalEvent& theirs = dropped.*fact;
    if (mine && theirs) append_missing(mine->sources, theirs->sources);
    fill_if_absent(mine, theirs);
  }

  append_missing(kept.events, dropped.events, fact_list_contains<Event>);
  append_missing(kept.attributes, dropped.attributes, [&kept](std::vector<Attribute>& list, Attribute& probe) {
    return fact_list_contains(list, probe) ||
           std::any_of(kept.events.begin(), kept.events.end(), [&](const Event& e) { return fact_held(e, probe); });
  });
  append_missing(kept.sources, dropped.sources);
  if (!dropped.tags().empty()) append_missing(kept.tags_mut(), dropped.tags_mut());
  append_missing(kept.media.mut(), dropped.media.mut());
  if (!dropped.photo_tags().empty()) append_missing(kept.photo_tags_mut(), dropped.photo_tags_mut());
  append_missing(kept.relations.mut(), dropped.relations.mut(), relation_list_contains);

  // A text the kept notes already hold (a file's note the vault's user
  // wrote more beside) is not added again.
  if (!kept.notes) kept.notes = std::move(dropped.notes);
  else if (dropped.notes && !notes_hold(*kept.notes, *dropped.notes))
    kept.notes = fmt::format("{}\n\n{}", *kept.notes, *dropped.notes);
  fill_if_absent(kept.restriction, dropped.restriction);
  kept.research = kept.research && dropped.research;
  kept.no_descendants = kept.no_descendants || dropped.no_descendants;
  for (auto& [key, value] : dropped.custom_fields) kept.custom_fields.try_emplace(key, std::move(value));

  UnresolvedLinks& kl = kept.unresolved_links_mut();
  UnresolvedLinks& dl = dropped.unresolved_links_mut();
  append_missing(kl.parents, dl.parents);
  append_missing(kl.adoptive_parents, dl.adoptive_parents);
  append_missing(kl.step_parents, dl.step_parents);
  append_missing(kl.foster_parents, dl.foster_parents);
  append_missing(kl.marriages, dl.marriages);
  // The rest of `dropped` (id, family lists, aliases, parent unions) goes with it.
}

namespace {

// A family that named the dropped person and is left with nothing but the
// kept one as its partner: an empty shell of the merge, safe to remove.
// "Persons/I2.md" -> "I2".
std::string note_stem_of_path(std::string_view rel) {
  rel.remove_prefix(rel.rfind('/') + 1);
  if (rel.ends_with(".md")) rel.remove_suffix(3);
  return std::string(rel);
}

bool emptied_by_merge(const Family& f, const std::string& keep) {
  bool only_keep = (!f.partner1 || *f.partner1 == keep) && (!f.partner2 || *f.partner2 == keep);
  return only_keep && f.children.empty() && f.events.empty() && f.sources.empty() && !f.notes &&
         f.media.empty() && f.custom_fields.empty();
}

// How links name one person's note: by its id, its stem, or its path in
// the vault with or without ".md".
struct NoteNames {
  std::string id, stem, path, path_md;
};

NoteNames note_names(const FamilyTree& tree, const std::string& id) {
  std::string path = person_note_rel_path(tree, id);
  std::string bare = path.ends_with(".md") ? path.substr(0, path.size() - 3) : path;
  return {id, note_stem_of_path(path), std::move(bare), std::move(path)};
}

// The kept person's name for a link target that names the dropped person,
// in the same form (a path stays a path); nothing for any other target.
std::optional<std::string> retargeted(std::string_view target, const NoteNames& drop, const NoteNames& keep) {
  if (target == drop.id || target == drop.stem) return keep.stem;
  if (target == drop.path) return keep.path;
  if (target == drop.path_md) return keep.path_md;
  return std::nullopt;
}

// The links of a text that name the dropped person's note (by its stem, its
// id or its path) name the kept person's; the heading and the words shown
// stay. `Text` is std::optional<std::string> or OptionalText.
template <class Text>
bool retarget_person_links(Text& text, const NoteNames& drop, const NoteNames& keep) {
  if (!text || text->find("[[") == std::string::npos) return false;
  std::string out;
  std::size_t copied = 0;
  bool changed = false;
  for (auto& found : scan_wikilinks(*text)) {
    auto target = retargeted(found.link.target, drop, keep);
    if (!target) continue;
    out.append(*text, copied, found.start - copied);
    found.link.target = std::move(*target);
    out += format_wikilink(found.link);
    copied = found.end;
    changed = true;
  }
  if (!changed) return false;
  out.append(*text, copied);
  *text = std::move(out);
  return true;
}

// Research notes name their persons by id or by note stem; the dropped
// person's entries name the kept one in the same form, repeats go.
void retarget_research_people(std::vector<std::string>& people, const std::string& drop, const std::string& drop_stem,
                              const std::string& keep, const std::string& keep_stem) {
  bool changed = false;
  for (auto& entry : people) {
    if (entry == drop) entry = keep;
    else if (entry == drop_stem) entry = keep_stem;
    else continue;
    changed = true;
  }
  if (!changed) return;
  std::vector<std::string> unique;
  for (auto& entry : people)
    if (std::find(unique.begin(), unique.end(), entry) == unique.end()) unique.push_back(std::move(entry));
  people = std::move(unique);
}

void rewrite_families(FamilyTree& tree, const std::string& keep, const std::string& drop) {
  std::vector<std::string> emptied;
  for (auto& [id, f] : tree.families) {
    bool named = false;
    for (auto* partner : {&f.partner1, &f.partner2})
      if (*partner == drop) {
        *partner = keep;
        named = true;
      }
    for (auto& child : f.children)
      if (child == drop) {
        child = keep;
        named = true;
      }
    if (!named) continue;
    // The kinds of a child's links to one partner follow both ids.
    std::vector<Family::PartnerKind> partner_kinds = std::move(f.partner_kinds);
    f.partner_kinds.clear();
    for (Family::PartnerKind& k : partner_kinds) {
      if (k.child == drop) k.child = keep;
      if (k.partner == drop) k.partner = keep;
    }
    if (auto it = f.child_kinds.find(drop); it != f.child_kinds.end()) {
      // The higher kind wins, as when two links of one child meet.
      ChildKind kind = std::max(it->second, f.child_kind(keep));
      f.child_kinds.erase(it);
      f.set_child_kind(keep, kind);
    }
    for (const Family::PartnerKind& k : partner_kinds) f.set_child_kind_to(k.child, k.partner, k.kind);
    dedupe_id_list(f.children);
    if (f.partner1 && f.partner1 == f.partner2) {
      f.partner2.reset();
      f.union_kind.reset();
      f.union_id.reset();
      std::erase_if(f.events, [](const Event& e) { return is_union_event_kind(e.kind); });
    }
    if (emptied_by_merge(f, keep)) emptied.push_back(id);
  }
  for (const auto& id : emptied) tree.families.erase(id);
}

}  // namespace

bool merge_duplicate_pair(FamilyTree& tree, const std::string& keep, const std::string& drop) {
  if (keep == drop || !tree.persons.contains(keep)) return false;
  if (!tree.persons.contains(drop)) return false;
  // A relation read from a note names its person by the note's stem, not by
  // the id; both name the dropped person.
  const NoteNames drop_names = note_names(tree, drop);
  const NoteNames keep_names = note_names(tree, keep);
  const std::string& drop_stem = drop_names.stem;
  const std::string& keep_stem = keep_names.stem;
  auto names_drop = [&](const std::string& target) { return target == drop || target == drop_stem; };
  auto node = tree.persons.extract(drop);
  tree.remove_note_record(NoteKind::Person, drop);  // its bookkeeping (path, time)

  rewrite_families(tree, keep, drop);
  remap_merged_ids_in_families(tree);
  merge_duplicate_persons(tree.persons.at(keep), std::move(node.mapped()));

  const std::pair<std::string, std::string> ids{drop, keep};
  for (auto& [id, person] : tree.persons) {
    for (auto& r : person.relations)
      if (names_drop(r.target)) {
        r.target = keep;
        r.link.clear();  // named the dropped person
      }
    if (auto* links = person.unresolved_links_if_any()) remap_unresolved_parent_ids(*links, drop, keep);
    std::vector<Relation> relations;
    for (auto& r : person.relations)
      if (r.target != id && !relation_list_contains(relations, r)) relations.push_back(std::move(r));
    person.relations = std::move(relations);

    const std::vector<std::string> own{id};
    for (auto& e : person.events) remap_participant_ids(ids, own, e.participants);
    for (auto& u : person.unresolved_marriages())
      for (auto& e : u.events) remap_participant_ids(ids, own, e.participants);
  }
  for (auto& [id, f] : tree.families) {
    std::vector<std::string> partners;
    if (f.partner1) partners.push_back(*f.partner1);
    if (f.partner2) partners.push_back(*f.partner2);
    for (auto& e : f.events) remap_participant_ids(ids, partners, e.participants);
  }
  // Links typed into the notes' bodies, and the persons research notes are
  // about, follow the dropped person to the kept one.
  for (auto& [id, person] : tree.persons) retarget_person_links(person.notes, drop_names, keep_names);
  for (auto& [id, f] : tree.families) retarget_person_links(f.notes, drop_names, keep_names);
  for (auto& [id, s] : tree.sources) retarget_person_links(s.notes, drop_names, keep_names);
  for (auto& [id, r] : tree.research_notes) {
    retarget_research_people(r.people, drop, drop_stem, keep, keep_stem);
    retarget_person_links(r.notes, drop_names, keep_names);
  }
  tree.rebuild_family_memberships();
  return true;
}

}  // namespace corvane
