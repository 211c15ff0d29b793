// The map's SVG document: root and sea, path data and the graticule, era
// choice, label placement, escapes and counts, wrap-seam cutting, and every
// document read back by xmllint and drawn by rsvg-convert.
#include "gui/views/map/svg/map_svg.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>

#include "../../../gallery/gallery_support.hpp"
#include "files.hpp"
#include "gui/views/map/basemap/labels.hpp"
#include "gui/views/map/svg/wrap_seams.hpp"
#include "i18n/locale.hpp"
#include "platform/process.hpp"
#include "test_support.hpp"

namespace corvane::ui {
namespace {

namespace fs = std::filesystem;

// A number written as nan or inf: the word right after a character that
// starts or separates a number.
bool svg_holds_non_finite(const std::string& doc) {
  // Only a word right after one of the listed characters counts, so "M16.0 nan" and "-inf" are
  // caught, while a text element that begins with "nan" is not, as ">" is not in the list. The
  // test for at > 0 guards the look at the character before.
  for (std::string_view word : {"nan", "inf"})
    for (std::size_t at = doc.find(word); at != std::string::npos; at = doc.find(word, at + 1))
      if (at > 0 && std::string_view("\" -MLZ(").find(doc[at - 1]) != std::string_view::npos) return true;
  return false;
}

// The stores are empty but not null. Their contents are const, so a test that needs eras or labels
// fills a store of its own and swaps the pointer.
WorldBasemap svg_test_world() {
  WorldBasemap m;
  auto c = make_drawing_caches();
  m.name_cache = c.name_cache;
  m.local_name_cache = c.local_name_cache;
  m.placement_cache = c.placement_cache;
  m.eras = std::make_shared<const EraStore>();
  m.overlay = std::make_shared<const OverlayStore>();
  return m;
}

MapLayout svg_test_layout() {
  MapLayout l;
  l.world_w = 2000;
  l.world_h = 1000;
  return l;
}

// The flags are cleared by name and not left to their defaults, so a test sees just the layers it
// turns on afterwards.
MapSvgView all_off() {
  MapSvgView v;
  v.look = MapLook{};
  v.look.waterlines = v.look.lakes = v.look.graticule = v.look.names = false;
  v.trails = v.places = v.provinces = v.countries = v.historical_names = v.annotations = false;
  return v;
}

// The document is the 2000 x 1000 world with a margin of 16 on each side, hence 2032 x 1032. Every
// coordinate expected in these tests is therefore the world's plus 16.
TEST(MapSvg, EmptyDocumentIsRootSeaAndEnd) {
  const std::string doc = render_map_svg(svg_test_world(), svg_test_layout(), all_off(), 1900, true);
  EXPECT_EQ(doc,
            R"(<svg xmlns="http://www.w3.org/2000/svg" width="2032" height="1032" viewBox="0 0 2032 1032" font-family="Inter, sans-serif">)"
            R"(<rect width="100%" height="100%" fill="#d3e0e8"/></svg>)");
}

TEST(MapSvg, PathDataAndGraticule) {
  EXPECT_EQ(ring_path_data({{{0, 0}, {4.5f, 14.2f}, {2, 24}}}), "M16.0 16.0L20.5 30.2L18.0 40.0Z");
  const float inf = std::numeric_limits<float>::infinity();
  // An empty ring writes nothing and points that are not finite are dropped. The M goes to the
  // first point that is kept, here the second of its ring.
  EXPECT_EQ(ring_path_data({{}, {{std::nanf(""), 1}, {1, 1}, {inf, 2}, {2, 2}}}), "M17.0 17.0L18.0 18.0Z");
  std::string doc;
  write_stroked_path(doc, "", {1, 0, 0, 1}, 1);
  EXPECT_TRUE(doc.empty());
  // Colour channels become bytes, 0.64 x 255 = 163 or a3, and the alpha goes into stroke-opacity
  // instead of the colour.
  write_stroked_path(doc, "M1.0 1.0L2.0 2.0", {0.64f, 0.60f, 0.53f, 0.60f}, 0.5f);
  EXPECT_EQ(doc, R"(<path d="M1.0 1.0L2.0 2.0" fill="none" stroke="#a39987" stroke-opacity="0.60" stroke-width="0.5"/>)");
  MapSvgView v = all_off();
  v.look.graticule = true;
  const std::string grid = render_map_svg(svg_test_world(), svg_test_layout(), v, 1900, true);
  // 182.7 is the margin plus 2000 / 12, the meridian 30 degrees in from the left edge. The heavier
  // path holds just the middle meridian and the equator.
  EXPECT_NE(grid.find("M182.7 16.0L182.7 1016.0"), std::string::npos);
  EXPECT_NE(grid.find(R"(d="M1016.0 16.0L1016.0 1016.0M16.0 516.0L2016.0 516.0" fill="none" stroke="#4c4438" stroke-opacity="0.12" stroke-width="0.8")"),
            std::string::npos);
  const auto minor_at = grid.find("stroke-width=\"0.5\"");
  // Without this stop, a missing stroke would make substr return the whole document and the count
  // below would mean nothing.
  ASSERT_NE(minor_at, std::string::npos);
  const std::string minor = grid.substr(0, minor_at);
  // Each line starts with its own M. A step of 30 degrees, without the edges and the two middle
  // lines, leaves ten meridians and four parallels. A path written ahead of this one would add to
  // the count.
  EXPECT_EQ(std::count(minor.begin(), minor.end(), 'M'), 14);
}

TEST(MapSvg, EraOfTheYearAndNames) {
  EraStore eras(3);
  eras[0] = {"Wide", ring_bounds({{{0, 0}, {10, 0}, {10, 10}}}), {}, {}, 1800, 1900, {}};
  eras[1] = {"Narrow", ring_bounds({{{100, 100}, {110, 100}, {110, 110}}}), {}, {}, 1850, 1870, {}};
  eras[2] = {"Narrow too", ring_bounds({{{200, 0}, {210, 0}, {210, 10}}}), {}, {}, 1851, 1871, {}};
  MapLabel own;
  own.name = "Old & <Realm>";
  own.pos = {500, 500};
  eras[1].labels.push_back(own);
  // All three eras hold 1860, and the shortest wins. Narrow and Narrow too both span 20 years, so
  // the tie goes to the earlier in the store. In 1880 only Wide is left, and before 1800 there is
  // none.
  EXPECT_EQ(era_of_year(&eras, 1860)->name, "Narrow");
  EXPECT_EQ(era_of_year(&eras, 1880)->name, "Wide");
  EXPECT_EQ(era_of_year(&eras, 1700), nullptr);
  WorldBasemap m = svg_test_world();
  // This ring is the modern land, looked for only in the second document, where 1700 lies before
  // every era.
  m.countries = ring_bounds({{{900, 400}, {1100, 400}, {1100, 600}}});
  m.eras = std::make_shared<const EraStore>(std::move(eras));
  MapSvgView v = all_off();
  v.countries = true;
  const std::string doc = render_map_svg(m, svg_test_layout(), v, 1860, true);
  EXPECT_NE(doc.find(R"(d="M116.0 116.0L126.0 116.0L126.0 126.0Z" fill="#f3eddf")"), std::string::npos);
  EXPECT_NE(doc.find(">Old &amp; &lt;Realm&gt;</text>"), std::string::npos);
  EXPECT_EQ(doc.find("France"), std::string::npos);  // no modern names under an era
  // Without an era: the built-in country names, in English.
  const std::string modern = render_map_svg(m, svg_test_layout(), v, 1700, true);
  EXPECT_NE(modern.find(">France</text>"), std::string::npos);
  EXPECT_NE(modern.find(R"(d="M916.0 416.0)"), std::string::npos);
}

TEST(MapSvg, LabelsKeepTwoUnitsApart) {
  WorldBasemap m = svg_test_world();
  OverlayStore o;
  auto label = [](std::string name, float x) {
    MapLabel l;
    l.name = std::move(name);
    l.pos = {x, 500};
    // Filling the cache fixes the width before anything measures it, so the distances below hold
    // whatever fonts are installed.
    l.value_cache.get_or_fill([] { return 20.0f; });  // 20 units wide, 16.9 high
    return l;
  };
  // A at 1000 spans 990..1010; B at 1032 spans 1022..1042 (12 apart): kept.
  // C at 1060 spans 1050..1070: 8 from B, kept. D at 1081.9 comes within 2 of C.
  o.labels = {label("B", 1032), label("A", 1000), label("C", 1060), label("D", 1081.9f), label("E", 1082.1f)};
  m.overlay = std::make_shared<const OverlayStore>(std::move(o));
  MapSvgView v = all_off();
  v.annotations = true;
  const std::string doc = render_map_svg(m, svg_test_layout(), v, 1900, true);
  for (const char* kept : {">A<", ">B<", ">C<", ">E<"}) EXPECT_NE(doc.find(kept), std::string::npos) << kept;
  // D starts at 1071.9, 1.9 from the end of C, and is dropped; E starts at 1072.1 and is kept. E
  // also overlaps D, so a dropped label must not reserve its space.
  EXPECT_EQ(doc.find(">D<"), std::string::npos);
  // Labels without an angle are written with no rotation.
  EXPECT_EQ(doc.find("transform"), std::string::npos);
  // The list above has B before A, so the order in the document comes from sorting.
  EXPECT_LT(doc.find(">A<"), doc.find(">B<"));  // written in label order
}

// The oceans and seas keep their place beside the country names: where a
// sea's name and a country's would meet, the sea's is written.
TEST(MapSvg, OceansAndSeasKeepTheirPlaceBesideCountryNames) {
  WorldBasemap m = svg_test_world();
  OverlayStore o;
  auto label = [](std::string name, float x, std::uint8_t kind) {
    MapLabel l;
    l.name = std::move(name);
    l.pos = {x, 500};
    l.kind = kind;
    l.value_cache.get_or_fill([] { return 20.0f; });
    return l;
  };
  // Each pair is 10 apart with names 20 wide, so just one of the two fits, and the pairs are too
  // far apart to disturb each other. Kinds 1 and 2 win over kind 0, and kind 3 loses to it. By
  // name alone Bay and Inland would come first anyway; Ocean beside Land is the pair that shows
  // the kind deciding.
  o.labels = {label("Land", 1000, 0), label("Ocean", 1010, 1), label("Coast", 1200, 0), label("Bay", 1210, 2),
              label("Range", 1400, 3), label("Inland", 1410, 0)};
  m.overlay = std::make_shared<const OverlayStore>(std::move(o));
  MapSvgView v = all_off();
  v.annotations = true;
  const std::string doc = render_map_svg(m, svg_test_layout(), v, 1900, true);
  for (const char* kept : {">Ocean<", ">Bay<", ">Inland<"}) EXPECT_NE(doc.find(kept), std::string::npos) << kept;
  for (const char* dropped : {">Land<", ">Coast<", ">Range<"}) EXPECT_EQ(doc.find(dropped), std::string::npos) << dropped;
}

TEST(MapSvg, DotsCountsPlacesAndPoints) {
  WorldBasemap m = svg_test_world();
  OverlayStore o;
  // The third point has no finite position and must leave no trace, which the last check of this
  // test confirms.
  o.pois = {{"", 0, {100, 100}, 3}, {"Mill \"Old\"", 1, {200, 200}, 16}, {"bad", 2, {std::nanf(""), 1}, 1}};
  m.overlay = std::make_shared<const OverlayStore>(std::move(o));
  MapLayout l = svg_test_layout();
  PlaceTally one, many;
  one.x = 10, one.y = 20, one.count = 1;
  many.x = 30, many.y = 40, many.count = 1234;
  l.places = {one, many};
  PlaceLabel p;
  // The shown name is preferred to the plain one, and the historical name replaces it only when
  // the view asks for historical names.
  p.x = 50, p.y = 60, p.shown = "Kraków", p.name = "not shown", p.historical_name = "Cracovia";
  l.placed_places = {p};
  MapSvgView v = all_off();
  v.annotations = v.places = true;
  const std::string doc = render_map_svg(m, l, v, 1900, true);
  // The count has a thousands separator and sits 10 below the dot's centre, at 40 + 16 + 10. A
  // place with a count of one gets no number.
  EXPECT_NE(doc.find(R"(<text x="46.0" y="66.0" font-size="6" text-anchor="middle" fill="#231e19">1,234</text>)"),
            std::string::npos);
  EXPECT_EQ(doc.find(">1</text>"), std::string::npos);
  EXPECT_NE(doc.find(R"(<path d="M116.0 112.0L120.0 116.0L116.0 120.0L112.0 116.0Z" fill="#594c3f"/><path)"),
            std::string::npos);  // the unnamed point: no text after it
  // Quotes stay as they are, since XML needs them escaped in attributes but not in text.
  EXPECT_NE(doc.find(">Mill \"Old\"</text>"), std::string::npos);
  EXPECT_NE(doc.find(R"(<text x="70.0" y="76.0" font-size="10" fill="#514c44">Kraków</text>)"), std::string::npos);
  v.historical_names = true;
  EXPECT_NE(render_map_svg(m, l, v, 1900, true).find(">Cracovia<"), std::string::npos);
  EXPECT_FALSE(svg_holds_non_finite(doc));
}

// A segment across a seam is cut there, and the far piece is moved by a world's width back into
// 0..2000. A segment that merely starts or ends on the seam gives one piece, with no zero-length
// piece beside it, and an end on the seam is written as 0 or 2000 according to the side its piece
// lies on.
TEST(MapSvgWrap, SeamSplitting) {
  using P = tk::Point;
  struct Case {
    P a, b;
    std::vector<Segment> out;
  } cases[] = {
      {{1990, 10}, {2010, 10}, {{{1990, 10}, {2000, 10}}, {{0, 10}, {10, 10}}}},
      {{2000, 5}, {2010, 5}, {{{0, 5}, {10, 5}}}},
      {{1990, 5}, {2000, 5}, {{{1990, 5}, {2000, 5}}}},
      {{10, 0}, {-10, 0}, {{{10, 0}, {0, 0}}, {{2000, 0}, {1990, 0}}}},
  };
  for (const Case& c : cases) {
    const auto got = wrap_split_segments({c.a, c.b}, 0, 2000);
    ASSERT_EQ(got.size(), c.out.size()) << c.a.x << "->" << c.b.x;
    // x is compared with a tolerance because the cut is computed; y must be exact, as every case
    // is horizontal.
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_NEAR(got[i].first.x, c.out[i].first.x, 0.01) << c.a.x << " piece " << i;
      EXPECT_NEAR(got[i].second.x, c.out[i].second.x, 0.01) << c.a.x << " piece " << i;
      EXPECT_EQ(got[i].first.y, c.out[i].first.y);
    }
  }
  // With a world of no width there is no seam to cut at, so the curve comes back as one piece.
  EXPECT_EQ(split_cubic_at_wrap_seams({P{1990, 0}, P{1990, 0}, P{2010, 0}, P{2010, 0}}, 0, 0).size(), 1u);
  EXPECT_EQ(wrap_split_segments({{5, 5}, {13000, 5}}, 0, 2000).size(), 4u);  // five seams, four pieces
  EXPECT_TRUE(wrap_split_segments({{5, 5}}, 0, 2000).empty());
  // Points wholly beyond the seam are moved back without a cut: 2300 becomes 300.
  const auto same = wrap_split_segments({{2100, 0}, {2200, 0}, {2300, 0}}, 0, 2000);
  ASSERT_EQ(same.size(), 2u);
  EXPECT_NEAR(same[1].second.x, 300, 0.01);
  // Each point goes to the copy nearest the one before it: 10 becomes 2010, 20 ahead instead of
  // 1980 back. The last point is then near 2010 and stays 1995; measured from the raw 10 it would
  // have gone to -5.
  const auto unwrapped = unwrap_polyline_longitudes({{1990, 0}, {10, 0}, {1995, 0}}, 2000);
  EXPECT_EQ(unwrapped[1].x, 2010);
  EXPECT_EQ(unwrapped[2].x, 1995);
}

// The labels' tables and rules.
TEST(MapLabels, ListsOrderAndWidths) {
  const std::vector<CountryLabel> countries = {{{"Poland", "Polska", "Polen", "Pologne", "Polonia"}, {52, 19}, 0},
                                                {{"A", "A", "A", "A", "A"}, {0, 0}, 3},
                                                {{"B", "B", "B", "B", "B"}, {0, 0}, 4},
                                                {{"C", "C", "C", "C", "C"}, {0, 0}, 9}};
  // Polish takes the second name. A language without a name of its own gets the English one, and
  // "plx" is not shortened to "pl".
  for (auto [code, name] : {std::pair{"pl", "Polska"}, std::pair{"en", "Poland"}, std::pair{"cs", "Poland"},
                            std::pair{"plx", "Poland"}})
    EXPECT_EQ(make_country_labels(countries, code)[0].name, name) << code;
  const auto made = make_country_labels(countries, "en");
  // The number in the table is not always the tier: 3 stays 3, but 9 becomes 10.
  EXPECT_EQ(made[1].tier, 3);
  EXPECT_EQ(made[2].min_zoom, 8.0f);
  EXPECT_EQ(made[3].tier, 10);
  const std::vector<FeatureLabel> features = {
      {{"Sea", "", "", "", ""}, {0, 0}, FeatureKind::Sea, 2, 30},
      {{"River", "", "", "", ""}, {0, 0}, FeatureKind::River, 7, 0},
      {{"Ocean", "", "", "", ""}, {0, 0}, FeatureKind::Ocean, 5, 0},
  };
  // The labels come back as ocean, sea and river, not in the order given. The ocean shows from
  // zoom 0 despite its 5, and the sea's 30 degrees become radians with the sign turned.
  const auto f = make_feature_labels(features, "en");
  EXPECT_EQ(f[0].kind, 1);
  EXPECT_EQ(f[0].min_zoom, 0.0f);
  EXPECT_EQ(f[1].kind, 2);
  EXPECT_EQ(f[1].min_zoom, 2.0f);
  EXPECT_FLOAT_EQ(f[1].angle, -0.5235988f);
  EXPECT_EQ(f[2].min_zoom, 20.0f);
  LabelListCache cache;
  // Switched off, the call gives an empty list, not null, and leaves the cache unfilled, so the
  // country names below start from an empty one.
  EXPECT_TRUE(localized_feature_labels(cache, false, "en")->empty());
  EXPECT_FALSE(cache.entry);
  const LabelList first = localized_country_labels(cache, "en");
  EXPECT_EQ(localized_country_labels(cache, "en"), first);
  MapLabel spain, portugal, later;
  spain.name = "Spain", portugal.name = "Portugal", later.name = "Andorra", later.tier = 3;
  // The tier decides before the name: Portugal precedes Spain within one tier, but Andorra, of
  // tier 3, comes after both.
  EXPECT_TRUE(label_order(portugal, spain) < 0);
  EXPECT_TRUE(label_order(later, spain) > 0);
  // A width the engine cannot give falls back to size x characters, not kept.
  MapLabel blank;
  blank.name = "\u200b\u200b\u200b\u200b";
  const float w = measure_label_width(blank);
  // An engine that can measure these characters fills the cache, and then there is no fallback to
  // check. The fallback counts four characters, not the twelve bytes they take in UTF-8.
  if (!blank.value_cache.get()) {
    EXPECT_EQ(w, 13 * 4);
  }
  MapLabel ocean;
  ocean.kind = 1;
  ocean.name = "ATLANTIC OCEAN";
  const std::vector<float> adv = letter_advances(ocean);
  ASSERT_EQ(adv.size(), 14u);
  // Index 8 is the space after the eight letters of ATLANTIC.
  EXPECT_FLOAT_EQ(adv[8], 4.2f);
  float sum = 0;
  for (float a : adv) sum += a;
  // Fourteen characters have thirteen gaps, so no spacing is added after the last.
  EXPECT_FLOAT_EQ(measure_label_width(ocean), sum + 13 * kOceanLetterSpacing);
}

// Hostile names everywhere; every document must parse and draw.
TEST(MapSvgFiles, HostileNamesParseAndDraw) {
  // Some of these characters are forbidden in XML 1.0 even when escaped, so escaping is not enough
  // and they have to be replaced.
  const std::vector<std::string> names = {"& < > \" '", std::string("ctl\x01") + "x", "\xEF\xBF\xBE", "שלום עולם",
                                          std::string(300, 'n'), "</text><svg>"};
  WorldBasemap m = svg_test_world();
  OverlayStore o;
  for (std::size_t i = 0; i < names.size(); ++i) {
    o.pois.push_back({names[i], i, {100.0f + 50 * i, 300}, static_cast<std::uint8_t>(i)});
    MapLabel l;
    l.name = names[i];
    l.pos = {100.0f + 300 * i, 600};
    o.labels.push_back(l);
  }
  m.overlay = std::make_shared<const OverlayStore>(std::move(o));
  // The view keeps its default layers here, unlike in the tests above, so the names are written
  // among the rest of the map.
  MapSvgView v;
  const std::string doc = render_map_svg(m, svg_test_layout(), v, 1900, true);
  const fs::path dir = corvane::testing::fresh_test_dir("corvane-map-svg");
  const fs::path file = dir / "hostile.svg";
  ASSERT_TRUE(write_file_atomically(file, doc));
  EXPECT_FALSE(svg_holds_non_finite(doc));
  // A zero exit status is needed from both tools, so the test also fails where one is not
  // installed.
  EXPECT_EQ(std::system(fmt::format("xmllint --noout '{}'", file.string()).c_str()), 0);
  EXPECT_EQ(std::system(fmt::format("rsvg-convert -o '{}' '{}'", (dir / "hostile.png").string(), file.string()).c_str()), 0);
  // The names read back through XPath: the forbidden ones as U+FFFD.
  const std::string out = (dir / "names.txt").string();
  // The elements are in the SVG namespace, where a plain //text would match nothing, hence the
  // comparison by local-name().
  ASSERT_EQ(std::system(fmt::format("xmllint --xpath \"//*[local-name()='text']/text()\" '{}' > '{}'", file.string(), out).c_str()), 0);
  const std::string read = corvane::testing::slurp(out);
  EXPECT_NE(read.find("ctl\uFFFDx"), std::string::npos);
  EXPECT_NE(read.find("שלום עולם"), std::string::npos);
  EXPECT_NE(read.find(std::string(300, 'n')), std::string::npos);
  // An ASSERT that fails returns before this and leaves the files in place.
  fs::remove_all(dir);
}

}  // namespace
}  // namespace corvane::ui
