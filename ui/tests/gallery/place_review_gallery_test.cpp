// The place review for looking at: each step of the review card (a chain
// and a non-chain group; buildings within a locality; a card with five
// offers and the same-as search open; the set-aside lists), the restore
// question, and the whole window with the review open, rendered offscreen
// in both themes to PNGs under build/gallery/. It runs in a child process,
// as it registers the window's fonts.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../kit/run_in_child.hpp"
#include "gallery/gallery_support.hpp"
#include "gui/app/place_comparison.hpp"
#include "gui/app/place_review.hpp"
#include "gui/shell/frame/frame.hpp"
#include "gui/shell/place_review_same.hpp"
#include "i18n/locale.hpp"
#include "model/records.hpp"
#include "tk/platform.hpp"
#include "tk/render.hpp"
#include "tk/testing.hpp"
#include "tk/widgets.hpp"

namespace corvane::ui {
namespace {

using gallery::app_theme;
using gallery::gallery_dir;
using gallery::register_window_fonts;

// Fills the state of the place review and of the merge comparison by hand, with no vault opened,
// and draws it through the same view functions for each step and both themes. Each scene starts
// from one full set of sample data and changes only the few fields its picture is about. The child
// process renders the pictures and also checks the texts of one card; the parent then looks for
// the files. This list is read only by the parent, so a picture added to the child must be named
// here too, or its absence goes unnoticed.
const char* const kReviewShots[] = {"place_review_same", "place_review_within", "place_review_cards",
                                    "place_review_parked", "place_review_restore", "place_review_window",
                                    "place_review_same_as", "place_merge_window", "place_merge_people"};

// Sets only the fields that the sample notes share; an empty optional leaves the region or country
// unset. Position, aliases and custom fields are added by the caller where a scene needs them.
PlaceNote review_gallery_note(std::string id, std::string name, std::optional<std::string> region,
                              std::optional<std::string> country) {
  PlaceNote note;
  note.id = std::move(id);
  note.name = std::move(name);
  note.region = std::move(region);
  note.country = std::move(country);
  return note;
}

Unplaced review_gallery_place(std::string id, std::string name, std::string qualifier, std::uint64_t uses) {
  return Unplaced{std::move(id), std::move(name), std::move(qualifier), uses};
}

// Callers choose the name, country, region code and population. The class and the two coordinates
// are the same for each sample, so they say nothing about where the named place lies.
Candidate review_gallery_candidate(std::string name, std::string cc, std::string admin1, std::uint64_t population) {
  return Candidate{std::move(name), std::move(cc), std::move(admin1), "PPL", population, 50.0, 20.0};
}

// One set of data that serves each step, so a test only picks the step or sets a filter. The tree
// and the state belong together: the state refers to persons by their ids in the tree.
struct ReviewGalleryScene {
  FamilyTree tree;
  PlaceReviewState state;

  ReviewGalleryScene() {
    // The ids are the keys of the tree and are used again for the people below and in the merge
    // comparison, so a renamed id must be changed there as well.
    for (const auto& [id, given, surname] :
         {std::tuple{"@I1@", "Anna", "Kowalska"}, std::tuple{"@I2@", "Jan", "Nowak"},
          std::tuple{"@I3@", "Ewa", "Nowak"}, std::tuple{"@I4@", "Piotr", "Wiśniewski"},
          std::tuple{"@I5@", "Zofia", "Zielińska"}}) {
      Person p;
      p.id = id;
      p.name.given = given;
      p.name.surname = surname;
      tree.persons.emplace(p.id, p);
    }
    Review& r = state.review;
    r.tally = Tally{412, 287};
    // Two groups for the two forms of the step: in the first the group's flag and that of its
    // first record are true, in the second each flag is false.
    r.same.push_back(SameGroup{"Kraków",
                               {SameRecord{review_gallery_place("L2", "Kraków", "Małopolskie · Polska", 14), true},
                                SameRecord{review_gallery_place("L9", "Krakow", "", 3), false}},
                               true});
    r.same.push_back(SameGroup{"Nowa Wieś",
                               {SameRecord{review_gallery_place("L4", "Nowa Wieś", "Mazowieckie · Polska", 5), false},
                                SameRecord{review_gallery_place("L5", "Nowa Wieś", "Pomorskie · Polska", 2), false}},
                               false});
    // Two buildings whose names end in the locality, with the locality itself as the candidate
    // that holds them.
    r.within.push_back(WithinGroup{review_gallery_candidate("Kraków", "PL", "77", 755050),
                                   {review_gallery_place("L20", "Kościół Mariacki, Kraków", "", 4),
                                    review_gallery_place("L21", "ul. Floriańska 12, Kraków", "", 1)}});
    // The full card. A stored position, a surrounding place, two candidates and the one online hit
    // set below make 1 + 1 + 2 + 1 = 5 offers, the number the text test expects.
    Card card;
    card.place = review_gallery_place("L31", "Zabłocie", "Śląskie · Polska", 6);
    card.why = UnsureReason::Several;
    card.stored = std::pair{49.9, 18.85};
    card.within = review_gallery_candidate("Żywiec", "PL", "83", 31000);
    // The second candidate has no region code and a population of 0, so the card is also drawn
    // with these details lacking.
    card.candidates = {review_gallery_candidate("Zabłocie", "PL", "83", 1200),
                       review_gallery_candidate("Zabłocie", "CZ", "", 0)};
    r.cards.push_back(card);
    // Two sparse cards without candidates. Their ids, L32 and L33, are the ones the parked scene
    // lists as skipped.
    Card second;
    second.place = review_gallery_place("L32", "Dąbrowa", "", 2);
    second.why = UnsureReason::NoGeography;
    r.cards.push_back(second);
    Card third;
    third.place = review_gallery_place("L33", "Stara Huta", "", 1);
    r.cards.push_back(third);
    // The empty braces leave the region and country of the hit unset.
    state.online_hits = {PlaceCandidate{"Zabłocie, gmina Skoczów, powiat cieszyński, Polska", 49.8, 18.78, {}, {}}};
    for (const char* id : {"@I1@", "@I2@", "@I3@", "@I4@", "@I5@"}) state.people.push_back(PlaceReference{id, 0});
    // Notes are keyed by their own id. L2 and L31 belong to records shown above; L40 and L41 are
    // there for the same-as search, as both names begin with "Zab", and L41 has neither region nor
    // country.
    state.place_notes.emplace("L2", review_gallery_note("L2", "Kraków", "Małopolskie", "Polska"));
    state.place_notes.emplace("L31", review_gallery_note("L31", "Zabłocie", "Śląskie", "Polska"));
    state.place_notes.emplace("L40", review_gallery_note("L40", "Zabłocie Górne", "Śląskie", "Polska"));
    state.place_notes.emplace("L41", review_gallery_note("L41", "Zabłocie Dolne", std::nullopt, std::nullopt));
    // The mark is a YAML boolean in the custom fields and not a member of the note.
    PlaceNote off = review_gallery_note("L50", "Atlantic crossing", std::nullopt, std::nullopt);
    off.custom_fields.insert_or_assign("on_map", YamlValue::boolean(false));
    state.place_notes.emplace("L50", off);
    state.history.push_back(review_history::Changed{});
    state.notice = "Saved: “Wola” is on the map.";
  }
};

// Brzeziny twice: the kept one with manual coordinates, the other with a
// chosen hit and eleven citing people, three hits fetched.
PlaceComparison merge_gallery_comparison() {
  // The candidates, the choice, the references and the facts hang on record ids, so L12 and L57
  // must be spelled alike throughout.
  PlaceComparison c;
  c.name = "Brzeziny";
  PlaceNote kept = review_gallery_note("L12", "Brzeziny", "Łódzkie", "Polska");
  kept.lat = 51.8;
  kept.lon = 19.75;
  kept.aliases = {"Brzeziny Łódzkie"};
  PlaceNote other = review_gallery_note("L57", "Brzeziny", std::nullopt, std::nullopt);
  // The notes are copied here, so their fields have to be set before this line.
  c.records = {kept, other};
  c.kept = "L12";
  c.absorbed = {"L57"};
  c.candidates["L57"] = {PlaceCandidate{"Brzeziny, powiat brzeziński, Polska", 51.8, 19.75, "Łódzkie", "Polska"},
                         PlaceCandidate{"Brzeziny, gmina Kraśnik, Polska", 50.93, 22.2, {}, {}},
                         PlaceCandidate{"Brzeziny, gmina Wąchock, Polska", 51.07, 21.0, {}, {}}};
  // Repeats the first of the three candidates, so the choice matches a hit in the list. The order
  // of the fields differs: here the region and country come before the coordinates, in a candidate
  // after them.
  c.chosen["L57"] = ChosenHit{"Brzeziny, powiat brzeziński, Polska", "Łódzkie", "Polska", 51.8, 19.75};
  // Gives 5 references to @I1@ and 6 to @I2@, 11 together, which is also the count in the facts
  // for L57.
  for (int i = 1; i <= 11; ++i) c.references["L57"].push_back(PlaceReference{i <= 5 ? "@I1@" : "@I2@", 0});
  c.references["L12"] = {PlaceReference{"@I3@", 0}};
  // Fits the sample tree: @I2@ cites L57 and @I3@ cites L12, and both are named Nowak. The
  // comparison therefore has to be drawn with the tree of ReviewGalleryScene.
  c.shared_surnames = {"nowak"};
  c.facts = {{"L12", 40}, {"L57", 11}};
  return c;
}

// The filling container centres the card in the picture, whatever size the caller renders at.
tk::Element review_gallery_card(const ReviewGalleryScene& scene) {
  return tk::element(tk::container(overlay_body_view(same_place_review_view(scene.state, scene.tree)))
                         .width(tk::fill())
                         .height(tk::fill())
                         .align_x(tk::Alignment::Center)
                         .align_y(tk::Alignment::Center));
}

// Draws nine pictures for each theme: the five prepared scenes, then the whole window, the card
// alone and the comparison twice.
TEST(PlaceReviewGalleryChild, RenderAll) {
  if (!testing::in_child()) GTEST_SKIP() << "runs inside PlaceReviewGallery.Renders";
  tk::init_platform(true);
  register_window_fonts();
  // Fixes the language, so the pictures do not depend on the settings of the machine.
  set_locale("en");
  const std::filesystem::path dir = gallery_dir();
  std::filesystem::create_directories(dir);

  // Built once, before the theme loop, and drawn in both themes. The first of each pair is the
  // start of the file name.
  std::vector<std::pair<std::string, ReviewGalleryScene>> scenes;
  ReviewGalleryScene same;
  same.state.step = ReviewStep::Same;
  scenes.emplace_back("place_review_same", same);
  ReviewGalleryScene within;
  within.state.step = ReviewStep::Within;
  scenes.emplace_back("place_review_within", within);
  // The card step with an offer picked and the same-as search filled in, so both show in one
  // picture.
  ReviewGalleryScene cards;
  cards.state.step = ReviewStep::Cards;
  cards.state.picked = 2;
  cards.state.same_as_filter = "Zab";
  scenes.emplace_back("place_review_cards", cards);
  ReviewGalleryScene parked;
  // Sets aside the second and third card and leaves L31. The history gets a skip on top of the
  // change that the scene starts with.
  parked.state.step = ReviewStep::Parked;
  parked.state.skipped = {"L32", "L33"};
  parked.state.history.push_back(review_history::Skipped{"L32"});
  scenes.emplace_back("place_review_parked", parked);
  ReviewGalleryScene restore;
  restore.state.step = ReviewStep::Cards;
  restore.state.restore_asking = true;
  scenes.emplace_back("place_review_restore", restore);

  for (bool dark : {false, true}) {
    const tk::Theme theme = app_theme(dark);
    for (const auto& [name, scene] : scenes) {
      const tk::Snapshot png = tk::render_element(review_gallery_card(scene), {1280, 800}, theme);
      EXPECT_TRUE(tk::save_png(png, dir / (name + (dark ? "_dark.png" : "_light.png")))) << name;
    }
    // The whole window with the review open.
    ReviewGalleryScene window;
    // The frame input takes the panels, the tree and the overlay by address, so these locals must
    // live until the picture is rendered.
    std::vector<PanelSlot> panels;
    // The overlay gets its own copy of the state; a later change to window.state would not show in
    // the picture.
    const Overlay overlay = PlaceReviewOverlay{std::make_shared<PlaceReviewState>(window.state)};
    ShellFrameInput in;
    // An empty column as content keeps attention on the frame and the overlay.
    in.content = tk::element(tk::column({}));
    in.view_kind = view::Tree{};
    in.panels = &panels;
    in.family = &window.tree;
    in.overlay = &overlay;
    const tk::Snapshot png = tk::render_element(shell_frame_view(std::move(in)), {1280, 800}, theme);
    EXPECT_TRUE(tk::save_png(png, dir / (std::string("place_review_window") + (dark ? "_dark.png" : "_light.png"))));
    // The card alone, tall enough for the same-as search under the offers.
    ReviewGalleryScene same_as;
    // The card view is called directly here, so no step has to be chosen for this scene.
    same_as.state.same_as_filter = "Zab";
    // The view returns a pair, of which only the first part is drawn. The picture is 900 px high
    // where the others have 800, which leaves room for the search results.
    const tk::Snapshot card = tk::render_element(
        tk::element(tk::container(review_card_view(same_as.state, same_as.tree).first).padding(20).width(tk::fixed(640))),
        {680, 900}, theme);
    EXPECT_TRUE(tk::save_png(card, dir / (std::string("place_review_same_as") + (dark ? "_dark.png" : "_light.png"))));
    // The comparison in the whole window.
    auto compare = std::make_shared<PlaceGroupReviewState>();
    compare->comparison = merge_gallery_comparison();
    const Overlay merge_overlay = PlaceGroupReviewOverlay{compare};
    ShellFrameInput merge_in;
    merge_in.content = tk::element(tk::column({}));
    merge_in.view_kind = view::Tree{};
    merge_in.panels = &panels;
    merge_in.family = &window.tree;
    merge_in.overlay = &merge_overlay;
    const tk::Snapshot merge_png = tk::render_element(shell_frame_view(std::move(merge_in)), {1280, 800}, theme);
    EXPECT_TRUE(tk::save_png(merge_png, dir / (std::string("place_merge_window") + (dark ? "_dark.png" : "_light.png"))));
    // The same scrolled down to the second record's hits and people.
    tk::testing::Simulator scrolled(
        [&] {
          // The simulator is given a function that builds the window, and the input is moved into
          // the view, so each call has to fill a new one. The captured locals outlive the
          // simulator.
          ShellFrameInput in2;
          in2.content = tk::element(tk::column({}));
          in2.view_kind = view::Tree{};
          in2.panels = &panels;
          in2.family = &window.tree;
          in2.overlay = &merge_overlay;
          return shell_frame_view(std::move(in2));
        },
        {1280, 800}, theme);
    // The point is the middle of the 1280 by 800 window, where the overlay lies. The scroll has to
    // come before the snapshot.
    scrolled.scroll_at({640, 400}, -30);
    EXPECT_TRUE(tk::save_png(scrolled.snapshot(), dir / (std::string("place_merge_people") + (dark ? "_dark.png" : "_light.png"))));
  }
}

// Five offers numbered across kinds, the picked one standing out, and the
// same-as search finding the two other notes that carry the word.
TEST(PlaceReviewGalleryChild, CardShowsItsOffersAndSearch) {
  // Repeats the setup of the test above, so it can also be run by itself. The parent's filter
  // takes it in as well, so a missing text makes the parent fail through the exit code.
  if (!testing::in_child()) GTEST_SKIP() << "runs inside PlaceReviewGallery.Renders";
  tk::init_platform(true);
  register_window_fonts();
  // The expected sentences below are the English ones.
  set_locale("en");
  ReviewGalleryScene scene;
  // The step is left at the state's default; the texts looked for are those of the first card.
  scene.state.same_as_filter = "Zab";
  tk::testing::Simulator sim([&] { return review_gallery_card(scene); }, {1280, 800}, app_theme(false));
  for (const char* text : {"1", "2", "3", "4", "5", "The program's earlier proposal", "Zabłocie Górne", "Zabłocie Dolne",
                           "…and 1 more", "Several places in the country or region the record names bear this name."})
    EXPECT_TRUE(sim.find_text(text)) << text;
  // The numbering must stop at five. An offer added to the sample card needs this check and the
  // list above changed with it.
  EXPECT_FALSE(sim.find_text("6"));
  EXPECT_FALSE(sim.find_text("Atlantic crossing"));  // kept off the map
}

// Runs both child tests in one process, then looks for each name in kReviewShots with both
// suffixes: 9 times 2, or 18 files.
TEST(PlaceReviewGallery, Renders) {
  if (testing::in_child()) GTEST_SKIP();
  EXPECT_EQ(testing::run_in_child("PlaceReviewGalleryChild.*", {"QT_QPA_PLATFORM=offscreen"}), 0);
  for (const char* name : kReviewShots)
    for (const char* theme : {"_light.png", "_dark.png"})
      EXPECT_TRUE(std::filesystem::exists(gallery_dir() / (std::string(name) + theme))) << name << theme;
}

}  // namespace
}  // namespace corvane::ui
