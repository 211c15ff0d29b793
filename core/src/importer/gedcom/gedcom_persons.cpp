#include "importer/gedcom/gedcom_persons.hpp"

#include <algorithm>
#include <array>
#include <map>

#include "exporter/gedcom_text.hpp"
#include "importer/gedcom/gedcom_events.hpp"
#include "importer/gedcom/gedcom_lines.hpp"
#include "importer/gedcom/gedcom_names.hpp"
#include "text.hpp"

namespace corvane {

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
    if (ascii_equal_ignoring_case(value, "step")) return ChildKind::Step;
    return ChildKind::Birth;
  }
  for (const GedcomNode& sub : famc.children)
    if (ascii_equal_ignoring_case(sub.tag, "_STEP")) return ChildKind::Step;
  return ChildKind::Birth;
}

// The level-1 structures of an individual read into fields of the person
// (besides its events, attributes and user tags).
constexpr std::array<std::string_view, 9> kPersonFieldTags = {"NAME", "SEX",  "FAMS", "FAMC", "ASSO",
                                                             "NOTE", "SOUR", "RESN", "OBJE"};
constexpr std::array<std::string_view, 10> kNamePartTags = {"GIVN", "SURN", "NICK",    "NPFX",   "NSFX",
                                                           "SPFX", "TYPE", "_MAIDEN", "_MARNM", "SOUR"};
constexpr std::array<std::string_view, 2> kChildLinkTags = {"PEDI", "_STEP"};
constexpr std::array<std::string_view, 3> kAssociationFieldTags = {"RELA", "TYPE", "NOTE"};
constexpr std::array<std::string_view, 0> kNoSubTags = {};

bool is_person_field_tag(std::string_view tag) {
  return tag.starts_with('_') || std::ranges::find(kPersonFieldTags, tag) != kPersonFieldTags.end() ||
         is_individual_event_tag(tag) || gedcom_attribute_kind(tag).has_value();
}

Relation relation_of(const GedcomNode& asso, LeftOutTags& left_out) {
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
  keep_unread_children(asso, kAssociationFieldTags, &relation.custom_fields, left_out);
  return relation;
}

// The NAME structures: the first is the person's name; of the others, the
// first typed as a birth name and the first typed as a married name are
// read by the name step; every other one is kept whole (under "NAME") and
// its display form is an alias. The citations of a name that is not kept
// whole are the person's.
void keep_further_names(const GedcomNode& individual, Person& person, LeftOutTags& left_out) {
  bool first = true, maiden_seen = false, married_seen = false;
  for (const GedcomNode& name : individual.children) {
    if (name.tag != "NAME") continue;
    const bool is_first = std::exchange(first, false);
    bool read_by_name_step = is_first;
    RawNameRecord typed;
    if (const GedcomNode* type = name.child("TYPE")) typed.type = std::string(text::trim(type->value));
    if (!is_first) {
      if (!maiden_seen && is_maiden_name_type(typed)) read_by_name_step = maiden_seen = true;
      else if (!married_seen && is_married_name_type(typed)) read_by_name_step = married_seen = true;
    } else if (typed.type && !typed.type->empty() && !is_maiden_name_type(typed) && !is_married_name_type(typed)) {
      // The person's own name has no type of its own ("aka" on the first
      // NAME): said, not kept.
      left_out.add(name.tag, "TYPE");
    }
    if (read_by_name_step) {
      for (SourceCitation& c : convert_gedcom_citations(name, left_out)) person.sources.push_back(std::move(c));
      count_unread_children(name, kNamePartTags, left_out);
      continue;
    }
    insert_custom_tag(person.custom_fields, "NAME", custom_tag_value(name));
    std::string shown = name_display_form(name.value);
    if (shown.empty() || (person.name.full && *person.name.full == shown)) continue;
    if (std::ranges::find(person.aliases, shown) == person.aliases.end()) person.aliases.push_back(std::move(shown));
  }
}

// An adoption names the family it took the child into (ADOP / FAMC): that
// is the child's link there. The FAMC line is that link, not a fact of the
// event; an adoption that says nothing else is no event of its own.
void take_adoption_links(const GedcomNode& individual, Person& person, std::vector<PendingChildKind>& child_kinds) {
  for (const GedcomNode& adop : individual.children) {
    if (adop.tag != "ADOP") continue;
    for (const GedcomNode& famc : adop.children) {
      const std::string_view family = text::trim(famc.value);
      if (famc.tag != "FAMC" || !is_gedcom_pointer(family)) continue;
      auto partners = PendingChildKind::Partners::Both;
      if (const GedcomNode* by = famc.child("ADOP")) {
        const std::string_view who = text::trim(by->value);
        if (ascii_equal_ignoring_case(who, "HUSB")) partners = PendingChildKind::Partners::Husband;
        else if (ascii_equal_ignoring_case(who, "WIFE")) partners = PendingChildKind::Partners::Wife;
      }
      child_kinds.push_back({person.id, std::string(family), ChildKind::Adopted, partners});
    }
  }
  Event bare;
  bare.kind = EventKind::Adoption;
  std::erase_if(person.events, [&](Event& event) {
    if (event.kind != EventKind::Adoption) return false;
    event.custom_fields.erase("FAMC");
    return event == bare;
  });
}

}  // namespace

void build_imported_person(const GedcomNode& individual, const PersonPhaseInput& input, FamilyTree& tree,
                           std::vector<PendingChildKind>& child_kinds, LeftOutTags& left_out) {
  {
    if (individual.xref.empty()) return;
    Person person;
    person.id = individual.xref;
    const std::optional<std::vector<RawNameRecord>> raw = input.raw_names.find(person.id);
    person.name = assemble_person_name(individual, raw ? &*raw : nullptr);
    person.sex = sex_of(individual);
    PersonFacts facts = convert_person_facts(individual, input.marks, left_out);
    person.birth = std::move(facts.birth);
    person.death = std::move(facts.death);
    person.events = std::move(facts.events);
    person.attributes = std::move(facts.attributes);
    for (const GedcomNode& c : individual.children) {
      if (c.tag == "FAMS") {
        person.families_as_spouse.emplace_back(c.value);
        count_unread_children(c, kNoSubTags, left_out);
      } else if (c.tag == "FAMC") {
        person.families_as_child.emplace_back(c.value);
        if (ChildKind kind = pedigree_kind(c); kind != ChildKind::Birth)
          child_kinds.push_back({person.id, std::string(c.value), kind});
        count_unread_children(c, kChildLinkTags, left_out);
      } else if (c.tag == "ASSO") {
        person.relations.push_back(relation_of(c, left_out));
      } else if (c.tag.starts_with('_')) {
        insert_custom_tag(person.custom_fields, std::string(c.tag), custom_tag_value(c));
      } else if (!is_person_field_tag(c.tag)) {
        // REFN, ALIA, ANCI, RIN, the LDS ordinances ...: kept as a note
        // keeps a key it does not know, and written back by the export.
        insert_custom_tag(person.custom_fields, std::string(c.tag), custom_tag_value(c));
      }
    }
    take_adoption_links(individual, person, child_kinds);
    count_media_link_details(individual, left_out);
    person.notes = joined_notes(individual, "\n\n");  // every NOTE, as a family's
    person.sources = convert_gedcom_citations(individual, left_out);
    keep_further_names(individual, person, left_out);
    person.restriction = child_text(individual, "RESN");
    person.media = media_paths_for(input.media, person.id);
    keep_described_web_links(input.media, person.id, person.media, person.custom_fields);
    std::size_t other_titles = 0, other_forms = 0;
    describe_media_files(input.media, person.id, person.media, person.custom_fields, &other_titles, &other_forms);
    if (other_titles > 0) left_out.add("OBJE", "TITL", other_titles);  // a second title of one file
    if (other_forms > 0) left_out.add("OBJE", "FORM", other_forms);
    std::string id = person.id;
    tree.persons.insert_or_assign(std::move(id), std::move(person));
  }
}

}  // namespace corvane
