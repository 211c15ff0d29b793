#pragma once
// Opening the computed screens (statistics, research health, year snapshot,
// the product's analyses) and moving the snapshot's year. Each does nothing
// without an open vault.
#include <chrono>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "gui/app/clock.hpp"
#include "gui/app/map_options.hpp"
#include "tk/geometry.hpp"

namespace corvane::ui {

struct App;

// A new tab of its screen, without content: its job computes it.
void show_statistics(App& app);
void show_research_health(App& app);
// The map tab, brought to the front when one is open (its geometry kept).
void show_map(App& app);
// The map tab showing one person: their own events (a person map), or the
// life story of them and their descendants; with none, the whole family.
// An unknown id does nothing.
void show_person_on_map(App& app, const std::optional<std::string>& person_id, bool life_story);
// The analysis of the product's list with this identifier; an identifier
// the product does not list opens nothing.
void show_analysis(App& app, std::string_view id);
// At the vault's last dated year, or the clock's calendar year (UTC) when
// nothing is dated.
void show_snapshot(App& app);

// On the active snapshot screen: shows `year` in the field and starts its
// settling.
void set_snapshot_year(App& app, std::int32_t year);
// The year field's text: kept as typed; when it reads as a year (blanks
// around it allowed) that year is shown and starts settling.
void snapshot_year_typed(App& app, std::string text);
// The slider was let go: a year still settling is computed at the next tick.
void snapshot_year_released(App& app);
// How long a typed or dragged year must stay unchanged before it is computed.
inline constexpr std::chrono::milliseconds kSnapshotSettleQuiet{300};
// The periodic tick while a year settles: marks the screen's job due once the
// slider was let go or the year stayed still for kSnapshotSettleQuiet; the
// pass after the message starts it.
void snapshot_settle_tick(App& app, Instant now);

// The whole family's network, with the switches of the network in front
// (the defaults without one) and the App's forces.
void show_network(App& app);
// The network around a person, who is selected too; the edit form closes
// (changed drafts kept).
void show_person_graph(App& app, std::string person_id);
// A timeline tab, laid out at once: the hidden groups and the bands switch
// taken from the timeline in front, else from the first other timeline tab;
// the scale fits its years (1012 / (7 × years), within 0.45 … 1.5).
void show_timeline(App& app, std::optional<std::string> focus);

// The timeline's next zoom: the scale × or ÷ 1.25 within 0.05 … 20, the
// pan's x by the same ratio.
struct TimelineZoom {
  float scale = 1;
  tk::Vector pan;
  bool operator==(const TimelineZoom&) const = default;
};
TimelineZoom step_timeline_zoom(float scale, tk::Vector pan, bool zoom_in);
// Removes the bucket when present, else inserts it.
void toggle_timeline_bucket(std::set<EventBucket>& hidden, EventBucket bucket);

}  // namespace corvane::ui
