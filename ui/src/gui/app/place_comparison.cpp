/*
 * Previews place notes with their chosen online hits applied, working on copies so that the
 * records passed in stay unchanged.
 */
#include "gui/app/place_comparison.hpp"

namespace corvane::ui {

PlaceNote apply_chosen_hit(const ChosenHit& hit, const PlaceNote& record) {
  PlaceNote out = record;
  out.lat = hit.lat;
  out.lon = hit.lon;
  out.source = CoordSource::Online;
  out.custom_fields.erase("within");
  out.custom_fields.erase("on_map");
  // The test is for presence, not content: a present but empty text still replaces the record's.
  if (hit.display_name) out.display_name = hit.display_name;
  if (hit.region) out.region = hit.region;
  if (hit.country) out.country = hit.country;
  return out;
}

std::vector<PlaceNote> records_with_chosen_hits(const std::vector<PlaceNote>& records,
                                                const std::map<std::string, ChosenHit>& chosen) {
  std::vector<PlaceNote> out;
  out.reserve(records.size());
  for (const PlaceNote& record : records) {
    auto hit = chosen.find(record.id);
    // Output keeps the order and length of `records`; chosen ids without a record are ignored.
    out.push_back(hit == chosen.end() ? record : apply_chosen_hit(hit->second, record));
  }
  return out;
}

}  // namespace corvane::ui
