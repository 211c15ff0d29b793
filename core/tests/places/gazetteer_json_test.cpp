/*
 * Exercises the JSON reader and writer for gazetteer entries from both ends: which texts parse,
 * what the parsed entries hold, and the exact bytes written for given entries. Most reader cases
 * feed wrap() a single entry fragment, so a rejected row differs from a legal file in one detail.
 * The last test joins the two halves by writing entries, reading them back and comparing. Reading
 * is looser than writing: it takes an object or an array for an entry, while the expected output
 * uses objects for entries.
 */
#include "places/gazetteer_json.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "places_test_support.hpp"

namespace corvane::gazetteer_json_test {
namespace {

using testing::entry_named;

// Doubled braces are fmt's escape for literal ones, so wrap("[1]") gives {"entries": {"k": [1]}}.
// The fragment goes in verbatim, without escaping or checks, which lets callers pass cut-off or
// malformed JSON.
std::string wrap(std::string_view entry) { return fmt::format(R"({{"entries": {{"k": {}}}}})", entry); }

TEST(GazetteerJson, ReadsOrRejectsWholeTexts) {
  struct Case {
    std::string text;
    bool ok;
  };
  // Neighbouring rows pin each limit from both sides. Latitude 90 and longitude -180 pass, while
  // 90.5 and 180.01 fail. The year -2147483648 is the smallest 32-bit value and passes; 2147483648
  // is one past the largest and fails, as does 1850.0, because a year must be written as an
  // integer. A repeated field rejects the text, yet an unknown field may hold any well-formed
  // value. An entry in array form needs no more than its name.
  const std::vector<Case> cases = {
      {R"({"entries": {}})", true},
      {" \t\r\n{\"entries\": {}}\n ", true},
      {R"({})", false},
      {R"({"entries": null})", false},
      {R"({"entries": []})", false},
      {"\xEF\xBB\xBF{\"entries\": {}}", false},
      {R"({"entries": {}} x)", false},
      {R"({"entries": {}} // note)", false},
      {R"({"entries": {}, "entries": {}})", false},
      {"", false},
      {wrap(R"({"raw_first_seen": "A"})"), true},
      {wrap(R"({})"), false},
      {wrap(R"({"raw_first_seen": null})"), false},
      {wrap(R"({"raw_first_seen": "A", "raw_first_seen": "B"})"), false},
      {wrap(R"({"raw_first_seen": "A", "extra": {"x": [1, null]}})"), true},
      {wrap(R"({"raw_first_seen": "A", "extra": [1,)"), false},
      {wrap(R"({"raw_first_seen": "A", "coord": {"lat": 1, "lon": 2, "source": "Online"}})"), false},
      {wrap(R"({"raw_first_seen": "A", "coord": {"lat": 1, "lon": 2}})"), false},
      {wrap(R"({"raw_first_seen": "A", "coord": {"lat": "1", "lon": 2, "source": "manual"}})"), false},
      {wrap(R"({"raw_first_seen": "A", "coord": {"lat": 90, "lon": -180, "source": "manual"}})"), true},
      {wrap(R"({"raw_first_seen": "A", "coord": {"lat": 90.5, "lon": 0, "source": "manual"}})"), false},
      {wrap(R"({"raw_first_seen": "A", "coord": {"lat": 0, "lon": 180.01, "source": "manual"}})"), false},
      {wrap(R"({"raw_first_seen": "A", "coord": {"lat": 1e400, "lon": 0, "source": "manual"}})"), false},
      {wrap(R"({"raw_first_seen": "A", "coord": [1, 2]})"), false},
      {wrap(R"({"raw_first_seen": "A", "coord": [1, 2, "guessed", null, null, null, 7]})"), false},
      {wrap(R"({"raw_first_seen": "A", "historical_names": [{"name": "B", "from": 1850.0}]})"), false},
      {wrap(R"({"raw_first_seen": "A", "historical_names": [{"name": "B", "from": 2147483648}]})"), false},
      {wrap(R"({"raw_first_seen": "A", "historical_names": [{"name": "B", "from": -2147483648}]})"), true},
      {wrap(R"({"raw_first_seen": "A", "historical_names": null})"), false},
      {wrap(R"({"raw_first_seen": "A", "admin": [1]})"), false},
      {wrap(R"({"raw_first_seen": "A", "hierarchy": null})"), false},
      {wrap(R"({"raw_first_seen": "A", "hierarchy": ["a", null, "c"]})"), false},
      {wrap(R"({"raw_first_seen": "A", "off_map": null})"), false},
      {wrap(R"({"raw_first_seen": "A", "off_map": 0})"), false},
      {wrap(R"(["A"])"), true},
      {wrap(R"("A")"), false},
  };
  // All rows share this one assertion, so the streamed text is what tells which row failed.
  for (const auto& c : cases) EXPECT_EQ(parse_gazetteer_json(c.text).has_value(), c.ok) << c.text;
}

TEST(GazetteerJson, OneBadEntryRejectsTheFileAndErrorsNameTheirPlace) {
  std::string text = "{\"entries\": {\n  \"a\": {\"raw_first_seen\": \"A\"},\n  \"b\": {\"coord\": null}\n}}";
  auto r = parse_gazetteer_json(text);
  ASSERT_FALSE(r.has_value());
  EXPECT_NE(r.error().message.find("line 3"), std::string::npos) << r.error().message;
  EXPECT_NE(r.error().message.find("raw_first_seen"), std::string::npos) << r.error().message;
}

TEST(GazetteerJson, NestsAtMost128Deep) {
  auto nested = [](int depth) {
    // The top object and the entries object are two levels; the rest nest
    // inside an unknown key.
    std::string inner(static_cast<std::size_t>(depth - 3), '[');
    // The entry object is the third level, so nested(128) adds 125 arrays and nested(129) adds
    // 126. The depth must be at least 3, or the cast to size_t turns a negative count into a huge
    // one.
    inner += std::string(static_cast<std::size_t>(depth - 3), ']');
    return wrap(R"({"raw_first_seen": "A", "x": )" + inner + "}");
  };
  EXPECT_TRUE(parse_gazetteer_json(nested(128)).has_value());
  auto deep = parse_gazetteer_json(nested(129));
  ASSERT_FALSE(deep.has_value());
  EXPECT_NE(deep.error().message.find("128"), std::string::npos);
  // Nesting far past the limit, and never closed, still has to come back as an ordinary error.
  EXPECT_FALSE(parse_gazetteer_json(std::string(100000, '[')).has_value());
}

TEST(GazetteerJson, ReadsFieldsBothWays) {
  // "L1" appears twice on purpose: unlike a repeated field, a repeated entry key is accepted and
  // the later entry replaces the earlier one whole. "x" uses the array form, where position
  // decides the field: name, coord, historical names, admin, hierarchy, within, off_map. The
  // unknown key inside its coord is skipped.
  auto g = parse_gazetteer_json(R"({"entries": {
    "L1": {"raw_first_seen": "A", "coord": null, "within": null,
           "historical_names": [{"name": "Old", "from": -44, "to": null}, ["Older", 1, 2]],
           "hierarchy": {"county": "  ", "region": null}},
    "L1": {"raw_first_seen": "Second"},
    "x": ["X", {"lat": 50, "lon": 20, "source": "geonames", "region": "R", "unknown": 1}, [], ["x"],
          ["c", "r", "k", "p"], "W", true]}})");
  ASSERT_TRUE(g.has_value()) << g.error().message;
  EXPECT_EQ(g->entries.at("L1"), entry_named("Second"));
  GazetteerEntry x = entry_named("X");
  // The three optional texts after the source are display name, region and country, so "R" lands
  // in the middle one.
  x.coord = PlaceCoord{50, 20, CoordSource::GeoNames, std::nullopt, "R", std::nullopt};
  x.admin = {"x"};
  x.hierarchy = PlaceHierarchy{"c", "r", "k", "p"};
  x.within = "W";
  x.off_map = true;
  EXPECT_EQ(g->entries.at("x"), x);
  // Parsing fills nothing but the entries; the name index and the root stay empty until other code
  // sets them.
  EXPECT_TRUE(g->name_index.empty());
  EXPECT_TRUE(g->root.empty());

  // The first "L1" was overwritten above, so its fields are checked here in a text of its own.
  // Historical names may mix object and array form in one list, and a null year reads as absent.
  auto one = parse_gazetteer_json(R"({"entries": {"L1": {"raw_first_seen": "A",
      "historical_names": [{"name": "Old", "from": -44, "to": null}, ["Older", 1, 2]],
      "hierarchy": {"county": "  ", "region": null}}}})");
  ASSERT_TRUE(one.has_value());
  const auto& e = one->entries.at("L1");
  EXPECT_EQ(e.historical_names, (std::vector<HistoricalName>{{"Old", -44, std::nullopt}, {"Older", 1, 2}}));
  // The reader keeps a blank level as it stands; dropping blank hierarchies is left to the writer.
  EXPECT_EQ(e.hierarchy, (PlaceHierarchy{"  ", std::nullopt, std::nullopt, std::nullopt}));
}

TEST(GazetteerJson, WritesTheExactText) {
  Gazetteer empty;
  EXPECT_EQ(write_gazetteer_json(empty), "{\n  \"entries\": {}\n}");
  // Two bytes for the first line, sixteen for the entries line and one for the closing brace make
  // 19, so no newline follows the end.
  EXPECT_EQ(write_gazetteer_json(empty).size(), 19u);

  Gazetteer g;
  GazetteerEntry b = entry_named("Quote \" back \\ tab \t nl \n bell \x07 del \x7f / Zażółć");
  b.coord = PlaceCoord{50.0, -1e-7, CoordSource::Online, "D", std::nullopt, "PL"};
  b.historical_names = {{"Old", -44, std::nullopt}};
  b.admin = {"a"};
  b.hierarchy.county = " ";
  // One level with real text is enough to have the hierarchy written. All four levels then appear,
  // with the blank county kept and the missing ones as null.
  b.hierarchy.country = "Poland";
  b.within = "W";
  b.off_map = true;
  g.entries.emplace("b", b);
  GazetteerEntry a = entry_named("A");
  a.hierarchy.county = "  ";  // all levels blank: no hierarchy written
  g.entries.emplace("a", a);
  // Entry "a" comes first although "b" was inserted first, so the output order doesn't follow
  // insertion. Outside the hierarchy, absent values are omitted rather than written as null: "b"
  // has no coord region and no "to" year.
  EXPECT_EQ(write_gazetteer_json(g),
            "{\n"
            "  \"entries\": {\n"
            "    \"a\": {\n"
            "      \"raw_first_seen\": \"A\"\n"
            "    },\n"
            "    \"b\": {\n"
            "      \"raw_first_seen\": \"Quote \\\" back \\\\ tab \\t nl \\n bell \\u0007 del \x7f / Zażółć\",\n"
            "      \"coord\": {\n"
            "        \"lat\": 50.0,\n"
            "        \"lon\": -1e-7,\n"
            "        \"source\": \"online\",\n"
            "        \"display_name\": \"D\",\n"
            "        \"country\": \"PL\"\n"
            "      },\n"
            "      \"historical_names\": [\n"
            "        {\n"
            "          \"name\": \"Old\",\n"
            "          \"from\": -44\n"
            "        }\n"
            "      ],\n"
            "      \"admin\": [\n"
            "        \"a\"\n"
            "      ],\n"
            "      \"hierarchy\": {\n"
            "        \"county\": \" \",\n"
            "        \"region\": null,\n"
            "        \"country\": \"Poland\",\n"
            "        \"parish\": null\n"
            "      },\n"
            "      \"within\": \"W\",\n"
            "      \"off_map\": true\n"
            "    }\n"
            "  }\n"
            "}");
}

TEST(GazetteerJson, NumbersAreShortestWithTheExponentRule) {
  // Whole numbers gain ".0" and negative zero keeps its sign. The rows place the switch to
  // exponents: 1e-5 and 1e15 are still written out in full, while 1.25e-6 and 1e16 use an
  // exponent, with a plus sign when it is positive.
  const std::vector<std::pair<double, std::string>> cases = {
      {50, "50.0"},        {0, "0.0"},          {-0.0, "-0.0"},    {19.94, "19.94"},    {1e-7, "1e-7"},
      {1.5e16, "1.5e+16"}, {1e15, "1000000000000000.0"},         {1e-5, "0.00001"},   {1.25e-6, "1.25e-6"},
      {-123.456, "-123.456"}, {0.1, "0.1"},     {1e16, "1e+16"},   {0.000123, "0.000123"},
  };
  for (const auto& [x, text] : cases) EXPECT_EQ(gazetteer_number_text(x), text) << text;
}

TEST(GazetteerJson, WrittenTextReadsBackTheSameEntries) {
  Gazetteer g;
  GazetteerEntry e = entry_named("Kraków \"x\"\x01");
  // The latitude has sixteen significant digits, so a writer that rounded to fewer would fail the
  // equality check below.
  e.coord = PlaceCoord{50.06123456789012, 19.94, CoordSource::Guessed, "d", "r", "c"};
  e.historical_names = {{"H", std::numeric_limits<std::int32_t>::min(), 1}};
  e.admin = {"k", "p"};
  // The spaces around "x" must survive, since the level is not blank as a whole.
  e.hierarchy = PlaceHierarchy{"k", std::nullopt, "p", " x "};
  g.entries.emplace("L1", e);
  // An empty name under an empty key is a legal entry: the name field must be present, but it may
  // be empty.
  GazetteerEntry blank = entry_named("");
  blank.hierarchy.parish = " ";
  g.entries.emplace("", blank);
  // A coordinate no reader would take is left out, so the text reads back.
  GazetteerEntry bad = entry_named("Bad");
  bad.coord = PlaceCoord{std::numeric_limits<double>::quiet_NaN(), 1, CoordSource::Manual, {}, {}, {}};
  g.entries.emplace("bad", bad);

  auto back = parse_gazetteer_json(write_gazetteer_json(g));
  ASSERT_TRUE(back.has_value()) << back.error().message;
  EXPECT_EQ(back->entries.at("L1"), e);
  EXPECT_EQ(back->entries.at(""), entry_named(""));  // blank levels come back absent
  EXPECT_EQ(back->entries.at("bad"), entry_named("Bad"));
  // Equal entries alone wouldn't show that the text is stable, so one more write and read must
  // give the same bytes.
  EXPECT_EQ(write_gazetteer_json(*back), write_gazetteer_json(*parse_gazetteer_json(write_gazetteer_json(*back))));
}

}  // namespace
}  // namespace corvane::gazetteer_json_test
