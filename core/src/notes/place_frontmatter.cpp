/*
 * Turns the YAML block of a place note into a PlaceFrontmatter and a PlaceFrontmatterOut back into
 * such a block. Reading walks the root mapping once: known keys fill their own fields, other keys
 * go to a collector whose result is stored after the walk. The first error ends the reading and is
 * returned as display text, so a caller gets a whole place or none. Writing emits fields in a
 * fixed order, with the custom fields last, and leaves out absent values.
 */
#include "notes/place_frontmatter.hpp"

#include <algorithm>
#include <iterator>

#include "yaml/fm_read.hpp"

namespace corvane {

namespace {

// On failure `out` may already hold some of the fields, so the caller passes a fresh entry and
// drops it when this returns false.
bool read_historical_name(fm::Walker& w, const fm::Node* node, HistoricalName& out, fm::Error& error) {
  const fm::Node* n = w.resolve(node, error);
  if (!n) return false;
  fm::SeenFields seen;
  // Kept apart from `out.name`, whose empty state can't tell a missing key from an empty text.
  bool have_name = false;
  bool ok = fm::for_each_entry(w, n, "struct HistoricalName", [&](std::string_view key, const fm::Node*,
                                                                    const fm::Node* value, fm::Error& err) {
    // Returning before the mark means a repeated unknown key is no duplicate error here.
    if (key != "name" && key != "from" && key != "to") return true;  // skipped with its value
    if (!seen.mark(key)) {
      err = fm::duplicate_field(w, n, key);
      return false;
    }
    if (key == "name") {
      have_name = true;
      return fm::read_text(w, value, out.name, err);
    }
    return fm::read_optional_i32(w, value, key == "from" ? out.from : out.to, err);
  }, error);
  if (!ok) return false;
  if (!have_name) {
    error = fm::missing_field(w, n, "name");
    return false;
  }
  return true;
}

}  // namespace

Result<PlaceFrontmatter> read_place_front_matter(std::string_view block) {
  auto document = yaml::parse_document(block);
  if (!document) return fail(document.error().display());
  return read_place_front_matter(*document);
}

Result<PlaceFrontmatter> read_place_front_matter(const yaml::Document& document) {
  fm::Error error;
  fm::Walker w(document);
  const fm::Node* root = document.root;
  PlaceFrontmatter place;
  fm::SeenFields seen;
  fm::CustomCollector custom;
  bool ok = fm::for_each_entry(w, root, "struct PlaceFrontmatter", [&](std::string_view key, const fm::Node*,
                                                                      const fm::Node* value, fm::Error& err) {
    static constexpr std::string_view kFields[] = {"id", "name", "lat", "lon", "source", "aliases",
                                                   "display_name", "region", "country", "parish",
                                                   "county", "historical_names"};
    // This list and the chain of ifs below must stay in step: a key listed here without its own
    // branch would fall through and be read as historical_names.
    bool known = std::find(std::begin(kFields), std::end(kFields), key) != std::end(kFields);
    if (!known) return custom.add(w, key, value, err);
    if (!seen.mark(key)) {
      err = fm::duplicate_field(w, root, key);
      return false;
    }
    if (key == "id") return fm::read_text(w, value, place.id, err);
    if (key == "name") return fm::read_text(w, value, place.name, err);
    if (key == "source") return fm::read_text(w, value, place.source, err);
    if (key == "lat") return fm::read_optional_f64(w, value, place.lat, err);
    if (key == "lon") return fm::read_optional_f64(w, value, place.lon, err);
    if (key == "aliases") return fm::read_text_list(w, value, place.aliases, err);
    if (key == "display_name") return fm::read_optional_text(w, value, place.display_name, err);
    if (key == "region") return fm::read_optional_text(w, value, place.region, err);
    if (key == "country") return fm::read_optional_text(w, value, place.country, err);
    if (key == "parish") return fm::read_optional_text(w, value, place.parish, err);
    if (key == "county") return fm::read_optional_text(w, value, place.county, err);
    // historical_names
    const fm::Node* list = w.resolve(value, err);
    if (!list) return false;
    // A key with nothing after its colon gives an empty list; a null that is spelled out has text
    // and goes on to for_each_item.
    if (fm::is_plain_null(list) && list->text.empty()) return true;
    return fm::for_each_item(w, list, [&](std::size_t, const fm::Node* item, fm::Error& e) {
      HistoricalName h;
      if (!read_historical_name(w, item, h, e)) return false;
      place.historical_names.push_back(std::move(h));
      return true;
    }, err);
  }, error);
  if (!ok) return fail(error.display());
  // Only the name is required: an absent id or source leaves an empty string, an absent optional
  // stays unset. This check comes after the walk because the keys may stand in any order.
  if (!seen.seen("name")) return fail(fm::missing_field(w, root, "name").display());
  if (!custom.finish(place.custom_fields, error)) return fail(error.display());
  return place;
}

// An entry with the name "Old Town", from 1793 and no end gives just `name` and `from`; the reader
// leaves `to` unset for it. An empty `names` would still write the key with an empty sequence, so
// the renderer checks first.
void write_historical_names(yaml::Emitter& e, const std::vector<HistoricalName>& names) {
  e.text("historical_names");
  e.begin_sequence();
  for (const auto& h : names) {
    e.begin_mapping();
    e.text("name");
    e.text(h.name);
    if (h.from) {
      e.text("from");
      e.integer(*h.from);
    }
    if (h.to) {
      e.text("to");
      e.integer(*h.to);
    }
    e.end_mapping();
  }
  e.end_sequence();
}

Result<std::string> render_place_front_matter(const PlaceFrontmatterOut& place) {
  yaml::Emitter e;
  e.begin_mapping();
  write_note_type_field(e, NoteType::Place);
  if (place.id) {
    e.text("id");
    e.text(*place.id);
  }
  // Written even when empty, since the reader refuses a place without this key.
  e.text("name");
  e.text(place.name);
  if (place.lat) write_float64_field(e, "lat", *place.lat);
  if (place.lon) write_float64_field(e, "lon", *place.lon);
  if (place.source) write_source_text_field(e, *place.source);
  if (!place.aliases.empty()) {
    e.text("aliases");
    e.begin_sequence();
    for (const auto& a : place.aliases) e.text(a);
    e.end_sequence();
  }
  // Tests presence, not content: a set but empty string still writes its key.
  auto optional_text = [&](std::string_view key, const std::optional<std::string>& v) {
    if (!v) return;
    e.text(key);
    e.text(*v);
  };
  optional_text("display_name", place.display_name);
  optional_text("region", place.region);
  optional_text("country", place.country);
  optional_text("parish", place.parish);
  optional_text("county", place.county);
  if (!place.historical_names.empty()) write_historical_names(e, place.historical_names);
  // Must come before end_mapping, as these fields are further entries of the same top-level
  // mapping.
  fm::emit_custom_fields(e, place.custom_fields);
  e.end_mapping();
  auto text = finish_front_matter(e);
  if (!text) return fail(text.error().message);
  // The closing dashes are joined straight onto the YAML, so `text` has to end with a line break
  // for them to start a line of their own.
  return "---\n" + *text + "---\n\n";
}

}  // namespace corvane
