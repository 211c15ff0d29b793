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
#include "notes/titles.hpp"
#include "quality/audit.hpp"
#include "quality/audit_steps.hpp"
#include "text.hpp"
#include "wikilink.hpp"

namespace corvane {

namespace {

// The dangling_person_ref finding of a reference that names no person.
void report_dangling_person(const FamilyTree& tree, std::vector<Issue>& issues, const PersonReference& reference) {
  std::string who;
  if (!reference.owners.empty()) {
    who = quality_steps::joined_labels(tree, {reference.owners.begin(), reference.owners.end()}, " & ");
  } else if (reference.research_note) {
    auto it = tree.research_notes.find(std::string(*reference.research_note));
    who = it == tree.research_notes.end() ? std::string(*reference.research_note) : it->second.title;
  }
  issues.push_back(quality_steps::make_issue(
      QualityCode::DanglingPersonRef,
      {{"who", std::move(who)}, {"key", std::string(reference.key)}, {"value", std::string(reference.value)}},
      {reference.owners.begin(), reference.owners.end()}));
}

}  // namespace

void check_person_reference(const FamilyTree& tree, std::vector<Issue>& issues, const PersonReference& reference) {
  if (!tree.persons.contains(std::string(reference.value))) report_dangling_person(tree, issues, reference);
}

namespace quality_steps {

namespace {

constexpr std::array<std::pair<std::string_view, std::vector<UnresolvedCouple> UnresolvedLinks::*>, 4> kParentLists{{
    {"parents", &UnresolvedLinks::parents},
    {"adoptive_parents", &UnresolvedLinks::adoptive_parents},
    {"step_parents", &UnresolvedLinks::step_parents},
    {"foster_parents", &UnresolvedLinks::foster_parents},
}};

bool has_unresolved_link(const Person& person) {
  const UnresolvedLinks& links = person.unresolved_links();
  if (!links.marriages.empty()) return true;
  for (const auto& [key, list] : kParentLists)
    for (const UnresolvedCouple& couple : links.*list)
      if (!couple.links.empty()) return true;
  return false;
}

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
  std::vector<std::string> ids;
  std::uint64_t facts = 0;
  std::set<std::string> persons;
};

// The link citations whose title several sources carry, under that title.
struct AmbiguousSource {
  std::vector<std::string> ids;
  std::uint64_t citations = 0;
  std::set<std::string> persons;
};

std::string joined(const std::vector<std::string>& ids) { return fmt::format("{}", fmt::join(ids, ", ")); }

}  // namespace

void check_unresolved_links(const FamilyTree& tree, std::vector<Issue>& out) {
  // The titles are only worth making when some link is left over.
  if (!std::any_of(tree.persons.begin(), tree.persons.end(),
                   [](const auto& entry) { return has_unresolved_link(entry.second); }))
    return;
  const TitleMap titles = assign_person_note_titles(tree.persons);
  std::unordered_map<std::string_view, const std::string*> by_title;  // title or alias -> person id
  by_title.reserve(titles.size());
  for (const auto& [id, title] : titles) by_title.emplace(title, &id);
  // Persons in id order, so that of two persons with one alias the same one
  // is named on every run.
  const std::vector<const Person*> ordered = persons_by_id(tree);
  for (const Person* person : ordered)
    for (const auto& alias : person->aliases) by_title.emplace(alias, &person->id);

  auto report = [&](const Person& person, std::string_view key, const std::string& link) {
    const std::string name = person_label_or_id(tree, person.id);
    auto found = by_title.empty() ? by_title.end() : by_title.find(parse_wikilink(link).target);
    if (found == by_title.end()) {
      out.push_back(make_issue(QualityCode::UnresolvedLink,
                               {{"name", name}, {"key", std::string(key)}, {"link", link}}, {person.id}));
      return;
    }
    const std::string& target = *found->second;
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
    for (const UnresolvedUnion& u : links.marriages) report(*person, "marriages", u.spouse);
  }
}

void check_duplicate_identities(const FamilyTree& tree, std::vector<Issue>& out) {
  for (const auto& [identity, paths] : tree.duplicate_notes) {
    std::vector<std::string> people;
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

void check_person_references(const AuditGraph& graph, std::vector<Issue>& out) {
  const FamilyTree& tree = graph.tree;
  // check_person_reference, with the persons looked up by their numbers.
  auto check_reference = [&](const PersonReference& reference) {
    if (!graph.persons.contains(reference.value)) report_dangling_person(tree, out, reference);
  };
  for (std::uint32_t number = 0; number < graph.persons.size(); ++number) {
    const Person& person = graph.persons.person(number);
    const std::span<const std::string> owner(&person.id, 1);
    for (const Relation& relation : person.relations)
      check_reference({owner, "relations", relation.target, std::nullopt});
    for (const Event& event : person.events)
      for (const auto& participant : event.participants)
        check_reference({owner, "with", participant, std::nullopt});
    for (const UnresolvedUnion& u : person.unresolved_links().marriages)
      for (const Event& event : u.events)
        for (const auto& participant : event.participants)
          check_reference({owner, "with", participant, std::nullopt});
  }
  for (const auto& [id, family] : tree.families) {
    std::vector<std::string> owners;
    for (const Event& event : family.events)
      for (const auto& participant : event.participants) {
        if (owners.empty()) owners = record_person_ids(family);
        check_reference({owners, "with", participant, std::nullopt});
      }
  }
  for (const auto& [id, note] : tree.research_notes)
    for (const auto& person : note.people) check_reference({{}, "people", person, note.id});
}

void check_place_references(const FamilyTree& tree, const PlaceLookup& places, std::vector<Issue>& out) {
  std::map<std::string, AmbiguousPlace> found;
  // A vault writes the same few place texts many times over: each distinct
  // text is resolved once (the texts live in the tree, which outlives this).
  std::unordered_map<std::string_view, PlaceResolution> resolved;
  for_each_place_reference(tree, [&](PlaceOwnerKind kind, const std::string& owner, const PlaceRef& ref) {
    if (places.linked_id_of_ref(ref)) return;
    auto [known, first_time] = resolved.try_emplace(ref.text);
    if (first_time) known->second = places.resolve_text(ref.text);
    const PlaceResolution& resolution = known->second;
    if (resolution.kind != PlaceResolution::Kind::Many) return;
    auto [it, fresh] = found.try_emplace(place_name_key(ref.text));
    AmbiguousPlace& entry = it->second;
    if (fresh) {
      entry.name = std::string(text::trim(ref.text));
      entry.ids = resolution.ids;
    }
    ++entry.facts;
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
      if (fresh)
        for (const auto& id : many->ids) entry.ids.push_back(strip_xref_at_signs(id));
      ++entry.citations;
      entry.persons.insert(owners.begin(), owners.end());
    }
  };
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
