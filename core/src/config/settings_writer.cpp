#include "config/settings_writer.hpp"

#include <limits>

#include "text.hpp"

namespace corvane {

namespace fs = std::filesystem;

namespace {

constexpr std::uint64_t kLargestTomlInteger = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());

Result<TomlValue> path_value(const fs::path& p) {
  if (!text::is_valid_utf8(p.native())) return fail("path contains invalid UTF-8 characters");
  return TomlValue(p.native());
}

Result<TomlValue> u64_value(std::uint64_t v) {
  if (v > kLargestTomlInteger) return fail("out-of-range value for u64 type");
  return TomlValue(static_cast<std::int64_t>(v));
}

TomlValue float_value(float f) { return TomlValue(static_cast<double>(f)); }

TomlValue word(std::string_view w) { return TomlValue(std::string(w)); }

TomlTable string_map(const std::map<std::string, std::string>& m) {
  TomlTable t;
  for (const auto& [k, v] : m) t.set(k, TomlValue(v));
  return t;
}

#define TRY_SET(table, key, expr)                  \
  do {                                             \
    auto v_ = (expr);                              \
    if (!v_) return std::unexpected(v_.error());   \
    (table).set(key, std::move(*v_));              \
  } while (0)

Result<TomlValue> vaults_value(const std::vector<VaultEntry>& vaults) {
  TomlArray out;
  for (const auto& e : vaults) {
    TomlTable t;
    t.set("id", TomlValue(e.id));
    t.set("name", TomlValue(e.name));
    TRY_SET(t, "path", path_value(e.path));
    t.set("managed", TomlValue(e.managed));
    if (e.last_backup_at) TRY_SET(t, "last_backup_at", u64_value(*e.last_backup_at));
    out.emplace_back(std::move(t));
  }
  return TomlValue(std::move(out));
}

Result<TomlValue> backup_value(const BackupConfig& b) {
  TomlTable t;
  if (b.dir) TRY_SET(t, "dir", path_value(*b.dir));
  if (b.every_days) t.set("every_days", TomlValue(static_cast<std::int64_t>(*b.every_days)));
  if (b.keep_last) t.set("keep_last", TomlValue(static_cast<std::int64_t>(*b.keep_last)));
  if (b.nag_after_days) t.set("nag_after_days", TomlValue(static_cast<std::int64_t>(*b.nag_after_days)));
  return TomlValue(std::move(t));
}

TomlValue panels_value(const PanelLayoutConfig& p) {
  TomlArray list;
  for (const auto& e : p.panels) {
    TomlTable t;
    t.set("kind", TomlValue(e.kind));
    t.set("right", TomlValue(e.right));
    t.set("visible", TomlValue(e.visible));
    t.set("width", float_value(e.width));
    list.emplace_back(std::move(t));
  }
  TomlTable t;
  t.set("panels", TomlValue(std::move(list)));
  return TomlValue(std::move(t));
}

TomlValue graph_forces_value(const GraphForcesConfig& g) {
  TomlTable t;
  t.set("center", float_value(g.center));
  t.set("repel", float_value(g.repel));
  t.set("link", float_value(g.link));
  t.set("link_dist", float_value(g.link_dist));
  return TomlValue(std::move(t));
}

TomlValue map_look_value(const MapLook& m) {
  TomlTable t;
  t.set("waterlines", TomlValue(m.waterlines));
  t.set("lakes", TomlValue(m.lakes));
  t.set("graticule", TomlValue(m.graticule));
  t.set("paper", TomlValue(m.paper));
  t.set("names", TomlValue(m.names));
  t.set("relief", TomlValue(m.relief));
  return TomlValue(std::move(t));
}

TomlValue sound_value(const SoundConfig& s) {
  TomlTable t;
  t.set("volume", float_value(s.volume));
  t.set("events", TomlValue(s.events));
  t.set("cards", TomlValue(s.cards));
  t.set("lines", TomlValue(s.lines));
  t.set("music", TomlValue(s.music));
  t.set("side", TomlValue(s.side));
  t.set("files", TomlValue(string_map(s.files)));
  return TomlValue(std::move(t));
}

TomlValue presence_value(const Presence& p) {
  TomlTable t;
  (void)toml_table_set_integer(t, "span", p.span);
  t.set("mode", word(choice_word(p.mode)));
  return TomlValue(std::move(t));
}

TomlValue archives_value(const std::map<std::string, ArchiveMarks>& archives) {
  TomlTable t;
  for (const auto& [key, m] : archives) {
    TomlTable entry;
    if (m.founder) entry.set("founder", TomlValue(*m.founder));
    if (m.last_person) entry.set("last_person", TomlValue(*m.last_person));
    if (!m.dismissed.empty()) {
      TomlArray pairs;
      for (const auto& [a, b] : m.dismissed) pairs.emplace_back(TomlArray{TomlValue(a), TomlValue(b)});
      entry.set("dismissed", TomlValue(std::move(pairs)));
    }
    t.set(key, TomlValue(std::move(entry)));
  }
  return TomlValue(std::move(t));
}

}  // namespace

Status write_life_story_config(const LifeStoryConfig& c, TomlTable& into) {
  TomlTable t;
  auto b = [&](const char* key, bool v) { t.set(key, TomlValue(v)); };
  (void)toml_table_set_u16(t, "film_seconds", c.film_seconds);
  b("express", c.express);
  b("film_auto", c.film_auto);
  (void)toml_table_set_u16(t, "road_tempo", c.road_tempo);
  b("whole_story", c.whole_story);
  b("dot_labels", c.dot_labels);
  b("captions", c.captions);
  b("progress_bar", c.progress_bar);
  b("watermark", c.watermark);
  b("caption_notes", c.caption_notes);
  b("key_stops", c.key_stops);
  b("read_along", c.read_along);
  (void)toml_table_set_u16(t, "reading_tempo", c.reading_tempo);
  b("opening_card", c.opening_card);
  t.set("end_card", word(choice_word(c.end_card)));
  t.set("title_card", word(choice_word(c.title_card)));
  b("riddle_call", c.riddle_call);
  t.set("riddle_hint", word(choice_word(c.riddle_hint)));
  t.set("riddle_mask", word(choice_word(c.riddle_mask)));
  b("hint_counter", c.hint_counter);
  b("odometer", c.odometer);
  t.set("title_line", TomlValue(c.title_line));
  t.set("end_line", TomlValue(c.end_line));
  b("follow", c.follow);
  t.set("follow_target", word(choice_word(c.follow_target)));
  (void)toml_table_set_u8(t, "generations", c.generations);
  b("full_spouse_route", c.full_spouse_route);
  b("full_descendant_routes", c.full_descendant_routes);
  (void)toml_table_set_u16(t, "fade_years", c.fade_years);
  (void)toml_table_set_u8(t, "legacy_seconds", c.legacy_seconds);
  b("legacy_off", c.legacy_off);
  b("legacy_card", c.legacy_card);
  b("afterlife", c.afterlife);
  (void)toml_table_set_u16(t, "text_scale", c.text_scale);
  t.set("caption_style", word(choice_word(c.caption_style)));
  into.set("life_story", TomlValue(std::move(t)));
  return {};
}

Result<std::string> serialize_app_config(const AppConfig& c) {
  TomlTable doc;
  auto opt_bool = [&](const char* key, const std::optional<bool>& v) {
    if (v) doc.set(key, TomlValue(*v));
  };
  auto opt_text = [&](const char* key, const std::optional<std::string>& v) {
    if (v) doc.set(key, TomlValue(*v));
  };
  auto opt_u64 = [&](const char* key, const std::optional<std::uint64_t>& v) -> Status {
    if (!v) return {};
    auto value = u64_value(*v);
    if (!value) return std::unexpected(value.error());
    doc.set(key, std::move(*value));
    return {};
  };

  TRY_SET(doc, "vaults", vaults_value(c.vaults));
  if (c.backup) TRY_SET(doc, "backup", backup_value(*c.backup));
  opt_text("language", c.language);
  if (c.panels) doc.set("panels", panels_value(*c.panels));
  if (c.theme) doc.set("theme", word(choice_word(*c.theme)));
  if (c.style) {
    TomlTable style;
    style.set("event_colors", TomlValue(string_map(c.style->event_colors)));
    doc.set("style", TomlValue(std::move(style)));
  }
  if (c.keybindings) doc.set("keybindings", TomlValue(string_map(*c.keybindings)));
  opt_bool("autocommit", c.autocommit);
  opt_text("snapshot_version", c.snapshot_version);
  if (c.graph_forces) doc.set("graph_forces", graph_forces_value(*c.graph_forces));
  opt_bool("tree_horizontal", c.tree_horizontal);
  opt_bool("tree_portraits", c.tree_portraits);
  doc.set("tree_marker", word(choice_word(c.tree_marker)));
  opt_bool("tree_occupation", c.tree_occupation);
  opt_bool("tree_birthplace", c.tree_birthplace);
  opt_bool("tree_show_all_spouses", c.tree_show_all_spouses);
  opt_bool("tree_dim_dead_ends", c.tree_dim_dead_ends);
  opt_bool("tree_show_relations", c.tree_show_relations);
  opt_bool("tree_relation_colors", c.tree_relation_colors);
  opt_bool("tree_relation_labels", c.tree_relation_labels);
  doc.set("name_display", word(choice_word(c.name_display)));
  opt_text("map_country", c.map_country);
  for (auto [key, v] : {std::pair<const char*, const std::optional<std::uint64_t>*>{"map_label_limit", &c.map_label_limit},
                        {"map_cluster_above", &c.map_cluster_above},
                        {"map_recent_labels_life", &c.map_recent_labels_life},
                        {"map_recent_labels", &c.map_recent_labels}}) {
    if (auto s = opt_u64(key, *v); !s) return std::unexpected(s.error());
  }
  opt_bool("map_show_ages", c.map_show_ages);
  doc.set("map_look", map_look_value(c.map_look));
  if (c.map_filters_tab) doc.set("map_filters_tab", word(choice_word(*c.map_filters_tab)));
  doc.set("place_data_prompted", TomlValue(c.place_data_prompted));
  doc.set("sound", sound_value(c.sound));
  (void)write_life_story_config(c.life_story, doc);
  doc.set("presence", presence_value(c.presence));
  opt_bool("anonymize_living_on_export", c.anonymize_living_on_export);
  opt_bool("update_check", c.update_check);
  if (auto s = opt_u64("update_checked_day", c.update_checked_day); !s) return std::unexpected(s.error());
  opt_text("update_latest", c.update_latest);
  if (!c.archives.empty()) doc.set("archives", archives_value(c.archives));
  if (c.site_tree_gens) doc.set("site_tree_gens", TomlValue(static_cast<std::int64_t>(*c.site_tree_gens)));
  if (!c.app.empty()) {
    TomlTable bag;
    for (const auto& [k, v] : c.app) bag.set(k, v);
    doc.set("app", TomlValue(std::move(bag)));
  }
  return write_toml_document(doc);
}

}  // namespace corvane
