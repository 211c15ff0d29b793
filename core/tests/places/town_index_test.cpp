/*
 * Checks the index that files town rows under name keys: first on hand-written rows, then against
 * a plain map, then cut down to chosen keys, and last on the embedded table. Tab-separated text
 * goes into index_town_rows, and the result is queried through find, contains, size and all_towns.
 * reference_index reads the same text with a simple loop, so expect_same_as_reference can hold the
 * two answers side by side. expect_cut_down_like_whole builds the index twice from one text, with
 * and without a key set. Tests on the embedded table stop at once if it does not load.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include <fmt/format.h>

#include "model/place_name_key.hpp"
#include "places/gunzip.hpp"
#include "places/pack.hpp"
#include "vault/version_text.hpp"

namespace corvane::town_index_test {
namespace {

TEST(BuiltinTownIndex, FilesEachTownUnderItsKeys) {
  const std::string rows =
      "Kraków\tKrakow\t50.06143\t19.93658\tPL\t77\t804237\n"
      "Warszawa\tWarszawa\t52.22977\t21.01178\tPL\t78\t1702139\n"  // both spellings one key: filed once
      "Lyon\tLyon\t45.74846\t4.84671\tFR\t84\t472317\n"
      "Lyon\tLyon\t42.0\t-86.0\tUS\tMI\t\r\n"                        // empty population, CRLF
      "Nowhere\tNowhere\tnan\t1.0\tPL\t77\t1\n"
      "Far\tFar\t91\t1.0\tPL\t77\t1\n"
      "Wide\tWide\t1.0\t-180.5\tPL\t77\t1\n"
      "Endless\tEndless\t1.0\tinf\tPL\t77\t1\n"
      "Blank\tBlank\t\t1.0\tPL\t77\t1\n"
      "\tNameless\t1.0\t1.0\tPL\t77\t1\n"
      "Edge\t\t-90\t+180\tAQ\t\tmany\n"                              // edges of the range; a population that is no number
      "Short\tShort\t1.0\n";
  BuiltinTownIndex index = index_town_rows(rows);

  // One record is expected under both keys: the town found by "krakow" still carries the name
  // "Kraków".
  BuiltinTown krakow{"Kraków", "PL", "77", 50.06143, 19.93658, 804237};
  auto towns = [&](std::string_view key) { return index.find(key); };
  EXPECT_EQ(towns("kraków"), std::vector{krakow});
  EXPECT_EQ(towns("krakow"), std::vector{krakow});
  EXPECT_EQ(towns("warszawa").size(), 1u);

  auto lyons = towns("lyon");
  // Stops here on a wrong count, since the lines below index into the list. Towns under one key
  // keep the order of their rows, FR before US.
  ASSERT_EQ(lyons.size(), 2u);
  EXPECT_EQ(lyons[0].country, "FR");
  EXPECT_EQ(lyons[1].country, "US");
  EXPECT_EQ(lyons[1].population, 0u);

  // The limits themselves are valid coordinates and a leading plus sign is accepted. The empty
  // second column adds no key, and "many" becomes population 0 without costing the row.
  EXPECT_EQ(towns("edge"), (std::vector{BuiltinTown{"Edge", "AQ", "", -90, 180, 0}}));
  for (auto skipped : {"nowhere", "far", "wide", "endless", "blank", "nameless", "short"})
    EXPECT_FALSE(index.contains(skipped)) << skipped;
  // Size counts keys, not towns. Kraków has two keys and the two Lyons share one, so 2 + 1 + 1 + 1
  // keys happen to equal the five towns kept.
  EXPECT_EQ(index.size(), 5u);
  EXPECT_EQ(index.all_towns().size(), 5u);
}

// The plain form of the index: a map from key to the list of towns, built
// row by row. The compact index must answer exactly like it.
std::map<std::string, std::vector<BuiltinTown>> reference_index(std::string_view text) {
  std::map<std::string, std::vector<BuiltinTown>> index;
  std::size_t pos = 0;
  while (pos < text.size()) {
    // A last line without a line feed gives npos, which min turns into the text's end; pos then
    // passes the end and the loop stops.
    std::size_t end = std::min(text.find('\n', pos), text.size());
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    if (line.ends_with('\r')) line.remove_suffix(1);
    std::vector<std::string_view> cols;
    for (std::size_t at = 0;;) {
      std::size_t tab = line.find('\t', at);
      // On the last column tab is npos, so the count is huge and substr clamps it to the end of
      // the line.
      cols.push_back(line.substr(at, tab - at));
      if (tab == std::string_view::npos) break;
      at = tab + 1;
    }
    // Pads short rows with empty columns so that the fixed subscripts up to 6 stay in range.
    // Longer rows keep their extra columns, which are not read.
    cols.resize(std::max<std::size_t>(cols.size(), 7));
    auto lat = parse_coordinate(cols[2], 90);
    auto lon = parse_coordinate(cols[3], 180);
    if (!lat || !lon || cols[0].empty()) continue;
    BuiltinTown town{std::string(cols[0]), std::string(cols[4]), std::string(cols[5]), *lat, *lon,
                     parse_unsigned_decimal(cols[6]).value_or(0)};
    std::string key = place_name_key(cols[0]);
    std::string ascii = cols[1].empty() ? std::string() : place_name_key(cols[1]);
    index[key].push_back(town);
    // The second key counts only if it differs from the first; otherwise a row such as Warszawa
    // would list its town twice under one key.
    if (!ascii.empty() && ascii != key) index[ascii].push_back(town);
  }
  return index;
}

void expect_same_as_reference(std::string text) {
  // The reference must be built first, because the next line moves the text away.
  auto reference = reference_index(text);
  BuiltinTownIndex index = index_town_rows(std::move(text));
  // Equal sizes plus an equal answer for each reference key leave no room for extra keys in the
  // compact index.
  ASSERT_EQ(index.size(), reference.size());
  for (const auto& [key, towns] : reference) ASSERT_EQ(index.find(key), towns) << key;
  EXPECT_FALSE(index.contains("no such town anywhere"));
}

TEST(BuiltinTownIndex, AnswersLikeAPlainMap) {
  auto embedded = gunzip_embedded_text(kBuiltinTownsAsset);
  ASSERT_TRUE(embedded.has_value()) << embedded.error().message;
  expect_same_as_reference(std::move(*embedded));
  // Short rows, many keys: more keys than the text's size suggests.
  std::string dense;
  // The 3000 rows hold 1700 different names and 900 different second spellings, 2600 in all. Both
  // repeat at different periods: row 1700 is named "0" again but paired with T800, so keys gather
  // several towns in row order.
  for (int i = 0; i < 3000; ++i) dense += fmt::format("{}\tT{}\t1\t2\tPL\t\t{}\n", i % 1700, i % 900, i);
  expect_same_as_reference(std::move(dense));
  expect_same_as_reference("");
}

// Cut down to some keys, the index answers for each of them as the whole
// does (a town kept under one of its two keys only, a key of a skipped row,
// a key of no row), and finds nothing under any other key.
void expect_cut_down_like_whole(const std::string& text, const std::set<std::string>& only) {
  const BuiltinTownIndex whole = index_town_rows(text);
  const BuiltinTownIndex cut = index_town_rows(text, only);
  std::size_t kept = 0;
  for (const std::string& key : only) {
    EXPECT_EQ(cut.find(key), whole.find(key)) << key;
    EXPECT_EQ(cut.contains(key), whole.contains(key)) << key;
    // Counts the requested keys that the whole index knows. A key without a town must not add an
    // entry to the cut index.
    kept += whole.contains(key) ? 1 : 0;
  }
  EXPECT_EQ(cut.size(), kept);
  // Probes keys that do exist in the whole index but were not asked for. "lyon" is tried as well,
  // whatever the town's own name is.
  for (const BuiltinTown& town : whole.all_towns())
    for (const std::string& key : {place_name_key(town.name), std::string("lyon")})
      if (!only.contains(key)) {
        EXPECT_TRUE(cut.find(key).empty()) << key;
      }
}

TEST(BuiltinTownIndex, CutDownToSomeKeysAnswersLikeTheWhole) {
  // Several rows meet under one key by different columns: "krakow" is the second spelling of the
  // Polish town and the name of the US one, and "L y" reaches "ly" only through its second column.
  const std::string rows =
      "Kraków\tKrakow\t50.06143\t19.93658\tPL\t77\t804237\n"
      "Lyon\tLyon\t45.74846\t4.84671\tFR\t84\t472317\n"
      "Krakow\tKrakow\t41.0\t-89.0\tUS\tIL\t10\n"
      "Nowhere\tNowhere\tnan\t1.0\tPL\t77\t1\n"
      "Lyon\tLyon\t42.0\t-86.0\tUS\tMI\t\r\n"
      "  LY,\tLY\t1.0\t1.0\tFR\t84\t1\n"           // trimmed: "ly"
      "Ly\t\t1.0\t1.0\tFR\t84\t1\n"
      "L y\tLy\t1.0\t1.0\tFR\t84\t1\n"
      "ŁYSA\tLysa\t1.0\t1.0\tPL\t77\t1\n"
      "L\tL\t1.0\t1.0\tPL\t77\t1\n"
      "12 Apostles\t\t1.0\t1.0\tAU\t07\t1\n";
  // The empty set means no keys at all, not "no limit": the cut index must then have size 0.
  for (const std::set<std::string>& only : std::vector<std::set<std::string>>{
           {"krakow"}, {"kraków"}, {"kraków", "lyon"}, {"nowhere", "no such town"}, {},
           {"ly", "l y", "łysa", "lysa", "l", "12 apostles"}, {"ly"}, {"lysa"}})
    expect_cut_down_like_whole(rows, only);

  auto embedded = gunzip_embedded_text(kBuiltinTownsAsset);
  ASSERT_TRUE(embedded.has_value()) << embedded.error().message;
  std::set<std::string> sample = {"kraków", "krakow", "saint-denis", "sankt gallen", "no such town anywhere"};
  const BuiltinTownIndex whole = index_town_rows(*embedded);
  const std::vector<BuiltinTown> towns = whole.all_towns();
  // A fixed stride of 997 towns spreads the sample over the whole table while keeping the key set
  // small.
  for (std::size_t i = 0; i < towns.size(); i += 997) sample.insert(place_name_key(towns[i].name));
  const BuiltinTownIndex cut = index_town_rows(*embedded, sample);
  for (const std::string& key : sample) EXPECT_EQ(cut.find(key), whole.find(key)) << key;
  // Holds only while no stride step lands on a town with this key, so a changed table can call for
  // another probe.
  EXPECT_TRUE(cut.find("warszawa").empty());
}

TEST(BuiltinTownIndex, EmbeddedTableCoversTheWorld) {
  auto index = load_builtin_towns();
  ASSERT_TRUE(index.has_value()) << index.error().message;

  auto krakow = index->find("kraków");
  // Searches by country because the key may hold towns of other countries too.
  auto in_poland = std::find_if(krakow.begin(), krakow.end(), [](const BuiltinTown& t) { return t.country == "PL"; });
  ASSERT_NE(in_poland, krakow.end());
  EXPECT_EQ(in_poland->admin1, "77");
  EXPECT_EQ(in_poland->name, "Kraków");
  EXPECT_TRUE(index->contains("krakow"));

  // Each bound starts at the opposite limit, so the first Polish town replaces all four.
  double lat_min = 90, lat_max = -90, lon_min = 180, lon_max = -180;
  std::set<std::string> countries;
  for (const auto& town : index->all_towns()) {
    countries.insert(town.country);
    if (town.country != "PL") continue;
    lat_min = std::min(lat_min, town.lat);
    lat_max = std::max(lat_max, town.lat);
    lon_min = std::min(lon_min, town.lon);
    lon_max = std::max(lon_max, town.lon);
  }
  // Exact comparison works because min and max pass parsed values through without arithmetic. The
  // same box and the count of 246 also stand in the TownExtents tests, so a new table changes both
  // places.
  EXPECT_EQ(lat_min, 49.21328);
  EXPECT_EQ(lat_max, 54.83135);
  EXPECT_EQ(lon_min, 14.20249);
  EXPECT_EQ(lon_max, 24.03723);
  EXPECT_EQ(countries.size(), 246u);
}

}  // namespace
}  // namespace corvane::town_index_test
