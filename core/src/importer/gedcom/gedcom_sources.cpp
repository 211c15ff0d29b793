/*
 * Turns the SOUR records into sources of the tree in two passes. The first maps each repository id
 * to its name, so that a citation finds its repository wherever that stands in the file. The
 * second fills one source per record, resolves its first REPO citation through that map and puts
 * the result into the tree. What has no field of its own goes into the custom fields or is counted
 * in the left-out tags.
 */
#include <array>
#include <unordered_map>
#include <utility>

#include "exporter/gedcom_facts.hpp"
#include "importer/gedcom/gedcom_lines.hpp"
#include "importer/gedcom/gedcom_records.hpp"

namespace corvane {

namespace {

// A tag listed here is taken as read, so a new field of a source needs its tag added as well as
// its own line below.
constexpr std::array<std::string_view, 8> kSourceFieldTags = {"TITL", "AUTH", "PUBL", "ABBR",
                                                             "TEXT", "REPO", "NOTE", "OBJE"};
constexpr std::array<std::string_view, 1> kRepositoryFieldTags = {"NAME"};
constexpr std::array<std::string_view, 1> kRepositoryCitationTags = {"CALN"};
constexpr std::array<std::string_view, 1> kCallNumberTags = {"MEDI"};

}  // namespace

void build_imported_sources(const GedcomRecords& records, const MediaIndex& media, FamilyTree& tree,
                            LeftOutTags& left_out) {
  // Keys and values are views into `records`, which must stay unchanged while the map is in use.
  std::unordered_map<std::string_view, std::string_view> repository_names;
  for (const GedcomNode& repo : records.repositories) {
    // A source holds its repository by name only: the address, phone and
    // notes of a repository have no place to go.
    count_unread_children(repo, kRepositoryFieldTags, left_out);
    const GedcomNode* name = repo.child("NAME");
    // A later nameless record with the same id is skipped here, so the earlier name stays.
    if (repo.xref.empty() || name == nullptr || name->value.empty()) continue;
    repository_names.insert_or_assign(repo.xref, name->value);
  }
  for (const GedcomNode& record : records.sources) {
    if (record.xref.empty()) continue;
    Source source;
    source.id = record.xref;
    source.title = child_text(record, "TITL").value_or(std::string(record.xref));
    source.author = child_text(record, "AUTH");
    source.publication = child_text(record, "PUBL");
    source.abbreviation = child_text(record, "ABBR");
    source.text = child_text(record, "TEXT");
    if (const GedcomNode* repo = record.child("REPO")) {
      // A citation whose id matches no named repository leaves the name unset, but its call number
      // is still read.
      if (auto name = repository_names.find(repo->value); name != repository_names.end())
        source.repository = std::string(name->second);
      source.call_number = child_text(*repo, "CALN");
      count_unread_children(*repo, kRepositoryCitationTags, left_out);
      // The medium of the call number ("Book", "Microfilm") is kept beside
      // it, and written back under it.
      if (const GedcomNode* caln = repo->child("CALN")) {
        if (auto medium = child_text_unless_blank(*caln, "MEDI"))
          insert_custom_tag(source.custom_fields, std::string(kSourceMediumKey), YamlValue::string(std::move(*medium)));
        count_unread_children(*caln, kCallNumberTags, left_out);
      }
    }
    // Of three REPO lines the first is passed over and two are counted.
    bool first_repository = true;
    for (const GedcomNode& c : record.children) {
      if (c.tag == "REPO" && !std::exchange(first_repository, false)) left_out.add(record.tag, c.tag);
    }
    keep_unread_children(record, kSourceFieldTags, &source.custom_fields, left_out);
    count_media_link_details(record, left_out);
    source.notes = joined_notes(record, "\n");
    // The paths come first because the two calls that follow work on this list.
    source.media = media_paths_for(media, source.id);
    keep_described_web_links(media, source.id, source.media, source.custom_fields);
    std::size_t other_titles = 0, other_forms = 0;
    describe_media_files(media, source.id, source.media, source.custom_fields, &other_titles, &other_forms);
    if (other_titles > 0) left_out.add("OBJE", "TITL", other_titles);  // a second title of one file
    if (other_forms > 0) left_out.add("OBJE", "FORM", other_forms);
    // The key is a separate copy, as the source is moved from in the same call.
    std::string id = source.id;
    tree.sources.insert_or_assign(std::move(id), std::move(source));
  }
}

}  // namespace corvane
