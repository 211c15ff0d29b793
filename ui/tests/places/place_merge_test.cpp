// The place comparison through the App driver: opening it (and what it
// refuses), the kept and absorbed records, a chosen hit, the merge with its
// commit and the way back to the review with the review's count.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include <fmt/format.h>

#include "gui/app/place_comparison.hpp"
#include "gui/app/place_review.hpp"
#include "gui/app/workspace.hpp"
#include "gui/handlers/place_merge.hpp"
#include "gui/handlers/place_review.hpp"
#include "i18n/locale.hpp"
#include "i18n/text_args.hpp"
#include "places/gazetteer.hpp"
#include "support/driver.hpp"
#include "test_support.hpp"
#include "vault/git.hpp"

namespace corvane::ui::place_merge_test {

namespace fs = std::filesystem;
using corvane::testing::slurp;
using corvane::testing::spit;

// Drives the place comparison through messages and, further down, through clicks on the drawn
// window, and checks the window's state, the notes on disk and the status line. The fixture writes
// a vault with three records of one name, starts the app and hands out the open comparison through
// group() and c(). Tests open the comparison, choose what to absorb or which hit to use, then
// merge, keep separate or cancel. Each of those closes the window, so group() turns null and c()
// must not be called after it.
const std::string kBrzezinyManual =
    "---\ntype: place\nid: L12\nname: Brzeziny\nlat: 51.8\nlon: 19.75\nsource: manual\n---\n";
// The one record with a region and an online source. Its coordinates differ slightly from the
// manual ones, so a test can tell which record's position survived.
const std::string kBrzezinyOnline =
    "---\ntype: place\nid: L57\nname: Brzeziny\nregion: Łódzkie\nlat: 51.81\nlon: 19.76\nsource: online\n---\n";
// Has no coordinates at all, which makes it the record the tests give a chosen search hit to.
const std::string kBrzezinyBare = "---\ntype: place\nid: L60\nname: Brzeziny\n---\n";

// Each person cites a different record: I1 cites L57, I2 cites L12, I3 cites L60. Kowalski is thus
// found on two records and Nowak on one; changing a surname or a link here changes the shared
// surnames and the counts the tests expect.
void write_brzeziny_vault(testing::ScratchHome& home) {
  const fs::path vault = home.root() / "Brz";
  spit(vault / "Places/L12.md", kBrzezinyManual);
  spit(vault / "Places/L57.md", kBrzezinyOnline);
  spit(vault / "Places/L60.md", kBrzezinyBare);
  spit(vault / "Persons/I1.md",
       "---\ntype: person\nid: \"@I1@\"\ngiven: Adam\nsurname: Kowalski\nbirthplace: '[[L57|Brzeziny]]'\n---\n");
  spit(vault / "Persons/I2.md",
       "---\ntype: person\nid: \"@I2@\"\ngiven: Ewa\nmaiden_name: kowalski\ndeathplace: '[[L12|Brzeziny]]'\n---\n");
  spit(vault / "Persons/I3.md",
       "---\ntype: person\nid: \"@I3@\"\ngiven: Jan\nsurname: Nowak\nbirthplace: '[[L60|Brzeziny]]'\n---\n");
  home.write_settings(
      fmt::format("update_check = false\n[[vaults]]\nid = \"b\"\nname = \"Brz\"\npath = \"{}\"\n", vault.string()));
}

struct PlaceMerge : ::testing::Test {
  testing::Driver d{write_brzeziny_vault};
  void SetUp() override {
    // Set before the app starts, so that a search made by a test goes to the local machine and not
    // to the public service.
    setenv("CORVANE_NOMINATIM_URL", "http://127.0.0.1:9", 1);
    d.start();
    ASSERT_TRUE(d.app().vault_open());
  }
  // The environment belongs to the whole test process, so the address is taken out again for the
  // tests that follow.
  void TearDown() override { unsetenv("CORVANE_NOMINATIM_URL"); }
  VaultWorkspace& ws() { return *d.app().workspace(); }
  // Null both when no overlay is open and when the open one is of another kind. Tests ask anew
  // after a message instead of keeping the pointer, because a merge or a close ends the state it
  // points to.
  PlaceGroupReviewState* group() {
    if (!ws().overlay) return nullptr;
    auto* o = std::get_if<PlaceGroupReviewOverlay>(&*ws().overlay);
    return o ? o->state.get() : nullptr;
  }
  // Dereferences group() without a check, so a test asserts that group() is not null before its
  // first use.
  PlaceComparison& c() { return group()->comparison; }
  void open(std::vector<std::string> ids) {
    d.send(m::OpenComparePlaces{"Brzeziny", std::move(ids)});
  }
};

TEST_F(PlaceMerge, OpensWithTheManualRecordKept) {
  // L57 is named first on purpose: L12 is kept for its manual source, not for its place in the
  // list.
  open({"L57", "L12", "L60"});
  ASSERT_NE(group(), nullptr);
  EXPECT_EQ(c().kept, "L12");
  EXPECT_EQ(c().absorbed, (std::set<std::string>{"L57", "L60"}));
  // Adam Kowalski cites L57 and Ewa, born kowalski, cites L12, so the name joins two records.
  // Nowak stands on L60 alone and is left out.
  EXPECT_EQ(c().shared_surnames, (std::set<std::string>{"kowalski"}));  // surname and maiden name, lower-cased
  EXPECT_EQ(c().facts.at("L57"), 1u);
  EXPECT_EQ(c().references.at("L60").size(), 1u);
}

TEST_F(PlaceMerge, RepeatedIdsAndMissingNotes) {
  open({"L12", "L12"});
  ASSERT_NE(group(), nullptr);
  // The id given twice is not collapsed: two ids in, two records out.
  EXPECT_EQ(c().records.size(), 2u);
  // Without this the first comparison would still be open, and the null check below could not show
  // that the second opening was refused.
  ws().overlay.reset();
  // L99 has no note in the vault; one missing note refuses the whole comparison, although L12
  // exists.
  open({"L12", "L99"});
  EXPECT_EQ(group(), nullptr);
}

TEST_F(PlaceMerge, OpeningWhileAnImportRunsIsRefused) {
  d.app().import_progress.busy = true;
  open({"L12", "L57"});
  d.app().import_progress.busy = false;
  EXPECT_EQ(group(), nullptr);
  EXPECT_EQ(d.app().status->text, "An import is running — wait for it to finish.");
}

TEST_F(PlaceMerge, KeepAbsorbAndAChosenHit) {
  open({"L57", "L12", "L60"});
  // L12 was not among the absorbed to begin with; the message must not put it there.
  d.send(m::CompareAbsorb{"L12", false});  // the kept one
  EXPECT_FALSE(c().absorbed.contains("L12"));
  d.send(m::CompareAbsorb{"L60", false});
  EXPECT_FALSE(c().absorbed.contains("L60"));
  // The hits are handed in directly, without a search. There is one, so 0 is the one valid index
  // for L60.
  d.send(m::CompareCandidates{"L60", std::make_shared<const std::vector<PlaceCandidate>>(std::vector<PlaceCandidate>{
                                         {"Brzeziny, gmina Brzeziny", 51.79, 19.75, std::nullopt, "Polska"}})});
  d.send(m::CompareUse{"L60", 3});  // out of range
  EXPECT_TRUE(c().chosen.empty());
  d.send(m::CompareUse{"L60", 0});
  // Index 2 is L60, since the records keep the order of the ids in open(): L57, L12, L60. The
  // chosen hit shows in the copy made here.
  const PlaceNote applied = records_with_chosen_hits(c().records, c().chosen)[2];
  EXPECT_EQ(applied.source, CoordSource::Online);
  EXPECT_EQ(applied.country, std::optional<std::string>("Polska"));
  EXPECT_EQ(applied.region, std::nullopt);
  EXPECT_EQ(c().kept, "L12");  // online coordinates never beat manual ones
  // L12 was kept already; what changes is that the choice now counts as the user's own.
  d.send(m::CompareKeep{"L12"});
  EXPECT_TRUE(c().kept_by_user);
}

TEST_F(PlaceMerge, AFetchAtATimeAndItsHitsArrive) {
  open({"L12", "L57"});
  d.send(m::CompareFetch{"L57"});  // nothing listens; the offline data has no such town
  EXPECT_FALSE(c().fetching.has_value());
  // A search that finds nothing still leaves an entry for the record, so "searched" can be told
  // from "not searched yet".
  ASSERT_TRUE(c().candidates.contains("L57"));
  // Pretends that a search for L12 is still running; the request for L57 must then leave it in
  // place.
  c().fetching = "L12";
  d.send(m::CompareFetch{"L57"});
  EXPECT_EQ(c().fetching, std::optional<std::string>("L12"));
}

TEST_F(PlaceMerge, ADirectMergeIsOneCommit) {
  open({"L57", "L12"});
  const fs::path vault = ws().vault_root;
  d.send(m::CompareMerge{});
  EXPECT_EQ(group(), nullptr);
  EXPECT_FALSE(fs::exists(vault / "Places/L57.md"));
  EXPECT_EQ(ws().tree->persons.at("@I1@").birth->place->id, PlaceId{"L12"});
  ASSERT_TRUE(d.app().status.has_value());
  EXPECT_EQ(d.app().status->text, "Merged “Brzeziny”: L57 → L12");
  // The commit is checked just where git and a repository are there; the checks above hold without
  // them.
  if (git_available() && fs::exists(vault / ".git")) {
    auto log = git_output(vault, {"log", "--format=%s"});
    ASSERT_TRUE(log.has_value());
    // The newline in the searched text pins the end of the subject, and the whole log is searched
    // because the merge need not be the latest commit.
    EXPECT_NE(log->find("Merged places: L57 → L12\n"), std::string::npos) << *log;
  }
}

TEST_F(PlaceMerge, NothingAbsorbedWritesNothing) {
  open({"L57", "L12"});
  d.send(m::CompareAbsorb{"L57", false});
  d.send(m::CompareMerge{});
  EXPECT_EQ(group(), nullptr);
  // The window closes as after a merge, but the note keeps its exact bytes.
  EXPECT_EQ(slurp(ws().vault_root / "Places/L57.md"), kBrzezinyOnline);
}

TEST_F(PlaceMerge, KeepSeparateWritesOnlyTheRecordWithAHit) {
  open({"L57", "L12", "L60"});
  d.send(m::CompareCandidates{"L60", std::make_shared<const std::vector<PlaceCandidate>>(
                                         std::vector<PlaceCandidate>{{"Brzeziny", 51.79, 19.75, {}, {}}})});
  d.send(m::CompareUse{"L60", 0});
  d.send(m::CompareKeepSeparate{});
  EXPECT_EQ(group(), nullptr);
  // The others keep what they say (the index's upkeep may render them anew).
  EXPECT_EQ(parse_place_note(slurp(ws().vault_root / "Places/L57.md"))->source, CoordSource::Online);
  EXPECT_EQ(parse_place_note(slurp(ws().vault_root / "Places/L12.md"))->lat, std::optional<double>(51.8));
  EXPECT_NE(slurp(ws().vault_root / "Places/L60.md").find("source: online"), std::string::npos);
  EXPECT_EQ(d.app().status->text, "Saved the changed records; a still-overlapping name stays listed in Health.");
}

// A comparison from the review that had 4 decisions: the merge reopens the
// review with 5 and its after-comparison line; no commit is made for it.
struct FromReviewCase {
  // Becomes the end of the test's name, so it may hold only letters, digits and underscores.
  std::string_view what;
  bool merge;
  bool review_refused;
  bool autocommit;
  // Read only when the review reopens; the refused cases return before it and carry 0.
  std::uint64_t review_count;
  std::optional<std::string> label;
};

class PlaceMergeFromReview : public PlaceMerge, public ::testing::WithParamInterface<FromReviewCase> {};

TEST_P(PlaceMergeFromReview, HandsTheCountBack) {
  // This local hides the fixture's c(), so the comparison is reached through group() in this test.
  const FromReviewCase& c = GetParam();
  d.app().autocommit = c.autocommit;
  open({"L57", "L12"});
  // Set by hand in place of a real way through the review. From 4 decisions a merge gives 4 + 1 =
  // 5, and a cancel leaves 4.
  group()->from_review = true;
  group()->review_decisions = 4;
  if (c.review_refused) d.app().geocode_run = GeocodeRun{};  // the writer and the review both refuse
  d.send(c.merge ? Message(m::CompareMerge{}) : Message(m::CloseModal{}));
  d.app().geocode_run.reset();
  PlaceReviewState* review = open_place_review_state(d.app());
  if (c.review_refused) {
    EXPECT_EQ(review, nullptr);
    // The refused merge adds nothing, so the label says 4. With autocommit off there is no label
    // to wait for.
    EXPECT_EQ(d.app().pending_commit_message, c.label);
    return;
  }
  ASSERT_NE(review, nullptr);
  EXPECT_EQ(count_review_decisions(*review), c.review_count);
  EXPECT_EQ(review->notice, std::optional<std::string>(
                                "Back from the comparison: earlier decisions can no longer be undone from this window."));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlaceMergeFromReview,
    ::testing::Values(FromReviewCase{"merge", true, false, true, 5, std::nullopt},
                      FromReviewCase{"cancel", false, false, true, 4, std::nullopt},
                      FromReviewCase{"refused_autocommit_on", true, true, true, 0, "Place review: 4 decisions"},
                      FromReviewCase{"refused_autocommit_off", true, true, false, 0, std::nullopt}),
    [](const ::testing::TestParamInfo<FromReviewCase>& info) { return std::string(info.param.what); });

}  // namespace corvane::ui::place_merge_test

namespace corvane::ui::place_merge_test {

// The health panel's Places tab: "Compare…" on the namesake group opens the
// comparison, "Review places (1)…" the review.
TEST_F(PlaceMerge, TheHealthPanelOpensTheComparisonAndTheReview) {
  d.send(m::OpenPlaceDups{});
  d.advance(std::chrono::milliseconds(1000));  // the panel slides open
  tk::testing::Simulator& sim = d.view();
  ASSERT_TRUE(sim.click("Compare…"));
  ASSERT_NE(group(), nullptr);
  EXPECT_EQ(c().records.size(), 3u);
  d.send(m::CloseModal{});
  // The view must be drawn again after the close, or the click would look for the button in the
  // old picture.
  sim.rebuild();
  ASSERT_TRUE(sim.click("Review places (1)…"));
  EXPECT_NE(open_place_review_state(d.app()), nullptr);
}

// Merging by its button leaves the place editor on the kept place: the
// places panel then shows it.
TEST_F(PlaceMerge, TheMergeButtonOpensTheKeptPlace) {
  d.send(m::OpenPlaceDups{});
  d.advance(std::chrono::milliseconds(1000));
  tk::testing::Simulator& sim = d.view();
  ASSERT_TRUE(sim.click("Compare…"));
  ASSERT_NE(group(), nullptr);
  sim.rebuild();
  // The label carries the kept id, so finding the button also proves that L12 is the one kept.
  ASSERT_TRUE(sim.click(lookup_text_with_args("places_merge.merge_btn", {{"id", "L12"}})));
  EXPECT_EQ(group(), nullptr);
  const PlaceEditorState& e = ws().places_panel.editor;
  EXPECT_EQ(e.record_id, std::optional<std::string>("L12"));
  EXPECT_EQ(e.record_name, std::optional<std::string>("Brzeziny"));
  // 51.8 is the manual record's latitude; 51.81 would mean the editor shows the absorbed one.
  EXPECT_EQ(e.lat_input, "51.8");
  EXPECT_FALSE(e.editing);
  tk::Modifiers ctrl;
  ctrl.bits = tk::Modifiers::kControl;
  sim.tap_char("m", ctrl);  // the places panel
  d.advance(std::chrono::milliseconds(1000));
  sim.rebuild();
  EXPECT_TRUE(sim.find_text(lookup_text("place.details")));
  EXPECT_TRUE(sim.find_text("Brzeziny"));
}

// Nothing merged (the writer refuses, or nothing is absorbed): the editor
// stays as it was.
TEST_F(PlaceMerge, NoMergeNoEditor) {
  open({"L57", "L12"});
  // Set after opening, because a busy import would already refuse the opening itself.
  d.app().import_progress.busy = true;
  d.send(m::CompareMerge{});
  d.app().import_progress.busy = false;
  EXPECT_FALSE(ws().places_panel.editor.record_name);
  open({"L57", "L12"});
  d.send(m::CompareAbsorb{"L57", false});
  d.send(m::CompareMerge{});
  EXPECT_FALSE(ws().places_panel.editor.record_name);
}

}  // namespace corvane::ui::place_merge_test
