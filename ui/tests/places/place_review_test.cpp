// The place review through the App driver on a small vault: opening and its
// guards, the builds (stale, sure positions), the answers written at once
// and taken back exactly, the keyboard, the group merges and the label of
// the snapshot that follows the review.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include <fmt/format.h>

#include "gui/app/place_review.hpp"
#include "gui/app/workspace.hpp"
#include "gui/handlers/place_review.hpp"
#include "places/gazetteer.hpp"
#include "support/driver.hpp"
#include "test_support.hpp"
#include "vault/git.hpp"

namespace corvane::ui::place_review_test {

namespace fs = std::filesystem;
namespace pr = place_review;

// A position found in the place database.
PlaceCoord review_geonames_coord(double lat, double lon) {
  PlaceCoord coord;
  coord.lat = lat;
  coord.lon = lon;
  // Marks the position as neither manual nor guessed, so storing it over a missing or a guessed
  // one can be told apart in the tests below.
  coord.source = CoordSource::GeoNames;
  return coord;
}
using corvane::testing::slurp;
using corvane::testing::spit;

// Has coordinates but no source, and the tests below rely on that being read as a manual position:
// L1 gets no card and a found position does not replace it.
const std::string kKrakowReviewNote = "---\ntype: place\nid: L1\nname: Kraków\nlat: 50.06\nlon: 19.94\n---\n";
// A comment and a key order no renderer writes: an exact undo keeps both.
const std::string kAaxleNote =
    "---\nname: Aaxle\n# typed by hand\nid: L3\ntype: place\nlat: 10.5\nlon: 20.25\nsource: guessed\n---\nBy the river.\n";
// No position and no source, so it waits in the queue with nothing stored to offer.
const std::string kBbyrneNote = "---\ntype: place\nid: L4\nname: Bbyrne\n---\n";
const std::string kCcormNote = "---\ntype: place\nid: L5\nname: Ccorm\nlat: 1.5\nlon: 2.5\nsource: guessed\n---\n";

// L1 is settled and the other three wait for an answer. Adam's birthplace is the one reference in
// the vault; it puts L3 at the head of the queue and is what a merge of L3 has to move.
void write_review_vault(testing::ScratchHome& home) {
  const fs::path vault = home.root() / "Rev";
  spit(vault / "Places/L1.md", kKrakowReviewNote);
  spit(vault / "Places/L3.md", kAaxleNote);
  spit(vault / "Places/L4.md", kBbyrneNote);
  spit(vault / "Places/L5.md", kCcormNote);
  spit(vault / "Persons/I1.md",
       "---\ntype: person\nid: \"@I1@\"\ngiven: Adam\nsurname: Nowak\nbirthplace: '[[L3|Aaxle]]'\n---\n");
  home.write_settings(
      fmt::format("update_check = false\n[[vaults]]\nid = \"r\"\nname = \"Rev\"\npath = \"{}\"\n", vault.string()));
}

struct PlaceReview : ::testing::Test {
  testing::Driver d{write_review_vault};
  void SetUp() override {
    // The online search goes to a port where nothing listens.
    setenv("CORVANE_NOMINATIM_URL", "http://127.0.0.1:9", 1);
    // Comes after the search address is set, so the app never runs with the public one.
    d.start();
    ASSERT_TRUE(d.app().vault_open());
  }
  void TearDown() override { unsetenv("CORVANE_NOMINATIM_URL"); }
  VaultWorkspace& ws() { return *d.app().workspace(); }
  // Returns a copy, which stays good after a reload has replaced the workspace; a reference from
  // ws() would not.
  fs::path root() { return ws().vault_root; }
  // Takes any of the review's actions and wraps it in the app's message. The tests read the result
  // straight after the call, so the handling, with its rebuild, must be over when send() returns.
  template <class A>
  void act(A action) {
    d.send(place_review_message(std::move(action)));
  }
  PlaceReviewState* state() { return open_place_review_state(d.app()); }
  // Empty in two cases: no review is open, or no card is left to answer.
  std::string current_id() {
    const Card* card = state() ? current_card(*state()) : nullptr;
    return card ? card->place.id : std::string();
  }
  void open() {
    act(pr::Open{});
    ASSERT_NE(state(), nullptr);
    ASSERT_FALSE(state()->building);
  }
};

TEST_F(PlaceReview, OpensWithItsCardsOnTheCardStep) {
  open();
  EXPECT_EQ(state()->step, ReviewStep::Cards);
  EXPECT_FALSE(state()->first_build);
  // L3, L4 and L5. L1 has its position and needs no card, yet its note is among the four counted
  // below.
  ASSERT_EQ(state()->review.cards.size(), 3u);
  EXPECT_EQ(current_id(), "L3");  // the one place in use comes first
  EXPECT_EQ(state()->place_notes.size(), 4u);
  ASSERT_EQ(state()->people.size(), 1u);
  EXPECT_EQ(state()->people[0].person_id, "@I1@");
  // The stored guess is the one offer of an unknown name.
  ASSERT_EQ(review_offers(*state()).size(), 1u);
  EXPECT_TRUE(std::holds_alternative<review_offer::Stored>(review_offers(*state())[0]));
}

struct OpenGuardCase {
  std::string_view what;
  bool import_busy;
  bool geocoding;
  std::string status;
};

class PlaceReviewOpenGuards : public PlaceReview, public ::testing::WithParamInterface<OpenGuardCase> {};

TEST_P(PlaceReviewOpenGuards, RefuseToOpen) {
  const OpenGuardCase& c = GetParam();
  // The running work is only pretended by setting the app's own flags, which are cleared again at
  // the end of the test.
  d.app().import_progress.busy = c.import_busy;
  if (c.geocoding) d.app().geocode_run = GeocodeRun{};
  act(pr::Open{});
  EXPECT_EQ(state(), nullptr);
  ASSERT_TRUE(d.app().status.has_value());
  EXPECT_EQ(d.app().status->text, c.status);
  EXPECT_TRUE(d.app().status->is_error());
  d.app().import_progress.busy = false;
  d.app().geocode_run.reset();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlaceReviewOpenGuards,
    ::testing::Values(OpenGuardCase{"import", true, false, "An import is running — wait for it to finish."},
                      OpenGuardCase{"geocoding", false, true,
                                    "Coordinates are being fetched — wait for it to finish or stop it."}),
    [](const ::testing::TestParamInfo<OpenGuardCase>& info) { return std::string(info.param.what); });

TEST_F(PlaceReview, OpenReplacesAnotherOverlay) {
  // The workspace has room for one overlay, so opening the review has to push this one out.
  ws().overlay = ErrorDetailsOverlay{"x"};
  open();
  EXPECT_TRUE(std::holds_alternative<PlaceReviewOverlay>(*ws().overlay));
}

TEST_F(PlaceReview, AStaleBuildIsReleasedAndTheLatestInstalled) {
  open();
  const std::uint64_t request = state()->request;
  Review empty;
  // A newer build is outstanding: the older answer changes nothing.
  state()->request = request + 1;
  // With the number raised by one above, the state now looks as if a second build were under way.
  state()->building = true;
  act(pr::Built{request, std::make_shared<const Review>(empty)});
  EXPECT_TRUE(state()->building);
  EXPECT_EQ(state()->review.cards.size(), 3u);
  // A late failure must not end the wait either, or the window would look ready while its newest
  // build is still out.
  act(pr::BuildFailed{request});
  EXPECT_TRUE(state()->building);
  // The number matches the awaited one, so the empty review replaces the three cards.
  act(pr::Built{request + 1, std::make_shared<const Review>(empty)});
  EXPECT_FALSE(state()->building);
  EXPECT_TRUE(state()->review.cards.empty());
}

TEST_F(PlaceReview, SurePositionsAreStoredAndTheReviewBuiltAgain) {
  open();
  const std::uint64_t request = state()->request;
  // Starts from the review just built and adds positions for a place that has none (L4) and for
  // one with a guess (L5).
  Review sure = state()->review;
  sure.sure.emplace_back("L4", review_geonames_coord(51.5, 17.25));
  sure.sure.emplace_back("L5", review_geonames_coord(52.5, 18.25));
  act(pr::Built{request, std::make_shared<const Review>(sure)});
  // Storing the positions makes the cards just delivered out of date, so a second build is asked
  // for under the next number.
  EXPECT_EQ(state()->request, request + 1);  // built again
  EXPECT_FALSE(state()->building);
  EXPECT_EQ(ws().place_index->entries.at("L4").coord->lat, 51.5);
  EXPECT_EQ(ws().place_index->entries.at("L5").coord->lat, 52.5);
  EXPECT_NE(slurp(root() / "Places/L4.md").find("51.5"), std::string::npos) << slurp(root() / "Places/L4.md");
  EXPECT_NE(state()->place_notes.at("L4").lat, std::nullopt);
  // Three cards less the two places now positioned.
  EXPECT_EQ(state()->review.cards.size(), 1u);  // only L3 waits now
}

TEST_F(PlaceReview, ASureBuildThatStoresNothingIsInstalledOnce) {
  open();
  const std::uint64_t request = state()->request;
  Review sure = state()->review;
  sure.sure.emplace_back("L1", review_geonames_coord(1, 1));  // L1's position is manual
  act(pr::Built{request, std::make_shared<const Review>(sure)});
  // An unchanged number proves there was no second build. A rebuild here would gain nothing, as L1
  // would refuse the same position again.
  EXPECT_EQ(state()->request, request);
  EXPECT_FALSE(state()->building);
  EXPECT_EQ(ws().place_index->entries.at("L1").coord->lat, 50.06);
}

TEST_F(PlaceReview, AcceptWritesTheOfferAndMovesOn) {
  open();
  const std::uint64_t on_map = state()->review.tally.on_map;
  act(pr::Accept{});
  const std::string note = slurp(root() / "Places/L3.md");
  // The accepted offer is the stored guess itself, so the position stays at 10.5, 20.25 and its
  // source goes from guessed to manual.
  EXPECT_NE(note.find("source: manual"), std::string::npos) << note;
  EXPECT_EQ(state()->notice, std::optional<std::string>("Saved: “Aaxle” is on the map."));
  EXPECT_EQ(state()->review.tally.on_map, on_map + 1);
  EXPECT_EQ(current_id(), "L4");
  EXPECT_EQ(state()->history.size(), 1u);
  EXPECT_EQ(ws().place_index->entries.at("L3").coord->source, CoordSource::Manual);
}

TEST_F(PlaceReview, PickOutOfRangeChangesNothingAndAcceptDoesNothing) {
  open();
  // L3 has one offer, so 0 is the one valid index.
  act(pr::Pick{1});
  EXPECT_EQ(state()->picked, 0u);
  // Goes round the check in Pick to show that Accept checks the index for itself.
  state()->picked = 1;  // as many as there are offers
  act(pr::Accept{});
  EXPECT_TRUE(state()->history.empty());
  EXPECT_EQ(slurp(root() / "Places/L3.md"), kAaxleNote);
}

// Written A, skip B, written C: undo C (a write and a rebuild), then the
// skip (no write), then A; each note's bytes as they were.
TEST_F(PlaceReview, UndoTakesDecisionsBackNewestFirstAndExactly) {
  open();
  act(pr::Accept{});  // L3
  act(pr::Skip{});    // L4
  EXPECT_EQ(state()->notice, std::optional<std::string>("Skipped “Bbyrne” — it will be back at the next review."));
  EXPECT_EQ(current_id(), "L5");
  // The first write renders the index's other notes; L5's bytes from here on.
  const std::string ccorm = slurp(root() / "Places/L5.md");
  act(pr::OffMap{});  // L5
  EXPECT_NE(slurp(root() / "Places/L5.md").find("on_map: false"), std::string::npos);
  EXPECT_NE(slurp(root() / "Places/L5.md").find("1.5"), std::string::npos);  // its position stays
  // L3 is on the map, L4 is skipped and L5 is off the map, so the queue is empty while the review
  // stays open.
  EXPECT_EQ(current_id(), "");
  // Skips are kept in the history beside the writes, so Undo can walk back through both in order.
  ASSERT_EQ(state()->history.size(), 3u);

  act(pr::Undo{});
  EXPECT_EQ(slurp(root() / "Places/L5.md"), ccorm);
  EXPECT_EQ(state()->notice, std::optional<std::string>("The last decision was taken back."));
  ASSERT_EQ(state()->history.size(), 2u);
  act(pr::Undo{});  // the skip
  EXPECT_EQ(state()->history.size(), 1u);
  EXPECT_TRUE(state()->skipped.empty());
  act(pr::Undo{});
  EXPECT_EQ(slurp(root() / "Places/L3.md"), kAaxleNote);  // the comment and the key order are back
  EXPECT_TRUE(state()->history.empty());
  EXPECT_EQ(current_id(), "L3");
}

TEST_F(PlaceReview, RestoreAllTakesEverythingBack) {
  open();
  act(pr::Accept{});
  act(pr::Skip{});
  act(pr::RestoreAsk{});
  // A note was written, so the restore asks first; RestoreAll then does the work and takes the
  // question away.
  EXPECT_TRUE(state()->restore_asking);
  act(pr::RestoreAll{});
  EXPECT_FALSE(state()->restore_asking);
  EXPECT_TRUE(state()->history.empty());
  EXPECT_TRUE(state()->skipped.empty());
  EXPECT_EQ(state()->notice, std::optional<std::string>("The state before the review was restored."));
  EXPECT_EQ(slurp(root() / "Places/L3.md"), kAaxleNote);
}

TEST_F(PlaceReview, RestoreAskWithOnlySkipsAsksNothing) {
  open();
  act(pr::Skip{});
  act(pr::Skip{});
  // Two entries in the history but no note written, so there is nothing to confirm.
  act(pr::RestoreAsk{});
  EXPECT_FALSE(state()->restore_asking);
}

// Written A (a merge that moved Adam's birth place), skip B, written C;
// Adam's note changes on disk: C is put back, the skip taken back, and A's
// put-back refuses to overwrite Adam, names his note and reloads the vault.
TEST_F(PlaceReview, RestoreAllStopsAtAFailure) {
  open();
  // The merge rewrites Adam's link from L3 to L1, so taking it back needs his note as the merge
  // left it.
  act(pr::SameAs{"L1"});  // L3 into L1
  act(pr::Skip{});        // L4
  // Kept as a copy because the failure below reloads the vault and replaces the workspace.
  const fs::path vault = root();
  const std::string ccorm = slurp(vault / "Places/L5.md");
  act(pr::OffMap{});  // L5
  ASSERT_EQ(state()->history.size(), 3u);
  const fs::path adam = vault / "Persons/I1.md";
  spit(adam, slurp(adam) + "Typed meanwhile.\n");
  // Moves the file's time well forward, so the change shows even if both writes fall within one
  // step of the file system's clock.
  fs::last_write_time(adam, fs::last_write_time(adam) + std::chrono::seconds(9));
  // Works from the newest back: L5 is put back, the skip of L4 is dropped, and the merge of L3
  // stops at Adam's changed note.
  d.send(place_review_message(pr::RestoreAll{}));
  EXPECT_EQ(slurp(vault / "Places/L5.md"), ccorm);
  // The failed step is not half done: L3's note is still gone, and Adam's note keeps the line
  // typed into it.
  EXPECT_FALSE(fs::exists(vault / "Places/L3.md"));  // A stays
  ASSERT_TRUE(d.app().status.has_value());
  EXPECT_TRUE(d.app().status->is_error());
  EXPECT_NE(d.app().status->text.find("changed on disk"), std::string::npos) << d.app().status->text;
  // The reload has run: the review went with the workspace it lived in.
  EXPECT_TRUE(d.app().vault_open());
  EXPECT_EQ(state(), nullptr);
  EXPECT_NE(slurp(adam).find("Typed meanwhile."), std::string::npos);
}

TEST_F(PlaceReview, SameAsMergesTheCurrentPlaceIntoTheTarget) {
  open();
  // L3 is the current card, and a place cannot be merged into itself.
  act(pr::SameAs{"L3"});  // itself
  EXPECT_TRUE(state()->history.empty());
  act(pr::SameAs{"L1"});
  EXPECT_EQ(state()->notice, std::optional<std::string>("“Aaxle” is now the same place as “Kraków”."));
  EXPECT_FALSE(fs::exists(root() / "Places/L3.md"));
  EXPECT_FALSE(state()->place_notes.contains("L3"));
  EXPECT_EQ(ws().tree->persons.at("@I1@").birth->place->id, PlaceId{"L1"});
  EXPECT_EQ(current_id(), "L4");  // rebuilt
  act(pr::Undo{});
  // One undo puts back every note the merge touched: the removed L3, the target L1 and, as the
  // tree shows, Adam's reference.
  EXPECT_EQ(slurp(root() / "Places/L3.md"), kAaxleNote);
  EXPECT_EQ(slurp(root() / "Places/L1.md"), kKrakowReviewNote);
  EXPECT_EQ(ws().tree->persons.at("@I1@").birth->place->id, PlaceId{"L3"});
}

TEST_F(PlaceReview, SameAsAPlaceKeptOffTheMapDoesNothing) {
  open();
  act(pr::Skip{});    // L3 aside
  act(pr::Skip{});    // L4 aside
  // The queue after this step is empty. The two undos that follow bring back L5 and then L4, while
  // L3 stays skipped.
  act(pr::OffMap{});  // L5 off the map
  act(pr::Undo{});
  act(pr::Undo{});  // L4 current again
  act(pr::OffMap{});  // L4 off the map
  EXPECT_EQ(current_id(), "L5");
  act(pr::OffMap{});
  // L4 and L5 are both off the map by now, so L3 becomes the current card, with L4 as a target
  // that must be refused.
  act(pr::Unskip{"L3"});
  EXPECT_EQ(current_id(), "L3");
  const std::size_t before = state()->history.size();
  act(pr::SameAs{"L4"});
  EXPECT_EQ(state()->history.size(), before);
  act(pr::OnMap{"L4"});
  // The key is taken out of the note altogether instead of being set to true.
  EXPECT_EQ(slurp(root() / "Places/L4.md").find("on_map"), std::string::npos);
  EXPECT_EQ(state()->notice, std::optional<std::string>("“Bbyrne” is back in the queue."));
}

struct ReviewKeyCase {
  std::string_view what;
  pr::ReviewAnswer answer;
  // The digit typed, used by Pick; the other answers carry 0.
  std::uint8_t number;
  ReviewStep step;
  bool same_as_open;
  bool writes;  // the key accepted the offer
  bool opens_same_as;
};

class PlaceReviewKeys : public PlaceReview, public ::testing::WithParamInterface<ReviewKeyCase> {};

TEST_P(PlaceReviewKeys, AnswerOnlyOnTheCardStep) {
  const ReviewKeyCase& c = GetParam();
  open();
  // Set directly, so one key can be tried on each step without walking the review there.
  state()->step = c.step;
  // An empty text means the search is open with nothing typed; no value at all means it is closed.
  if (c.same_as_open) state()->same_as_filter = std::string();
  act(pr::Key{static_cast<std::uint8_t>(c.answer), c.number});
  // A skip also adds to the history, which is why the case p_skips expects an entry although it
  // writes no note.
  EXPECT_EQ(state()->history.size(), c.writes ? 1u : 0u);
  // No key in these cases closes the search, so it is open afterwards if it was open before or if
  // the key opened it.
  EXPECT_EQ(state()->same_as_filter.has_value(), c.opens_same_as || c.same_as_open);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlaceReviewKeys,
    ::testing::Values(ReviewKeyCase{"enter_on_cards", pr::ReviewAnswer::Accept, 0, ReviewStep::Cards, false, true, false},
                      ReviewKeyCase{"enter_on_same", pr::ReviewAnswer::Accept, 0, ReviewStep::Same, false, false, false},
                      ReviewKeyCase{"enter_with_same_as_open", pr::ReviewAnswer::Accept, 0, ReviewStep::Cards, true,
                                    false, false},
                      ReviewKeyCase{"s_opens_same_as", pr::ReviewAnswer::SameAs, 0, ReviewStep::Cards, false, false,
                                    true},
                      ReviewKeyCase{"s_twice_stays_open", pr::ReviewAnswer::SameAs, 0, ReviewStep::Cards, true, false,
                                    true},
                      ReviewKeyCase{"p_skips", pr::ReviewAnswer::Skip, 0, ReviewStep::Cards, false, true, false},
                      ReviewKeyCase{"digit_past_offers", pr::ReviewAnswer::Pick, 5, ReviewStep::Cards, false, false,
                                    false}),
    [](const ::testing::TestParamInfo<ReviewKeyCase>& info) { return std::string(info.param.what); });

TEST_F(PlaceReview, OnlineHitsFromNowhereGiveTheNothingNotice) {
  open();
  // The answer names L4 while L3 is the current card; late hits for another place must not touch
  // the window.
  act(pr::Online{"L4", std::make_shared<const std::vector<PlaceCandidate>>()});  // not the current card
  EXPECT_EQ(state()->notice, std::nullopt);
  // No search was started here, so the flag is set by hand to see the arriving hits clear it.
  state()->fetching = true;
  act(pr::Online{"L3", std::make_shared<const std::vector<PlaceCandidate>>(
                           std::vector<PlaceCandidate>{{"Aaxle, Somewhere", 3.5, 4.5, {}, {}}})});
  EXPECT_FALSE(state()->fetching);
  ASSERT_EQ(review_offers(*state()).size(), 2u);  // stored, then the hit
  // Offer 0 is the stored 10.5, 20.25 and offer 1 is the hit, so 3.5 in the index proves that the
  // picked one was written.
  act(pr::Pick{1});
  act(pr::Accept{});
  EXPECT_EQ(ws().place_index->entries.at("L3").coord->lat, 3.5);
  // The real search: nothing listens, the offline data knows no such name.
  act(pr::FetchOnline{});
  // Accepting moved the review on, so this search is for L4, Bbyrne.
  EXPECT_EQ(state()->notice, std::optional<std::string>("The online search found nothing."));
  EXPECT_FALSE(state()->fetching);
}

struct CloseLabelCase {
  std::string_view what;
  bool autocommit;
  std::optional<std::string> label;
};

class PlaceReviewCloseLabel : public PlaceReview, public ::testing::WithParamInterface<CloseLabelCase> {};

TEST_P(PlaceReviewCloseLabel, CountsTheWrittenDecisions) {
  const CloseLabelCase& c = GetParam();
  d.app().autocommit = c.autocommit;
  open();
  act(pr::Accept{});
  act(pr::Skip{});
  act(pr::OffMap{});
  EXPECT_EQ(d.app().pending_commit_message, std::nullopt);  // nothing labelled while open
  // Accept and OffMap wrote a note and count; the skip between them does not, so three answers
  // make 2 decisions.
  ASSERT_EQ(count_review_decisions(*state()), 2u);
  const fs::path vault = root();
  d.send(m::CloseModal{});
  EXPECT_FALSE(ws().overlay.has_value());
  // The snapshot that follows carries the label (or it still waits for it).
  std::optional<std::string> label = d.app().pending_commit_message;
  // With autocommit off the log is not asked, since its latest subject would have nothing to do
  // with this review.
  if (!label && c.autocommit && git_available() && fs::exists(vault / ".git")) {
    auto log = git_output(vault, {"log", "-1", "--format=%s"});
    if (log && log->ends_with("\n")) label = log->substr(0, log->size() - 1);
  }
  EXPECT_EQ(label, c.label);
}

INSTANTIATE_TEST_SUITE_P(Cases, PlaceReviewCloseLabel,
                         ::testing::Values(CloseLabelCase{"autocommit_on", true, "Place review: 2 decisions"},
                                           CloseLabelCase{"autocommit_off", false, std::nullopt}),
                         [](const ::testing::TestParamInfo<CloseLabelCase>& info) {
                           return std::string(info.param.what);
                         });

}  // namespace corvane::ui::place_review_test

namespace corvane::ui::place_review_test {

// As a person does it: a click on the drawn "Skip", the key P, the key Z,
// typing into the same-as search and choosing a result, then Escape.
TEST_F(PlaceReview, ClicksAndKeysOnTheDrawnReview) {
  open();
  tk::testing::Simulator& sim = d.view();
  ASSERT_TRUE(sim.find_text("Aaxle"));
  ASSERT_TRUE(sim.click("Skip"));
  // Each input is followed by a new drawing, because the next click or key must meet the card that
  // is shown now.
  sim.rebuild();
  EXPECT_EQ(current_id(), "L4");
  sim.tap_char("p");
  sim.rebuild();
  EXPECT_EQ(current_id(), "L5");
  sim.tap_char("z");
  sim.rebuild();
  // Undo takes back the latest skip, L4, and leaves L3 skipped.
  EXPECT_EQ(current_id(), "L4");
  sim.tap_char("s");
  sim.rebuild();
  ASSERT_TRUE(state()->same_as_filter.has_value());
  // No click goes before the typing: opening the search must also put the keyboard into its field.
  sim.type("Krak");
  sim.rebuild();
  EXPECT_EQ(state()->same_as_filter, std::optional<std::string>("Krak"));
  ASSERT_TRUE(sim.click("L1"));
  sim.rebuild();
  EXPECT_EQ(state()->notice, std::optional<std::string>("“Bbyrne” is now the same place as “Kraków”."));
  EXPECT_FALSE(fs::exists(root() / "Places/L4.md"));
  // The merge has closed the search, so Escape closes the review itself.
  sim.tap_key(tk::NamedKey::Escape);
  EXPECT_FALSE(ws().overlay.has_value());
}

}  // namespace corvane::ui::place_review_test

namespace corvane::ui::place_review_test {

// Builds a group by hand with filler for the fields the merge tests do not look at. The order of
// the ids matters: the first is the record that is kept.
SameGroup review_same_group(std::string name, std::vector<std::string> ids, bool chain) {
  SameGroup group{std::move(name), {}, chain};
  for (std::string& id : ids) group.records.push_back(SameRecord{Unplaced{std::move(id), "x", "", 1}, false});
  return group;
}

struct GroupMergeCase {
  std::string_view what;
  std::vector<SameGroup> groups;
  std::optional<std::string> only;  // MergeGroup's id; none: MergeChains
  std::vector<std::string> gone;    // notes absorbed
  std::optional<std::string> notice;
};

class PlaceReviewGroups : public PlaceReview, public ::testing::WithParamInterface<GroupMergeCase> {};

TEST_P(PlaceReviewGroups, MergeOnlyWholeUnambiguousGroups) {
  const GroupMergeCase& c = GetParam();
  open();
  // Replaces the groups the build found, so each case decides for itself what can be merged.
  state()->review.same = c.groups;
  // Set beforehand so the end of the test can see whether the question was cleared, which happens
  // just when something was merged.
  state()->merge_all_asking = true;
  if (c.only) {
    act(pr::MergeGroup{*c.only});
  } else {
    act(pr::MergeChains{});
  }
  for (const std::string& id : c.gone) {
    EXPECT_FALSE(fs::exists(root() / "Places" / (id + ".md"))) << id;
    EXPECT_FALSE(state()->place_notes.contains(id)) << id;
  }
  EXPECT_EQ(state()->notice, c.notice);
  // One call makes one entry, even when it merges two groups.
  EXPECT_EQ(state()->history.size(), c.gone.empty() ? 0u : 1u);
  EXPECT_EQ(state()->merge_all_asking, c.gone.empty());
  EXPECT_EQ(fs::exists(root() / "Places/L1.md"), true);
}

// The first case absorbs L3 into L1 and L5 into L4, and leaves the group with L7b whole, hence 2
// groups. MergeGroup finds a group by its first id, so L3 finds none. A group with a missing note,
// L9, is passed over entirely: L3 is not merged either.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlaceReviewGroups,
    ::testing::Values(
        GroupMergeCase{"all_chains_but_an_odd_id",
                       {review_same_group("Kraków", {"L1", "L3"}, true), review_same_group("B", {"L4", "L5"}, true),
                        review_same_group("C", {"L1", "L7b"}, true)},
                       std::nullopt,
                       {"L3", "L5"},
                       "Merged 2 groups of records."},
        GroupMergeCase{"second_record_id", {review_same_group("Kraków", {"L1", "L3"}, true)}, "L3", {}, std::nullopt},
        GroupMergeCase{"not_a_chain", {review_same_group("Kraków", {"L1", "L3"}, false)}, "L1", {}, std::nullopt},
        GroupMergeCase{"one_record", {review_same_group("Kraków", {"L1"}, true)}, std::nullopt, {}, std::nullopt},
        GroupMergeCase{"a_missing_note", {review_same_group("Kraków", {"L1", "L3", "L9"}, true)}, std::nullopt, {},
                       std::nullopt},
        GroupMergeCase{"one_group", {review_same_group("Kraków", {"L1", "L3"}, true), review_same_group("B", {"L4", "L5"}, true)},
                       "L4", {"L5"}, "Merged 1 group of records."}),
    [](const ::testing::TestParamInfo<GroupMergeCase>& info) { return std::string(info.param.what); });

TEST_F(PlaceReview, GroupsDoNothingWhileBuilding) {
  open();
  state()->review.same = {review_same_group("Kraków", {"L1", "L3"}, true)};
  // The groups come from a review that is about to be replaced, so a merge must wait for the new
  // one.
  state()->building = true;
  act(pr::MergeChains{});
  EXPECT_TRUE(fs::exists(root() / "Places/L3.md"));
  EXPECT_TRUE(state()->history.empty());
}

TEST_F(PlaceReview, AGroupMergeIsUndoneInOneStep) {
  open();
  state()->review.same = {review_same_group("Kraków", {"L1", "L3"}, true), review_same_group("B", {"L4", "L5"}, true)};
  act(pr::MergeChains{});
  ASSERT_EQ(state()->history.size(), 1u);
  EXPECT_EQ(ws().tree->persons.at("@I1@").birth->place->id, PlaceId{"L1"});
  // The single entry covers both groups: L3 and L5 come back together, and Adam's birthplace
  // points to L3 again.
  act(pr::Undo{});
  EXPECT_EQ(slurp(root() / "Places/L3.md"), kAaxleNote);
  EXPECT_TRUE(fs::exists(root() / "Places/L5.md"));
  EXPECT_EQ(ws().tree->persons.at("@I1@").birth->place->id, PlaceId{"L3"});
}

}  // namespace corvane::ui::place_review_test
