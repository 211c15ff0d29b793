// App::subscription: which event sources the window listens to now. The
// toolkit asks after every batch of updates and keeps, starts or stops each
// source by its identity, so every entry below is keyed by its purpose:
// two ticks of one period stay two.
#include <chrono>
#include <memory>
#include <utility>
#include <variant>
#include <vector>

#include "gui/app/app.hpp"
#include "gui/app/place_review.hpp"
#include "gui/app/ui_msg.hpp"
#include "gui/shortcuts/shortcuts.hpp"
#include "gui/subscriptions/listeners.hpp"
#include "gui/subscriptions/watcher_sub.hpp"
#include "gui/views/map/playback/film.hpp"
#include "tk/subscription.hpp"

namespace corvane::ui {

namespace {

constexpr std::chrono::milliseconds kLoadingTick{80};
constexpr std::chrono::milliseconds kStatusTick{1000};
constexpr std::chrono::milliseconds kOutsidePassTick{250};
constexpr std::chrono::milliseconds kDownloadTick{500};
constexpr std::chrono::milliseconds kSettleTick{50};
constexpr std::chrono::milliseconds kAnimationTick{16};
constexpr std::chrono::milliseconds kHomeEntrance{1500};
constexpr std::chrono::milliseconds kInspectorEntrance{600};

using Listener = std::optional<Message> (*)(const tk::Event&, tk::EventStatus);

tk::Subscription listen(std::string purpose, Listener listener) {
  return tk::Subscription::events(std::move(purpose),
                                  [listener](const tk::Event& event, tk::EventStatus status) -> std::optional<tk::Message> {
                                    if (auto message = listener(event, status)) return msg(std::move(*message));
                                    return std::nullopt;
                                  });
}

// While a combo's list is open the Escape that closes it does nothing else:
// the form around it, a dialog or the graph's highlight stay as they are.
tk::Subscription listen_past_open_list(std::string purpose, Listener listener, bool list_open) {
  if (!list_open) return listen(std::move(purpose), listener);
  // Its own identity, so that the source is replaced, not kept, when a list opens.
  return tk::Subscription::events(std::move(purpose) + " past an open list",
                                  [listener](const tk::Event& event, tk::EventStatus status) -> std::optional<tk::Message> {
                                    if (is_plain_escape_press(event)) return std::nullopt;
                                    if (auto message = listener(event, status)) return msg(std::move(*message));
                                    return std::nullopt;
                                  });
}

tk::Subscription tick(std::string purpose, std::chrono::milliseconds period, Message message) {
  tk::Subscription every =
      tk::Subscription::every(period, [message = std::move(message)](tk::Instant) { return msg(message); });
  every.with_key(purpose);
  return every;
}

// True while less than `span` has passed since `at`, also when `at` lies
// ahead of `now`.
bool within(const std::optional<Instant>& at, Instant now, std::chrono::milliseconds span) {
  return at && now - *at < span;
}

// Entry 11: the key listeners of what the modal slot holds.
void add_modal_listeners(std::vector<tk::Subscription>& out, const Overlay& overlay, bool list_open) {
  if (const auto* settings = std::get_if<SettingsOverlay>(&overlay)) {
    if (settings->nested) out.push_back(listen_past_open_list("settings_escape", settings_escape_listener, list_open));
    else out.push_back(listen_past_open_list("modal_escape", modal_escape_listener, list_open));
    return;
  }
  if (const auto* review = std::get_if<PlaceReviewOverlay>(&overlay)) {
    out.push_back(listen("place_review_keys", place_review_key_listener));
    const PlaceReviewState* state = review->state.get();
    const bool asking =
        state && (state->same_as_filter || state->restore_asking || state->merge_all_asking);
    if (asking) out.push_back(listen_past_open_list("place_review_escape", place_review_escape_listener, list_open));
    else out.push_back(listen_past_open_list("modal_escape", modal_escape_listener, list_open));
    return;
  }
  out.push_back(listen_past_open_list("modal_escape", modal_escape_listener, list_open));
}

tk::Subscription ready_subscriptions(const App& app, const VaultWorkspace& ws) {
  const Instant now = app.clock->now();
  std::vector<tk::Subscription> out;
  // 1
  if (ws.watcher) out.push_back(vault_watcher_subscription(ws.watcher));
  // 2: an error line stays until it is replaced, so it needs no tick.
  if (app.status && app.status->kind == StatusKind::Ordinary) out.push_back(tick("status", kStatusTick, m::StatusTick{}));
  // While another process's pass holds the vault: a look now and then for
  // its end, when the vault is read again and the window's commit may run.
  if (app.outside_pass_waiting || app.pass_end_announce) out.push_back(tick("outside_pass", kOutsidePassTick, m::StatusTick{}));
  // A running download's progress on the status line.
  if (app.place_data_downloading || app.relief_downloading || app.era_packs_downloading)
    out.push_back(tick("download", kDownloadTick, m::DownloadTick{}));
  // 3 to 6 follow the screen in the main place; a screen in the background
  // gets no ticks.
  if (const MapScreen* map = ws.main_tab.as<MapScreen>()) {
    // The film's tick while it plays, keyed by the play counter; display
    // frames only while something on the map moves (a still map costs none).
    const MapFilm* film = film_if(*map);
    if (film ? film->playback.playing : map->playback_running)
      out.push_back(map_tick_subscription(app.map_playback_generation));
    const bool moving = (film && film_moving(*film)) || (map->story_plan && map->story_plan_waiting) ||
                        (map->playback_running && map->life_story) || map->view_transition || map->camera_flying;
    if (moving) {
      tk::Subscription frames = tk::Subscription::frames([](tk::Instant at) { return msg(frame_filter(at)); });
      frames.with_key("map_frames");
      out.push_back(std::move(frames));
    }
  }
  if (const SnapshotScreen* snapshot = ws.main_tab.as<SnapshotScreen>(); snapshot && (snapshot->settle_at || snapshot->pending)) {
    tk::Subscription settle = tk::Subscription::every(
        kSettleTick, [](tk::Instant at) { return msg(m::SnapshotSettleTick{at}); });
    settle.with_key("snapshot_settle");
    out.push_back(std::move(settle));
  }
  if (const GraphScreen* graph = ws.main_tab.as<GraphScreen>(); graph && !graph->sim.at_rest())
    out.push_back(graph_tick_subscription(app.graph_sim_generation));
  // 7
  bool panels_moving = false;
  for (const auto& [panel, animation] : app.panel_transitions) panels_moving = panels_moving || animation.is_animating(now);
  if (panels_moving) out.push_back(tick("panel_animation", kAnimationTick, m::AnimationTick{}));
  // 8
  if (ws.main_tab.is_home() && within(app.home_shown_at, now, kHomeEntrance))
    out.push_back(tick("home_entrance", kAnimationTick, m::AnimationTick{}));
  // 9
  if (within(app.inspector_changed_at, now, kInspectorEntrance))
    out.push_back(tick("inspector_entrance", kAnimationTick, m::AnimationTick{}));
  // 10
  if (app.open_combo) out.push_back(listen("combo_blur", combo_blur_listener));
  // 11
  if (ws.overlay) add_modal_listeners(out, *ws.overlay, app.open_combo.has_value());
  // 12
  out.push_back(listen("window_resize", window_resize_filter));
  // 13
  out.push_back(listen_past_open_list("shortcut_keys", shortcut_key_listener, app.open_combo.has_value()));
  return tk::Subscription::batch(std::move(out));
}

}  // namespace

tk::Subscription App::subscription() const {
  if (std::holds_alternative<Loading>(phase)) return tick("loading", kLoadingTick, m::AnimationTick{});
  if (const auto* ready = std::get_if<Ready>(&phase)) return ready_subscriptions(*this, ready->workspace);
  // No vault, or a failed opening: the vault picker runs without ticks or keys.
  return tk::Subscription::none();
}

}  // namespace corvane::ui
