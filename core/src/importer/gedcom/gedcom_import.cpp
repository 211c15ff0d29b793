#include "importer/gedcom/gedcom_import.hpp"

#include <unordered_map>

#include "importer/gedcom/gedcom_finish.hpp"
#include "importer/gedcom/gedcom_kept.hpp"
#include "importer/gedcom/gedcom_media.hpp"
#include "importer/gedcom/gedcom_persons.hpp"
#include "importer/gedcom/gedcom_places.hpp"
#include "importer/gedcom/gedcom_prescan.hpp"
#include "importer/gedcom/gedcom_reader.hpp"
#include "importer/gedcom/gedcom_records.hpp"
#include "importer/gedcom/gedcom_scans.hpp"
#include "model/union_words.hpp"

namespace corvane {

namespace {

SharedNotes renamed_note_ids(const SharedNotes& notes,
                             const std::vector<std::pair<std::string, std::string>>& renamed) {
  std::unordered_map<std::string, const std::string*> new_ids;
  for (const auto& [old_id, new_id] : renamed) new_ids.emplace("@" + old_id + "@", &new_id);
  SharedNotes out;
  for (const auto& [id, text] : notes) {
    auto hit = new_ids.find(id);
    out.insert_or_assign(hit == new_ids.end() ? id : "@" + *hit->second + "@", text);
  }
  return out;
}

}  // namespace

std::expected<GedcomImport, GedcomError> import_gedcom(std::string_view input,
                                                       const std::map<std::string, std::string>& shared_notes) {
  // Colliding ids renamed in a copy; a file without collisions is read as it is.
  IdRenaming renaming = rename_colliding_ids(input);
  const std::string_view text = renaming.text ? std::string_view(*renaming.text) : input;

  // The text's own scans come first: each person is made as soon as its
  // record is read, and its lines are let go before the next is read.
  const RawNameIndex raw_names(text);
  const EventMarks marks = scan_event_marks(text);
  const MediaIndex media = scan_media_objects(text);
  // The notes' pointers were renamed with the text: so are the notes' ids
  // (kept while the records view their texts).
  SharedNotes renamed_notes;
  if (!renaming.renamed.empty()) renamed_notes = renamed_note_ids(shared_notes, renaming.renamed);
  const SharedNotes& notes = renaming.renamed.empty() ? shared_notes : renamed_notes;

  GedcomImport result{FamilyTree::new_empty(), 0, {}};
  FamilyTree& tree = result.tree;
  std::vector<PendingChildKind> child_kinds;
  const PersonPhaseInput persons{raw_names, marks, media};
  // The individuals' places come before the families' wherever they are
  // in the file: the first coordinates of a place are its own.
  PlaceCoordinates coordinates;
  auto records = read_gedcom_records(text, [&](GedcomNode& individual) {
    resolve_shared_notes(individual, notes);
    gather_individual_place_coordinates(individual, coordinates);
    build_imported_person(individual, persons, tree, child_kinds, result.left_out);
  });
  if (!records) return std::unexpected(std::move(records.error()));
  resolve_shared_notes(*records, notes);
  gather_place_coordinates(*records, coordinates);
  tree.place_coords = std::move(coordinates);

  build_imported_sources(*records, media, tree, result.left_out);
  build_imported_families(*records, marks, media, tree, result.left_out);
  for (const auto& [key, n] : records->ignored_tags) {
    const std::size_t dot = key.find('.');
    if (dot == std::string::npos) {
      result.left_out.add({}, key, n);  // a whole record
      continue;
    }
    result.left_out.add(std::string_view(key).substr(0, dot), std::string_view(key).substr(dot + 1), n);
  }

  drop_unresolved_pointers(tree, result.left_out);
  // A media object without a file (the encoded BLOB of GEDCOM 5.5) has
  // nothing a media note could hold: the record and its links are said.
  for (const auto& [id, object] : media.objects)
    if (object.files.empty()) result.left_out.add({}, "OBJE");
  for (const auto& [owner, links] : media.by_owner)
    for (const MediaLink& link : links)
      if (const auto* pointer = std::get_if<MediaPointer>(&link)) {
        auto object = media.objects.find(pointer->target);
        if (object != media.objects.end() && !object->second.files.empty()) continue;
        result.left_out.add(tree.persons.contains(owner) ? "INDI" : tree.families.contains(owner) ? "FAM" : "SOUR",
                            "OBJE");
      }
  result.skipped_family_links = tree.rebuild_family_memberships();
  if (!tree.families.empty()) apply_pending_child_kinds(tree, child_kinds);
  order_parent_families_birth_first(tree.persons, tree.families);
  return result;
}

}  // namespace corvane
