// Every screen, side panel, dialog and overlay of the window, on a copy of
// the example vault, at 1024 x 768 and at the smallest layout the window
// keeps (kSmallestLayout): no button lies outside the window where nothing
// scrolls it into view, none is squeezed to nothing, and no label is wider
// (or, wrapped, taller) than the box it is drawn in. A fault is listed with
// the screen, the text or control, and where it lies. At the smallest
// window the settings allow (200 px a side) the same walk asks that every
// button can be reached; its labels are those of the smallest layout,
// scrolled. It runs in a child process, as it registers the window's fonts:
// the widths are the ones the window measures.
#include <gtest/gtest.h>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../kit/run_in_child.hpp"
#include "gallery/gallery_support.hpp"
#include "gui/app/app.hpp"
#include "gui/app/messages/dispatcher.hpp"
#include "gui/app/messages/shell.hpp"
#include "gui/app/place_review.hpp"
#include "gui/shell/root/root.hpp"
#include "gui/shortcuts/shortcuts.hpp"
#include "config/settings_file.hpp"
#include "i18n/locale.hpp"
#include "support/drawn_texts.hpp"
#include "support/driver.hpp"
#include "test_support.hpp"
#include "tk/canvas.hpp"
#include "tk/draw.hpp"
#include "tk/platform.hpp"
#include "tk/render.hpp"
#include "tk/text.hpp"
#include "tk/widgets.hpp"

namespace corvane::ui {
namespace {

namespace fs = std::filesystem;

struct FitSeen : tk::Operation {
  struct Control {
    std::string kind;
    tk::Rect bounds;
  };
  std::vector<Control> controls;
  std::vector<std::pair<tk::Rect, tk::Rect>> scrollables;  // viewport, content
  void control(std::string_view kind, tk::Rect bounds, bool) override { controls.push_back({std::string(kind), bounds}); }
  void scrollable(tk::Scrollable&, const std::string*, tk::Rect bounds, tk::Rect content) override {
    scrollables.emplace_back(bounds, content);
  }
};

bool fit_inside(const tk::Rect& outer, const tk::Rect& r, float slack = 0.5f) {
  return r.x >= outer.x - slack && r.y >= outer.y - slack && r.right() <= outer.right() + slack &&
         r.bottom() <= outer.bottom() + slack;
}

// A scroll area reaches what lies in its content; it brings it into view
// when its viewport lies inside the window, or inside a scroll area that
// does so in turn.
bool fit_reachable(const tk::Rect& screen, const FitSeen& seen, const tk::Rect& r, int depth = 0) {
  if (fit_inside(screen, r)) return true;
  if (depth > 6) return false;
  for (const auto& [port, content] : seen.scrollables)
    if (fit_inside(content, r, 1) && !(port == r) && fit_reachable(screen, seen, port, depth + 1)) return true;
  return false;
}

// Glyphs drawn as marks rather than words (the side panels' resize grip
// "⋮", arrows, the close cross): their box is the mark's own narrow strip,
// and the font's advance (17 px for the grip in a 10 px box) is mostly
// empty side bearing; the dots themselves lie inside the box.
bool fit_is_mark(std::string_view s) {
  // One character, not a letter or digit of the Latin, Greek or Cyrillic scripts.
  if (s.empty() || s.size() > 4) return false;
  const unsigned char c = static_cast<unsigned char>(s[0]);
  if (c < 0x80) return false;
  const std::size_t len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
  return len == s.size() && len >= 3;
}

// The texts a canvas draws (map labels, fan rows, the timeline's years),
// placed by their anchor inside the canvas's own drawing: each must lie
// wholly inside the canvas, or wholly outside it (culled, not drawn), never
// cut by its edge. Only moves and scales are followed; a text under a
// rotation is not judged.
//
// A canvas whose content is larger than its view even at the smallest
// scale it fits its content to is a surface to pan over (the tree and the
// network tell so in the camera they fitted: PannedCanvas): its texts may
// be cut by the edges across which its content runs on, and by no other.
struct PannedCanvas {
  tk::Rect bounds;
  bool across_x = false, across_y = false;
};

// A canvas that scrolls its rows (the timeline's names under its axis)
// draws them inside a clip of its own, its viewport: as in a scroll area, a
// row cut by that viewport's top or bottom is scrolled on, not a fault. Cut
// by its sides, or by the canvas's own bounds, a text is one.
struct CanvasTextWalk {
  using Place = testing::DrawnPlace;
  struct Edge {
    tk::Rect rect;
    bool scrolls = false;  // a viewport the canvas pushed itself
  };
  std::vector<std::string>& faults;
  const std::vector<PannedCanvas>& panned;
  void walk(const tk::DrawList& list, Place place, tk::Rect clip, PannedCanvas pan = {}, bool in_canvas = false) {
    std::vector<Place> saved;
    std::vector<Edge> clips{{clip}};
    for (const auto& op : list.ops()) {
      if (const auto* g = std::get_if<tk::op::DrawGeometry>(&op)) {
        if (!g->geometry) continue;
        Place inner = place;
        inner.dx += g->translation.x * place.sx;
        inner.dy += g->translation.y * place.sy;
        const tk::Rect own =
            std::isfinite(g->clip.width) && std::isfinite(g->clip.height) ? place.map(g->clip) : clips.back().rect;
        PannedCanvas inner_pan = pan;
        for (const PannedCanvas& c : panned)
          if (own.width >= 1 && own.height >= 1 && fit_inside(c.bounds, own, 1)) inner_pan = c;
        walk(*g->geometry, inner, own.intersection(clips.back().rect), inner_pan, true);
      } else if (testing::follow_transform(op, place, saved)) {
        // moved, scaled or rotated: nothing drawn
      } else if (const auto* c = std::get_if<tk::op::PushClip>(&op)) {
        clips.push_back({place.map(c->bounds).intersection(clips.back().rect), in_canvas});
      } else if (std::holds_alternative<tk::op::PopClip>(op)) {
        if (clips.size() > 1) clips.pop_back();
      } else if (const auto* text = std::get_if<tk::op::Text>(&op)) {
        const tk::TextPrimitive& p = text->text;
        if (!p.anchored || place.rotated || p.content.empty() || fit_is_mark(p.content)) continue;
        const tk::Rect unplaced = testing::drawn_text_box(p);
        const tk::Rect box = place.map(unplaced);
        const tk::Rect& edge = clips.back().rect;
        // The line's box has some air above and below the glyphs: a few
        // pixels of it past the edge cut nothing.
        const float slack_x = 1, slack_y = clips.back().scrolls ? tk::kInfinity : unplaced.height * 0.25f;
        if (!box.intersects(edge)) continue;
        const bool cut_x = box.x < edge.x - slack_x || box.right() > edge.right() + slack_x;
        const bool cut_y = box.y < edge.y - slack_y || box.bottom() > edge.bottom() + slack_y;
        if ((cut_x && !pan.across_x) || (cut_y && !pan.across_y))
          faults.push_back(fmt::format("canvas text \"{}\" at ({:.0f}, {:.0f}) {:.0f}x{:.0f} is cut by its canvas "
                                       "({:.0f}, {:.0f}) to ({:.0f}, {:.0f})",
                                       p.content, box.x, box.y, box.width, box.height, edge.x, edge.y, edge.right(),
                                       edge.bottom()));
      }
    }
  }
};

// With `canvas_texts`, the texts canvases draw are judged too (CanvasTextWalk).
std::vector<std::string> fit_faults(tk::testing::Simulator& view, tk::Size window, bool labels,
                                    bool canvas_texts = false, const std::vector<PannedCanvas>& panned = {}) {
  std::vector<std::string> faults;
  const tk::Rect screen(0, 0, window.width, window.height);
  FitSeen seen;
  view.ui().operate(seen);
  for (const auto& c : seen.controls) {
    // A control squeezed to nothing (a slider beside too much) is no more
    // reachable than one outside the window.
    if (c.bounds.width < 1 || c.bounds.height < 1) {
      faults.push_back(fmt::format("{} at ({:.0f}, {:.0f}) has no room: {:.0f}x{:.0f}", c.kind, c.bounds.x, c.bounds.y,
                                   c.bounds.width, c.bounds.height));
      continue;
    }
    if (!fit_reachable(screen, seen, c.bounds))
      faults.push_back(fmt::format("{} at ({:.0f}, {:.0f}) {:.0f}x{:.0f} lies outside the window", c.kind, c.bounds.x,
                                   c.bounds.y, c.bounds.width, c.bounds.height));
  }
  if (!labels) return faults;
  tk::DrawList list;
  view.ui().draw(list, view.theme());
  if (canvas_texts) CanvasTextWalk{faults, panned}.walk(list, {}, screen);
  for (const auto& op : list.ops()) {
    const auto* t = std::get_if<tk::op::Text>(&op);
    if (!t || t->text.anchored || t->text.content.empty()) continue;
    const tk::TextPrimitive& p = t->text;
    if (fit_is_mark(p.content)) continue;
    // Drawn wholly outside its clip (scrolled away): nothing of it shows.
    if (p.bounds.y >= t->clip.bottom() || p.bounds.bottom() <= t->clip.y || p.bounds.x >= t->clip.right()) continue;
    if (p.bounds.width < 1) {
      faults.push_back(fmt::format("\"{}\" at ({:.0f}, {:.0f}) has no room", p.content, p.bounds.x, p.bounds.y));
      continue;
    }
    const bool one_line = p.wrapping == tk::Wrapping::None;
    const bool finite = std::isfinite(p.bounds.width);
    if (one_line && !finite) {
      // An input's value or placeholder: a long text may run on past the
      // field's edge (it scrolls there), but the field shows the whole of a
      // short one, and of a long one at least a dozen letters: a date field
      // showing "2026" of "2026-12-30" is a fault.
      const float need = tk::measure_line(p.content, p.font, p.size, p.line_height).width;
      const float dozen = tk::measure_line("xxxxxxxxxxxx", p.font, p.size, p.line_height).width;
      const float shown = t->clip.right() - std::max(p.bounds.x, t->clip.x);
      if (shown + 1 < std::min(need, dozen))
        faults.push_back(fmt::format("\"{}\" at ({:.0f}, {:.0f}) shows {:.0f} px of {:.0f} in its field", p.content,
                                     p.bounds.x, p.bounds.y, shown, need));
      continue;
    }
    const tk::Size line = tk::measure_line(p.content, p.font, p.size, p.line_height);
    const tk::Size need =
        one_line || !finite ? line
                            : tk::measure_paragraph(p.content, p.font, p.size, p.line_height, p.bounds.width, p.wrapping);
    if (finite && need.width > p.bounds.width + 1)
      faults.push_back(fmt::format("\"{}\" at ({:.0f}, {:.0f}) needs {:.0f} px, has {:.0f}", p.content, p.bounds.x,
                                   p.bounds.y, need.width, p.bounds.width));
    else if (!one_line && std::isfinite(p.bounds.height) && need.height > p.bounds.height + 1)
      faults.push_back(fmt::format("\"{}\" at ({:.0f}, {:.0f}) needs {:.0f} px of height at {:.0f} px wide, has {:.0f}",
                                   p.content, p.bounds.x, p.bounds.y, need.height, p.bounds.width, p.bounds.height));
    else if (p.bounds.x + std::min(need.width, finite ? p.bounds.width : need.width) > t->clip.right() + 1)
      faults.push_back(fmt::format("\"{}\" at ({:.0f}, {:.0f}) is cut at x = {:.0f}", p.content, p.bounds.x,
                                   p.bounds.y, t->clip.right()));
  }
  return faults;
}

// A person whose given names wrap the header card's title onto three lines.
constexpr const char* kLongNamed =
    "---\ntype: person\ngiven: Joan Lorinda\nsurname: Webb\nsex: female\nborn: 1901-03-04\n"
    "birthplace: '[[L1|Lipowiec]]'\ngedcom_id: '@I90@'\n---\n";

struct WindowFitRun {
  // `keys`: a [keybindings] table added to the settings.
  explicit WindowFitRun(std::string keys = {})
      : d([keys](testing::ScratchHome& home) {
          const fs::path vault = home.copy_example_vault();
          corvane::testing::spit(vault / "Persons" / "I90.md", kLongNamed);
          if (!keys.empty())
            home.write_settings(corvane::testing::slurp(app_config_path()) + "\n[keybindings]\n" + keys);
        }) {}
  testing::Driver d;
  std::vector<std::string> all;

  VaultWorkspace& ws() { return *d.app().workspace(); }
  void settle() { d.advance(std::chrono::milliseconds(1000)); }
  tk::Size window{1024, 768};
  // Labels are checked where the window does not scroll: at 200 x 200 the
  // viewport's edge cuts what stands across it.
  bool labels = true;
  void check(const std::string& where) {
    auto& view = d.view(window);
    // The window paints after every change, and its canvases answer the
    // paint (the map and the timeline take their new size and refit): the
    // frames it draws until none has anything more to say.
    for (int frame = 0; frame < 4; ++frame) {
      view.redraw();
      if (view.take_messages().empty()) break;
    }
    const std::string prefix = fmt::format("{} at {:.0f}x{:.0f}: ", where, window.width, window.height);
    for (std::string& f : fit_faults(view, window, labels, true, panned(view))) all.push_back(prefix + f);
    if (labels) return;
    // Its labels are the smallest layout's, checked by the run at that
    // size: the same texts in the same boxes, the window not yet scrolled.
    const std::vector<tk::testing::Found> here = view.all_texts();
    const std::vector<tk::testing::Found> there = d.view(kSmallestLayout).all_texts();
    const auto [a, b] = std::mismatch(here.begin(), here.end(), there.begin(), there.end(),
                                      [](const auto& x, const auto& y) { return x.text == y.text && x.bounds == y.bounds; });
    if (a != here.end() && b != there.end())
      all.push_back(prefix + fmt::format("\"{}\" at ({:.0f}, {:.0f}) {:.0f}x{:.0f}, in the smallest layout \"{}\" at "
                                         "({:.0f}, {:.0f}) {:.0f}x{:.0f}",
                                         a->text, a->bounds.x, a->bounds.y, a->bounds.width, a->bounds.height, b->text,
                                         b->bounds.x, b->bounds.y, b->bounds.width, b->bounds.height));
    else if (a != here.end() || b != there.end())
      all.push_back(prefix + fmt::format("{} labels, in the smallest layout {}", here.size(), there.size()));
  }
  // The tree's and the network's canvases whose fitted camera holds more
  // than their view (they fit it as they draw).
  std::vector<PannedCanvas> panned(tk::testing::Simulator& view) {
    tk::DrawList drawn;
    view.ui().draw(drawn, view.theme());
    std::vector<PannedCanvas> out;
    auto add = [&](const FittedCameraMemo& fitted, bool moved, std::string_view id) {
      if (moved || !fitted || !fitted->size || !(fitted->wider || fitted->taller)) return;
      if (const auto found = view.find_id(id)) out.push_back({found->bounds, fitted->wider, fitted->taller});
    };
    if (const TreeScreen* tree = ws().main_tab.as<TreeScreen>()) add(tree->fitted, tree->camera_moved, "tree-canvas");
    if (const GraphScreen* graph = ws().main_tab.as<GraphScreen>())
      add(graph->fitted, graph->camera_moved, "network-canvas");
    return out;
  }
  // The window as drawn at 1024 x 768, to look at: build/gallery/window_fit_<name>.png.
  void picture(const std::string& name) {
    if (window.width != 1024 || window.height != 768) return;
    const fs::path dir = gallery::gallery_dir();
    fs::create_directories(dir);
    const tk::Snapshot shot = tk::render_element(d.app().view(), {1024, 768}, d.app().theme());
    EXPECT_TRUE(tk::save_png(shot, dir / ("window_fit_" + name + ".png"))) << name;
  }
  void toggle(ShortcutAction action) {
    d.send(m::Shortcut{action});
    settle();
  }
};

const std::vector<const char*> kFitPlaces = {"Home",     "Tree",          "Network",    "Map",
                                             "Timeline", "Year snapshot", "Statistics", "Research health",
                                             "Registry"};

const std::vector<std::pair<const char*, ShortcutAction>> kFitPanels = {
    {"people", ShortcutAction::TogglePeople},
    {"inspector", ShortcutAction::ToggleInspector},
    {"filters", ShortcutAction::ToggleFilters},
    {"settings", ShortcutAction::ToggleSettings},
    {"sources", ShortcutAction::ToggleSources},
    {"research log", ShortcutAction::ToggleResearchLog},
    {"health", ShortcutAction::ToggleHealth},
    {"vocabulary", ShortcutAction::ToggleVocabulary},
    {"anniversaries", ShortcutAction::ToggleAnniversaries},
    {"places", ShortcutAction::TogglePlaces},
    {"map packs", ShortcutAction::ToggleMapPacks},
    {"map editor", ShortcutAction::ToggleMapEditor},
    {"graph panel", ShortcutAction::ToggleGraphPanel},
    {"tree panel", ShortcutAction::ToggleTreePanel},
};

std::string fit_report(std::vector<std::string> all) {
  std::sort(all.begin(), all.end());
  all.erase(std::unique(all.begin(), all.end()), all.end());
  std::string text = fmt::format("{} faults:\n", all.size());
  for (const auto& f : all) text += f + "\n";
  return all.empty() ? std::string() : text;
}

void fit_start(WindowFitRun& run) {
  tk::init_platform(true);
  gallery::register_window_fonts();
  if (::testing::Test::HasFatalFailure()) return;
  set_locale("en");
  run.d.start();
  ASSERT_TRUE(run.d.app().vault_open());
  run.ws().selected_person = "@I90@";
}

void fit_screens_and_panels(WindowFitRun& run) {
  for (const char* place : kFitPlaces) {
    // The switcher's buttons, clicked as a person does.
    ASSERT_TRUE(run.d.view({1024, 768}).click(place)) << place;
    run.settle();
    run.ws().selected_person = "@I90@";
    run.check(place);
    for (const auto& [panel, toggle] : kFitPanels) {
      run.toggle(toggle);
      run.check(fmt::format("{} + {}", place, panel));
      if (std::string_view(place) == "Tree" && std::string_view(panel) == "tree panel") run.picture("tree_panel");
      if (std::string_view(place) == "Network" && std::string_view(panel) == "graph panel") run.picture("graph_panel");
      run.toggle(toggle);
      // The settings and vocabulary keys open the settings page, which
      // the same key does not close: closed as Escape would.
      run.ws().overlay.reset();
    }
    // The two side panels together leave the least room for the middle.
    run.toggle(ShortcutAction::ToggleInspector);
    run.toggle(ShortcutAction::ToggleFilters);
    run.check(fmt::format("{} + inspector + filters", place));
    if (std::string_view(place) == "Map") run.picture("map_inspector_filters");
    if (std::string_view(place) == "Timeline") run.picture("timeline_inspector_filters");
    run.toggle(ShortcutAction::ToggleFilters);
    run.toggle(ShortcutAction::ToggleInspector);
  }
}

void fit_dialogs_and_overlays(WindowFitRun& run) {
  auto& d = run.d;
  auto close_overlay = [&] {
    run.ws().overlay.reset();
    run.settle();
  };
  // A confirmation: deleting a person asks first.
  d.send(m::DeletePerson{"@I90@"});
  run.settle();
  EXPECT_TRUE(run.ws().overlay.has_value()) << "the delete question";
  run.check("delete confirmation");
  close_overlay();
  // Every section of the settings page.
  for (SettingsSection section :
       {SettingsSection::General, SettingsSection::Archive, SettingsSection::Data, SettingsSection::Places,
        SettingsSection::Workspace, SettingsSection::Shortcuts, SettingsSection::Window, SettingsSection::Vocabulary,
        SettingsSection::About}) {
    run.ws().overlay = SettingsOverlay{section, std::nullopt};
    run.settle();
    run.check(fmt::format("settings {}", static_cast<int>(section)));
    close_overlay();
  }
  // The place review.
  d.send(place_review_message(place_review::Open{}));
  run.settle();
  run.check("place review");
  close_overlay();
  // The person edit form.
  d.send(m::BeginEdit{});
  run.settle();
  run.check("edit form");
  run.picture("edit_form");
  d.send(m::CancelEdit{});
  run.settle();
  close_overlay();
  // A person with citations: the collapsed sections carry long summaries.
  run.ws().selected_person = "@I1@";
  d.send(m::BeginEdit{});
  run.settle();
  run.check("edit form with sources");
  run.picture("edit_form_sources");
  d.send(m::CancelEdit{});
  run.settle();
  run.ws().selected_person = "@I90@";
  // The source form, new and of a source in use, and the research form,
  // each in its open panel.
  run.toggle(ShortcutAction::ToggleSources);
  d.send(m::NewSource{});
  run.settle();
  run.check("new source form");
  d.send(m::CancelSourceEdit{});
  run.settle();
  d.send(m::EditSource{"S1"});
  run.settle();
  run.check("source form");
  d.send(m::CancelSourceEdit{});
  run.settle();
  run.toggle(ShortcutAction::ToggleSources);
  run.toggle(ShortcutAction::ToggleResearchLog);
  d.send(m::NewResearch{});
  run.settle();
  run.check("new research form");
  d.send(m::CancelResearchEdit{});
  run.settle();
  d.send(m::EditResearchNote{"@Q1@"});
  run.settle();
  run.check("research form");
  run.picture("research_form");
  d.send(m::CancelResearchEdit{});
  run.settle();
  d.send(m::OpenResearchNote{"@Q1@"});
  run.settle();
  run.check("research question");
  run.picture("research_question");
  d.send(m::CancelResearchEdit{});
  run.settle();
  run.toggle(ShortcutAction::ToggleResearchLog);
  run.picture("inspector");
  // The life story's Cinema tab with a riddle card told by its note: the
  // longest notes of the side panel.
  d.send(m::ShowLifeStory{"@I1@"});
  run.settle();
  run.toggle(ShortcutAction::ToggleFilters);
  for (Message m : {Message(m::MapFiltersTab{MapFiltersSection::Cinema}), Message(m::MapSetTitleCard{TitleCard::Riddle}),
                    Message(m::MapFiltersMore{MapMoreSection::Cards, true}), Message(m::MapSetRiddleHint{RiddleHint::Note}),
                    Message(m::MapToggleCaptionNotes{true})})
    d.send(std::move(m));
  run.settle();
  run.check("life story cinema riddle");
  if (run.labels) {
    // The note's warning stands above the call-to-action box, not over it.
    auto& view = d.view(run.window);
    const auto warning = view.find_text(lookup_text("map.riddle_hint_note_warn"));
    const auto call = view.find_text(lookup_text("map.riddle_call"));
    ASSERT_TRUE(warning && call);
    EXPECT_LE(warning->bounds.bottom(), call->bounds.y + 0.5f)
        << "warning " << warning->bounds.y << "+" << warning->bounds.height << ", box at " << call->bounds.y;
  }
  run.picture("cinema_riddle");
}

// The key bound to `action`, pressed as a person presses it.
void fit_press(tk::testing::Simulator& view, ShortcutAction action) {
  for (const Keybinding& b : keybinding_table()) {
    if (b.action != action) continue;
    tk::Modifiers mods;
    if (b.ctrl) mods.bits |= tk::Modifiers::kControl;
    if (b.shift) mods.bits |= tk::Modifiers::kShift;
    if (b.alt) mods.bits |= tk::Modifiers::kAlt;
    if (b.named != tk::NamedKey::None) view.tap_key(b.named, mods);
    else view.tap_char(b.character, mods);
    return;
  }
  ADD_FAILURE() << "no key for " << shortcut_action_id(action);
}

// The panels that have no key of their own get one, as a person may bind it.
constexpr const char* kFitPanelKeys = "toggle_graph_panel = \"ctrl+shift+y\"\ntoggle_tree_panel = \"ctrl+shift+u\"\n";

// The tree and the network keep the family in view: opened by the
// switcher, then a side panel opened by its key (and two together), and
// no name on the canvas is cut by its edge, at 1024 x 768 and in the
// smallest layout (where the tree's lowest row was cut with no panel).
TEST(WindowFitChild, TreeAndNetworkRefitWhenAPanelNarrowsThem) {
  if (!testing::in_child()) GTEST_SKIP() << "runs inside WindowFit.EveryScreenPanelAndDialog";
  const std::vector<std::pair<const char*, ShortcutAction>> panels = {
      {"people", ShortcutAction::TogglePeople},         {"inspector", ShortcutAction::ToggleInspector},
      {"sources", ShortcutAction::ToggleSources},       {"research log", ShortcutAction::ToggleResearchLog},
      {"health", ShortcutAction::ToggleHealth},         {"anniversaries", ShortcutAction::ToggleAnniversaries},
      {"places", ShortcutAction::TogglePlaces},         {"graph panel", ShortcutAction::ToggleGraphPanel},
      {"tree panel", ShortcutAction::ToggleTreePanel},
  };
  for (const tk::Size window : {tk::Size{1024, 768}, kSmallestLayout}) {
    WindowFitRun run(kFitPanelKeys);
    run.window = window;
    fit_start(run);
    if (::testing::Test::HasFatalFailure()) return;
    for (const char* place : {"Tree", "Network"}) {
      ASSERT_TRUE(run.d.view(window).click(place)) << place;
      run.settle();
      auto names = [&](const std::string& where) {
        auto& view = run.d.view(window);
        for (std::string& f : fit_faults(view, window, true, true, run.panned(view)))
          run.all.push_back(fmt::format("{} at {:.0f}x{:.0f}: {}", where, window.width, window.height, f));
      };
      names(place);
      for (const auto& [panel, action] : panels) {
        fit_press(run.d.view(window), action);
        run.settle();
        names(fmt::format("{} + {}", place, panel));
        fit_press(run.d.view(window), action);
        run.settle();
      }
      fit_press(run.d.view(window), ShortcutAction::TogglePeople);
      fit_press(run.d.view(window), ShortcutAction::ToggleInspector);
      run.settle();
      names(fmt::format("{} + people + inspector", place));
      fit_press(run.d.view(window), ShortcutAction::ToggleInspector);
      fit_press(run.d.view(window), ShortcutAction::TogglePeople);
      run.settle();
    }
    EXPECT_EQ(fit_report(run.all), "");
  }
}

// Once the user moved the camera (a drag or a wheel turn on the canvas),
// a panel that narrows the canvas leaves it where they put it.
TEST(WindowFitChild, TreeAndNetworkLeaveAMovedCameraAlone) {
  if (!testing::in_child()) GTEST_SKIP() << "runs inside WindowFit.EveryScreenPanelAndDialog";
  struct Camera {
    tk::Vector pan;
    float zoom = 0;
    bool moved = false;
  };
  std::unique_ptr<WindowFitRun> fresh;
  const tk::Size window{1024, 768};
  auto camera = [&]() -> Camera {
    WindowFitRun& run = *fresh;
    if (const TreeScreen* t = run.ws().main_tab.as<TreeScreen>()) return {t->pan, t->zoom, t->camera_moved};
    if (const GraphScreen* g = run.ws().main_tab.as<GraphScreen>()) return {g->view.offset, g->view.scale, g->camera_moved};
    return {};
  };
  struct Move {
    const char* name;
    std::function<void(tk::testing::Simulator&, tk::Point)> act;
  };
  const std::vector<Move> moves = {
      {"a drag",
       [](tk::testing::Simulator& view, tk::Point at) {
         view.move_to(at);
         view.press_at(at);
         for (int step = 1; step <= 4; ++step) view.move_to({at.x + 12.0f * step, at.y + 7.0f * step});
         view.move_to({at.x + 48, at.y + 28});
         view.release_at({at.x + 48, at.y + 28});
       }},
      {"a wheel turn",
       [](tk::testing::Simulator& view, tk::Point at) {
         view.move_to(at);
         view.scroll_at(at, -1);
       }},
  };
  auto fitted = [&]() -> FittedCamera {
    WindowFitRun& run = *fresh;
    if (const TreeScreen* t = run.ws().main_tab.as<TreeScreen>()) return *t->fitted;
    if (const GraphScreen* g = run.ws().main_tab.as<GraphScreen>()) return *g->fitted;
    return {};
  };
  for (const auto& [place, canvas_id] : {std::pair{"Tree", "tree-canvas"}, std::pair{"Network", "network-canvas"}})
    for (const Move& move : moves) {
      // Each time a fresh window, its place's tab fitted to its canvas.
      fresh.reset();  // one scratch home at a time
      fresh = std::make_unique<WindowFitRun>();
      WindowFitRun& run = *fresh;
      fit_start(run);
      if (::testing::Test::HasFatalFailure()) return;
      ASSERT_TRUE(run.d.view(window).click(place)) << place;
      run.settle();
      EXPECT_FALSE(camera().moved) << place;
      FittedCamera shown;
      {
        auto& view = run.d.view(window);
        const auto canvas = view.find_id(canvas_id);
        ASSERT_TRUE(canvas) << place;
        tk::DrawList drawn;
        view.ui().draw(drawn, view.theme());  // the frame before the move, as the window shows it
        shown = fitted();
        move.act(view, {canvas->bounds.x + canvas->bounds.width / 2 - 30, canvas->bounds.y + 40});
      }
      run.settle();
      const Camera before = camera();
      EXPECT_TRUE(before.moved) << place << " after " << move.name;
      if (std::string_view(move.name) == "a drag") {
        // The drag moved the camera shown, by as much as the pointer moved.
        EXPECT_FLOAT_EQ(before.zoom, shown.zoom) << place;
        EXPECT_FLOAT_EQ(before.pan.x, shown.pan.x + 48) << place;
        EXPECT_FLOAT_EQ(before.pan.y, shown.pan.y + 28) << place;
      } else {
        EXPECT_NE(before.zoom, shown.zoom) << place;
      }
      fit_press(run.d.view(window), ShortcutAction::ToggleInspector);
      run.settle();
      {
        auto& view = run.d.view(window);
        tk::DrawList drawn;
        view.ui().draw(drawn, view.theme());
      }
      const Camera after = camera();
      EXPECT_EQ(after.pan.x, before.pan.x) << place << " after " << move.name;
      EXPECT_EQ(after.pan.y, before.pan.y) << place << " after " << move.name;
      EXPECT_EQ(after.zoom, before.zoom) << place << " after " << move.name;
      EXPECT_TRUE(after.moved) << place << " after " << move.name;
      fit_press(run.d.view(window), ShortcutAction::ToggleInspector);
      run.settle();
    }
}

TEST(WindowFitChild, ScreensAndPanels) {
  if (!testing::in_child()) GTEST_SKIP() << "runs inside WindowFit.EveryScreenPanelAndDialog";
  WindowFitRun run;
  fit_start(run);
  if (::testing::Test::HasFatalFailure()) return;
  fit_screens_and_panels(run);
  EXPECT_EQ(fit_report(run.all), "");
}

TEST(WindowFitChild, DialogsAndOverlays) {
  if (!testing::in_child()) GTEST_SKIP() << "runs inside WindowFit.EveryScreenPanelAndDialog";
  WindowFitRun run;
  fit_start(run);
  if (::testing::Test::HasFatalFailure()) return;
  fit_dialogs_and_overlays(run);
  EXPECT_EQ(fit_report(run.all), "");
}

// The smallest layout is one in which everything fits: each button and
// each label whole, as at 1024 x 768.
TEST(WindowFitChild, SmallestLayoutFitsEverything) {
  if (!testing::in_child()) GTEST_SKIP() << "runs inside WindowFit.EveryScreenPanelAndDialog";
  WindowFitRun run;
  run.window = kSmallestLayout;
  fit_start(run);
  if (::testing::Test::HasFatalFailure()) return;
  fit_screens_and_panels(run);
  fit_dialogs_and_overlays(run);
  EXPECT_EQ(fit_report(run.all), "");
}

// Below it the window scrolls that layout both ways: every button is in
// reach, none squeezed.
TEST(WindowFitChild, SmallestWindowReachesEveryButton) {
  if (!testing::in_child()) GTEST_SKIP() << "runs inside WindowFit.EveryScreenPanelAndDialog";
  WindowFitRun run;
  run.window = {200, 200};
  run.labels = false;
  fit_start(run);
  if (::testing::Test::HasFatalFailure()) return;
  fit_screens_and_panels(run);
  fit_dialogs_and_overlays(run);
  EXPECT_EQ(fit_report(run.all), "");
}

// Lays a button out `by` px right of its own place, drawn over its edge
// and past the window's: a button pushed out of the window.
struct PushedRight : tk::Widget {
  tk::Element content;
  float by;
  PushedRight(const char* label, float by_)
      : content(tk::element(tk::button(tk::text(label)).width(tk::fixed(150)).on_press(tk::msg(0)))), by(by_) {}
  tk::Node layout(tk::Tree& tree, const tk::Limits& limits) override {
    tk::Node child = content->layout(tree.children[0], tk::Limits({0, 0}, {tk::kInfinity, tk::kInfinity}));
    child.position = {by, 0};
    const tk::Size own{std::min(limits.max.width, by + child.size.width), child.size.height};
    return tk::Node(own, {std::move(child)});
  }
  void draw(const tk::Tree& t, tk::Renderer& r, const tk::Theme& th, tk::Color tc, tk::Layout l, tk::Cursor c,
            const tk::Rect& v) const override {
    content->draw(t.children[0], r, th, tc, l.child(0), c, v);
  }
  std::vector<tk::Element*> children() override { return {&content}; }
};

// The check itself, in a window of 200 x 100: a button beyond the window's
// right edge is a fault unless something scrolls it into view, and so is
// one squeezed to nothing.
TEST(WindowFit, TheCheckFindsButtonsOutOfReach) {
  auto pushed = [] { return tk::element(PushedRight("Far", 250)); };
  struct Case {
    const char* name;
    std::function<tk::Element()> view;
    std::ptrdiff_t outside, no_room;
  };
  const std::vector<Case> cases = {
      {"pushed out of the window", pushed, 1, 0},
      {"pushed out of a scroll area that scrolls only down", [&] { return tk::element(tk::scrollable(pushed())); }, 1,
       0},
      {"in a layout kept wider than the window, scrolled both ways",
       [&] { return tk::element(tk::scroll_below({450, 100}, pushed())); }, 0, 0},
      {"pushed out of a layout kept wider than the window",
       [&] { return tk::element(tk::scroll_below({300, 100}, pushed())); }, 1, 0},
      {"three 150 px buttons in a row of 200 px",
       [] {
         std::vector<tk::Element> buttons;
         for (const char* label : {"One", "Two", "Three"})
           buttons.push_back(tk::element(tk::button(tk::text(label)).width(tk::fixed(150)).on_press(tk::msg(0))));
         return tk::element(tk::row(std::move(buttons)));
       },
       0, 1},
  };
  const tk::Size window{200, 100};
  for (const Case& c : cases) {
    tk::testing::Simulator view(c.view, window);
    const std::vector<std::string> faults = fit_faults(view, window, false);
    auto count = [&](std::string_view what) {
      return std::count_if(faults.begin(), faults.end(), [&](const std::string& f) { return f.find(what) != f.npos; });
    };
    EXPECT_EQ(count("lies outside the window"), c.outside) << c.name;
    EXPECT_EQ(count("has no room"), c.no_room) << c.name;
  }
}

// A canvas of 200 x 100 drawing one text anchored at `at` (its start,
// vertically centred), moved by a translation as a map's camera does; with
// `viewport`, inside a clip of its own below a 20 px header, as a canvas
// that scrolls its rows draws them.
struct CanvasWithText : tk::Widget {
  tk::Point at;
  bool viewport = false;
  explicit CanvasWithText(tk::Point p, bool rows = false) : at(p), viewport(rows) {}
  tk::Node layout(tk::Tree&, const tk::Limits&) override { return tk::Node(tk::Size{200, 100}); }
  void draw(const tk::Tree&, tk::Renderer& r, const tk::Theme&, tk::Color, tk::Layout l, tk::Cursor,
            const tk::Rect& v) const override {
    tk::canvas::Frame frame({200, 100});
    frame.translate({10, 0});
    tk::canvas::Text t;
    t.content = "Ottawa (121)";
    t.position = {at.x - 10, at.y};
    t.align_y = tk::Alignment::Center;
    if (viewport) frame.with_clip(tk::Rect(-10, 20, 200, 80), [&](tk::canvas::Frame& f) { f.fill_text(std::move(t)); });
    else frame.fill_text(std::move(t));
    const tk::Rect b = l.bounds();
    r.push(tk::op::DrawGeometry{std::make_shared<tk::DrawList>(frame.list()), tk::Vector{b.x, b.y}, b.intersection(v)});
  }
};

// The check of texts: a field too narrow for a short value is a fault, a
// long value running on past a wide field is not; a canvas text cut by the
// canvas's edge is a fault, one inside or wholly outside it is not, nor a
// row that the canvas's own viewport cuts at its top or bottom.
TEST(WindowFit, TheCheckFindsCutFieldsAndCanvasTexts) {
  struct Case {
    const char* name;
    std::function<tk::Element()> view;
    std::ptrdiff_t faults;
    std::vector<PannedCanvas> panned = {};
  };
  auto field = [](const char* value, float width) {
    return [=] { return tk::element(tk::text_input("", value).padding(tk::Padding(7, 12)).width(tk::fixed(width))); };
  };
  auto canvas = [](tk::Point at, bool rows = false) {
    return [=] { return tk::element(tk::container(tk::element(CanvasWithText(at, rows))).padding(20)); };
  };
  const std::vector<Case> cases = {
      {"a date in a field of its width", field("2026-12-30", 120), 0},
      {"a date in a field of half its width", field("2026-12-30", 70), 1},
      {"a long text past a wide field", field("Who were the birth parents of Zofia Baran (born Nowicka)?", 250), 0},
      {"a canvas text inside", canvas({20, 50}), 0},
      {"a canvas text across the right edge", canvas({170, 50}), 1},
      {"a canvas text across the left edge", canvas({-20, 50}), 1},
      {"a canvas text wholly outside", canvas({400, 50}), 0},
      // A canvas to pan over sideways: cut at its sides, not at its top.
      {"across the right edge of a canvas wider than its view", canvas({170, 50}), 0, {{{20, 20, 200, 100}, true, false}}},
      {"across the top edge of a canvas wider than its view", canvas({20, 0}), 1, {{{20, 20, 200, 100}, true, false}}},
      {"across the right edge of another canvas to pan over", canvas({170, 50}), 1, {{{250, 20, 100, 100}, true, true}}},
      {"a canvas text across the bottom edge", canvas({20, 98}), 1},
      {"a row across the bottom of the canvas's own viewport", canvas({20, 98}, true), 0},
      {"a row across the top of the canvas's own viewport", canvas({20, 21}, true), 0},
      {"a row across the side of the canvas's own viewport", canvas({170, 60}, true), 1},
  };
  const tk::Size window{400, 300};
  for (const Case& c : cases) {
    tk::testing::Simulator view(c.view, window);
    const std::vector<std::string> faults = fit_faults(view, window, true, true, c.panned);
    EXPECT_EQ(static_cast<std::ptrdiff_t>(faults.size()), c.faults) << c.name << ": " << fmt::format("{}", fmt::join(faults, "; "));
  }
}

TEST(WindowFit, EveryScreenPanelAndDialog) {
  if (testing::in_child()) GTEST_SKIP();
  EXPECT_EQ(testing::run_in_child("WindowFitChild.*", {"QT_QPA_PLATFORM=offscreen"}), 0);
}

}  // namespace
}  // namespace corvane::ui
