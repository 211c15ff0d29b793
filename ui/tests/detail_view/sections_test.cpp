// The inspector's sections: events and shared events, attributes and
// sources, the family, related people, tags, properties and notes.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include <fmt/format.h>

#include "detail_fixture.hpp"
#include "gui/detail_view/attributes_sources.hpp"
#include "gui/detail_view/events.hpp"
#include "gui/detail_view/media.hpp"
#include "gui/detail_view/related.hpp"
#include "gui/detail_view/relatives.hpp"
#include "i18n/relation_kinds.hpp"
#include "i18n/text_args.hpp"

namespace corvane::ui {
namespace {

using Sections = detail_testing::DetailFixture;

// Makes an event with only the parts a test needs. An absent date stays unset, which is not the
// same as a blank one, and the place is given by name alone.
Event dated_event(EventKind kind, std::optional<std::string> date, std::optional<std::string> place = {}) {
  Event e;
  e.kind = kind;
  e.date = std::move(date);
  if (place) e.place = PlaceRef{std::nullopt, *place};
  return e;
}

// The second part holds the date as written only when it says more than the year: "ABT 1850" gives
// 1850 and the full text, while " 1850 " is trimmed and gives just 1850. A blank or unset date
// gives an empty year.
TEST_F(Sections, EventYearsAndDescriptions) {
  struct Case {
    std::optional<std::string> date;
    EventYearParts expected;
  };
  const std::vector<Case> cases = {
      {"1850", {"1850", std::nullopt}},
      {" 1850 ", {"1850", std::nullopt}},
      {"ABT 1850", {"1850", "ABT 1850"}},
      {"   ", {"", std::nullopt}},
      {std::nullopt, {"", std::nullopt}},
  };
  for (const Case& c : cases) EXPECT_EQ(event_year_parts(dated_event(EventKind::Census, c.date)), c.expected);

  Person& p = add("@I1@", "Anna");
  // The later year is stored first and an undated event stands between the two, so sorting by date
  // would be noticed.
  p.events = {dated_event(EventKind::Census, "1900"), dated_event(EventKind::Baptism, std::nullopt, "Lublin"),
              dated_event(EventKind::Census, "1850")};
  auto sim = panel("@I1@");
  const auto all = texts(*sim);
  auto at = [&](const std::string& t) { return std::find(all.begin(), all.end(), t) - all.begin(); };
  EXPECT_TRUE(has(*sim, "Baptism \xE2\x80\x94 Lublin")) << "a place without a date";
  EXPECT_LT(at("1900"), at("1850")) << "stored order";
}

// A shared event is one that another person or a family owns and that names this person as a
// participant. The cases cover an owner with a name, one without, and a family whose partners are
// both missing from the tree.
TEST_F(Sections, SharedEvents) {
  add("@I1@", "Anna", "Nowak");
  Person& owner = add("@I2@", "Jan", "Kowal");
  Event marriage = dated_event(EventKind::Marriage, "1901");
  // Naming the same participant twice must still give a single row.
  marriage.participants = {"@I1@", "@I1@"};
  Event baptism = dated_event(EventKind::Baptism, "1920");
  // The owner is listed among the participants of his own event, and even so it must not come back
  // to him as a shared one.
  baptism.participants = {"@I1@", "@I2@"};
  owner.events = {marriage, baptism};
  Person& unnamed = add("@I3@");
  Event burial = dated_event(EventKind::Burial, std::nullopt);
  burial.participants = {"@I1@"};
  unnamed.events = {burial};
  // Neither partner is in the tree, so the row falls to the first partner's id with an empty name.
  Family& f = family("@F1@", "@X1@", "@X2@", {});
  Event census = dated_event(EventKind::Census, "1910");
  census.participants = {"@I1@", "@X1@"};
  f.events = {census};
  // Comes after the last event is stored, because the entries below are read from
  // dashboard.shared_events.
  index();
  const std::vector<SharedEventEntry> entries = shared_event_entries(tree, *dashboard.shared_events, "@I1@");
  // Sorted by the text of the row and not by date or owner: Baptism, Burial, Census, Marriage,
  // though the marriage was stored first. An undated event keeps its colon and blank, "Burial: ".
  const std::vector<SharedEventEntry> expected = {
      {"Baptism: 1920", "@I2@", "Jan Kowal"},
      {"Burial: ", "@I3@", ""},
      {"Census: 1910", "@X1@", ""},
      {"Marriage: 1901", "@I2@", "Jan Kowal"},
  };
  EXPECT_EQ(entries, expected) << "by bytes; a participant twice is one row; both partners missing";
  EXPECT_TRUE(shared_event_entries(tree, *dashboard.shared_events, "@I2@").empty()) << "own events are not shared";

  auto sim = panel("@I1@");
  EXPECT_EQ(press(*sim, "\xE2\x80\x94 Jan Kowal"), std::vector<Message>{m::GoToDetail{"@I2@"}});
  const auto shown = texts(*sim);
  // The two are the owner without a name and the missing family partner.
  EXPECT_EQ(std::count(shown.begin(), shown.end(), std::string("\xE2\x80\x94 ")), 2) << "empty owner labels";
  // The participant list of the owner's own event names each entry.
  auto owner_sim = panel("@I2@");
  EXPECT_EQ(press(*owner_sim, "Anna Nowak"), std::vector<Message>{m::GoToDetail{"@I1@"}});
}

// Without a name the id is shown instead. It is a link as long as the person is in the tree, and
// only text, which sends nothing, when it is not.
TEST_F(Sections, ParticipantsWithoutANameShowTheirId) {
  Person& p = add("@I1@", "Anna");
  add("@I2@");
  Event e = dated_event(EventKind::Census, "1900");
  e.participants = {"@I2@", "@I9@"};
  p.events = {e};
  auto sim = panel("@I1@");
  EXPECT_EQ(press(*sim, "@I2@"), std::vector<Message>{m::GoToDetail{"@I2@"}});
  EXPECT_TRUE(press(*sim, "@I9@").empty()) << "not in the vault: plain text";
}

// Follows one source cited by the person and again by the birth, and a free-text citation on an
// attribute, from the list of entries to the buttons and the picture.
TEST_F(Sections, AttributesAndSources) {
  Attribute a;
  a.value = "smith";
  Attribute b;
  b.date = "1900";
  Attribute c;
  c.value = "x";
  c.date = "1900";
  c.place = PlaceRef{std::nullopt, "Lublin"};
  // A value stands before the dot, and date and place follow it joined by a comma. With the value
  // missing the date stands alone, with no dot before it.
  EXPECT_EQ(attribute_shown_text(a), "smith");
  EXPECT_EQ(attribute_shown_text(b), "1900");
  EXPECT_EQ(attribute_shown_text(c), "x \xC2\xB7 1900, Lublin");

  Source s;
  // The source's own id has no @ signs while its key in the tree has them. A citation targets
  // "S1", and the entries and messages carry "@S1@".
  s.id = "S1";
  s.title = "Parish book";
  s.media = {"scan.jpg"};
  picture("scan.jpg");
  tree.sources["@S1@"] = s;
  Person& p = add("@I1@", "Anna");
  SourceCitation cite;
  cite.target = SourceId{"S1"};
  p.sources = {cite};
  p.birth = Event{};
  p.birth->sources = {cite};
  SourceCitation free;
  // A citation's target is either a source id or plain text; with text there is no source to name,
  // so its entry has an empty id.
  free.target = std::string("a letter");
  Attribute occupation;
  occupation.kind = AttributeKind::Other;
  // The blanks around the type are trimmed wherever it is used as a label: "Trade: a letter" for
  // the citation and "Trade:" for the attribute.
  occupation.attribute_type = "  Trade ";
  occupation.sources = {free};
  p.attributes = {occupation};
  // The person's own citations come first without a prefix, then those of the birth, then those of
  // the attributes, each led by where it was cited.
  EXPECT_EQ(citation_entries(tree, p),
            (std::vector<CitationEntry>{{"Parish book", "@S1@"}, {"Born: Parish book", "@S1@"}, {"Trade: a letter", ""}}));
  auto sim = panel("@I1@");
  EXPECT_EQ(sim->find_id(media_tile_id("scan.jpg")).has_value(), true);
  EXPECT_EQ(press(*sim, "Born: Parish book"), std::vector<Message>{m::ViewSource{"@S1@"}});
  EXPECT_EQ(press(*sim, "Trade: a letter"), std::vector<Message>{m::ViewSource{""}});
  EXPECT_TRUE(has(*sim, "Trade:"));
  // Pictures once, under the first button of the source.
  const PersonLinkMaker link = go_to_detail_link;
  // find_id only tells whether a tile exists, so the tiles are counted by walking the element
  // tree. The source has two buttons here, and its picture must be drawn for one of them only.
  std::size_t tiles = 0;
  std::function<void(tk::Element&)> walk = [&](tk::Element& e) {
    if (const std::string* id = e->id(); id && *id == media_tile_id("scan.jpg")) ++tiles;
    for (tk::Element* child : e->children()) walk(*child);
  };
  tk::Element section = *sources_section(tree, tree.persons.at("@I1@"), root, true);
  walk(section);
  EXPECT_EQ(tiles, 1u);
}

// One person in two families, one by birth and one by adoption. The same pair of parents recorded
// a second time gives full siblings, and a union that shares a single parent gives half-siblings.
TEST_F(Sections, Family) {
  add("@I1@", "Anna");
  add("@P1@", "Jan");
  add("@P2@", "Ewa");
  add("@A1@", "Adam");
  add("@S1@", "Zofia").birth = dated_event(EventKind::Birth, "1902");
  add("@S2@", "Olek").birth = dated_event(EventKind::Birth, "1899");
  add("@S3@", "Piotr");
  add("@H1@", "Half");
  add("@Q1@", "Other");
  add("@R1@", "Second record");
  family("@F1@", "@P1@", "@P2@", {"@I1@", "@S1@", "@S3@", "@S2@"});
  family("@F2@", "@P1@", "@Q1@", {"@H1@"});
  // The same two parents in the other order: the child still counts as a full sibling, so the
  // comparison of parents ignores their order.
  family("@F3@", "@P2@", "@P1@", {"@R1@"});
  Family& adoptive = family("@F4@", "@A1@", std::nullopt, {"@I1@"});
  // Puts this parent into a "Parents:" group of its own, with the kind written after the name.
  adoptive.set_child_kind("@I1@", ChildKind::Adopted);
  const PersonLinkMaker link = go_to_detail_link;
  auto sim = std::make_unique<tk::testing::Simulator>(
      [&] {
        return tk::element(tk::column(person_relations_section(tree, tree.persons.at("@I1@"), link, root)));
      },
      tk::Size{900, 2000});
  // Siblings come out as Olek (1899), Zofia (1902), then the two without a birth year, @R1@ before
  // @S3@, although the first family lists them in another order.
  EXPECT_EQ(texts(*sim), (std::vector<std::string>{"Parents:", "Jan", "\xC2\xB7", "Ewa", "Parents:", "Adam",
                                                    "\xC2\xB7 Adoptive", "Siblings:", "Olek", "\xC2\xB7", "Zofia",
                                                    "\xC2\xB7", "Second record", "\xC2\xB7", "Piotr",
                                                    "Half-siblings:", "Half"}));

  // A union whose only partner is the person, a marriage without date.
  Family& single = family("@F9@", "@I1@", std::nullopt, {"@S3@"});
  // Only the marriage may give a note. The residence is there to show that other events of the
  // union are left out, which the count of one at the end checks.
  single.events = {dated_event(EventKind::Marriage, std::nullopt), dated_event(EventKind::Residence, std::nullopt)};
  single.set_child_kind("@S3@", ChildKind::Foster);
  sim->rebuild();
  const auto all = texts(*sim);
  EXPECT_TRUE(ui::testing::has(all, "(unknown)"));
  EXPECT_TRUE(ui::testing::has(all, "\xC2\xB7 married"));
  EXPECT_TRUE(ui::testing::has(all, "(Foster)"));
  EXPECT_EQ(std::count(all.begin(), all.end(), std::string("\xC2\xB7 married")), 1);
}

// A stepfather beside the birth mother: each parent under the kind of its
// own link, and the mother's children of another union are half-siblings.
TEST_F(Sections, ParentsWhoseLinksDifferShowEachWithItsOwnKind) {
  add("@I1@", "Tom");
  add("@P1@", "John");
  add("@P2@", "Mary");
  add("@P3@", "Earlier");
  add("@H1@", "Half");
  Family& step = family("@F1@", "@P1@", "@P2@", {"@I1@"});
  // Step is set for the child without naming a parent, then Birth for the link to @P2@ alone,
  // which leaves @P1@ as the step-parent.
  step.set_child_kind("@I1@", ChildKind::Step);
  step.set_child_kind_to("@I1@", "@P2@", ChildKind::Birth);
  family("@F2@", "@P3@", "@P2@", {"@H1@"});
  const PersonLinkMaker link = go_to_detail_link;
  tk::testing::Simulator sim(
      [&] { return tk::element(tk::column(person_relations_section(tree, tree.persons.at("@I1@"), link, root))); },
      tk::Size{900, 2000});
  // Mary's group comes first although John is the first partner of the family. The half-sibling is
  // her child with @P3@, found through the one parent the two unions share.
  EXPECT_EQ(texts(sim), (std::vector<std::string>{"Parents:", "Mary", "Parents:", "John", "\xC2\xB7 Step",
                                                   "Half-siblings:", "Half"}));
  // Tom is John's stepson and Mary's own son.
  auto children_of = [&](const char* parent) {
    tk::testing::Simulator shown(
        [&] {
          return tk::element(tk::column(person_relations_section(tree, tree.persons.at(parent), link, root)));
        },
        tk::Size{900, 2000});
    return texts(shown);
  };
  EXPECT_TRUE(ui::testing::has(children_of("@P1@"), "(Step)"));
  EXPECT_FALSE(ui::testing::has(children_of("@P2@"), "(Step)"));
}

// In an inspector's width the names wrap: a second parent or child goes
// under the first name, never under the label column; a "·" stands only
// between two names on one line, at their height, never at a line's end;
// a note that starts a line ("· married …") starts where the names do.
TEST_F(Sections, FamilyNamesWrapBesideTheirLabel) {
  add("@I1@", "Anna", "Wrona");
  add("@P1@", "Bartholomew", "Wrona-Kowalczyk");
  add("@P2@", "Genowefa", "Wrona-Kowalczyk");
  // Births from 1900 to 1904 fix the children's order, which makes Child4 the last name.
  for (int i = 0; i < 5; ++i) add(fmt::format("@C{}@", i), fmt::format("Child{} Wrona", i)).birth = dated_event(EventKind::Birth, fmt::format("{}", 1900 + i));
  family("@F1@", "@P1@", "@P2@", {"@I1@"});
  std::vector<std::string> children;
  for (int i = 0; i < 5; ++i) children.push_back(fmt::format("@C{}@", i));
  add("@M1@", "Marek", "Wrona");
  family("@F2@", "@I1@", "@M1@", children).events = {dated_event(EventKind::Marriage, "1888-11-20", "Lipowiec")};
  const PersonLinkMaker link = go_to_detail_link;
  // Both counters run over all the widths. The checks below skip texts they do not apply to, so
  // without these totals the test could pass having looked at no dot and no wrapped note.
  int notes_on_their_own_line = 0;
  int dots = 0;
  for (const float width : {240.0f, 300.0f, 420.0f}) {
    SCOPED_TRACE(width);
    // The window is far wider than the container, so only the container's width can make the names
    // wrap.
    tk::testing::Simulator sim(
        [&] { return tk::element(tk::container(tk::column(person_relations_section(tree, tree.persons.at("@I1@"), link, root)))
                                     .width(tk::fixed(width))); },
        tk::Size{1024, 2000});
    const std::vector<tk::testing::Found> all = sim.all_texts();
    // Start far to the right so that the first text of each sort lowers them. A text ending in a
    // colon counts as a label, and everything else as part of the names column.
    float labels_x = 1e9f, names_x = 1e9f;
    for (const auto& f : all) {
      if (f.text.ends_with(":")) labels_x = std::min(labels_x, f.bounds.x);
      else names_x = std::min(names_x, f.bounds.x);
    }
    EXPECT_GE(names_x, labels_x + 90) << "a name under the label column";
    int lines = 0;
    for (std::size_t i = 0; i < all.size(); ++i) {
      if (all[i].text != "\xC2\xB7") continue;
      ++dots;
      // The text before and after the dot are read next, so a dot at either end of the list has to
      // stop the test here.
      ASSERT_GT(i, 0u);
      ASSERT_LT(i + 1, all.size()) << "a dot ends the list";
      const tk::testing::Found& name = all[i - 1];
      const tk::testing::Found& next = all[i + 1];
      // A dot shares its line with both neighbours when the centres are within 2 pixels in height.
      // Across, it must lie between the end of one name and the start of the next, with half a
      // pixel for rounding.
      EXPECT_NEAR(all[i].bounds.center().y, name.bounds.center().y, 2.0f) << "the dot after " << name.text;
      EXPECT_NEAR(all[i].bounds.center().y, next.bounds.center().y, 2.0f)
          << "the dot after " << name.text << " ends its line; " << next.text << " starts the next";
      EXPECT_GE(all[i].bounds.x, name.bounds.right() - 0.5f) << "the dot after " << name.text;
      EXPECT_LE(all[i].bounds.right(), next.bounds.x + 0.5f) << "the dot before " << next.text;
    }
    for (std::size_t i = 1; i < all.size(); ++i) {
      if (!all[i].text.starts_with("\xC2\xB7 married")) continue;
      // A note level with the text before it did not wrap, so it has no line start to check.
      if (std::abs(all[i].bounds.center().y - all[i - 1].bounds.center().y) < 2.0f) continue;
      ++notes_on_their_own_line;
      EXPECT_NEAR(all[i].bounds.x, names_x, 0.5f) << all[i].text << " starts a line left or right of the names";
    }
    // The last child has to be drawn exactly once, so wrapping neither loses nor repeats a name.
    for (const auto& f : all) lines += f.text == "Child4 Wrona";
    EXPECT_EQ(lines, 1);
    // Nothing may reach past the container, which would be the sign of a name that was not
    // wrapped.
    for (const auto& f : all) EXPECT_LE(f.bounds.right(), width + 0.5f) << f.text;
  }
  EXPECT_GT(dots, 0) << "where two names share a line, a dot stands between them";
  EXPECT_GT(notes_on_their_own_line, 0) << "in a narrow width the marriage goes to a line of its own";
}

// Earliest birth first, and equal years by id: @B@ comes before @D@, both 1902, though the input
// has them the other way round. Those without a year go last, and @Z@, which is not in the tree,
// is kept and not dropped.
TEST_F(Sections, RelativeOrder) {
  add("@B@").birth = dated_event(EventKind::Birth, "1902");
  add("@A@").birth = dated_event(EventKind::Birth, "1899");
  add("@C@");
  add("@D@").birth = dated_event(EventKind::Birth, "1902");
  std::vector<std::string> ids{"@C@", "@D@", "@B@", "@A@", "@Z@"};
  relative_order(tree, ids);
  EXPECT_EQ(ids, (std::vector<std::string>{"@A@", "@B@", "@D@", "@C@", "@Z@"}));
}

// One person holds all the relations, tags and properties, and the other holds none. What @B@
// shows about a relation can therefore only come from the record of @A@.
TEST_F(Sections, RelatedTagsPropertiesNotes) {
  Person& a = add("@A@", "Anna");
  // The three notes cover unset, blank and padded. A blank note is treated as none, while " kept "
  // is shown with its blanks. The last relation points back at its own person.
  a.relations = {Relation{"godparent", "@B@", std::nullopt},
                 Relation{"witness", "@GONE@", std::string("  ")},
                 Relation{"friend", "@A@", std::string(" kept ")}};
  // Each tag gets a # in front whatever it starts with, so "#y" is shown as "##y".
  a.set_tags({"x", "#y"});
  a.custom_fields["n"] = YamlValue::null();
  a.custom_fields["t"] = YamlValue::boolean(true);
  a.custom_fields["s"] = YamlValue::sequence({YamlValue::string("a"), YamlValue::string("b")});
  a.custom_fields["m"] = YamlValue::mapping({{"x", YamlValue::integer(1)}});
  add("@B@", "Bartek");
  {
    auto sim = panel("@A@");
    const auto all = texts(*sim);
    EXPECT_TRUE(ui::testing::has(all, "@GONE@")) << "a missing target is plain text";
    EXPECT_TRUE(ui::testing::has(all, "\xC2\xB7  kept ")) << "blanks kept";
    // A dot and three blanks is what the note of two blanks would give if it were drawn.
    EXPECT_FALSE(ui::testing::has(all, "\xC2\xB7   "));
    EXPECT_TRUE(ui::testing::has(all, "#x  ##y"));
    EXPECT_EQ(press(*sim, "Bartek"), std::vector<Message>{m::GoToDetail{"@B@"}});
    // Built from the same lookups as the section, so the check looks for the exact label an
    // incoming friend relation would have.
    const std::string self =
        lookup_text_with_args("relation.reverse", {{"kind", relation_kind_label("friend")}}) + ":";
    EXPECT_FALSE(ui::testing::has(all, self)) << "a relation to oneself is not incoming";
  }
  {
    auto sim = panel("@B@");
    const std::string label =
        lookup_text_with_args("relation.reverse", {{"kind", relation_kind_label("godparent")}}) + ":";
    EXPECT_TRUE(has(*sim, label)) << ::testing::PrintToString(texts(*sim));
    EXPECT_EQ(press(*sim, "Anna"), std::vector<Message>{m::GoToDetail{"@A@"}});
  }
  EXPECT_EQ(custom_value_line(YamlValue::null()), "");
  EXPECT_EQ(custom_value_line(YamlValue::boolean(true)), "true");
  // A nested value is brought onto a single line: the items of a list follow each other with a
  // blank between them.
  EXPECT_EQ(custom_value_line(a.custom_fields["s"]), "- a - b");
  EXPECT_EQ(custom_value_line(a.custom_fields["m"]), "x: 1");
  // @B@ stores no relation itself, so with an empty third argument nothing is left to list and
  // there is no section at all.
  EXPECT_FALSE(related_people_section(tree, tree.persons.at("@B@"), {}, go_to_detail_link, true));
}

}  // namespace
}  // namespace corvane::ui
