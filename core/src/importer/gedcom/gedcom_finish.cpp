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
    Family& f = family->second;
    // An adoption by the husband or the wife alone: the other partner's
    // link stays as it was.
    const std::optional<std::string>* other = nullptr;
    if (pending.partners == PendingChildKind::Partners::Husband && f.partner2) other = &f.partner2;
    if (pending.partners == PendingChildKind::Partners::Wife && f.partner1) other = &f.partner1;
    // The other's link: its own kind where the family gave one, else by birth.
    ChildKind others_kind = ChildKind::Birth;
    for (const Family::PartnerKind& k : f.partner_kinds)
      if (other && k.child == pending.person && k.partner == **other) others_kind = k.kind;
    f.set_child_kind(pending.person, pending.kind);
    if (other) f.set_child_kind_to(pending.person, **other, others_kind);
  }
}

void resolve_shared_note_reference(const SharedNotes& notes, std::optional<std::string>& note) {
  if (!note || notes.empty()) return;
  auto shared = notes.find(std::string(text::trim(*note)));
  if (shared != notes.end()) note = shared->second;
}

namespace {

// The node's value then views the note's text in `notes`.
void resolve_note_nodes(const SharedNotes& notes, GedcomNode& node) {
  for (GedcomNode& child : node.children) {
    if (child.tag == "NOTE") {
      auto shared = notes.find(std::string(text::trim(child.value)));
      if (shared != notes.end()) child.value = shared->second;
    }
    resolve_note_nodes(notes, child);
  }
}

}  // namespace

void resolve_shared_notes(GedcomNode& record, const SharedNotes& notes) {
  if (!notes.empty()) resolve_note_nodes(notes, record);
}

void resolve_shared_notes(GedcomRecords& records, const SharedNotes& notes) {
  if (notes.empty()) return;
  for (auto* list : {&records.individuals, &records.families, &records.sources, &records.repositories})
    for (GedcomNode& record : *list) resolve_note_nodes(notes, record);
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
  // A family is kept in the vault by the notes of its partners and
  // children; one that names no person of the file has no note to hold it,
  // so it is dropped here and said so, and the summary counts what is kept.
  const auto is_person = [&](const std::optional<std::string>& id) {
    return id && imported.tree.persons.contains(*id);
  };
  const std::size_t unheld = std::erase_if(imported.tree.families, [&](const auto& item) {
    const Family& f = item.second;
    return !is_person(f.partner1) && !is_person(f.partner2) &&
           std::ranges::none_of(f.children, [&](const std::string& c) { return imported.tree.persons.contains(c); });
  });
  if (unheld > 0)
    warnings.push_back(fmt::format("skipped {} family record(s) that name no person of the file", unheld));
  if (std::string summary = left_out_summary(imported.left_out); !summary.empty()) warnings.push_back(std::move(summary));
  return ImportOutcome{std::move(imported.tree), std::move(warnings), imported.left_out.total(),
                       left_out_list(imported.left_out)};
}

}  // namespace corvane
