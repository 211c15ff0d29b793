#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <barrier>
#include <cmath>
#include <map>
#include <set>
#include <thread>

#include "assets.hpp"
#include "places/gunzip.hpp"
#include "places/town_extents.hpp"
#include "places/world_tables.hpp"
#include "worldmap_test_support.hpp"

namespace corvane::world_tables_test {
namespace {

using testing::gzip;

TEST(WorldTables, AsShipped) {
  const auto& countries = builtin_country_shapes();
  EXPECT_EQ(countries.size(), 1605u);
  std::size_t points = 0;
  for (const Ring& ring : countries) {
    ASSERT_GE(ring.size(), 4u);
    EXPECT_EQ(ring.front(), ring.back());  // closed
    points += ring.size();
  }
  EXPECT_EQ(points, 51962u);

  const auto& labels = builtin_country_labels();
  ASSERT_EQ(labels.size(), 177u);
  EXPECT_EQ(labels[0], (CountryLabel{{"Fiji", "Fidżi", "Fidschi", "Fidji", "Fiji"}, {-17.82, 177.97}, 5}));
  auto canada = std::find_if(labels.begin(), labels.end(), [](const auto& l) { return l.names[0] == "Canada"; });
  ASSERT_NE(canada, labels.end());
  EXPECT_EQ(canada->names, (FiveNames{"Canada", "Kanada", "Kanada", "Canada", "Canadá"}));
  EXPECT_EQ(canada->prominence, 2);
  for (const auto& l : labels) {
    EXPECT_GE(l.prominence, 2);
    EXPECT_LE(l.prominence, 7);
  }

  const auto& cities = builtin_cities();
  ASSERT_EQ(cities.size(), 277u);
  EXPECT_EQ(cities[0], (CityLabel{"Shanghai", {31.22, 121.46}, 0, false}));
  std::size_t capitals = 0;
  for (const auto& c : cities) capitals += c.capital ? 1 : 0;
  EXPECT_EQ(capitals, 241u);
  auto london = std::find_if(cities.begin(), cities.end(), [](const auto& c) { return c.name == "London"; });
  ASSERT_NE(london, cities.end());
  EXPECT_TRUE(london->capital);

  // The hand-written names come first, with their translations; Natural
  // Earth's seas, ranges, deserts, plateaus, peninsulas and rivers follow.
  const auto& features = builtin_feature_labels();
  ASSERT_EQ(features.size(), 869u);
  EXPECT_EQ(features[0].names[0], "Pacific Ocean");
  EXPECT_EQ(features[0].kind, FeatureKind::Ocean);
  auto alps = std::find_if(features.begin(), features.end(), [](const auto& f) { return f.names[0] == "Alps"; });
  ASSERT_NE(alps, features.end());
  EXPECT_EQ(alps->names, (FiveNames{"Alps", "Alpy", "Alpen", "Alpes", "Alpes"}));
  EXPECT_EQ(alps->kind, FeatureKind::Range);
  EXPECT_EQ(alps->prominence, 1);
  EXPECT_EQ(alps->angle, 16.0f);
  std::map<FeatureKind, std::size_t> kinds;
  for (const auto& f : features) {
    ++kinds[f.kind];
    EXPECT_LE(f.prominence, 12) << f.names[0];
    EXPECT_GE(f.angle, -90.0f) << f.names[0];
    EXPECT_LE(f.angle, 90.0f) << f.names[0];
    if (f.kind == FeatureKind::Ocean || f.kind == FeatureKind::Sea) {
      EXPECT_EQ(f.angle, 0.0f) << f.names[0];
    }
    for (const std::string& name : f.names) EXPECT_FALSE(name.empty());
  }
  EXPECT_EQ(kinds, (std::map<FeatureKind, std::size_t>{{FeatureKind::Ocean, 5},
                                                       {FeatureKind::Sea, 106},
                                                       {FeatureKind::Range, 126},
                                                       {FeatureKind::Desert, 35},
                                                       {FeatureKind::Plateau, 44},
                                                       {FeatureKind::Peninsula, 34},
                                                       {FeatureKind::River, 519}}));
  // A new row repeats its name, but where the data has the French one.
  auto named = [&](std::string_view en) {
    return std::find_if(features.begin(), features.end(), [&](const auto& f) { return f.names[0] == en; });
  };
  auto biscay = named("Bay of Biscay");
  ASSERT_NE(biscay, features.end());
  EXPECT_EQ(biscay->kind, FeatureKind::Sea);
  EXPECT_EQ(biscay->names, (FiveNames{"Bay of Biscay", "Bay of Biscay", "Bay of Biscay", "Golfe de Gascogne", "Bay of Biscay"}));
  auto elbe = named("Elbe");
  ASSERT_NE(elbe, features.end());
  EXPECT_EQ(elbe->kind, FeatureKind::River);
  EXPECT_NEAR(elbe->position.lat, 50.4, 2.0);
  EXPECT_NEAR(elbe->position.lon, 13.0, 3.0);
  // A range's name follows its long axis: the Andes run north to south.
  auto andes = named("Andes");
  ASSERT_NE(andes, features.end());
  EXPECT_GT(std::abs(andes->angle), 60.0f);

  // Natural Earth 1:50m regions cover four countries.
  EXPECT_EQ(builtin_region_shapes().size(), 449u);

  // Every line of the 1:10m rivers, simplified; each keeps two points.
  const auto& rivers = builtin_rivers();
  ASSERT_EQ(rivers.size(), 2442u);
  std::size_t river_points = 0;
  for (const Ring& line : rivers) {
    EXPECT_GE(line.size(), 2u);
    river_points += line.size();
  }
  EXPECT_EQ(river_points, 44599u);

  // The 1:50m urban areas and lakes, closed rings; lakes by prominence 0 to 6.
  const auto& urban = builtin_urban_areas();
  ASSERT_EQ(urban.size(), 2156u);
  for (const Ring& ring : urban) {
    ASSERT_GE(ring.size(), 4u);
    EXPECT_EQ(ring.front(), ring.back());
  }
  const auto& lakes = builtin_lakes();
  ASSERT_EQ(lakes.size(), 457u);
  std::set<int> prominences;
  for (const LakeShape& lake : lakes) {
    ASSERT_GE(lake.ring.size(), 4u);
    EXPECT_EQ(lake.ring.front(), lake.ring.back());
    prominences.insert(lake.prominence);
  }
  EXPECT_EQ(prominences, (std::set<int>{0, 1, 2, 3, 4, 5, 6}));
  // Lake Baikal lies where it should, among the most prominent.
  const bool baikal = std::ranges::any_of(lakes, [](const LakeShape& l) {
    return l.prominence == 0 && !l.ring.empty() && std::ranges::all_of(l.ring, [](const LatLon& p) {
             return p.lat > 51 && p.lat < 56 && p.lon > 103 && p.lon < 110.5;
           });
  });
  EXPECT_TRUE(baikal);
}

const FeatureLabel* feature_named(std::string_view en) {
  const auto& features = builtin_feature_labels();
  auto it = std::find_if(features.begin(), features.end(), [&](const auto& f) { return f.names[0] == en; });
  return it == features.end() ? nullptr : &*it;
}

// The names read as the places are named: no letter lost to a "?", an
// English name in the English slot where a local one was written there,
// and a river cut into parts named in two languages under one name.
TEST(WorldTables, FeatureNamesReadAsThePlacesAreNamed) {
  const auto& features = builtin_feature_labels();
  const auto is_letter = [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return u >= 0x80 || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
  };
  for (const FeatureLabel& f : features)
    for (const std::string& name : f.names) {
      for (std::size_t i = 0; i < name.size(); ++i)
        if (name[i] == '?') {
          EXPECT_FALSE((i > 0 && is_letter(name[i - 1])) || (i + 1 < name.size() && is_letter(name[i + 1])))
              << "a lost letter in " << name;
        }
      EXPECT_EQ(name.find("\xEF\xBF\xBD"), std::string::npos) << name;
    }
  // Spellings the data had lost a letter of.
  for (std::string_view mended : {"Kızılırmak", "Río Grande de Santiago"}) EXPECT_TRUE(feature_named(mended)) << mended;
  // Letters with a diaeresis the data wrote where a long vowel's macron was
  // meant (the Godavari, the Idhān Murzuq), mended in every slot; the names
  // whose own letters these are keep them.
  struct Mended {
    std::string_view as_written, as_named;
  } macrons[] = {
      {"Godävari", "Godavari"},
      {"Mahäna Nadï", "Mahanadi"},
      {"Ghäghara", "Ghaghara"},
      {"Idhän Murzuq", "Idhān Murzuq"},
      {"Sarïr Kalanshiyu ar Ramli al Kabi", "Sarīr Kalanshiyū ar Ramlī al Kabīr"},
  };
  for (const Mended& m : macrons) {
    const FeatureLabel* f = feature_named(m.as_named);
    EXPECT_TRUE(f) << m.as_named;
    for (const FeatureLabel& g : features) EXPECT_EQ(std::ranges::count(g.names, m.as_written), 0) << m.as_written;
  }
  for (std::string_view own : {"Aïr Mountains", "Lüliang Mountains", "Dalälven", "Kadéï", "Olenëk"})
    EXPECT_TRUE(feature_named(own)) << own;
  // Local names that stood in the English slot: the English one is there,
  // the local one in its own language's slot.
  struct Local {
    std::string_view english, local;
    std::size_t slot;
  } locals[] = {
      {"Gulf of Lion", "Golfe du Lion", 3},
      {"Gulf of California", "Golfo de California", 4},
      {"Bay of Campeche", "Bahía de Campeche", 4},
      {"Yucatán Peninsula", "Península de Yucatán", 4},
      {"Ungava Peninsula", "Péninsule d’Ungava", 3},
      {"Atacama Desert", "Desierto de Atacama", 4},
  };
  for (const Local& l : locals) {
    const FeatureLabel* f = feature_named(l.english);
    ASSERT_TRUE(f) << l.english;
    EXPECT_EQ(f->names[l.slot], l.local);
  }
  // No English name begins with another language's word for a gulf, a bay,
  // a peninsula, a desert, a plateau or a chain.
  for (const FeatureLabel& f : features)
    for (std::string_view word : {"Golfo ", "Golfe ", "Bahía ", "Baie ", "Península ", "Péninsule ", "Desierto ",
                                  "Désert ", "Planalto ", "Chaîne "})
      EXPECT_FALSE(f.names[0].starts_with(word)) << f.names[0];
  // One river, one name: of each river's names in several languages at
  // most one is in the table, and it is the English one.
  struct River {
    std::string_view english;
    std::vector<std::string_view> others;
  } rivers[] = {
      {"Rhine", {"Rhein", "Rhin"}},
      {"Tagus", {"Tajo", "Tejo"}},
      {"Dnieper", {"Dnepre", "Dnipro"}},
      {"Benue", {"Bénoué"}},
      {"Courantyne", {"Corantijn"}},
      {"Shebelle", {"Shabeelle", "Shebele"}},
  };
  for (const River& r : rivers) {
    std::size_t rows = 0;
    for (const FeatureLabel& f : features) {
      if (f.kind != FeatureKind::River) continue;
      rows += f.names[0] == r.english;
      for (std::string_view other : r.others) EXPECT_NE(f.names[0], other) << "the " << r.english;
    }
    EXPECT_EQ(rows, 1u) << r.english;
  }
}

// Even-odd over a set of rings.
bool inside_rings(const std::vector<const Ring*>& rings, LatLon p) {
  bool inside = false;
  for (const Ring* ring : rings)
    for (std::size_t i = 0, j = ring->size() - 1; i < ring->size(); j = i++) {
      const LatLon a = (*ring)[i], b = (*ring)[j];
      if ((a.lat > p.lat) != (b.lat > p.lat) && p.lon < (b.lon - a.lon) * (p.lat - a.lat) / (b.lat - a.lat) + a.lon)
        inside = !inside;
    }
  return inside;
}

// A ring that crosses the date line (Russia's, Antarctica's), unwrapped
// eastwards; one that then runs round the globe closed over its pole.
Ring unwrapped_ring(const Ring& ring) {
  Ring out;
  double shift = 0;
  for (std::size_t i = 0; i < ring.size(); ++i) {
    if (i > 0) {
      const double step = ring[i].lon - ring[i - 1].lon;
      if (step > 180) shift -= 360;
      if (step < -180) shift += 360;
    }
    out.push_back({ring[i].lat, ring[i].lon + shift});
  }
  if (!out.empty() && std::abs(out.back().lon - out.front().lon) > 180) {
    const double pole = out.front().lat < 0 ? -90 : 90;
    out.push_back({pole, out.back().lon});
    out.push_back({pole, out.front().lon});
  }
  return out;
}

// An area's name lies in its area: a sea's on the water, a range's,
// desert's, plateau's or peninsula's on the land and not on a lake. The
// data's slivers (areas drawn as a few points along a coast, with no
// inside) are left at their centroid.
TEST(WorldTables, AreaNamesLieInTheirArea) {
  std::vector<Ring> land;
  for (const Ring& r : builtin_country_shapes()) land.push_back(unwrapped_ring(r));
  std::vector<const Ring*> lakes;
  for (const LakeShape& l : builtin_lakes()) lakes.push_back(&l.ring);
  const std::set<std::string_view> slivers = {
      "Luzon Strait",  "Drake Passage",         "Korea Strait",      "Strait of Gibraltar",
      "Anti Atlas",    "Prince Charles Mountains", "American Highland", "Cumberland Plateau",
      "Cumberland Peninsula", "Annamite Range", "Queen Maude Mountains", "Kathiawar Peninsula"};
  const auto on_land = [&](LatLon p) {
    return std::ranges::any_of(land, [&](const Ring& r) {
      return std::ranges::any_of(std::array{-360.0, 0.0, 360.0},
                                 [&](double shift) { return inside_rings({&r}, {p.lat, p.lon + shift}); });
    });
  };
  std::size_t areas = 0;
  std::vector<std::string> outside;
  for (const FeatureLabel& f : builtin_feature_labels()) {
    if (f.kind == FeatureKind::River || slivers.contains(f.names[0])) continue;
    ++areas;
    const bool water = f.kind == FeatureKind::Ocean || f.kind == FeatureKind::Sea;
    const bool fits = water ? !on_land(f.position) : on_land(f.position) && !inside_rings(lakes, f.position);
    if (!fits) outside.push_back(f.names[0]);
  }
  EXPECT_GT(areas, 300u);
  EXPECT_EQ(outside, std::vector<std::string>{});
  for (std::string_view moved : {"Superior Upland", "Indochina Peninsula", "Western Plateau"})
    EXPECT_TRUE(feature_named(moved)) << moved;
}

// A river is as prominent as it is long: the Elbe and the Vistula before
// the IJssel and the Lek.
TEST(WorldTables, RiversAreAsProminentAsTheyAreLong) {
  for (std::string_view long_one : {"Elbe", "Vistula", "Rhine", "Danube"})
    for (std::string_view short_one : {"IJssel", "Lek"}) {
      const FeatureLabel* a = feature_named(long_one);
      const FeatureLabel* b = feature_named(short_one);
      ASSERT_TRUE(a && b) << long_one << " " << short_one;
      EXPECT_LT(a->prominence, b->prominence) << long_one << " and " << short_one;
    }
}

TEST(WorldTables, RowFormats) {
  auto cities = parse_city_table_json(R"([["Washington, D.C.",-77.01,38.9,0,1],["New York",-74,40.7,1,0]])");
  ASSERT_TRUE(cities);
  EXPECT_EQ(*cities, (std::vector<CityLabel>{{"Washington, D.C.", {38.9, -77.01}, 0, true},
                                             {"New York", {40.7, -74}, 1, false}}));
  for (std::string_view bad : {R"([["A",1,2,256,0]])", R"([["A",1,2,0]])", R"([["A",1,2,-1,0]])",
                               R"([["A",1,2,0.5,0]])", R"([[1,1,2,0,0]])", R"({"a":1})"})
    EXPECT_FALSE(parse_city_table_json(bad)) << bad;

  auto features = decode_feature_label_table(gzip(
      R"([["Alps","Alpy","Alpen","Alpes","Alpes",10.5,46.5,"range",1,16],
          ["X","X","X","X","X",0,0,"Range",1,0],
          ["Sea","M","M","M","M",1,2,"sea",3,-12.5]])"));
  ASSERT_EQ(features.size(), 2u);  // a kind in other letter case is dropped
  EXPECT_EQ(features[0], (FeatureLabel{{"Alps", "Alpy", "Alpen", "Alpes", "Alpes"}, {46.5, 10.5}, FeatureKind::Range, 1, 16}));
  EXPECT_EQ(features[1].angle, -12.5f);

  auto lakes = decode_lake_table(gzip(R"([[3,[[1,2],[3,4],[5,6],[1,2]]]])"));
  ASSERT_EQ(lakes.size(), 1u);
  EXPECT_EQ(lakes[0], (LakeShape{3, {{2, 1}, {4, 3}, {6, 5}, {2, 1}}}));
  EXPECT_TRUE(decode_lake_table(gzip(R"([[300,[[1,2]]]])")).empty());
  EXPECT_TRUE(decode_lake_table(gzip(R"([[3,[[1,2,3]]]])")).empty());

  auto labels = decode_country_label_table(gzip(R"([["a","b","c","d","e",1.5,2.5,7]])"));
  ASSERT_EQ(labels.size(), 1u);
  EXPECT_EQ(labels[0].position, (LatLon{2.5, 1.5}));

  // Damaged bytes leave that table empty.
  for (std::string_view bytes : {std::string_view("not gzip"), std::string_view()}) {
    EXPECT_TRUE(decode_city_table(bytes).empty());
    EXPECT_TRUE(decode_ring_table(bytes).empty());
    EXPECT_TRUE(decode_feature_label_table(bytes).empty());
  }
  EXPECT_TRUE(decode_city_table(gzip("[[\"\xff\",1,2,0,0]]")).empty());
}

// The shipped shape tables read by the scanner and by the JSON reader give
// the same rings; the lakes by the scanner and by the tree the same rows.
// Lake rows the scanner does not take go to the tree and decode as it says.
TEST(WorldTables, TheFastRoadEqualsTheReader) {
  for (std::string_view asset : {kCountryShapesAsset, kRegionShapesAsset, kRiversAsset, kUrbanAreasAsset}) {
    SCOPED_TRACE(std::string(asset));
    const auto bytes = assets::embedded_asset(asset);
    ASSERT_TRUE(bytes);
    auto fast = decode_gzip_ring_array(*bytes);
    auto text = gunzip(*bytes);
    ASSERT_TRUE(fast && text);
    auto plain = parse_ring_array_json_by_events(*text);
    ASSERT_TRUE(plain);
    EXPECT_EQ(*fast, *plain);
  }
  const auto lakes = assets::embedded_asset(kLakesAsset);
  ASSERT_TRUE(lakes);
  EXPECT_EQ(decode_lake_table(*lakes), decode_lake_table_by_tree(*lakes));
  for (std::string_view text :
       {"[]", "[[0,[]]]", "[[255,[[1,2],[3,4]]],[6,[[5,6]]]]", " [ [ 3 , [ [ -0 , 1e1 ] ] ] ] ", "[[256,[[1,2]]]]",
        "[[-0,[[1,2]]]]", "[[03,[[1,2]]]]", "[[3.0,[[1,2]]]]", "[[3e0,[[1,2]]]]", "[[3,[[1,2,3]]]]", "[[3]]",
        "[[3,[[1,2]],4]]", "[[3,[[1,2]]]] x", "[[3,[[1,\"2\"]]]]"}) {
    SCOPED_TRACE(std::string(text));
    EXPECT_EQ(decode_lake_table(gzip(text)), decode_lake_table_by_tree(gzip(text)));
  }
}

TEST(WorldTables, ConcurrentFirstUseDecodesOnce) {
  // Every table at once from several threads: each decodes once, all see
  // the same list.
  constexpr int kThreads = 6;
  std::barrier start(kThreads);
  std::vector<const void*> seen(kThreads * 8);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      start.arrive_and_wait();
      const void* tables[] = {&builtin_feature_labels(), &builtin_cities(),      &builtin_country_shapes(),
                              &builtin_region_shapes(),  &builtin_rivers(),      &builtin_urban_areas(),
                              &builtin_lakes(),          &builtin_country_labels()};
      for (int i = 0; i < 8; ++i) seen[static_cast<std::size_t>(t * 8 + i)] = tables[i];
    });
  }
  for (auto& th : threads) th.join();
  for (int t = 1; t < kThreads; ++t)
    for (int i = 0; i < 8; ++i) EXPECT_EQ(seen[static_cast<std::size_t>(t * 8 + i)], seen[static_cast<std::size_t>(i)]);
  // Eight tables, eight decodes in this process, whatever ran before.
  EXPECT_EQ(builtin_table_decodes(), 8u);
  std::size_t after = builtin_table_decodes();
  builtin_cities();
  builtin_country_shapes();
  EXPECT_EQ(builtin_table_decodes(), after);
}

// --- The country boxes of the built-in town table --------------------------------

TEST(TownExtents, EmbeddedTable) {
  for (std::string_view code : {"PL", " pl ", "Pl", "\u00a0pL\t"}) {
    auto box = lookup_builtin_town_extent(code);
    ASSERT_TRUE(box) << code;
    EXPECT_EQ(*box, (CountryTownExtent{49.21328, 54.83135, 14.20249, 24.03723})) << code;
  }
  for (std::string_view code : {"POL", "Poland", "", "   ", "P L"}) EXPECT_FALSE(lookup_builtin_town_extent(code)) << code;
  // Towns on both sides of the 180th meridian: the box spans nearly all
  // longitudes, unwrapped.
  auto ru = lookup_builtin_town_extent("RU");
  ASSERT_TRUE(ru);
  EXPECT_LT(ru->lon_min, -179.0);
  EXPECT_GT(ru->lon_max, 179.0);
  EXPECT_EQ(load_builtin_town_index().size(), 246u);
}

TEST(TownExtents, LinesThatDoNotCount) {
  auto index = index_town_extents(
      "A\tA\t10.5\t20.5\tXX\t01\t5\n"
      "B\tB\tnorth\t99\tXX\t01\t5\n"         // latitude not a number
      "C\tC\t-80\t-170\tXX\n"                // five fields are enough
      "D\tD\t89\t179\n"                      // four fields
      "E\tE\t1\t2\t\t01\t5\n"                // no code
      "F\tF\t3\t4\tyy\t\t\r\n"               // codes are taken verbatim
      "G\tG\t95\t4\tXX\t01\t5\n"             // not a latitude
      "H\tH\t12\t22\tZZ");                   // last line without a line feed
  EXPECT_EQ(index.size(), 3u);
  EXPECT_EQ(index.at("XX"), (CountryTownExtent{-80, 10.5, -170, 20.5}));
  EXPECT_EQ(index.at("yy"), (CountryTownExtent{3, 3, 4, 4}));
  EXPECT_EQ(index.at("ZZ"), (CountryTownExtent{12, 12, 22, 22}));
}

}  // namespace
}  // namespace corvane::world_tables_test
