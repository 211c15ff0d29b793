// The audit's checks of links, identities, unreadable notes, person
// references, place and source references and place records.
#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <span>
#include <string_view>
#include <unordered_map>
#include <utility>

#include <fmt/format.h>

#include "model/citation_lists.hpp"
#include "model/ids.hpp"
#include "model/labels.hpp"
#include "model/membership.hpp"
#include "model/place_name_key.hpp"
#include "model/record_persons.hpp"
#include "note_stem.hpp"
#include "notes/note_paths.hpp"
#include "notes/person_links.hpp"
#include "notes/titles.hpp"
#include "notes/walk.hpp"
#include "notes/wikilink_scan.hpp"
#include "quality/audit.hpp"
#include "quality/audit_steps.hpp"
#include "text.hpp"
#include "wikilink.hpp"

namespace corvane {

namespace {

// The dangling_person_ref finding of a reference that names no person.
void report_dangling_person(const FamilyTree& tree, std::vector<Issue>& issues, const PersonReference& reference) {
  // Takes the owners' labels if there are owners, else the research note's title, else that note's
  // id when the tree does not hold it. With neither owners nor a research note it stays empty and
  // the finding is still made.
  std::string who;
  if (!reference.owners.empty()) {
    who = quality_steps::joined_labels(tree, {reference.owners.begin(), reference.owners.end()}, " & ");
  } else if (reference.research_note) {
    auto it = tree.research_notes.find(std::string(*reference.research_note));
    who = it == tree.research_notes.end() ? std::string(*reference.research_note) : it->second.title;
  }
  // The finding's people are the owners themselves, so a reference from a research note gives a
  // finding tied to no person.
  issues.push_back(quality_steps::make_issue(
      QualityCode::DanglingPersonRef,
      {{"who", std::move(who)}, {"key", std::string(reference.key)}, {"value", std::string(reference.value)}},
      {reference.owners.begin(), reference.owners.end()}));
}

}  // namespace

// The value is looked up as written, with no trimming and no wikilink parsing, so an empty value
// is reported like any other id the tree lacks.
void check_person_reference(const FamilyTree& tree, std::vector<Issue>& issues, const PersonReference& reference) {
  if (!tree.persons.contains(std::string(reference.value))) report_dangling_person(tree, issues, reference);
}

namespace quality_steps {

namespace {

// Pairs the key shown in a finding with the member that holds the links under it. Both
// has_unresolved_link and check_unresolved_links loop over this table, so a new parent list added
// here reaches the early exit and the report together.
constexpr std::array<std::pair<std::string_view, std::vector<UnresolvedCouple> UnresolvedLinks::*>, 4> kParentLists{{
    {"parents", &UnresolvedLinks::parents},
    {"adoptive_parents", &UnresolvedLinks::adoptive_parents},
    {"step_parents", &UnresolvedLinks::step_parents},
    {"foster_parents", &UnresolvedLinks::foster_parents},
}};

// The `parent_kinds` entries the load could not take (a link that names
// no parent of the person, a word that is no kind): kept as written.
const YamlValue::Mapping* untaken_parent_kinds(const Person& person) {
  // Leaves before the key string is built, which spares an allocation for each person without
  // custom fields. The pointer returned further down borrows from the person, and callers must
  // test it for null.
  if (person.custom_fields.empty()) return nullptr;
  auto field = person.custom_fields.find(std::string(kParentKindsKey));
  return field == person.custom_fields.end() ? nullptr : field->second.as_mapping();
}

// Tells whether check_unresolved_links would report anything for this person. The two must cover
// the same links: a kind of link reported there but not tested here would go unseen whenever no
// person has another leftover link.
bool has_unresolved_link(const Person& person) {
  if (const YamlValue::Mapping* kinds = untaken_parent_kinds(person); kinds && !kinds->empty()) return true;
  const UnresolvedLinks& links = person.unresolved_links();
  if (!links.marriages.empty()) return true;
  // A couple with no links in it yields no finding, so it does not count as a leftover.
  for (const auto& [key, list] : kParentLists)
    for (const UnresolvedCouple& couple : links.*list)
      if (!couple.links.empty()) return true;
  return false;
}

// Pointers to the tree's persons, valid while the tree's person map is not changed. Ids compare as
// text, so I10 comes before I2; the order is there to be the same on each run, not to be numeric.
std::vector<const Person*> persons_by_id(const FamilyTree& tree) {
  std::vector<const Person*> persons;
  persons.reserve(tree.persons.size());
  for (const auto& [id, person] : tree.persons) persons.push_back(&person);
  std::sort(persons.begin(), persons.end(), [](const Person* a, const Person* b) { return a->id < b->id; });
  return persons;
}

// The place references that several place records match, under the key of
// their text.
struct AmbiguousPlace {
  std::string name;  // trimmed text of the first reference
  // Taken from the resolution of the first reference; later references under the same key do not
  // add to it.
  std::vector<std::string> ids;
  // Counts references, not distinct texts. Three references to one ambiguous name, two from person
  // I1 and one from a family, give facts = 3 and persons = {I1}.
  std::uint64_t facts = 0;
  std::set<std::string> persons;
};

// The link citations whose title several sources carry, under that title.
struct AmbiguousSource {
  // Filled once, when the title is first met.
  std::vector<std::string> ids;
  // Counts each citation, so one person citing the title twice adds 2 here and a single entry to
  // persons.
  std::uint64_t citations = 0;
  std::set<std::string> persons;
};

std::string joined(const std::vector<std::string>& ids) { return fmt::format("{}", fmt::join(ids, ", ")); }

}  // namespace

// Reports the links the load left over, person by person. Parent and marriage links go to
// `report`, which tries the persons' titles and aliases; parent_kinds entries are first matched by
// note file name, because an entry may name a known person and still be unusable.
void check_unresolved_links(const FamilyTree& tree, std::vector<Issue>& out) {
  // The titles are only worth making when some link is left over.
  if (!std::any_of(tree.persons.begin(), tree.persons.end(),
                   [](const auto& entry) { return has_unresolved_link(entry.second); }))
    return;
  // Must outlive by_title, whose keys are views of these titles and whose values point at the ids
  // held here.
  const TitleMap titles = assign_person_note_titles(tree.persons);
  std::unordered_map<std::string_view, const std::string*> by_title;  // title or alias -> person id
  by_title.reserve(titles.size());
  // emplace keeps the entry already there, so titles go in before aliases: a link that is one
  // person's title and another's alias is taken as the title.
  for (const auto& [id, title] : titles) by_title.emplace(title, &id);
  // Persons in id order, so that of two persons with one alias the same one
  // is named on every run.
  const std::vector<const Person*> ordered = persons_by_id(tree);
  // If I1 and I2 share an alias, I1 is entered first and the emplace for I2 does nothing, so the
  // finding names I1.
  for (const Person* person : ordered)
    for (const auto& alias : person->aliases) by_title.emplace(alias, &person->id);

  // The person whose note a link names by its file name (I4, Persons/I4.md).
  std::unordered_map<std::string, const std::string*> by_stem;
  // Builds its table on the first call, since few vaults have a parent_kinds entry to look up.
  // Paths and links both lose their folder and ".md" before they are compared; the comparison
  // keeps case. Gives null when no person's note has that name.
  auto person_of_note = [&](std::string_view link) -> const std::string* {
    if (by_stem.empty()) {
      // Names made from ids go in before the real file names, so when one person's file is called
      // like another person's id, the id wins.
      for (const auto& [id, person] : tree.persons) by_stem.emplace(note_stem_from_id(id), &id);
      for (const auto& [id, rel] : tree.note_paths) {
        // note_paths can hold ids that are not persons; those must not answer for a person's link.
        if (!tree.persons.contains(id)) continue;
        std::string_view stem = rel;
        if (auto slash = stem.rfind('/'); slash != std::string_view::npos) stem.remove_prefix(slash + 1);
        if (stem.ends_with(".md")) stem.remove_suffix(3);
        by_stem.emplace(std::string(stem), &id);
      }
    }
    std::string_view target = text::trim(parse_wikilink(link).target);
    if (auto slash = target.rfind('/'); slash != std::string_view::npos) target.remove_prefix(slash + 1);
    if (target.ends_with(".md")) target.remove_suffix(3);
    auto found = by_stem.find(std::string(target));
    return found == by_stem.end() ? nullptr : found->second;
  };
  // Makes one finding for one link. A target that equals a title or alias gets the finding that
  // also offers the link by identity; any other target gets the plain one.
  auto report = [&](const Person& person, std::string_view key, const std::string& link) {
    const std::string name = person_label_or_id(tree, person.id);
    // The whole target has to match here, with no folder or ".md" cut off, unlike person_of_note.
    // An empty table skips the parsing.
    auto found = by_title.empty() ? by_title.end() : by_title.find(parse_wikilink(link).target);
    if (found == by_title.end()) {
      out.push_back(make_issue(QualityCode::UnresolvedLink,
                               {{"name", name}, {"key", std::string(key)}, {"link", link}}, {person.id}));
      return;
    }
    const std::string& target = *found->second;
    // The suggested link points at the note name made from the person's id and carries the title
    // along. at() throws for an id without a title, so the title map has to cover each person
    // whose alias was entered above.
    Wikilink identity{note_stem_from_id(target), std::nullopt, titles.at(target)};
    out.push_back(make_issue(
        QualityCode::UnresolvedLinkByTitle,
        {{"name", name}, {"key", std::string(key)}, {"link", link}, {"identity", format_wikilink(identity)}},
        {person.id}));
  };
  for (const Person* person : ordered) {
    const UnresolvedLinks& links = person->unresolved_links();
    for (const auto& [key, list] : kParentLists)
      for (const UnresolvedCouple& couple : links.*list)
        for (const auto& link : couple.links) report(*person, key, link);
    // One finding for each union, naming the spouse link; the participants of its events are
    // looked at in check_person_references.
    for (const UnresolvedUnion& u : links.marriages) report(*person, "marriages", u.spouse);
    if (const YamlValue::Mapping* kinds = untaken_parent_kinds(*person))
      for (const auto& [link, word] : *kinds) {
        // The file name is tried before the title, because only a person found this way can be
        // told apart as "not a parent" or "no such kind".
        const std::string* named = person_of_note(link);
        if (named == nullptr) {
          report(*person, kParentKindsKey, link);
          continue;
        }
        // The entry names a person the load could not take it for: one who
        // is no partner of a family this person is a child of, or a parent
        // whose word is no kind.
        const bool parent = std::any_of(
            person->families_as_child.begin(), person->families_as_child.end(), [&](const std::string& id) {
              // A family id that the tree does not hold is passed over and counts as no match, so
              // the entry may end up reported as naming no parent.
              auto family = tree.families.find(id);
              return family != tree.families.end() &&
                     (family->second.partner1 == *named || family->second.partner2 == *named);
            });
        const std::string name = person_label_or_id(tree, person->id);
        if (!parent) {
          out.push_back(make_worded_issue(QualityCode::UnresolvedLink, "parent_kind_not_parent",
                                          {{"name", name}, {"link", link}, {"other", person_label_or_id(tree, *named)}},
                                          {person->id}));
          continue;
        }
        // The word may be a YAML value other than a string, such as a list; the finding then shows
        // an empty word.
        const std::string* text = word.as_string();
        out.push_back(make_worded_issue(QualityCode::UnresolvedLink, "parent_kind_no_kind",
                                        {{"name", name}, {"link", link}, {"word", text ? *text : std::string()}},
                                        {person->id}));
      }
  }
}

namespace {

// The note name a body link's target gives: its last path part without
// ".md"; none for a link to a file of another kind (scan.jpg), which no
// note answers.
std::optional<std::string> linked_note_name(std::string_view target) {
  // "Places/Bergen.md" gives "bergen" and "scan.jpg" gives none. "St. Olav" stays a name: what
  // follows its dot is " Olav", and the space keeps it from being taken for a file extension.
  target = text::trim(target);
  if (auto slash = target.rfind('/'); slash != std::string_view::npos) target.remove_prefix(slash + 1);
  if (target.ends_with(".md")) {
    target.remove_suffix(3);
  } else if (auto dot = target.rfind('.'); dot != std::string_view::npos && dot + 1 < target.size()) {
    const std::string_view ext = target.substr(dot + 1);
    // Only one to five ASCII letters or digits count as an extension; "box.letters" has seven
    // after the dot and is kept as a note name.
    if (ext.size() <= 5 && std::all_of(ext.begin(), ext.end(), [](char c) {
          return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        }))
      return std::nullopt;
  }
  // Reached by a blank target, one that ends in a slash and one that is only ".md": there is no
  // name left to look for.
  if (target.empty()) return std::nullopt;
  return text::to_lower(target);
}

// Lowers the case just as linked_note_name does; the two results are compared as text, so a change
// to one must be made in the other. Only the last extension goes: "a.b.md" gives "a.b".
std::string lower_stem_of(const std::filesystem::path& file) {
  return text::to_lower(text::decode_utf8_lossy(file.stem().generic_string()));
}

}  // namespace

// Collects the links of all bodies first, then strikes out those the tree's own notes answer, and
// only for the rest lists the vault's folder. That order keeps the disk untouched when the tree
// answers every link.
void check_body_links(const FamilyTree& tree, std::vector<Issue>& out) {
  struct Found {
    std::string name, link;
    std::vector<std::string> people;
    std::string note;  // the linked note's name, lower case
  };
  std::vector<Found> found;
  // `owner` is a callable rather than a ready value, so that a label is worked out only once a
  // body is known to hold a link worth keeping.
  auto scan = [&](const auto& body, auto owner) {
    if (!body) return;
    const std::string_view whole = *body;
    // A cheap search that spares the full scan for bodies without any link.
    if (whole.find("[[") == std::string_view::npos) return;
    for (const ScannedWikilink& link : scan_wikilinks(whole)) {
      auto note = linked_note_name(link.link.target);
      if (!note) continue;
      auto [name, people] = owner();
      // The link is cut out of the body by the scan's offsets, so the finding shows it as the user
      // wrote it and not as it was parsed.
      found.push_back({std::move(name), std::string(whole.substr(link.start, link.end - link.start)), std::move(people),
                       std::move(*note)});
    }
  };
  for (const Person* person : persons_by_id(tree))
    scan(person->notes, [&] {
      return std::pair{person_label_or_id(tree, person->id), std::vector<std::string>{person->id}};
    });
  // Findings from sources and research notes carry a title and an empty list of people. A blank
  // title falls back to the note name made from the id, so that the finding still says where to
  // look.
  for (const auto& [id, source] : tree.sources)
    scan(source.notes, [&] {
      return std::pair{text::is_blank(source.title) ? note_stem_from_id(id) : source.title, std::vector<std::string>{}};
    });
  for (const auto& [id, note] : tree.research_notes)
    scan(note.notes, [&] {
      return std::pair{text::is_blank(note.title) ? note_stem_from_id(id) : note.title, std::vector<std::string>{}};
    });
  if (found.empty()) return;
  // The names the notes go by: their files' names, person, source and
  // research notes from the tree, every other note (places, the user's
  // own) from the vault's folder, asked only when a link is left over.
  std::set<std::string, std::less<>> names;
  for (const auto& [id, p] : tree.persons) names.insert(lower_stem_of(person_note_rel_path(tree, id)));
  for (const auto& [id, s] : tree.sources) names.insert(lower_stem_of(source_note_rel_path(tree, id)));
  for (const auto& [id, r] : tree.research_notes) names.insert(lower_stem_of(research_note_rel_path(tree, id)));
  std::erase_if(found, [&](const Found& f) { return names.contains(f.note); });
  if (found.empty()) return;
  // Without the folder a leftover link might still name an existing note, so nothing is reported
  // rather than something false.
  if (!tree.counters_vault) return;  // a tree of no folder: the other notes are unknown
  for (const auto& file : list_markdown_files(*tree.counters_vault)) names.insert(lower_stem_of(file));
  for (Found& f : found) {
    if (names.contains(f.note)) continue;
    out.push_back(make_issue(QualityCode::UnresolvedLink,
                             {{"name", std::move(f.name)}, {"key", "notes"}, {"link", std::move(f.link)}},
                             std::move(f.people)));
  }
}

void check_duplicate_identities(const FamilyTree& tree, std::vector<Issue>& out) {
  for (const auto& [identity, paths] : tree.duplicate_notes) {
    std::vector<std::string> people;
    // The identity may belong to a note that is no person's; the finding then lists the paths but
    // is tied to nobody.
    if (tree.persons.contains(identity)) people.push_back(identity);
    out.push_back(make_issue(QualityCode::DuplicateIdentity,
                             {{"id", note_stem_from_id(identity)}, {"paths", joined(paths)}}, std::move(people)));
  }
}

void check_unreadable_notes(const FamilyTree& tree, std::vector<Issue>& out) {
  for (const NoteProblem& note : tree.unreadable_notes)
    out.push_back(make_issue(
        QualityCode::UnreadableNote,
        {{"path", note.rel}, {"line", note.line ? fmt::format("{}", *note.line) : "?"}, {"reason", note.reason}}, {}));
}

// Goes through relations and event participants of persons, event participants of families and the
// people of research notes, and reports each id that no person has. An id that is wrong in several
// places gives a finding for each of them.
void check_person_references(const AuditGraph& graph, std::vector<Issue>& out) {
  const FamilyTree& tree = graph.tree;
  // check_person_reference, with the persons looked up by their numbers.
  auto check_reference = [&](const PersonReference& reference) {
    if (!graph.persons.contains(reference.value)) report_dangling_person(tree, out, reference);
  };
  for (std::uint32_t number = 0; number < graph.persons.size(); ++number) {
    const Person& person = graph.persons.person(number);
    // A view of the one id inside the person, so checking a reference copies nothing unless it
    // turns out to be dangling.
    const std::span<const std::string> owner(&person.id, 1);
    for (const Relation& relation : person.relations)
      check_reference({owner, "relations", relation.target, std::nullopt});
    for (const Event& event : person.events)
      for (const auto& participant : event.participants)
        check_reference({owner, "with", participant, std::nullopt});
    // Events of a union the load could not resolve stay with the person and belong to no family,
    // so the family loop below would not reach them.
    for (const UnresolvedUnion& u : person.unresolved_links().marriages)
      for (const Event& event : u.events)
        for (const auto& participant : event.participants)
          check_reference({owner, "with", participant, std::nullopt});
  }
  for (const auto& [id, family] : tree.families) {
    std::vector<std::string> owners;
    for (const Event& event : family.events)
      for (const auto& participant : event.participants) {
        // The owners are gathered at the first participant, so families whose events name nobody
        // cost nothing.
        if (owners.empty()) owners = record_person_ids(family);
        check_reference({owners, "with", participant, std::nullopt});
      }
  }
  // Empty owners make report_dangling_person fall back to the note's id, and through it to the
  // note's title.
  for (const auto& [id, note] : tree.research_notes)
    for (const auto& person : note.people) check_reference({{}, "people", person, note.id});
}

void check_place_references(const FamilyTree& tree, const PlaceLookup& places, std::vector<Issue>& out) {
  std::map<std::string, AmbiguousPlace> found;
  // A vault writes the same few place texts many times over: each distinct
  // text is resolved once (the texts live in the tree, which outlives this).
  std::unordered_map<std::string_view, PlaceResolution> resolved;
  for_each_place_reference(tree, [&](PlaceOwnerKind kind, const std::string& owner, const PlaceRef& ref) {
    // A reference linked to a place record is settled by that link, however many places share its
    // text.
    if (places.linked_id_of_ref(ref)) return;
    // try_emplace puts in an empty resolution for a new text, and the next line fills it at once.
    // Without the first_time test each repeat would be resolved again.
    auto [known, first_time] = resolved.try_emplace(ref.text);
    if (first_time) known->second = places.resolve_text(ref.text);
    const PlaceResolution& resolution = known->second;
    // Only texts with several matches are reported here; a text that matches one place or none
    // passes without a finding.
    if (resolution.kind != PlaceResolution::Kind::Many) return;
    // The key comes from place_name_key, so differing texts that share a key are counted in one
    // finding, under the spelling met first.
    auto [it, fresh] = found.try_emplace(place_name_key(ref.text));
    AmbiguousPlace& entry = it->second;
    if (fresh) {
      entry.name = std::string(text::trim(ref.text));
      entry.ids = resolution.ids;
    }
    ++entry.facts;
    // References owned by anything but a person raise the count only, so a finding can have facts
    // and no people.
    if (kind == PlaceOwnerKind::Person) entry.persons.insert(owner);
  });
  for (auto& [key, entry] : found)
    out.push_back(make_counted_issue(QualityCode::AmbiguousPlaceReference, entry.facts,
                                     {{"name", entry.name}, {"ids", joined(entry.ids)}},
                                     {entry.persons.begin(), entry.persons.end()}));
}

void check_guessed_coordinates(const PlaceLookup& places, std::vector<Issue>& out) {
  for (const auto& [id, name] : places.guessed_coord_places())
    out.push_back(make_issue(QualityCode::GuessedPlaceCoordinate, {{"name", name}}, {}));
}

void check_source_references(const FamilyTree& tree, std::vector<Issue>& out) {
  const SourceTitleIndex index = index_sources_by_title(tree.sources);
  std::map<std::string, AmbiguousSource> found;
  // Adds one owner's citations to `found`. Citations by source id are passed over, and so are
  // titles that match one source or none.
  auto record = [&](const std::vector<SourceCitation>& citations, std::span<const std::string> owners) {
    for (const SourceCitation& citation : citations) {
      const std::string* link = target_free(citation.target);
      if (!link) continue;
      const std::string_view title = parse_wikilink(*link).target;
      auto match = resolve_source_by_title(index, title);
      const auto* many = std::get_if<SourceTitleMany>(&match);
      if (!many) continue;
      auto [it, fresh] = found.try_emplace(std::string(title));
      AmbiguousSource& entry = it->second;
      // The matching sources are listed once, at the first citation; later ones with the same
      // title only raise the count and add owners.
      if (fresh)
        for (const auto& id : many->ids) entry.ids.push_back(strip_xref_at_signs(id));
      ++entry.citations;
      entry.persons.insert(owners.begin(), owners.end());
    }
  };
  // With no titles indexed no citation can be ambiguous, so both loops over the tree are skipped.
  if (index.empty()) return;
  for (const auto& [id, person] : tree.persons) {
    const std::span<const std::string> owner(&person.id, 1);
    for_each_citation_list(person, [&](const std::vector<SourceCitation>& list) { record(list, owner); });
  }
  for (const auto& [id, family] : tree.families) {
    // The partners are only copied for a family that cites by title.
    auto by_title = [](const std::vector<SourceCitation>& list) {
      return std::any_of(list.begin(), list.end(), [](const SourceCitation& c) { return !is_source_id(c.target); });
    };
    // Looks at the family's own citations and those of its events, since either can cite by title;
    // both are recorded below.
    bool cites_by_title = by_title(family.sources);
    for (const Event& event : family.events) cites_by_title = cites_by_title || by_title(event.sources);
    if (!cites_by_title) continue;
    const std::vector<std::string> owners = record_person_ids(family);
    record(family.sources, owners);
    for (const Event& event : family.events) record(event.sources, owners);
  }
  for (auto& [title, entry] : found)
    out.push_back(make_counted_issue(QualityCode::AmbiguousSourceReference, entry.citations,
                                     {{"title", title}, {"ids", joined(entry.ids)}},
                                     {entry.persons.begin(), entry.persons.end()}));
}

// The two groupings are separate questions to the place store and give separate codes. The group's
// size is the count that the finding's text depends on.
void check_place_groups(const PlaceLookup& places, std::vector<Issue>& out) {
  for (const NamesakeGroup& group : places.find_indistinguishable_groups())
    out.push_back(make_counted_issue(QualityCode::IndistinguishablePlaceNotes, group.ids.size(),
                                     {{"name", group.name}, {"ids", joined(group.ids)}}, {}));
  for (const NamesakeGroup& group : places.find_namesake_groups())
    out.push_back(make_counted_issue(QualityCode::PossibleSamePlace, group.ids.size(),
                                     {{"name", group.name}, {"ids", joined(group.ids)}}, {}));
}

}  // namespace quality_steps
}  // namespace corvane
