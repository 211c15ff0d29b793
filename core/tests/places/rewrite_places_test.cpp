/*
 * Runs the whole vault rewrite on folders on disk and compares the place notes, person links,
 * counters and outcome numbers it leaves. The fixture gives each test its own base folder and
 * points the XDG variables into it. Its rewrite helper also demands that the stages are reported
 * in one fixed order. A test prepares files, rewrites, and reads the results back from disk;
 * several rewrite a second time to show that the first result is stable or that a failure can be
 * recovered from.
 */
#include "places/rewrite_places.hpp"

#include <gtest/gtest.h>

#include <map>

#include <unistd.h>

#include "load/vault_load.hpp"
#include "logging.hpp"
#include "notes/note_parsers.hpp"
#include "places_test_support.hpp"
#include "vault/counters.hpp"

namespace rewrite_places_test {

using namespace corvane;
using corvane::testing::slurp;
using corvane::testing::spit;
namespace fs = std::filesystem;


// Holds the folders and the environment for one rewrite test. googletest builds a new fixture
// object per test, so base_ and the variables are set again each time.
class RewritePlaces : public ::testing::Test {
 protected:
  void SetUp() override {
    base_ = corvane::testing::fresh_test_dir("rewrite-places");
    // No place-data pack: the built-in tables serve; settings stay here.
    fs::create_directories(base_ / "config");
    fs::create_directories(base_ / "data");
    // The folders are created before the variables point at them. Both stay empty, so the place
    // lookup finds no installed pack and the expected coordinates depend on the built-in data
    // alone.
    config_home_.set((base_ / "config").c_str());
    data_home_.set((base_ / "data").c_str());
  }

  // Loads the tree from disk on each call, so a second call works on what the first one wrote.
  RewriteOutcome rewrite(const fs::path& vault) {
    FamilyTree tree = corvane::testing::read_tree(vault);
    return rewrite(vault, tree);
  }

  // Takes a tree the caller may have changed after loading, as the import test does with
  // place_coords.
  RewriteOutcome rewrite(const fs::path& vault, FamilyTree& tree) {
    RewriteRequest request;
    request.commit_message = "places";
    request.vault_root = vault;
    request.places = true;
    request.mode = RewriteMode::Merge;
    request.place_steps = make_rewrite_place_steps();
    std::vector<RewriteStage> stages;
    auto outcome = rewrite_vault(tree, std::nullopt, request, [&](RewriteStage s) { stages.push_back(s); });
    // The error is read just when the expectation fails, because googletest evaluates the streamed
    // message only then. On success outcome holds no error to read.
    EXPECT_TRUE(outcome.has_value()) << outcome.error().message;
    // The lists must be equal, so a stage that is skipped, repeated or reported out of turn fails
    // the test that called the helper.
    EXPECT_EQ(stages, (std::vector<RewriteStage>{RewriteStage::Snapshot, RewriteStage::Places,
                                                 RewriteStage::Clearing, RewriteStage::Writing,
                                                 RewriteStage::Mapping, RewriteStage::Committing}));
    // After a failed rewrite the caller goes on with a default outcome instead of dereferencing an
    // empty result.
    return outcome ? *outcome : RewriteOutcome{};
  }

  fs::path base_;
  corvane::testing::ScopedEnv config_home_{"XDG_CONFIG_HOME", nullptr};
  corvane::testing::ScopedEnv data_home_{"XDG_DATA_HOME", nullptr};
  corvane::testing::IsolatedGitConfig git_config_;
};

// A file that does not exist gives nullopt, so callers assert on the result before they look at a
// field.
std::optional<PlaceNote> place_note_at(const fs::path& file) {
  if (!fs::exists(file)) return std::nullopt;
  return parse_place_note(slurp(file));
}


TEST_F(RewritePlaces, LinksGeocodesAndWritesTheFixturePlaces) {
  fs::path vault = corvane::testing::places_fixture_copy();
  // The birthplace is plain text without a link. The rewrite has to find the existing note L2 for
  // it instead of making a new one.
  spit(vault / "Persons/I11.md",
       "---\ntype: person\ngiven: Jadwiga\nsex: female\nbirthplace: Tarnów, Małopolskie, Polska\n"
       "gedcom_id: '@I11@'\n---\n");
  // These bytes are taken before the rewrite, for the comparison near the end of the test.
  const std::string blank_note = slurp(vault / "Places/L14.md");
  const std::string second_l7 = slurp(vault / "Places/sub/L7 (2).md");

  RewriteOutcome outcome = rewrite(vault);
  EXPECT_EQ(outcome.places_created, 7u);
  EXPECT_EQ(outcome.places_bound, 12u);
  EXPECT_EQ(outcome.place_conflicts, 4u);
  EXPECT_EQ(outcome.places_to_review, 6u);
  EXPECT_EQ(outcome.place_mirror_error, std::nullopt);
  // Numbered above the highest place id of the index (L30 of places.json).
  EXPECT_EQ(load_counters(vault).place, 37u);
  // A geonames coordinate on the map that nothing confirmed holds the rule back.
  EXPECT_EQ(load_counters(vault).places_rule, 0u);

  // New notes numbered from the counter, and the persons linked to them.
  const std::string first = "L31";
  auto made = place_note_at(vault / "Places" / (first + ".md"));
  ASSERT_TRUE(made);
  EXPECT_EQ(made->id, first);
  EXPECT_EQ(made->name, "nowa wieś");
  // The search text stops at the bar, so it fixes the target of the link but leaves its label
  // open.
  EXPECT_NE(slurp(vault / "Persons/I2.md").find(fmt::format("[[{}|", first)), std::string::npos)
      << slurp(vault / "Persons/I2.md");

  // A text whose levels do not contradict a place note is linked to it.
  EXPECT_NE(slurp(vault / "Persons/I11.md").find("[[L2|Tarnów, Małopolskie, Polska]]"), std::string::npos)
      << slurp(vault / "Persons/I11.md");

  // Notes that stand for no entry of their own stay as they were.
  EXPECT_EQ(slurp(vault / "Places/L14.md"), blank_note);
  EXPECT_EQ(slurp(vault / "Places/sub/L7 (2).md"), second_l7);

  // A second pass changes no byte.
  auto files = corvane::testing::files_under(vault);
  RewriteOutcome again = rewrite(vault);
  EXPECT_EQ(again.places_created, 0u);
  EXPECT_EQ(corvane::testing::files_under(vault), files);
}

TEST_F(RewritePlaces, GeocodesNewPlacesOffline) {
  fs::path vault = base_ / "vault";
  ASSERT_TRUE(copy_folder_tree(corvane::testing::source_dir() / "examples/vault", vault).has_value());
  spit(vault / "Persons/I99.md",
       "---\ntype: person\ngiven: Jadwiga\nsex: female\nbirthplace: Tarnów, Małopolskie, Polska\n"
       "gedcom_id: '@I99@'\n---\n");
  RewriteOutcome outcome = rewrite(vault);
  // One note is made although the text has three levels: the first becomes the name, the second
  // the region. The link in the person note keeps the full text as its label.
  EXPECT_EQ(outcome.places_created, 1u);
  EXPECT_EQ(outcome.places_to_review, 0u);
  auto tarnow = place_note_at(vault / "Places/L5.md");
  ASSERT_TRUE(tarnow);
  EXPECT_EQ(tarnow->name, "Tarnów");
  EXPECT_EQ(tarnow->region, "Małopolskie");
  // The comparison is exact. It proves that the coordinate goes through the written note and back
  // through the parser without rounding.
  EXPECT_EQ(tarnow->lat, 50.01381);
  EXPECT_EQ(tarnow->lon, 20.98698);
  EXPECT_EQ(tarnow->source, CoordSource::GeoNames);
  EXPECT_EQ(tarnow->display_name, "Tarnów, PL");
  EXPECT_NE(slurp(vault / "Persons/I99.md").find("[[L5|Tarnów, Małopolskie, Polska]]"), std::string::npos);
  // Every coordinate of the vault as it was loaded was the user's: the rule is stamped.
  EXPECT_NE(load_counters(vault).places_rule, 0u);
}

TEST_F(RewritePlaces, TheExampleVaultIsInTheWritersForm) {
  fs::path vault = base_ / "vault";
  ASSERT_TRUE(copy_folder_tree(corvane::testing::source_dir() / "examples/vault", vault).has_value());
  auto before = corvane::testing::files_under(vault);
  RewriteOutcome outcome = rewrite(vault);
  EXPECT_EQ(outcome.places_created, 0u);
  EXPECT_EQ(outcome.places_to_review, 0u);
  EXPECT_EQ(outcome.place_mirror_error, std::nullopt);
  EXPECT_NE(load_counters(vault).places_rule, 0u);
  auto files = corvane::testing::files_under(vault);
  for (const auto& [rel, text] : files) {
    if (rel.starts_with("Places/")) {
      // A place file that the rewrite added would not be in before; the lookup then yields an
      // empty text and the comparison fails for it as well. Files outside Places may change in the
      // first pass, but not in the second.
      EXPECT_EQ(text, before[rel]) << rel;
    }
  }
  RewriteOutcome again = rewrite(vault);
  EXPECT_EQ(corvane::testing::files_under(vault), files);
}

TEST_F(RewritePlaces, AppliesTheImportedFilesCoordinates) {
  fs::path vault = base_ / "vault";
  spit(vault / "Places/L1.md", "---\ntype: place\nid: L1\nname: Lipno\n---\n");
  spit(vault / "Places/L2.md", "---\ntype: place\nid: L2\nname: Bytom\nlat: 50.35\nlon: 18.91\nsource: geonames\n---\n");
  spit(vault / "Places/L3.md", "---\ntype: place\nid: L3\nname: Chełm\nlat: 51.1\nlon: 23.4\nsource: guessed\n---\n");
  spit(vault / "Places/L4.md",
       "---\ntype: place\nid: L4\nname: Gniew\nlat: 53.8\nlon: 18.8\nwithin: Pomorze\non_map: false\n---\n");
  // L5 and L6 share a name and differ just in their county, so the bare text "Nowa Wieś" does not
  // say which of them is meant.
  spit(vault / "Places/L5.md", "---\ntype: place\nid: L5\nname: Nowa Wieś\ncounty: Kreis A\n---\n");
  spit(vault / "Places/L6.md", "---\ntype: place\nid: L6\nname: Nowa Wieś\ncounty: Kreis B\n---\n");
  FamilyTree tree = corvane::testing::read_tree(vault);
  // The coordinates are set by hand on the loaded tree, keyed by place text. Besides the four
  // notes checked below there are a name that fits two notes, in two spellings, a name no note
  // has, and a latitude of 95, which lies outside the valid range.
  tree.place_coords = {{"Lipno", {52.84, 19.17}}, {"Bytom", {1, 1}},          {"Chełm", {51.13, 23.47}},
                       {"Gniew", {53.83, 18.82}}, {"Nowa Wieś", {50, 20}},    {"NOWA WIEŚ", {50, 20}},
                       {"Nowhere", {1, 2}},       {"Lipno, far", {95, 19}}};
  // The capture has to exist before the rewrite starts, or the warning would be logged unseen.
  log::Capture capture;
  RewriteOutcome outcome = rewrite(vault, tree);
  EXPECT_EQ(capture.count(log::Level::Warn, "import: 2 GEDCOM MAP coordinate(s) held back"), 1u);

  struct Case {
    const char* file;
    double lat, lon;
    CoordSource source;
  };
  const Case cases[] = {
      {"L1.md", 52.84, 19.17, CoordSource::Manual},    // had none
      {"L2.md", 50.35, 18.91, CoordSource::GeoNames},  // on the map: kept
      {"L3.md", 51.13, 23.47, CoordSource::Manual},    // guessed: replaced
      {"L4.md", 53.83, 18.82, CoordSource::Manual},    // off the map: replaced
  };
  for (const auto& c : cases) {
    auto note = place_note_at(vault / "Places" / c.file);
    ASSERT_TRUE(note) << c.file;
    EXPECT_EQ(note->lat, c.lat) << c.file;
    EXPECT_EQ(note->lon, c.lon) << c.file;
    EXPECT_EQ(note->source, c.source) << c.file;
    // This matters for L4, which started with a within value and on_map: false. Its new coordinate
    // must clear both marks, or the place would have a position and still be off the map.
    EXPECT_EQ(place_note_within(*note), std::nullopt) << c.file;
    EXPECT_FALSE(place_note_off_map(*note)) << c.file;
  }
  // Bytom's unconfirmed place-data coordinate holds the rule back.
  EXPECT_EQ(load_counters(vault).places_rule, 0u);
}

TEST_F(RewritePlaces, AFailedPlaceNotesWriteLeavesTheRuleAlone) {
  fs::path vault = base_ / "vault";
  spit(vault / "places.json", R"({"entries": {"L1": {"raw_first_seen": "Lipno"}}})");
  // A file where the Places folder belongs: no place note can be written.
  spit(vault / "Places", "in the way\n");
  // The helper expects success and all stages, so a failed write of the notes does not abort the
  // rewrite. The failure is reported through place_mirror_error instead.
  RewriteOutcome outcome = rewrite(vault);
  EXPECT_TRUE(outcome.place_mirror_error.has_value());
  EXPECT_EQ(load_counters(vault).places_rule, 0u);

  fs::remove(vault / "Places");
  // The second run finds the obstacle gone and writes L1.md, so the failed first run has not lost
  // the entry.
  EXPECT_EQ(rewrite(vault).place_mirror_error, std::nullopt);
  EXPECT_TRUE(place_note_at(vault / "Places/L1.md"));
  EXPECT_NE(load_counters(vault).places_rule, 0u);
}

}  // namespace rewrite_places_test
