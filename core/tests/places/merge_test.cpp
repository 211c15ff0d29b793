/*
 * Checks the merging of several place notes into one. choose_kept_place_note picks the note that
 * survives, plan_place_merge builds its merged content and lists the references to re-point, and
 * snapshot_place_merge records the notes and old ids needed to undo the plan. The undo record is
 * built from the plan together with the same tree and notes. The last test covers the rows that
 * show the notes side by side for comparison.
 */
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "i18n/locale.hpp"
#include "places/merge.hpp"
#include "places/place_note_edits.hpp"
#include "test_support.hpp"

namespace corvane::places_merge_test {
namespace {

PlaceNote place(std::string id, std::string name) {
  PlaceNote n;
  n.id = std::move(id);
  n.name = std::move(name);
  return n;
}

PlaceNote placed(std::string id, std::string name, double lat, double lon, CoordSource source) {
  PlaceNote n = place(std::move(id), std::move(name));
  n.lat = lat;
  n.lon = lon;
  n.source = source;
  return n;
}

// Takes and returns the note by value, so calls can be nested to set several keys. Setting the
// same key again replaces its value.
PlaceNote with_key(PlaceNote n, std::string key, YamlValue value) {
  n.custom_fields.insert_or_assign(std::move(key), std::move(value));
  return n;
}

TEST(ChooseKeptPlaceNote, PrefersManualCoordinatesThenHierarchyThenLowNumber) {
  PlaceNote with_hierarchy = place("L3", "Wola");
  with_hierarchy.county = "Kreis A";
  PlaceNote blank_hierarchy = place("L1", "Wola");
  blank_hierarchy.country = "  ";
  PlaceNote lat_only = place("L2", "Wola");
  lat_only.lat = 50;
  // The criteria apply in turn. L9 wins the first case on manual coordinates, although L3 has a
  // hierarchy and a lower number. Numbers compare as numbers, so L2 comes before L10, and an id
  // that is not a place id, such as "Wola", loses to L7 in either position.
  const std::pair<std::vector<PlaceNote>, std::optional<std::string>> cases[] = {
      {{place("L5", "Wola"), with_hierarchy, placed("L9", "Wola", 50, 20, CoordSource::Manual)}, "L9"},
      {{place("L10", "Wola"), place("L2", "Wola")}, "L2"},
      {{place("Wola", "Wola"), place("L7", "Wola")}, "L7"},
      {{place("L7", "Wola"), place("Wola", "Wola")}, "L7"},
      {{}, std::nullopt},
      {{placed("L8", "Wola", 50, 20, CoordSource::GeoNames), placed("L4", "Wola", 50, 20, CoordSource::GeoNames)},
       "L4"},
      // one coordinate is no coordinate; a blank level is no hierarchy
      {{lat_only, blank_hierarchy, with_hierarchy}, "L3"},
      // equal in every way: the earlier stays
      {{place("Wola", "Wola"), place("Wólka", "Wola")}, "Wola"},
  };
  for (const auto& [notes, kept] : cases) EXPECT_EQ(choose_kept_place_note(notes), kept) << (kept ? *kept : "-");
}

// --- Planning: one note built from several.

struct MergeCase {
  std::string_view what;
  std::vector<PlaceNote> notes;  // the kept note first
  // May repeat an id, name the kept note or name no note at all; the cases below cover each of
  // these.
  std::vector<std::string> merge_ids;
  PlaceNote expected;
  // What the plan must report: place ids of notes that were really merged, without repeats and
  // without the kept id.
  std::vector<std::string> absorbed_ids;
};

std::vector<MergeCase> merge_cases() {
  std::vector<MergeCase> cases;
  {
    // With nothing to absorb, the kept note is still tidied: on_map set to true is dropped and the
    // value of within is trimmed.
    PlaceNote kept = with_key(with_key(placed("L1", "Kraków", 50, 20, CoordSource::Manual), "on_map",
                                       YamlValue::boolean(true)),
                              "within", YamlValue::string("  Małopolska "));
    PlaceNote expected = with_key(placed("L1", "Kraków", 50, 20, CoordSource::Manual), "within",
                                  YamlValue::string("Małopolska"));
    cases.push_back({"only the kept id", {kept}, {"L1"}, expected, {}});
  }
  {
    // Coordinates move as a unit. When the manual pair wins, its source and display name come
    // along, and the within key of the kept note goes, as it belonged to the old position.
    PlaceNote kept = with_key(placed("L1", "Kraków", 49, 19, CoordSource::Guessed), "within",
                              YamlValue::string("Galicja"));
    kept.display_name = "old";
    PlaceNote absorbed = placed("L2", "Kraków", 50.06, 19.94, CoordSource::Manual);
    absorbed.display_name = "Kraków, PL";
    PlaceNote expected = placed("L1", "Kraków", 50.06, 19.94, CoordSource::Manual);
    expected.display_name = "Kraków, PL";
    cases.push_back({"manual beats guessed", {kept, absorbed}, {"L2"}, expected, {"L2"}});
  }
  {
    // A kept note that is off the map stays so when no other note brings coordinates.
    PlaceNote kept = with_key(placed("L1", "Zalesie", 50, 20, CoordSource::Manual), "on_map", YamlValue::boolean(false));
    cases.push_back({"off the map, no other coordinates", {kept, place("L2", "Zalesie")}, {"L2"}, kept, {"L2"}});
  }
  {
    // GeoNames and Online rank the same, so the first note keeps its position, and the display
    // name of the second is not taken over.
    PlaceNote kept = placed("L1", "Bochnia", 1, 1, CoordSource::GeoNames);
    PlaceNote absorbed = placed("L2", "Bochnia", 2, 2, CoordSource::Online);
    absorbed.display_name = "Bochnia, PL";
    cases.push_back({"equal strength: the earlier", {kept, absorbed}, {"L2"}, kept, {"L2"}});
  }
  {
    // placed within another place (2) yields to data coordinates (3), and
    // an off-map note takes no part
    PlaceNote kept = with_key(placed("L1", "Bochnia", 1, 1, CoordSource::Manual), "within", YamlValue::string("X"));
    // The tag must not hide the value: a tagged false still means off the map, so the manual
    // coordinates of L2 are passed over.
    YamlValue tagged_false = YamlValue::boolean(false);
    tagged_false.tag = "!flag";
    PlaceNote off = with_key(placed("L2", "Bochnia", 2, 2, CoordSource::Manual), "on_map", tagged_false);
    // A blank within does not count as being placed within something, so L3 keeps the full
    // strength of its data coordinates. The blank key does not reach the result either.
    PlaceNote online = with_key(placed("L3", "Bochnia", 3, 3, CoordSource::Online), "within", YamlValue::string(" "));
    PlaceNote expected = placed("L1", "Bochnia", 3, 3, CoordSource::Online);
    cases.push_back({"within is weak", {kept, off, online}, {"L2", "L3"}, expected, {"L2", "L3"}});
  }
  {
    // Names compare without case or outer spaces. The absorbed name equals the kept one and adds
    // no alias, "krakau" repeats Krakau, the blank alias is dropped, and " Cracow " is added
    // trimmed.
    PlaceNote kept = place("L1", "Kraków");
    kept.aliases = {"Krakau"};
    PlaceNote absorbed = place("L2", "  KRAKÓW ");
    absorbed.aliases = {"Cracovia", "krakau", "   ", " Cracow "};
    PlaceNote expected = kept;
    expected.aliases = {"Krakau", "Cracovia", "Cracow"};
    cases.push_back({"aliases", {kept, absorbed}, {"L2"}, expected, {"L2"}});
  }
  {
    // Entries are the same when the name matches regardless of case and both years match. 1846 to
    // 1918 and 1846 with an open end are therefore two entries, and the spelling met first is the
    // one kept.
    PlaceNote kept = place("L1", "Kraków");
    kept.historical_names = {{"Krakau", 1795, 1809}};
    PlaceNote a = place("L2", "Kraków");
    a.historical_names = {{"krakau", 1795, 1809}, {"Krakau", 1846, 1918}, {"Krakau", 1846, std::nullopt}};
    PlaceNote b = place("L3", "Kraków");
    b.historical_names = {{"KRAKAU", 1846, 1918}};
    PlaceNote expected = kept;
    expected.aliases = {};
    expected.historical_names = {{"Krakau", 1795, 1809}, {"Krakau", 1846, 1918}, {"Krakau", 1846, std::nullopt}};
    cases.push_back({"historical names", {kept, a, b}, {"L2", "L3"}, expected, {"L2", "L3"}});
  }
  {
    // A hierarchy is taken whole or not at all. The kept note has a country, so it gains neither
    // county nor region from L2; mixing levels could put Kreis A in the wrong country.
    PlaceNote kept = place("L1", "Wola");
    kept.country = "Polska";
    PlaceNote absorbed = place("L2", "Wola");
    absorbed.county = "Kreis A";
    absorbed.region = "Śląsk";
    absorbed.country = "Deutschland";
    cases.push_back({"a kept hierarchy stays", {kept, absorbed}, {"L2"}, kept, {"L2"}});

    // A blank parish is no hierarchy, and L3 has none either, so the levels of L2 are used even
    // though it comes last.
    PlaceNote bare = place("L1", "Wola");
    bare.parish = " ";
    PlaceNote expected = absorbed;  // all four levels, the blank parish gone with them
    expected.id = "L1";
    cases.push_back({"the first absorbed hierarchy", {bare, place("L3", "Wola"), absorbed}, {"L3", "L2"}, expected,
                     {"L3", "L2"}});
  }
  {
    // Trailing blank lines of the kept body are cut before a section is added. A body with just a
    // heading gives no section, but its note still counts as absorbed, and the text of L12 is
    // trimmed.
    PlaceNote kept = place("L1", "Kraków");
    kept.notes = "# Kraków\n\nThe old capital.\n\n";
    PlaceNote heading_only = place("L2", "Kraków");
    heading_only.notes = "# Kraków\n";
    PlaceNote sentence = place("L12", "Kraków");
    sentence.notes = "  Seat of the bishop.  \n";
    PlaceNote expected = kept;
    expected.notes = "# Kraków\n\nThe old capital.\n\n## Merged from L12\n\nSeat of the bishop.\n";
    cases.push_back({"bodies", {kept, heading_only, sentence}, {"L2", "L12"}, expected, {"L2", "L12"}});
  }
  {
    // a merge id named twice is absorbed once: one section, one alias
    PlaceNote kept = place("L1", "Kraków");
    PlaceNote absorbed = place("L3", "Cracow");
    absorbed.notes = "Text.";
    // The kept body is empty, so the result begins with the two line breaks that go before a
    // section heading. L1 and L404 in the merge ids have no effect.
    PlaceNote expected = kept;
    expected.aliases = {"Cracow"};
    expected.notes = "\n\n## Merged from L3\n\nText.\n";
    cases.push_back({"repeated and unknown merge ids", {kept, absorbed}, {"L3", "L1", "L3", "L404"}, expected, {"L3"}});
  }
  {
    // an absorbed note without a place-note id is merged, not listed
    PlaceNote kept = place("L1", "Kraków");
    // The name still arrives as an alias, but the id is left out of absorbed_ids.
    PlaceNote named = place("Kraków (2)", "Krakau");
    PlaceNote expected = kept;
    expected.aliases = {"Krakau"};
    cases.push_back({"a note without a place id", {kept, named}, {"Kraków (2)"}, expected, {}});
  }
  return cases;
}

TEST(PlanPlaceMerge, BuildsTheKeptNote) {
  ThreadLocaleOverride en(build_locale_table("en"));
  for (const MergeCase& c : merge_cases()) {
    // The tree is empty, so there is nothing to re-point and no case may produce sites.
    PlaceMergePlan plan = plan_place_merge(FamilyTree{}, c.notes, c.notes.front().id, c.merge_ids);
    EXPECT_EQ(plan.note, c.expected) << c.what;
    EXPECT_EQ(plan.absorbed_ids, c.absorbed_ids) << c.what;
    EXPECT_TRUE(plan.sites.empty()) << c.what;
  }
}

TEST(PlanPlaceMerge, MergedFromHeadingInTheCurrentLanguage) {
  const std::pair<const char*, const char*> headings[] = {
      {"en", "Merged from L12"},        {"pl", "Scalone z L12"},        {"de", "Zusammengeführt aus L12"},
      {"fr", "Fusionné depuis L12"},    {"es", "Fusionado desde L12"},
  };
  for (const auto& [language, heading] : headings) {
    // The override lives for one pass of the loop, so each language is undone before the next is
    // set.
    ThreadLocaleOverride locale(build_locale_table(language));
    PlaceNote absorbed = place("L12", "Kraków");
    absorbed.notes = "Tekst.";
    std::vector<std::string> ids{"L12"};
    auto plan = plan_place_merge(FamilyTree{}, std::vector{place("L1", "Kraków"), absorbed}, "L1", ids);
    EXPECT_EQ(plan.note.notes, std::string("\n\n## ") + heading + "\n\nTekst.\n") << language;
  }
}

TEST(PlanPlaceMerge, UnknownKeptIdGivesTheEmptyPlan) {
  PlaceNote other = placed("L2", "Kraków", 50, 20, CoordSource::Manual);
  std::vector<std::string> ids{"L2"};
  auto plan = plan_place_merge(FamilyTree{}, std::vector{other}, "L9", ids);
  // The plan carries the requested id and nothing else: L2 is not absorbed although it exists, and
  // the undo record is empty too.
  PlaceMergePlan expected;
  expected.note.id = "L9";
  EXPECT_EQ(plan, expected);
  EXPECT_EQ(snapshot_place_merge(plan, FamilyTree{}, std::vector{other}), PlaceMergeUndo{});
}

// --- References to re-point, and the undo record.

Event at(std::optional<std::string> id, std::string text = "Kraków") {
  // Without an id the event has a place known by its text alone.
  Event e;
  e.place = PlaceRef{id ? std::optional<PlaceId>(PlaceId{*id}) : std::nullopt, std::move(text)};
  return e;
}

// Mixes references to the absorbed L2 and L3 with references to the kept L1, which need no change.
// Empty events come before some of them, so a site must hold the real position in the list and not
// a running count.
FamilyTree tree_with_refs() {
  FamilyTree tree;
  Person a;
  a.id = "I2";
  a.birth = at("L3");
  a.death = at(std::nullopt);   // a text that names the place is not a reference to it
  a.events = {at("L1"), at("L2")};
  a.attributes.emplace_back();
  a.attributes.back().place = at("L3").place;
  a.unresolved_links_mut().marriages.resize(2);
  a.unresolved_links_mut().marriages[0].events = {at("L1"), at("L2")};
  a.unresolved_links_mut().marriages[1].events = {Event{}, at("L3")};
  tree.persons.emplace(a.id, a);
  Person b;
  b.id = "I10";
  b.death = at("L2");
  tree.persons.emplace(b.id, b);
  Family f;
  f.id = "F1";
  f.events = {Event{}, at("L2")};
  tree.families.emplace(f.id, f);
  Family kept_only;
  kept_only.id = "F0";
  // This family refers to the kept note alone, so it must not show up among the sites.
  kept_only.events = {at("L1")};
  tree.families.emplace(kept_only.id, kept_only);
  return tree;
}

std::string show(const PlaceRefOwner& owner, const PlaceRefSlot& slot) {
  // Indexed by the value of the kind, so the names must stand in the order of PlaceRefSlot::Kind.
  // After the kind come index and event: "0.1" is the second event of the first unresolved
  // marriage.
  constexpr std::string_view kSlots[] = {"Birth", "Death", "EventAt", "AttributeAt", "UnresolvedUnionEventAt"};
  return fmt::format("{}:{}:{}:{}.{}", owner.kind == PlaceRefOwner::Kind::Person ? "Person" : "Family", owner.id,
                     kSlots[static_cast<int>(slot.kind)], slot.index, slot.event);
}

TEST(PlanPlaceMerge, SitesAndUndoInIdOrder) {
  ThreadLocaleOverride en(build_locale_table("en"));
  FamilyTree tree = tree_with_refs();
  PlaceNote kept = place("L1", "Kraków");
  PlaceNote duplicate_kept = place("L1", "Kraków stary");
  PlaceNote l2 = place("L2", "Krakow");
  PlaceNote l3 = place("L3", "Cracow");
  PlaceNote unrelated = place("L4", "Tarnów");
  // The list order differs from the order of the merge ids on purpose: absorbed_ids follows the
  // merge ids, the undo notes follow this list.
  std::vector<PlaceNote> notes{unrelated, l3, kept, duplicate_kept, l2};
  std::vector<std::string> ids{"L2", "L3", "L2"};

  PlaceMergePlan plan = plan_place_merge(tree, notes, "L1", ids);
  EXPECT_EQ(plan.absorbed_ids, (std::vector<std::string>{"L2", "L3"}));
  std::vector<std::string> sites;
  for (const auto& s : plan.sites) sites.push_back(show(s.owner, s.slot));
  // persons then families, each by id in byte order ("I10" before "I2")
  const std::vector<std::string> expected_sites = {
      "Person:I10:Death:0.0",
      "Person:I2:Birth:0.0",
      "Person:I2:EventAt:1.0",
      "Person:I2:AttributeAt:0.0",
      "Person:I2:UnresolvedUnionEventAt:0.1",
      "Person:I2:UnresolvedUnionEventAt:1.1",
      "Family:F1:EventAt:1.0",
  };
  EXPECT_EQ(sites, expected_sites);

  // The tree still holds the old ids at this point, and the undo record needs them; once the
  // references are re-pointed they would all read L1.
  PlaceMergeUndo undo = snapshot_place_merge(plan, tree, notes);
  // the notes as they were, in the list's order; both notes with the kept id
  EXPECT_EQ(undo.notes, (std::vector<PlaceNote>{l3, kept, duplicate_kept, l2}));
  // Stops here on a different length, since the loop indexes expected_sites and old_ids by the
  // position in refs.
  ASSERT_EQ(undo.refs.size(), plan.sites.size());
  const std::string_view old_ids[] = {"L2", "L3", "L2", "L3", "L2", "L3", "L2"};
  for (std::size_t i = 0; i < undo.refs.size(); ++i) {
    EXPECT_EQ(show(undo.refs[i].owner, undo.refs[i].slot), expected_sites[i]);
    EXPECT_EQ(undo.refs[i].old_id, old_ids[i]) << i;
  }
}

TEST(PlanPlaceMerge, NothingAbsorbedMeansNoSites) {
  FamilyTree tree = tree_with_refs();
  // References hold place ids, and "Kraków (2)" is not one. The merge absorbs no place id, so the
  // references to L2 and L3 in the tree stay out of the plan and the undo record holds the kept
  // note alone.
  std::vector<PlaceNote> notes{place("L1", "Kraków"), place("Kraków (2)", "Krakau")};
  std::vector<std::string> ids{"Kraków (2)", "L1"};
  PlaceMergePlan plan = plan_place_merge(tree, notes, "L1", ids);
  EXPECT_TRUE(plan.absorbed_ids.empty());
  EXPECT_TRUE(plan.sites.empty());
  PlaceMergeUndo undo = snapshot_place_merge(plan, tree, notes);
  EXPECT_TRUE(undo.refs.empty());
  EXPECT_EQ(undo.notes, (std::vector<PlaceNote>{notes[0]}));
}

// --- The comparison rows.

TEST(MergeOverlay, CellsAndRows) {
  ThreadLocaleOverride en(build_locale_table("en"));
  PlaceNote a = placed("L1", "Kraków", 50.06143, 19.93658, CoordSource::GeoNames);
  a.county = "Kreis A";
  a.country = "  Polska ";
  a.parish = "";
  // Former names are listed without their years, so an entry with years and one without look alike
  // in the cell.
  a.historical_names = {{"Krakau", 1795, 1809}, {"Cracovia", std::nullopt, std::nullopt}};
  PlaceNote b = place("L2", "");
  // A latitude without a longitude is not a position, so the coordinates cell shows a dash, like
  // the cell of the empty name.
  b.lat = 50;
  // Three decimals are shown: -0.0004 becomes "-0.000" with its sign kept, and 19.93658 above
  // becomes "19.937".
  PlaceNote c = placed("L3", "Wola", -0.0004, 180, CoordSource::Guessed);
  c.region = "Śląsk";
  // The parish comes last in the hierarchy cell, after the region, and is trimmed.
  c.parish = " św. Anny ";
  std::vector<PlaceNote> notes{a, b, c};

  struct Row {
    std::string_view key;
    MergeCell cell;
    MergeOverlayRow expected;
  };
  const Row rows[] = {
      {"places_merge.row_name", merge_cell_name, {"Name", {"Kraków", "—", "Wola"}}},
      {"places_merge.row_hierarchy", merge_cell_hierarchy, {"Hierarchy", {"Kreis A · Polska", "—", "Śląsk · św. Anny"}}},
      {"places_merge.row_coords",
       merge_cell_coordinates,
       {"Coordinates", {"50.061, 19.937 · geocoded", "—", "-0.000, 180.000 · guessed"}}},
      {"places_merge.row_hist", merge_cell_former_names, {"Former names", {"Krakau, Cracovia", "—", "—"}}},
  };
  for (const auto& [key, cell, expected] : rows) EXPECT_EQ(merge_overlay_row(notes, key, cell), expected) << key;

  // The two sources that the rows above do not show. 1.0004 is rounded to "1.000", and whole
  // degrees get their decimals too.
  std::vector<std::pair<CoordSource, std::string_view>> labels = {{CoordSource::Manual, "manual"},
                                                                  {CoordSource::Online, "online"}};
  for (const auto& [source, label] : labels)
    EXPECT_EQ(merge_cell_coordinates(placed("L1", "x", 1.0004, 2, source)), fmt::format("1.000, 2.000 · {}", label));
}

}  // namespace
}  // namespace corvane::places_merge_test
