/*
 * Builds small place packs on disk and checks how they are opened, searched, cached and replaced.
 * The fixture gives each test a fresh folder as its config home and unloads the process-wide pack
 * before and after, so no test sees the pack of another. Tests write their rows in byte order,
 * then either open the folder directly or go through the installed pack, whose cached state the
 * later tests examine. Row lookups are held against a plain walk over the same text, and offsets,
 * both in results and in alias rows, are byte positions in the joined file.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include <fmt/format.h>

#include "logging.hpp"
#include "places/pack.hpp"
#include "test_support.hpp"

namespace corvane::pack_test {
namespace {

namespace fs = std::filesystem;
using testing::spit;

// A row without a tab is its own key: `find` gives npos and `substr` then takes everything.
std::string_view column1(std::string_view row) { return row.substr(0, row.find('\t')); }

// Rows in pack order: by column 1, ties by the whole row.
std::vector<std::string> pack_sorted(std::vector<std::string> rows) {
  // Strings compare by unsigned bytes, not by locale, so "krakow" comes before "kraków" and "é"
  // after "z". The binary search relies on the rows standing in this order.
  std::sort(rows.begin(), rows.end(), [](const std::string& a, const std::string& b) {
    auto ka = column1(a), kb = column1(b);
    return ka != kb ? ka < kb : a < b;
  });
  return rows;
}

std::string joined(const std::vector<std::string>& rows) {
  std::string text;
  // Every row, the last included, ends in a line feed; no rows give an empty text.
  for (const auto& row : rows) text.append(row).append(1, '\n');
  return text;
}

// Where a row (unique in the file) begins.
std::uint64_t offset_of(std::string_view file, std::string_view row) {
  // The first row has no line feed before it, so it is matched apart. For the others the leading
  // line feed in the search keeps a match from starting inside a row, and the + 1 steps over it:
  // in "a\t1\nb\t2" the match is at 3 and the row at 4.
  if (file.starts_with(row)) return 0;
  auto at = file.find(fmt::format("\n{}", row));
  EXPECT_NE(at, std::string_view::npos) << row;
  return at + 1;
}

// The rows a plain walk over the file finds: the reference the binary
// search must agree with.
std::vector<PackRowHit> scan(std::string_view file, auto keep) {
  std::vector<PackRowHit> hits;
  std::size_t pos = 0;
  while (pos < file.size()) {
    // A last row without a line feed ends at the end of the file, as npos is cut down to the size.
    std::size_t end = std::min(file.find('\n', pos), file.size());
    std::string_view row = file.substr(pos, end - pos);
    if (keep(row)) hits.push_back({pos, std::string(row)});
    pos = end + 1;
  }
  return hits;
}

std::string place_row(std::string_view key, std::string_view name, std::string_view country = "PL",
                      std::string_view admin1 = "77", std::string_view alt_names = "") {
  // Nine columns make a full row; the tenth, a comma-separated list of other names, is added only
  // when there is one.
  std::string row = fmt::format("{}\t{}\t50.0\t20.0\t{}\t{}\t1261\t100\tPPL", key, name, country, admin1);
  if (!alt_names.empty()) row += fmt::format("\t{}", alt_names);
  return row;
}

class PlacePackTest : public ::testing::Test {
 protected:
  // The variable is set before anything asks for the pack folder, and the unload drops a pack that
  // an earlier test in this process may have left cached.
  void SetUp() override {
    root_ = testing::fresh_test_dir("corvane-pack");
    config_home_.set(root_.c_str());
    unload_place_pack();
  }
  void TearDown() override {
    unload_place_pack();
    fs::remove_all(root_);
  }

  // A pack in the program's data folder; `by_region` may be left out.
  void write_pack(const std::vector<std::string>& places, const std::string& aliases,
                  const std::optional<std::string>& by_region, std::string_view manifest = "format = 3\n") {
    fs::path dir = place_pack_dir();
    spit(dir / "MANIFEST.toml", manifest);
    spit(dir / "places.tsv", joined(places));
    spit(dir / "aliases.tsv", aliases);
    // An empty string writes an empty file, while nullopt writes none, and a pack with no such
    // file does not open.
    if (by_region) spit(dir / "by_region.tsv", *by_region);
  }

  // Opens the folder without touching the installed pack. A failure is reported here and gives
  // null, so callers assert on the pointer before using it.
  std::shared_ptr<const PlacePack> open_pack() {
    auto pack = PlacePack::open(place_pack_dir());
    EXPECT_TRUE(pack.has_value()) << pack.error().message;
    return pack ? *pack : nullptr;
  }

  fs::path root_;
  testing::ScopedEnv config_home_{"XDG_CONFIG_HOME", nullptr};
};

TEST_F(PlacePackTest, RowsWithKeyAgreeWithAPlainScan) {
  // Short keys over a few letters (one of two bytes) give many repeated keys
  // and keys that are prefixes of others; every seventh row is long.
  std::mt19937 random(20240611);
  auto random_key = [&] {
    static const std::vector<std::string> letters = {"a", "b", "é", " ", "z"};
    std::string key;
    // One to four letters out of five give 780 possible keys for 3000 rows: a one-letter key is
    // expected about 150 times, a given four-letter key about once. The engine's raw output with a
    // remainder is the same on every library, which the standard distributions do not promise.
    for (int n = 1 + static_cast<int>(random() % 4); n > 0; --n) key += letters[random() % letters.size()];
    return key;
  };
  std::vector<std::string> rows;
  for (int i = 0; i < 3000; ++i) {
    // Fillers of 513 to 2012 bytes among ones of 0 to 39 make row lengths very uneven, so a probe
    // at a byte position often lands deep inside a long row and must find its way to a row start.
    std::string filler(i % 7 == 0 ? 513 + random() % 1500 : random() % 40, 'x');
    rows.push_back(fmt::format("{}\t{}{}", random_key(), i, filler));
  }
  rows = pack_sorted(std::move(rows));
  std::string file = joined(rows);
  write_pack(rows, "", std::string());
  auto pack = open_pack();
  ASSERT_TRUE(pack);

  std::size_t found = 0;
  for (int i = 0; i < 1000; ++i) {
    std::string key = random_key();
    // Both offset and text are compared, so a hit with the right text at the wrong place fails as
    // well.
    auto expected = scan(file, [&](std::string_view row) { return column1(row) == key; });
    ASSERT_EQ(pack->places_file->rows_with_key(key), expected) << "key '" << key << "'";
    found += expected.empty() ? 0 : 1;
  }
  // Keeps the loop from passing on empty results alone: more than half of the keys asked for must
  // really occur.
  EXPECT_GT(found, 500u);
  // The first row of the file, and a key before and after every row.
  EXPECT_EQ(pack->places_file->rows_with_key(column1(rows.front())).front().offset, 0u);
  EXPECT_TRUE(pack->places_file->rows_with_key("").empty());
  // These bytes sort after every key, since the highest letter used, "é", is C3 A9 in UTF-8 and BF
  // is greater than A9.
  EXPECT_TRUE(pack->places_file->rows_with_key("\xC3\xBF").empty());

  // With its tab, "b\t" matches only rows whose whole key is "b"; the other prefixes also match
  // longer keys.
  for (std::string prefix : {"a", "b\t", "é", "zz"}) {
    auto expected = scan(file, [&](std::string_view row) { return row.starts_with(prefix); });
    // The limit keeps the first 30 matches in file order, so the reference list is cut the same
    // way.
    if (expected.size() > 30) expected.resize(30);
    EXPECT_EQ(pack->places_file->rows_with_prefix(prefix, 30), expected) << prefix;
  }
}

TEST_F(PlacePackTest, LastRowWithoutLineFeedIsFound) {
  fs::path dir = place_pack_dir();
  write_pack({}, "", std::string());
  // Written over the file from `write_pack`, which would end the last row with a line feed. Each
  // earlier row takes four bytes, so the rows begin at 0, 4, 8 and 12.
  spit(dir / "places.tsv", "a\t1\nb\t2\nb\t3\nc\t4");
  auto pack = open_pack();
  ASSERT_TRUE(pack);
  EXPECT_EQ(pack->places_file->rows_with_key("c"), (std::vector<PackRowHit>{{12, "c\t4"}}));
  EXPECT_EQ(pack->places_file->rows_with_key("b"), (std::vector<PackRowHit>{{4, "b\t2"}, {8, "b\t3"}}));
}

TEST_F(PlacePackTest, MalformedRowsArePassedOver) {
  std::string huge(kMaxPackRowBytes + 10, 'h');
  // Sorting puts the bad rows of "x" among the good ones: Bad and the over-long B stand between A
  // and C, and Far and Infinite follow. The lookup must step over them without ending early.
  std::vector<std::string> rows = pack_sorted({
      place_row("w", "W"),
      place_row("x", "A"),
      place_row("x", "B" + huge),  // over-long: malformed
      "x\tBad\tnan\t20.0\tPL\t77\t\t1\tPPL",
      "x\tFar\t50.0\t180.5\tPL\t77\t\t1\tPPL",
      "x\tInfinite\tinf\t20.0\tPL\t77\t\t1\tPPL",
      place_row("x", "C"),
      place_row("y", "Y" + huge),
      place_row("z", "Z"),
  });
  write_pack(rows, "", std::string());
  auto pack = open_pack();
  ASSERT_TRUE(pack);

  auto names = [&](std::string_view key) {
    std::vector<std::string> out;
    for (const auto& place : pack->search_name(key)) out.push_back(place.name);
    return out;
  };
  EXPECT_EQ(names("x"), (std::vector<std::string>{"A", "C"}));
  EXPECT_EQ(names("w"), (std::vector<std::string>{"W"}));
  EXPECT_EQ(names("z"), (std::vector<std::string>{"Z"}));
  // The only "y" row is over-long, so nothing is left, while its neighbour "z" is still found.
  EXPECT_TRUE(names("y").empty());
  // Six rows have the key "x". The row lookup drops just the over-long one; the three with
  // unusable coordinates are still returned here and fall out when `search_name` parses them.
  EXPECT_EQ(pack->places_file->rows_with_key("x").size(), 5u);
}

TEST(PackPlaceRow, ParsesColumnsAndRefusesUnusableRows) {
  // A leading plus is accepted in coordinates and in the population.
  auto row = PlacePack::parse_place_row("kraków\tKraków\t50.06143\t+19.93658\tPL\t77\t1261\t+755050\tPPLA");
  ASSERT_TRUE(row);
  EXPECT_EQ(*row, (PackPlace{"kraków", "Kraków", "PL", "77", "1261", "PPLA", {}, 50.06143, 19.93658, 755050, false}));

  // Other names are trimmed and empty ones dropped, an eleventh column is ignored, and an empty
  // population reads as 0.
  auto alts = PlacePack::parse_place_row("a\tA\t1\t2\tPL\t\t\t\tPPL\t Krakow ,, ,Cracow\textra");
  ASSERT_TRUE(alts);
  EXPECT_EQ(alts->alt_names, (std::vector<std::string>{"Krakow", "Cracow"}));
  EXPECT_EQ(alts->population, 0u);

  struct Case {
    const char* why;
    std::string row;
    bool parses;
  };
  // Coordinates decide whether a row is usable: they must be finite, fill their column without
  // stray spaces and lie within 90 and 180 degrees, ends included. A bad population does not
  // refuse the row. The last case exceeds the length limit by its leading columns alone.
  const Case cases[] = {
      {"eight columns", "a\tA\t1\t2\tPL\t77\t\t1", false},
      {"empty latitude", "a\tA\t\t2\tPL\t77\t\t1\tPPL", false},
      {"latitude of words", "a\tA\tnorth\t2\tPL\t77\t\t1\tPPL", false},
      {"not a number", "a\tA\tnan\t2\tPL\t77\t\t1\tPPL", false},
      {"infinite", "a\tA\t1\t-infinity\tPL\t77\t\t1\tPPL", false},
      {"latitude beyond the pole", "a\tA\t90.0001\t2\tPL\t77\t\t1\tPPL", false},
      {"longitude beyond the date line", "a\tA\t1\t-180.01\tPL\t77\t\t1\tPPL", false},
      {"edges of the range", "a\tA\t-90\t180\tPL\t77\t\t1\tPPL", true},
      {"exponent form", "a\tA\t4.5e1\t-1E2\tPL\t77\t\t1\tPPL", true},
      {"trailing space after a number", "a\tA\t1 \t2\tPL\t77\t\t1\tPPL", false},
      {"population that is no number", "a\tA\t1\t2\tPL\t77\t\tmany\tPPL", true},
      {"over-long row", "a\tA\t1\t2\tPL\t77\t\t1\tPPL\t" + std::string(kMaxPackRowBytes, 'n'), false},
  };
  for (const auto& c : cases) EXPECT_EQ(PlacePack::parse_place_row(c.row).has_value(), c.parses) << c.why;
}

TEST_F(PlacePackTest, SearchNameFollowsAliasesOnce) {
  std::string krakow_pl = place_row("kraków", "Kraków", "PL", "77", "Krakow,Cracow");
  std::string krakow = place_row("krakow", "Krakow", "PL", "30");
  std::string lwow = place_row("lwów", "Lwów", "UA", "15", "Lviv,Lemberg");
  std::vector<std::string> rows = pack_sorted({krakow_pl, place_row("kraków", "Kraków", "US", "MI"), krakow, lwow});
  // The same text that `write_pack` stores, so offsets measured in it hold for places.tsv.
  // Changing `rows` after this line would make the alias offsets wrong.
  std::string file = joined(rows);
  auto at = [&](const std::string& row) { return offset_of(file, row); };
  std::string aliases = joined(pack_sorted({
      fmt::format("cracow\t{}", at(krakow_pl)),
      fmt::format("krakow\t{}", at(krakow)),  // the direct row again: not twice
      fmt::format("krakow\t{}", at(krakow_pl)),
      fmt::format("lemberg\t {} ", at(lwow)),  // spaces around the offset
      fmt::format("lemberg\t{}", at(lwow)),    // the same place by a second alias
      "lemberg\tL",                            // not an offset
      "lemberg",                               // no offset column
      fmt::format("lemberg\t{}", file.size() + 5),  // past the end
      fmt::format("lviv\t{}", at(lwow) + 4),    // inside a row: read from there
  }));
  write_pack(rows, aliases, std::string());
  auto pack = open_pack();
  ASSERT_TRUE(pack);

  // The typed name is trimmed of spaces and the comma and lowercased before the lookup. The direct
  // row comes first, then the one reached by alias; the alias that leads back to the direct row
  // adds nothing.
  auto krakows = pack->search_name("  KRAKOW ,");
  ASSERT_EQ(krakows.size(), 2u);
  EXPECT_EQ(krakows[0].admin1, "30");
  EXPECT_FALSE(krakows[0].via_alias);
  EXPECT_EQ(krakows[1].admin1, "77");
  EXPECT_TRUE(krakows[1].via_alias);

  auto direct = pack->search_name("Kraków");
  ASSERT_EQ(direct.size(), 2u);
  // Two rows share this key and tie on column 1, so the whole row orders them: PL before US, which
  // puts the row with other names first.
  EXPECT_EQ(direct[0].alt_names, (std::vector<std::string>{"Krakow", "Cracow"}));

  auto lembergs = pack->search_name("Lemberg");
  // Five alias rows have this key. Two lead to the same place, which is listed once, and the other
  // three yield nothing without spoiling the search.
  ASSERT_EQ(lembergs.size(), 1u);
  EXPECT_EQ(lembergs[0].name, "Lwów");
  EXPECT_TRUE(lembergs[0].via_alias);

  auto lviv = pack->search_name("Lviv");
  ASSERT_EQ(lviv.size(), 1u);
  // "lwów" takes five bytes, as "ó" is two, so offset 4 is its final "w" and the rest of the row
  // parses with that as its key.
  EXPECT_EQ(lviv[0].key, "w");  // the piece of the row from the offset on
  EXPECT_TRUE(pack->search_name(" , ").empty());
}

TEST_F(PlacePackTest, NamesInRegionListTypedPrefixes) {
  std::vector<std::string> region;
  // Two digits keep text order equal to number order, so the first 30 of these 40 names are 00 to
  // 29.
  for (int i = 0; i < 40; ++i) region.push_back(fmt::format("PL\t77\twieś {:02}\tWieś {:02}", i, i));
  region.push_back("PL\t77\twieliczka\tWieliczka");
  region.push_back("PL\t77\twielka wieś\tWielka Wieś");
  region.push_back("PL\t77\tzabierzów\tZabierzów");
  region.push_back("PL\t78\twieliszew\tWieliszew");
  region.push_back("PL\t7\twielbark\tWielbark");
  // Sorted by the whole row, because this file is searched by a prefix that spans country, region
  // and lowercased name. Regions 7 and 78 are there to show that 77 must match as a complete
  // column.
  std::sort(region.begin(), region.end());
  write_pack({}, "", joined(region));
  auto pack = open_pack();
  ASSERT_TRUE(pack);

  EXPECT_EQ(pack->names_in_region("PL", "77", "wiel"), (std::vector<std::string>{"Wieliczka", "Wielka Wieś"}));
  // All three arguments are trimmed and brought to the case of the file before the lookup.
  EXPECT_EQ(pack->names_in_region(" pl ", " 77", "  WIEL"), (std::vector<std::string>{"Wieliczka", "Wielka Wieś"}));
  auto many = pack->names_in_region("PL", "77", "Wieś");
  ASSERT_EQ(many.size(), 30u);
  EXPECT_EQ(many.front(), "Wieś 00");
  EXPECT_EQ(many.back(), "Wieś 29");
  // An empty country gives no names rather than names from every country.
  EXPECT_TRUE(pack->names_in_region("", "77", "wiel").empty());
  EXPECT_TRUE(pack->names_in_region("DE", "77", "wiel").empty());
}

TEST(PackManifest, ReadsItsFourKeys) {
  struct Case {
    std::string text;
    std::uint32_t format;
    std::uint64_t places;
    std::uint64_t aliases;
    std::string source;
  };
  // Numbers may be quoted or have a plus, and values may contain further equals signs. Keys are
  // case-sensitive, a repeated key takes its last value, and an unreadable number leaves 0:
  // 4294967296 is one more than 32 bits hold, so that format reads as 0.
  const Case cases[] = {
      {"format = \"3\"\nplaces = 12\naliases = +7\n", 3, 12, 7, ""},
      {"places = 12\r\nsource = \"GeoNames = cities\"\r\n", 0, 12, 0, "GeoNames = cities"},
      {"Format = 3\nformat=2\n", 2, 0, 0, ""},
      {"format = 3\nformat = 4\nplaces = many\naliases = -1\n", 4, 0, 0, ""},
      {"format = 4294967296\n[table]\nno equals sign\n", 0, 0, 0, ""},
  };
  for (const auto& c : cases) {
    PackManifest m = parse_pack_manifest(c.text);
    EXPECT_EQ(m.format, c.format) << c.text;
    EXPECT_EQ(m.places, c.places) << c.text;
    EXPECT_EQ(m.aliases, c.aliases) << c.text;
    EXPECT_EQ(m.source, c.source) << c.text;
  }
}

TEST_F(PlacePackTest, OpenChecksManifestAndFiles) {
  write_pack({place_row("a", "A")}, "", std::string(), "format = \"3\"\nplaces = 12\naliases = +7\nsource = test\n");
  auto pack = open_pack();
  ASSERT_TRUE(pack);
  // The count comes from the manifest and is not checked against the file, which has a single row
  // here.
  EXPECT_EQ(pack->places, 12u);
  EXPECT_EQ(pack->aliases, 7u);
  EXPECT_EQ(pack->source, "test");
  EXPECT_TRUE(pack->admin.has_no_names());

  struct Case {
    std::string manifest;
    std::string error;
  };
  const Case cases[] = {
      {"places = 1\n", "place pack format 0 — this build reads 3"},
      {"format = 2\n", "place pack format 2 — this build reads 3"},
      {"Format = 3\n", "place pack format 0 — this build reads 3"},
      {"format = 3\n#" + std::string(64 * 1024, ' ') + "\n", "is larger than 65536 bytes"},
      {"format = 3\n\xFF\n", "invalid utf-8"},
  };
  // Only the manifest is rewritten; the row files stay as the successful open above found them, so
  // each error must come from the manifest.
  for (const auto& c : cases) {
    spit(place_pack_dir() / "MANIFEST.toml", c.manifest);
    auto opened = PlacePack::open(place_pack_dir());
    ASSERT_FALSE(opened.has_value()) << c.error;
    EXPECT_NE(opened.error().message.find(c.error), std::string::npos) << opened.error().message;
  }
}

TEST_F(PlacePackTest, NoFolderMeansNoPackUntilOneIsInstalled) {
  log::Capture capture;
  EXPECT_EQ(installed_place_pack(), nullptr);
  // Asked twice, because a missing folder must stay silent each time; the warning count at the end
  // covers both calls.
  EXPECT_EQ(installed_place_pack(), nullptr);
  EXPECT_EQ(&effective_admin_names(installed_place_pack()), &builtin_admin_names());

  write_pack({place_row("a", "A")}, "", std::string());
  spit(place_pack_dir() / "admin_names.tsv", "2\tPL\t72\tboleslawiecki\t0201\n");
  // The pack is found without a reload, so the earlier null result did not settle the matter for
  // the rest of the process.
  auto pack = installed_place_pack();
  ASSERT_NE(pack, nullptr);
  // The same pointer again: with unchanged files the call hands out the cached pack and does not
  // open a new one.
  EXPECT_EQ(installed_place_pack(), pack);
  // A table with a single district name is the pack's own.
  EXPECT_EQ(&effective_admin_names(pack), &pack->admin);
  EXPECT_EQ(capture.count(log::Level::Warn), 0u);
}

TEST_F(PlacePackTest, BrokenPackWarnsOnceAndBuiltinTablesServe) {
  log::Capture capture;
  write_pack({place_row("a", "A")}, "", std::nullopt, "format = 2\n");
  for (int i = 0; i < 3; ++i) {
    auto pack = installed_place_pack();
    EXPECT_EQ(pack, nullptr);
    EXPECT_EQ(&effective_admin_names(pack), &builtin_admin_names());
  }
  // Even an explicit reload of the unchanged broken pack adds no second warning, which the count
  // below confirms.
  EXPECT_EQ(reload_place_pack(), nullptr);
  std::string expected = fmt::format("place pack at {} not usable: place pack format 2 — this build reads 3",
                                     place_pack_dir().string());
  ASSERT_EQ(capture.count(log::Level::Warn), 1u);
  EXPECT_EQ(capture.records().back().message, expected);
  EXPECT_EQ(capture.records().back().target, "corvane_core::places::pack");

  // A change to its files is tried again: a missing row file, warned once.
  spit(place_pack_dir() / "MANIFEST.toml", "format = 3\nplaces = 1\n");
  EXPECT_EQ(installed_place_pack(), nullptr);
  EXPECT_EQ(installed_place_pack(), nullptr);
  ASSERT_EQ(capture.count(log::Level::Warn), 2u);
  std::string missing = capture.records().back().message;
  EXPECT_NE(missing.find(place_pack_dir().string()), std::string::npos) << missing;
  EXPECT_NE(missing.find("by_region.tsv"), std::string::npos) << missing;
  EXPECT_NE(missing.find("No such file or directory"), std::string::npos) << missing;

  // Mended: the next call finds it, without a word.
  spit(place_pack_dir() / "by_region.tsv", "");
  auto pack = installed_place_pack();
  ASSERT_NE(pack, nullptr);
  // No admin_names.tsv: the built-in table serves.
  EXPECT_EQ(&effective_admin_names(pack), &builtin_admin_names());
  EXPECT_EQ(capture.count(log::Level::Warn), 2u);
}

TEST_F(PlacePackTest, AJobKeepsItsPackAcrossAReload) {
  write_pack({place_row("a", "Old")}, "", std::string());
  auto held = installed_place_pack();
  ASSERT_NE(held, nullptr);

  // The installer replaces the files (new ones under the old names) and reloads.
  fs::path dir = place_pack_dir();
  spit(dir / "places.new", joined({place_row("a", "New")}));
  // The rename puts a new file under the old name and leaves the bytes of the old file as they
  // were for whoever still has it open. Writing into places.tsv itself would change the very file
  // the held pack was opened from.
  fs::rename(dir / "places.new", dir / "places.tsv");
  auto fresh = reload_place_pack();
  ASSERT_NE(fresh, nullptr);
  EXPECT_NE(fresh, held);
  EXPECT_EQ(installed_place_pack(), fresh);

  // The held pack goes on answering from the old rows after the installed one has moved on, so a
  // job never sees two versions mixed.
  ASSERT_EQ(held->search_name("a").size(), 1u);
  EXPECT_EQ(held->search_name("a")[0].name, "Old");
  EXPECT_EQ(fresh->search_name("a")[0].name, "New");

  // Unloading gives up only the installed reference; the shared pointer in `held` keeps its pack
  // alive and usable.
  unload_place_pack();
  EXPECT_EQ(held->search_name("a")[0].name, "Old");
}

}  // namespace
}  // namespace corvane::pack_test
