#include "gui/surface.hpp"

#include <cstdlib>
#include <system_error>
#include <utility>

#include <fmt/format.h>

#include "config/life_story.hpp"
#include "config/settings_file.hpp"
#include "config/sound.hpp"
#include "config/style.hpp"
#include "gui/app/messages/window.hpp"
#include "gui/app/ui_msg.hpp"
#include "gui/handlers/update_check.hpp"
#include "gui/shortcuts/shortcuts.hpp"
#include "gui/startup.hpp"
#include "gui/vault_ops/apply_loaded.hpp"
#include "gui/state/launch_slots.hpp"
#include "gui/views/tree/model.hpp"
#include "gui/window_size.hpp"
#include "i18n/date_words.hpp"
#include "i18n/locale.hpp"
#include "i18n/relation_kinds.hpp"
#include "logging.hpp"
#include "model/labels.hpp"
#include "platform/file_ops.hpp"
#include "text.hpp"

namespace fs = std::filesystem;

namespace corvane::ui {

namespace {


std::string decimal(std::uint64_t value) { return fmt::format("{}", value); }

// The launch's language: the stored one as it is (an empty text too), else
// the system's when it is one of the five built in, else English.
std::string launch_language(const AppConfig& config) {
  return effective_language(config, config.language ? std::string() : preferred_ui_language());
}

// Copies the settings the state keeps (the "launch" column of the record).
void apply_settings(App& app, const AppConfig& config) {
  app.map_label_limit = effective_map_label_limit(config);
  app.map_label_limit_input = decimal(app.map_label_limit);
  app.map_cluster_above = effective_map_cluster_above(config);
  app.map_cluster_above_input = decimal(app.map_cluster_above);
  app.map_recent_labels_life = effective_map_recent_labels_life(config);
  app.map_recent_labels_life_on = config.map_recent_labels_life.value_or(1) != 0;
  app.map_recent_labels_life_input =
      config.map_recent_labels_life == std::optional<std::uint64_t>(0) ? std::string()
                                                                       : decimal(app.map_recent_labels_life);
  const auto recent = effective_map_recent_labels(config);
  app.map_recent_labels = recent.value_or(0);
  app.map_recent_labels_on = recent.has_value();
  app.map_recent_labels_input = recent ? decimal(*recent) : std::string();
  app.graph_forces = config.graph_forces.value_or(GraphForcesConfig{});
  app.life_story = sanitize_life_story_config(config.life_story);
  app.sound = config.sound;
  app.sound.volume = effective_sound_volume(config.sound.volume);
  app.autocommit = config.autocommit.value_or(true);
  auto feasts = config.app.find("show_church_feasts");
  app.show_church_feasts = feasts != config.app.end() && feasts->second.is_bool() ? feasts->second.as_bool() : true;
  // The tree's switches with their defaults, as the tree's own exports read them.
  const TreeOptions tree = tree_options_from_config(config);
  app.tree_horizontal = tree.horizontal;
  app.tree_portraits = tree.portraits;
  app.tree_occupation = tree.occupation;
  app.tree_birthplace = tree.birthplace;
  app.tree_show_all_spouses = tree.show_all_spouses;
  app.tree_dim_dead_ends = tree.dim_dead_ends;
  app.tree_show_relations = tree.show_relations;
  app.tree_relation_colors = tree.relation_colors;
  app.tree_relation_labels = tree.relation_labels;
  app.tree_marker = tree.marker;
  app.map_filters_tab = config.map_filters_tab;
  app.theme_choice = config.theme;
}

std::optional<fs::path> first_existing_vault(const AppConfig& config) {
  if (config.vaults.empty()) return std::nullopt;
  const fs::path& folder = config.vaults.front().path;
  std::error_code ec;
  if (!fs::exists(folder, ec) || ec) return std::nullopt;
  return folder;
}

}  // namespace

std::string preferred_ui_language() {
  if (const char* list = std::getenv("LANGUAGE"); list && *list) {
    std::string_view all = list;
    std::string_view first = all.substr(0, all.find(':'));
    if (!first.empty()) return std::string(first);
  }
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (!value || !*value) continue;
    std::string_view v = value;
    // "C" and "POSIX" name no language.
    if (v == "C" || v == "POSIX" || v.starts_with("C.")) return {};
    return std::string(v);
  }
  return {};
}

std::optional<std::string> take_crash_report(const fs::path& logs_folder) {
  std::error_code ec;
  if (!fs::is_directory(logs_folder, ec)) return std::nullopt;
  const auto records = find_crash_records(logs_folder);  // sorted: the newest last
  if (records.empty()) return std::nullopt;
  auto bytes = platform::read_file_bytes(records.back());
  if (!bytes || !text::is_valid_utf8(*bytes)) return std::nullopt;
  for (const fs::path& record : records) {
    fs::path seen = record;
    seen += ".seen";
    fs::rename(record, seen, ec);  // a failure leaves it for the next start
  }
  return std::move(*bytes);
}

FirstState build_first_state(std::shared_ptr<const ProductProfile> profile, std::shared_ptr<Clock> clock) {
  FirstState out;
  App& app = out.app;
  app.clock = std::move(clock);

  install_app_identity(profile->app_identity());  // the entry's earlier call wins
  set_map_wrap_mode(profile->map_wrap_mode());
  const auto accents = profile->accent_palette();
  set_accent_palette(accents);
  const auto kinds = profile->relation_kinds();
  set_relation_kinds(kinds, {});

  const AppConfig config = load_app_config();
  set_locale(launch_language(config));
  set_name_order(static_cast<std::uint8_t>(config.name_display));
  profile->init_core_tables();
  const std::int32_t presence_span =
      install_presence_settings(config.presence.span, static_cast<std::uint8_t>(config.presence.mode));

  auto region = config.app.find("geneteka_voivodeship");
  set_geneteka_voivodeship(region != config.app.end() && region->second.is_string()
                               ? std::optional<std::string>(region->second.as_string())
                               : std::nullopt);
  apply_style_event_colors(config.style);
  // Without a stored table the defaults are what is installed.
  install_keybindings(config.keybindings.value_or(std::map<std::string, std::string>{}));

  out.vault_to_open = first_existing_vault(config);

  const AppIdentity& identity = app_identity();
  const auto today = std::chrono::floor<std::chrono::days>(app.clock->wall_now()).time_since_epoch().count();
  const std::uint64_t day = today > 0 ? static_cast<std::uint64_t>(today) : 0;
  if (config.update_check.value_or(true) && identity.download_page_path &&
      config.update_checked_day != std::optional<std::uint64_t>(day)) {
    out.update_check = config.update_checked_day ? UpdateAsk::Check : UpdateAsk::FirstCheck;
  }

  if (out.vault_to_open) {
    app.phase = Loading{lookup_text("status.loading")};
  } else {
    // The picker lists the vaults of the settings just read.
    NoVault picker;
    picker.known_vaults = config.vaults;
    picker.known_vaults_read = true;
    app.phase = std::move(picker);
  }
  app.crash_report = take_crash_report(logs_dir());
  apply_settings(app, config);
  app.presence_span_input = fmt::format("{}", presence_span);
  app.profile = std::move(profile);
  return out;
}

Launched launch(std::shared_ptr<const ProductProfile> profile, std::shared_ptr<Clock> clock) {
  FirstState first = build_first_state(std::move(profile), std::move(clock));
  std::vector<tk::Task> tasks;
  if (first.vault_to_open) tasks.push_back(spawn_vault_open_job(*first.vault_to_open, source_category_labels_of(first.app)));
  // The frame that will show the vault, made ready while it loads.
  if (first.vault_to_open) tasks.push_back(prepare_first_frame(first.app));
  if (first.update_check) tasks.push_back(start_update_check(*first.update_check));
  // Warmed off the GUI thread once the window is up, not before it: the
  // first frame needs no date words, and a date reader that comes first just
  // waits for the same one-time initialisation.
  tasks.push_back(tk::Task::stream([](tk::Sink&) { (void)date_qualifier_words(); }));
  // The window opens maximised; its size is measured instead of waiting
  // for a resize event that may never come.
  tasks.push_back(tk::Task::maximize(true));
  tasks.push_back(tk::Task::delay(std::chrono::milliseconds(250), msg(m::RemeasureWindow{})));
  tasks.push_back(tk::Task::delay(std::chrono::milliseconds(1200), msg(m::RemeasureWindow{})));
  return Launched{std::move(first.app), tk::Task::batch(std::move(tasks))};
}

}  // namespace corvane::ui
