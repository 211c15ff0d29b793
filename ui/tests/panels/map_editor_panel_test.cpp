// The map editor's panel as drawn from the editor's record and the current
// overlay: what each tool shows, the counter, the list's labels, and the
// actions its controls send.
#include "gui/panels/map_editor/map_editor_panel.hpp"

#include <gtest/gtest.h>

#include "gui/app/message.hpp"
#include "gui/app/messages/panels.hpp"
#include "gui/app/ui_msg.hpp"
#include "i18n/locale.hpp"
#include "tk/render.hpp"
#include "tk/testing.hpp"

#include <fmt/format.h>

#include "../gallery/gallery_support.hpp"

namespace corvane::ui {
namespace {

using Kind = MapEditTool::Kind;

struct PanelProbe {
  MapEditorState state;
  std::vector<Message> sent;
  tk::testing::Simulator sim{[this] { return map_editor_panel_view(state, kOfferedPoiKinds); }, {360, 900}};
  PanelProbe() {
    sim.set_update([this](const tk::Message& m) {
      if (const Message* mine = message_of(m)) sent.push_back(*mine);
    });
  }
  bool shows(std::string_view text) {
    sim.rebuild();
    return sim.find_text(text).has_value();
  }
  const MapEditAction* last() {
    if (sent.empty()) return nullptr;
    const auto* e = sent.back().get_if<m::MapEdit>();
    return e && e->v0 ? &e->v0->action : nullptr;
  }
};

TEST(MapEditorPanel, WhatEachToolShows) {
  set_current_map_overlay(MapOverlay{});
  PanelProbe p;
  EXPECT_TRUE(p.shows("Draw"));
  EXPECT_TRUE(p.shows("Church"));
  EXPECT_TRUE(p.shows("Forest"));
  EXPECT_FALSE(p.shows("Castle"));  // read from files, never offered
  EXPECT_TRUE(p.shows("Drawn elements"));
  EXPECT_TRUE(p.shows("Nothing drawn yet"));
  EXPECT_FALSE(p.shows("Finish"));
  p.state.tool = {Kind::Land};
  EXPECT_TRUE(p.shows("0 points"));
  EXPECT_TRUE(p.shows("Finish"));
  EXPECT_FALSE(p.shows("Undo point"));
  EXPECT_FALSE(p.sim.find_id("mapedit-name"));
  p.sim.click("Finish");
  EXPECT_TRUE(p.sent.empty()) << "Finish waits for the first point";
  p.state.vertices = {{1, 1}};
  EXPECT_TRUE(p.shows("1 point"));
  EXPECT_TRUE(p.shows("Undo point"));
  EXPECT_TRUE(p.shows("Discard"));
  p.sim.click("Finish");
  ASSERT_TRUE(p.last());
  EXPECT_TRUE(std::holds_alternative<map_edit::Finish>(*p.last()));
  p.state.vertices = {{1, 1}, {2, 2}, {3, 3}};
  p.state.tool = {Kind::Country};
  p.state.error_key = "mapedit.need_name";
  EXPECT_TRUE(p.shows("3 points"));
  EXPECT_TRUE(p.shows("Give it a name first."));
  EXPECT_TRUE(p.sim.find_id("mapedit-name"));
  p.sim.click("Mill");
  ASSERT_TRUE(p.last());
  EXPECT_EQ(std::get<map_edit::Tool>(*p.last()).tool, (MapEditTool{Kind::Poi, PoiSymbol::Mill}));
}

TEST(MapEditorPanel, ListAndSelection) {
  set_current_map_overlay(MapOverlay{{OverlayFeature::River{std::nullopt, {{1, 1}, {2, 2}}}},
                                     {OverlayFeature::Poi{PoiSymbol::Mill, 1, 1, "Old mill"}},
                                     {OverlayFeature::Land{{{{0, 0}, {0, 1}, {1, 1}}}}}});
  PanelProbe p;
  EXPECT_TRUE(p.shows("(unnamed) · River"));
  EXPECT_TRUE(p.shows("Old mill · Mill"));
  EXPECT_TRUE(p.shows("(unnamed) · Landmass"));
  p.state.tool = {Kind::Select};
  EXPECT_TRUE(p.shows("Click an element on the map to pick it."));
  EXPECT_FALSE(p.shows("Move"));
  p.state.selected = 2;
  EXPECT_TRUE(p.shows("Selected · Landmass"));
  EXPECT_TRUE(p.shows("Move"));
  EXPECT_TRUE(p.shows("Deselect"));
  EXPECT_FALSE(p.shows("Save name"));
  p.sim.click("Delete");
  ASSERT_TRUE(p.last());
  EXPECT_EQ(std::get<map_edit::Delete>(*p.last()).index, 2u);
  p.state.selected = 1;
  p.state.move_armed = true;
  EXPECT_TRUE(p.shows("Save name"));
  EXPECT_TRUE(p.shows("Click the map — the element moves there whole."));
  // The ✕ of the second row deletes that element.
  p.sim.rebuild();
  std::vector<tk::testing::Found> crosses;
  for (const auto& f : p.sim.all_texts())
    if (f.text == "✕") crosses.push_back(f);
  ASSERT_EQ(crosses.size(), 3u);
  p.sim.click_at(crosses[1].bounds.center());
  ASSERT_TRUE(p.last());
  EXPECT_EQ(std::get<map_edit::Delete>(*p.last()).index, 1u);
  set_current_map_overlay(std::nullopt);
}

// While the drawing's file does not read, every tool is disabled: a click
// picks none, instead of a drawing that only Finish refuses. Mended, they
// work again.
TEST(MapEditorPanel, ToolsAreDisabledWhileTheFileCannotBeRead) {
  set_current_map_overlay(MapOverlay{});
  set_map_overlay_problem("at line 1 column 3: syntax error");
  PanelProbe p;
  for (const char* tool : {"Church", "Mill", "River", "Country", "Landmass", "Select"}) {
    SCOPED_TRACE(tool);
    EXPECT_TRUE(p.shows(tool));
    p.sim.click(tool);
    EXPECT_TRUE(p.sent.empty()) << "a disabled tool sends nothing";
  }
  EXPECT_TRUE(p.sim.find_id("map-editor-unreadable"));
  set_map_overlay_problem(std::nullopt);
  EXPECT_TRUE(p.shows("Church"));
  p.sim.click("Church");
  ASSERT_TRUE(p.last());
  EXPECT_TRUE(std::holds_alternative<map_edit::Tool>(*p.last()));
  set_current_map_overlay(std::nullopt);
}

// The panel drawing a country with an error, and selecting a mill, in the
// window's two themes.
TEST(MapEditorPanelGallery, DrawingAndSelecting) {
  gallery::register_window_fonts();
  const std::filesystem::path dir = gallery::gallery_dir() / "map-editor";
  std::filesystem::create_directories(dir);
  set_current_map_overlay(MapOverlay{{OverlayFeature::River{std::nullopt, {{1, 1}, {2, 2}}}},
                                     {OverlayFeature::Poi{PoiSymbol::Mill, 1, 1, "Old mill"}},
                                     {OverlayFeature::Country{"Triland", {{{0, 0}, {0, 1}, {1, 1}}}}}});
  for (bool dark : {false, true}) {
    for (bool selecting : {false, true}) {
      MapEditorState state;
      if (selecting) {
        state.tool = {Kind::Select};
        state.selected = 1;
        state.rename_text = "Old mill";
        state.move_armed = true;
      } else {
        state.tool = {Kind::Country};
        state.vertices = {{1, 1}, {2, 2}, {3, 3}};
        state.error_key = "mapedit.need_name";
      }
      tk::testing::Simulator sim([&] { return map_editor_panel_view(state, kOfferedPoiKinds); }, {340, 720},
                                 gallery::app_theme(dark));
      const std::string name = fmt::format("{}-{}.png", selecting ? "select" : "draw", dark ? "dark" : "light");
      ASSERT_TRUE(tk::save_png(sim.snapshot(), dir / name)) << name;
    }
  }
  set_current_map_overlay(std::nullopt);
}

}  // namespace
}  // namespace corvane::ui
