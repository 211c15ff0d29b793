#include "exporter/gedcom_writer.hpp"

#include <algorithm>
#include <iterator>
#include <map>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <oneapi/tbb/parallel_for.h>
#include <oneapi/tbb/parallel_invoke.h>

#include "app_identity.hpp"
#include "exporter/gedcom_facts.hpp"
#include "exporter/gedcom_text.hpp"
#include "model/family_walks.hpp"
#include "model/labels.hpp"
#include "text.hpp"

namespace corvane {

namespace {

std::string_view trimmed(OptionalTextRef value) {
  return value ? text::trim(*value) : std::string_view();
}

void write_record_line(std::string& out, std::string_view id, std::string_view tag) {
  out += "0 ";
  out += gedcom_single_line(id);
  out += ' ';
  out += tag;
  out += '\n';
}

void write_header(std::string& out) {
  const AppIdentity& identity = app_identity();
  std::string source;
  for (auto word : text::split_white_space(identity.display_name)) source += word;
  write_gedcom_line(out, 0, "HEAD");
  write_gedcom_line(out, 1, "SOUR", source);
  write_gedcom_line(out, 2, "VERS", identity.version);
  write_gedcom_line(out, 2, "NAME", identity.display_name);
  write_gedcom_line(out, 1, "GEDC");
  write_gedcom_line(out, 2, "VERS", "5.5.1");
  write_gedcom_line(out, 2, "FORM", "LINEAGE-LINKED");
  write_gedcom_line(out, 1, "CHAR", "UTF-8");
}

// Whether the words of `part` stand in `whole` one after another, as
// whole words ("von" in "Garner von Zieliński", not in "Vonnegut").
bool holds_words(std::string_view whole, std::string_view part) {
  const auto words = text::split_white_space(whole);
  const auto wanted = text::split_white_space(part);
  if (wanted.empty() || wanted.size() > words.size()) return false;
  for (std::size_t at = 0; at + wanted.size() <= words.size(); ++at)
    if (std::equal(wanted.begin(), wanted.end(), words.begin() + static_cast<std::ptrdiff_t>(at))) return true;
  return false;
}

void write_name(std::string& out, const PersonName& name) {
  const std::string_view given = name.given ? std::string_view(*name.given) : std::string_view();
  const std::string_view maiden = trimmed(name.maiden);
  const std::string_view surname = trimmed(name.surname);
  std::string_view name_surname;
  bool married_type = false;
  std::string_view maiden_line, married_line;
  if (maiden.empty()) {
    name_surname = surname;
    married_type = !surname.empty();
  } else if (surname.empty() || maiden == surname) {
    name_surname = maiden;
  } else if (ascii_equal_ignoring_case(maiden, surname)) {
    name_surname = surname;
    maiden_line = maiden;
  } else {
    name_surname = maiden;
    married_line = surname;
  }
  // The given name is not trimmed, but an empty one leaves no space before
  // the "/" (one space, as other programs write "/Nogiven/").
  // Between the slashes the surname as other programs show it: with its
  // prefix ("van der Berg", SURN Berg and SPFX van der beside it), unless
  // the surname holds the prefix already; a suffix follows the slashes.
  const std::string_view surname_prefix = trimmed(name.surname_prefix);
  const std::string_view suffix = trimmed(name.suffix);
  const std::string_view before_slash = given;
  std::string value;
  value.reserve(before_slash.size() + surname_prefix.size() + name_surname.size() + suffix.size() + 5);
  if (!text::is_blank(before_slash)) value.append(before_slash).append(" ");
  value.append("/");
  if (!surname_prefix.empty() && !name_surname.empty() && !holds_words(name_surname, surname_prefix))
    value.append(surname_prefix).append(" ");
  value.append(name_surname).append("/");
  if (!suffix.empty()) value.append(" ").append(suffix);
  write_gedcom_value_line(out, 1, "NAME", value);
  if (married_type) write_gedcom_line(out, 2, "TYPE", "married");
  if (!text::absent_or_blank(name.given)) write_gedcom_line(out, 2, "GIVN", *name.given);
  if (!text::is_blank(name_surname)) write_gedcom_line(out, 2, "SURN", name_surname);
  if (!text::absent_or_blank(name.nickname)) write_gedcom_line(out, 2, "NICK", *name.nickname);
  if (!text::absent_or_blank(name.prefix)) write_gedcom_line(out, 2, "NPFX", *name.prefix);
  if (!text::absent_or_blank(name.suffix)) write_gedcom_line(out, 2, "NSFX", *name.suffix);
  if (!text::absent_or_blank(name.surname_prefix)) write_gedcom_line(out, 2, "SPFX", *name.surname_prefix);
  if (!maiden_line.empty()) write_gedcom_line(out, 2, "_MAIDEN", maiden_line);
  // The married name is a name of its own, as other programs read it.
  if (!married_line.empty()) {
    std::string married(before_slash);
    if (!text::is_blank(married)) married += " ";
    married.append("/").append(married_line).append("/");
    write_gedcom_value_line(out, 1, "NAME", married);
    write_gedcom_line(out, 2, "TYPE", "married");
    if (!text::absent_or_blank(name.given)) write_gedcom_line(out, 2, "GIVN", *name.given);
    write_gedcom_line(out, 2, "SURN", married_line);
  }
}

const Person* exported_person(const FamilyTree& tree, const std::string& id) {
  auto it = tree.persons.find(id);
  return it == tree.persons.end() || it->second.research ? nullptr : &it->second;
}

// The child's kinds to the family's partners as the family record writes
// them, husband first (the child's kind here for a partner it lacks).
struct KindsToPartners {
  PartnerPair partners;
  ChildKind to_husband = ChildKind::Birth;
  ChildKind to_wife = ChildKind::Birth;
};

KindsToPartners kinds_to_partners(const FamilyTree& tree, const Family& family, const std::string& child) {
  KindsToPartners out{order_partners_male_first(tree, family.partner1, family.partner2)};
  const ChildKind kind = family.child_kind(child);
  out.to_husband = out.partners.first ? family.child_kind_to(child, *out.partners.first) : kind;
  out.to_wife = out.partners.second ? family.child_kind_to(child, *out.partners.second) : kind;
  return out;
}

// Who of the couple adopted the child, as ADOP under an adoption's FAMC
// says it; empty when neither did.
std::string_view adopted_by_word(const FamilyTree& tree, const Family& family, const std::string& child) {
  if (!family.has_partner_kinds(child)) return family.child_kind(child) == ChildKind::Adopted ? "BOTH" : "";
  const KindsToPartners k = kinds_to_partners(tree, family, child);
  const bool husband = k.partners.first && k.to_husband == ChildKind::Adopted;
  const bool wife = k.partners.second && k.to_wife == ChildKind::Adopted;
  if (husband && wife) return "BOTH";
  if (husband) return "HUSB";
  if (wife) return "WIFE";
  return "";
}

// A child's relation to a parent as _FREL and _MREL give it.
std::string_view relation_word(ChildKind kind) {
  switch (kind) {
    case ChildKind::Birth: return "Natural";
    case ChildKind::Adopted: return "Adopted";
    case ChildKind::Step: return "Step";
    case ChildKind::Foster: return "Foster";
  }
  return "Natural";
}

// An event's lines and, under it, its participants as associations, so
// that a file read back (the merge of the vault's own export) has the
// same fact; participants that are not written are left out, as relations.
void write_event_with_participants(std::string& out, const FamilyTree& tree, EventKind kind, const Event& event,
                                   const ExportContext& context, bool in_family) {
  write_gedcom_event(out, kind, event, context, in_family);
  for (const std::string& participant : event.participants) {
    if (!exported_person(tree, participant)) continue;
    write_gedcom_line(out, 2, "ASSO", participant);
    write_gedcom_line(out, 3, "RELA", "Participant");
  }
}

void write_person(std::string& out, const FamilyTree& tree, const Person& person, const ExportContext& context) {
  write_record_line(out, person.id, "INDI");
  write_name(out, person.name);
  if (person.sex == Sex::Male) write_gedcom_line(out, 1, "SEX", "M");
  if (person.sex == Sex::Female) write_gedcom_line(out, 1, "SEX", "F");
  if (person.birth) write_event_with_participants(out, tree, EventKind::Birth, *person.birth, context, false);
  if (person.death) write_event_with_participants(out, tree, EventKind::Death, *person.death, context, false);
  // The families that adopted the person are named by an adoption (ADOP /
  // FAMC / ADOP), as other programs read it: under the first adoption the
  // person has, else under one of its own.
  // An adoption by one partner alone names that one (HUSB or WIFE).
  std::vector<std::pair<const std::string*, std::string_view>> adopted_by;
  for (const auto& family_id : person.families_as_child) {
    auto family = tree.families.find(family_id);
    if (family == tree.families.end()) continue;
    if (std::string_view by = adopted_by_word(tree, family->second, person.id); !by.empty())
      adopted_by.emplace_back(&family_id, by);
  }
  auto write_adopting_families = [&] {
    for (const auto& [family_id, by] : adopted_by) {
      write_gedcom_line(out, 2, "FAMC", *family_id);
      write_gedcom_line(out, 3, "ADOP", by);
    }
  };
  bool adoption_written = adopted_by.empty();
  for (const auto& event : person.events) {
    write_event_with_participants(out, tree, event.kind, event, context, false);
    if (event.kind == EventKind::Adoption && !std::exchange(adoption_written, true)) write_adopting_families();
  }
  if (!adoption_written) {
    write_gedcom_line(out, 1, "ADOP");
    write_adopting_families();
  }
  for (const auto& attribute : person.attributes) write_gedcom_attribute(out, attribute, context);
  if (person.notes) write_folded_text(out, 1, "NOTE", *person.notes);
  if (!text::absent_or_blank(person.restriction)) write_gedcom_line(out, 1, "RESN", *person.restriction);
  write_gedcom_citations(out, person.sources, 1);
  // User tags, further names and the other structures the import kept.
  write_media_and_kept_structures(out, person.media, person.custom_fields, context.media_file_paths);
  for (const auto& family_id : person.families_as_child) {
    write_gedcom_line(out, 1, "FAMC", family_id);
    auto family = tree.families.find(family_id);
    if (family == tree.families.end()) continue;
    switch (family->second.child_kind(person.id)) {
      case ChildKind::Birth: break;
      case ChildKind::Adopted: write_gedcom_line(out, 2, "PEDI", "adopted"); break;
      case ChildKind::Step:
        // PEDI step for other programs; _STEP for earlier versions of ours.
        write_gedcom_line(out, 2, "PEDI", "step");
        write_gedcom_line(out, 2, "_STEP", "Y");
        break;
      case ChildKind::Foster: write_gedcom_line(out, 2, "PEDI", "foster"); break;
    }
  }
  for (const auto& family_id : person.families_as_spouse) write_gedcom_line(out, 1, "FAMS", family_id);
  for (const auto& relation : person.relations) {
    if (!exported_person(tree, relation.target)) continue;
    write_gedcom_line(out, 1, "ASSO", relation.target);
    write_gedcom_line(out, 2, "RELA", relation.kind);
    if (!text::absent_or_blank(relation.note)) write_gedcom_line(out, 2, "NOTE", *relation.note);
    write_gedcom_structures(out, relation.custom_fields, 2);
  }
}

void write_family(std::string& out, const FamilyTree& tree, const Family& family, const ExportContext& context) {
  auto exported = [&](const std::optional<std::string>& id) { return id && exported_person(tree, *id); };
  std::vector<const std::string*> children;
  for (const auto& child : family.children)
    if (exported_person(tree, child)) children.push_back(&child);
  const bool first_exported = exported(family.partner1), second_exported = exported(family.partner2);
  if (!first_exported && !second_exported && children.empty()) return;
  // The ordered partners are the stored ones, so their lookups are reused.
  auto exported_partner = [&](const std::optional<std::string>& id) {
    if (id && id == family.partner1) return first_exported;
    if (id && id == family.partner2) return second_exported;
    return exported(id);
  };

  write_record_line(out, family.id, "FAM");
  if (family.union_kind) write_gedcom_line(out, 1, "_UNION", union_kind_word(*family.union_kind));
  if (family.union_id) write_gedcom_line(out, 1, "_UNION_ID", format_union_id(family.union_id->value));
  const PartnerPair partners = order_partners_male_first(tree, family.partner1, family.partner2);
  if (exported_partner(partners.first)) write_gedcom_line(out, 1, "HUSB", *partners.first);
  if (exported_partner(partners.second)) write_gedcom_line(out, 1, "WIFE", *partners.second);
  for (const auto* child : children) {
    write_gedcom_line(out, 1, "CHIL", *child);
    // Links of two kinds (a stepfather beside the birth mother): each
    // partner's, as other programs write them.
    if (!family.has_partner_kinds(*child)) continue;
    const KindsToPartners k = kinds_to_partners(tree, family, *child);
    if (exported_partner(k.partners.first)) write_gedcom_line(out, 2, "_FREL", relation_word(k.to_husband));
    if (exported_partner(k.partners.second)) write_gedcom_line(out, 2, "_MREL", relation_word(k.to_wife));
  }
  for (const auto& event : family.events) write_event_with_participants(out, tree, event.kind, event, context, true);
  if (!text::absent_or_blank(family.notes)) write_folded_text(out, 1, "NOTE", *family.notes);
  write_gedcom_citations(out, family.sources, 1);
  write_media_and_kept_structures(out, family.media, family.custom_fields, context.media_file_paths);
}

template <class Record>
std::vector<const Record*> sorted_by_id(const std::unordered_map<std::string, Record>& records) {
  std::vector<const Record*> sorted;
  sorted.reserve(records.size());
  for (const auto& [id, record] : records) sorted.push_back(&record);
  std::stable_sort(sorted.begin(), sorted.end(), [](const Record* a, const Record* b) { return a->id < b->id; });
  return sorted;
}

void write_source(std::string& out, const Source& source, const std::map<std::string_view, std::size_t>& repositories,
                  const ExportContext& context) {
  write_record_line(out, source.id, "SOUR");
  if (!text::is_blank(source.title)) write_folded_text(out, 1, "TITL", source.title);
  if (!text::absent_or_blank(source.author)) write_folded_text(out, 1, "AUTH", *source.author);
  if (!text::absent_or_blank(source.publication)) write_folded_text(out, 1, "PUBL", *source.publication);
  if (!text::absent_or_blank(source.abbreviation)) write_gedcom_line(out, 1, "ABBR", *source.abbreviation);
  if (!text::absent_or_blank(source.text)) write_folded_text(out, 1, "TEXT", *source.text);
  if (!text::absent_or_blank(source.repository)) {
    write_gedcom_line(out, 1, "REPO", fmt::format("@R{}@", repositories.at(*source.repository)));
    if (!text::absent_or_blank(source.call_number)) {
      write_gedcom_line(out, 2, "CALN", *source.call_number);
      auto medium = source.custom_fields.find(std::string(kSourceMediumKey));
      if (medium != source.custom_fields.end() && medium->second.as_string() &&
          !text::is_blank(*medium->second.as_string()))
        write_gedcom_line(out, 3, "MEDI", *medium->second.as_string());
    }
  }
  if (!text::absent_or_blank(source.url)) write_gedcom_line(out, 1, "NOTE", "URL: " + *source.url);
  if (source.notes) write_folded_text(out, 1, "NOTE", *source.notes);
  write_media_and_kept_structures(out, source.media, source.custom_fields, context.media_file_paths);
}

// The records in their order, written a block at a time on the
// data-parallel pool into texts of their own, appended to `parts` in order:
// joined, the same text as writing them one after the other.
template <class Record, class Write>
void write_records(std::vector<std::string>& parts, const std::vector<const Record*>& records, Write&& write) {
  constexpr std::size_t kBlock = 256;
  const std::size_t first = parts.size();
  const std::size_t blocks = (records.size() + kBlock - 1) / kBlock;
  parts.resize(first + blocks);
  oneapi::tbb::parallel_for(std::size_t{0}, blocks, [&](std::size_t b) {
    std::string& part = parts[first + b];
    const std::size_t end = std::min(records.size(), (b + 1) * kBlock);
    for (std::size_t i = b * kBlock; i < end; ++i) write(part, *records[i]);
  });
}

}  // namespace

std::string write_gedcom(const FamilyTree& tree, ExportContext context) {
  // Persons and families are sorted and written side by side: sorting the
  // persons is mostly waiting on memory, and the families need not wait for
  // it.
  std::vector<std::string> person_parts, family_parts;
  std::vector<const Source*> sources;
  oneapi::tbb::parallel_invoke(
      [&] {
        write_records(person_parts, persons_sorted_excluding_research(tree.persons),
                      [&](std::string& part, const Person& person) { write_person(part, tree, person, context); });
      },
      [&] {
        write_records(family_parts, sorted_by_id(tree.families),
                      [&](std::string& part, const Family& family) { write_family(part, tree, family, context); });
      },
      [&] { sources = sorted_by_id(tree.sources); });
  std::vector<std::string> parts(1);
  write_header(parts.front());
  for (auto* records : {&person_parts, &family_parts})
    parts.insert(parts.end(), std::make_move_iterator(records->begin()), std::make_move_iterator(records->end()));

  std::string& out = parts.emplace_back();
  // Repository texts in byte order, numbered from 1.
  std::map<std::string_view, std::size_t> repositories;
  for (const Source* source : sources)
    if (!text::absent_or_blank(source->repository)) repositories.emplace(*source->repository, 0);
  std::size_t number = 0;
  for (auto& [name, id] : repositories) {
    id = ++number;
    write_gedcom_line(out, 0, fmt::format("@R{}@ REPO", id));
    write_gedcom_line(out, 1, "NAME", name);
  }
  for (const Source* source : sources) write_source(out, *source, repositories, context);
  write_gedcom_line(out, 0, "TRLR");

  // One allocation for the document, one copy of each part.
  std::size_t size = 0;
  for (const auto& part : parts) size += part.size();
  std::string document;
  document.reserve(size);
  for (auto& part : parts) {
    document += part;
    std::string().swap(part);
  }
  return document;
}

}  // namespace corvane
