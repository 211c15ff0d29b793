#include "importer/gedcom/gedcom_persons.hpp"

#include <map>

#include "exporter/gedcom_text.hpp"
#include "importer/gedcom/gedcom_events.hpp"
#include "importer/gedcom/gedcom_lines.hpp"
#include "importer/gedcom/gedcom_names.hpp"
#include "text.hpp"

namespace corvane {

void insert_custom_tag(CustomFields& fields, const std::string& key, YamlValue value) {
  auto [it, fresh] = fields.try_emplace(key, std::move(value));
  if (fresh) return;
  if (auto* list = std::get_if<YamlValue::Sequence>(&it->second.data)) {
    list->push_back(std::move(value));
    return;
  }
  YamlValue::Sequence both;
  both.push_back(std::move(it->second));
  both.push_back(std::move(value));
  it->second = YamlValue::sequence(std::move(both));
}

YamlValue custom_tag_value(const GedcomNode& tag) {
  if (tag.children.empty()) return YamlValue::string(std::string(tag.value));
  CustomFields sub;
  for (const GedcomNode& child : tag.children) insert_custom_tag(sub, std::string(child.tag), custom_tag_value(child));
  YamlValue::Mapping entries;
  entries.reserve(sub.size() + 1);
  if (!tag.value.empty()) entries.emplace_back("value", YamlValue::string(std::string(tag.value)));
  for (auto& [key, value] : sub) entries.emplace_back(key, std::move(value));
  return YamlValue::mapping(std::move(entries));
}

namespace {

Sex sex_of(const GedcomNode& individual) {
  const GedcomNode* sex = individual.child("SEX");
  if (sex == nullptr) return Sex::Unknown;
  if (sex->value == "M") return Sex::Male;
  if (sex->value == "F") return Sex::Female;
  return Sex::Unknown;
}

// The kind a FAMC link's pedigree gives, Birth for none.
ChildKind pedigree_kind(const GedcomNode& famc) {
  if (const GedcomNode* pedi = famc.child("PEDI")) {
    const std::string_view value = text::trim(pedi->value);
    if (ascii_equal_ignoring_case(value, "adopted")) return ChildKind::Adopted;
    if (ascii_equal_ignoring_case(value, "foster")) return ChildKind::Foster;
    return ChildKind::Birth;
  }
  for (const GedcomNode& sub : famc.children)
    if (ascii_equal_ignoring_case(sub.tag, "_STEP")) return ChildKind::Step;
  return ChildKind::Birth;
}

Relation relation_of(const GedcomNode& asso) {
  Relation relation;
  relation.target = asso.value;
  std::string_view kind;
  if (const GedcomNode* rela = asso.child("RELA")) {
    kind = text::trim(rela->value);
  } else if (const GedcomNode* type = asso.child("TYPE")) {
    kind = text::trim(type->value);
  }
  relation.kind = kind.empty() ? "other" : std::string(kind);
  relation.note = node_note(asso);
  if (relation.note && text::is_blank(*relation.note)) relation.note.reset();
  return relation;
}

}  // namespace

void build_imported_person(const GedcomNode& individual, const PersonPhaseInput& input, FamilyTree& tree,
                           std::vector<PendingChildKind>& child_kinds) {
  {
    if (individual.xref.empty()) return;
    Person person;
    person.id = individual.xref;
    const std::optional<std::vector<RawNameRecord>> raw = input.raw_names.find(person.id);
    person.name = assemble_person_name(individual, raw ? &*raw : nullptr);
    person.sex = sex_of(individual);
    PersonFacts facts = convert_person_facts(individual, input.marks);
    person.birth = std::move(facts.birth);
    person.death = std::move(facts.death);
    person.events = std::move(facts.events);
    person.attributes = std::move(facts.attributes);
    for (const GedcomNode& c : individual.children) {
      if (c.tag == "FAMS") {
        person.families_as_spouse.emplace_back(c.value);
      } else if (c.tag == "FAMC") {
        person.families_as_child.emplace_back(c.value);
        if (ChildKind kind = pedigree_kind(c); kind != ChildKind::Birth)
          child_kinds.push_back({person.id, std::string(c.value), kind});
      } else if (c.tag == "ASSO") {
        person.relations.push_back(relation_of(c));
      } else if (c.tag.starts_with('_')) {
        insert_custom_tag(person.custom_fields, std::string(c.tag), custom_tag_value(c));
      }
    }
    person.notes = joined_notes(individual, "\n\n");  // every NOTE, as a family's
    person.sources = convert_gedcom_citations(individual);
    person.restriction = child_text(individual, "RESN");
    person.media = media_paths_for(input.media, person.id);
    std::string id = person.id;
    tree.persons.insert_or_assign(std::move(id), std::move(person));
  }
}

}  // namespace corvane
