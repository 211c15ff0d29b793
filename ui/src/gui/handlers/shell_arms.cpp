/*
 * Takes the shell's messages for quick find, combos, the context menu, error details, the health
 * and anniversaries panels and the display settings. shell_arm offers a message to one arm after
 * another; nullopt means not taken, while an empty Task means taken with nothing further to run.
 * The arms change the App or the open VaultWorkspace, and a message that needs a vault is still
 * taken when none is open. Settings that must last are also written through update_app_config,
 * with report_settings_save given the outcome.
 */
#include "gui/handlers/shell_arms.hpp"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <utility>

#include "config/settings_file.hpp"
#include "config/style.hpp"
#include "capture/geneteka_region.hpp"
#include "dates/custom.hpp"
#include "gui/handlers/media_tags.hpp"
#include "gui/handlers/shell_panels.hpp"
#include "gui/jobs/deliver.hpp"
#include "gui/kit/search.hpp"
#include "gui/shell/home/anniversaries_card.hpp"
#include "gui/state/panels.hpp"
#include "gui/state/place_lists.hpp"
#include "gui/state/tabs.hpp"
#include "i18n/locale.hpp"
#include "logging.hpp"
#include "model/labels.hpp"
#include "model/snapshot.hpp"
#include "model/year_span.hpp"
#include "places/place_references.hpp"
#include "text.hpp"
#include "toml_writer.hpp"

namespace corvane::ui {

namespace {

// The quick-find card lists this many results.
constexpr std::size_t kQuickFindShown = 20;
// How much of the log's end the error details read, and how many lines.
constexpr std::uintmax_t kLogTailBytes = 64 * 1024;
constexpr std::size_t kLogTailLines = 50;

// --- Quick find, focus, combos, context menu -------------------------------

std::optional<tk::Task> frame_arm(App& app, Message& message) {
  if (message.get_if<m::OpenQuickFind>()) {
    // A query that is present, even an empty one, marks quick find as open: QuickFindMove does
    // nothing without it, and closing resets it.
    app.quick_find_query = std::string();
    app.quick_find_index = 0;
    // Drops a person left over from CompareWith, so a plain search does not begin as a comparison.
    app.compare_with.reset();
    return tk::Task::focus("quick_find_input");
  }
  if (auto* m = message.get_if<m::QuickFindChanged>()) {
    app.quick_find_query = std::move(m->v0);
    // Other text gives other rows, so the highlight and the scroll position return to the top
    // together.
    app.quick_find_index = 0;
    return tk::Task::scroll_to("quick_find_results", 0);
  }
  if (message.get_if<m::CloseQuickFind>()) {
    app.quick_find_query.reset();
    app.compare_with.reset();
    return tk::Task{};
  }
  if (const auto* m = message.get_if<m::QuickFindMove>()) {
    // The photo tag list is asked first; quick find moves only when that gives no task.
    if (auto moved = move_photo_tag_highlight(app, m->v0)) return moved;
    const VaultWorkspace* ws = app.workspace();
    if (!ws || !app.quick_find_query) return tk::Task{};
    // The rows are counted again with the card's own limit, so the index cannot pass the last row
    // shown.
    const std::size_t shown = quick_find_rows(*ws, *app.quick_find_query, kQuickFindShown).size();
    // Signed, so that a step up from the first row shows as -1 instead of wrapping round.
    const std::int64_t next = static_cast<std::int64_t>(app.quick_find_index) + m->v0;
    // No rows must be caught here, because shown - 1 below would wrap to a huge number. With 20
    // rows and index 19, a step of +1 gives 20 and is held at 19.
    if (next < 0 || shown == 0)
      app.quick_find_index = 0;
    else
      app.quick_find_index = std::min<std::uint64_t>(static_cast<std::uint64_t>(next), shown - 1);
    return tk::Task::scroll_to("quick_find_results", quick_find_scroll_offset(app.quick_find_index));
  }
  if (auto* m = message.get_if<m::CompareWith>()) {
    // A comparison uses the same quick find state, with the first person remembered beside it.
    app.compare_with = std::move(m->person_id);
    app.quick_find_query = std::string();
    app.quick_find_index = 0;
    if (VaultWorkspace* ws = app.workspace()) ws->context_menu_person.reset();
    return tk::Task::focus("quick_find_input");
  }
  if (message.get_if<m::FocusNext>()) return tk::Task::focus_next();
  if (message.get_if<m::FocusPrevious>()) return tk::Task::focus_previous();

  if (const auto* m = message.get_if<m::ComboOpen>()) {
    // The blur that the press on the second combo sends is absorbed once.
    app.combo_just_opened = app.open_combo.has_value();
    app.open_combo = m->v0;
    return tk::Task{};
  }
  if (message.get_if<m::ComboBlurred>()) {
    // With one combo open, pressing another sets the flag; the blur that follows clears only the
    // flag, and the new combo stays open. The next blur closes it.
    if (app.combo_just_opened)
      app.combo_just_opened = false;
    else
      app.open_combo.reset();
    return tk::Task{};
  }
  if (message.get_if<m::ComboDismiss>()) {
    app.open_combo.reset();
    // A flag left set would make the next combo ignore its first blur.
    app.combo_just_opened = false;
    return tk::Task{};
  }

  if (const auto* m = message.get_if<m::OpenContextMenu>()) {
    if (VaultWorkspace* ws = app.workspace()) {
      ws->context_menu_person = m->person_id;
      ws->context_menu_x = m->x;
      ws->context_menu_y = m->y;
    }
    return tk::Task{};
  }
  if (message.get_if<m::CloseContextMenu>()) {
    if (VaultWorkspace* ws = app.workspace()) ws->context_menu_person.reset();
    return tk::Task{};
  }
  if (auto* m = message.get_if<m::ContextPick>()) {
    // The picked action runs first, so it still sees the menu's person.
    tk::Task task = app.update(std::move(*m->v0));
    // The workspace is asked for after the nested update, so no pointer to it is held while the
    // picked message runs.
    if (VaultWorkspace* ws = app.workspace()) ws->context_menu_person.reset();
    return task;
  }
  return std::nullopt;
}

// --- Error details, clipboard, logs folder -----------------------------------

std::optional<tk::Task> status_arm(App& app, Message& message) {
  if (message.get_if<m::ShowErrorDetails>()) {
    // The detail of an ordinary line is the whole of what it has to say.
    if (app.status && !app.status->is_error() && app.status->detail) {
      if (VaultWorkspace* ws = app.workspace())
        ws->overlay = ErrorDetailsOverlay{app.status->text + "\n\n" + *app.status->detail,
                                          lookup_text("status.import_merge_details_title")};
      return tk::Task{};
    }
    // Reached for an error, for an ordinary line without detail, and with no status at all; in the
    // last case the body holds just the log's end.
    std::string body;
    if (app.status) {
      body += app.status->text;
      if (app.status->detail) {
        body += "\n\n";
        body += *app.status->detail;
      }
    }
    if (const std::string lines = recent_log_lines(log_file_path()); !lines.empty()) {
      body += "\n\n--- log ---\n";
      body += lines;
    }
    if (VaultWorkspace* ws = app.workspace()) ws->overlay = ErrorDetailsOverlay{std::move(body), lookup_text("error.title")};
    return tk::Task{};
  }
  if (auto* m = message.get_if<m::CopyToClipboard>()) {
    app.set_status(StatusLine::ordinary(lookup_text("status.copied")));
    return tk::Task::write_clipboard(std::move(m->v0));
  }
  if (message.get_if<m::OpenLogsFolder>()) {
    // Nothing to tell when the explorer does not start.
    if (app.folder_opener) app.folder_opener(logs_dir());
    return tk::Task{};
  }
  return std::nullopt;
}

// --- Health panel ------------------------------------------------------------

void toggle_place_row(App& app, const std::string& place) {
  VaultWorkspace* ws = app.workspace();
  if (!ws) return;
  auto& expanded = ws->health.place_refs;
  // A key in the map marks the row as expanded, even with an empty list. Erasing one that was
  // there collapses the row and ends the toggle; otherwise the references are gathered below.
  if (expanded.erase(place) > 0) return;
  std::vector<PlaceReference> refs = find_place_references(*ws->tree, *ws->place_index, place);
  const FamilyTree& tree = *ws->tree;
  // Stable, so references that the comparison does not tell apart keep the order in which they
  // were found.
  std::stable_sort(refs.begin(), refs.end(),
                   [&](const PlaceReference& a, const PlaceReference& b) { return place_reference_before(tree, a, b); });
  expanded.emplace(place, std::move(refs));
}

// The chosen section lives in the App and is recorded even without a vault; the filter, the pages
// and the expanded rows belong to the workspace and are skipped then.
std::optional<tk::Task> health_arm(App& app, Message& message) {
  VaultWorkspace* ws = app.workspace();
  if (const auto* m = message.get_if<m::HealthTab>()) {
    app.health_tab = m->v0;
    refresh_health_scans(app);
    return tk::Task{};
  }
  if (message.get_if<m::OpenPlaceDups>()) {
    app.health_tab = HealthSection::Places;
    // The section and the panel are both set before the scans are refreshed, so the refresh works
    // on the final state.
    if (ws) open_side_panel_exclusive(ws->panel_layout, PanelId::Health);
    refresh_health_scans(app);
    return tk::Task{};
  }
  if (message.get_if<m::QualityToggleExplained>()) {
    if (ws) ws->health.show_explained = !ws->health.show_explained;
    return tk::Task{};
  }
  if (const auto* m = message.get_if<m::HealthPlaceFilter>()) {
    if (ws) ws->health.place_filter = m->v0;
    return tk::Task{};
  }
  if (const auto* m = message.get_if<m::HealthPlaceToggle>()) {
    toggle_place_row(app, m->v0);
    return tk::Task{};
  }
  if (message.get_if<m::DuplicatesShowMore>()) {
    if (ws) ++ws->health.duplicate_pages;
    return tk::Task{};
  }
  return std::nullopt;
}

// --- Anniversaries -------------------------------------------------------------

std::uint8_t clamp_day(std::uint8_t day, std::uint8_t days) { return std::clamp<std::uint8_t>(day, 1, days); }

// Month and day are clamped as they arrive, so neither is stored as 0. The feast year is stored as
// typed and is not parsed here.
std::optional<tk::Task> anniversaries_arm(App& app, Message& message) {
  VaultWorkspace* ws = app.workspace();
  if (const auto* m = message.get_if<m::ShowAnniversariesOn>()) {
    if (ws) {
      ws->anniversaries.month = std::clamp<std::uint8_t>(m->v0, 1, 12);
      ws->anniversaries.day = clamp_day(m->v1, 31);
      open_side_panel_exclusive(ws->panel_layout, PanelId::Anniversaries);
    }
    return tk::Task{};
  }
  if (const auto* m = message.get_if<m::AnnivSetMonth>()) {
    if (ws) {
      const auto calendar = current_custom_calendar();
      // The number of months comes from the current calendar instead of a fixed 12.
      const std::uint8_t month = std::clamp<std::uint8_t>(m->v0, 1, anniversary_months_in_year(calendar.get()));
      ws->anniversaries.month = month;
      // The day already chosen is fitted to the new month: day 31 becomes 30 when that month has
      // 30 days.
      ws->anniversaries.day = clamp_day(ws->anniversaries.day, anniversary_month_length(calendar.get(), month));
    }
    return tk::Task{};
  }
  if (const auto* m = message.get_if<m::AnnivSetDay>()) {
    if (ws) ws->anniversaries.day = clamp_day(m->v0, 31);
    return tk::Task{};
  }
  if (auto* m = message.get_if<m::AnnivFeastYear>()) {
    if (ws) ws->anniversaries.feast_year_text = std::move(m->v0);
    return tk::Task{};
  }
  if (const auto* m = message.get_if<m::ToggleChurchFeasts>()) {
    // The running program takes the new value first, whatever becomes of the save.
    app.show_church_feasts = m->v0;
    report_settings_save(app, update_app_config([&](AppConfig& config) { config.app.insert_or_assign("show_church_feasts", TomlValue(m->v0)); }));
    return tk::Task{};
  }
  return std::nullopt;
}

// --- Display and regional settings ---------------------------------------------

// The map and year-snapshot tabs after a change of who counts as present.
void refresh_presence_views(App& app) {
  VaultWorkspace* ws = app.workspace();
  if (!ws) return;
  // Visits the main tab and then the extra ones, so both passes below cover the same tabs.
  auto tabs = [&](auto&& each) {
    each(ws->main_tab);
    for (ViewTab& tab : ws->extra_tabs) each(tab);
  };
  // Map tabs are rebuilt at once. Snapshot tabs, further down, only get the new span and have
  // their job marked dirty.
  tabs([&](ViewTab& tab) {
    if (tab.as<MapScreen>()) rebuild_tab_view_models(*ws->tree, app.graph_forces, tab);
  });
  // Worked out once and shared by all the snapshot tabs.
  const auto span = vault_year_span(*ws->tree);
  tabs([&](ViewTab& tab) {
    if (SnapshotScreen* s = tab.as<SnapshotScreen>()) {
      s->year_span = span;
      s->job.mark_dirty();
    }
  });
}

// Saves the presence settings in force, read back instead of passed in, so it must be called after
// set_presence_settings.
void persist_presence(App& app) {
  const PresenceSettings now = presence_settings();
  report_settings_save(app, update_app_config([&](AppConfig& config) { config.presence = Presence{now.span, now.mode}; }));
}

// An optional sign and decimal digits, nothing else; out of range is no number.
std::optional<std::int32_t> parse_span(std::string_view text) {
  text = text::trim(text);
  // std::from_chars accepts a minus but no plus, so the plus is removed by hand. The second check
  // keeps "+-5" from being read as -5.
  if (text.starts_with('+')) {
    text.remove_prefix(1);
    if (text.starts_with('-')) return std::nullopt;
  }
  std::int32_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The end must be reached: "12a" stops at the letter and is refused, " +12 " gives 12, and
  // 3000000000 does not fit 32 bits and is refused too.
  if (text.empty() || ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Handles each edit of a colour field. A full colour is applied and saved, an emptied field
// removes the group's own colour, and unfinished text is only remembered. An unknown group name
// changes nothing.
void set_event_color(App& app, const std::string& group_name, const std::string& typed) {
  const auto group = event_color_group_from_word(group_name);
  if (!group) return;
  const std::string_view trimmed = text::trim(typed);
  if (trimmed.empty())
    app.event_color_inputs.erase(group_name);
  else
    app.event_color_inputs[group_name] = typed;
  const std::optional<Rgba> color = parse_hex_color(trimmed);
  // A colour still being typed is kept as text only.
  if (!trimmed.empty() && !color) return;
  // Reached with a parsed colour or an emptied field; without a colour the slot is set to none.
  set_event_color_slot(*group, color);
  report_settings_save(app, update_app_config([&](AppConfig& config) {
    if (color) {
      if (!config.style) config.style = StyleConfig{};
      // Saved in the form hex_color_text gives, not as typed.
      config.style->event_colors[group_name] = hex_color_text(*color);
    } else if (config.style) {
      // Clearing a colour touches a style section that exists but never creates one.
      config.style->event_colors.erase(group_name);
    }
  }));
  // The canvas on screen draws again with the new colours.
  if (VaultWorkspace* ws = app.workspace()) {
    // as<>() gives null for a screen of another kind, so the cache cleared is that of the kind the
    // tab shows.
    ViewTab& tab = ws->main_tab;
    if (TreeScreen* s = tab.as<TreeScreen>()) s->cache.clear();
    if (GraphScreen* s = tab.as<GraphScreen>()) s->cache.clear();
    if (TimelineScreen* s = tab.as<TimelineScreen>()) s->cache.clear();
    if (MapScreen* s = tab.as<MapScreen>()) s->cache.clear();
  }
}

// Most settings take effect in the running program and are then saved. The map country, the site
// tree generations and the export choice are only written to the config here.
std::optional<tk::Task> settings_arm(App& app, Message& message) {
  if (const auto* m = message.get_if<m::SetTheme>()) {
    // The message's enum is converted through its number, so both enums must give the same choice
    // the same value.
    const auto choice = static_cast<corvane::ThemeChoice>(static_cast<std::uint8_t>(m->v0));
    app.theme_choice = choice;
    report_settings_save(app, update_app_config([&](AppConfig& config) { config.theme = choice; }));
    return tk::Task{};
  }
  if (const auto* m = message.get_if<m::SetNameDisplay>()) {
    const std::uint8_t code = static_cast<std::uint8_t>(m->v0);
    // Must come before the tabs are refreshed, or they would be rebuilt with the old name order.
    set_name_order(code);
    report_settings_save(app, update_app_config([&](AppConfig& config) { config.name_display = static_cast<corvane::NameDisplay>(code); }));
    // Every name on screen follows: the tabs here, the people rows and
    // the other derived lists in the dispatcher's step after the message.
    app.refresh_open_tabs();
    app.derived_lists_revision.reset();
    return tk::Task{};
  }
  if (auto* m = message.get_if<m::SetGenetekaVoivodeship>()) {
    // No value is a choice of its own: it removes the key from the config instead of storing an
    // empty one.
    set_geneteka_voivodeship(m->v0);
    report_settings_save(app, update_app_config([&](AppConfig& config) {
      if (m->v0)
        config.app.insert_or_assign("geneteka_voivodeship", TomlValue(*m->v0));
      else
        config.app.erase("geneteka_voivodeship");
    }));
    return tk::Task{};
  }
  if (const auto* m = message.get_if<m::SetMapCountry>()) {
    std::string code(text::trim(m->v0));
    // Only the letters a to z are raised and other bytes stay as they are: " pl " is trimmed and
    // becomes "PL".
    for (char& c : code)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    report_settings_save(app, update_app_config([&](AppConfig& config) {
      if (code.empty())
        config.map_country.reset();
      else
        config.map_country = code;
    }));
    return tk::Task{};
  }
  if (auto* m = message.get_if<m::SetPresenceSpan>()) {
    // Text that is no number leaves the span in force, the config and the views alone.
    if (const auto span = parse_span(m->v0)) {
      set_presence_settings(*span, presence_settings().mode);
      persist_presence(app);
      refresh_presence_views(app);
    }
    // The text is kept even when it was refused, so half-typed input is not lost. The move comes
    // last because parse_span reads the same string.
    app.presence_span_input = std::move(m->v0);
    return tk::Task{};
  }
  if (const auto* m = message.get_if<m::SetPresenceMode>()) {
    // Only the mode changes; the span is passed back as it stands.
    set_presence_settings(presence_settings().span,
                          static_cast<corvane::PresenceMode>(static_cast<std::uint8_t>(m->v0)));
    persist_presence(app);
    refresh_presence_views(app);
    return tk::Task{};
  }
  if (const auto* m = message.get_if<m::SetEventColor>()) {
    set_event_color(app, m->bucket, m->hex);
    return tk::Task{};
  }
  if (const auto* m = message.get_if<m::SetSiteTreeGens>()) {
    report_settings_save(app, update_app_config([&](AppConfig& config) { config.site_tree_gens = m->v0; }));
    return tk::Task{};
  }
  if (const auto* m = message.get_if<m::ToggleAnonymizeExport>()) {
    report_settings_save(app, update_app_config([&](AppConfig& config) { config.anonymize_living_on_export = m->v0; }));
    return tk::Task{};
  }
  return std::nullopt;
}

}  // namespace

// Returns copies of the rows, so the result does not point into the workspace's list.
std::vector<PersonListRow> quick_find_rows(const VaultWorkspace& ws, std::string_view query, std::size_t limit) {
  std::vector<PersonListRow> out;
  for (const PersonListRow* row : first_rows_by_search(ws.people_rows, query, limit)) out.push_back(*row);
  return out;
}

float quick_find_scroll_offset(std::uint64_t index) {
  // Rows of 30 units in a list 320 high: the row stays near the middle.
  const double offset = static_cast<double>(index) * 30.0 - 145.0;
  // 145 is half of 320 - 30, which centres the row. Index 4 gives -25 and so 0, index 5 gives 5,
  // and index 10 gives 155.
  return offset > 0 ? static_cast<float>(offset) : 0.0f;
}

// Gives the last lines of the log, or an empty string when the file is missing, unreadable or
// empty; the error details then leave out their log section.
std::string recent_log_lines(const std::filesystem::path& log_file) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(log_file, ec)) return {};
  const std::uintmax_t size = std::filesystem::file_size(log_file, ec);
  if (ec) return {};
  std::ifstream in(log_file, std::ios::binary);
  if (!in) return {};
  // A file of 100 KiB is read from byte 36864 on, a file of 10 KiB from its start.
  const std::uintmax_t start = size > kLogTailBytes ? size - kLogTailBytes : 0;
  in.seekg(static_cast<std::streamoff>(start));
  std::string tail(static_cast<std::size_t>(size - start), '\0');
  in.read(tail.data(), static_cast<std::streamsize>(tail.size()));
  // The file can change between the size check and the read; cutting to the bytes really read
  // leaves no zero padding at the end.
  tail.resize(static_cast<std::size_t>(in.gcount()));
  std::string_view rest = tail;
  // A tail cut inside a line starts after that line's end.
  if (start > 0) {
    const auto first_end = rest.find('\n');
    rest = first_end == std::string_view::npos ? std::string_view() : rest.substr(first_end + 1);
  }
  // The final line break ends the last line and must not count as one of the 50 breaks.
  if (rest.ends_with('\n')) rest.remove_suffix(1);
  if (rest.empty()) return {};
  // The last 50 lines start after the 50th line break from the end; with
  // fewer breaks, the whole tail is the last lines.
  std::size_t begin = 0;
  // Position of the last break found; the next search begins one character before it, and the
  // loop's test above 0 keeps that subtraction from wrapping.
  std::size_t searched_to = rest.size();
  for (std::size_t breaks = 0; breaks < kLogTailLines && searched_to > 0; ++breaks) {
    const auto cut = rest.rfind('\n', searched_to - 1);
    if (cut == std::string_view::npos) break;
    if (breaks + 1 == kLogTailLines) begin = cut + 1;
    searched_to = cut;
  }
  return std::string(rest.substr(begin));
}

// The message is passed by reference, and an arm moves its contents out only after get_if has
// matched. One that no arm takes therefore reaches the caller's later handlers whole.
std::optional<tk::Task> shell_arm(App& app, Message& message) {
  if (auto task = frame_arm(app, message)) return task;
  if (auto task = status_arm(app, message)) return task;
  if (auto task = health_arm(app, message)) return task;
  if (auto task = anniversaries_arm(app, message)) return task;
  if (auto task = settings_arm(app, message)) return task;
  return std::nullopt;
}

}  // namespace corvane::ui
