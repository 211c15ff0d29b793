// The place-derived state of a small vault with a gazetteer, against a
// golden text, and the three moments it is rebuilt: the opening of a vault,
// the opening of the places panel and a change of the tree while the panel
// is shown. Saving, placing and removing a place patch it: a table of such
// changes, each compared with a state built afresh.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "gui/app/messages/shell.hpp"
#include "gui/app/messages/views.hpp"
#include "gui/state/panels.hpp"
#include "gui/state/place_state.hpp"
#include "gui/state/term_index.hpp"
#include "model/records.hpp"
#include "places/gazetteer.hpp"
#include "support/driver.hpp"
#include "test_support.hpp"

namespace corvane::ui {
namespace {

namespace fs = std::filesystem;
using Texts = std::vector<std::string>;

std::string quoted(const std::string& s) { return "\"" + s + "\""; }
std::string opt(const std::optional<std::string>& s) { return s ? quoted(*s) : "-"; }

std::string slot_text(const PlaceRefSlot& s) {
  switch (s.kind) {
    case PlaceRefSlot::Kind::Birth: return "birth";
    case PlaceRefSlot::Kind::Death: return "death";
    case PlaceRefSlot::Kind::EventAt: return fmt::format("event {}", s.index);
    case PlaceRefSlot::Kind::AttributeAt: return fmt::format("attribute {}", s.index);
    case PlaceRefSlot::Kind::UnresolvedUnionEventAt: return fmt::format("union {} event {}", s.index, s.event);
  }
  return "?";
}

// Every field, one block each, in a fixed order.
std::string dump(const PlaceDerivedState& s, const VaultTermIndex& terms) {
  std::ostringstream out;
  out << "place_uses\n";
  for (const PlaceUse& u : s.place_uses)
    out << quoted(u.name) << " id=" << opt(u.note_id) << " region=" << opt(u.qualifier) << " uses=" << u.uses
        << " located=" << u.has_map_coord << " off_map=" << u.off_map << "\n";
  const PlaceCounts& c = s.place_counts;
  out << "\nplace_counts\ntotal=" << c.total << " located=" << c.located << " off_map=" << c.off_map
      << " unlocated=" << c.unlocated << " unlocated_resolved=" << c.unlocated_resolved << "\n";
  out << "\nauto_located_places_present\n" << s.auto_located_places_present << "\n";
  out << "\nplace_text_list\n";
  for (const std::string& t : s.place_text_list) out << quoted(t) << "\n";
  out << "\nhistorical_name_variants\n";
  for (const auto& [text, forms] : s.historical_name_variants) {
    out << quoted(text) << " ->";
    for (const std::string& f : forms) out << " " << quoted(f);
    out << "\n";
  }
  for (const auto& [title, groups] : {std::pair{"namesake_groups", &s.namesake_groups},
                                      std::pair{"indistinguishable_groups", &s.indistinguishable_groups}}) {
    out << "\n" << title << "\n";
    for (const PlaceDisplayGroup& g : *groups) {
      out << quoted(g.name) << "\n";
      for (const PlaceGroupMember& m : g.members)
        out << "  " << m.id << " label=" << opt(m.label) << " located=" << m.has_coordinates << "\n";
    }
  }
  out << "\nambiguous_place_uses\n";
  for (const AmbiguousPlaceText& a : s.ambiguous_place_uses) {
    out << quoted(a.text) << " uses=" << a.count << " candidates=";
    for (const std::string& id : a.candidates) out << id << (&id == &a.candidates.back() ? "" : ",");
    out << "\n";
  }
  out << "\nexpanded_place_references\n";
  for (const auto& [id, refs] : s.expanded_place_references) {
    out << id << "\n";
    for (const PlaceFieldReference& r : refs)
      out << "  " << (r.owner.kind == PlaceRefOwner::Kind::Person ? "person " : "family ") << r.owner.id << " "
          << slot_text(r.slot) << "\n";
  }
  out << "\nbackfill_counts\ncreate=" << s.backfill_counts.create << " bind=" << s.backfill_counts.bind << "\n";
  out << "\nused_place_ids\n";
  for (const std::string& id : s.used_place_ids) out << id << "\n";
  out << "\nplace_pack_summary\n"
      << (s.place_pack_summary ? fmt::format("{} {}", s.place_pack_summary->first, s.place_pack_summary->second)
                               : "-")
      << "\n\nrelief_installed\n"
      << s.relief_installed << "\n";
  for (const auto& [title, list] : {std::pair{"place_texts", &terms.place_texts},
                                    std::pair{"place_labels", &terms.place_labels},
                                    std::pair{"place_use_texts", &terms.place_use_texts}}) {
    out << "\n" << title << "\n";
    for (const std::string& t : *list) out << quoted(t) << "\n";
  }
  return out.str();
}

std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The fixture vault opened through the App in a scratch home.
struct PlaceState : ::testing::Test {
  fs::path vault;
  testing::Driver d{[this](testing::ScratchHome& home) {
    vault = home.root() / "Places";
    fs::copy(corvane::testing::source_dir() / "ui/tests/fixtures/places/vault", vault, fs::copy_options::recursive);
    home.write_settings(fmt::format(
        "update_check = false\nautocommit = false\n[[vaults]]\nid = \"p\"\nname = \"Places\"\npath = \"{}\"\n",
        vault.string()));
  }};

  void SetUp() override {
    d.start();
    ASSERT_TRUE(d.app().vault_open());
  }
  VaultWorkspace& ws() { return *d.app().workspace(); }
  void show_places_panel(bool open) {
    PanelSlot* slot = find_panel(ws().panel_layout, PanelId::Places);
    if (slot == nullptr) {
      ws().panel_layout.push_back(PanelSlot{static_cast<std::uint8_t>(PanelId::Places), 300.0f, false, open});
      return;
    }
    slot->open = open;
  }
  void change_tree() {
    ws().data_revision = next_revision();
    d.send(m::StatusTick{});
  }
};

// The golden text covers: a linked reference whose text names two places
// (never ambiguous); a research person's places (in the ambiguous uses and
// the ids in use, not in the text list); a tree text differing from a
// gazetteer text only in case and a comma (one entry of the text list); an
// off-map place used by text (not unlocated); an expanded place whose group
// vanished (dropped) beside one whose group remains (its fields listed).
TEST_F(PlaceState, GoldenAfterARebuild) {
  ws().place_state.expanded_place_references["L4"] = {};
  ws().place_state.expanded_place_references["L6"] = {};  // in no group
  show_places_panel(true);
  change_tree();
  const std::string actual = dump(ws().place_state, ws().term_index);
  const fs::path golden = corvane::testing::source_dir() / "ui/tests/fixtures/places/place_state.txt";
  const std::string expected = read_text(golden);
  ASSERT_FALSE(expected.empty()) << golden;
  EXPECT_EQ(actual, expected);
}

TEST_F(PlaceState, TheVaultHandlerBuildsItAtTheOpening) {
  EXPECT_EQ(ws().place_state.place_counts.total, ws().place_state.place_uses.size());
  EXPECT_FALSE(ws().term_index.place_use_texts.empty());
  PlaceDerivedState again = ws().place_state;
  VaultTermIndex terms = ws().term_index;
  compute_place_state(*ws().tree, *ws().place_index, again, terms);
  EXPECT_EQ(again, ws().place_state);
  EXPECT_EQ(terms, ws().term_index);
}

TEST_F(PlaceState, OpeningThePanelRebuildsAndAChangeRebuildsOnlyWhileItIsShown) {
  auto plant = [&] { ws().place_state.place_text_list.push_back("marker"); };
  auto planted = [&] {
    return !ws().place_state.place_text_list.empty() && ws().place_state.place_text_list.back() == "marker";
  };

  // Closed: a change rebuilds the term index with the gazetteer texts merged
  // in, and leaves the place state and the labels alone.
  show_places_panel(false);
  d.send(m::StatusTick{});
  plant();
  change_tree();
  EXPECT_TRUE(planted());
  EXPECT_TRUE(ws().term_index.place_labels.empty());
  EXPECT_TRUE(ws().term_index.place_use_texts.empty());
  // Both spellings of Lipowiec: the tree's and the gazetteer's.
  const Texts& texts = ws().term_index.place_texts;
  EXPECT_NE(std::find(texts.begin(), texts.end(), "LIPOWIEC,"), texts.end());
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Lipowiec"), texts.end());

  // Opening the panel rebuilds at once, without a change of the tree.
  show_places_panel(true);
  d.send(m::StatusTick{});
  EXPECT_FALSE(planted());
  EXPECT_FALSE(ws().term_index.place_labels.empty());

  // Shown: nothing changed, nothing rebuilt; a change rebuilds.
  plant();
  d.send(m::StatusTick{});
  EXPECT_TRUE(planted());
  change_tree();
  EXPECT_FALSE(planted());
  EXPECT_FALSE(ws().term_index.place_use_texts.empty());
}

TEST(PlaceStateEdges, WithoutPersons) {
  // No gazetteer either: every list and count is empty.
  PlaceDerivedState state;
  VaultTermIndex terms;
  compute_place_state(FamilyTree{}, Gazetteer{}, state, terms);
  EXPECT_EQ(state, PlaceDerivedState{});
  EXPECT_EQ(terms, VaultTermIndex{});

  // With the fixture's gazetteer: its texts, one per place key, and nothing
  // from references.
  const Gazetteer places = load_place_index(corvane::testing::source_dir() / "ui/tests/fixtures/places/vault");
  compute_place_state(FamilyTree{}, places, state, terms);
  EXPECT_EQ(state.place_text_list, (Texts{"Lipowiec", "Nowa Wieś", "Dąbrowa", "Kraków", "At sea"}));
  EXPECT_EQ(terms.place_texts, (Texts{"At sea", "Dąbrowa", "Kraków", "Lipowiec", "Nowa Wieś"}));
  EXPECT_TRUE(state.ambiguous_place_uses.empty());
  EXPECT_TRUE(state.used_place_ids.empty());
  EXPECT_EQ(state.backfill_counts, BackfillCounts{});
  for (const PlaceUse& use : state.place_uses) EXPECT_EQ(use.uses, 0u) << use.name;
}

TEST(PlaceStateEdges, CountsOverUses) {
  auto use = [](bool located, bool off_map, bool resolved) {
    PlaceUse u;
    u.name = "x";
    u.has_map_coord = located;
    u.off_map = off_map;
    if (resolved) u.note_id = "L1";
    return u;
  };
  // located wins over off the map; an off-map place is never unlocated.
  const std::vector<PlaceUse> uses = {use(true, false, true), use(true, true, true), use(false, true, true),
                                      use(false, true, false), use(false, false, true), use(false, false, false)};
  EXPECT_EQ(count_place_uses(uses), (PlaceCounts{6, 2, 2, 2, 1}));
  EXPECT_EQ(count_place_uses({}), PlaceCounts{});
}

// Prefixes, namesakes, aliases, historical names, linked, research and
// unresolved references: what a place change can move.
void write_patch_vault(testing::ScratchHome& home) {
  const fs::path vault = home.root() / "Patched";
  auto place = [&](const std::string& id, const std::string& body) {
    corvane::testing::spit(vault / fmt::format("Places/{}.md", id),
                           fmt::format("---\ntype: place\nid: {}\n{}---\n", id, body));
  };
  place("L1", "name: Kraków\nregion: Małopolska\nlat: 50.06\nlon: 19.94\nsource: manual\naliases:\n- Cracow\n");
  place("L2", "name: Krakówek\n");
  place("L3", "name: Nowa Wieś\ncounty: Ashby\nlat: 50.1\nlon: 20.2\nsource: online\n");
  place("L4", "name: Nowa Wieś\ncounty: Brent\n");
  place("L5", "name: Dąbrowa\n");
  place("L6", "name: Dąbrowa\n");
  place("L7", "name: Lipowiec\nhistorical_names:\n- name: Lindenhof\n");
  place("L8", "name: Tarnów\nregion: Małopolska\n");
  place("L9", "name: Bochnia\nlat: 49.97\nlon: 20.43\nsource: manual\n");
  auto person = [&](const std::string& id, const std::string& body) {
    corvane::testing::spit(vault / fmt::format("Persons/{}.md", id),
                           fmt::format("---\ntype: person\nid: \"@{}@\"\n{}---\n", id, body));
  };
  person("I1",
         "given: Anna\nbirthplace: Kraków\ndeathplace: 'Kraków, Małopolska'\nevents:\n"
         "- kind: residence\n  place: Cracow\n- kind: residence\n  place: KRAKÓW\n"
         "- kind: residence\n  place: Krak\n- kind: residence\n  place: '[[L8|Tarnów]]'\n"
         "- kind: residence\n  place: 'Tarnów, Małopolska'\n");
  person("I2",
         "given: Ewa\nbirthplace: Nowa Wieś\ndeathplace: 'Nowa Wieś, Ashby'\nevents:\n"
         "- kind: residence\n  place: Dąbrowa\n- kind: residence\n  place: Bochnia\n"
         "- kind: residence\n  place: 'Wieliczka, Małopolska'\n- kind: residence\n  place: '[[L99|Ghost]]'\n"
         "marriages:\n- spouse: '[[I4|Jan Lis]]'\n  union_id: U1\n  events:\n  - kind: marriage\n    place: Bochnia\n");
  person("I3",
         "given: Olga\nresearch: true\nbirthplace: Wieliczka\nevents:\n- kind: residence\n  place: Dąbrowa\n"
         "- kind: residence\n  place: '[[L9|Bochnia]]'\n");
  person("I4",
         "given: Jan\nbirthplace: Krakówek\ndeathplace: Lipowiec\nevents:\n- kind: residence\n  place: Wieliczka\n"
         "- kind: residence\n  place: Lindenhof\nmarriages:\n- spouse: '[[I2|Ewa]]'\n  union_id: U1\n");
  home.write_settings(fmt::format(
      "update_check = false\nautocommit = false\n[[vaults]]\nid = \"p\"\nname = \"Patched\"\npath = \"{}\"\n",
      vault.string()));
}

struct PlaceStatePatch : ::testing::Test {
  testing::Driver d{write_patch_vault};
  void SetUp() override {
    d.start();
    ASSERT_TRUE(d.app().vault_open());
    d.send(m::TogglePanel{PanelId::Places});  // where the editor is
    ASSERT_TRUE(panel_visible(ws().panel_layout, PanelId::Places));
  }
  VaultWorkspace& ws() { return *d.app().workspace(); }
  // The workspace's state, and one built afresh from the graph and the
  // index as held, and from the index read back from the vault's notes.
  std::string patched() { return dump(ws().place_state, ws().term_index); }
  std::string rebuilt(const Gazetteer& places) {
    PlaceDerivedState state;
    VaultTermIndex terms = ws().term_index;
    compute_place_state(*ws().tree, places, state, terms);
    state.place_pack_summary = ws().place_state.place_pack_summary;
    state.relief_installed = ws().place_state.relief_installed;
    return dump(state, terms);
  }
  void edit(const std::string& id) {
    d.send(m::MapSelectPlaceRecord{id});
    d.send(m::MapEditSelectedPlace{});
  }
};

TEST_F(PlaceStatePatch, EachChangeEqualsAStateBuiltAfresh) {
  struct Step {
    const char* what;
    std::function<void()> change;
  };
  const std::vector<Step> steps = {
      {"a rename: Bochnia's texts go loose, Wieliczka's resolve",
       [&] {
         edit("L9");
         d.send(m::MapSavePlaceDetails{"Wieliczka"});
       }},
      {"new coordinates",
       [&] {
         edit("L8");
         d.send(m::MapManualLat{"49.98"});
         d.send(m::MapManualLon{"20.98"});
         d.send(m::MapSavePlaceDetails{"Tarnów"});
       }},
      {"a new place whose name begins other names without being their first part",
       [&] {
         d.send(m::OpenPlaceEditor{"Krak", std::nullopt});
         d.send(m::MapSavePlaceDetails{""});
       }},
      {"a rename into a namesake",
       [&] {
         edit("L2");
         d.send(m::MapSavePlaceDetails{"Kraków"});
       }},
      {"a name that another place's name is the first part of, with historical names",
       [&] {
         edit("L7");
         d.send(m::MapSavePlaceDetails{"Kraków, Małopolska"});
       }},
      {"an alias added, one removed",
       [&] {
         edit("L1");
         d.send(m::MapAliasAdd{});
         d.send(m::MapAliasEdit{1, "Lindenhof"});
         d.send(m::MapAliasRemove{0});
         d.send(m::MapSavePlaceDetails{"Kraków"});
       }},
      {"a county that makes two namesakes alike",
       [&] {
         edit("L4");
         d.send(m::MapPlaceCounty{"Ashby"});
         d.send(m::MapSavePlaceDetails{"Nowa Wieś"});
       }},
      {"a place placed by its name", [&] { d.send(m::SetManualCoord{"Dąbrowa", 50.3, 19.2}); }},
      {"a removed place that a reference links to", [&] { d.send(m::MapRemovePlaceConfirmed{"Tarnów"}); }},
  };
  ASSERT_EQ(patched(), rebuilt(*ws().place_index));
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    const PlaceStateMemo* memo = ws().place_state.memo.memo.get();
    ASSERT_NE(memo, nullptr);
    step.change();
    EXPECT_EQ(ws().place_state.memo.memo.get(), memo) << "built again instead of patched";
    EXPECT_EQ(patched(), rebuilt(*ws().place_index));
    EXPECT_EQ(patched(), rebuilt(load_place_index(ws().vault_root)));
  }
}

}  // namespace
}  // namespace corvane::ui
