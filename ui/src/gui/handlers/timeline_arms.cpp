/*
 * Handles the timeline's messages for the screen in the main tab, and delivers finished layout
 * jobs to whichever tab asked for them. A layout comes either from such a job, matched by its
 * token, or straight from relayout_timeline_now when a group is switched. The camera follows
 * TimelineFit until the user pans or zooms, which sets user_moved. Whatever alters the picture
 * must also clear the screen's cache, or the old drawing would stay.
 */
#include "gui/handlers/timeline_arms.hpp"

#include <utility>

#include "gui/app/app.hpp"
#include "gui/app/messages/views.hpp"
#include "gui/jobs/era_bands.hpp"
#include "gui/views/openers.hpp"
#include "gui/views/timeline/layout.hpp"

namespace corvane::ui {

namespace {

TimelineScreen* shown_timeline(App& app) {
  VaultWorkspace* ws = app.workspace();
  return ws ? ws->main_tab.as<TimelineScreen>() : nullptr;
}

// The layout of the timeline in front computed again at once (its groups
// changed), making any run still on its way stale.
void relayout_timeline_now(App& app, TimelineScreen& t) {
  // The workspace is used without a check: `t` comes from shown_timeline, which finds a screen
  // only when a vault is open.
  VaultWorkspace& ws = *app.workspace();
  t.job.store_now(compute_timeline_layout(*ws.tree, t.person ? std::optional<std::string_view>(*t.person) : std::nullopt,
                                          t.hidden, installed_era_pack_list(), *ws.dashboard.shared_events));
  t.cache.clear();
}

void apply_timeline_layout(App& app, const JobToken& token, const TimelineLayout& arrived) {
  VaultWorkspace* ws = app.workspace();
  if (!ws) return;
  TimelineLayout layout = arrived;
  // The bands are taken from the packs installed now, not from the list the job carried.
  layout.bands = installed_era_pack_list();
  auto offer = [&](ViewTab& tab) {
    TimelineScreen* t = tab.as<TimelineScreen>();
    // A screen claims the token if it waits for it or has it as its retired run. Claiming ends the
    // search even when accept then turns the layout down, so the layout is moved from at most
    // once.
    if (!t || !(t->job.waits_for(token) || (t->job.retired && *t->job.retired == token))) return false;
    if (t->job.accept(token, std::move(layout), ws->data_revision)) t->cache.clear();
    return true;
  };
  if (offer(ws->main_tab)) return;
  for (ViewTab& tab : ws->extra_tabs)
    if (offer(tab)) return;
}

void timeline_layout_failed(App& app, const JobToken& token) {
  VaultWorkspace* ws = app.workspace();
  if (!ws) return;
  const Instant now = app.clock->now();
  auto offer = [&](ViewTab& tab) {
    TimelineScreen* t = tab.as<TimelineScreen>();
    // The time of the failure is handed to the job along with the token; a true answer ends the
    // search over the tabs.
    return t && t->job.fail(token, now);
  };
  if (offer(ws->main_tab)) return;
  for (ViewTab& tab : ws->extra_tabs)
    if (offer(tab)) return;
}

}  // namespace

std::optional<tk::Task> timeline_arm(App& app, Message& message) {
  if (message.get_if<m::ShowTimeline>()) {
    show_timeline(app, std::nullopt);
    return tk::Task{};
  }
  if (auto* m = message.get_if<m::GoToTimeline>()) {
    show_timeline(app, std::move(m->person_id));
    return tk::Task{};
  }
  if (const auto* m = message.get_if<m::TimelineToggleBucket>()) {
    if (TimelineScreen* t = shown_timeline(app)) {
      toggle_timeline_bucket(t->hidden, m->v0);
      relayout_timeline_now(app, *t);
    }
    return tk::Task{};
  }
  if (const auto* m = message.get_if<m::TimelineToggleBands>()) {
    if (TimelineScreen* t = shown_timeline(app)) {
      // Bands need no new layout, just a fresh drawing.
      t->bands = m->v0;
      t->cache.clear();
    }
    return tk::Task{};
  }
  if (const auto* m = message.get_if<m::TimelineLayoutReady>()) {
    // An answer without a layout is taken and dropped.
    if (m->v1) apply_timeline_layout(app, m->v0, *m->v1);
    return tk::Task{};
  }
  if (const auto* m = message.get_if<m::TimelineLayoutFailed>()) {
    timeline_layout_failed(app, m->v0);
    return tk::Task{};
  }
  if (const auto* m = message.get_if<m::TimelineFit>()) {
    // A fit that arrives after the user has moved the view is ignored, so it cannot pull the
    // camera away.
    if (TimelineScreen* t = shown_timeline(app); t && !t->user_moved) {
      t->scale = m->v0;
      t->pan = m->v1;
      t->cache.clear();
    }
    return tk::Task{};
  }
  if (const auto* m = message.get_if<m::ZoomStep>()) {
    if (TimelineScreen* t = shown_timeline(app)) {
      t->user_moved = true;
      const TimelineZoom z = step_timeline_zoom(t->scale, t->pan, m->zoom_in);
      t->scale = z.scale;
      t->pan = z.pan;
      t->cache.clear();
    }
    return tk::Task{};
  }
  if (const auto* m = message.get_if<m::CanvasPan>()) {
    TimelineScreen* t = shown_timeline(app);
    // Pan and zoom are not the timeline's alone: without a timeline in front the message is passed
    // on, and tree_arm does likewise. A ZoomStep, by contrast, counts as taken either way.
    if (!t) return std::nullopt;
    t->user_moved = true;
    t->pan = m->v0;
    t->cache.clear();
    return tk::Task{};
  }
  if (const auto* m = message.get_if<m::Zoom>()) {
    TimelineScreen* t = shown_timeline(app);
    if (!t) return std::nullopt;
    t->user_moved = true;
    t->pan = m->offset;
    t->scale = m->scale;
    t->cache.clear();
    return tk::Task{};
  }
  return std::nullopt;
}

}  // namespace corvane::ui
