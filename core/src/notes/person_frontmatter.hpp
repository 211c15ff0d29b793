#pragma once
// The front matter of a person note: the record as read, its reader and
// the person note writer.
#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "notes/entries.hpp"
#include "notes/links.hpp"
#include "notes/marriage_fm.hpp"
#include "notes/note_file.hpp"
#include "model/records.hpp"
#include "result.hpp"

namespace corvane {

using LinkGroups = std::vector<std::vector<std::string>>;

struct PersonFrontmatter {
  std::string gedcom_id;
  std::optional<YamlValue> aliases;
  std::optional<std::string> given;
  std::optional<std::string> surname;
  std::optional<std::string> maiden_name;
  std::optional<std::string> married_name;
  std::optional<std::string> nickname;
  std::optional<std::string> name_prefix;
  std::optional<std::string> name_suffix;
  std::optional<std::string> surname_prefix;
  std::string sex;
  std::optional<std::string> born;
  std::optional<std::string> birthplace;
  std::optional<std::string> died;
  std::optional<std::string> deathplace;
  std::optional<bool> deceased;
  std::optional<std::string> born_note;
  std::optional<std::string> died_note;
  std::optional<std::string> born_cause;
  std::optional<std::string> born_age;
  std::optional<std::string> born_agency;
  std::optional<std::string> born_address;
  std::optional<std::string> died_cause;
  std::optional<std::string> died_age;
  std::optional<std::string> died_agency;
  std::optional<std::string> died_address;
  std::optional<std::string> occupation;
  std::optional<std::string> religion;
  std::optional<std::string> education;
  std::optional<std::string> nationality;
  LinkGroups parents;
  LinkGroups adoptive_parents;
  LinkGroups step_parents;
  LinkGroups foster_parents;
  std::vector<MarriageFm> marriages;
  std::vector<MarriageFm> remarriages;
  std::vector<std::string> parent_unions;
  // `unknown_parents`: a parent union without partners (siblings whose parents
  // are unknown) as one of its children describes it: its number, the union's
  // own details in a union entry's form, and the child's kind (`child_kind`).
  std::vector<MarriageFm> parent_union_details;
  std::vector<RelationFm> relations;
  std::optional<std::string> restriction;
  std::optional<bool> research;
  std::optional<bool> no_descendants;
  std::vector<std::string> tags;
  std::vector<std::string> media;
  std::vector<PhotoTagFm> photo_tags;
  std::vector<EventFm> events;
  std::vector<EventFm> facts;
  std::vector<CitationFm> sources;
  std::vector<CitationFm> born_sources;
  std::vector<CitationFm> died_sources;
  std::optional<YamlValue> born_no_evidence;
  std::optional<YamlValue> died_no_evidence;
  std::optional<YamlValue> born_highlight;
  std::optional<YamlValue> died_highlight;
  CustomFields custom_fields;
};

// The birth and death texts of the record, each row in kEventTextKeys' order:
// readers and builders walk these beside that table instead of naming them.
using LifeTextMember = std::optional<std::string> PersonFrontmatter::*;
inline constexpr std::array<LifeTextMember, kEventTextKeys.size()> kBornTextMembers = {
    &PersonFrontmatter::born_note, &PersonFrontmatter::born_cause, &PersonFrontmatter::born_age,
    &PersonFrontmatter::born_agency, &PersonFrontmatter::born_address};
inline constexpr std::array<LifeTextMember, kEventTextKeys.size()> kDiedTextMembers = {
    &PersonFrontmatter::died_note, &PersonFrontmatter::died_cause, &PersonFrontmatter::died_age,
    &PersonFrontmatter::died_agency, &PersonFrontmatter::died_address};

// The texts of one of those rows, moved out of the record.
inline EventTexts take_life_texts(PersonFrontmatter& fm,
                                  const std::array<LifeTextMember, kEventTextKeys.size()>& members) {
  EventTexts texts;
  for_each_event_text([&](const EventTextKey& t, std::size_t i) { texts.*t.member = std::move(fm.*members[i]); });
  return texts;
}

// The field a key fills (its main key), or nothing for a custom key.
std::optional<std::string_view> match_person_front_matter_key(std::string_view key);

Result<PersonFrontmatter> read_person_front_matter(std::string_view block);
// The same from the block's document, already read.
Result<PersonFrontmatter> read_person_front_matter(const yaml::Document& document);

// What the note writer needs of a person's relations (built by the relation
// lists of the note writing).
struct PersonRelationLists {
  LinkGroups parents;
  LinkGroups adoptive_parents;
  LinkGroups step_parents;
  LinkGroups foster_parents;
  std::vector<MarriageFmOut> marriages;
  std::vector<MarriageFmOut> remarriages;
  std::vector<std::string> parent_unions;
  std::vector<MarriageFmOut> parent_union_details;
  // `parent_kinds`: a parent's link text and the word of its own kind.
  std::vector<std::pair<std::string, std::string>> parent_kinds;
  std::unordered_map<std::string, std::string> person_links;  // person id -> link text
  bool operator==(const PersonRelationLists&) const = default;
};

// The whole note text of a person.
NoteTextResult render_person_note(const Person& person, std::string_view title,
                                                             const PersonRelationLists& lists,
                                                             const SourceLinkNames& source_titles);
NoteWriteResult write_person_note(const Person& person, std::string_view title, const PersonRelationLists& lists,
                                  const SourceLinkNames& source_titles, const std::filesystem::path& vault_root,
                                  bool skip_flush, std::string_view note_path);

}  // namespace corvane
