#include "config/settings_reader.hpp"

#include <array>
#include <limits>
#include <span>

#include <fmt/format.h>

namespace corvane {

namespace fs = std::filesystem;

namespace {

// --- Errors -------------------------------------------------------------------------

std::string describe(const TomlValue& v) {
  switch (v.kind()) {
    case TomlValue::Kind::String: return "string " + toml_quote(v.as_string());
    case TomlValue::Kind::Integer: return fmt::format("integer `{}`", v.as_integer());
    case TomlValue::Kind::Float: return fmt::format("float `{}`", toml_float(v.as_float()));
    case TomlValue::Kind::Boolean: return fmt::format("boolean `{}`", v.as_bool());
    default: return std::string(toml_kind_name(v.kind()));
  }
}

std::string join(std::string_view path, std::string_view key) {
  return path.empty() ? std::string(key) : fmt::format("{}.{}", path, key);
}

std::string index_path(std::string_view path, std::size_t i) { return fmt::format("{}[{}]", path, i); }

std::unexpected<Error> type_error(const TomlValue& v, std::string_view expected, std::string_view path) {
  return fail(fmt::format("invalid type: {}, expected {} for key `{}`", describe(v), expected, path));
}

std::unexpected<Error> value_error(const TomlValue& v, std::string_view expected, std::string_view path) {
  return fail(fmt::format("invalid value: {}, expected {} for key `{}`", describe(v), expected, path));
}

std::unexpected<Error> missing_field(std::string_view field, std::string_view path) {
  return fail(fmt::format("missing field `{}` for key `{}`", field, path));
}

// --- Records ----------------------------------------------------------------------------

// The values of a record's fields, by name from a table or by position from
// an array; null where a field is not given.
using Fields = std::vector<const TomlValue*>;

Result<Fields> record_fields(const TomlValue& v, std::span<const std::string_view> names,
                             std::string_view struct_name, std::string_view path) {
  Fields out(names.size(), nullptr);
  if (v.is_table()) {
    for (const auto& [key, value] : v.as_table()) {
      for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i] == key) {
          out[i] = &value;
          break;
        }
      }
    }
    return out;
  }
  if (v.is_array()) {
    const auto& a = v.as_array();
    for (std::size_t i = 0; i < names.size() && i < a.size(); ++i) out[i] = &a[i];
    return out;
  }
  return type_error(v, fmt::format("struct {}", struct_name), path);
}

// --- Plain values ---------------------------------------------------------------------------

Result<bool> read_bool(const TomlValue& v, std::string_view path) {
  if (!v.is_bool()) return type_error(v, "a boolean", path);
  return v.as_bool();
}

Result<std::string> read_string(const TomlValue& v, std::string_view path) {
  if (!v.is_string()) return type_error(v, "a string", path);
  return v.as_string();
}

Result<fs::path> read_path(const TomlValue& v, std::string_view path) {
  if (!v.is_string()) return type_error(v, "a path string", path);
  return fs::path(v.as_string());
}

template <class Int>
Result<Int> read_int(const TomlValue& v, std::string_view expected, std::string_view path) {
  if (!v.is_integer()) return type_error(v, expected, path);
  std::int64_t i = v.as_integer();
  if constexpr (std::is_unsigned_v<Int>) {
    if (i < 0 || static_cast<std::uint64_t>(i) > std::numeric_limits<Int>::max()) return value_error(v, expected, path);
  } else {
    if (i < std::numeric_limits<Int>::min() || i > std::numeric_limits<Int>::max()) return value_error(v, expected, path);
  }
  return static_cast<Int>(i);
}

Result<float> read_f32(const TomlValue& v, std::string_view path) {
  if (v.is_integer()) return static_cast<float>(v.as_integer());
  if (v.is_float()) return static_cast<float>(v.as_float());
  return type_error(v, "f32", path);
}

Result<std::map<std::string, std::string>> read_string_map(const TomlValue& v, std::string_view path) {
  if (!v.is_table()) return type_error(v, "a map", path);
  std::map<std::string, std::string> out;
  for (const auto& [k, value] : v.as_table()) {
    auto s = read_string(value, join(path, k));
    if (!s) return std::unexpected(s.error());
    out.emplace(k, std::move(*s));
  }
  return out;
}

// A choice's word: a string, or a table with exactly one entry whose key is
// the word and whose value is empty (the TOML form of a bare choice).
std::optional<std::string> choice_word_of(const TomlValue& v) {
  if (v.is_string()) return v.as_string();
  if (v.is_table() && v.as_table().size() == 1) {
    const auto& [key, inner] = *v.as_table().begin();
    bool empty_value = (inner.is_table() && inner.as_table().empty()) || (inner.is_array() && inner.as_array().empty());
    if (empty_value) return key;
  }
  return std::nullopt;
}

template <class Choice>
Result<Choice> read_choice(const TomlValue& v, std::string_view type_name, std::string_view path) {
  auto word = choice_word_of(v);
  if (!word) return type_error(v, fmt::format("enum {}", type_name), path);
  auto c = choice_from_word<Choice>(*word);
  if (!c) return fail(fmt::format("unknown variant `{}` of enum {} for key `{}`", *word, type_name, path));
  return *c;
}

// The life-story choices: any word other than the first two gives the third.
template <class Choice>
Result<Choice> read_three_way_choice(const TomlValue& v, std::string_view type_name, std::string_view path) {
  std::optional<std::string> word;
  if (v.is_string()) word = v.as_string();
  else if (v.is_table() && v.as_table().size() == 1) word = v.as_table().begin()->first;
  if (!word) return type_error(v, fmt::format("enum {}", type_name), path);
  auto c = choice_from_word<Choice>(*word);
  if (c && static_cast<int>(*c) < 2) return *c;
  return static_cast<Choice>(2);
}

// Assigns `field` from an optional value through `reader`; absent leaves the default.
#define READ_INTO(field, value, reader_call)            \
  do {                                                  \
    if (value) {                                        \
      auto r_ = (reader_call);                          \
      if (!r_) return std::unexpected(r_.error());      \
      field = std::move(*r_);                           \
    }                                                   \
  } while (0)

// --- Sub-records -----------------------------------------------------------------------------

Result<VaultEntry> read_vault_entry(const TomlValue& v, const std::string& path) {
  static constexpr std::array<std::string_view, 5> names = {"id", "name", "path", "managed", "last_backup_at"};
  auto f = record_fields(v, names, "VaultEntry", path);
  if (!f) return std::unexpected(f.error());
  const Fields& x = *f;
  for (std::size_t i = 0; i < 3; ++i)
    if (!x[i]) return missing_field(names[i], path);
  VaultEntry e;
  READ_INTO(e.id, x[0], read_string(*x[0], join(path, "id")));
  READ_INTO(e.name, x[1], read_string(*x[1], join(path, "name")));
  READ_INTO(e.path, x[2], read_path(*x[2], join(path, "path")));
  READ_INTO(e.managed, x[3], read_bool(*x[3], join(path, "managed")));
  READ_INTO(e.last_backup_at, x[4], read_int<std::uint64_t>(*x[4], "u64", join(path, "last_backup_at")));
  return e;
}

Result<std::vector<VaultEntry>> read_vaults(const TomlValue& v, const std::string& path) {
  if (!v.is_array()) return type_error(v, "a sequence", path);
  std::vector<VaultEntry> out;
  const auto& a = v.as_array();
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto e = read_vault_entry(a[i], index_path(path, i));
    if (!e) return std::unexpected(e.error());
    out.push_back(std::move(*e));
  }
  return out;
}

Result<BackupConfig> read_backup(const TomlValue& v, const std::string& path) {
  static constexpr std::array<std::string_view, 4> names = {"dir", "every_days", "keep_last", "nag_after_days"};
  auto f = record_fields(v, names, "BackupConfig", path);
  if (!f) return std::unexpected(f.error());
  const Fields& x = *f;
  BackupConfig b;
  READ_INTO(b.dir, x[0], read_path(*x[0], join(path, "dir")));
  READ_INTO(b.every_days, x[1], read_int<std::uint32_t>(*x[1], "u32", join(path, "every_days")));
  READ_INTO(b.keep_last, x[2], read_int<std::uint32_t>(*x[2], "u32", join(path, "keep_last")));
  READ_INTO(b.nag_after_days, x[3], read_int<std::uint32_t>(*x[3], "u32", join(path, "nag_after_days")));
  return b;
}

Result<PanelEntryConfig> read_panel_entry(const TomlValue& v, const std::string& path) {
  static constexpr std::array<std::string_view, 4> names = {"kind", "right", "visible", "width"};
  auto f = record_fields(v, names, "PanelEntryConfig", path);
  if (!f) return std::unexpected(f.error());
  const Fields& x = *f;
  for (std::size_t i = 0; i < names.size(); ++i)
    if (!x[i]) return missing_field(names[i], path);
  PanelEntryConfig p;
  READ_INTO(p.kind, x[0], read_string(*x[0], join(path, "kind")));
  READ_INTO(p.right, x[1], read_bool(*x[1], join(path, "right")));
  READ_INTO(p.visible, x[2], read_bool(*x[2], join(path, "visible")));
  READ_INTO(p.width, x[3], read_f32(*x[3], join(path, "width")));
  return p;
}

Result<PanelLayoutConfig> read_panels(const TomlValue& v, const std::string& path) {
  static constexpr std::array<std::string_view, 1> names = {"panels"};
  auto f = record_fields(v, names, "PanelLayoutConfig", path);
  if (!f) return std::unexpected(f.error());
  PanelLayoutConfig out;
  if (const TomlValue* list = (*f)[0]) {
    std::string list_path = join(path, "panels");
    if (!list->is_array()) return type_error(*list, "a sequence", list_path);
    const auto& a = list->as_array();
    for (std::size_t i = 0; i < a.size(); ++i) {
      auto e = read_panel_entry(a[i], index_path(list_path, i));
      if (!e) return std::unexpected(e.error());
      out.panels.push_back(std::move(*e));
    }
  }
  return out;
}

Result<StyleConfig> read_style(const TomlValue& v, const std::string& path) {
  static constexpr std::array<std::string_view, 1> names = {"event_colors"};
  auto f = record_fields(v, names, "StyleConfig", path);
  if (!f) return std::unexpected(f.error());
  StyleConfig s;
  READ_INTO(s.event_colors, (*f)[0], read_string_map(*(*f)[0], join(path, "event_colors")));
  return s;
}

Result<GraphForcesConfig> read_graph_forces(const TomlValue& v, const std::string& path) {
  static constexpr std::array<std::string_view, 4> names = {"center", "repel", "link", "link_dist"};
  auto f = record_fields(v, names, "GraphForcesConfig", path);
  if (!f) return std::unexpected(f.error());
  const Fields& x = *f;
  for (std::size_t i = 0; i < names.size(); ++i)
    if (!x[i]) return missing_field(names[i], path);
  GraphForcesConfig g;
  READ_INTO(g.center, x[0], read_f32(*x[0], join(path, "center")));
  READ_INTO(g.repel, x[1], read_f32(*x[1], join(path, "repel")));
  READ_INTO(g.link, x[2], read_f32(*x[2], join(path, "link")));
  READ_INTO(g.link_dist, x[3], read_f32(*x[3], join(path, "link_dist")));
  return g;
}

Result<MapLook> read_map_look(const TomlValue& v, const std::string& path) {
  static constexpr std::array<std::string_view, 6> names = {"waterlines", "lakes", "graticule",
                                                             "paper",      "names", "relief"};
  auto f = record_fields(v, names, "MapLook", path);
  if (!f) return std::unexpected(f.error());
  const Fields& x = *f;
  MapLook m;
  bool* fields[] = {&m.waterlines, &m.lakes, &m.graticule, &m.paper, &m.names, &m.relief};
  for (std::size_t i = 0; i < names.size(); ++i) READ_INTO(*fields[i], x[i], read_bool(*x[i], join(path, names[i])));
  return m;
}

Result<SoundConfig> read_sound(const TomlValue& v, const std::string& path) {
  static constexpr std::array<std::string_view, 7> names = {"volume", "events", "cards", "lines",
                                                             "music",  "side",   "files"};
  auto f = record_fields(v, names, "SoundConfig", path);
  if (!f) return std::unexpected(f.error());
  const Fields& x = *f;
  SoundConfig s;
  READ_INTO(s.volume, x[0], read_f32(*x[0], join(path, "volume")));
  bool* switches[] = {&s.events, &s.cards, &s.lines, &s.music, &s.side};
  for (std::size_t i = 0; i < 5; ++i) READ_INTO(*switches[i], x[i + 1], read_bool(*x[i + 1], join(path, names[i + 1])));
  READ_INTO(s.files, x[6], read_string_map(*x[6], join(path, "files")));
  return s;
}

Result<std::pair<std::string, std::string>> read_pair(const TomlValue& v, const std::string& path) {
  if (!v.is_array()) return type_error(v, "a tuple of two strings", path);
  const auto& a = v.as_array();
  if (a.size() < 2) return fail(fmt::format("invalid length {}, expected a tuple of size 2 for key `{}`", a.size(), path));
  auto first = read_string(a[0], index_path(path, 0));
  if (!first) return std::unexpected(first.error());
  auto second = read_string(a[1], index_path(path, 1));
  if (!second) return std::unexpected(second.error());
  return std::pair{std::move(*first), std::move(*second)};
}

Result<ArchiveMarks> read_archive_marks(const TomlValue& v, const std::string& path) {
  static constexpr std::array<std::string_view, 3> names = {"founder", "last_person", "dismissed"};
  auto f = record_fields(v, names, "ArchiveMarks", path);
  if (!f) return std::unexpected(f.error());
  const Fields& x = *f;
  ArchiveMarks m;
  READ_INTO(m.founder, x[0], read_string(*x[0], join(path, "founder")));
  READ_INTO(m.last_person, x[1], read_string(*x[1], join(path, "last_person")));
  if (x[2]) {
    std::string list_path = join(path, "dismissed");
    if (!x[2]->is_array()) return type_error(*x[2], "a sequence", list_path);
    const auto& a = x[2]->as_array();
    for (std::size_t i = 0; i < a.size(); ++i) {
      auto p = read_pair(a[i], index_path(list_path, i));
      if (!p) return std::unexpected(p.error());
      m.dismissed.push_back(std::move(*p));
    }
  }
  return m;
}

Result<std::map<std::string, ArchiveMarks>> read_archives(const TomlValue& v, const std::string& path) {
  if (!v.is_table()) return type_error(v, "a map", path);
  std::map<std::string, ArchiveMarks> out;
  for (const auto& [key, value] : v.as_table()) {
    auto m = read_archive_marks(value, join(path, toml_key(key)));
    if (!m) return std::unexpected(m.error());
    out.emplace(key, std::move(*m));
  }
  return out;
}

Result<std::map<std::string, TomlValue>> read_app_bag(const TomlValue& v, const std::string& path) {
  if (!v.is_table()) return type_error(v, "a map", path);
  std::map<std::string, TomlValue> out;
  for (const auto& [key, value] : v.as_table()) out.emplace(key, value);
  return out;
}

constexpr std::array<std::string_view, 41> kAppConfigFields = {
    "vault_path",         "vaults",
    "backup",             "language",
    "panels",             "theme",
    "style",              "keybindings",
    "autocommit",         "snapshot_version",
    "graph_forces",       "tree_horizontal",
    "tree_portraits",     "tree_marker",
    "tree_occupation",    "tree_birthplace",
    "tree_show_all_spouses", "tree_dim_dead_ends",
    "tree_show_relations", "tree_relation_colors",
    "tree_relation_labels", "name_display",
    "map_country",        "map_label_limit",
    "map_cluster_above",  "map_recent_labels_life",
    "map_recent_labels",  "map_show_ages",
    "map_look",           "map_filters_tab",
    "place_data_prompted", "sound",
    "life_story",         "presence",
    "anonymize_living_on_export", "update_check",
    "update_checked_day", "update_latest",
    "archives",           "site_tree_gens",
    "app"};

constexpr std::array<std::string_view, 37> kLifeStoryFields = {
    "film_seconds",  "express",       "film_auto",   "road_tempo",       "whole_story",
    "dot_labels",    "captions",      "progress_bar", "watermark",       "caption_notes",
    "key_stops",     "read_along",    "reading_tempo", "cards",          "opening_card",
    "end_card",      "title_card",    "riddle_call", "riddle_hint",      "riddle_mask",
    "hint_counter",  "odometer",      "title_line",  "end_line",         "follow",
    "follow_target", "follow_clear",  "generations", "full_spouse_route", "full_descendant_routes",
    "fade_years",    "legacy_seconds", "legacy_off", "legacy_card",      "afterlife",
    "text_scale",    "caption_style"};

}  // namespace

Presence deserialize_presence(const TomlValue& v) {
  Presence out;
  const TomlValue* span = nullptr;
  const TomlValue* mode = nullptr;
  if (v.is_table()) {
    span = v.as_table().find("span");
    mode = v.as_table().find("mode");
  } else if (v.is_array()) {
    const auto& a = v.as_array();
    if (a.size() > 2) return Presence{};
    if (!a.empty()) span = &a[0];
    if (a.size() > 1) mode = &a[1];
  } else {
    return Presence{};
  }
  if (span) {
    auto s = read_int<std::int32_t>(*span, "i32", "presence.span");
    if (!s) return Presence{};
    out.span = *s;
  }
  if (mode) {
    auto m = read_choice<PresenceMode>(*mode, "PresenceMode", "presence.mode");
    if (!m) return Presence{};
    out.mode = *m;
  }
  return out;
}

Result<LifeStoryConfig> read_life_story_config(const TomlValue& v) {
  const std::string path = "life_story";
  auto f = record_fields(v, kLifeStoryFields, "LifeStoryConfig", path);
  if (!f) return std::unexpected(f.error());
  const Fields& x = *f;
  LifeStoryConfig c;
  auto p = [&](std::size_t i) { return join(path, kLifeStoryFields[i]); };
  READ_INTO(c.film_seconds, x[0], read_int<std::uint16_t>(*x[0], "u16", p(0)));
  READ_INTO(c.express, x[1], read_bool(*x[1], p(1)));
  READ_INTO(c.film_auto, x[2], read_bool(*x[2], p(2)));
  READ_INTO(c.road_tempo, x[3], read_int<std::uint16_t>(*x[3], "u16", p(3)));
  READ_INTO(c.whole_story, x[4], read_bool(*x[4], p(4)));
  READ_INTO(c.dot_labels, x[5], read_bool(*x[5], p(5)));
  READ_INTO(c.captions, x[6], read_bool(*x[6], p(6)));
  READ_INTO(c.progress_bar, x[7], read_bool(*x[7], p(7)));
  READ_INTO(c.watermark, x[8], read_bool(*x[8], p(8)));
  READ_INTO(c.caption_notes, x[9], read_bool(*x[9], p(9)));
  READ_INTO(c.key_stops, x[10], read_bool(*x[10], p(10)));
  READ_INTO(c.read_along, x[11], read_bool(*x[11], p(11)));
  READ_INTO(c.reading_tempo, x[12], read_int<std::uint16_t>(*x[12], "u16", p(12)));
  READ_INTO(c.cards, x[13], read_bool(*x[13], p(13)));
  READ_INTO(c.opening_card, x[14], read_bool(*x[14], p(14)));
  READ_INTO(c.end_card, x[15], read_three_way_choice<EndCardMode>(*x[15], "EndCardMode", p(15)));
  READ_INTO(c.title_card, x[16], read_three_way_choice<TitleCardStyle>(*x[16], "TitleCardStyle", p(16)));
  READ_INTO(c.riddle_call, x[17], read_bool(*x[17], p(17)));
  READ_INTO(c.riddle_hint, x[18], read_three_way_choice<RiddleHint>(*x[18], "RiddleHint", p(18)));
  READ_INTO(c.riddle_mask, x[19], read_three_way_choice<RiddleMask>(*x[19], "RiddleMask", p(19)));
  READ_INTO(c.hint_counter, x[20], read_bool(*x[20], p(20)));
  READ_INTO(c.odometer, x[21], read_bool(*x[21], p(21)));
  READ_INTO(c.title_line, x[22], read_string(*x[22], p(22)));
  READ_INTO(c.end_line, x[23], read_string(*x[23], p(23)));
  READ_INTO(c.follow, x[24], read_bool(*x[24], p(24)));
  READ_INTO(c.follow_target, x[25], read_three_way_choice<FollowTarget>(*x[25], "FollowTarget", p(25)));
  READ_INTO(c.follow_clear, x[26], read_bool(*x[26], p(26)));
  READ_INTO(c.generations, x[27], read_int<std::uint8_t>(*x[27], "u8", p(27)));
  READ_INTO(c.full_spouse_route, x[28], read_bool(*x[28], p(28)));
  READ_INTO(c.full_descendant_routes, x[29], read_bool(*x[29], p(29)));
  READ_INTO(c.fade_years, x[30], read_int<std::uint16_t>(*x[30], "u16", p(30)));
  READ_INTO(c.legacy_seconds, x[31], read_int<std::uint8_t>(*x[31], "u8", p(31)));
  READ_INTO(c.legacy_off, x[32], read_bool(*x[32], p(32)));
  READ_INTO(c.legacy_card, x[33], read_bool(*x[33], p(33)));
  READ_INTO(c.afterlife, x[34], read_bool(*x[34], p(34)));
  READ_INTO(c.text_scale, x[35], read_int<std::uint16_t>(*x[35], "u16", p(35)));
  READ_INTO(c.caption_style, x[36], read_three_way_choice<CaptionStyle>(*x[36], "CaptionStyle", p(36)));
  return c;
}

Result<AppConfig> read_app_config(const TomlValue& v) {
  auto f = record_fields(v, kAppConfigFields, "AppConfig", "");
  if (!f) return std::unexpected(f.error());
  const Fields& x = *f;
  AppConfig c;
  auto p = [](std::size_t i) { return std::string(kAppConfigFields[i]); };
  auto opt_bool = [&](std::optional<bool>& field, std::size_t i) -> Status {
    if (x[i]) {
      auto r = read_bool(*x[i], p(i));
      if (!r) return std::unexpected(r.error());
      field = *r;
    }
    return {};
  };
  READ_INTO(c.vault_path, x[0], read_path(*x[0], p(0)));
  READ_INTO(c.vaults, x[1], read_vaults(*x[1], p(1)));
  READ_INTO(c.backup, x[2], read_backup(*x[2], p(2)));
  READ_INTO(c.language, x[3], read_string(*x[3], p(3)));
  READ_INTO(c.panels, x[4], read_panels(*x[4], p(4)));
  READ_INTO(c.theme, x[5], read_choice<ThemeChoice>(*x[5], "ThemeChoice", p(5)));
  READ_INTO(c.style, x[6], read_style(*x[6], p(6)));
  READ_INTO(c.keybindings, x[7], read_string_map(*x[7], p(7)));
  if (auto s = opt_bool(c.autocommit, 8); !s) return std::unexpected(s.error());
  READ_INTO(c.snapshot_version, x[9], read_string(*x[9], p(9)));
  READ_INTO(c.graph_forces, x[10], read_graph_forces(*x[10], p(10)));
  if (auto s = opt_bool(c.tree_horizontal, 11); !s) return std::unexpected(s.error());
  if (auto s = opt_bool(c.tree_portraits, 12); !s) return std::unexpected(s.error());
  READ_INTO(c.tree_marker, x[13], read_choice<TreeMarker>(*x[13], "TreeMarker", p(13)));
  std::optional<bool>* tree_switches[] = {&c.tree_occupation,     &c.tree_birthplace,      &c.tree_show_all_spouses,
                                          &c.tree_dim_dead_ends,  &c.tree_show_relations,  &c.tree_relation_colors,
                                          &c.tree_relation_labels};
  for (std::size_t i = 0; i < 7; ++i)
    if (auto s = opt_bool(*tree_switches[i], 14 + i); !s) return std::unexpected(s.error());
  READ_INTO(c.name_display, x[21], read_choice<NameDisplay>(*x[21], "NameDisplay", p(21)));
  READ_INTO(c.map_country, x[22], read_string(*x[22], p(22)));
  READ_INTO(c.map_label_limit, x[23], read_int<std::uint64_t>(*x[23], "u64", p(23)));
  READ_INTO(c.map_cluster_above, x[24], read_int<std::uint64_t>(*x[24], "u64", p(24)));
  READ_INTO(c.map_recent_labels_life, x[25], read_int<std::uint64_t>(*x[25], "u64", p(25)));
  READ_INTO(c.map_recent_labels, x[26], read_int<std::uint64_t>(*x[26], "u64", p(26)));
  if (auto s = opt_bool(c.map_show_ages, 27); !s) return std::unexpected(s.error());
  READ_INTO(c.map_look, x[28], read_map_look(*x[28], p(28)));
  if (x[29]) {
    // An unknown tab is no error: the key reads as absent.
    auto word = choice_word_of(*x[29]);
    if (word) c.map_filters_tab = choice_from_word<FiltersTab>(*word);
  }
  READ_INTO(c.place_data_prompted, x[30], read_bool(*x[30], p(30)));
  READ_INTO(c.sound, x[31], read_sound(*x[31], p(31)));
  READ_INTO(c.life_story, x[32], read_life_story_config(*x[32]));
  if (x[33]) c.presence = deserialize_presence(*x[33]);
  if (auto s = opt_bool(c.anonymize_living_on_export, 34); !s) return std::unexpected(s.error());
  if (auto s = opt_bool(c.update_check, 35); !s) return std::unexpected(s.error());
  READ_INTO(c.update_checked_day, x[36], read_int<std::uint64_t>(*x[36], "u64", p(36)));
  READ_INTO(c.update_latest, x[37], read_string(*x[37], p(37)));
  READ_INTO(c.archives, x[38], read_archives(*x[38], p(38)));
  READ_INTO(c.site_tree_gens, x[39], read_int<std::uint32_t>(*x[39], "u32", p(39)));
  READ_INTO(c.app, x[40], read_app_bag(*x[40], p(40)));
  return c;
}

Result<AppConfig> deserialize_app_config(std::string_view text) {
  auto doc = parse_toml_document(text);
  if (!doc) return std::unexpected(doc.error());
  return read_app_config(TomlValue(std::move(*doc)));
}

}  // namespace corvane
