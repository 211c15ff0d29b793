// corvane-vault-tool film VAULT PERSON [--seconds N | --auto | --unlimited]
// [--express] [--whole] [--legacy off|auto|N] [--legacy-card]
// [--generations G] [--no-title-card] [--frame WxH]: plans a person's
// life-story film as the map tab would from its start and prints the stops,
// the tail and the film's length from ▶ to the end card, as the Cinema tab's
// length line shows it; for an express film, the anchors of its time map
// (measured for a 1280 x 800 map unless --frame says otherwise).
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

#include <fmt/format.h>

#include "gui/app/screens/map_playback.hpp"
#include "gui/views/map/cinema.hpp"
#include "gui/views/map/framing.hpp"
#include "gui/views/map/legacy.hpp"
#include "gui/views/map/playback/frames.hpp"
#include "gui/views/map/playback/length.hpp"
#include "gui/views/map/playback/start.hpp"
#include "vault_tool_map_options.hpp"
#include "vault_tool_numbers.hpp"

namespace corvane::bench {

namespace {

// The result is exit code 2, for arguments that cannot be read; film_command returns 1 when the
// arguments were fine but the work failed.
int film_usage() {
  fmt::print(stderr,
             "usage: corvane-vault-tool film <vault> <person> [--seconds N | --auto | --unlimited] [--express] "
             "[--whole] [--legacy off|auto|N] [--legacy-card] [--generations G] [--no-title-card] [--frame WxH]\n");
  return 2;
}

// The largest int32 stands for a film with no closing month, so it is tested before month_of_index
// would turn it into a year. A year of 1901 and a month of 3 read "1901-03".
std::string film_month_text(std::int32_t index) {
  if (index == std::numeric_limits<std::int32_t>::max()) return "end";
  const auto [year, month] = ui::month_of_index(index);
  return fmt::format("{}-{:02}", year, month);
}

// The map the express time map is measured for, unless told.
constexpr tk::Size kFilmToolFrame{1280, 800};

// A duration over double keeps the fraction: 1500 ms gives 1.5, where a cast to whole seconds
// would give 1.
double film_tool_seconds(ui::FilmTime t) { return std::chrono::duration<double>(t).count(); }

std::string film_times_text(const ui::StoryTimes& t) {
  return fmt::format("roll {} s, dwell {} s, approach {} s, beat {} s, fade {} s", film_tool_seconds(t.roll),
                     film_tool_seconds(t.dwell), film_tool_seconds(t.approach), film_tool_seconds(t.beat), film_tool_seconds(t.fade));
}

}  // namespace

int film_command(int argc, char** argv) {
  // argv: program, "film", vault, person, options...
  if (argc < 4) return film_usage();
  ui::MapFilmSettings film;
  // Set here so that the card is counted only when --legacy-card asks for it, whatever the
  // settings start with.
  film.legacy_card = false;
  std::uint8_t generations = 3;
  bool title_card = true;
  tk::Size frame = kFilmToolFrame;
  for (int i = 4; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // An option that needs a value but stands last matches no branch with has_value and ends in
    // the usage text.
    const bool has_value = i + 1 < argc;
    if (arg == "--seconds" && has_value) {
      // The ++i takes the value along, so the loop does not read it again as an option. The length
      // must lie between 1 and 65535.
      const auto n = whole_number<std::uint16_t>(argv[++i]);
      if (!n || *n == 0) return film_usage();
      film.film_length = ui::film::Seconds{*n};
    } else if (arg == "--auto") {
      // --seconds, --auto and --unlimited write the same field, so the last one given wins:
      // "--seconds 90 --auto" plans an automatic length.
      film.film_length = ui::film::Auto{};
    } else if (arg == "--unlimited") {
      film.film_length = ui::film::Unlimited{};
    } else if (arg == "--express") {
      film.express = true;
    } else if (arg == "--whole") {
      film.whole_story = true;
    } else if (arg == "--legacy" && has_value) {
      // The two words are tried before the number; anything that is neither, or does not fit 0 to
      // 255, ends in the usage text.
      const std::string_view v = argv[++i];
      if (v == "off") film.legacy_length = ui::legacy::Off{};
      else if (v == "auto") film.legacy_length = ui::legacy::Auto{};
      else if (const auto n = whole_number<std::uint8_t>(v)) film.legacy_length = ui::legacy::Seconds{*n};
      else return film_usage();
    } else if (arg == "--legacy-card") {
      film.legacy_card = true;
    } else if (arg == "--no-title-card") {
      title_card = false;
    } else if (arg == "--frame" && has_value) {
      const std::string_view v = argv[++i];
      // "1280x800" splits at position 4 into "1280" and "800". Only a small x separates them, and
      // neither side may be zero.
      const std::size_t x = v.find('x');
      if (x == std::string_view::npos) return film_usage();
      const auto w = whole_number<std::uint16_t>(v.substr(0, x));
      const auto h = whole_number<std::uint16_t>(v.substr(x + 1));
      if (!w || !h || *w == 0 || *h == 0) return film_usage();
      frame = tk::Size{static_cast<float>(*w), static_cast<float>(*h)};
    } else if (arg == "--generations" && has_value) {
      const auto g = whole_number<std::uint8_t>(argv[++i]);
      if (!g) return film_usage();
      generations = *g;
    } else {
      return film_usage();
    }
  }

  // The film settings and the layout request take their generations from the same variable, so the
  // plan and the geometry agree on how far the journey goes.
  film.journey_generations = generations;
  MapToolArgs args;
  // map_tool_layout may rewrite this to the id the vault uses ("I12" to "@I12@"), so the code
  // below reads args.root and not argv[3].
  args.root = argv[3];
  args.request.life_story = true;
  args.request.journey_generations = generations;
  auto built = map_tool_layout(argv[2], args);
  // map_tool_layout has already printed the reason on stderr.
  if (!built) return 1;
  // The descendants of each generation the legacy part would show.
  film.generation_counts.assign(3, 0);
  // Generations 1 to 3 go to slots 0 to 2, so a descendant of generation 2 raises slot 1; the
  // range test keeps the index inside the three slots. This has to run before the geometry is
  // moved out of built below.
  for (const ui::MapRole& role : built->geometry.roles)
    if (role.kind == ui::MapRole::Kind::Descendant && role.generation >= 1 && role.generation <= 3)
      ++film.generation_counts[role.generation - 1];

  // The film starts at its first month, as a restart puts it.
  const std::int32_t start = ui::film_start_month(built->layout, film.whole_story);
  // A copy: only the planning clock moves to the start month, while args.request keeps the clock
  // map_tool_layout gave it, which the length measurement at the end uses.
  ui::MapLayoutRequest options = args.request;
  std::tie(options.year, options.month) = ui::month_of_index(start);
  // The geometry is moved, not copied, so from here on it is read through this pointer;
  // built->layout stays valid and is still used.
  const auto geometry = std::make_shared<const ui::MapGeometry>(std::move(built->geometry));
  // The camera where the tab puts it when the map arrives: the layout framed.
  const ui::Framing framing = ui::framing_of_layout(built->layout);
  ui::MapCamera camera;
  camera.zoom = framing.zoom;
  camera.pan = {framing.pan_x, framing.pan_y};
  const std::optional<ui::StoryPlanInput> input = ui::map_playback_plan_input(
      film, options, args.root, geometry, &built->layout, camera, ui::FilmFit{}, false);
  if (!input) {
    fmt::print(stderr, "error: nothing to plan\n");
    return 1;
  }
  const ui::StoryPlan plan = ui::compute_film_plan(*input);
  std::string out = fmt::format("film of {} from {} to {}\n", *args.root, film_month_text(start),
                                film_month_text(input->end_month));
  // steps and step_frames run in parallel: entry i of the second holds the frames of stop i.
  for (std::size_t i = 0; i < plan.steps.size(); ++i)
    out += fmt::format("stop {} ({} frames): {}\n", film_month_text(plan.steps[i].month), plan.step_frames[i].size(),
                       film_times_text(plan.steps[i].times));
  out += fmt::format("tail ({} frames): {}\n", plan.tail_frames.size(), film_times_text(plan.tail));
  if (plan.legacy_hold_mark)
    out += fmt::format("legacy hold at {}: {} s\n", film_month_text(plan.legacy_hold_mark->first),
                       film_tool_seconds(plan.legacy_hold_mark->second));
  std::optional<ui::FilmTimeMap> express_map;
  // A whole-story or unlimited film gets no time map even with --express; express_map then stays
  // empty and the length is measured without one.
  if (film.express && !film.whole_story && !std::holds_alternative<ui::film::Unlimited>(film.film_length)) {
    // The time map as the tab builds it when the film starts, over the
    // whole story's framing schedule.
    std::optional<ui::FramingSchedule> schedule_cache;
    const ui::FramingSchedule* schedule =
        ui::express_framing_schedule(schedule_cache, built->layout.max_year, geometry.get(), options, {0, 0});
    // Without a schedule the layout computed above stands in for the story, and no box for the
    // whole is passed on.
    const ui::MapLayout& story = schedule ? *schedule->story_layout : built->layout;
    const std::optional<ui::FramingBox> whole = schedule ? std::optional(schedule->whole) : std::nullopt;
    // A scratch playback that carries the film in and brings results out: express_film_time_map
    // works on it, and captions_cut and auto_length are read from it afterwards.
    ui::MapPlayback playback;
    playback.film = film;
    const std::optional<ui::FilmTimeMap> map =
        ui::express_film_time_map(playback, story, whole, camera.zoom, frame.width, frame.height);
    if (map) {
      express_map = map;
      out += fmt::format("express map from {} to {} over {} s{}\n", film_month_text(map->from), film_month_text(map->to),
                         film_tool_seconds(map->start + map->length), playback.captions_cut ? " (captions cut)" : "");
      if (map->anchors)
        for (const ui::TimeAnchor& a : *map->anchors)
          out += fmt::format("anchor {} at {} s\n", film_month_text(a.month), film_tool_seconds(a.time));
    }
    // Taken back whether or not a map came out, and before measured points at film, so that the
    // measurement works with the same automatic length.
    film.auto_length = playback.film.auto_length;
  }
  // measured only borrows film and the layout through pointers, so both must outlive the call
  // below and film must be final by now.
  ui::FilmLengthInput measured;
  measured.film = &film;
  measured.title_card = title_card;
  measured.options = args.request;
  measured.focus = args.root;
  measured.geometry = geometry;
  measured.layout = &built->layout;
  measured.express_map = express_map;
  const std::optional<ui::FilmTime> length = ui::film_length_to_end_card(measured);
  if (!length) {
    fmt::print(stderr, "error: the film's length cannot be measured\n");
    return 1;
  }
  out += fmt::format("length {} s\n", film_tool_seconds(*length));
  // The text is gathered and written once at the end, so a run that fails earlier leaves stdout
  // empty. The flush is checked too, because a full disk may show only when the buffer is written
  // out.
  if (std::fwrite(out.data(), 1, out.size(), stdout) != out.size() || std::fflush(stdout) != 0) {
    fmt::print(stderr, "error: cannot write the plan\n");
    return 1;
  }
  return 0;
}

}  // namespace corvane::bench
