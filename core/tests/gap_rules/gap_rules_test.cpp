/*
 * Checks gap rules from end to end: the words used in evidence_gaps.toml, loading and writing that
 * file, the editor's year field, and matching rules against facts. The file tests work in a fresh
 * folder, capture the log around each load, and compare the good rules, the kept leftovers and the
 * warnings; the write tests then load the result again. The matcher tests share one place store,
 * and the table of facts names the expected rule by its index in matcher_rules, so the order of
 * that list is part of the test.
 */
#include "gap_rules/gap_rules.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "logging.hpp"
#include "notes/person_build.hpp"
#include "support/fake_place_store.hpp"
#include "test_support.hpp"

namespace gap_rules_test {

namespace {

using namespace corvane;
using corvane::testing::FakePlaceStore;
using corvane::testing::fresh_test_dir;
using corvane::testing::slurp;
using corvane::testing::source_dir;
using corvane::testing::spit;
namespace fs = std::filesystem;

fs::path fixture(std::string_view name) { return source_dir() / "core/tests/fixtures/gap_rules" / name; }

// Keeps the messages of one log target in the order they were logged and drops the rest. The level
// check is an EXPECT, so a wrong level fails the calling test but the list is still returned in
// full.
std::vector<std::string> warnings(const log::Capture& capture) {
  std::vector<std::string> out;
  for (const auto& r : capture.records()) {
    if (r.target != "corvane_core::gap_rules") continue;
    EXPECT_EQ(r.level, log::Level::Warn);
    out.push_back(r.message);
  }
  return out;
}

TEST(GapWords, ReasonsAreTrimmedAndAsciiCaseBlindKindsAreExact) {
  struct Row {
    std::string_view text;
    std::optional<SearchOutcome> reason;
  };
  // Only case and outer white space are forgiven. "not kept" fails because a space inside the word
  // is not taken for an underscore.
  const Row reasons[] = {
      {"  Destroyed\t", SearchOutcome::Destroyed},
      {"SEARCHED_NOTHING", SearchOutcome::SearchedNothing},
      {"not_kept", SearchOutcome::NotKept},
      {"not kept", std::nullopt},
      {"", std::nullopt},
      {"DESTROYEĐ", std::nullopt},        // a letter outside A to Z keeps its case
      {"\u00A0destroyed\u2003", SearchOutcome::Destroyed},  // Unicode white space
  };
  for (const auto& row : reasons) EXPECT_EQ(parse_gap_reason(row.text), row.reason) << row.text;

  struct KindRow {
    std::string_view text;
    std::optional<GapEventKind> kind;
  };
  // Unlike reasons, kinds are neither trimmed nor folded, so "Birth" and " birth" are both
  // unknown. The load test below shows the effect: a rule with the kind "Birth" is kept unread.
  const KindRow kinds[] = {
      {"birth", GapEventKind::Birth},       {"death", GapEventKind::Death},
      {"marriage", GapEventKind::Marriage}, {"migration", GapEventKind::Migration},
      {"other", GapEventKind::Other},       {"Birth", std::nullopt},
      {" birth", std::nullopt},             {"burial", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& row : kinds) EXPECT_EQ(parse_gap_event_kind(row.text), row.kind) << row.text;
}

// The readable rules of the fixture, in file order. Later tests also use them as input for
// writing. Birth stands twice in the first rule because repeated kinds are not merged on load.
GapRules expected_fixture_rules() {
  GapRules expected;
  GapRule place{GapScope{GapScopeKind::Place, "L12"},
                {GapEventKind::Birth, GapEventKind::Death, GapEventKind::Birth},
                NoEvidence{"Fire in the parish office", SearchOutcome::Destroyed},
                1800,
                1850,
                {}};
  // A key the rule format does not know is carried in extra and does not make the rule unreadable.
  place.extra.set("page", TomlValue(42));
  expected.rules.push_back(place);
  expected.rules.push_back(GapRule{GapScope{GapScopeKind::Region, "Mazowieckie"}, {},
                                   NoEvidence{std::nullopt, SearchOutcome::NotKept}, std::nullopt, std::nullopt, {}});
  // The years run backwards, from 1850 to 1800, and the rule still loads as it stands. Such a span
  // covers no year, as rule 5 of matcher_rules shows.
  expected.rules.push_back(GapRule{GapScope{GapScopeKind::Country, "Poland"}, {GapEventKind::Other},
                                   NoEvidence{std::nullopt, SearchOutcome::SearchedNothing}, 1850, 1800, {}});
  return expected;
}

TEST(GapRulesFile, GoodRulesLoadAndBadOnesAreKeptWithAWarningEach) {
  fs::path vault = fresh_test_dir("gap-rules");
  // Works on a copy, since loading may rename the file and writing replaces it.
  fs::copy_file(fixture("evidence_gaps.toml"), vault / "evidence_gaps.toml");
  // Has to exist before the load, or the warnings would not be captured.
  log::Capture capture;
  GapRules loaded = load_gap_rules(vault);

  GapRules expected = expected_fixture_rules();
  EXPECT_EQ(loaded.rules, expected.rules);
  // An ASSERT, because the lines below index into kept and would read past its end if it were
  // short.
  ASSERT_EQ(loaded.kept.size(), 11u);
  // Kept as read: the first one is the table with the capital kind.
  const TomlTable& first_kept = loaded.kept[0].as_table();
  EXPECT_EQ(first_kept.find("kinds")->as_array()[0].as_string(), "Birth");
  // One unknown kind makes the whole rule unreadable, yet the kept table still holds both of its
  // kinds, so the next write loses nothing.
  EXPECT_EQ(loaded.kept[4].as_table().find("kinds")->as_array().size(), 2u);

  const std::string prefix = "evidence_gaps.toml: keeping an unreadable [[rule]] as it is: ";
  // One line for each kept rule, in file order. Types are strict: the text "1800" and the float
  // 1850.0 are refused though both look like years, and 3000000000 is refused because an i32 ends
  // at 2147483647. The blank place id is printed as read, which is why that line ends in spaces.
  const std::vector<std::string> lines = {
      prefix + "unknown kind Birth",
      prefix + "bad place id   ",
      prefix + "needs exactly one of place / region / country",
      prefix + "invalid type: string \"1800\", expected i32 for key `from`",
      prefix + "unknown kind burial",
      prefix + "unknown reason lost",
      prefix + "bad place id l12",
      prefix + "missing field `reason`",
      prefix + "needs exactly one of place / region / country",
      prefix + "invalid type: float `1850.0`, expected i32 for key `to`",
      prefix + "invalid value: integer `3000000000`, expected i32 for key `from`",
  };
  EXPECT_EQ(warnings(capture), lines);
  // The file itself is left where it is.
  EXPECT_TRUE(fs::exists(vault / "evidence_gaps.toml"));
}

TEST(GapRulesFile, WritingGivesTheFixedLayoutAndReadsBackTheSame) {
  fs::path vault = fresh_test_dir("gap-rules");
  fs::copy_file(fixture("evidence_gaps.toml"), vault / "evidence_gaps.toml");
  // Declared outside the block so that the rules outlive the first capture. That capture ends
  // before the second one starts, so the second holds only the warnings of the second load.
  GapRules loaded;
  {
    log::Capture quiet;
    loaded = load_gap_rules(vault);
  }
  ASSERT_TRUE(write_gap_rules(vault, loaded));
  // Compares the whole text, so key order, spacing and the place of the kept rules all count.
  EXPECT_EQ(slurp(vault / "evidence_gaps.toml"), slurp(fixture("written.toml")));
  log::Capture capture;
  GapRules again = load_gap_rules(vault);
  EXPECT_EQ(again, loaded);
  // Kept rules are written back unrepaired, so they are just as unreadable the next time and each
  // one warns again.
  EXPECT_EQ(warnings(capture).size(), loaded.kept.size());
  // Nothing but the file is left in the folder (no temporary file).
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(vault)) ++files;
  EXPECT_EQ(files, 1u);
}

TEST(GapRulesFile, ShapesOfTheRuleArray) {
  fs::path vault = fresh_test_dir("gap-rules");
  const fs::path file = vault / "evidence_gaps.toml";
  struct Row {
    std::string_view name;
    std::string_view text;
    std::size_t rules;
    std::size_t kept;
  };
  // The last row has a "rule" key inside another table, which does not count. In the fourth row
  // one array gives both a rule and a leftover: the table is read and the 7 is kept. Rows 0 and 3
  // are used again by index further down, so their positions matter.
  const Row rows[] = {
      {"single table", "[rule]\ncountry = \"Poland\"\nreason = \"not_kept\"\n", 0, 1},
      {"not an array", "rule = \"x\"\n", 0, 1},
      {"empty array", "rule = []\n", 0, 0},
      {"inline tables", "rule = [{ country = \"Poland\", reason = \"not_kept\" }, 7]\n", 1, 1},
      {"other top-level keys only", "[other]\nrule = 1\n", 0, 0},
  };
  // Each round overwrites the same file and starts a new capture, so its warning count belongs to
  // that row alone.
  for (const auto& row : rows) {
    spit(file, row.text);
    log::Capture capture;
    GapRules loaded = load_gap_rules(vault);
    EXPECT_EQ(loaded.rules.size(), row.rules) << row.name;
    EXPECT_EQ(loaded.kept.size(), row.kept) << row.name;
    EXPECT_EQ(warnings(capture).size(), row.kept) << row.name;
  }
  // A kept value that is no table: "rule" stays an array value, one item a line.
  spit(file, rows[3].text);
  GapRules mixed;
  {
    log::Capture quiet;
    mixed = load_gap_rules(vault);
  }
  EXPECT_EQ(gap_rules_toml_text(mixed),
            "rule = [\n    { country = \"Poland\", reason = \"not_kept\" },\n    7,\n]\n");
  ASSERT_TRUE(write_gap_rules(vault, mixed));
  {
    log::Capture quiet;
    // Compares kept as well as rules, so the bare 7 has to survive the round trip along with the
    // readable rule.
    EXPECT_EQ(load_gap_rules(vault), mixed);
  }
  // A single "[rule]" table is no rule, but the next write does not lose it.
  spit(file, rows[0].text);
  GapRules single;
  {
    log::Capture capture;
    single = load_gap_rules(vault);
    EXPECT_EQ(warnings(capture),
              std::vector<std::string>{"evidence_gaps.toml: keeping an unreadable [[rule]] as it is: invalid type: "
                                       "table, expected an array of rule tables"});
  }
  // The text now has double brackets, so the next load takes this table as a real rule and no
  // longer as a leftover.
  EXPECT_EQ(gap_rules_toml_text(single), "[[rule]]\ncountry = \"Poland\"\nreason = \"not_kept\"\n");
  // No rules and nothing kept: an empty array, which reads back as no rules.
  EXPECT_EQ(gap_rules_toml_text(GapRules{}), "rule = []\n");
  // Keys in byte order; a short kinds list stays on one line.
  GapRules one;
  one.rules.push_back(GapRule{GapScope{GapScopeKind::Country, "Poland"}, {GapEventKind::Migration},
                              NoEvidence{std::nullopt, SearchOutcome::NotKept}, 1800, 1900, {}});
  EXPECT_EQ(gap_rules_toml_text(one),
            "[[rule]]\ncountry = \"Poland\"\nfrom = 1800\nkinds = [\"migration\"]\nreason = \"not_kept\"\nto = 1900\n");
}

TEST(GapRulesFile, MissingFileIsSilentAndBrokenFileIsSetAside) {
  fs::path vault = fresh_test_dir("gap-rules");
  {
    log::Capture capture;
    EXPECT_EQ(load_gap_rules(vault), GapRules{});
    // Looks at the records of every target, not just this module's, so a missing file may log
    // nothing at all.
    EXPECT_TRUE(capture.records().empty());
  }
  spit(vault / "evidence_gaps.toml", "[[rule]\ncountry = \n");
  log::Capture capture;
  // A file that does not parse gives the same empty result as a missing one; only the warning and
  // the renamed file tell them apart.
  EXPECT_EQ(load_gap_rules(vault), GapRules{});
  auto lines = warnings(capture);
  ASSERT_EQ(lines.size(), 1u);
  // Only the start is fixed, since the rest of the line is the parser's own description of the
  // error.
  EXPECT_TRUE(lines[0].starts_with("evidence_gaps.toml: not valid TOML: ")) << lines[0];
  EXPECT_FALSE(fs::exists(vault / "evidence_gaps.toml"));
  EXPECT_TRUE(fs::exists(vault / "evidence_gaps.toml.bad"));
  // The next write makes a fresh file beside the set-aside one.
  ASSERT_TRUE(write_gap_rules(vault, expected_fixture_rules()));
  EXPECT_EQ(load_gap_rules(vault), expected_fixture_rules());
}

TEST(GapRulesFile, FailedWriteIsReportedAndLeavesNothingBehind) {
  fs::path vault = fresh_test_dir("gap-rules");
  // A folder where the file should be: the rename cannot replace it.
  spit(vault / "evidence_gaps.toml" / "keep.txt", "kept");
  // The folder in the way is not empty, so a rename cannot put a file in its place. The failure
  // comes back as false, and the folder's content has to be untouched.
  EXPECT_FALSE(write_gap_rules(vault, expected_fixture_rules()));
  EXPECT_EQ(slurp(vault / "evidence_gaps.toml" / "keep.txt"), "kept");
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(vault)) ++entries;
  EXPECT_EQ(entries, 1u);  // no temporary file
  // The folder itself does not exist here, and the write reports failure even for an empty rule
  // set.
  EXPECT_FALSE(write_gap_rules(vault / "missing", GapRules{}));
}

TEST(GapRuleYear, EditorYearFields) {
  struct Row {
    std::string_view text;
    // Three results in one type: outer none is an error, an empty inner value is a blank field
    // that sets no limit, and a filled inner value is the year. Hence the blank rows use an empty
    // std::optional<std::int32_t>, while the bad rows use std::nullopt, which leaves the outer one
    // empty.
    std::optional<std::optional<std::int32_t>> year;  // outer none: the error
  };
  // Range is judged by value, not by length: eighteen digits with leading zeros still give 2024,
  // while 2147483648 is one past the largest i32 and fails. One sign at most is allowed, and it
  // needs a digit right after it.
  const Row rows[] = {
      {"", std::optional<std::int32_t>{}},
      {"  \t", std::optional<std::int32_t>{}},
      {" +1850 ", std::optional<std::int32_t>{1850}},
      {"-44", std::optional<std::int32_t>{-44}},
      {"0001850", std::optional<std::int32_t>{1850}},
      {"2147483647", std::optional<std::int32_t>{2147483647}},
      {"-2147483648", std::optional<std::int32_t>{-2147483648}},
      {"000000000000002024", std::optional<std::int32_t>{2024}},
      {"2147483648", std::nullopt},
      {"99999999999", std::nullopt},
      {"1850a", std::nullopt},
      {"18a0", std::nullopt},
      {"+", std::nullopt},
      {"-", std::nullopt},
      {"+-5", std::nullopt},
      {"--5", std::nullopt},
      {"1 850", std::nullopt},
      {"1850.0", std::nullopt},
      {"١٨٥٠", std::nullopt},  // digits outside ASCII
  };
  for (const auto& row : rows) {
    auto got = parse_rule_year(row.text);
    if (row.year) {
      // Stops before the dereference below when the result is an error.
      ASSERT_TRUE(got) << row.text;
      EXPECT_EQ(*got, *row.year) << row.text;
    } else {
      ASSERT_FALSE(got) << row.text;
      // The error carries a message key, not a finished sentence.
      EXPECT_EQ(got.error().message, "gap_rules.err_year");
    }
  }
}

// --- The matcher ----------------------------------------------------------------------

FakePlaceStore matcher_store() {
  FakePlaceStore store;
  // L12 and L20 name one region in two spellings, so a region rule has to reach both. L30 has a
  // country but no region, and L40 exists with no names at all, so only a rule for that exact
  // place can cover it.
  store.records["L12"] = PlaceHierarchy{std::nullopt, "Mazowieckie", "Poland", std::nullopt};
  store.records["L20"] = PlaceHierarchy{std::nullopt, "  mazowieckie , ", "Poland", std::nullopt};
  store.records["L30"] = PlaceHierarchy{std::nullopt, std::nullopt, "Poland", std::nullopt};
  store.records["L40"] = PlaceHierarchy{};
  store.resolutions["Kraków"] = PlaceResolution{PlaceResolution::Kind::One, {"L12"}};
  store.resolutions["Warszawa"] = PlaceResolution{PlaceResolution::Kind::One, {"L20"}};
  // Two candidates make the text ambiguous, and no rule applies, even though L40 alone would be
  // covered by rule 6.
  store.resolutions["Springfield"] = PlaceResolution{PlaceResolution::Kind::Many, {"L30", "L40"}};
  store.resolutions["Gdzieś"] = PlaceResolution{PlaceResolution::Kind::One, {"L99"}};  // no such record
  return store;
}

std::vector<GapRule> matcher_rules() {
  auto rule = [](GapScopeKind scope, std::string name, std::vector<GapEventKind> kinds, SearchOutcome reason,
                 std::optional<std::int32_t> from, std::optional<std::int32_t> to) {
    return GapRule{GapScope{scope, std::move(name)}, std::move(kinds), NoEvidence{std::nullopt, reason}, from, to, {}};
  };
  using K = GapEventKind;
  // The first fitting rule wins, so order matters. A birth at L12 in 1820 fits both rule 0 and
  // rule 1 and gets 0; in 1851 rule 0 is out of range and rule 1 takes it. New rules belong at the
  // end, or the indices in the table of facts shift.
  return {
      rule(GapScopeKind::Place, "L12", {K::Birth}, SearchOutcome::Destroyed, 1800, 1850),        // 0
      rule(GapScopeKind::Place, "L12", {K::Birth}, SearchOutcome::NotKept, {}, {}),              // 1
      rule(GapScopeKind::Region, "Mazowieckie", {K::Death}, SearchOutcome::NotKept, {}, {}),     // 2
      rule(GapScopeKind::Country, "POLAND", {K::Migration}, SearchOutcome::SearchedNothing, {}, {}),  // 3
      rule(GapScopeKind::Country, "Poland", {K::Other}, SearchOutcome::NotKept, 1900, {}),       // 4
      rule(GapScopeKind::Place, "L30", {}, SearchOutcome::Destroyed, 1850, 1800),                // 5: covers nothing
      rule(GapScopeKind::Place, "L40", {}, SearchOutcome::Destroyed, {}, {}),                    // 6: covers all of L40
  };
}

// An empty text with an id gives a place known only by its link; giving both lets a test see which
// one is used.
PlaceRef at(std::string text, std::optional<std::string> id = std::nullopt) {
  PlaceRef ref;
  ref.text = std::move(text);
  if (id) ref.id = PlaceId{*id};
  return ref;
}

TEST(GapRuleMatcher, StatesAndExplanations) {
  const FakePlaceStore store = matcher_store();
  const std::vector<GapRule> rules = matcher_rules();
  // Refers to the rules vector and does not copy it: the loop below expects explanations to point
  // into that very vector. It must therefore outlive the context and must not grow meanwhile.
  const GapRuleContext context{rules, &store};
  const GapRuleContext no_store{rules, nullptr};
  const NoEvidence own{"asked the parish", SearchOutcome::SearchedNothing};

  // The last two fields have defaults, so a row without an explanation can stop after its state;
  // by is then None.
  struct Row {
    std::string_view name;
    FactKind kind;
    EventKind event_kind;  // Attribute rows ignore it
    std::optional<std::string> date;
    std::optional<PlaceRef> place;
    std::optional<std::string> value;
    bool cited = false;
    bool marker = false;
    bool person_cited = false;
    bool without_store = false;
    EvidenceState state;
    GapExplanation::Kind by = GapExplanation::Kind::None;
    std::size_t rule = 0;
  };
  using E = EventKind;
  using F = FactKind;
  using S = EvidenceState;
  using X = GapExplanation::Kind;
  // The year limits are inclusive at both ends, and "sometime" counts as no date, so only rules
  // without years fit it. A birth or death record is classed by its role, not its event kind: a
  // birth record marked Burial still gets rule 0, while a death record marked Residence misses the
  // migration rule. The unexplained burial at L30 also shows that rule 5, with its backward years,
  // covers nothing.
  const Row rows[] = {
      {"first year of a span", F::Event, E::Baptism, "1800", at("Kraków"), {}, false, false, false, false, S::Explained, X::Rule, 0},
      {"last year of a span", F::Event, E::Baptism, "1850", at("Kraków"), {}, false, false, false, false, S::Explained, X::Rule, 0},
      {"after the span: the next rule", F::Event, E::Baptism, "1851", at("Kraków"), {}, false, false, false, false, S::Explained, X::Rule, 1},
      {"no date: only rules without years", F::Event, E::Adoption, {}, at("Kraków"), {}, false, false, false, false, S::Explained, X::Rule, 1},
      {"a date without a year", F::Event, E::Baptism, "sometime", at("Kraków"), {}, false, false, false, false, S::Explained, X::Rule, 1},
      {"the birth record is a birth whatever its kind", F::Birth, E::Burial, "1820", at("Kraków"), {}, false, false, false, false, S::Explained, X::Rule, 0},
      {"burial is a death", F::Event, E::Burial, "1820", at("Kraków"), {}, false, false, false, false, S::Explained, X::Rule, 2},
      {"region by place-name key", F::Event, E::Probate, "1820", at("Warszawa"), {}, false, false, false, false, S::Explained, X::Rule, 2},
      {"no region in the hierarchy", F::Event, E::Burial, "1820", at("", "L30"), {}, false, false, false, false, S::Unsourced},
      {"residence is a migration", F::Event, E::Residence, "1820", at("", "L30"), {}, false, false, false, false, S::Explained, X::Rule, 3},
      {"the death record is a death whatever its kind", F::Death, E::Residence, "1820", at("", "L30"), {}, false, false, false, false, S::Unsourced},
      {"attribute: other, from 1900", F::Attribute, E::Other, "1900", at("", "L30"), "smith", false, false, false, false, S::Explained, X::Rule, 4},
      {"attribute before 1900", F::Attribute, E::Other, "1899", at("", "L30"), "smith", false, false, false, false, S::Unsourced},
      {"rule without kinds or years", F::Attribute, E::Other, {}, at("", "L40"), "smith", false, false, false, false, S::Explained, X::Rule, 6},
      {"ambiguous text is never covered", F::Event, E::Census, "1820", at("Springfield"), {}, false, false, false, false, S::Unsourced},
      {"unknown linked id falls back to the text", F::Event, E::Baptism, "1820", at("Kraków", "L77"), {}, false, false, false, false, S::Explained, X::Rule, 0},
      {"a text resolving to no record", F::Event, E::Census, "1820", at("Gdzieś"), {}, false, false, false, false, S::Unsourced},
      {"own marker beats the rule", F::Event, E::Baptism, "1820", at("Kraków"), {}, false, true, false, false, S::Explained, X::Own},
      {"own marker without a store", F::Event, E::Census, "1820", {}, {}, false, true, false, true, S::Explained, X::Own},
      {"no store: no rule applies", F::Event, E::Baptism, "1820", at("Kraków"), {}, false, false, false, true, S::Unsourced},
      {"person-level citations cover the birth", F::Birth, E::Birth, "1820", {}, {}, false, false, true, false, S::Sourced},
      {"person-level citations do not cover events", F::Event, E::Census, "1820", {}, {}, false, false, true, false, S::Unsourced},
      {"cited event", F::Event, E::Census, "1820", {}, {}, true, false, false, false, S::Sourced},
      {"a linked id alone is no content", F::Event, E::Census, {}, at("", "L12"), {}, false, true, false, false, S::Empty},
      {"blank texts are no content", F::Death, E::Death, " ", at("  "), "\t", true, false, false, false, S::Empty},
      {"value only", F::Event, E::Census, {}, {}, "12 people", false, false, false, false, S::Unsourced},
      {"attribute without value", F::Attribute, E::Other, "1900", at("Kraków"), " ", false, false, false, false, S::Empty},
  };
  for (const auto& row : rows) {
    const GapRuleContext& ctx = row.without_store ? no_store : context;
    EventFields fields;
    fields.date = row.date;
    fields.place = row.place;
    fields.value = row.value;
    if (row.cited) fields.sources.push_back(SourceCitation{});
    if (row.marker) fields.no_evidence = own;
    EvidenceState state;
    GapExplanation found;
    if (row.kind == FactKind::Attribute) {
      Attribute a;
      // Assigns only the shared EventFields part, so one set of fields can fill an Attribute here
      // and an Event below, leaving their kinds alone.
      static_cast<EventFields&>(a) = fields;
      a.kind = AttributeKind::Occupation;
      state = fact_evidence_state(a, ctx);
      found = find_gap_explanation(a, ctx);
      // The explanation points into the fact itself, so it is compared here, while a still exists.
      // After this block only rule explanations are read, and those live in rules.
      if (found.kind == X::Own) {
        EXPECT_EQ(found.explanation, &*a.no_evidence) << row.name;
      }
    } else {
      Event e;
      static_cast<EventFields&>(e) = fields;
      e.kind = row.event_kind;
      // The role goes in beside the event because it decides two things: which kind of rule fits,
      // and whether the person's own citations count, which they do for a birth but not for a
      // census.
      state = fact_evidence_state(row.kind, e, row.person_cited, ctx);
      found = find_gap_explanation(row.kind, e, ctx);
      if (found.kind == X::Own) {
        EXPECT_EQ(found.explanation, &*e.no_evidence) << row.name;
      }
    }
    EXPECT_EQ(state, row.state) << row.name;
    // Sourced and empty facts are left out because their explanation does not matter; the row with
    // only a linked id is empty although it carries a marker of its own.
    if (state == S::Explained || state == S::Unsourced) {
      EXPECT_EQ(found.kind, row.by) << row.name;
      if (found.kind == X::Rule) {
        EXPECT_EQ(found.rule_index, row.rule) << row.name;
        // Compares addresses, not contents, so an equal copy of the explanation would fail.
        EXPECT_EQ(found.explanation, &rules[row.rule].explanation) << row.name;
      }
    }
  }
}

TEST(GapRuleMatcher, PlaceResolutionAndNames) {
  const FakePlaceStore store = matcher_store();
  auto place = resolve_fact_place(store, at("Kraków"));
  ASSERT_TRUE(place);
  EXPECT_EQ(place->first, "L12");
  EXPECT_EQ(place->second.region, "Mazowieckie");
  // The text alone would give L20, so getting L12 shows that the link is tried first.
  EXPECT_EQ(resolve_fact_place(store, at("Warszawa", "L12"))->first, "L12");  // the link wins
  EXPECT_EQ(resolve_fact_place(store, at("Springfield")), std::nullopt);
  // The text does resolve, but to L99, which has no record, and that counts as no place.
  EXPECT_EQ(resolve_fact_place(store, at("Gdzieś")), std::nullopt);
  EXPECT_EQ(resolve_fact_place(FakePlaceStore{}, at("Kraków")), std::nullopt);
  // This store knows no records, so even a fact with both a link and a text finds nothing.
  EXPECT_EQ(resolve_fact_place(NoPlaceRecords{}, at("Kraków", "L12")), std::nullopt);

  // Case, outer spaces and a trailing comma are ignored, and the next line adds runs of inner
  // spaces. Accents still count: "Kraków" and "Krakow" stay different names.
  EXPECT_TRUE(same_place_name("Mazowieckie", " mazowieckie ,"));
  EXPECT_TRUE(same_place_name("Nowe  Miasto", "nowe miasto"));
  EXPECT_FALSE(same_place_name("Łódź", "Lodz"));
  EXPECT_FALSE(same_place_name("Kraków", "Krakow"));
}

}  // namespace

}  // namespace gap_rules_test
