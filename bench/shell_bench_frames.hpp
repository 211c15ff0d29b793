#pragma once
// The whole-window frame of the shell benches, shared by every bench
// program that links shell_bench_frames.cpp (which also holds the toolkit's
// text-rows frame they answer to).
#include <benchmark/benchmark.h>

#include <functional>

#include "gui/app/app.hpp"
#include "gui/app/panel_id.hpp"
#include "model/records.hpp"
#include "tk/element.hpp"

namespace corvane::bench {

// An open vault of this tree on the home screen, every person given a file
// time so that the recent scopes have something to choose by.
ui::App ready_shell_app(FamilyTree tree);

// update (a status tick), view, layout, draw and paint at 1280 x 800, once
// per iteration.
void shell_window_frames(benchmark::State& state, ui::App& app, const std::function<tk::Element(const ui::App&)>& view);

// The side panel's body in a 320-wide card beside the window's view.
tk::Element window_with_panel(const ui::App& app, ui::PanelId panel);

}  // namespace corvane::bench
