// The place-derived lists over a stand-in place store.
#include "gui/state/place_lists.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "model/place_name_key.hpp"
#include "places/place_query.hpp"

namespace corvane::ui {
namespace {

// Kraków is ambiguous (two records), Lipowiec resolves to one; L1 has a
// hierarchy and a coordinate, L2 neither, L3 only a hierarchy.
class StandInPlaces : public NoPlaceRecords {
 public:
  PlaceResolution resolve_text(std::string_view text) const override {
    const std::string key = place_name_key(text);
    if (key == "kraków") return {PlaceResolution::Kind::Many, {"L1", "L2"}};
    if (key == "lipowiec") return {PlaceResolution::Kind::One, {"L3"}};
    return {};
  }
  std::optional<std::string> hierarchy_label(std::string_view id) const override {
    if (id == "L1") return "Kraków · Lesser Poland · Poland";
    if (id == "L3") return "Lipowiec · Poland";
    return std::nullopt;
  }
  const PlaceCoord* coord_for_id(std::string_view id) const override { return id == "L1" ? &coord_ : nullptr; }

 private:
  PlaceCoord coord_;
};

PlaceRef ref(const char* text, const char* id = nullptr) {
  PlaceRef r;
  r.text = text;
  if (id) r.id = PlaceId{id};
  return r;
}

TEST(PlaceLists, LabelGroups) {
  const StandInPlaces places;
  const std::vector<NamesakeGroup> groups = {{"Kraków", {"L2", "L1"}}, {"Lipowiec", {"L3", "L404"}}};
  EXPECT_EQ(label_place_groups(groups, places),
            (std::vector<PlaceDisplayGroup>{
                {"Kraków", {{"L2", std::nullopt, false}, {"L1", "Kraków · Lesser Poland · Poland", true}}},
                {"Lipowiec", {{"L3", "Lipowiec · Poland", false}, {"L404", std::nullopt, false}}}}));
  EXPECT_TRUE(label_place_groups({}, places).empty());
}

TEST(PlaceLists, TallyAmbiguousTexts) {
  const StandInPlaces places;
  AmbiguousPlaceTally tally;
  // Linked references never count, whatever the text; a text naming one
  // place or none does not either.
  for (const PlaceRef& r : {ref(" Kraków ", "L1"), ref("Lipowiec"), ref("Atlantis"), ref(" Kraków "), ref("kraków,"),
                            ref("KRAKÓW  ")})
    tally_ambiguous_place_text(places, tally, r);
  ASSERT_EQ(tally.size(), 1u);
  EXPECT_EQ(tally.begin()->first, "kraków");
  EXPECT_EQ(tally.begin()->second, (AmbiguousPlaceText{"Kraków", {"L1", "L2"}, 3}));
}

TEST(PlaceLists, ReferencesSortByOwner) {
  FamilyTree tree;
  auto add = [&](const char* id, const char* given, const char* surname, const char* maiden) {
    Person p = Person::create(id);
    if (given) p.name.given = given;
    if (surname) p.name.surname = surname;
    if (maiden) p.name.maiden = maiden;
    tree.persons.emplace(id, p);
  };
  add("@I1@", "Anna", "Nowak", nullptr);
  add("@I2@", "Ewa", nullptr, "kowalska");
  add("@I3@", "ewa", " Nowak ", nullptr);
  add("@I4@", "Ewa", "NOWAK", nullptr);
  add("@I5@", "Ewa", "Nowak", nullptr);
  add("@I6@", "Ola", "  ", "Ábel");  // a blank surname gives way to the maiden name
  add("@I7@", "Zbigniew", nullptr, nullptr);

  EXPECT_EQ(place_reference_owner_key(tree, "@I6@"), (PlaceReferenceOwnerKey{"ábel", "Ola", "@I6@"}));
  EXPECT_EQ(place_reference_owner_key(tree, "F1"), (PlaceReferenceOwnerKey{"", "", "F1"}));

  std::vector<PlaceReference> refs;
  for (const char* id : {"@I5@", "@I1@", "@I3@", "@I6@", "@I2@", "@I4@", "F1", "@I7@"}) refs.push_back({id, 3});
  refs.push_back({"@I1@", 0});  // the same owner keeps its order
  std::stable_sort(refs.begin(), refs.end(),
                   [&](const PlaceReference& a, const PlaceReference& b) { return place_reference_before(tree, a, b); });
  const std::vector<PlaceReference> expected = {
      {"F1", 3},   {"@I7@", 3},  // the empty family name first: a family, then a person without one
      {"@I2@", 3},               // kowalska
      {"@I1@", 3}, {"@I1@", 0},  // nowak: Anna
      {"@I4@", 3}, {"@I5@", 3},  // Ewa (equal keys: by id)
      {"@I3@", 3},               // ewa after Ewa
      {"@I6@", 3},               // ábel after the ASCII names
  };
  EXPECT_EQ(refs, expected);
}

}  // namespace
}  // namespace corvane::ui
