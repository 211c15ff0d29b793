// The places side panel with 20,000 places (made-up rows as the place state
// holds them), beside the toolkit's text-rows frame (run on two cores with
// taskset). Goals:
// - BM_PlacesPanelFrame/<0: All, 1: search "kra", 2: All scrolled half way
//   down> (the panel built, laid out, drawn and painted at 1280 x 800, its
//   rows kept) <= 2 x BM_TextRowsFrame;
// - BM_PlacesSearchKeystroke (a new search text: the rows chosen again, then
//   the frame) <= 2 x BM_TextRowsFrame.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "benchmark_main.hpp"
#include "gui/panels/places/places_panel.hpp"
#include "gui/state/place_state.hpp"
#include "tk/platform.hpp"
#include "tk/render.hpp"
#include "tk/user_interface.hpp"
#include "tk/widgets.hpp"

namespace {

using namespace corvane;

constexpr tk::Size kPanelWindow{1280, 800};

const ui::PlaceDerivedState& many_places() {
  static const ui::PlaceDerivedState places = [] {
    static const char* const stems[] = {"Kraków", "Nowa Wieś", "Zawada", "Wola", "Lipno", "Kowalewo", "Krasne", "Dąbrowa"};
    ui::PlaceDerivedState p;
    for (int i = 0; i < 20000; ++i) {
      PlaceUse row;
      row.name = fmt::format("{} {}", stems[i % 8], i);
      if (i % 3 != 0) row.note_id = fmt::format("L{}", i + 1);
      row.uses = static_cast<std::size_t>((i * 7919) % 40);
      row.has_map_coord = i % 4 != 0;
      row.off_map = i % 97 == 0;
      if (row.note_id && i % 5 != 0) p.used_place_ids.insert(*row.note_id);
      if (i % 50 == 0) p.historical_name_variants[row.name] = {"krakau"};
      p.place_uses.push_back(std::move(row));
    }
    p.place_counts = ui::count_place_uses(p.place_uses);
    return p;
  }();
  return places;
}

void ensure_panel_platform() {
  static const bool ready = [] {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    tk::init_platform(true);
    return true;
  }();
  (void)ready;
}

void panel_frame(tk::UserInterface& ui, tk::Surface& surface, const tk::Theme& theme, ui::PlacesPanelState& panel,
                 std::uint64_t revision) {
  ui::PlacesPanelInputs in;
  in.panel = &panel;
  in.places = &many_places();
  in.place_revision = revision;
  in.summary = ui::places_placed_summary(many_places().place_counts);
  ui.rebuild(ui::places_panel_view(in));
  tk::DrawList list;
  ui.draw(list, theme);
  surface.paint(list, theme.palette().background);
}

void BM_PlacesPanelFrame(benchmark::State& state) {
  ensure_panel_platform();
  tk::UserInterface ui(kPanelWindow);
  tk::Surface surface(kPanelWindow);
  const tk::Theme theme = tk::Theme::light();
  ui::PlacesPanelState panel;
  panel.place_filter = ui::PlaceListFilter::All;
  if (state.range(0) == 1) panel.place_search = "kra";
  if (state.range(0) == 2) {
    panel.list_scroll = 270000;  // as the scroll area reports it: about row 10,000
    panel.list_scroll_serial = 1;
  }
  for (auto _ : state) panel_frame(ui, surface, theme, panel, 1);
}
BENCHMARK(BM_PlacesPanelFrame)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_PlacesSearchKeystroke(benchmark::State& state) {
  ensure_panel_platform();
  tk::UserInterface ui(kPanelWindow);
  tk::Surface surface(kPanelWindow);
  const tk::Theme theme = tk::Theme::light();
  ui::PlacesPanelState panel;
  panel.place_filter = ui::PlaceListFilter::All;
  bool flip = false;
  for (auto _ : state) {
    panel.place_search = (flip = !flip) ? "kr" : "kra";
    panel_frame(ui, surface, theme, panel, 1);
  }
}
BENCHMARK(BM_PlacesSearchKeystroke)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> args(argv, argv + argc);
  static char filter[] = "--benchmark_filter=BM_TextRowsFrame|BM_Places.*";
  bool filtered = false;
  for (char* a : args) filtered = filtered || std::string_view(a).starts_with("--benchmark_filter");
  if (!filtered) args.push_back(filter);
  return corvane::bench::run_benchmarks(static_cast<int>(args.size()), args.data());
}
