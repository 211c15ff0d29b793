#pragma once
// The keys of config.toml: one table per settings record, naming each key,
// the member it is kept in and any rule beyond what the member's type says.
// The reader and the writer both walk these tables, so a new setting is one
// more line in its record's table.
//
// A table lists its fields in the record's declaration order, which is the
// order keys are written in and the order of a record given as an array.
// The type of a member chooses how it is read and written (see
// settings_reader.cpp and settings_writer.cpp); an optional is written only
// when set.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <tuple>
#include <type_traits>

#include "config/app_config.hpp"
#include "result.hpp"

namespace corvane::settings {

enum class Rule : std::uint8_t {
  Plain,
  Required,         // reading fails when the key is missing
  NeverWritten,     // an older field: read, then left out of the file
  OmitWhenEmpty,    // an empty list or map is left out of the file
  UnknownIsLast,    // a three-way choice: any word but the first two gives the third
  UnknownIsAbsent,  // an optional choice: anything but a known word reads as absent
  Lenient,          // a record that reads as its default when anything in it is malformed
};

template <class Record, class T, Rule R>
struct Field {
  using Type = T;
  static constexpr Rule rule = R;
  std::string_view key;
  T Record::*member;
};

template <Rule R = Rule::Plain, class Record, class T>
constexpr Field<Record, T, R> field(std::string_view key, T Record::*member) {
  return {key, member};
}

// The name read errors give a record, and its fields.
template <class Record>
struct SettingsRecord;

template <class T>
concept HasFields = requires { SettingsRecord<T>::fields; };

// Calls `visit(field, position)` on each field of the record in order and
// stops at the first failure, which it returns.
template <HasFields R, class Visit>
Status for_each_field(Visit&& visit) {
  Status status;
  std::size_t position = 0;
  std::apply([&](auto... field) { (void)((status = visit(field, position++)) && ...); },
             SettingsRecord<R>::fields);
  return status;
}

template <HasFields R>
constexpr std::size_t field_count = std::tuple_size_v<std::remove_cvref_t<decltype(SettingsRecord<R>::fields)>>;

// The names read errors give the choices.
constexpr std::string_view choice_type_name(ThemeChoice) { return "ThemeChoice"; }
constexpr std::string_view choice_type_name(TreeMarker) { return "TreeMarker"; }
constexpr std::string_view choice_type_name(NameDisplay) { return "NameDisplay"; }
constexpr std::string_view choice_type_name(PresenceMode) { return "PresenceMode"; }
constexpr std::string_view choice_type_name(EndCardMode) { return "EndCardMode"; }
constexpr std::string_view choice_type_name(TitleCardStyle) { return "TitleCardStyle"; }
constexpr std::string_view choice_type_name(RiddleHint) { return "RiddleHint"; }
constexpr std::string_view choice_type_name(RiddleMask) { return "RiddleMask"; }
constexpr std::string_view choice_type_name(FollowTarget) { return "FollowTarget"; }
constexpr std::string_view choice_type_name(CaptionStyle) { return "CaptionStyle"; }

// --- The tables ----------------------------------------------------------------------

template <>
struct SettingsRecord<VaultEntry> {
  static constexpr std::string_view name = "VaultEntry";
  static constexpr auto fields = std::tuple{
      field<Rule::Required>("id", &VaultEntry::id),
      field<Rule::Required>("name", &VaultEntry::name),
      field<Rule::Required>("path", &VaultEntry::path),
      field("managed", &VaultEntry::managed),
      field("last_backup_at", &VaultEntry::last_backup_at),
  };
};

template <>
struct SettingsRecord<BackupConfig> {
  static constexpr std::string_view name = "BackupConfig";
  static constexpr auto fields = std::tuple{
      field("dir", &BackupConfig::dir),
      field("every_days", &BackupConfig::every_days),
      field("keep_last", &BackupConfig::keep_last),
      field("nag_after_days", &BackupConfig::nag_after_days),
  };
};

template <>
struct SettingsRecord<PanelEntryConfig> {
  static constexpr std::string_view name = "PanelEntryConfig";
  static constexpr auto fields = std::tuple{
      field<Rule::Required>("kind", &PanelEntryConfig::kind),
      field<Rule::Required>("right", &PanelEntryConfig::right),
      field<Rule::Required>("visible", &PanelEntryConfig::visible),
      field<Rule::Required>("width", &PanelEntryConfig::width),
  };
};

template <>
struct SettingsRecord<PanelLayoutConfig> {
  static constexpr std::string_view name = "PanelLayoutConfig";
  static constexpr auto fields = std::tuple{
      field("panels", &PanelLayoutConfig::panels),
  };
};

template <>
struct SettingsRecord<StyleConfig> {
  static constexpr std::string_view name = "StyleConfig";
  static constexpr auto fields = std::tuple{
      field("event_colors", &StyleConfig::event_colors),
  };
};

template <>
struct SettingsRecord<GraphForcesConfig> {
  static constexpr std::string_view name = "GraphForcesConfig";
  static constexpr auto fields = std::tuple{
      field<Rule::Required>("center", &GraphForcesConfig::center),
      field<Rule::Required>("repel", &GraphForcesConfig::repel),
      field<Rule::Required>("link", &GraphForcesConfig::link),
      field<Rule::Required>("link_dist", &GraphForcesConfig::link_dist),
  };
};

template <>
struct SettingsRecord<MapLook> {
  static constexpr std::string_view name = "MapLook";
  static constexpr auto fields = std::tuple{
      field("waterlines", &MapLook::waterlines),
      field("lakes", &MapLook::lakes),
      field("graticule", &MapLook::graticule),
      field("paper", &MapLook::paper),
      field("names", &MapLook::names),
      field("relief", &MapLook::relief),
  };
};

template <>
struct SettingsRecord<SoundConfig> {
  static constexpr std::string_view name = "SoundConfig";
  static constexpr auto fields = std::tuple{
      field("volume", &SoundConfig::volume),
      field("events", &SoundConfig::events),
      field("cards", &SoundConfig::cards),
      field("lines", &SoundConfig::lines),
      field("music", &SoundConfig::music),
      field("side", &SoundConfig::side),
      field("files", &SoundConfig::files),
  };
};

template <>
struct SettingsRecord<LifeStoryConfig> {
  using C = LifeStoryConfig;
  static constexpr std::string_view name = "LifeStoryConfig";
  static constexpr auto fields = std::tuple{
      field("film_seconds", &C::film_seconds),
      field("express", &C::express),
      field("film_auto", &C::film_auto),
      field("road_tempo", &C::road_tempo),
      field("whole_story", &C::whole_story),
      field("dot_labels", &C::dot_labels),
      field("captions", &C::captions),
      field("progress_bar", &C::progress_bar),
      field("watermark", &C::watermark),
      field("caption_notes", &C::caption_notes),
      field("key_stops", &C::key_stops),
      field("read_along", &C::read_along),
      field("reading_tempo", &C::reading_tempo),
      field<Rule::NeverWritten>("cards", &C::cards),
      field("opening_card", &C::opening_card),
      field<Rule::UnknownIsLast>("end_card", &C::end_card),
      field<Rule::UnknownIsLast>("title_card", &C::title_card),
      field("riddle_call", &C::riddle_call),
      field<Rule::UnknownIsLast>("riddle_hint", &C::riddle_hint),
      field<Rule::UnknownIsLast>("riddle_mask", &C::riddle_mask),
      field("hint_counter", &C::hint_counter),
      field("odometer", &C::odometer),
      field("title_line", &C::title_line),
      field("end_line", &C::end_line),
      field("follow", &C::follow),
      field<Rule::UnknownIsLast>("follow_target", &C::follow_target),
      field<Rule::NeverWritten>("follow_clear", &C::follow_clear),
      field("generations", &C::generations),
      field("full_spouse_route", &C::full_spouse_route),
      field("full_descendant_routes", &C::full_descendant_routes),
      field("fade_years", &C::fade_years),
      field("legacy_seconds", &C::legacy_seconds),
      field("legacy_off", &C::legacy_off),
      field("legacy_card", &C::legacy_card),
      field("afterlife", &C::afterlife),
      field("text_scale", &C::text_scale),
      field<Rule::UnknownIsLast>("caption_style", &C::caption_style),
  };
};

template <>
struct SettingsRecord<Presence> {
  static constexpr std::string_view name = "Presence";
  static constexpr auto fields = std::tuple{
      field("span", &Presence::span),
      field("mode", &Presence::mode),
  };
};

template <>
struct SettingsRecord<ArchiveMarks> {
  static constexpr std::string_view name = "ArchiveMarks";
  static constexpr auto fields = std::tuple{
      field("founder", &ArchiveMarks::founder),
      field("last_person", &ArchiveMarks::last_person),
      field<Rule::OmitWhenEmpty>("dismissed", &ArchiveMarks::dismissed),
  };
};

template <>
struct SettingsRecord<AppConfig> {
  using C = AppConfig;
  static constexpr std::string_view name = "AppConfig";
  static constexpr auto fields = std::tuple{
      field<Rule::NeverWritten>("vault_path", &C::vault_path),
      field("vaults", &C::vaults),
      field("backup", &C::backup),
      field("language", &C::language),
      field("panels", &C::panels),
      field("theme", &C::theme),
      field("style", &C::style),
      field("keybindings", &C::keybindings),
      field("autocommit", &C::autocommit),
      field("snapshot_version", &C::snapshot_version),
      field("graph_forces", &C::graph_forces),
      field("tree_horizontal", &C::tree_horizontal),
      field("tree_portraits", &C::tree_portraits),
      field("tree_marker", &C::tree_marker),
      field("tree_occupation", &C::tree_occupation),
      field("tree_birthplace", &C::tree_birthplace),
      field("tree_show_all_spouses", &C::tree_show_all_spouses),
      field("tree_dim_dead_ends", &C::tree_dim_dead_ends),
      field("tree_show_relations", &C::tree_show_relations),
      field("tree_relation_colors", &C::tree_relation_colors),
      field("tree_relation_labels", &C::tree_relation_labels),
      field("name_display", &C::name_display),
      field("map_country", &C::map_country),
      field("map_label_limit", &C::map_label_limit),
      field("map_cluster_above", &C::map_cluster_above),
      field("map_recent_labels_life", &C::map_recent_labels_life),
      field("map_recent_labels", &C::map_recent_labels),
      field("map_show_ages", &C::map_show_ages),
      field("map_look", &C::map_look),
      field<Rule::UnknownIsAbsent>("map_filters_tab", &C::map_filters_tab),
      field("place_data_prompted", &C::place_data_prompted),
      field("sound", &C::sound),
      field("life_story", &C::life_story),
      field<Rule::Lenient>("presence", &C::presence),
      field("anonymize_living_on_export", &C::anonymize_living_on_export),
      field("update_check", &C::update_check),
      field("update_checked_day", &C::update_checked_day),
      field("update_latest", &C::update_latest),
      field<Rule::OmitWhenEmpty>("archives", &C::archives),
      field("site_tree_gens", &C::site_tree_gens),
      field<Rule::OmitWhenEmpty>("app", &C::app),
  };
};

// --- Kinds of member types -------------------------------------------------------------

template <class T, template <class...> class Of>
inline constexpr bool is_a = false;
template <template <class...> class Of, class... Args>
inline constexpr bool is_a<Of<Args...>, Of> = true;

}  // namespace corvane::settings
