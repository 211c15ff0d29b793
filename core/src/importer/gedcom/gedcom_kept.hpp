#pragma once
// What an import keeps of the structures the model has no field of its
// own for, and the count of those it cannot keep anywhere.
//
// A record or fact keeps its other sub-structures in its custom fields
// under their tag (as custom_tag_value gives them), so that the export
// writes them back; where nothing can hold them (the sub-structures of a
// family link, a place, a repository), they are counted by their parent's
// and their own tag ("FAMC.NOTE") for the import's summary.
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>

#include "importer/gedcom/gedcom_reader.hpp"
#include "model/records.hpp"
#include "yaml/yaml_value.hpp"

namespace corvane {

// "PARENT.TAG" -> how many such structures the import left out.
struct LeftOutTags {
  std::map<std::string, std::uint64_t> counts;

  // Control characters in a tag show as "?".
  void add(std::string_view parent, std::string_view tag, std::uint64_t n = 1);
  void add_all(const LeftOutTags& other);
  std::uint64_t total() const;
  bool empty() const { return counts.empty(); }
};

using TagList = std::span<const std::string_view>;

// The children of `node` whose tag is not in `read` (user tags count as
// read when `user_tags_read`): into `fields` under their tag, or, when
// `fields` is null, counted in `left_out`.
void keep_unread_children(const GedcomNode& node, TagList read, CustomFields* fields, LeftOutTags& left_out,
                          bool user_tags_read = false);

// Counts the children of `node` whose tag is not in `read`.
void count_unread_children(const GedcomNode& node, TagList read, LeftOutTags& left_out);

// The tags and counts, the most frequent first: "FAMC.NOTE 2, REPO.PHON 1".
std::string left_out_list(const LeftOutTags& left_out);

// The media links (OBJE) among the record's children, whose files and
// titles the media step takes: what else they say (a note) is counted.
void count_media_link_details(const GedcomNode& record, LeftOutTags& left_out);

// The kept structures (custom fields of records, facts, citations and
// relations) whose value points at a record that the vault does not hold
// under that id (a submitter, a family, which the vault numbers anew, a
// record the file lacks): taken out and counted, so that no export points
// at a record it does not write. Persons and sources keep their ids.
void drop_unresolved_pointers(FamilyTree& tree, LeftOutTags& left_out);

// One line of the summary: "not kept: 3 structures the vault has no place
// for (FAMC.NOTE 2, REPO.PHON 1)"; empty when nothing was left out.
std::string left_out_summary(const LeftOutTags& left_out);

}  // namespace corvane
