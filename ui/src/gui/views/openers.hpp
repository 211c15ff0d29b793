#pragma once
// Opening the computed screens (statistics, research health, year snapshot,
// the product's analyses) and moving the snapshot's year. Each does nothing
// without an open vault.
#include <chrono>
#include <cstdint>
#include <string_view>

#include "gui/app/clock.hpp"

namespace corvane::ui {

struct App;

// A new tab of its screen, without content: its job computes it.
void show_statistics(App& app);
void show_research_health(App& app);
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

}  // namespace corvane::ui
