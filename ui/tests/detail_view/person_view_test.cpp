// The person detail view and the item list's frame: the not-found card,
// the bare person in both modes, the detail rows, and the links.
#include "gui/detail_view/person_view.hpp"

#include <gtest/gtest.h>

#include "detail_fixture.hpp"
#include "gui/detail_view/facts.hpp"
#include "gui/detail_view/items.hpp"
#include "gui/detail_view/media.hpp"

namespace corvane::ui {
namespace {

using PersonView = detail_testing::DetailFixture;

// The fixture lives through both rounds and the added person stays, so the empty vault has to come
// first.
TEST_F(PersonView, MissingPersonGivesTheNotFoundCard) {
  for (bool empty_vault : {true, false}) {
    SCOPED_TRACE(empty_vault);
    if (!empty_vault) add("@I1@", "Anna");
    auto sim = plain("@I7@");
    EXPECT_EQ(texts(*sim), (std::vector<std::string>{"Person not found", "\xE2\x86\x90 Back"}));
    EXPECT_EQ(press(*sim, "\xE2\x86\x90 Back"), std::vector<Message>{m::InspectorBack{}});
  }
}

// A person with nothing but an id still gets a sex row and the delete button. Plain mode starts
// with the person's title and panel mode with "Details".
TEST_F(PersonView, BarePersonInBothModes) {
  add("@I1@");
  {
    auto sim = plain("@I1@");
    EXPECT_EQ(texts(*sim), (std::vector<std::string>{person_title(tree.persons.at("@I1@")), "Sex:", "Unknown", "Delete person"}));
    EXPECT_EQ(press(*sim, "Delete person"), std::vector<Message>{m::DeletePerson{"@I1@"}});
  }
  {
    auto sim = panel("@I1@");
    EXPECT_EQ(texts(*sim), (std::vector<std::string>{"Details", "Sex:", "Unknown", "Delete person"}));
  }
}

// A person whose only file is the portrait still gets the strip: 150 wide, and a press sends the
// full path, not the bare entry.
TEST_F(PersonView, PortraitOnlyGivesTheLargeTileOverAnEmptyRow) {
  picture("me.png");
  add("@I1@", "Anna").media = {"me.png"};
  auto sim = plain("@I1@");
  ASSERT_TRUE(sim->find_id(media_tile_id("me.png")));
  EXPECT_EQ(sim->find_id(media_tile_id("me.png"))->bounds.width, 150);
  EXPECT_EQ(press_id(*sim, media_tile_id("me.png")), std::vector<Message>{m::PreviewImage{root / "me.png"}});
}

// Each case fills a blank Person and compares the complete list of rows, so an extra row or
// another order fails as well. No tree or disk is involved.
TEST_F(PersonView, DetailRows) {
  using Rows = std::vector<DetailRow>;
  struct Case {
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture anything; each case
    // must set up its person on its own.
    void (*set)(Person&);
    bool panel;
    Rows expected;
  };
  // The sex row appears even when nothing was set, so a case that adds no row expects exactly this
  // list.
  const Rows sex{{"Sex", "Unknown"}};
  const std::vector<Case> cases = {
      {"maiden name with a blank surname",
       [](Person& p) {
         // The birth surname is shown only beside a surname that is not blank; a single space
         // counts as blank, so this row is left out.
         p.name.maiden = "Kowalska";
         p.name.surname = " ";
       },
       false, sex},
      {"maiden name with a surname",
       [](Person& p) {
         p.name.maiden = "Kowalska";
         p.name.surname = "Nowak";
       },
       false, {{"Birth surname", "Kowalska"}, {"Sex", "Unknown"}}},
      {"nickname of spaces", [](Person& p) { p.name.nickname = "   "; }, false, sex},
      {"nickname with spaces around it", [](Person& p) { p.name.nickname = " Ania "; }, false,
       {{"Nickname", " Ania "}, {"Sex", "Unknown"}}},
      {"death without date or place, with a cause",
       [](Person& p) {
         // The event being there is what makes the row: without date or place it reads "yes (date
         // unknown)", and the cause is joined on after a dot.
         p.death = Event{};
         p.death->texts_mut().cause = "fever";
       },
       false, {{"Died", "yes (date unknown) \xC2\xB7 cause: fever"}, {"Sex", "Unknown"}}},
      {"no born or died rows in panel mode",
       [](Person& p) {
         // Birth and death are both set here, so their missing rows come from the panel flag and
         // not from missing data.
         p.birth = Event{};
         p.birth->date = "1900";
         p.death = Event{};
         p.sex = Sex::Female;
       },
       true, {{"Sex", "Female"}}},
      {"born in plain mode",
       [](Person& p) {
         p.birth = Event{};
         p.birth->date = "1900";
         p.sex = Sex::Male;
       },
       false, {{"Born", "1900"}, {"Sex", "Male"}}},
  };
  for (const Case& c : cases) {
    Person p;
    c.set(p);
    EXPECT_EQ(person_detail_rows(p, c.panel), c.expected) << c.name;
  }
}

// The note is set but empty, and its card is drawn in both modes. What differs is the count of
// events, which only panel mode shows.
TEST_F(PersonView, NotesCardAndCountsOnlyInPanelMode) {
  Person& p = add("@I1@", "Anna");
  p.notes = "";
  // The three events have no date or place, so none of them brings a 3 of its own into the drawn
  // texts.
  p.events.resize(3);
  for (Event& e : p.events) e.kind = EventKind::Census;
  {
    auto sim = panel("@I1@");
    EXPECT_TRUE(has(*sim, "Notes")) << "an empty note still gives the card";
    EXPECT_TRUE(has(*sim, "3"));
  }
  {
    auto sim = plain("@I1@");
    EXPECT_TRUE(has(*sim, "Notes"));
    EXPECT_FALSE(has(*sim, "3"));
  }
}

// Jan is drawn as Anna's parent through the family record. The button shows his name while the
// message carries his id.
TEST_F(PersonView, ALinkSendsGoToDetail) {
  add("@I1@", "Anna", "Nowak");
  add("@I2@", "Jan", "Nowak");
  family("@F1@", "@I2@", std::nullopt, {"@I1@"});
  auto sim = plain("@I1@");
  EXPECT_EQ(press(*sim, "Jan Nowak"), std::vector<Message>{m::GoToDetail{"@I2@"}});
}

}  // namespace
}  // namespace corvane::ui
