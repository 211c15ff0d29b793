#include "places/rewrite_places.hpp"

#include <algorithm>
#include <thread>

#include "edit/note_writes.hpp"
#include "logging.hpp"
#include "places/gazetteer.hpp"
#include "places/person_place_refs.hpp"
#include "places/place_index_notes.hpp"
#include "places/offline_geocoding.hpp"
#include "vault/counters.hpp"
#include "vault/write_registry.hpp"

namespace fs = std::filesystem;

namespace corvane {

namespace {

constexpr const char* kRewritePlacesLog = "corvane_core::vault::rewrite";

// A coordinate the place data gave that nothing has confirmed yet keeps
// the places rule from being stamped.
bool holds_rule(const GazetteerEntry& entry) {
  return !entry.within && entry.coord && !entry.off_map &&
         (entry.coord->source == CoordSource::GeoNames || entry.coord->source == CoordSource::Guessed);
}

// Coordinates the imported file gave its place texts, where they resolve to
// one place whose own coordinate is missing, guessed or off the map.
void apply_imported_coords(const FamilyTree& tree, Gazetteer& index) {
  std::vector<const std::pair<const std::string, std::pair<double, double>>*> coords;
  for (const auto& item : tree.place_coords) coords.push_back(&item);
  std::sort(coords.begin(), coords.end(), [](const auto* a, const auto* b) { return a->first < b->first; });
  std::uint64_t held_back = 0;
  for (const auto* item : coords) {
    auto [lat, lon] = item->second;
    // A coordinate no reader would accept back is not stored.
    if (!coord_is_valid(lat, lon)) continue;
    PlaceResolution resolved = index.resolve_text(item->first);
    if (resolved.kind == PlaceResolution::Kind::Many) ++held_back;
    if (resolved.kind != PlaceResolution::Kind::One) continue;
    const std::string& id = resolved.ids.front();
    auto entry = index.entries.find(id);
    if (entry == index.entries.end()) continue;
    const auto& coord = entry->second.coord;
    if (coord && coord->source != CoordSource::Guessed && !entry->second.off_map) continue;
    PlaceCoord imported;
    imported.lat = lat;
    imported.lon = lon;
    index.set_entry_coord(id, imported);
  }
  if (held_back > 0)
    LOG_WARN(kRewritePlacesLog,
             "import: {} GEDCOM MAP coordinate(s) held back — their PLAC names match several records; settle the "
             "namesakes in Health, then geocode",
             held_back);
}

// More places left without a coordinate than the file gave coordinates:
// some will be looked up in the built-in tables. Only a guess, made before
// the file's coordinates are applied, of whether reading them ahead pays.
bool likely_geocodes(const FamilyTree& tree, const Gazetteer& index) {
  std::size_t lacking = 0;
  for (const auto& [key, entry] : index.entries)
    if (!entry.off_map && (!entry.coord || entry.coord->source == CoordSource::Guessed)) ++lacking;
  return lacking > tree.place_coords.size();
}

std::uint64_t count_places_to_review(const Gazetteer& index) {
  std::uint64_t count = 0;
  for (const auto& [key, entry] : index.entries)
    if (is_place_note_id(key) && !entry.off_map && (!entry.coord || entry.coord->source == CoordSource::Guessed))
      ++count;
  return count;
}

class PlaceRewriteSteps final : public RewritePlaceSteps {
 public:
  void prepare(const fs::path& vault, FamilyTree& tree, RewriteOutcome& outcome,
               const RewriteProgress& progress) override {
    if (progress) progress(RewriteStage::Places);
    index_ = load_place_index(vault);
    rule_held_ = std::any_of(index_.entries.begin(), index_.entries.end(),
                             [](const auto& item) { return holds_rule(item.second); });
    PlaceRefPlan plan = collect_person_place_refs(tree, index_);
    outcome.places_created = plan.new_places.size();
    outcome.places_bound = static_cast<std::uint64_t>(
        std::count_if(plan.links.begin(), plan.links.end(),
                      [](const PlaceRefLink& link) { return link.target.kind == PlaceRefTarget::Kind::Existing; }));
    (void)materialize_place_notes(std::move(plan), tree, index_);
    outcome.place_conflicts = index_.find_namesake_groups().size();
    // The built-in tables take longer to read than the notes take to
    // render: they are read while the notes are rendered and written.
    if (!reading_.joinable() && likely_geocodes(tree, index_)) read_ahead();
  }

  void read_ahead() {
    if (!reading_.joinable()) reading_ = std::jthread([this] { read_ = read_offline_tables_ahead(); });
  }

  void map(const fs::path& vault, const FamilyTree& tree, RewriteOutcome& outcome,
           const RewriteProgress& progress) override {
    if (progress) progress(RewriteStage::Mapping);
    if (reading_.joinable()) reading_.join();
    apply_imported_coords(tree, index_);
    std::vector<GeocodeTarget> targets = index_.entries_without_coordinates();
    // The built-in towns are read only for places left without a coordinate.
    if (!targets.empty()) {
      std::vector<PlaceQuery> queries;
      for (const auto& target : targets) queries.push_back(target.query);
      auto coords = geocode_offline_all(queries, std::move(read_));
      for (std::size_t i = 0; i < targets.size(); ++i)
        if (coords[i]) index_.store_geocoded_coord(targets[i].key, *coords[i]);
    }
    outcome.places_to_review = count_places_to_review(index_);

    note_vault_write_started(vault);
    VaultWriteSession session = VaultWriteSession::unregistered(vault);
    Status written = note_write_report_error(write_place_index_notes(session, index_));
    end_vault_write(std::move(session));
    index_ = Gazetteer{};
    read_ = OfflineTablesRead{};

    if (!written) {
      outcome.place_mirror_error = written.error().message;
    } else if (!rule_held_) {
      stamp_places_rule(vault);
    }
  }

 private:
  Gazetteer index_;
  bool rule_held_ = false;
  OfflineTablesRead read_;
  std::jthread reading_;  // joined before index_ and read_ go
};

}  // namespace

std::shared_ptr<RewritePlaceSteps> make_rewrite_place_steps() { return std::make_shared<PlaceRewriteSteps>(); }

void read_place_tables_ahead(RewritePlaceSteps& steps) {
  if (auto* ours = dynamic_cast<PlaceRewriteSteps*>(&steps)) ours->read_ahead();
}

}  // namespace corvane
