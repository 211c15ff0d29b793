// Every person of the example vault, in each film mode: the film plan
// builds, keeps its invariants and its length is measured.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "gui/views/map/cinema.hpp"
#include "gui/views/map/framing.hpp"
#include "gui/views/map/legacy.hpp"
#include "gui/views/map/playback/frames.hpp"
#include "load/vault_load.hpp"
#include "model/family_walks.hpp"
#include "places/gazetteer.hpp"
#include "places/pack.hpp"
#include "film_fixture.hpp"
#include "test_support.hpp"

namespace corvane::ui {
namespace {

TEST(MapFilmVault, EveryPersonEveryMode) {
  const auto vault = corvane::testing::source_dir() / "examples/vault";
  auto loaded = read_family_tree_read_only(vault);
  ASSERT_TRUE(loaded);
  const FamilyTree& tree = *loaded;
  const Gazetteer places = load_place_index(vault);
  // Entry 0 keeps the default settings as the baseline. The others each change the film length,
  // the express switch, or the whole story with a 5 s legacy part and its card.
  MapFilmSettings modes[4];
  modes[1].film_length = film::Seconds{30};
  modes[2].film_length = film::Auto{};
  modes[2].express = true;
  modes[3].whole_story = true;
  modes[3].legacy_length = legacy::Seconds{5};
  modes[3].legacy_card = true;
  std::size_t planned = 0;
  for (const auto& [id, person] : tree.persons) {
    MapSelection sel;
    std::map<std::string, std::string> lineage;
    // Links each relative to the person it was reached through. The root itself and relatives
    // without a link are left out, and emplace keeps the first link if an id comes up twice.
    for (const RelativeEntry& e : reachable_relatives(tree, id, false, true))
      if (e.linked_to && e.id != id) lineage.emplace(e.id, *e.linked_to);
    sel.lineage = std::move(lineage);
    sel.lineage_root = id;
    MapGeometryInput input;
    input.tree = &tree;
    input.places = &places;
    auto g = std::make_shared<const MapGeometry>(build_map_geometry(input, sel));
    // Laid out at December of the last year, so the start month and the framing below are taken
    // from the finished story. One layout serves the four modes.
    MapLayoutRequest end;
    end.life_story = true;
    end.year = g->max_year;
    end.month = 12;
    const MapLayout layout = compute_map_layout(*g, end);
    // Taken by value: the generation counts set below must not leak into the table shared by all
    // persons.
    for (MapFilmSettings film : modes) {
      SCOPED_TRACE(id);
      film.generation_counts = {2, 1};
      MapLayoutRequest options = end;
      // Only the start moves back; the layout stays that of the end. The month index is split into
      // the year and month the request wants.
      std::tie(options.year, options.month) = month_of_index(film_start_month(layout, film.whole_story));
      const Framing f = framing_of_layout(layout);
      MapCamera camera;
      camera.zoom = f.zoom;
      camera.pan = {f.pan_x, f.pan_y};
      camera.stage = Stage{tk::Rect(0, 0, 1000, 700), {1000, 700}, {2000, 1000}};
      const std::optional<StoryPlanInput> in =
          map_playback_plan_input(film, options, id, g, &layout, camera, FilmFit{}, false);
      // Without an input there is nothing to dereference below, so the test ends here, with the
      // person's id in the trace.
      ASSERT_TRUE(in);
      const StoryPlan p = compute_film_plan(*in);
      film_testing::expect_film_plan_invariants(p);
      EXPECT_TRUE(film_length_job(*in));
      ++planned;
    }
  }
  // A vault with no persons would skip the loop and pass without checking one plan.
  EXPECT_GT(planned, 0u);
}

}  // namespace
}  // namespace corvane::ui
