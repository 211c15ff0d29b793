#include <gtest/gtest.h>

#include <map>

#include "model/export_places.hpp"
#include "model/place_uses.hpp"
#include "model/place_name_key.hpp"

namespace corvane::model_place_uses_test {
namespace {

Event at(EventKind kind, std::string place) {
  Event e;
  e.kind = kind;
  e.place = PlaceRef{std::nullopt, std::move(place)};
  return e;
}

// Krakow is spelled two ways that share a key, one census place is only a comma and so has no key,
// and Wilno alone carries a record id. Gdańsk belongs to a research person, whose places the tests
// expect to be left out.
FamilyTree placed_tree() {
  FamilyTree t;
  Person p = Person::create("@I1@");
  p.birth = at(EventKind::Birth, "  Kraków");
  p.death = at(EventKind::Death, "kraków,");
  p.events = {at(EventKind::Residence, "Lwów"), at(EventKind::Census, " , ")};
  Attribute a;
  a.kind = AttributeKind::Residence;
  a.place = PlaceRef{PlaceId{"L3"}, "Wilno"};
  p.attributes = {a};
  UnresolvedUnion u;
  u.events = {at(EventKind::Marriage, "Lwów")};
  p.unresolved_links_mut().marriages = {u};
  t.persons.emplace(p.id, p);
  Person r = Person::create("@R1@");
  r.research = true;
  r.birth = at(EventKind::Birth, "Gdańsk");
  t.persons.emplace(r.id, r);
  Family f;
  f.id = "F1";
  f.events = {at(EventKind::Marriage, "Lwów")};
  t.families.emplace(f.id, f);
  return t;
}

TEST(ModelPlaceUses, NameKey) {
  EXPECT_EQ(place_name_key("  Kraków,  Małopolska ,"), "kraków, małopolska");
  EXPECT_EQ(place_name_key(" ,\t, "), "");
  EXPECT_EQ(place_name_key("ŁÓDŹ"), "łódź");
}

TEST(ModelPlaceUses, Usage) {
  EXPECT_TRUE(place_name_usage(FamilyTree{}).empty());
  std::vector<PlaceUsage> usage = place_name_usage(placed_tree());
  // Of "Kraków" and "kraków," (one key) the smaller spelling is shown.
  EXPECT_EQ(usage, (std::vector<PlaceUsage>{{"Kraków", 2}, {"Lwów", 3}, {"Wilno", 1}}));
  EXPECT_EQ(place_names_in_use(placed_tree()), (std::vector<std::string>{"Kraków", "Lwów", "Wilno"}));
}

// Texts are looked up exactly as given, and a missing entry means no answer. The tree holds "
// Kraków" and "kraków," while the maps hold "Kraków", so the exports find it only by asking with
// the spelling that is shown for the key.
struct FakePlaces : NoPlaceRecords {
  std::map<std::string, std::string> single;               // text -> id
  std::map<std::string, Located> located;                  // text -> answer
  std::map<std::string, std::string> within;               // id -> enclosing id
  std::map<std::string, RegionCountry> regions;            // text -> pair

  std::optional<std::string> resolve_single(std::string_view text) const override {
    auto it = single.find(std::string(text));
    return it == single.end() ? std::nullopt : std::optional(it->second);
  }
  std::optional<Located> locate_text(std::string_view text) const override {
    auto it = located.find(std::string(text));
    return it == located.end() ? std::nullopt : std::optional(it->second);
  }
  std::optional<std::string> within_of_id(std::string_view id) const override {
    auto it = within.find(std::string(id));
    return it == within.end() ? std::nullopt : std::optional(it->second);
  }
  std::optional<RegionCountry> region_and_country_of_text(std::string_view text) const override {
    auto it = regions.find(std::string(text));
    return it == regions.end() ? std::nullopt : std::optional(it->second);
  }
};

TEST(ModelPlaceUses, CollectUsedPlaceIds) {
  FakePlaces places;
  places.single = {{"Kraków", "L1"}};
  std::set<std::string> ids;
  // The reference's own id L9 wins although its text would resolve to L1. The next call resolves
  // by text, and an unknown text adds nothing.
  collect_used_place_id(ids, places, PlaceRef{PlaceId{"L9"}, "Kraków"});
  collect_used_place_id(ids, places, PlaceRef{std::nullopt, "Kraków"});
  collect_used_place_id(ids, places, PlaceRef{std::nullopt, "Springfield"});
  EXPECT_EQ(ids, (std::set<std::string>{"L1", "L9"}));
}

TEST(ModelPlaceUses, CoordinateStatusCounts) {
  EXPECT_EQ(count_place_coordinate_status({}), PlaceStatusCounts{});
  // The leading 4 in the expected counts is the number of uses, including the one with no flag
  // set.
  std::vector<PlaceUseStatus> uses = {{true, true, true}, {false, true, false}, {false, false, true}, {false, false, false}};
  EXPECT_EQ(count_place_coordinate_status(uses), (PlaceStatusCounts{4, 1, 1, 2, 1}));
}

TEST(ModelPlaceUses, ExportTables) {
  FamilyTree t = placed_tree();
  FakePlaces none;
  // Places without an answer are left out altogether, not listed with empty values.
  EXPECT_TRUE(export_place_coordinates(t, none).empty());
  EXPECT_TRUE(export_place_regions(t, none).empty());

  FakePlaces places;
  using L = PlaceLookup::LocatedBy;
  places.located = {{"Kraków", {L::SingleResolution, "L1", 50.06, 19.94}},
                    {"Lwów", {L::SingleResolution, "L2", 49.84, 24.03}},
                    {"Wilno", {L::Fallback, "L3", 54.68, 25.28}},
                    {"Gdańsk", {L::SingleResolution, "L4", 54.35, 18.65}}};
  places.within = {{"L2", "L10"}, {"L3", "L11"}};
  places.regions = {{"Kraków", {"Małopolska", "Poland"}},
                    {"Lwów", {std::nullopt, "Ukraine"}},
                    {"Wilno", {std::nullopt, std::nullopt}},
                    {"Gdańsk", {"Pomorze", "Poland"}}};
  PlaceCoordinatesTable coords = export_place_coordinates(t, places);
  // Lwów lies within another place and resolved singly: no coordinates. Wilno
  // was placed by the fallback and keeps them. Gdańsk is used only by a research person.
  EXPECT_EQ(coords, (PlaceCoordinatesTable{{"Kraków", {50.06, 19.94}}, {"Wilno", {54.68, 25.28}}}));
  PlaceRegionsTable regions = export_place_regions(t, places);
  // Lying within another place does not matter here, so Lwów appears although it has no
  // coordinates. A country alone is enough for an entry, but Wilno has neither part and is
  // dropped.
  EXPECT_EQ(regions, (PlaceRegionsTable{{"Kraków", {"Małopolska", "Poland"}}, {"Lwów", {std::nullopt, "Ukraine"}}}));
}

}  // namespace
}  // namespace corvane::model_place_uses_test
