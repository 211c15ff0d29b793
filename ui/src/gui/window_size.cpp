#include "gui/window_size.hpp"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>

#include <limits>
#include <memory>

#include "config/settings_file.hpp"
#include "gui/app/status.hpp"
#include "gui/app/ui_msg.hpp"
#include "gui/app/workspace.hpp"
#include "gui/shell/home/home.hpp"
#include "gui/shell/root/root.hpp"
#include "i18n/locale.hpp"
#include "tk/render.hpp"
#include "tk/text.hpp"
#include "text.hpp"

namespace corvane::ui {

float panel_width_cap(float window_width) {
  if (window_width > 0) return std::max(window_width / 2, kPanelMinWidth);
  return kPanelMaxStoredWidth;
}

bool cap_panel_widths(std::vector<PanelSlot>& panels, float window_width) {
  const float cap = panel_width_cap(window_width);
  bool changed = false;
  for (PanelSlot& p : panels) {
    if (p.width > cap) {
      p.width = cap;
      changed = true;
    }
  }
  return changed;
}

std::optional<std::pair<std::uint32_t, std::uint32_t>> preset_physical_size(const WindowState& window) {
  switch (window.preset) {
    case WindowPreset::Maximized: return std::nullopt;
    case WindowPreset::Landscape: return std::pair{1920u, 1080u};
    case WindowPreset::Feed: return std::pair{1080u, 1350u};
    case WindowPreset::Square: return std::pair{1080u, 1080u};
    case WindowPreset::Portrait: return std::pair{1080u, 1920u};
    case WindowPreset::Custom: return parse_custom_window_size(window.custom_width, window.custom_height);
  }
  return std::nullopt;
}

namespace {

float usable_scale(float scale) { return std::isfinite(scale) && scale > 0 ? scale : 1.0f; }

std::uint32_t physical_pixels(float value) {
  const double rounded = std::round(static_cast<double>(value));
  if (!(rounded > 0)) return 0;  // NaN and negatives
  if (rounded >= 4294967295.0) return 4294967295u;
  return static_cast<std::uint32_t>(rounded);
}

constexpr std::chrono::milliseconds kSettleDelay{600};

// Asks the window whether it is maximised; the answer carries the size to apply.
tk::Task ask_maximized(tk::Size logical) {
  return tk::Task::is_maximized([logical](bool maximized) {
    return msg(m::WindowMaximizedIs{maximized, logical});
  });
}

tk::Task ask_scale() {
  return tk::Task::scale_factor([](float scale) { return msg(m::WindowScale{scale}); });
}

// The window answers one question per request; the metrics message needs
// two answers, so the scale answer is kept for the monitor answer that the
// same batch asks next (and is stored through WindowScale as well).
tk::Task ask_metrics() {
  auto scale = std::make_shared<float>(std::numeric_limits<float>::quiet_NaN());
  return tk::Task::batch({
      tk::Task::scale_factor([scale](float s) {
        *scale = s;
        return msg(m::WindowScale{s});
      }),
      tk::Task::monitor_size([scale](std::optional<tk::Size> monitor) {
        return msg(m::WindowMetrics{*scale, monitor});
      }),
  });
}

tk::Task apply_metrics(App& app, float scale, std::optional<tk::Size> monitor) {
  WindowState& w = app.window;
  w.scale = scale;
  w.monitor = monitor;
  w.size_notice.reset();
  if (w.preset == WindowPreset::Maximized) return tk::Task::maximize(true);
  const auto physical = preset_physical_size(w);
  if (!physical) return {};
  const float s = usable_scale(scale);
  const tk::Size logical = logical_window_size(physical->first, physical->second, scale);
  if (monitor && (monitor->width < logical.width || monitor->height < logical.height)) {
    w.size_notice = WindowSizeNotice{physical->first, physical->second, physical_pixels(monitor->width * s),
                                     physical_pixels(monitor->height * s)};
  }
  return ask_maximized(logical);
}

tk::Task window_resized(App& app, tk::Size size) {
  app.window.size = size;
  tk::Task prepared = prepare_first_frame(app);
  if (VaultWorkspace* ws = app.workspace(); ws && !ws->panel_layout.empty()) {
    if (cap_panel_widths(ws->panel_layout, size.width)) app.save_panel_layout();
  }
  tk::Task task = tk::Task::batch({ask_scale(), std::move(prepared)});
  if (app.window.pending_size) return tk::Task::batch({std::move(task), ask_maximized(*app.window.pending_size)});
  return task;
}

}  // namespace

tk::Size logical_window_size(std::uint32_t width, std::uint32_t height, float scale) {
  const float s = usable_scale(scale);
  return {static_cast<float>(width) / s, static_cast<float>(height) / s};
}

tk::Task resize_then_remeasure(tk::Size logical) {
  return tk::Task::batch({tk::Task::resize_window(logical), tk::Task::delay(kSettleDelay, msg(m::RemeasureWindow{}))});
}

tk::Task prepare_first_frame(App& app) {
  const tk::Size size = app.window.size;
  if (!std::holds_alternative<Loading>(app.phase) || app.window.first_frame_prepared == size) return tk::Task::none();
  app.window.first_frame_prepared = size;
  // The home with the panels the vault opens with; whether the opening
  // leaves a line in the status bar (a reminder to make a copy, say) is
  // known only once the vault is read: made ready with one and without.
  // The panels open with the vault slide in from nothing, so its first
  // frame shows them closed.
  auto ws = std::make_shared<VaultWorkspace>();
  ws->panel_layout = panel_slots_from_settings(load_app_config().panels);
  for (PanelSlot& slot : ws->panel_layout) slot.open = false;
  const StatusLine line = StatusLine::ordinary(lookup_text("status.copy_never"));
  std::vector<tk::Element> frames{opened_vault_stand_in(app, *ws, nullptr), opened_vault_stand_in(app, *ws, &line)};
  if (app.profile) frames.push_back(home_data_sample(*app.profile));
  // At the window's own scale: one logical pixel to one device pixel, as
  // the window paints on a display the system does not scale. Elsewhere the
  // pictures are made at another size than drawn, and the frame scales them.
  auto made = [frames = std::move(frames), ws = std::shared_ptr<const VaultWorkspace>(std::move(ws)), size,
               theme = app.theme()]() -> tk::Message {
    std::vector<tk::SizedFont> fonts;
    for (const tk::Element& frame : frames)
      for (tk::SizedFont& font : tk::prepare_frame(frame, size, theme)) {
        auto same = [&](const tk::SizedFont& f) { return f.font == font.font && f.size == font.size; };
        if (auto it = std::find_if(fonts.begin(), fonts.end(), same); it == fonts.end())
          fonts.push_back(std::move(font));
        else if (it->characters.find(font.characters) == std::string::npos)
          it->characters += font.characters;  // a few repeats at most
      }
    return msg(m::FirstFramePrepared{std::make_shared<const std::vector<tk::SizedFont>>(std::move(fonts))});
  };
  auto failed = [](std::string) -> tk::Message {
    return msg(m::FirstFramePrepared{std::make_shared<const std::vector<tk::SizedFont>>()});
  };
  return tk::Task::perform(std::move(made), std::move(failed));
}

HandlerOutcome handle_window_message(App& app, Message message) {
  WindowState& w = app.window;
  if (const auto* m = message.get_if<m::FirstFramePrepared>()) {
    // Only while the loading screen shows: once the vault is open its own
    // frames have loaded the fonts.
    if (std::holds_alternative<Loading>(app.phase) && m->v0) tk::warm_fonts(*m->v0);
    return HandlerOutcome::consumed();
  }
  if (const auto* m = message.get_if<m::WindowResized>()) return HandlerOutcome::consumed(window_resized(app, m->v0));
  if (message.get_if<m::RemeasureWindow>())
    return HandlerOutcome::consumed(tk::Task::window_size([](tk::Size s) { return msg(m::WindowResized{s}); }));
  if (const auto* m = message.get_if<m::WindowPresetPicked>()) {
    w.preset = m->v0;
    w.size_notice.reset();
    w.pending_size.reset();
    return HandlerOutcome::consumed();
  }
  if (const auto* m = message.get_if<m::WindowCustomW>()) {
    w.custom_width = m->v0;
    w.size_notice.reset();
    return HandlerOutcome::consumed();
  }
  if (const auto* m = message.get_if<m::WindowCustomH>()) {
    w.custom_height = m->v0;
    w.size_notice.reset();
    return HandlerOutcome::consumed();
  }
  if (const auto* m = message.get_if<m::WindowScale>()) {
    w.scale = m->v0;
    return HandlerOutcome::consumed();
  }
  if (message.get_if<m::WindowApply>()) return HandlerOutcome::consumed(ask_metrics());
  if (const auto* m = message.get_if<m::WindowMetrics>())
    return HandlerOutcome::consumed(apply_metrics(app, m->scale, m->monitor));
  if (const auto* m = message.get_if<m::WindowMaximizedIs>()) {
    if (m->maximized) {
      w.pending_size = m->logical;
      return HandlerOutcome::consumed(
          tk::Task::batch({tk::Task::maximize(false), tk::Task::delay(kSettleDelay, msg(m::WindowPendingTimeout{}))}));
    }
    w.pending_size.reset();
    return HandlerOutcome::consumed(resize_then_remeasure(m->logical));
  }
  if (message.get_if<m::WindowPendingTimeout>()) {
    auto pending = std::exchange(w.pending_size, std::nullopt);
    return HandlerOutcome::consumed(pending ? resize_then_remeasure(*pending) : tk::Task{});
  }
  return HandlerOutcome::pass(std::move(message));
}

void App::save_panel_layout() {
  const VaultWorkspace* ws = workspace();
  if (!ws) return;
  PanelLayoutConfig layout = panel_layout_from_slots(ws->panel_layout);
  report_settings_save(*this, update_app_config([&](AppConfig& config) { config.panels = std::move(layout); }));
}

}  // namespace corvane::ui
