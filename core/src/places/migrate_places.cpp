#include "places/migrate_places.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <map>

#include <fmt/format.h>

#include "edit/note_writes.hpp"
#include "load/id_numbers.hpp"
#include "model/place_name_key.hpp"
#include "notes/note_file.hpp"
#include "notes/note_paths.hpp"
#include "notes/wikilink_scan.hpp"
#include "places/gazetteer.hpp"
#include "places/person_place_refs.hpp"
#include "places/place_walk.hpp"
#include "places/place_notes_scan.hpp"
#include "text.hpp"
#include "vault/counters.hpp"

namespace fs = std::filesystem;

namespace corvane {

namespace {

struct KeptPlace {
  PlaceNote note;
  std::string source_rel;  // the file the record was read from
};

// The record as a repeat is compared: without id, and a body that is only
// the note's heading counts as none.
PlaceNote content_of(PlaceNote note) {
  note.id.clear();
  if (note.notes && text::trim(*note.notes) == "# " + std::string(text::trim(note.name))) note.notes.reset();
  return note;
}

// A note without id that repeats an identified note field for field is
// not a place of its own.
bool keep_place_for_migration(const PlaceNote& note, const std::vector<PlaceNote>& identified) {
  if (!note.id.empty()) return true;
  std::string key = place_name_key(note.name);
  PlaceNote content = content_of(note);
  return std::none_of(identified.begin(), identified.end(), [&](const PlaceNote& other) {
    return place_name_key(other.name) == key && content_of(other) == content;
  });
}

std::string place_rel_path(const PlaceNote& note) {
  return fmt::format("{}/{}", kPlacesFolder, place_note_file_name(note));
}

// The place references of facts with a text but no linked place.
std::vector<PlaceRefLink> unlinked_place_refs(const FamilyTree& tree) {
  std::vector<PlaceRefLink> links;
  auto unlinked = [](const PlaceRef& ref) { return !ref.id && !text::trim(ref.text).empty(); };
  walk_place_refs_in_id_order(
      tree,
      [&](const Person& person, PlaceRefSlot slot, const PlaceRef& ref) {
        if (unlinked(ref)) links.push_back(PlaceRefLink{{PlaceRefOwner::Kind::Person, person.id}, slot, {}});
      },
      [&](const Family& family, PlaceRefSlot slot, const Event& event) {
        if (unlinked(*event.place))
          links.push_back(PlaceRefLink{{PlaceRefOwner::Kind::Family, family.id}, slot, {}});
      });
  return links;
}

class PlaceMigrationSteps final : public MigrationPlaceSteps {
 public:
  void prepare(const fs::path& vault, FamilyTree& tree, MigrationReport& report) override {
    std::vector<ScannedPlaceNote> scanned = scan_place_notes(vault);
    std::vector<PlaceNote> identified;
    for (const auto& s : scanned)
      if (!s.note.id.empty()) identified.push_back(s.note);

    // Of two notes with one id the index keeps the later one; the other is
    // neither written over it nor deleted, and is left to the user.
    std::map<std::string, std::size_t> last_of_id;
    for (std::size_t i = 0; i < scanned.size(); ++i)
      if (!scanned[i].note.id.empty()) last_of_id[scanned[i].note.id] = i;
    for (std::size_t i = 0; i < scanned.size(); ++i) {
      const PlaceNote& note = scanned[i].note;
      if (!note.id.empty() && last_of_id[note.id] != i) continue;
      // A dropped repeat gets no id and is not written; its file is
      // superseded by the note it repeats.
      if (!keep_place_for_migration(note, identified)) continue;
      kept_.push_back(KeptPlace{note, scanned[i].relative_path});
    }

    std::uint64_t number = 0;
    for (const auto& place : kept_)
      if (auto n = parse_id_number('L', place.note.id)) number = std::max(number, *n);
    number = std::max(number, load_counters(vault).place);
    // The counter never passes the largest number counters.toml can hold:
    // beyond it no id is given, and the note stays as it is, file and all.
    constexpr std::uint64_t kCeiling = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    for (auto& place : kept_) {
      if (!place.note.id.empty()) continue;
      if (number >= kCeiling) {
        unnumbered_.push_back(place.source_rel);
        continue;
      }
      place.note.id = fmt::format("L{}", ++number);
      ++report.place_ids_assigned;
    }
    std::erase_if(kept_, [](const KeptPlace& place) { return place.note.id.empty(); });
    reserve_id_number(vault, IdKind::Place, std::min(number, kCeiling));

    Gazetteer index;
    for (const auto& place : kept_) index.add_place_note(place.note);
    for (const auto& link : unlinked_place_refs(tree)) {
      PlaceRef* ref = place_ref_at(tree, link);
      if (!ref) continue;
      PlaceResolution resolved = index.resolve_text(ref->text);
      if (resolved.kind == PlaceResolution::Kind::One) ref->id = PlaceId{resolved.ids.front()};
    }
  }

  std::vector<std::pair<std::string, std::string>> link_names() const override {
    std::vector<std::pair<std::string, std::string>> names;
    for (const auto& place : kept_) names.emplace_back(place.note.name, place.note.id);
    std::sort(names.begin(), names.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    return names;
  }

  std::uint64_t retarget_links(const LinkNameTable& names) override {
    std::uint64_t count = 0;
    for (auto& place : kept_) {
      if (!place.note.notes) continue;
      auto [text, matched] = retarget_wikilinks(*place.note.notes, names);
      count += matched;
      if (matched) place.note.notes = std::move(text);
    }
    return count;
  }

  std::vector<std::string> expected_files() const override {
    std::vector<std::string> files;
    for (const auto& place : kept_) files.push_back(place_rel_path(place.note));
    return files;
  }

  std::optional<std::string> superseding_file(std::string_view rel, std::string_view text) const override {
    for (const auto& place : kept_)
      if (place.source_rel == rel) return place_rel_path(place.note);
    if (std::find(unnumbered_.begin(), unnumbered_.end(), rel) != unnumbered_.end()) return std::nullopt;
    auto note = parse_place_note(text);
    // A second note of an id, or a note whose record is kept nowhere, stays.
    if (!note || !note->id.empty()) return std::nullopt;
    std::string key = place_name_key(note->name);
    for (const auto& place : kept_)
      if (place_name_key(place.note.name) == key) return place_rel_path(place.note);
    return std::nullopt;
  }

  void write(const fs::path& vault, MigrationReport& report) override {
    for (const auto& place : kept_) {
      auto text = render_place_note(place.note);
      NoteWriteResult written = text ? write_note_if_changed(vault / kPlacesFolder / fs::path(place_note_file_name(place.note)),
                                                             *text, false)
                                     : NoteWriteResult(std::unexpected(text.error()));
      if (!written) report.errors.emplace_back(place.note.name, written.error().display());
    }
  }

 private:
  std::vector<KeptPlace> kept_;
  std::vector<std::string> unnumbered_;  // files of places left without id
};

}  // namespace

MigrationReport migrate_vault_notes_and_places(const fs::path& vault) {
  PlaceMigrationSteps places;
  return migrate_vault_notes(vault, &places);
}

}  // namespace corvane
