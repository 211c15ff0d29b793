// corvane-vault-tool network-layout <vault> [--person ID] [--depth N] [--places] [--family-nodes]
//   [--marriages] [--relations]: the network the window shows, settled as the
//   window's ticks settle it, one JSON line per node (id, kind, x, y).
// corvane-vault-tool timeline-layout <vault> [--person ID] [--hide 0,1,…]: the timeline's
//   layout, a line with its span, then one JSON line per lane with its markers.
#include <algorithm>
#include <charconv>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "config/app_config.hpp"
#include "gui/state/back_references.hpp"
#include "gui/views/network/graph.hpp"
#include "gui/views/network/simulation.hpp"
#include "gui/views/timeline/layout.hpp"
#include "load/vault_load.hpp"

namespace corvane::bench {
namespace {

// An unsigned parse that must use up the whole text: "12" gives 12, while "", "-1", "3x" and
// 4294967296, one past the range, all give none.
std::optional<std::uint32_t> layout_tool_number(std::string_view v) {
  std::uint32_t n = 0;
  auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
  if (ec != std::errc() || end != v.data() + v.size()) return std::nullopt;
  return n;
}

// "I12" names the person "@I12@".
std::string layout_tool_person(const FamilyTree& tree, std::string id) {
  // An id that exists as typed wins over its enclosed form. One that matches neither way comes
  // back unchanged, so the caller's error shows what was typed.
  if (!tree.persons.contains(id) && tree.persons.contains(fmt::format("@{}@", id))) return fmt::format("@{}@", id);
  return id;
}

// The vault's graph, the person named ("I12" for "@I12@") made its id; none,
// with the error printed, when the vault does not load or has no such person.
std::optional<FamilyTree> layout_tool_load(const char* vault, std::optional<std::string>& person) {
  auto loaded = read_family_tree(vault);
  if (!loaded) {
    fmt::print(stderr, "error: {}\n", loaded.error().display());
    return std::nullopt;
  }
  // The argument is both input and output: after a successful load it holds an id that exists in
  // the returned graph, and the commands hand that id on to the layouts.
  if (person) {
    *person = layout_tool_person(*loaded, *person);
    if (!loaded->persons.contains(*person)) {
      fmt::print(stderr, "error: no person {}\n", *person);
      return std::nullopt;
    }
  }
  // Moved out of the local result, so the whole graph is not copied.
  return std::move(*loaded);
}

// The returned views point at string literals and stay valid after the call. The final return
// covers a value outside the three enumerators.
std::string_view layout_tool_kind(ui::NetworkNodeKind kind) {
  switch (kind) {
    case ui::NetworkNodeKind::Person: return "Person";
    case ui::NetworkNodeKind::Family: return "Family";
    case ui::NetworkNodeKind::Place: return "Place";
  }
  return "Person";
}

}  // namespace

// Options are read in full before the vault is loaded, so a bad command line ends with 2 without
// touching the vault; a failed load or unknown person ends with 1.
int network_layout_command(int argc, char** argv) {
  if (argc < 3) {
    fmt::print(stderr,
               "usage: corvane-vault-tool network-layout <vault> [--person ID] [--depth N] [--places] "
               "[--family-nodes] [--marriages] [--relations]\n");
    return 2;
  }
  std::optional<std::string> person;
  ui::NetworkOptions options;
  for (int i = 3; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // An option that needs a value but stands last fails this test and ends in the unknown option
    // branch. When given twice, the later person replaces the earlier.
    if (arg == "--person" && i + 1 < argc) {
      person = argv[++i];
    } else if (arg == "--depth" && i + 1 < argc) {
      const auto n = layout_tool_number(argv[++i]);
      if (!n) return fmt::print(stderr, "not a depth: {}\n", argv[i]), 2;
      // Out-of-range depths are pulled in rather than refused: 0 becomes 1 and 20 becomes 8.
      options.depth = std::clamp<std::uint32_t>(*n, 1, 8);
    } else if (arg == "--places") {
      options.places = true;
    } else if (arg == "--family-nodes") {
      options.family_nodes = true;
    } else if (arg == "--marriages") {
      options.marriages = true;
    } else if (arg == "--relations") {
      options.relations = true;
    } else {
      fmt::print(stderr, "unknown option: {}\n", arg);
      return 2;
    }
  }
  auto loaded = layout_tool_load(argv[2], person);
  if (!loaded) return 1;
  // The default forces, as a window without saved forces uses them.
  const GraphForcesConfig forces;
  // The view handed over points into the local person string, already resolved by the load.
  ui::NetworkLayout layout =
      ui::network_layout(ui::build_network_graph(*loaded, person ? std::optional<std::string_view>(*person) : std::nullopt, options),
                         forces);
  // Settling has to come before the printing loop, which reads the positions from this same
  // simulation state.
  const std::size_t steps = ui::settle_network(layout.sim, ui::network_step_threads());
  // Nodes and positions are parallel: index i names the same node in both.
  for (std::size_t i = 0; i < layout.graph.nodes.size(); ++i) {
    const ui::NetworkNode& n = layout.graph.nodes[i];
    nlohmann::json line{{"id", n.id},
                        {"kind", layout_tool_kind(n.kind)},
                        {"x", layout.sim.positions[i].x},
                        {"y", layout.sim.positions[i].y}};
    fmt::print("{}\n", line.dump());
  }
  // The summary goes to stderr so that stdout holds nothing but JSON lines.
  fmt::print(stderr, "{} nodes, {} edges, {} steps\n", layout.graph.nodes.size(), layout.graph.edges.size(), steps);
  return 0;
}

int timeline_layout_command(int argc, char** argv) {
  if (argc < 3) {
    fmt::print(stderr, "usage: corvane-vault-tool timeline-layout <vault> [--person ID] [--hide 0,1,…]\n");
    return 2;
  }
  std::optional<std::string> person;
  std::set<ui::EventBucket> hidden;
  for (int i = 3; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--person" && i + 1 < argc) {
      person = argv[++i];
    } else if (arg == "--hide" && i + 1 < argc) {
      std::string_view list = argv[++i];
      // Takes one number per round: "0,3" inserts 0, leaves "3", inserts 3 and leaves nothing. An
      // empty item as in "1,,2" is refused, but a trailing comma as in "1," simply ends the loop.
      // Repeated options add to the same set.
      while (!list.empty()) {
        const std::size_t comma = list.find(',');
        const auto n = layout_tool_number(list.substr(0, comma));
        // The range is checked before the cast to the enum, and the message quotes the whole list,
        // not just the failing item.
        if (!n || *n > 4) return fmt::print(stderr, "not an event group (0-4): {}\n", argv[i]), 2;
        hidden.insert(static_cast<ui::EventBucket>(*n));
        list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
      }
    } else {
      fmt::print(stderr, "unknown option: {}\n", arg);
      return 2;
    }
  }
  auto loaded = layout_tool_load(argv[2], person);
  if (!loaded) return 1;
  const ui::SharedEventIndex linked = ui::shared_event_index(*loaded);
  const ui::TimelineLayout layout = ui::compute_timeline_layout(
      *loaded, person ? std::optional<std::string_view>(*person) : std::nullopt, hidden, {}, linked);
  // Here "lanes" is the number of lanes, which tells a reader how many lines follow. The JSON type
  // sorts its keys, so they print alphabetically, not in the order written here.
  nlohmann::json head{{"min_year", layout.min_year}, {"max_year", layout.max_year}, {"lanes", layout.lanes.size()}};
  // The key is present even without a focus name, as null.
  head["focus_name"] = layout.focus_name ? nlohmann::json(*layout.focus_name) : nlohmann::json(nullptr);
  fmt::print("{}\n", head.dump());
  for (const ui::Lane& lane : layout.lanes) {
    // Begun as an explicit array, so a lane without events prints [] instead of null.
    nlohmann::json markers = nlohmann::json::array();
    for (const ui::EventMarker& m : lane.events) {
      nlohmann::json marker{{"year", m.year}, {"kind", event_kind_word(m.kind)}};
      marker["place"] = m.place ? nlohmann::json(*m.place) : nlohmann::json(nullptr);
      markers.push_back(std::move(marker));
    }
    nlohmann::json line{{"person_id", lane.person_id}, {"name", lane.name}, {"start", lane.start},
                        {"end", lane.end}, {"markers", std::move(markers)}};
    fmt::print("{}\n", line.dump());
  }
  return 0;
}

}  // namespace corvane::bench
