/*
 * Checks the labels that place_map_labels gives the places of a gazetteer: when a shared country
 * is cut from the short name, which key a place gets and when a qualifier is added. The tests turn
 * lists of names into place notes, load them into a gazetteer and compare the resulting map with
 * fixed expectations. A country falls away when the table of administrative names knows it and
 * enough names end in it.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <fmt/format.h>

#include "i18n/locale.hpp"
#include "places/map_labels.hpp"

namespace corvane::map_labels_test {
namespace {

struct Place {
  std::string id;  // "" for a place without a note
  std::string name;
  std::optional<std::string> county;
};

Gazetteer gazetteer_of(const std::vector<Place>& places) {
  Gazetteer g;
  for (const Place& p : places) {
    PlaceNote n;
    n.id = p.id;
    n.name = p.name;
    n.county = p.county;
    g.add_place_note(n);
  }
  return g;
}

// "key -> short name", sorted.
std::vector<std::string> short_names(const std::vector<Place>& places) {
  std::vector<std::string> out;
  for (const auto& [key, label] : place_map_labels(gazetteer_of(places), builtin_admin_names()))
    out.push_back(fmt::format("{} -> {}", key.text, label.short_name));
  // Lines are sorted as text, so expected lists follow that order: L1 to L8 stay in numeric order,
  // but an L10 would land before L2.
  std::sort(out.begin(), out.end());
  return out;
}

// Ids follow the position, so names[0] becomes L1. No place gets a county here.
std::vector<Place> numbered(const std::vector<std::string>& names) {
  std::vector<Place> out;
  for (std::size_t i = 0; i < names.size(); ++i) out.push_back({fmt::format("L{}", i + 1), names[i], {}});
  return out;
}

using Lines = std::vector<std::string>;

TEST(PlaceMapLabels, PrevailingCountryIsShortenedAway) {
  // Spellings of one country add up. In the third case Polska, Polska and Poland make three
  // against Deutschland and Niemcy, so Kraków loses its country and Berlin does not. A name of one
  // piece, such as Polska, stays whole.
  const std::pair<std::vector<std::string>, Lines> cases[] = {
      // two are not enough
      {{"Kraków, Polska", "Tarnów, Polska"}, {"L1 -> Kraków, Polska", "L2 -> Tarnów, Polska"}},
      // a tie at the top gives none
      {{"A, Polska", "B, Polska", "C, Polska", "D, Deutschland", "E, Niemcy", "F, Germany"},
       {"L1 -> A, Polska", "L2 -> B, Polska", "L3 -> C, Polska", "L4 -> D, Deutschland", "L5 -> E, Niemcy",
        "L6 -> F, Germany"}},
      // three against two; pieces are trimmed and empty ones dropped
      {{"Kraków, Małopolska, Polska", "Wola, , Polska", "Gdańsk ,Poland", "Berlin, Deutschland", "Bonn, Niemcy",
        "Warszawa", "Königsberg, Prusy", "Polska"},
       {"L1 -> Kraków, Małopolska", "L2 -> Wola", "L3 -> Gdańsk", "L4 -> Berlin, Deutschland", "L5 -> Bonn, Niemcy",
        "L6 -> Warszawa", "L7 -> Königsberg, Prusy", "L8 -> Polska"}},
      // a former state spanning several countries counts for none of them
      {{"Königsberg, Prusy", "Danzig, Prusy", "Posen, Prusy", "Kraków, Polska"},
       {"L1 -> Königsberg, Prusy", "L2 -> Danzig, Prusy", "L3 -> Posen, Prusy", "L4 -> Kraków, Polska"}},
      // the parts of the United Kingdom are one country
      {{"London, England", "Glasgow, Scotland", "Cardiff, Wales", "Dublin, Ireland"},
       {"L1 -> London", "L2 -> Glasgow", "L3 -> Cardiff", "L4 -> Dublin, Ireland"}},
      {{}, {}},
  };
  for (const auto& [names, expected] : cases) EXPECT_EQ(short_names(numbered(names)), expected) << names.size();
}

TEST(PlaceMapLabels, KeysNamesAndQualifiers) {
  // The qualifier is worded in the current language, so English is fixed to get "Kreis A county".
  ThreadLocaleOverride en(build_locale_table("en"));
  std::vector<Place> places = {{"L1", "Nowa Wieś, Polska", "Kreis A"},
                               {"L2", "Nowa Wieś, Polska", "Kreis B"},
                               {"L3", "Tarnów,Polska", {}},
                               {"", "Limanowa,  Polska", {}}};
  PlaceMapLabels labels = place_map_labels(gazetteer_of(places), builtin_admin_names());
  // L1 and L2 shorten to the same Nowa Wieś and are told apart by county. A place without an id is
  // keyed by its name in lower case with single spaces, while the label keeps the name as written.
  const std::pair<PlaceLabelKey, PlaceMapLabel> expected[] = {
      {{PlaceLabelKey::Form::Note, "L1"}, {"Nowa Wieś, Polska", "Nowa Wieś", "Kreis A county"}},
      {{PlaceLabelKey::Form::Note, "L2"}, {"Nowa Wieś, Polska", "Nowa Wieś", "Kreis B county"}},
      {{PlaceLabelKey::Form::Note, "L3"}, {"Tarnów,Polska", "Tarnów", std::nullopt}},
      {{PlaceLabelKey::Form::Entry, "limanowa, polska"}, {"Limanowa,  Polska", "Limanowa", std::nullopt}},
  };
  // The loop below looks up expected keys only, so the size is what rules out extra labels.
  EXPECT_EQ(labels.size(), std::size(expected));
  for (const auto& [key, label] : expected) {
    auto it = labels.find(key);
    ASSERT_NE(it, labels.end()) << key.text;
    EXPECT_EQ(it->second, label) << key.text;
  }
}

// Three names in Polska would be enough with the built-in table; with an empty one no country is
// recognised and names stay whole.
TEST(PlaceMapLabels, NoTableNoPrevailingCountry) {
  std::vector<Place> places = numbered({"A, Polska", "B, Polska", "C, Polska"});
  for (const auto& [key, label] : place_map_labels(gazetteer_of(places), AdminNameTable{}))
    EXPECT_EQ(label.short_name, label.name);
}

}  // namespace
}  // namespace corvane::map_labels_test
