// corvane-vault-tool map-layout <vault> [--year Y] [--month M] [--hide GROUPS] [--journey N]
//   [--no-deceased] [--places] [--life-story] [--surname T] [--tag T] [--span A:B]
//   [--root ID [--full-spouse] [--full-descendants] [--afterlife]] [--portrait ID DIR]:
// the map's layout at one moment as one JSON document, from the geometry the
// map tab builds (the whole vault unless filtered). The clock defaults to
// December (of the geometry's last year unless --year); GROUPS is a comma list of event
// groups 0-4 to hide. --portrait runs the geometry job's portrait for the
// person and writes face.png, shadow.png and silhouette.png into DIR (those
// it makes), or says on stderr why there is none.
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "gui/jobs/map_geometry_job.hpp"
#include "gui/views/map/geometry.hpp"
#include "gui/views/map/layout.hpp"
#include "load/vault_load.hpp"
#include "model/family_walks.hpp"
#include "places/gazetteer.hpp"
#include "places/pack.hpp"
#include "tk/image_decode.hpp"
#include "vault/media_store.hpp"
#include "vault_tool_map_options.hpp"
#include "vault_tool_numbers.hpp"

namespace corvane::bench {

namespace {

using nlohmann::ordered_json;

// Exit code 2 marks arguments that could not be parsed; a missing person, an unreadable vault or a
// failed write gives 1.
int map_layout_usage() {
  fmt::print(stderr,
             "usage: corvane-vault-tool map-layout <vault> [--year Y] [--month M] [--hide GROUPS] [--journey N] "
             "[--no-deceased] [--places] [--life-story] [--surname T] [--tag T] [--span A:B] "
             "[--root ID [--full-spouse] [--full-descendants] [--afterlife]] [--portrait ID DIR]\n");
  return 2;
}

// Gives an object with a single member whose name tells the key's form: {"record": text} for a
// note, {"legacy": text} for any other form.
ordered_json key_json(const ui::MapPlaceKey& key) {
  return ordered_json{{key.form == ui::MapPlaceKey::Form::Note ? "record" : "legacy", key.text}};
}

// An empty optional becomes null instead of a left-out member, so that entries of one list have
// the same members.
template <class T>
ordered_json optional_json(const std::optional<T>& value) {
  return value ? ordered_json(*value) : ordered_json(nullptr);
}

// A descendant without a branch is written as branch 0, while a partner without one gets null. A
// kind the switch does not name gives null for the whole role.
ordered_json role_json(const ui::MapRole& role) {
  switch (role.kind) {
    case ui::MapRole::Kind::Focus: return ordered_json{{"kind", "focus"}};
    case ui::MapRole::Kind::Partner:
      return ordered_json{{"kind", "partner"}, {"generation", role.generation}, {"branch", optional_json(role.branch)}};
    case ui::MapRole::Kind::Descendant:
      return ordered_json{{"kind", "descendant"}, {"generation", role.generation}, {"branch", role.branch.value_or(0)}};
  }
  return nullptr;
}

// "I12" names the person "@I12@" when the vault has no "I12".
std::string person_key(const FamilyTree& tree, const std::string& id) {
  // The id as typed wins. When neither spelling is in the vault it comes back unchanged, so
  // callers must still check that the person exists.
  if (!tree.persons.contains(id) && tree.persons.contains(fmt::format("@{}@", id))) return fmt::format("@{}@", id);
  return id;
}

// Writes the portrait's pictures; 0, or 1 when one cannot be written.
int write_portrait_files(const std::filesystem::path& vault, const Person& person, const std::filesystem::path& dir) {
  const ui::PortraitRequest request{vault, person.media};
  // A person without a usable picture is not a failure: the reason goes to stderr and the result
  // stays 0, as it does for a picture that cannot be decoded.
  if (!resolve_portrait_image(vault, person.media)) {
    fmt::print(stderr, "no portrait: {} has no picture inside the vault\n", person.id);
    return 0;
  }
  std::optional<ui::PortraitPixels> pixels = ui::map_portrait_pixels(request);
  if (!pixels) {
    fmt::print(stderr, "no portrait: the picture of {} cannot be decoded\n", person.id);
    return 0;
  }
  std::error_code ec;
  // This form does not throw; a folder that could not be made shows up as failed writes below,
  // which set the exit code.
  std::filesystem::create_directories(dir, ec);
  auto write = [&](const ui::RgbaImage& image, const char* name) {
    const tk::DecodedRgba out{image.width, image.height, image.pixels};
    if (tk::write_rgba_image(out, dir / name, "png")) {
      // The written paths go to stderr because stdout carries the JSON document, which must stay
      // parseable.
      fmt::print(stderr, "{}\n", (dir / name).string());
      return true;
    }
    fmt::print(stderr, "error: cannot write {}\n", (dir / name).string());
    return false;
  };
  bool ok = write(pixels->face, "face.png");
  // write stands before "&& ok" so that it runs even after an earlier failure; the other way
  // round, a failed face.png would skip the remaining pictures.
  if (pixels->shadow) ok = write(*pixels->shadow, "shadow.png") && ok;
  else fmt::print(stderr, "no shadow: no shape could be read from the picture\n");
  if (pixels->silhouette) ok = write(*pixels->silhouette, "silhouette.png") && ok;
  else fmt::print(stderr, "no silhouette: the picture has no transparent background\n");
  return ok ? 0 : 1;
}

ordered_json point_json(const ui::RoutePoint& p) {
  return ordered_json{{"year", p.year}, {"month", p.month}, {"x", p.x}, {"y", p.y}};
}

// ordered_json keeps members in the order they are added, so the order of statements here is the
// order in the output. It stores them in a vector, and adding a member can move the others: each
// reference taken from out must be done with before the next out["..."] adds a name.
ordered_json layout_json(const ui::MapLayout& layout) {
  ordered_json out;
  ordered_json& events = out["events"] = ordered_json::array();
  for (const ui::LaidOutEvent& e : layout.events)
    events.push_back({{"person_id", e.person_id},   {"person_name", e.person_name},
                      {"kind", e.kind},             {"year", e.year},
                      {"month", e.month},           {"date", e.date},
                      {"place", key_json(e.place)}, {"place_label", e.place_label},
                      {"event_type", optional_json(e.event_type)}, {"note", optional_json(e.note)},
                      {"age", optional_json(e.age)}, {"x", e.x},
                      {"y", e.y},                   {"place_x", e.place_x},
                      {"place_y", e.place_y},       {"is_key_stop", e.is_key_stop},
                      {"current", e.current},       {"status", e.status}});
  ordered_json& lines = out["person_lines"] = ordered_json::array();
  for (const ui::PersonLine& l : layout.person_lines) {
    // Started as an array so that a line without points is written as [] and not null; each point
    // is a pair [x, y].
    ordered_json points = ordered_json::array();
    for (const auto& [x, y] : l.points) points.push_back({x, y});
    lines.push_back({{"person_id", l.person_id}, {"year", l.year}, {"points", std::move(points)}});
  }
  ordered_json& places = out["places"] = ordered_json::array();
  for (const ui::PlaceTally& t : layout.places)
    places.push_back({{"key", key_json(t.key)}, {"label", t.label}, {"short", t.short_label},
                      {"historical_name", optional_json(t.historical_name)}, {"count", t.count},
                      {"x", t.x}, {"y", t.y}});
  ordered_json& groups = out["place_groups"] = ordered_json::array();
  for (const ui::MapPlaceGroup& g : layout.place_groups)
    groups.push_back({{"key", key_json(g.key)}, {"label", g.label}, {"events", g.events}, {"persons", g.persons},
                      {"latest", g.latest}, {"position", {g.position.first, g.position.second}}});
  ordered_json& approx = out["approximate_labels"] = ordered_json::array();
  for (const ui::ApproximateLabel& a : layout.approximate_labels)
    approx.push_back({{"key", key_json(a.key)}, {"text", a.text}, {"x", a.x}, {"y", a.y}});
  ordered_json& placed = out["placed_places"] = ordered_json::array();
  for (const ui::PlaceLabel& p : layout.placed_places)
    placed.push_back({{"key", key_json(p.key)}, {"name", p.name}, {"shown", p.shown}, {"x", p.x}, {"y", p.y},
                      {"count", p.count}});
  ordered_json& links = out["links"] = ordered_json::array();
  for (const ui::MapLink& l : layout.links)
    links.push_back({{"events", l.events}, {"from", {l.from_x, l.from_y}}, {"to", {l.to_x, l.to_y}},
                     {"marriage", l.marriage}});
  ordered_json& routes = out["routes"] = ordered_json::array();
  for (const ui::MapRoute& r : layout.routes) {
    // Route points carry their year and month as well, so they are objects from point_json, unlike
    // the bare pairs of person_lines.
    ordered_json points = ordered_json::array();
    for (const ui::RoutePoint& p : r.points) points.push_back(point_json(p));
    routes.push_back({{"person_id", r.person_id}, {"points", std::move(points)}, {"hosted", r.hosted},
                      {"dashed", r.dashed}, {"role", role_json(r.role)}});
  }
  out["route_bends"] = layout.route_bends;
  out["branch_roots"] = layout.branch_roots;
  out["appearance_moments"] = layout.appearance_moments;
  out["root_stops"] = layout.root_stops;
  ordered_json& locate = out["locate_entries"] = ordered_json::array();
  for (const ui::LocateEntry& l : layout.locate_entries) locate.push_back({{"person_id", l.person_id}, {"label", l.label}});
  out["surnames"] = layout.surnames;
  out["tags"] = layout.tags;
  out["root_afterlife"] = optional_json(layout.root_afterlife);
  out["waiting_places"] = layout.waiting_places;
  out["root_key_stops"] = layout.root_key_stops;
  out["root_event_count"] = layout.root_event_count;
  out["min_year"] = layout.min_year;
  out["max_year"] = layout.max_year;
  out["world_w"] = layout.world_w;
  out["world_h"] = layout.world_h;
  out["routes_trimmed"] = layout.routes_trimmed;
  return out;
}

}  // namespace

// Reads options from argv[first] on and returns false at the first one it cannot use, leaving what
// came before it in args. Options it does not know go to extra, which gets the index and returns
// how many arguments it used, the option itself included; 0 or less means it does not know it
// either.
bool parse_map_tool_args(int argc, char** argv, int first, MapToolArgs& args,
                         const std::function<int(int)>& extra) {
  ui::MapSelection& selection = args.selection;
  ui::MapLayoutRequest& request = args.request;
  for (int i = first; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const bool has_value = i + 1 < argc;
    if (arg == "--year" && has_value) {
      if (!(args.year = whole_number<std::int32_t>(argv[++i]))) return false;
    } else if (arg == "--month" && has_value) {
      args.month = whole_number<std::uint8_t>(argv[++i]);
      // The type already rules out negative values, so only the upper end is tested.
      if (!args.month || *args.month > 12) return false;
    } else if (arg == "--hide" && has_value) {
      std::string_view list = argv[++i];
      // For "0,3" the first round takes "0" and leaves "3"; the second finds no comma, takes the
      // rest and empties the list, which ends the loop. An empty value hides nothing, and a second
      // --hide adds to the first.
      while (!list.empty()) {
        const std::size_t comma = list.find(',');
        const auto group = whole_number<std::uint8_t>(list.substr(0, comma));
        if (!group || *group > 4) return false;
        request.hidden_groups.insert(*group);
        list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
      }
    } else if (arg == "--journey" && has_value) {
      const auto n = whole_number<std::uint8_t>(argv[++i]);
      if (!n) return false;
      request.journey_generations = *n;
    } else if (arg == "--no-deceased") {
      request.show_deceased = false;
    } else if (arg == "--places") {
      request.points_at_places = true;
    } else if (arg == "--life-story") {
      request.life_story = true;
    } else if (arg == "--surname" && has_value) {
      selection.surname = argv[++i];
    } else if (arg == "--tag" && has_value) {
      selection.tag = argv[++i];
    } else if (arg == "--span" && has_value) {
      const std::string_view span = argv[++i];
      // The search starts at 1 so that A has at least one character: "1850:1900" splits at 4,
      // while ":1900" is refused.
      const std::size_t colon = span.find(':', 1);
      if (colon == std::string_view::npos) return false;
      const auto from = whole_number<std::int32_t>(span.substr(0, colon));
      const auto to = whole_number<std::int32_t>(span.substr(colon + 1));
      // A and B may be equal, which selects a single year; a span that runs backwards is refused.
      if (!from || !to || *from > *to) return false;
      selection.year_span = std::pair{*from, *to};
    } else if (arg == "--root" && has_value) {
      args.root = argv[++i];
    } else if (arg == "--full-spouse") {
      selection.full_spouse_route = true;
    } else if (arg == "--full-descendants") {
      selection.full_descendant_routes = true;
    } else if (arg == "--afterlife") {
      selection.afterlife = true;
    } else {
      // extra is tried last, so it cannot take over an option handled above. For "--portrait ID
      // DIR" it returns 3: i moves on by 2 here and by 1 in the loop, to the argument after DIR.
      const int used = extra ? extra(i) : 0;
      if (used <= 0) return false;
      i += used - 1;
    }
  }
  return true;
}

// Besides its result it completes args: the root becomes the id found in the vault, and the
// request gets its year and month, which film_command reads afterwards. It prints its own error
// before returning nothing, so callers only pass on exit code 1.
std::optional<MapToolLayout> map_tool_layout(const std::filesystem::path& vault, MapToolArgs& args) {
  // The place index and the region names that label the map's places (the
  // installed pack's, or the built-in table unpacked) are made ready while
  // the vault is read: in the window they are long ready when the map opens.
  Gazetteer places;
  // The thread writes places through a reference, so nothing else may touch places until the join.
  std::thread places_ready([&] {
    effective_admin_names(installed_place_pack());
    places = load_place_index(vault);
  });
  auto loaded = read_family_tree_read_only(vault);
  // The join comes before the result is tested: returning with the thread still joinable would end
  // the program through std::terminate.
  places_ready.join();
  if (!loaded) {
    fmt::print(stderr, "error: {}\n", loaded.error().display());
    return std::nullopt;
  }
  MapToolLayout out;
  // The tree is held on the heap, so its address stays the same when the MapToolLayout is moved to
  // the caller and, in map_layout_command, moved once more.
  out.tree = std::make_unique<FamilyTree>(std::move(*loaded));
  const FamilyTree& tree = *out.tree;
  if (args.root) {
    // Kept because args.root is overwritten on the next line, and the error should name the person
    // as the user typed it.
    const std::string given = *args.root;
    *args.root = person_key(tree, given);
    if (!tree.persons.contains(*args.root)) {
      fmt::print(stderr, "error: no person {}\n", given);
      return std::nullopt;
    }
    // The root's descendants, each mapped to the parent it was reached through.
    std::map<std::string, std::string> lineage;
    // With root I1, child I2 and grandchild I3 this gives I2 to I1 and I3 to I2. The root itself
    // is left out, and emplace keeps the first parent when a descendant is reached more than once.
    for (const RelativeEntry& entry : reachable_relatives(tree, *args.root, false, true))
      if (entry.linked_to && entry.id != *args.root) lineage.emplace(entry.id, *entry.linked_to);
    args.selection.lineage = std::move(lineage);
    args.selection.lineage_root = *args.root;
  }
  ui::MapGeometryInput input;
  input.tree = &tree;
  input.places = &places;
  // The selection, lineage included, has to be complete here, because it decides what goes into
  // the geometry; the request acts only later, on the layout.
  out.geometry = ui::build_map_geometry(input, args.selection);
  // The default year comes out of the geometry, so the clock can be set only after the build.
  // "--year 1900" alone means December 1900; with neither option it is December of the last year.
  args.request.year = args.year.value_or(out.geometry.max_year);
  args.request.month = args.month.value_or(12);
  out.layout = ui::compute_map_layout(out.geometry, args.request);
  return out;
}

int map_layout_command(int argc, char** argv) {
  // argv: program, "map-layout", vault, options...
  if (argc < 3) return map_layout_usage();
  const std::filesystem::path vault = argv[2];
  MapToolArgs args;
  std::optional<std::pair<std::string, std::filesystem::path>> portrait;
  // The callback accepts --portrait only when both ID and DIR follow; otherwise it returns 0 and
  // parsing ends in the usage text.
  const bool parsed = parse_map_tool_args(argc, argv, 3, args, [&](int i) {
    if (std::string_view(argv[i]) != "--portrait" || i + 2 >= argc) return 0;
    portrait = std::pair{std::string(argv[i + 1]), std::filesystem::path(argv[i + 2])};
    return 3;
  });
  if (!parsed) return map_layout_usage();
  auto found = map_tool_layout(vault, args);
  if (!found) return 1;
  // A run lays out one vault and ends: taking its tree, geometry and layout
  // apart at exit would be a tenth of the run, for memory the system takes
  // back anyway. Reachable from a static, so leak checkers see it in use.
  static auto* const kept = new std::optional<MapToolLayout>();
  *kept = std::move(found);
  const std::optional<MapToolLayout>& built = *kept;
  const FamilyTree& tree = *built->tree;
  // The person is looked up before anything is printed, so a wrong id gives an error and an empty
  // stdout rather than a layout followed by a failure.
  if (portrait) {
    const std::string given = portrait->first;
    portrait->first = person_key(tree, given);
    if (!tree.persons.contains(portrait->first)) {
      fmt::print(stderr, "error: no person {}\n", given);
      return 1;
    }
  }
  const std::string text = layout_json(built->layout).dump(1) + "\n";
  // Both the write and the flush are checked, so a closed pipe or a full disk gives exit code 1
  // instead of a cut document reported as success.
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
    fmt::print(stderr, "error: cannot write the layout\n");
    return 1;
  }
  // The pictures come after the layout, so exit code 1 from here means that a picture failed while
  // the JSON is already complete. The lookup above ensures that at() finds the person.
  if (portrait) return write_portrait_files(vault, tree.persons.at(portrait->first), portrait->second);
  return 0;
}

}  // namespace corvane::bench
