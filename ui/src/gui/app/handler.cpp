#include "gui/app/handler.hpp"

#include <atomic>
#include <utility>

namespace corvane::ui {

namespace {

std::atomic<bool> g_rebind_capture_active{false};

template <class... Ts>
bool holds_any(const Message& message) {
  return (... || (message.get_if<Ts>() != nullptr));
}

}  // namespace

std::string_view cut_utf8(std::string_view text, std::size_t limit) {
  if (text.size() <= limit) return text;
  std::size_t end = limit;
  // Back off continuation bytes (10xxxxxx) so no character is split.
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

bool keeps_pending_rebind(const Message& message) {
  return holds_any<m::GraphTick, m::MapAnimFrame, m::MapTick, m::WindowResized, m::RemeasureWindow,
                   m::WindowMaximizedIs, m::WindowPendingTimeout, m::WindowScale, m::FirstFramePrepared,
                   m::KeybindCaptured, m::StatusTick, m::AnimationTick>(message);
}

bool rebind_capture_active() { return g_rebind_capture_active.load(std::memory_order_relaxed); }
void set_rebind_capture_active(bool active) { g_rebind_capture_active.store(active, std::memory_order_relaxed); }

std::optional<NavEntry> nav_entry_of(const Message& message) {
  if (const auto* m = message.get_if<m::ShowTree>()) return NavEntry{NavView::Tree, m->person_id};
  if (const auto* m = message.get_if<m::GoToTree>()) return NavEntry{NavView::Tree, m->person_id};
  if (const auto* m = message.get_if<m::ShowPersonGraph>()) return NavEntry{NavView::Graph, m->person_id};
  if (const auto* m = message.get_if<m::GoToPersonGraph>()) return NavEntry{NavView::Graph, m->person_id};
  if (message.get_if<m::ShowNetwork>()) return NavEntry{NavView::Graph, std::nullopt};
  if (message.get_if<m::ShowMap>()) return NavEntry{NavView::Map, std::nullopt};
  if (const auto* m = message.get_if<m::ShowPersonMap>()) return NavEntry{NavView::Map, m->person_id};
  if (const auto* m = message.get_if<m::ShowLifeStory>()) return NavEntry{NavView::LifeStory, m->person_id};
  if (message.get_if<m::ShowStats>()) return NavEntry{NavView::Stats, std::nullopt};
  if (message.get_if<m::ShowTimeline>()) return NavEntry{NavView::Timeline, std::nullopt};
  if (const auto* m = message.get_if<m::GoToTimeline>()) return NavEntry{NavView::Timeline, m->person_id};
  return std::nullopt;
}

Message replay_message(const NavEntry& entry) {
  switch (entry.view) {
    case NavView::Tree:
      if (entry.person) return m::GoToTree{*entry.person};
      return m::GoHome{};
    case NavView::Graph:
      if (entry.person) return m::GoToPersonGraph{*entry.person};
      return m::ShowNetwork{};
    case NavView::Map:
      if (entry.person) return m::ShowPersonMap{*entry.person};
      return m::ShowMap{};
    case NavView::LifeStory: return m::ShowLifeStory{entry.person.value_or(std::string())};
    case NavView::Stats: return m::ShowStats{};
    case NavView::Timeline:
      if (entry.person) return m::GoToTimeline{*entry.person};
      return m::ShowTimeline{};
  }
  return m::GoHome{};
}

tk::Task replay_nav_entry(App& app, const NavEntry& entry) {
  app.replaying_history = true;
  tk::Task task = app.update(replay_message(entry));
  app.replaying_history = false;
  return task;
}

tk::Task snap_scrollable_task(std::string id, float relative_offset) {
  return tk::Task::snap_to(std::move(id), relative_offset);
}

void App::record_navigation(NavEntry entry) { ui::record_navigation(nav_histories, std::move(entry)); }

void App::drop_navigation_history(const ViewKind& kind) {
  if (!vault_open()) return;
  if (const auto key = nav_view_of(kind)) ui::drop_navigation_history(nav_histories, *key);
}

}  // namespace corvane::ui
