#include "importer/gedcom/gedcom_finish.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "importer/gedcom/gedcom_import.hpp"
#include "text.hpp"
#include "vault/next_ids.hpp"

namespace corvane {

void apply_pending_child_kinds(FamilyTree& tree, const std::vector<PendingChildKind>& kinds) {
  for (const PendingChildKind& pending : kinds) {
    auto family = tree.families.find(pending.family);
    if (family == tree.families.end()) continue;
    const auto& children = family->second.children;
    if (std::find(children.begin(), children.end(), pending.person) == children.end()) continue;
    family->second.set_child_kind(pending.person, pending.kind);
  }
}

void resolve_shared_note_reference(const SharedNotes& notes, std::optional<std::string>& note) {
  if (!note || notes.empty()) return;
  auto shared = notes.find(std::string(text::trim(*note)));
  if (shared != notes.end()) note = shared->second;
}

namespace {

void resolve_citations(const SharedNotes& notes, std::vector<SourceCitation>& citations) {
  for (SourceCitation& c : citations) resolve_shared_note_reference(notes, c.note);
}

void resolve_fact(const SharedNotes& notes, EventFields& fact) {
  resolve_shared_note_reference(notes, fact.note);
  resolve_citations(notes, fact.sources);
}

}  // namespace

void resolve_shared_notes(FamilyTree& tree, const SharedNotes& notes) {
  if (notes.empty()) return;
  for (auto& [id, person] : tree.persons) {
    resolve_shared_note_reference(notes, person.notes);
    if (person.birth) resolve_fact(notes, *person.birth);
    if (person.death) resolve_fact(notes, *person.death);
    for (Event& e : person.events) resolve_fact(notes, e);
    for (Attribute& a : person.attributes) resolve_fact(notes, a);
    resolve_citations(notes, person.sources);
    for (Relation& r : person.relations) resolve_shared_note_reference(notes, r.note);
  }
  for (auto& [id, family] : tree.families) {
    resolve_shared_note_reference(notes, family.notes);
    resolve_citations(notes, family.sources);
    for (Event& e : family.events) resolve_fact(notes, e);
  }
  for (auto& [id, source] : tree.sources) resolve_shared_note_reference(notes, source.notes);
}

ImportOutcome finish_gedcom_import(GedcomImport imported, std::vector<std::string> warnings) {
  if (imported.skipped_family_links > 0) {
    warnings.push_back(fmt::format("skipped {} family link(s) (FAMS/FAMC) to a family that does not name the person",
                                   imported.skipped_family_links));
  }
  if (const std::size_t merged = remap_merged_ids_in_families(imported.tree); merged > 0) {
    warnings.push_back(
        fmt::format("merged {} duplicate FAM record(s) describing a couple another record already describes", merged));
  }
  return ImportOutcome{std::move(imported.tree), std::move(warnings)};
}

}  // namespace corvane
