#pragma once
// The settings record behind config.toml and its sub-records.
//
// Optional settings stay absent until something sets them; the code that
// uses one decides what its absence means (see the effective_* helpers).
// Reading is in settings_reader.hpp, writing in settings_writer.hpp, the
// file itself (location, load, save, the settings lock) in settings_file.hpp.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "config/name_display.hpp"
#include "toml_writer.hpp"

namespace corvane {

// --- Choices, each stored as its word ---------------------------------------

enum class ThemeChoice : std::uint8_t { Light, Dark, System };
enum class TreeMarker : std::uint8_t { None, Sources, Brick, Descendants };
enum class FiltersTab : std::uint8_t { Story, Cinema, Words, Basemap, Layers };
enum class PresenceMode : std::uint8_t { All, BirthRequired, DeathRequired, BothRequired };

enum class EndCardMode : std::uint8_t { AfterTheDrawing, Off, AtTheEnd };
enum class TitleCardStyle : std::uint8_t { Named, Riddle, Portrait };
enum class RiddleHint : std::uint8_t { EventOnly, Note, EventAndPlace };
enum class RiddleMask : std::uint8_t { Shadow, Silhouette, Question };
enum class FollowTarget : std::uint8_t { Clear, Whole, Centre };
enum class CaptionStyle : std::uint8_t { Bold, Band, Classic };

std::string_view choice_word(ThemeChoice c);     // "light", "dark", "system"
std::string_view choice_word(TreeMarker c);      // "none", "sources", "brick_wall", "descendants"
std::string_view choice_word(NameDisplay c);     // "surname", "maiden"
std::string_view choice_word(FiltersTab c);      // "story", "cinema", "words", "basemap", "layers"
std::string_view choice_word(PresenceMode c);    // "All", "BirthRequired", "DeathRequired", "BothRequired"
std::string_view choice_word(EndCardMode c);     // "after_the_drawing", "off", "at_the_end"
std::string_view choice_word(TitleCardStyle c);  // "named", "riddle", "portrait"
std::string_view choice_word(RiddleHint c);      // "event_only", "note", "event_and_place"
std::string_view choice_word(RiddleMask c);      // "shadow", "silhouette", "question"
std::string_view choice_word(FollowTarget c);    // "clear", "whole", "centre"
std::string_view choice_word(CaptionStyle c);    // "bold", "band", "classic"

// The choice named by `word`, matched exactly (case-sensitive).
template <class Choice>
std::optional<Choice> choice_from_word(std::string_view word);

// --- Vault list and backups ----------------------------------------------------

struct VaultEntry {
  std::string id;                               // folder-safe slug, unique in the list
  std::string name;                             // display name
  std::filesystem::path path;                   // the vault folder
  bool managed = false;                         // made or registered by the program
  std::optional<std::uint64_t> last_backup_at;  // Unix seconds of the last complete copy
  bool operator==(const VaultEntry&) const = default;
};

struct BackupConfig {
  std::optional<std::filesystem::path> dir;
  std::optional<std::uint32_t> every_days;      // effective 1
  std::optional<std::uint32_t> keep_last;       // effective 10
  std::optional<std::uint32_t> nag_after_days;  // effective 14
  bool operator==(const BackupConfig&) const = default;
};

// --- Side panels ---------------------------------------------------------------

struct PanelEntryConfig {
  std::string kind;  // panel kind word
  bool right = false;
  bool visible = false;
  float width = 0.0f;
  bool operator==(const PanelEntryConfig&) const;  // width by bits
};

struct PanelLayoutConfig {
  std::vector<PanelEntryConfig> panels;
  bool operator==(const PanelLayoutConfig&) const = default;
};

// --- Style, forces, map look, sound --------------------------------------------------

struct StyleConfig {
  // Colour-group word -> "#rrggbb". Kept as written, never checked on reading.
  std::map<std::string, std::string> event_colors;
  bool operator==(const StyleConfig&) const = default;
};

struct GraphForcesConfig {
  float center = 0.02f;
  float repel = 320.0f;
  float link = 0.06f;
  float link_dist = 60.0f;
  bool operator==(const GraphForcesConfig&) const;  // by bits
};

struct MapLook {
  bool waterlines = true;
  bool lakes = true;
  bool graticule = true;
  bool paper = true;
  bool names = true;
  bool relief = true;
  bool operator==(const MapLook&) const = default;
};

struct SoundConfig {
  float volume = 0.7f;  // kept as read; see effective_sound_volume
  bool events = true;
  bool cards = true;
  bool lines = true;
  bool music = true;
  bool side = false;
  std::map<std::string, std::string> files;  // slot name -> file name in the sounds folder
  bool operator==(const SoundConfig&) const;  // volume by bits
};

// --- Life-story playback -----------------------------------------------------------

struct LifeStoryConfig {
  std::uint16_t film_seconds = 0;
  bool express = false;
  bool film_auto = false;
  std::uint16_t road_tempo = 100;
  bool whole_story = false;
  bool dot_labels = true;
  bool captions = true;
  bool progress_bar = true;
  bool watermark = true;
  bool caption_notes = false;
  bool key_stops = true;
  bool read_along = false;
  std::uint16_t reading_tempo = 100;
  std::optional<bool> cards;  // older switch: read, never written
  bool opening_card = true;
  EndCardMode end_card = EndCardMode::AtTheEnd;
  TitleCardStyle title_card = TitleCardStyle::Portrait;
  bool riddle_call = true;
  RiddleHint riddle_hint = RiddleHint::EventAndPlace;
  RiddleMask riddle_mask = RiddleMask::Question;
  bool hint_counter = true;
  bool odometer = false;
  std::string title_line;
  std::string end_line;
  bool follow = true;
  FollowTarget follow_target = FollowTarget::Centre;
  std::optional<bool> follow_clear;  // older switch: read, never written
  std::uint8_t generations = 3;
  bool full_spouse_route = false;
  bool full_descendant_routes = false;
  std::uint16_t fade_years = 15;
  std::uint8_t legacy_seconds = 0;
  bool legacy_off = false;
  bool legacy_card = true;
  bool afterlife = false;
  std::uint16_t text_scale = 100;
  CaptionStyle caption_style = CaptionStyle::Classic;
  bool operator==(const LifeStoryConfig&) const = default;
};

// --- Presence and per-vault marks ------------------------------------------------------

struct Presence {
  std::int32_t span = 60;  // years, kept as read (no range check)
  PresenceMode mode = PresenceMode::All;
  bool operator==(const Presence&) const = default;
};

struct ArchiveMarks {
  std::optional<std::string> founder;
  std::optional<std::string> last_person;
  std::vector<std::pair<std::string, std::string>> dismissed;  // in the order added
  bool empty() const { return !founder && !last_person && dismissed.empty(); }
  bool operator==(const ArchiveMarks&) const = default;
};

// The key of a vault's marks: its folder path as UTF-8 text, bytes that are
// not valid UTF-8 replaced by U+FFFD; nothing else is normalised.
std::string vault_key(const std::filesystem::path& vault);

// --- The record ------------------------------------------------------------------------

struct AppConfig {
  std::optional<std::filesystem::path> vault_path;  // older single vault: read, never written
  std::vector<VaultEntry> vaults;                   // most recently used first
  std::optional<BackupConfig> backup;
  std::optional<std::string> language;
  std::optional<PanelLayoutConfig> panels;
  std::optional<ThemeChoice> theme;
  std::optional<StyleConfig> style;
  std::optional<std::map<std::string, std::string>> keybindings;
  std::optional<bool> autocommit;
  std::optional<std::string> snapshot_version;
  std::optional<GraphForcesConfig> graph_forces;
  std::optional<bool> tree_horizontal;
  std::optional<bool> tree_portraits;
  TreeMarker tree_marker = TreeMarker::None;
  std::optional<bool> tree_occupation;
  std::optional<bool> tree_birthplace;
  std::optional<bool> tree_show_all_spouses;
  std::optional<bool> tree_dim_dead_ends;
  std::optional<bool> tree_show_relations;
  std::optional<bool> tree_relation_colors;
  std::optional<bool> tree_relation_labels;
  NameDisplay name_display = NameDisplay::Surname;
  std::optional<std::string> map_country;
  std::optional<std::uint64_t> map_label_limit;
  std::optional<std::uint64_t> map_cluster_above;
  std::optional<std::uint64_t> map_recent_labels_life;
  std::optional<std::uint64_t> map_recent_labels;
  std::optional<bool> map_show_ages;
  MapLook map_look;
  std::optional<FiltersTab> map_filters_tab;
  bool place_data_prompted = false;
  SoundConfig sound;
  LifeStoryConfig life_story;
  Presence presence;
  std::optional<bool> anonymize_living_on_export;
  std::optional<bool> update_check;
  std::optional<std::uint64_t> update_checked_day;
  std::optional<std::string> update_latest;
  std::map<std::string, ArchiveMarks> archives;  // vault key -> marks
  std::optional<std::uint32_t> site_tree_gens;
  std::map<std::string, TomlValue> app;  // further settings, any TOML value

  bool operator==(const AppConfig&) const = default;

  // The vault's marks for changing; an empty entry is inserted when missing.
  ArchiveMarks& vault_people_settings_mut(const std::filesystem::path& vault);
  // Appends (first, second) to the vault's dismissed pairs unless that same
  // ordered pair is there already. The ids are not reordered.
  void add_dismissed_pair(const std::filesystem::path& vault, std::string_view first,
                          std::string_view second);
};

// A copy of the vault's marks, or an empty record. Never changes the map.
ArchiveMarks vault_people_settings(const std::map<std::string, ArchiveMarks>& archives,
                                   const std::filesystem::path& vault);

// The stored founder, only while `has_person` says the loaded family holds
// a person with exactly that identifier.
std::optional<std::string> vault_founder_person(
    const std::map<std::string, ArchiveMarks>& archives, const std::filesystem::path& vault,
    const std::function<bool(std::string_view)>& has_person);

// --- Effective values of absent or out-of-range settings ----------------------------
//
// Tree switches absent: autocommit, tree_portraits, tree_dim_dead_ends and
// the three relation switches count as on; tree_horizontal, tree_occupation,
// tree_birthplace and tree_show_all_spouses as off.

// The interface language: the stored code as it is, else the system
// language's first two letters when they are en, pl, de, fr or es, else en.
std::string effective_language(const AppConfig& config, std::string_view system_language);
// 100 when absent, else limited to 10..2000.
std::uint64_t effective_map_label_limit(const AppConfig& config);
// 1000 when absent, else limited to 100..50000.
std::uint64_t effective_map_cluster_above(const AppConfig& config);
// 10 when absent, else at most 500.
std::uint64_t effective_map_recent_labels_life(const AppConfig& config);
// Off (none) when absent or 0, else the count, at most 500.
std::optional<std::uint64_t> effective_map_recent_labels(const AppConfig& config);
// Exports and reports hide living persons unless the setting is false.
bool effective_anonymize_living_on_export(const AppConfig& config);
// Today's UTC date as days since 1970-01-01 (0 for a clock before 1970).
std::uint64_t utc_day_number_today();
// The update check runs when update_check is not false and the last check
// was on another day.
bool update_check_due(const AppConfig& config, std::uint64_t today);

}  // namespace corvane
