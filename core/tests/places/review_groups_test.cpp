#include <gtest/gtest.h>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "model/place_name_key.hpp"
#include "places/review.hpp"

namespace corvane::review_groups_test {
namespace {

// One namesake: its id, admin set, and where it lies (when placed).
struct Member {
  std::string id;
  std::vector<std::string> admin;
  std::optional<std::pair<double, double>> at;
  bool has_entry = true;
};

Member member(std::string id, std::vector<std::string> admin, std::optional<std::pair<double, double>> at = std::nullopt,
              bool has_entry = true) {
  return Member{std::move(id), std::move(admin), at, has_entry};
}

// Degrees of latitude per kilometre on the sphere of diameter 12,742 km.
constexpr double kDegreesPerKm = 360.0 / (12742.0 * 3.141592653589793);

Gazetteer gazetteer_of(std::string_view name, const std::vector<Member>& members) {
  Gazetteer g;
  for (const Member& m : members) {
    if (!m.has_entry) continue;
    GazetteerEntry e;
    e.raw_first_seen = fmt::format("{} ({})", name, m.id);
    e.admin = m.admin;
    if (m.at) {
      e.coord.emplace();
      e.coord->lat = m.at->first;
      e.coord->lon = m.at->second;
    }
    if (!m.admin.empty()) e.hierarchy.country = m.admin.back();
    g.entries.emplace(m.id, std::move(e));
  }
  return g;
}

std::string show(const SameGroup& group) {
  std::vector<std::string> records;
  for (const SameRecord& r : group.records)
    records.push_back(fmt::format("{}:{}:{}{}", r.place.id, r.place.name, r.place.uses, r.placed ? ":placed" : ""));
  return fmt::format("{} [{}]{}", group.name, fmt::join(records, " "), group.chain ? " chain" : "");
}

std::string same_group(const std::vector<Member>& members, const PlaceUsesById& uses = {}) {
  Gazetteer g = gazetteer_of("Nowa Wieś", members);
  NamesakeGroup group{"Nowa Wieś", {}};
  for (const Member& m : members) group.ids.push_back(m.id);
  auto out = build_same_groups(g, uses, {group});
  EXPECT_EQ(out.size(), 1u);
  return out.empty() ? "" : show(out.front());
}

TEST(SameGroups, OrderAndChain) {
  const double near = 20 * kDegreesPerKm, far = 30 * kDegreesPerKm;
  const std::pair<std::vector<Member>, std::string_view> cases[] = {
      // the wider admin set first; the narrower one is a subset
      {{member("L7", {"polska"}), member("L3", {"kreis a", "polska"})},
       "Nowa Wieś [L3:Nowa Wieś (L3):0 L7:Nowa Wieś (L7):0] chain"},
      // placed 30 km apart: not one place, whatever the admin sets say
      {{member("L3", {"kreis a", "polska"}, {{50, 20}}), member("L7", {"polska"}, {{50 + far, 20}})},
       "Nowa Wieś [L3:Nowa Wieś (L3):0:placed L7:Nowa Wieś (L7):0:placed]"},
      {{member("L3", {"kreis a", "polska"}, {{50, 20}}), member("L7", {"polska"}, {{50 + near, 20}})},
       "Nowa Wieś [L3:Nowa Wieś (L3):0:placed L7:Nowa Wieś (L7):0:placed] chain"},
      // a position that is not a number fails nothing
      {{member("L3", {"a"}, {{50, 20}}), member("L7", {"a"}, {{std::nan(""), 20}})},
       "Nowa Wieś [L3:Nowa Wieś (L3):0:placed L7:Nowa Wieś (L7):0:placed] chain"},
      {{member("L1", {"a"}), member("L2", {"a", "b", "c"}), member("L3", {"a", "b"})},
       "Nowa Wieś [L2:Nowa Wieś (L2):0 L3:Nowa Wieś (L3):0 L1:Nowa Wieś (L1):0] chain"},
      {{member("L1", {"c"}), member("L2", {"a", "b", "c"}), member("L3", {"a", "b"})},
       "Nowa Wieś [L2:Nowa Wieś (L2):0 L3:Nowa Wieś (L3):0 L1:Nowa Wieś (L1):0]"},
      // equal sizes: place-note ids by number, other keys after them;
      // repeated admin texts count once
      {{member("nowa wieś", {"x"}), member("L12", {"a", "a"}), member("L4", {"b"})},
       "Nowa Wieś [L4:Nowa Wieś (L4):0 L12:Nowa Wieś (L12):0 nowa wieś:Nowa Wieś (nowa wieś):0]"},
      // an id without an entry: empty admin set, the group's name, not placed
      // and not measured against the others
      {{member("L2", {}, std::nullopt, false), member("L5", {"a"}, {{50, 20}}), member("L6", {"a"}, {{50 + near, 20}})},
       "Nowa Wieś [L5:Nowa Wieś (L5):0:placed L6:Nowa Wieś (L6):0:placed L2:Nowa Wieś:0] chain"},
  };
  for (const auto& [members, expected] : cases) EXPECT_EQ(same_group(members), expected);
}

TEST(SameGroups, GuessedAndOffMapNamesakesAreNotPlaced) {
  Gazetteer g = gazetteer_of("Zalesie", {member("L1", {"a"}, {{50, 20}}), member("L2", {"a"}, {{55, 20}})});
  g.entries.find("L2")->second.coord->source = CoordSource::Guessed;
  auto guessed = build_same_groups(g, {}, {{"Zalesie", {"L1", "L2"}}});
  EXPECT_EQ(show(guessed.at(0)), "Zalesie [L1:Zalesie (L1):0:placed L2:Zalesie (L2):0] chain");

  g.entries.find("L2")->second.coord->source = CoordSource::Manual;
  g.entries.find("L2")->second.off_map = true;
  auto off_map = build_same_groups(g, {}, {{"Zalesie", {"L1", "L2"}}});
  EXPECT_EQ(show(off_map.at(0)), "Zalesie [L1:Zalesie (L1):0:placed L2:Zalesie (L2):0] chain");
}

TEST(SameGroups, GroupsByTotalUsesThenNameBytes) {
  Gazetteer g = gazetteer_of("x", {member("L1", {}), member("L2", {}), member("L3", {}), member("L4", {}), member("L5", {}),
                                    member("L6", {})});
  PlaceUsesById uses{{"L1", 2}, {"L2", 1}, {"L3", 3}, {"L5", 4}};
  std::vector<NamesakeGroup> groups = {
      {"Ólawa", {"L1", "L2"}}, {"Zabrze", {"L3", "L4"}}, {"Brzeg", {"L5", "L6"}}, {"Adamów", {"L4", "L6"}}};
  std::vector<std::string> names;
  for (const auto& group : build_same_groups(g, uses, groups)) names.push_back(group.name);
  // Brzeg 4, then Zabrze and Ólawa 3 each (Z is a smaller byte than Ó), Adamów 0
  EXPECT_EQ(names, (std::vector<std::string>{"Brzeg", "Zabrze", "Ólawa", "Adamów"}));

  EXPECT_TRUE(build_same_groups(g, uses, {}).empty());
}

TEST(SameGroups, FromTheGazetteersNamesakes) {
  Gazetteer g;
  for (auto [id, county] : {std::pair{"L3", "Kreis A"}, std::pair{"L9", "Kreis B"}, std::pair{"L7", ""}}) {
    PlaceNote note;
    note.id = id;
    note.name = "Nowa Wieś";
    if (*county) note.county = county;
    note.country = "Polska";
    g.add_place_note(note);
  }
  auto groups = build_same_groups(g, {{"L7", 3}}, g.find_namesake_groups());
  ASSERT_EQ(groups.size(), 1u);
  // L3 and L9 are each nested around L7, but not in each other
  EXPECT_EQ(show(groups[0]), "Nowa Wieś [L3:Nowa Wieś:0 L9:Nowa Wieś:0 L7:Nowa Wieś:3]");
  EXPECT_EQ(groups[0].records[0].place.qualifier, "Kreis A · Polska");
}

// --- Tally

Event at(std::string text, std::optional<std::string> id = std::nullopt) {
  Event e;
  e.place = PlaceRef{id ? std::optional<PlaceId>(PlaceId{*id}) : std::nullopt, std::move(text)};
  return e;
}

PlaceNote note(std::string id, std::string name, std::optional<double> lat, CoordSource source = CoordSource::Manual) {
  PlaceNote n;
  n.id = std::move(id);
  n.name = std::move(name);
  if (lat) {
    n.lat = *lat;
    n.lon = 20;
  }
  n.source = source;
  return n;
}

Gazetteer tally_gazetteer() {
  Gazetteer g;
  g.add_place_note(note("L1", "Kraków", 50));
  g.add_place_note(note("L4", "Tarnów", 50, CoordSource::Guessed));
  g.add_place_note(note("L5", "Tarnów", 50));  // Tarnów now resolves to two notes
  g.add_place_note(note("L6", "Bochnia", std::nullopt));
  return g;
}

TEST(ReviewTally, CountsFactsAndLocatedOnes) {
  Gazetteer g = tally_gazetteer();
  const std::pair<PlaceRef, bool> cases[] = {
      {*at("Kraków").place, true},
      {*at("Kraków", "L1").place, true},
      // linked to a guessed place: its text is not tried
      {*at("Kraków", "L4").place, false},
      // linked to an id without an entry: counted by its text
      {*at("Kraków", "L99").place, true},
      {*at("Tarnów").place, false},
      {*at("Bochnia").place, false},
      {*at("Nowhere").place, false},
  };
  for (const auto& [ref, located] : cases) {
    Tally tally{5, 2};
    count_fact_place(g, tally, ref);
    EXPECT_EQ(tally, (Tally{6, located ? 3u : 2u})) << ref.text << " " << (ref.id ? ref.id->value : "");
  }
}

TEST(ReviewTally, WalksEveryFactButResearchPersons) {
  FamilyTree tree;
  Person p;
  p.id = "I1";
  p.birth = at("Kraków");
  p.death = Event{};  // no place: not a fact
  p.events = {at("Kraków", "L1"), Event{}, at("Tarnów")};
  p.attributes.emplace_back();
  p.attributes.back().place = at("Kraków").place;
  p.unresolved_links_mut().marriages.emplace_back();
  p.unresolved_links_mut().marriages.back().events = {at("Bochnia"), at("Kraków")};
  tree.persons.emplace(p.id, p);

  Person research = p;
  research.id = "I2";
  research.research = true;
  tree.persons.emplace(research.id, research);

  Family f;
  f.id = "F1";
  f.partner1 = "I2";
  f.events = {at("Kraków"), Event{}};
  tree.families.emplace(f.id, f);

  // I1: birth, 2 events, 1 attribute, 2 union events; F1: 1 event
  EXPECT_EQ(count_review_tally(tree, tally_gazetteer()), (Tally{7, 5}));
  EXPECT_EQ(count_review_tally(FamilyTree{}, tally_gazetteer()), (Tally{0, 0}));
}

}  // namespace
}  // namespace corvane::review_groups_test
