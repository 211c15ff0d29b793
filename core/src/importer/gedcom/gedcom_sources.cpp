#include <unordered_map>

#include "importer/gedcom/gedcom_lines.hpp"
#include "importer/gedcom/gedcom_records.hpp"

namespace corvane {

void build_imported_sources(const GedcomRecords& records, const MediaIndex& media, FamilyTree& tree) {
  std::unordered_map<std::string_view, std::string_view> repository_names;
  for (const GedcomNode& repo : records.repositories) {
    const GedcomNode* name = repo.child("NAME");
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
      if (auto name = repository_names.find(repo->value); name != repository_names.end())
        source.repository = std::string(name->second);
      source.call_number = child_text(*repo, "CALN");
    }
    source.notes = joined_notes(record, "\n");
    source.media = media_paths_for(media, source.id);
    std::string id = source.id;
    tree.sources.insert_or_assign(std::move(id), std::move(source));
  }
}

}  // namespace corvane
