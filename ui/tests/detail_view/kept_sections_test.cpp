// The inspector's sections kept per revision: what the window draws is what
// the per-draw rule draws, a new revision, another language or name order
// reads them again, and the pictures of the sources are still looked at on
// disk on every frame.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "detail_fixture.hpp"
#include "gui/detail_view/media.hpp"
#include "model/labels.hpp"

namespace corvane::ui::detail_testing {
namespace {

// Gives one person a value in several sections at once (maiden name, event, relation, note, cited
// source), so that a change of revision, language or name order shows in the drawn text.
// kept_texts draws under a revision the test picks and per_draw_texts draws through the fixture's
// panel. The tests ask that both give the same list.
struct KeptSections : DetailFixture {
  Revision revision = 5;
  void SetUp() override {
    DetailFixture::SetUp();
    Person& anna = add("@I1@", "Anna", "Kos");
    anna.name.maiden = "Nowak";
    add("@I2@", "Jan", "Wrona");
    Event baptism;
    baptism.kind = EventKind::Baptism;
    baptism.date = "1850-03-02";
    baptism.participants = {"@I2@"};
    anna.events = {baptism};
    anna.relations = {Relation{"godparent", "@I2@", std::nullopt}};
    anna.notes = "A first note.";
    Source s;
    s.id = "S1";
    s.title = "Parish book";
    s.media = {"scan.jpg"};
    tree.sources["@S1@"] = s;
    SourceCitation cite;
    cite.target = SourceId{"S1"};
    anna.sources = {cite};
    index();
  }
  // Puts name order 0 back even when a test ends before its own reset, so the next test does not
  // start in the other order.
  void TearDown() override { set_name_order(0); }
  // Each call makes a new Simulator, so whatever a second call with the same revision reuses was
  // kept outside the simulator.
  std::vector<std::string> kept_texts(Revision r) {
    tk::testing::Simulator sim(
        [&] {
          return tk::element(tk::column(person_detail_items(tree, tree.persons.at("@I1@"), "@I1@", root, dashboard, true,
                                                            r, 1))
                                 .spacing(6)
                                 .width(tk::fill()));
        },
        {520, 6000});
    return texts(sim);
  }
  std::vector<std::string> per_draw_texts() { return texts(*panel("@I1@")); }
};

// The order of the checks matters: each starts from what the one before left behind, and only one
// thing changes between two of them.
TEST_F(KeptSections, TheKeptSectionsFollowTheRevisionTheLanguageTheNameOrderAndTheDisk) {
  EXPECT_EQ(kept_texts(revision), per_draw_texts());
  EXPECT_EQ(kept_texts(revision), per_draw_texts()) << "drawn again from what was kept";

  // The person is edited in place, so the kept sections learn of it only through the number passed
  // next, 6 instead of 5. From here on the revision stays 6, which leaves the name order, the
  // language and the disk as the only things that differ in the later checks.
  tree.persons.at("@I1@").notes = "A second note.";
  tree.persons.at("@I1@").events.at(0).date = "1851-04-03";
  EXPECT_EQ(kept_texts(revision + 1), per_draw_texts()) << "a new revision reads the changed person";
  EXPECT_TRUE(has(*panel("@I1@"), "A second note."));

  set_name_order(1);
  EXPECT_EQ(kept_texts(revision + 1), per_draw_texts()) << "the other name order";
  set_name_order(0);
  // Looked up before the override, because inside the block the same key gives the Polish heading.
  const std::string events_in_english = lookup_text("section.events");
  {
    // The override lasts to the end of the block, so the comparison after it checks the way back
    // to the first language.
    ThreadLocaleOverride polish(build_locale_table("pl"));
    const std::vector<std::string> kept = kept_texts(revision + 1);
    EXPECT_EQ(kept, per_draw_texts()) << "Polish";
    // Equality alone would also hold if both sides stayed in English; this shows that the heading
    // really changed.
    EXPECT_FALSE(testing::has(kept, events_in_english));
  }
  EXPECT_EQ(kept_texts(revision + 1), per_draw_texts());

  // The scan appears on disk: drawn at once, with no new revision.
  const auto shows_scan = [&] {
    // Drawn under revision 6 on both calls, so the picture file is the only difference between the
    // false and the true answer.
    tk::testing::Simulator sim(
        [&] {
          return tk::element(
              tk::column(person_detail_items(tree, tree.persons.at("@I1@"), "@I1@", root, dashboard, true, revision + 1, 1)));
        },
        {520, 6000});
    return sim.find_id(media_tile_id("scan.jpg")).has_value();
  };
  EXPECT_FALSE(shows_scan());
  picture("scan.jpg");
  EXPECT_TRUE(shows_scan());
}


// One interface kept across frames, as the window keeps it: after each
// change it draws what a build with nothing kept draws, text for text and
// pixel for pixel.
TEST_F(KeptSections, OneInterfaceAcrossChangesDrawsWhatAFreshBuildDraws) {
  index();
  // The view reads this by reference: a step that raises it changes what the next rebuild draws
  // without making a new simulator.
  Revision shown = revision;
  tk::Size window{520, 3000};
  tk::testing::Simulator live(
      [&] {
        return tk::element(tk::column(person_detail_items(tree, tree.persons.at("@I1@"), "@I1@", root, dashboard, true,
                                                          shown, 1))
                               .spacing(6)
                               .width(tk::fill()));
      },
      window);
  struct Step {
    const char* name;
    std::function<void()> act;
  };
  // The steps add up: the dark theme, for instance, is drawn at the narrow width with the long
  // note still in place.
  const Step steps[] = {
      {"as shown", [] {}},
      {"drawn again", [] {}},
      {"a longer note and a new event, under a new revision", [&] {
         Person& anna = tree.persons.at("@I1@");
         anna.notes = std::string(3000, 'x') + " the end";
         Event census;
         census.kind = EventKind::Census;
         census.date = "1860";
         anna.events.push_back(census);
         index();
         ++shown;
       }},
      {"narrower", [&] {
         // The variable is changed along with the live window because the fresh panel is built
         // from it; otherwise the two would be laid out at different widths.
         window = {380, 3000};
         live.resize(window);
       }},
      {"dark", [&] { live.set_theme(tk::Theme::dark()); }},
      {"a tag added, under a new revision", [&] {
         tree.persons.at("@I1@").tags_mut().push_back("miller");
         ++shown;
       }},
  };
  for (const Step& step : steps) {
    step.act();
    // The steps change data behind the view's references, so the live interface has to be built
    // again before it is read.
    live.rebuild();
    auto fresh = panel("@I1@", window);
    // The fresh panel takes over the live theme, or the pixels would differ from the dark step on.
    fresh->set_theme(live.theme());
    ASSERT_EQ(texts(live), texts(*fresh)) << step.name;
    std::vector<std::string> placed_live, placed_fresh;
    // A text is paired with its top edge, so the same words drawn at another height count as a
    // difference.
    for (const auto& f : live.all_texts()) placed_live.push_back(f.text + "@" + std::to_string(f.bounds.y));
    for (const auto& f : fresh->all_texts()) placed_fresh.push_back(f.text + "@" + std::to_string(f.bounds.y));
    EXPECT_EQ(placed_live, placed_fresh) << step.name;
    // Compared inside EXPECT_TRUE so that a failure prints the step's name and not two whole pixel
    // buffers.
    EXPECT_TRUE(live.snapshot().rgba == fresh->snapshot().rgba) << step.name << ": the pixels differ";
  }
}

}  // namespace
}  // namespace corvane::ui::detail_testing
