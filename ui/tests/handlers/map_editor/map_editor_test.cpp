// The map editor through the App driver on a scratch vault: tools, the
// Finish rules, moves and renames, the file it writes, and map.geojson
// kept safe: changed outside, unreadable, too large, one write at a time.
#include "gui/handlers/map_editor/map_editor.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include <fmt/format.h>

#include <filesystem>
#include <memory>
#include <string>

#include "files.hpp"
#include "gui/app/app.hpp"
#include "gui/app/messages/panels.hpp"
#include "gui/views/map/basemap/overlay_file.hpp"
#include "gui/views/map/basemap/stores.hpp"
#include "i18n/locale.hpp"
#include "i18n/text_args.hpp"
#include "gallery/gallery_support.hpp"
#include "tk/render.hpp"
#include "tk/testing.hpp"
#include "support/driver.hpp"
#include "test_support.hpp"

namespace corvane::ui {
namespace {

namespace fs = std::filesystem;
using corvane::testing::slurp;
using corvane::testing::spit;
using Kind = MapEditTool::Kind;

fs::path editor_vault_path(const testing::ScratchHome& home) { return home.root() / "Drawn family"; }

void write_editor_vault(testing::ScratchHome& home) {
  const fs::path vault = editor_vault_path(home);
  fs::create_directories(vault / "Persons");
  spit(vault / "Persons" / "I1.md", "---\ntype: person\ngedcom_id: \"@I1@\"\ngiven: Ann\nsurname: Map\n---\n");
  home.write_settings(fmt::format(
      "update_check = false\n[[vaults]]\nid = \"map\"\nname = \"Map\"\npath = \"{}\"\n", vault.string()));
}

MapOverlay read_back_of(const fs::path& vault) { return load_map_overlay(vault).value_or(MapOverlay{}); }

// The store as text, every point and name of it, to compare two stores.
std::string store_text(const OverlayStore& s) {
  std::string out;
  auto rings = [&](const char* what, const ShapeSet& set, const std::vector<std::size_t>& owner) {
    for (std::size_t i = 0; i < set.rings.size(); ++i) {
      out += fmt::format("{} of {}:", what, i < owner.size() ? owner[i] : 999);
      for (const tk::Point& p : set.rings[i]) out += fmt::format(" {},{}", p.x, p.y);
      out += '\n';
    }
  };
  rings("land", s.lands, s.land_owner);
  rings("country", s.countries, s.country_owner);
  rings("river", s.rivers, s.river_owner);
  for (const OverlayPoi& p : s.pois) out += fmt::format("poi {} of {}: {},{} {}\n", p.name, p.feature, p.pos.x, p.pos.y, p.kind);
  for (const MapLabel& l : s.labels) out += fmt::format("label {}: {},{} tier {}\n", l.name, l.pos.x, l.pos.y, l.tier);
  return out;
}

Message edit(MapEditAction a) { return Message(m::MapEdit{std::make_shared<const MapEditMsg>(MapEditMsg{std::move(a)})}); }
MapEditTool tool(Kind k, PoiSymbol s = PoiSymbol::Mountain) { return {k, s}; }

struct MapEditorFixture : ::testing::Test {
  testing::Driver d{write_editor_vault};

  void open(std::optional<std::string> file = std::nullopt) {
    if (file) spit(editor_vault_path(d.home()) / "map.geojson", *file);
    d.start();
    ASSERT_TRUE(d.app().vault_open());
  }
  VaultWorkspace& ws() { return *d.app().workspace(); }
  MapEditorState& e() { return ws().map_editor; }
  fs::path file() { return editor_vault_path(d.home()) / "map.geojson"; }
  std::string on_disk() { return fs::exists(file()) ? slurp(file()) : std::string("<none>"); }
  std::string status() { return d.app().status ? d.app().status->text : std::string(); }
  MapOverlay current() {
    auto l = current_map_overlay();
    return l ? *l : MapOverlay{};
  }
  MapOverlay read_back() { return read_back_of(editor_vault_path(d.home())); }
  void click(double lat, double lon) { d.send(edit(map_edit::AddVertex{lat, lon})); }
  void draw(Kind k, std::vector<LatLon> pts, std::string name = "", PoiSymbol s = PoiSymbol::Mountain) {
    if (!(e().tool == tool(k, s))) d.send(edit(map_edit::Tool{tool(k, s)}));
    for (const LatLon& p : pts) click(p.lat, p.lon);
    d.send(edit(map_edit::Name{std::move(name)}));
    d.send(edit(map_edit::Finish{}));
  }
};

TEST_F(MapEditorFixture, ToolsAndPendingPoints) {
  open();
  d.send(edit(map_edit::Tool{tool(Kind::River)}));
  click(1, 2);
  d.send(edit(map_edit::Tool{tool(Kind::River)}));
  EXPECT_EQ(e().tool.kind, Kind::None);
  EXPECT_TRUE(e().vertices.empty());
  d.send(edit(map_edit::Tool{tool(Kind::Poi, PoiSymbol::Church)}));
  d.send(edit(map_edit::Name{"x"}));
  d.send(edit(map_edit::Tool{tool(Kind::Poi, PoiSymbol::Mill)}));
  EXPECT_EQ(e().tool, tool(Kind::Poi, PoiSymbol::Mill));
  EXPECT_TRUE(e().pending_name.empty());
  for (int i = 1; i <= 3; ++i) click(i, i * 10);
  EXPECT_EQ(e().vertices, (std::vector<LatLon>{{3, 30}}));
  d.send(edit(map_edit::Tool{tool(Kind::Land)}));
  d.send(edit(map_edit::PopVertex{}));
  EXPECT_TRUE(e().vertices.empty());
  d.send(edit(map_edit::ArmMove{}));
  EXPECT_FALSE(e().move_armed);
  d.send(edit(map_edit::Select{5}));
  EXPECT_FALSE(e().selected);
}

TEST_F(MapEditorFixture, FinishRules) {
  const LatLon A{10, 10}, B{10, 20}, C{0, 20};
  struct Case {
    const char* what;
    Kind kind;
    std::vector<LatLon> points;
    std::string name;
    std::string error;  // "" when it builds
  } cases[] = {
      {"river of one point", Kind::River, {A}, "Odra", "mapedit.too_few_points"},
      {"country A, B, A", Kind::Country, {A, B, A}, "Two", "mapedit.too_few_points"},
      {"country without a name", Kind::Country, {A, B, C, {5, 5}}, "  ", "mapedit.need_name"},
      {"point rule before name rule", Kind::Country, {A}, "", "mapedit.too_few_points"},
      {"poi without a name", Kind::Poi, {A}, " ", "mapedit.need_name"},
      {"select never builds", Kind::Select, {A, B, C}, "x", "mapedit.too_few_points"},
      {"no tool", Kind::None, {A, B, C}, "x", "mapedit.too_few_points"},
      {"land needs no name", Kind::Land, {A, B, C}, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MapEditorState s;
    s.tool = tool(c.kind);
    s.vertices = c.points;
    s.pending_name = c.name;
    auto built = build_feature_from_pending(s);
    if (c.error.empty()) {
      EXPECT_TRUE(std::holds_alternative<OverlayFeature>(built));
    } else {
      EXPECT_EQ(std::get<std::string>(built), c.error);
    }
  }
  MapEditorState s;
  s.tool = tool(Kind::Country);
  s.vertices = {A, B, C, A};
  s.pending_name = " Triland ";
  EXPECT_EQ(std::get<OverlayFeature>(build_feature_from_pending(s)),
            (OverlayFeature{OverlayFeature::Country{"Triland", {{A, B, C}}}}));
  s.tool = tool(Kind::River);
  s.vertices = {A, B};
  s.pending_name = "   ";
  EXPECT_EQ(std::get<OverlayFeature>(build_feature_from_pending(s)),
            (OverlayFeature{OverlayFeature::River{std::nullopt, {A, B}}}));
}

TEST(MapEditorElements, MovesAndRenames) {
  MapOverlay list = {{OverlayFeature::River{"R", {{10, 20}, {20, 40}}}},
                     {OverlayFeature::Poi{PoiSymbol::Tower, 80, 10, "T"}},
                     {OverlayFeature::Country{"C", {{{1, 1}, {1, 3}, {3, 3}, {3, 1}}}}},
                     {OverlayFeature::Land{{}}}};
  move_overlay_element(list, 0, 0, 0);
  EXPECT_EQ(std::get<OverlayFeature::River>(list[0].shape).points, (std::vector<LatLon>{{-5, -10}, {5, 10}}));
  move_overlay_element(list, 1, 100, 200);
  EXPECT_EQ(std::get<OverlayFeature::Poi>(list[1].shape).lat, 90);
  EXPECT_EQ(std::get<OverlayFeature::Poi>(list[1].shape).lon, 200);  // not wrapped
  move_overlay_element(list, 2, 89, 0);  // the clamp cuts the shape
  EXPECT_EQ(std::get<OverlayFeature::Country>(list[2].shape).rings[0],
            (Ring{{88, -1}, {88, 1}, {90, 1}, {90, -1}}));
  const MapOverlay before = list;
  move_overlay_element(list, 3, 1, 1);  // no point: unchanged
  move_overlay_element(list, 9, 1, 1);
  EXPECT_EQ(list, before);
  rename_overlay_element(list, 0, "  ");
  EXPECT_FALSE(std::get<OverlayFeature::River>(list[0].shape).name);
  rename_overlay_element(list, 2, "   ");
  EXPECT_EQ(std::get<OverlayFeature::Country>(list[2].shape).name, "");
  rename_overlay_element(list, 1, " Keep ");
  EXPECT_EQ(overlay_feature_name(1, list), "Keep");
  EXPECT_FALSE(overlay_feature_name(2, list));
  EXPECT_FALSE(overlay_feature_name(3, list));
  EXPECT_FALSE(overlay_feature_name(4, list));
}

TEST_F(MapEditorFixture, DrawRenameMoveDeleteEachKindEndToEnd) {
  open();
  const std::vector<LatLon> tri = {{50, 10}, {50, 12}, {48, 12}};
  draw(Kind::Poi, {{50.25, 19.5}}, "St Mary", PoiSymbol::Church);
  EXPECT_EQ(status(), lookup_text("mapedit.saved"));
  EXPECT_TRUE(e().vertices.empty());
  EXPECT_EQ(e().tool, tool(Kind::Poi, PoiSymbol::Church));  // the tool stays
  draw(Kind::River, {{50, 19}, {54, 18}});
  draw(Kind::Country, tri, "Triland");
  draw(Kind::Land, tri);
  ASSERT_EQ(current().size(), 4u);
  EXPECT_EQ(read_back(), current());
  // The published store follows the list.
  const auto store = shared_overlay_store();
  EXPECT_EQ(store->pois.size(), 1u);
  EXPECT_EQ(store->river_owner, (std::vector<std::size_t>{1}));
  EXPECT_EQ(store->country_owner, (std::vector<std::size_t>{2}));
  EXPECT_EQ(store->land_owner, (std::vector<std::size_t>{3}));
  // The church point as the file holds it.
  EXPECT_NE(on_disk().find("\"poi\": \"church\""), std::string::npos);
  // Select, rename, move each.
  d.send(edit(map_edit::Tool{tool(Kind::Select)}));
  for (std::size_t i = 0; i < 4; ++i) {
    d.send(edit(map_edit::Select{i}));
    d.send(edit(map_edit::RenameInput{fmt::format(" N{} ", i)}));
    d.send(edit(map_edit::RenameCommit{}));
    d.send(edit(map_edit::ArmMove{}));
    EXPECT_TRUE(e().move_armed);
    d.send(edit(map_edit::MoveTo{0, 0}));
    EXPECT_FALSE(e().move_armed);
    EXPECT_EQ(e().selected, i);
    EXPECT_EQ(status(), lookup_text("mapedit.moved"));
    // The store published with the write is the moved list's.
    EXPECT_EQ(store_text(*shared_overlay_store()), store_text(build_overlay_store(current())));
  }
  const MapOverlay moved = current();
  EXPECT_EQ(overlay_feature_name(0, moved), "N0");
  EXPECT_EQ(overlay_feature_name(1, moved), "N1");
  EXPECT_EQ(overlay_feature_name(3, moved), std::nullopt);  // a landmass has no name
  EXPECT_EQ(std::get<OverlayFeature::Poi>(moved[0].shape).lat, 0);
  EXPECT_EQ(read_back(), moved);
  // Delete each, from the end; a stale index writes and says nothing.
  for (std::size_t n = 4; n > 0; --n) {
    d.send(edit(map_edit::Delete{n - 1}));
    EXPECT_EQ(current().size(), n - 1);
    EXPECT_EQ(read_back(), current());
    EXPECT_EQ(status(), lookup_text("mapedit.deleted"));
    EXPECT_EQ(store_text(*shared_overlay_store()), store_text(build_overlay_store(current())));
  }
  const std::string empty_file = on_disk();
  d.app().status.reset();
  d.send(edit(map_edit::Delete{0}));
  EXPECT_EQ(on_disk(), empty_file);
  EXPECT_FALSE(d.app().status);
  EXPECT_TRUE(shared_overlay_store()->pois.empty());
}

TEST_F(MapEditorFixture, TwoQuickFinishWriteOneElement) {
  open();
  d.send(edit(map_edit::Tool{tool(Kind::Poi, PoiSymbol::Castle)}));
  click(1, 1);
  d.send(edit(map_edit::Name{"Keep"}));
  // Both before the first write's end comes back.
  tk::Task first = d.app().update(edit(map_edit::Finish{}));
  EXPECT_TRUE(e().saving);
  tk::Task second = d.app().update(edit(map_edit::Finish{}));
  EXPECT_EQ(status(), lookup_text("mapedit.busy"));
  d.run(std::move(first));
  d.run(std::move(second));
  EXPECT_FALSE(e().saving);
  EXPECT_EQ(read_back_of(editor_vault_path(d.home())).size(), 1u);
  EXPECT_EQ(current().size(), 1u);
}

TEST_F(MapEditorFixture, ChangedOutsideIsReadAgainNeverOverwritten) {
  open(R"({"type":"FeatureCollection","features":[]})");
  const fs::path vault = editor_vault_path(d.home());
  const std::string theirs =
      R"({"type":"FeatureCollection","features":[{"type":"Feature","properties":{"ardeny_kind":"poi","poi":"mill","name":"Theirs"},"geometry":{"type":"Point","coordinates":[1.5,2.5]}}]})";
  struct Change {
    const char* what;
    std::function<void()> make;
  } changes[] = {
      {"edited", [&] { spit(file(), theirs); }},
      {"deleted", [&] { fs::remove(file()); }},
      {"created again", [&] { spit(file(), theirs + " "); }},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.what);
    c.make();
    const std::string held = on_disk();
    d.send(edit(map_edit::Tool{tool(Kind::Poi, PoiSymbol::Farm)}));
    click(5, 5);
    d.send(edit(map_edit::Name{"Mine"}));
    d.send(edit(map_edit::Finish{}));
    EXPECT_EQ(on_disk(), held);  // byte for byte
    EXPECT_EQ(e().error_key, std::optional<std::string>("mapedit.changed_outside"));
    EXPECT_EQ(status(), lookup_text("mapedit.changed_outside"));
    EXPECT_EQ(e().vertices.size(), 1u);  // the pending element stays
    EXPECT_EQ(current(), read_back_of(vault));  // their version is shown
    EXPECT_EQ(shared_overlay_store()->pois.size(), current().size());
    d.send(edit(map_edit::Tool{tool(Kind::Poi, PoiSymbol::Farm)}));  // off again
  }
  // Now the record is theirs: the next change is written.
  draw(Kind::Poi, {{5, 5}}, "Mine", PoiSymbol::Farm);
  EXPECT_EQ(read_back_of(vault).size(), 2u);
}

// After the program's own write the file is checked against the bytes it
// wrote: a change of one byte, one byte more or the file gone is seen; the
// same bytes behind a link are the same file, as the reader sees it.
TEST_F(MapEditorFixture, AChangeAfterTheProgramsOwnWriteIsSeen) {
  open(R"({"type":"FeatureCollection","features":[]})");
  const fs::path vault = editor_vault_path(d.home());
  struct Change {
    const char* what;
    std::function<void(const std::string& ours)> make;
    bool seen;
  } changes[] = {
      {"one byte changed, the size kept",
       [&](const std::string& ours) {
         std::string t = ours;
         t[t.find("Mine")] = 'W';
         spit(file(), t);
       },
       true},
      {"one byte more", [&](const std::string& ours) { spit(file(), ours + " "); }, true},
      {"deleted", [&](const std::string&) { fs::remove(file()); }, true},
      {"the same bytes behind a link",
       [&](const std::string& ours) {
         spit(vault / "elsewhere.geojson", ours);
         fs::remove(file());
         fs::create_symlink(vault / "elsewhere.geojson", file());
       },
       false},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.what);
    draw(Kind::Poi, {{5, 5}}, "Mine", PoiSymbol::Farm);
    ASSERT_EQ(e().error_key, std::nullopt);
    const std::size_t ours = read_back_of(vault).size();
    c.make(on_disk());
    const std::string held = on_disk();
    draw(Kind::Poi, {{6, 6}}, "Next", PoiSymbol::Mill);
    if (c.seen) {
      EXPECT_EQ(e().error_key, std::optional<std::string>("mapedit.changed_outside"));
      EXPECT_EQ(on_disk(), held);  // byte for byte
      EXPECT_EQ(current(), read_back_of(vault));  // their version is shown
      d.send(edit(map_edit::Tool{tool(Kind::Poi, PoiSymbol::Mill)}));  // off again
    } else {
      EXPECT_EQ(e().error_key, std::nullopt);
      EXPECT_EQ(read_back_of(vault).size(), ours + 1);
    }
  }
}

// A save keeps every feature and property of the file it does not change,
// byte for byte: what the reader skips (geometries it does not draw,
// altitudes, properties of its own, a marker kind it does not know) and
// features that make several elements; changed ones are written anew, and
// an outside edit since the read is read again, never overwritten.
TEST_F(MapEditorFixture, ASaveKeepsWhatItDoesNotChangeByteForByte) {
  const std::vector<std::string> features = {
      R"({"type":"Feature","properties":{"ardeny_kind":"poi","poi":"mill","name":"Old mill","note":"from 1820","source":{"book":"Parish"}},"geometry":{"type":"Point","coordinates":[19.5,50.25]}})",
      R"({"type":"Feature","properties":{"ardeny_kind":"poi","poi":"chapel","name":"High"},"geometry":{"type":"Point","coordinates":[19.75, 49.5, 1300.5]}})",
      R"({"type":"Feature","properties":{"ardeny_kind":"poi","poi":"windpump","name":"Pump"},"geometry":{"type":"Point","coordinates":[18,51]}})",
      R"({"type":"Feature","properties":{"ardeny_kind":"river","name":"Brook","width":12},"geometry":{"type":"LineString","coordinates":[[18,50,200],[18.5,50.5,190]]}})",
      R"({"type":"Feature","properties":{"ardeny_kind":"country","name":"Holed","iso":"XX"},"geometry":{"type":"Polygon","coordinates":[[[10,40],[20,40],[20,50],[10,40]],[[12,42],[14,42],[14,44],[12,42]]]}})",
      R"({"type":"Feature","properties":{"ardeny_kind":"poi","poi":"farm","name":"Twins"},"geometry":{"type":"MultiPoint","coordinates":[[1,2],[3,4]]}})",
      R"({"type":"Feature","properties":{"name":"Mixed"},"geometry":{"type":"GeometryCollection","geometries":[{"type":"Point","coordinates":[5,6]},{"type":"LineString","coordinates":[[5,6],[7,8]]}]}})",
      R"({"type":"Feature","properties":{"ardeny_kind":"river"},"geometry":{"type":"MultiLineString","coordinates":[[[1,1],[2,2]],[[3,3],[4,4]]]}})",
      R"({"type":"Feature","properties":{"name":"Round"},"geometry":{"type":"Circle","center":[1,1],"radius":5}})",
      R"({"type":"Feature","properties":{"name":"Nowhere"},"geometry":null})",
      R"({"type":"Feature","properties":{"ardeny_kind":"land"},"geometry":{"type":"Polygon","coordinates":[[[0,0],[1,1]]]}})",
      R"({"type":"Feature","properties":{"ardeny_kind":"land","fill":"#ccc"},"geometry":{"type":"Polygon","coordinates":[[[30,10],[31,10],[31,11],[30,10]]]}})",
      R"({"type":"Feature","properties":{"ardeny_kind":"lake","name":"Tarn"},"geometry":{"type":"Polygon","coordinates":[[[30,10],[31,10],[31,11],[30,10]]]}})",
      R"({"type":"Feature","id":14,"bbox":[0,0,1,1],"properties":{"ardeny_kind":"poi","poi":"ruin","name":"Keep"},"geometry":{"type":"Point","coordinates":[0.5,0.5]}})",
      "{\"type\":\"Feature\",\"properties\":{\"ardeny_kind\":\"poi\",\"poi\":\"church\",\"name\":\"\u015aw. Anna\",\"extra\":[1,2,3]},\"geometry\":{\"type\":\"Point\",\"coordinates\":[21.0,52.0]}}",
  };
  std::string text = "{\"type\": \"FeatureCollection\", \"name\": \"mine\", \"features\": [\n";
  for (std::size_t i = 0; i < features.size(); ++i) text += "  " + features[i] + (i + 1 < features.size() ? ",\n" : "\n");
  text += "]}\n";
  open(text);
  ASSERT_EQ(current().size(), 14u);  // nine one each, three two each, four none
  const fs::path vault = editor_vault_path(d.home());
  auto kept_all_but = [&](std::vector<std::size_t> changed) {
    const std::string now = on_disk();
    for (std::size_t i = 0; i < features.size(); ++i)
      if (std::ranges::find(changed, i) == changed.end()) {
        EXPECT_NE(now.find(features[i]), std::string::npos) << "feature " << i << " lost:\n" << now;
      }
    const MapOverlayFile back = read_map_overlay_file(vault);
    EXPECT_EQ(back.state, MapOverlayFile::State::Read);
    return back;
  };

  // One point added: fifteen features and the new one, the 15 as they were.
  draw(Kind::Poi, {{5, 5}}, "New", PoiSymbol::Farm);
  ASSERT_EQ(e().error_key, std::nullopt);
  MapOverlayFile back = kept_all_but({});
  EXPECT_EQ(back.pieces.size(), 16u);
  EXPECT_EQ(back.features.size(), 15u);
  EXPECT_EQ(back.features, current());

  // A rename rewrites that one feature alone, the next save too.
  d.send(edit(map_edit::Tool{tool(Kind::Select)}));
  d.send(edit(map_edit::Select{0}));
  d.send(edit(map_edit::RenameInput{"New mill"}));
  d.send(edit(map_edit::RenameCommit{}));
  ASSERT_EQ(e().error_key, std::nullopt);
  back = kept_all_but({0});
  EXPECT_EQ(back.pieces.size(), 16u);
  EXPECT_EQ(std::get<OverlayFeature::Poi>(back.features[0].shape).name, "New mill");
  EXPECT_EQ(on_disk().find("Old mill"), std::string::npos);
  // Its properties of its own stay with it.
  const std::string renamed_props = "\"name\": \"New mill\",\n        \"note\": \"from 1820\",\n        \"poi\": \"mill\",\n"
                                    "        \"source\": {\"book\":\"Parish\"}\n      },";
  EXPECT_NE(on_disk().find(renamed_props), std::string::npos) << on_disk();

  // An outside edit since: read again, never written over; the next save
  // keeps their feature as they wrote it.
  const std::string theirs =
      R"({"type":"Feature","properties":{"ardeny_kind":"poi","poi":"tower","name":"Theirs","by":"hand"},"geometry":{"type":"Point","coordinates":[9,9]}})";
  std::string edited = on_disk();
  edited.insert(edited.find('[') + 1, "\n" + theirs + ",");
  spit(file(), edited);
  draw(Kind::Poi, {{6, 6}}, "Mine", PoiSymbol::Mill);
  EXPECT_EQ(e().error_key, std::optional<std::string>("mapedit.changed_outside"));
  EXPECT_EQ(on_disk(), edited);
  d.send(edit(map_edit::Finish{}));
  ASSERT_EQ(e().error_key, std::nullopt);
  back = kept_all_but({0});
  EXPECT_NE(on_disk().find(theirs), std::string::npos);
  EXPECT_NE(on_disk().find(renamed_props), std::string::npos);
  EXPECT_EQ(back.pieces.size(), 18u);

  // Deleting an element of a feature that made two writes both anew.
  const std::size_t twin = 7;  // Theirs, New mill, High, Pump, Brook, Holed, then the twins
  ASSERT_EQ(std::get<OverlayFeature::Poi>(current()[twin].shape).name, "Twins");
  d.send(edit(map_edit::Delete{twin}));
  ASSERT_EQ(e().error_key, std::nullopt);
  back = kept_all_but({0, 5});
  EXPECT_EQ(on_disk().find(features[5]), std::string::npos);
  EXPECT_EQ(back.features, current());
  EXPECT_EQ(back.pieces.size(), 18u);  // the other twin written as a feature of its own
}

// A save keeps the collection's own members (its name, its crs), and a
// feature it changes keeps its id, its altitudes and its bbox: the bbox
// as it was while the shape is, made again from the positions once moved;
// a feature moved whole takes each point's altitude along.
TEST_F(MapEditorFixture, AChangedFeatureKeepsItsIdAltitudesAndBboxAndTheCollectionItsMembers) {
  const std::string text =
      R"({"type": "FeatureCollection", "name": "mine", "crs": {"type": "name", "properties": {"name": "urn:ogc:def:crs:OGC:1.3:CRS84"}}, "features": [)"
      "\n"
      R"({"type":"Feature","id":"brook-1","bbox":[18,50,18.5,50.5],"properties":{"ardeny_kind":"river","name":"Brook"},"geometry":{"type":"LineString","coordinates":[[18,50,200],[18.5,50.5,190.5]]}},)"
      "\n"
      R"({"type":"Feature","id":7,"properties":{"ardeny_kind":"poi","poi":"chapel","name":"High"},"geometry":{"type":"Point","coordinates":[19.75,49.5,1300.5]}})"
      "\n]}\n";
  open(text);
  ASSERT_EQ(current().size(), 2u);
  auto has = [&](std::string_view piece) { return on_disk().find(piece) != std::string::npos; };

  // Both renamed: written anew, with what they had.
  for (std::size_t i : {0u, 1u}) {
    d.send(edit(map_edit::Tool{tool(Kind::Select)}));
    d.send(edit(map_edit::Select{i}));
    d.send(edit(map_edit::RenameInput{i == 0 ? "Big brook" : "Higher"}));
    d.send(edit(map_edit::RenameCommit{}));
    ASSERT_EQ(e().error_key, std::nullopt);
  }
  EXPECT_TRUE(has("Big brook") && has("Higher")) << on_disk();
  EXPECT_TRUE(has("\"name\": \"mine\"")) << on_disk();
  EXPECT_TRUE(has(R"("crs": {"type": "name", "properties": {"name": "urn:ogc:def:crs:OGC:1.3:CRS84"}})")) << on_disk();
  EXPECT_TRUE(has("\"id\": \"brook-1\"")) << on_disk();
  EXPECT_TRUE(has("\"id\": 7")) << on_disk();
  EXPECT_TRUE(has("\"bbox\": [18,50,18.5,50.5]")) << on_disk();
  EXPECT_TRUE(has("50.0,\n            200.0\n")) << on_disk();
  EXPECT_TRUE(has("50.5,\n            190.5\n")) << on_disk();
  EXPECT_TRUE(has("49.5,\n          1300.5\n")) << on_disk();
  const MapOverlayFile back = read_map_overlay_file(editor_vault_path(d.home()));
  ASSERT_EQ(back.state, MapOverlayFile::State::Read);
  EXPECT_EQ(back.features, current());
  auto parsed = nlohmann::json::parse(on_disk());
  EXPECT_EQ(parsed["name"], "mine");
  EXPECT_EQ(parsed["features"][0]["id"], "brook-1");

  // The point moved: its altitude goes with it.
  d.send(edit(map_edit::Select{1}));
  d.send(edit(map_edit::ArmMove{}));
  d.send(edit(map_edit::MoveTo{10, 20}));
  ASSERT_EQ(e().error_key, std::nullopt);
  {
    const nlohmann::json moved = nlohmann::json::parse(on_disk())["features"][1]["geometry"]["coordinates"];
    ASSERT_EQ(moved.size(), 3u) << on_disk();
    EXPECT_DOUBLE_EQ(moved[0].get<double>(), 20);
    EXPECT_DOUBLE_EQ(moved[1].get<double>(), 10);
    EXPECT_DOUBLE_EQ(moved[2].get<double>(), 1300.5);
  }
  EXPECT_TRUE(has("\"id\": 7")) << on_disk();
  EXPECT_TRUE(has("\"name\": \"mine\"")) << on_disk();
  // The brook moved: its bbox is that of its new place.
  d.send(edit(map_edit::Select{0}));
  d.send(edit(map_edit::ArmMove{}));
  d.send(edit(map_edit::MoveTo{0, 0}));
  ASSERT_EQ(e().error_key, std::nullopt);
  parsed = nlohmann::json::parse(on_disk());
  const MapOverlay now = current();
  const auto& brook = std::get<OverlayFeature::River>(now[0].shape);
  ASSERT_EQ(brook.points.size(), 2u);
  const nlohmann::json box = parsed["features"][0]["bbox"];
  ASSERT_EQ(box.size(), 4u) << on_disk();
  EXPECT_DOUBLE_EQ(box[0].get<double>(), std::min(brook.points[0].lon, brook.points[1].lon));
  EXPECT_DOUBLE_EQ(box[1].get<double>(), std::min(brook.points[0].lat, brook.points[1].lat));
  EXPECT_DOUBLE_EQ(box[2].get<double>(), std::max(brook.points[0].lon, brook.points[1].lon));
  EXPECT_DOUBLE_EQ(box[3].get<double>(), std::max(brook.points[0].lat, brook.points[1].lat));
  EXPECT_EQ(parsed["features"][0]["id"], "brook-1");
  // Each of its points with its own altitude, at its new place.
  const nlohmann::json line = parsed["features"][0]["geometry"]["coordinates"];
  ASSERT_EQ(line.size(), 2u);
  for (std::size_t k = 0; k < 2; ++k) {
    ASSERT_EQ(line[k].size(), 3u) << on_disk();
    EXPECT_DOUBLE_EQ(line[k][0].get<double>(), brook.points[k].lon);
    EXPECT_DOUBLE_EQ(line[k][1].get<double>(), brook.points[k].lat);
  }
  EXPECT_DOUBLE_EQ(line[0][2].get<double>(), 200);
  EXPECT_DOUBLE_EQ(line[1][2].get<double>(), 190.5);
  // Renamed after the move: the altitudes stay with the moved points.
  d.send(edit(map_edit::RenameInput{"Brook again"}));
  d.send(edit(map_edit::RenameCommit{}));
  ASSERT_EQ(e().error_key, std::nullopt);
  const nlohmann::json again = nlohmann::json::parse(on_disk())["features"][0]["geometry"]["coordinates"];
  ASSERT_EQ(again.size(), 2u);
  ASSERT_EQ(again[1].size(), 3u) << on_disk();
  EXPECT_DOUBLE_EQ(again[1][2].get<double>(), 190.5);
}

TEST_F(MapEditorFixture, AFileThatCouldNotBeReadIsNeverWrittenOver) {
  // A FIFO where the file belongs: the reader refuses it and leaves it.
  const fs::path vault = editor_vault_path(d.home());
  ASSERT_EQ(::mkfifo((vault / "map.geojson").c_str(), 0600), 0);
  open();
  draw(Kind::Poi, {{1, 1}}, "Lost?", PoiSymbol::Ruin);
  EXPECT_EQ(e().error_key, std::optional<std::string>("mapedit.unreadable"));
  ASSERT_TRUE(map_overlay_problem());
  EXPECT_EQ(status(), lookup_text_with_args("mapedit.unreadable_why", {{"why", *map_overlay_problem()}}));
  EXPECT_EQ(fs::status(vault / "map.geojson").type(), fs::file_type::fifo);
}

// A map.geojson that does not read is the user's drawing: it stays where
// it is, byte for byte; the map and the editor say it could not be read
// and why (not "Nothing drawn yet"); every change is refused until the
// user mends the file, whose version is then shown and drawn on.
TEST(MapEditorUnreadableFile, IsKeptShownAsUnreadableAndNeverReplacedUntilMended) {
  const std::string point = R"({"type":"Feature","properties":{"ardeny_kind":"poi","poi":"mill","name":"Old mill"},)"
                            R"("geometry":{"type":"Point","coordinates":[19.5,50.25]}})";
  const std::string drawing = R"({"type":"FeatureCollection","features":[)" + point + "]}";
  struct Case {
    const char* what;
    std::string bytes;  // empty: a sparse file one byte over the limit
    std::string reason;
  } cases[] = {
      {"text after the value", drawing + " x", "at line 1 column"},
      {"a number out of range", R"({"type":"FeatureCollection","features":[{"type":"Feature","geometry":{"type":"Point","coordinates":[1e999,2]}}]})",
       "number overflow"},
      {"NaN", R"({"type":"FeatureCollection","features":[{"type":"Feature","geometry":{"type":"Point","coordinates":[NaN,2]}}]})",
       "at line 1 column"},
      {"nested too deep", std::string(200, '[') + std::string(200, ']'), "nesting deeper than"},
      {"over the limit", "", "it holds more than"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::Driver d{[&](testing::ScratchHome& home) {
      write_editor_vault(home);
      const fs::path file = editor_vault_path(home) / "map.geojson";
      spit(file, c.bytes);
      if (c.bytes.empty()) fs::resize_file(file, kMaxOverlayFileBytes + 1);
    }};
    d.start();
    ASSERT_TRUE(d.app().vault_open());
    const fs::path vault = editor_vault_path(d.home());
    const fs::path file = vault / "map.geojson";
    auto untouched = [&] {
      if (c.bytes.empty()) EXPECT_EQ(fs::file_size(file), kMaxOverlayFileBytes + 1);
      else EXPECT_EQ(slurp(file), c.bytes);
      EXPECT_FALSE(fs::exists(vault / "map.geojson.bad"));
    };
    untouched();
    const std::optional<std::string> why = map_overlay_problem();
    ASSERT_TRUE(why);
    EXPECT_NE(why->find(c.reason), std::string::npos) << *why;

    // The map and the editor say so.
    d.send(m::ShowMap{});
    d.send(m::TogglePanel{PanelId::MapEditor});
    tk::testing::Simulator& view = d.view();
    EXPECT_TRUE(view.find_id("map-overlay-unreadable"));
    EXPECT_TRUE(view.find_id("map-editor-unreadable"));
    EXPECT_TRUE(view.find_text(lookup_text_with_args("mapedit.file_unreadable", {{"why", *why}})));
    EXPECT_FALSE(view.find_text(lookup_text("mapedit.empty")));
    if (&c == cases) {
      const fs::path dir = gallery::gallery_dir() / "map_editor";
      fs::create_directories(dir);
      EXPECT_TRUE(tk::save_png(tk::render_element(d.app().view(), {1024, 768}, d.app().theme()), dir / "unreadable_file.png"));
    }

    // Every change is refused, with the reason, and nothing is written.
    MapEditorState& e = d.app().workspace()->map_editor;
    d.send(edit(map_edit::Tool{tool(Kind::Poi, PoiSymbol::Farm)}));
    d.send(edit(map_edit::AddVertex{5, 5}));
    d.send(edit(map_edit::Name{"Mine"}));
    d.send(edit(map_edit::Finish{}));
    EXPECT_EQ(e.error_key, std::optional<std::string>("mapedit.unreadable"));
    ASSERT_TRUE(d.app().status);
    EXPECT_EQ(d.app().status->text, lookup_text_with_args("mapedit.unreadable_why", {{"why", *why}}));
    EXPECT_EQ(e.vertices.size(), 1u);  // kept for after the mend
    d.send(edit(map_edit::Delete{0}));
    untouched();
    for (const fs::directory_entry& entry : fs::directory_iterator(vault))
      EXPECT_FALSE(entry.path().filename().string().starts_with("map.geojson.")) << entry.path();

    // Mended by the user (or, the last case, removed): its version is
    // shown, and the change made again is drawn beside it.
    const bool removed = &c == std::end(cases) - 1;
    if (removed) fs::remove(file);
    else spit(file, drawing);
    d.send(edit(map_edit::Finish{}));
    EXPECT_EQ(e.error_key, std::optional<std::string>("mapedit.changed_outside"));
    EXPECT_EQ(map_overlay_problem(), std::nullopt);
    if (!removed) {
      EXPECT_EQ(slurp(file), drawing);
      ASSERT_TRUE(current_map_overlay());
      EXPECT_EQ(current_map_overlay()->size(), 1u);
    }
    EXPECT_FALSE(d.view().find_id("map-overlay-unreadable"));
    d.send(edit(map_edit::Finish{}));
    EXPECT_EQ(e.error_key, std::nullopt);
    EXPECT_EQ(read_back_of(vault).size(), removed ? 1u : 2u);
    if (!removed) {
      EXPECT_NE(slurp(file).find(point), std::string::npos) << "the mended feature kept as written";
    }
  }
}

TEST(MapOverlayWrite, AVanishedVaultFailsAndKeepsTheOldList) {
  const fs::path root = corvane::testing::fresh_test_dir("corvane-overlay-gone");
  const MapOverlay old = {{OverlayFeature::Poi{PoiSymbol::Ruin, 1, 1, "Old"}}};
  set_current_map_overlay(old);
  install_overlay_record(root, {});
  fs::remove_all(root);
  const OverlayWriteEnd end = overlay_write_job(root, {});
  EXPECT_EQ(end.kind, OverlayWriteEnd::Kind::Failed);
  EXPECT_FALSE(end.error.empty());
  EXPECT_EQ(*current_map_overlay(), old);
  EXPECT_FALSE(fs::exists(root));
}

// A writer killed at random moments, 50 times: the file always reads back
// as one of the two overlays it writes in turn, and the stale-temporary
// cleanup leaves no temporary file.
TEST(MapOverlayWrite, KilledWritesLeaveOneWholeFile) {
  const fs::path root = corvane::testing::fresh_test_dir("corvane-overlay-kill");
  MapOverlay a, b;
  for (int i = 0; i < 2000; ++i) a.push_back({OverlayFeature::Poi{PoiSymbol::Mill, i * 0.01, 1, "a"}});
  for (int i = 0; i < 1500; ++i) b.push_back({OverlayFeature::River{"b", {{i * 0.01, 2}, {3, 4}}}});
  ASSERT_TRUE(write_file_atomically(root / "map.geojson", serialize_map_overlay(a)));
  std::uint64_t seed = 12345;
  for (int round = 0; round < 50; ++round) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      install_overlay_record(root, overlay_file_record_now(root));
      for (int n = 0;; ++n) (void)overlay_write_job(root, n % 2 ? a : b);
    }
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    std::this_thread::sleep_for(std::chrono::microseconds(2000 + (seed >> 33) % 30000));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    const MapOverlay read = load_map_overlay(root).value_or(MapOverlay{});
    EXPECT_TRUE(read == a || read == b) << "round " << round << ": " << read.size() << " elements";
    remove_stale_temp_files(root);
    for (const auto& entry : fs::directory_iterator(root))
      EXPECT_EQ(entry.path().filename(), "map.geojson") << "round " << round;
  }
  fs::remove_all(root);
}

}  // namespace
}  // namespace corvane::ui
