// The placement passes, partner groups, couple lanes and the pixel layout,
// on the worked examples of the tree's design.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>

#include <fmt/format.h>

#include "gui/views/tree/card.hpp"
#include "gui/views/tree/layout.hpp"
#include "gui/views/tree/partners.hpp"
#include "dates/display.hpp"
#include "model/birth_order.hpp"
#include "model/family_walks.hpp"
#include "tree_fixture.hpp"

namespace corvane::ui {
namespace {

using testing::TreeBuilder;
using testing::links_from;

const ChosenFamilies kNoChoice;

float slot_of(const PlacementState& s, const std::string& id) { return s.positions.at(id).slot; }

const TreeCard& card_of(const TreeModel& m, const std::string& id) {
  auto it = std::find_if(m.cards.begin(), m.cards.end(), [&](const TreeCard& c) { return c.id == id; });
  EXPECT_NE(it, m.cards.end()) << id;
  return *it;
}

TEST(TreeLayout, WorkedExampleInPixels) {
  TreeBuilder b;
  b.person("@F@", Sex::Male);
  b.person("@M@", Sex::Female);
  b.person("@C@", Sex::Male);
  b.family("@F1@", "@F@", "@M@", {"@C@"});
  TreeModel m = layout_tree(b.tree, "@C@", 1, 0, false, 150, 48, false, kNoChoice);
  ASSERT_EQ(m.cards.size(), 3u);
  EXPECT_TRUE(m.cards[0].is_focus);
  EXPECT_EQ(m.cards[0].id, "@C@");
  EXPECT_EQ((TreePoint{card_of(m, "@F@").x, card_of(m, "@F@").y}), (TreePoint{24, 24}));
  EXPECT_EQ((TreePoint{card_of(m, "@M@").x, card_of(m, "@M@").y}), (TreePoint{328, 24}));
  EXPECT_EQ((TreePoint{card_of(m, "@C@").x, card_of(m, "@C@").y}), (TreePoint{176, 148}));
  ASSERT_EQ(m.connectors.size(), 1u);
  EXPECT_EQ(m.connectors[0].points, (std::vector<TreePoint>{{174, 48}, {328, 48}}));
  EXPECT_FLOAT_EQ(m.connectors[0].label_x, 251);
  EXPECT_FLOAT_EQ(m.connectors[0].label_y, 40);
  EXPECT_FALSE(m.connectors[0].has_label);
  ASSERT_EQ(m.links.size(), 1u);
  EXPECT_FLOAT_EQ(m.links[0].parent_x, 251);
  EXPECT_FLOAT_EQ(m.links[0].parent_y, 72);
  EXPECT_FLOAT_EQ(m.links[0].bus, 110);
  ASSERT_EQ(m.links[0].children.size(), 1u);
  EXPECT_FLOAT_EQ(m.links[0].children[0].x, 251);
  EXPECT_FLOAT_EQ(m.links[0].children[0].y, 148);
  EXPECT_EQ(m.name_lines, 1);
  EXPECT_FLOAT_EQ(m.width, 328 + 150 + 24);
  EXPECT_FLOAT_EQ(m.height, 148 + 48 + 24);
}

// Ids whose first eight bytes differ are ordered by those bytes as one
// number, as the card sort relies on; alike ones are left to the ids.
TEST(TreeLayout, IdOrderPrefixAgreesWithTheIdOrder) {
  const std::vector<std::string> ids = {"",          "@",          "@I1@",     "@I10@",       "@I1000@",
                                        "@I10000@",  "@I100000@",  "@I100001@", "@I2@",        "@I99999@",
                                        "abcdefgh",  "abcdefghi",  "abcdefgh\x01", std::string("ab\0", 3),
                                        std::string("ab\0c", 4),    "ab",         "\xc5\x81ukasz", "Zed",
                                        "\x7f",      "\x80",       "\xff\xff\xff\xff\xff\xff\xff\xff\x01"};
  for (const std::string& a : ids)
    for (const std::string& b : ids) {
      SCOPED_TRACE(fmt::format("{:?} {:?}", a, b));
      const std::uint64_t pa = id_order_prefix(a), pb = id_order_prefix(b);
      if (pa < pb) {
        EXPECT_LT(a, b);
      }
      if (pa > pb) {
        EXPECT_GT(a, b);
      }
      if (a.substr(0, 8) == b.substr(0, 8)) {
        EXPECT_EQ(pa, pb);
      }
    }
  EXPECT_EQ(id_order_prefix("@I1@"), 0x4049314000000000ull);
}

TEST(TreeLayout, MissingFocusGivesTheFixedEmptyModel) {
  TreeBuilder b;
  TreeModel m = layout_tree(b.tree, "@X@", 3, 3, true, 196, 76, false, kNoChoice);
  EXPECT_TRUE(m.cards.empty());
  EXPECT_EQ(m.card_width, 150);
  EXPECT_EQ(m.card_height, 48);
  EXPECT_EQ(m.width, 0);
  EXPECT_FALSE(m.horizontal);
}

// Four grandparents, two parents, the focus: 0, 1.6, 3.2, 4.8; 0.8, 4.0; 2.4.
TreeBuilder grandparents() {
  TreeBuilder b;
  for (const char* id : {"@G1@", "@G3@", "@P1@"}) b.person(id, Sex::Male);
  for (const char* id : {"@G2@", "@G4@", "@P2@"}) b.person(id, Sex::Female);
  b.person("@X@", Sex::Male);
  b.family("@A@", "@G2@", "@G1@", {"@P1@"});  // mother first: the pass puts the man first
  b.family("@B@", "@G3@", "@G4@", {"@P2@"});
  b.family("@C@", "@P1@", "@P2@", {"@X@"}, "1850");
  return b;
}

TEST(TreeAncestors, FourGrandparents) {
  TreeBuilder b = grandparents();
  PlacementState s = PlacementState::create(b.tree, false, kNoChoice);
  place_ancestors(s, "@X@", 0, 2, false);
  const float step = kTreeLeafStep;
  EXPECT_EQ(slot_of(s, "@G1@"), 0.0f);
  EXPECT_EQ(slot_of(s, "@G2@"), step);
  EXPECT_EQ(slot_of(s, "@G3@"), step + step);
  EXPECT_EQ(slot_of(s, "@G4@"), step + step + step);
  EXPECT_FLOAT_EQ(slot_of(s, "@P1@"), 0.8f);
  EXPECT_FLOAT_EQ(slot_of(s, "@P2@"), 4.0f);
  EXPECT_FLOAT_EQ(slot_of(s, "@X@"), 2.4f);
  ASSERT_EQ(s.couples.size(), 3u);
  EXPECT_EQ(s.couples[2].label, "1850");
  EXPECT_LE(s.couples[0].slot_a, s.couples[0].slot_b);
  EXPECT_EQ(s.links.size(), 3u);
  // Depth 0: the focus alone.
  PlacementState none = PlacementState::create(b.tree, false, kNoChoice);
  place_ancestors(none, "@X@", 0, 0, true);
  EXPECT_EQ(none.positions.size(), 1u);
  EXPECT_EQ(slot_of(none, "@X@"), 0.0f);
}

TreeBuilder with_siblings(Sex focus_sex, std::optional<Sex> partner_sex) {
  TreeBuilder b;
  b.person("@F@", Sex::Male);
  b.person("@M@", Sex::Female);
  b.person("@X@", focus_sex, "1852");
  b.person("@S50@", Sex::Female, "1850");
  b.person("@S55@", Sex::Male, "1855");
  b.person("@SU@", Sex::Male);  // no birth year: after the dated ones
  b.family("@FM@", "@F@", "@M@", {"@S55@", "@X@", "@SU@", "@S50@", "@S50@", "@NOBODY@"});
  if (partner_sex) {
    b.person("@Y@", *partner_sex);
    b.family("@XY@", "@X@", "@Y@");
  }
  return b;
}

TEST(TreeAncestors, SiblingsGoLeftYoungestNearest) {
  TreeBuilder b = with_siblings(Sex::Male, std::nullopt);
  PlacementState s = PlacementState::create(b.tree, false, kNoChoice);
  place_ancestors(s, "@X@", 0, 1, true);
  EXPECT_EQ(slot_of(s, "@F@"), 0.0f);
  EXPECT_FLOAT_EQ(slot_of(s, "@X@"), 0.8f);
  // Birth order 1850, 1855, unknown; reversed on the left.
  EXPECT_FLOAT_EQ(slot_of(s, "@SU@"), -0.8f);
  EXPECT_FLOAT_EQ(slot_of(s, "@S55@"), -2.4f);
  EXPECT_FLOAT_EQ(slot_of(s, "@S50@"), -4.0f);
  ASSERT_EQ(s.links.size(), 1u);
  const ChildLink& link = s.links[0];
  ASSERT_EQ(link.children.size(), 4u) << "a repeated child and an unknown id use no step";
  EXPECT_FLOAT_EQ(link.children[0].slot, 0.8f);
  EXPECT_FLOAT_EQ(link.children[1].slot, -0.8f);
  EXPECT_FLOAT_EQ(link.parent_slot, 0.8f);
  EXPECT_EQ(link.parent_generation, -1);
  EXPECT_EQ(link.child_generation, 0);
}

TEST(TreeAncestors, TwoSiblingsOf1850And1855) {
  TreeBuilder b;
  b.person("@F@", Sex::Male);
  b.person("@M@", Sex::Female);
  b.person("@X@", Sex::Male);
  b.person("@A@", Sex::Female, "1850");
  b.person("@B@", Sex::Male, "1855");
  b.family("@FM@", "@F@", "@M@", {"@A@", "@X@", "@B@"});
  PlacementState s = PlacementState::create(b.tree, false, kNoChoice);
  place_ancestors(s, "@X@", 0, 1, true);
  EXPECT_FLOAT_EQ(slot_of(s, "@B@"), -0.8f);
  EXPECT_FLOAT_EQ(slot_of(s, "@A@"), -2.4f);
  ASSERT_EQ(s.links.size(), 1u);
  EXPECT_EQ(s.links[0].children,
            (std::vector<ChildSlot>{{slot_of(s, "@X@"), 0}, {slot_of(s, "@B@"), 0}, {slot_of(s, "@A@"), 0}}));
}

TEST(TreeAncestors, SiblingSideFollowsThePartnerOrder) {
  struct Case {
    Sex focus;
    std::optional<Sex> partner;
    bool right;
  };
  for (const Case& c : {Case{Sex::Female, Sex::Male, true}, Case{Sex::Female, Sex::Unknown, true},
                        Case{Sex::Unknown, Sex::Male, true}, Case{Sex::Male, Sex::Female, false},
                        Case{Sex::Female, Sex::Female, false}, Case{Sex::Female, std::nullopt, false}}) {
    TreeBuilder b = with_siblings(c.focus, c.partner);
    PlacementState s = PlacementState::create(b.tree, false, kNoChoice);
    s.right_reach = 1.6f;
    s.left_reach = 3.2f;
    place_ancestors(s, "@X@", 0, 1, true);
    const float x = slot_of(s, "@X@");
    if (c.right) {
      EXPECT_FLOAT_EQ(slot_of(s, "@S50@"), x + 1.6f + 1.6f) << "eldest nearest on the right";
      EXPECT_FLOAT_EQ(slot_of(s, "@SU@"), x + 1.6f + 4.8f);
    } else {
      EXPECT_FLOAT_EQ(slot_of(s, "@SU@"), x - 3.2f - 1.6f);
      EXPECT_FLOAT_EQ(slot_of(s, "@S50@"), x - 3.2f - 4.8f);
    }
  }
}

TEST(TreeAncestors, PedigreeCollapseAndOwnAncestor) {
  TreeBuilder b;
  b.person("@G@", Sex::Male);
  b.person("@W1@", Sex::Female);
  b.person("@W2@", Sex::Female);
  b.person("@A@", Sex::Male);
  b.person("@B@", Sex::Female);
  b.person("@X@", Sex::Male);
  b.family("@F1@", "@G@", "@W1@", {"@A@"});
  b.family("@F2@", "@G@", "@W2@", {"@B@"});
  b.family("@F3@", "@A@", "@B@", {"@X@"});
  PlacementState s = PlacementState::create(b.tree, false, kNoChoice);
  place_ancestors(s, "@X@", 0, 3, false);
  EXPECT_EQ(slot_of(s, "@G@"), 0.0f) << "first reach keeps its slot";
  EXPECT_EQ(s.positions.at("@G@").generation, -2);
  // B's parents: G (0) and W2 (the next leaf): B in the middle of them.
  EXPECT_FLOAT_EQ(slot_of(s, "@B@"), (0.0f + slot_of(s, "@W2@")) * 0.5f);

  // A person among their own ancestors: a fresh slot, nothing recorded.
  TreeBuilder loop;
  loop.person("@X@", Sex::Male);
  loop.person("@P@", Sex::Male);
  loop.family("@L1@", "@P@", std::nullopt, {"@X@"});
  loop.family("@L2@", "@X@", std::nullopt, {"@P@"});
  PlacementState up = PlacementState::create(loop.tree, false, kNoChoice);
  place_ancestors(up, "@X@", 0, 5, true);
  EXPECT_EQ(up.positions.size(), 2u);
  EXPECT_EQ(slot_of(up, "@P@"), 0.0f) << "the repeated reach took slot 0 and recorded nothing";
  EXPECT_EQ(up.cursor, kTreeLeafStep);
  PlacementState down = PlacementState::create(loop.tree, false, kNoChoice);
  place_descendants(down, "@X@", 0, 5);
  EXPECT_EQ(down.positions.size(), 2u);
  TreeModel m = layout_tree(loop.tree, "@X@", 5, 5, false, 150, 48, false, kNoChoice);
  EXPECT_EQ(m.cards.size(), 2u);
}

TreeBuilder couple_with_children(int n) {
  TreeBuilder b;
  b.person("@H@", Sex::Male);
  b.person("@W@", Sex::Female);
  std::vector<std::string> kids;
  for (int i = 0; i < n; ++i) {
    std::string id = "@K" + std::to_string(i) + "@";
    b.person(id, Sex::Unknown, std::to_string(1950 - 2 * i));  // listed youngest first
    kids.push_back(id);
  }
  b.family("@HW@", "@H@", "@W@", kids);
  return b;
}

TEST(TreeDescendants, ChildrenUnderANewPartner) {
  TreeBuilder two = couple_with_children(2);
  PlacementState s = PlacementState::create(two.tree, false, kNoChoice);
  place_descendants(s, "@H@", 0, 1);
  EXPECT_EQ(slot_of(s, "@K1@"), 0.0f) << "1948 first";
  EXPECT_EQ(slot_of(s, "@K0@"), kTreeLeafStep);
  EXPECT_FLOAT_EQ(slot_of(s, "@H@"), 0.3f);
  EXPECT_FLOAT_EQ(slot_of(s, "@W@"), 1.3f);
  ASSERT_EQ(s.couples.size(), 1u);
  EXPECT_FLOAT_EQ(s.couples[0].slot_a, 0.3f);
  EXPECT_FLOAT_EQ(s.couples[0].slot_b, 1.3f);
  EXPECT_FLOAT_EQ(s.links[0].parent_slot, 0.8f);
  EXPECT_FLOAT_EQ(s.cursor, 3.2f);

  TreeBuilder one = couple_with_children(1);
  PlacementState t = PlacementState::create(one.tree, false, kNoChoice);
  place_descendants(t, "@H@", 0, 1);
  EXPECT_FLOAT_EQ(slot_of(t, "@K0@"), 0.5f);
  EXPECT_FLOAT_EQ(slot_of(t, "@H@"), 0.0f);
  EXPECT_FLOAT_EQ(slot_of(t, "@W@"), 1.0f);
  EXPECT_FLOAT_EQ(t.links[0].parent_slot, 0.5f);
  EXPECT_FLOAT_EQ(t.cursor, 2.6f);

  // The woman as the person: she stands on the right.
  PlacementState w = PlacementState::create(one.tree, false, kNoChoice);
  place_descendants(w, "@W@", 0, 1);
  EXPECT_FLOAT_EQ(slot_of(w, "@W@"), 1.0f);
  EXPECT_FLOAT_EQ(slot_of(w, "@H@"), 0.0f);

  // Maximum 0: a leaf couple side by side, no link.
  PlacementState leaf = PlacementState::create(two.tree, false, kNoChoice);
  place_descendants(leaf, "@W@", 0, 0);
  EXPECT_EQ(slot_of(leaf, "@H@"), 0.0f);
  EXPECT_EQ(slot_of(leaf, "@W@"), kTreeLeafStep);
  EXPECT_TRUE(leaf.links.empty());
  EXPECT_FLOAT_EQ(leaf.cursor, 3.2f);
}

TreeBuilder three_spouses() {
  TreeBuilder b;
  b.person("@P@", Sex::Male);
  for (const char* id : {"@A@", "@B@", "@C@"}) b.person(id, Sex::Female);
  for (const char* id : {"@a@", "@b@", "@c@"}) b.person(id, Sex::Unknown);
  b.family("@FC@", "@P@", "@C@", {"@c@"});
  b.family("@FB@", "@P@", "@B@", {"@b@"}, "1910");
  b.family("@FA@", "@P@", "@A@", {"@a@"}, "1900");
  return b;
}

TEST(TreeDescendants, AllSpouses) {
  TreeBuilder b = three_spouses();
  PlacementState flat = PlacementState::create(b.tree, true, kNoChoice);
  place_descendants(flat, "@P@", 0, 0);
  const float st = kTreeLeafStep;
  EXPECT_EQ(slot_of(flat, "@A@"), 0.0f);
  EXPECT_EQ(slot_of(flat, "@P@"), st);
  EXPECT_EQ(slot_of(flat, "@B@"), st + st);
  EXPECT_EQ(slot_of(flat, "@C@"), st + st + st);
  ASSERT_EQ(flat.couples.size(), 3u);
  for (std::uint32_t k = 0; k < 3; ++k) {
    EXPECT_EQ(flat.couples[k].union_number, k + 1);
    EXPECT_EQ(flat.couples[k].slot_a, st);
  }
  EXPECT_EQ(flat.couples[0].label, "1900");
  EXPECT_FALSE(flat.couples[2].label);

  PlacementState deep = PlacementState::create(b.tree, true, kNoChoice);
  place_descendants(deep, "@P@", 0, 1);
  EXPECT_EQ(slot_of(deep, "@a@"), 0.0f);
  EXPECT_FLOAT_EQ(slot_of(deep, "@A@"), 1.6f);
  EXPECT_FLOAT_EQ(slot_of(deep, "@P@"), 3.2f);
  EXPECT_FLOAT_EQ(slot_of(deep, "@B@"), 4.8f);
  EXPECT_FLOAT_EQ(slot_of(deep, "@b@"), 6.4f);
  EXPECT_FLOAT_EQ(slot_of(deep, "@C@"), 8.0f);
  EXPECT_FLOAT_EQ(slot_of(deep, "@c@"), 9.6f);
  ASSERT_EQ(deep.links.size(), 3u);
  EXPECT_FLOAT_EQ(deep.links[0].parent_slot, 2.4f);
  EXPECT_FLOAT_EQ(deep.links[1].parent_slot, 4.0f);
  EXPECT_FLOAT_EQ(deep.links[2].parent_slot, 8.0f) << "B stands between P and C";

  // One union shown: the first family of the list, the chosen one when it is his.
  PlacementState one = PlacementState::create(b.tree, false, kNoChoice);
  place_descendants(one, "@P@", 0, 1);
  EXPECT_TRUE(one.positions.contains("@C@"));
  EXPECT_FALSE(one.positions.contains("@A@"));
  const ChosenFamilies choice{{"@P@", "@FB@"}};
  PlacementState chosen = PlacementState::create(b.tree, false, choice);
  place_descendants(chosen, "@P@", 0, 1);
  EXPECT_TRUE(chosen.positions.contains("@B@"));
  EXPECT_EQ(chosen.positions.size(), 3u);
  // A family outside his own list (or missing) is ignored.
  b.family("@OTHER@", "@A@", std::nullopt, {});
  for (const ChosenFamilies& bad : {ChosenFamilies{{"@P@", "@OTHER@"}}, ChosenFamilies{{"@P@", "@F404@"}}}) {
    PlacementState ignored = PlacementState::create(b.tree, false, bad);
    place_descendants(ignored, "@P@", 0, 1);
    EXPECT_TRUE(ignored.positions.contains("@C@"));
  }
}

TEST(TreeDescendants, UnionsWithOnePartnerFormOneGroup) {
  TreeBuilder b;
  b.person("@H@", Sex::Male);
  b.person("@W@", Sex::Female);
  for (const char* id : {"@c1@", "@c2@", "@c3@", "@c4@"}) b.person(id);
  b.family("@LATE@", "@H@", "@W@", {"@c1@", "@c2@"}, "1905");
  Family& early = b.family("@EARLY@", "@H@", "@W@", {"@c3@", "@c4@", "@c1@"}, "1890");
  early.union_kind = UnionKind::Civil;
  auto groups = partner_groups_of(b.tree, "@H@");
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_EQ(groups[0].families[0]->id, "@EARLY@");
  UnionFields f = union_labels_of(groups[0].families);
  EXPECT_EQ(f.label, "1890");
  EXPECT_EQ(f.other_labels, std::vector<std::string>{"1905"});
  EXPECT_FALSE(f.union_kind) << "the last family's kind";
  PlacementState s = PlacementState::create(b.tree, false, kNoChoice);
  place_descendants(s, "@H@", 0, 1);
  ASSERT_EQ(s.links.size(), 1u);
  EXPECT_EQ(s.links[0].children.size(), 4u);
  // The same year in both families: one label.
  b.tree.families["@LATE@"].events[0].date = "1890";
  EXPECT_TRUE(union_labels_of(partner_groups_of(b.tree, "@H@")[0].families).other_labels.empty());
}

TEST(TreePartners, GroupsInMarriageOrder) {
  TreeBuilder b;
  b.person("@P@");
  b.person("@A@");
  b.person("@B@");
  b.family("@F3@", "@P@", "@A@", {}, "1900");
  b.family("@F2@", "@P@", "@B@");
  b.family("@F1@", "@P@", "@A@", {}, "1880");
  b.family("@S1@", "@P@", std::nullopt);
  b.family("@S2@", std::nullopt, "@P@");
  auto groups = partner_groups_of(b.tree, "@P@");
  ASSERT_EQ(groups.size(), 4u);
  EXPECT_EQ(groups[0].partner, "@A@");
  ASSERT_EQ(groups[0].families.size(), 2u);
  EXPECT_EQ(groups[0].families[0]->id, "@F1@");
  EXPECT_EQ(groups[1].partner, "@B@");
  EXPECT_FALSE(groups[2].partner);
  EXPECT_FALSE(groups[3].partner);
  EXPECT_TRUE(partner_groups_of(b.tree, "@NOBODY@").empty());
  // The first marriage event decides, even undated.
  Event undated;
  undated.kind = EventKind::Marriage;
  b.tree.families["@F2@"].events = {undated};
  Event dated = undated;
  dated.date = "1870";
  b.tree.families["@F2@"].events.push_back(dated);
  EXPECT_EQ(partner_groups_of(b.tree, "@P@")[0].partner, "@A@");
}

TEST(TreePartners, CousinsWhoMarried) {
  TreeBuilder b;
  b.person("@R@", Sex::Male);
  b.person("@S1@", Sex::Male);
  b.person("@S2@", Sex::Female);
  b.person("@C1@", Sex::Male, "1900");
  b.person("@C2@", Sex::Female, "1901");
  b.person("@K@", Sex::Unknown);
  b.family("@RF@", "@R@", std::nullopt, {"@S1@", "@S2@"});
  b.family("@A@", "@S1@", std::nullopt, {"@C1@"});
  b.family("@B@", "@S2@", std::nullopt, {"@C2@"});
  b.family("@M@", "@C1@", "@C2@", {"@K@"});
  TreeModel m = layout_tree(b.tree, "@R@", 0, 3, false, 150, 48, false, kNoChoice);
  EXPECT_EQ(m.cards.size(), 6u) << "everyone once";
  PlacementState s = PlacementState::create(b.tree, false, kNoChoice);
  place_descendants(s, "@R@", 0, 3);
  // C1 places C2 beside himself; S2 is then left with no child to place.
  EXPECT_EQ(s.positions.at("@C2@").generation, 2);
  const auto s2_links = std::count_if(s.links.begin(), s.links.end(), [&](const ChildLink& l) {
    return l.parent_generation == 1 && l.parent_slot == slot_of(s, "@S2@");
  });
  EXPECT_EQ(s2_links, 0);
}

TEST(TreeLanes, ThreeCouplesFromOneSlot) {
  std::unordered_map<std::string, SlotPosition> positions{
      {"p", {0.0f, 0}}, {"x", {0.8f, 0}}, {"a", {1.6f, 0}}, {"b", {3.2f, 0}}, {"c", {4.8f, 0}}, {"o", {0.8f, 1}}};
  std::vector<CoupleRecord> couples(4);
  couples[0].slot_b = 4.8f;
  couples[1].slot_b = 1.6f;
  couples[2].slot_b = 3.2f;
  couples[3].slot_a = 1.6f;  // neighbours a and b: nothing between
  couples[3].slot_b = 3.2f;
  auto lanes = assign_couple_lanes(couples, positions);
  ASSERT_EQ(lanes.size(), 3u);
  EXPECT_EQ(lanes.at(0), (CoupleLane{3, 3}));
  EXPECT_EQ(lanes.at(1), (CoupleLane{1, 3}));
  EXPECT_EQ(lanes.at(2), (CoupleLane{2, 3}));
  // A card of another generation does not count.
  std::vector<CoupleRecord> other(1);
  other[0].generation = 1;  // the row below holds only o at 0.8
  other[0].slot_a = 1.6f;
  other[0].slot_b = 4.8f;
  EXPECT_TRUE(assign_couple_lanes(other, positions).empty());
  // Slots that truncate to the same hundredth share a group.
  std::vector<CoupleRecord> near(2);
  near[0].slot_a = 0.001f;
  near[0].slot_b = 1.6f;
  near[1].slot_a = 0.009f;
  near[1].slot_b = 3.2f;
  auto shared = assign_couple_lanes(near, positions);
  EXPECT_EQ(shared.at(0).lane_count, 2u);
  near[1].slot_a = 0.011f;
  EXPECT_EQ(assign_couple_lanes(near, positions).at(0).lane_count, 1u);
}

// The lanes against the plain rule, written out with a table of rows and
// a map of groups, on random rows: couples across zero, one or many cards,
// slots on and beside the cards, rows without cards, groups sharing a
// hundredth.
TEST(TreeLanes, EqualThePlainRuleOnRandomRows) {
  auto plain = [](const std::vector<CoupleRecord>& couples, const std::vector<SlotPosition>& positions) {
    std::map<std::int32_t, std::vector<float>> rows;
    for (const SlotPosition& pos : positions) rows[pos.generation].push_back(pos.slot);
    std::map<std::pair<std::int32_t, std::int64_t>, std::vector<std::pair<float, std::size_t>>> groups;
    for (std::size_t i = 0; i < couples.size(); ++i) {
      const CoupleRecord& c = couples[i];
      const float lo = std::min(c.slot_a, c.slot_b) + 0.01f, hi = std::max(c.slot_a, c.slot_b) - 0.01f;
      auto row = rows.find(c.generation);
      if (row == rows.end()) continue;
      if (std::none_of(row->second.begin(), row->second.end(), [&](float s) { return s > lo && s < hi; })) continue;
      groups[{c.generation, saturating_i64(c.slot_a * 100.0f)}].emplace_back(std::fabs(c.slot_b - c.slot_a), i);
    }
    std::unordered_map<std::size_t, CoupleLane> lanes;
    for (auto& [key, entries] : groups) {
      std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
      for (std::uint32_t r = 0; r < entries.size(); ++r)
        lanes[entries[r].second] = CoupleLane{r + 1, static_cast<std::uint32_t>(entries.size())};
    }
    return lanes;
  };
  std::mt19937 rng(4930);
  for (int round = 0; round < 3000; ++round) {
    std::vector<SlotPosition> positions;
    auto slot = [&] { return static_cast<float>(static_cast<int>(rng() % 16) - 4) * 0.8f + (rng() % 5 == 0 ? 0.005f : 0.0f); };
    for (int k = static_cast<int>(rng() % 14); k > 0; --k)
      positions.push_back(SlotPosition{slot(), static_cast<std::int32_t>(rng() % 4) - 2});
    std::vector<CoupleRecord> couples(rng() % 8);
    for (CoupleRecord& c : couples) {
      c.slot_a = slot();
      c.slot_b = slot();
      c.generation = static_cast<std::int32_t>(rng() % 5) - 2;
    }
    ASSERT_EQ(assign_couple_lanes(couples, positions), plain(couples, positions)) << "round " << round;
  }
}

TEST(TreeLanes, SaturatingKey) {
  EXPECT_EQ(saturating_i64(std::nanf("")), 0);
  EXPECT_EQ(saturating_i64(1e30f), std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(saturating_i64(-1e30f), std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(saturating_i64(-2.9f), -2);
}

TEST(TreeLanes, LanedConnectorsCountInHeight) {
  // All spouses, children with the first: B stands between P and C.
  TreeBuilder b = three_spouses();
  TreeModel m = layout_tree(b.tree, "@P@", 0, 0, false, 150, 48, true, kNoChoice);
  const auto laned = std::count_if(m.connectors.begin(), m.connectors.end(),
                                   [](const CoupleConnector& c) { return c.points.size() == 4; });
  EXPECT_EQ(laned, 1) << "P to C passes behind B";
  float lowest = 0;
  for (const auto& c : m.connectors)
    for (const auto& p : c.points) lowest = std::max(lowest, p.y);
  EXPECT_FLOAT_EQ(lowest, 24 + 48 + 18);
  EXPECT_FLOAT_EQ(m.height, std::max(lowest, 24.0f + 48) + 24);
  for (const TreeCard& c : m.cards) EXPECT_EQ(c.spouse_groups, 0u);
  TreeModel single = layout_tree(b.tree, "@P@", 0, 0, false, 150, 48, false, kNoChoice);
  EXPECT_EQ(card_of(single, "@P@").spouse_groups, 3u);
}

TEST(TreeLayout, NameLinesAt19Characters) {
  TreeBuilder b;
  b.person("@X@", Sex::Male, std::nullopt, std::string(18, 'a'));
  TreeModel one = layout_tree(b.tree, "@X@", 1, 1, false, 150, 48, false, kNoChoice);
  EXPECT_EQ(one.name_lines, 1);
  EXPECT_EQ(one.card_height, 48);
  b.person("@Y@", Sex::Female, std::nullopt, "\u00e9" + std::string(18, 'b'));
  b.family("@F@", "@X@", "@Y@");
  TreeModel two = layout_tree(b.tree, "@X@", 1, 1, false, 150, 48, false, kNoChoice);
  EXPECT_EQ(two.name_lines, 2);
  EXPECT_EQ(two.card_height, 64);
}

TEST(TreeLayout, LifeLabelsFitTheCard) {
  TreeBuilder b;
  Person& p = b.person("@X@", Sex::Male, "1850");
  p.death = Event{};
  p.death->date = "1921";
  EXPECT_EQ(build_tree_card(b.tree, "@X@", 0, 0, false).life, person_life_span_label(p));
  const std::string sixteen(16, 'W');
  ASSERT_GT(life_label_width(sixteen), 134.0f);
  EXPECT_EQ(fit_life_label(sixteen), sixteen) << "under 17 characters: never measured";
  const std::string narrow = "1850 \u2013 1921 (about)";
  ASSERT_LE(life_label_width(narrow), 134.0f);
  EXPECT_EQ(fit_life_label(narrow), narrow);
  for (const std::string& wide : {std::string(17, 'W'), std::string("about 1850 \u2013 between 1901 and 1999"),
                                  std::string("WWWWWWWWWWWWW          WWWWWWW")}) {
    const std::string fitted = fit_life_label(wide);
    const std::u32string chars = text_chars(wide);
    const std::size_t kept = text_chars(fitted).size() - 1;
    EXPECT_TRUE(fitted.ends_with("\u2026")) << fitted;
    EXPECT_LE(life_label_width(fitted), 134.0f) << fitted;
    EXPECT_EQ(fitted, shorten_with_ellipsis(chars, text_chars(fitted).size() - 1));
    // The next longer prefix would not fit (trailing spaces aside).
    std::size_t next = kept + 1;
    while (next < chars.size() && shorten_with_ellipsis(chars, next) == fitted) ++next;
    if (next <= chars.size()) {
      EXPECT_GT(life_label_width(shorten_with_ellipsis(chars, next)), 134.0f) << fitted;
    }
  }
  EXPECT_EQ(shorten_with_ellipsis(text_chars("ab  cd"), 4), "ab\u2026");
  EXPECT_EQ(shorten_with_ellipsis(text_chars("abc"), 0), "\u2026");
}

TEST(TreeLayout, FurtherParentFamilies) {
  TreeBuilder b;
  b.person("@F@", Sex::Male);
  b.person("@M@", Sex::Female);
  b.person("@X@", Sex::Male);
  b.person("@AF@", Sex::Male);
  b.person("@AM@", Sex::Female);
  b.person("@SF@", Sex::Male);
  b.family("@BIRTH@", "@F@", "@M@", {"@X@"});
  Family& adoptive = b.family("@ADOPT@", "@AF@", "@AM@", {"@X@"});
  adoptive.child_kinds["@X@"] = ChildKind::Adopted;
  b.family("@STEP@", "@SF@", "@NOT_IN_TREE@", {"@X@"});
  b.family("@EMPTY@", std::nullopt, std::nullopt, {"@X@"});
  TreeModel m = layout_tree(b.tree, "@X@", 1, 0, false, 150, 48, false, kNoChoice);
  EXPECT_EQ(m.cards.size(), 6u);
  ASSERT_EQ(m.links.size(), 3u) << "birth, adoptive, step; the empty family adds nothing";
  ASSERT_EQ(m.connectors.size(), 2u) << "the one-partner family has no couple";
  const float half = 75;
  // Both adoptive parents new: the link leaves from their midpoint.
  EXPECT_FLOAT_EQ(m.links[1].parent_x, (card_of(m, "@AF@").x + card_of(m, "@AM@").x) / 2 + half);
  EXPECT_EQ(m.links[1].children[0].kind, static_cast<std::uint8_t>(ChildKind::Adopted));
  // One partner in the tree: from that partner.
  EXPECT_FLOAT_EQ(m.links[2].parent_x, card_of(m, "@SF@").x + half);
  // Birth parents at 0 and 1.6: the first new partner goes right of the row.
  EXPECT_NEAR(card_of(m, "@AF@").x, 24 + 3.2f * 190, 0.01);
  // Depth 0: none of them.
  EXPECT_EQ(layout_tree(b.tree, "@X@", 0, 0, false, 150, 48, false, kNoChoice).cards.size(), 1u);
}

TEST(TreeLayout, FurtherParentBesideAPlacedPartner) {
  TreeBuilder b;
  b.person("@F@", Sex::Male);
  b.person("@M@", Sex::Female);
  b.person("@S@", Sex::Male);
  b.person("@X@", Sex::Male);
  b.family("@BIRTH@", "@F@", "@M@", {"@X@"});
  b.family("@STEP@", "@S@", "@M@", {"@X@"});
  TreeModel m = layout_tree(b.tree, "@X@", 1, 0, false, 150, 48, false, kNoChoice);
  // M at 1.6 is placed; 0.0 is taken by F, so S goes 1.6 to the right of M.
  EXPECT_NEAR(card_of(m, "@S@").x, card_of(m, "@M@").x + 190 * 1.6f, 0.01);
  EXPECT_FLOAT_EQ(m.links.back().parent_x, card_of(m, "@S@").x + 75) << "from the new partner";
}

TEST(TreeLayout, HorizontalSwapsTheAxes) {
  TreeBuilder b;
  b.person("@F@", Sex::Male);
  b.person("@M@", Sex::Female);
  b.person("@C@", Sex::Male);
  b.family("@F1@", "@F@", "@M@", {"@C@"}, "1850");
  TreeModel m = layout_tree(b.tree, "@C@", 1, 0, true, 150, 48, false, kNoChoice);
  EXPECT_EQ((TreePoint{card_of(m, "@F@").x, card_of(m, "@F@").y}), (TreePoint{24, 24}));
  EXPECT_EQ((TreePoint{card_of(m, "@M@").x, card_of(m, "@M@").y}), (TreePoint{24, 24 + 1.6f * 88}));
  EXPECT_FLOAT_EQ(card_of(m, "@C@").x, 24 + 226);
  EXPECT_FLOAT_EQ(m.links[0].bus, 24 + 150 + 38);
  EXPECT_TRUE(m.connectors[0].has_label);
  EXPECT_FLOAT_EQ(m.connectors[0].label_x, 24 + 75 + 12);
}

// The dense counter against the reference walk, on random graphs with
// research persons, loops and shared children.
TEST(TreeDescendantCount, CounterEqualsTheWalk) {
  std::mt19937 rng(49);
  for (int round = 0; round < 30; ++round) {
    TreeBuilder b;
    const int n = 5 + static_cast<int>(rng() % 60);
    for (int i = 0; i < n; ++i) b.person("@I" + std::to_string(i) + "@").research = rng() % 7 == 0;
    const int families = static_cast<int>(rng() % 40);
    for (int f = 0; f < families; ++f) {
      auto pick = [&] { return "@I" + std::to_string(rng() % (n + 2)) + "@"; };  // some ids are nobody
      std::vector<std::string> kids;
      for (int k = static_cast<int>(rng() % 4); k > 0; --k) kids.push_back(pick());
      b.family("@F" + std::to_string(f) + "@", pick(), rng() % 3 ? std::optional(pick()) : std::nullopt, kids);
    }
    TreeGraphIndex index = TreeGraphIndex::build(b.tree);
    DescendantCounter counter(index);
    std::vector<std::string> ids;
    for (int i = 0; i < n + 2; ++i) ids.push_back("@I" + std::to_string(i) + "@");
    ids.push_back("@I0@");  // a repeat
    for (const std::string& id : ids)
      ASSERT_EQ(counter.count(id), count_descendants(b.tree, id)) << "round " << round << " " << id;
    // All at once, and an odd subset, through the shared walk.
    for (std::size_t stride : {std::size_t{1}, std::size_t{3}}) {
      std::vector<std::string_view> some;
      for (std::size_t i = 0; i < ids.size(); i += stride) some.push_back(ids[i]);
      const std::vector<std::uint64_t> many = counter.count_many(some);
      for (std::size_t i = 0; i < some.size(); ++i)
        ASSERT_EQ(many[i], count_descendants(b.tree, some[i])) << "round " << round << " " << some[i];
    }
  }
}

// The layout read through a kept index is the layout read through the
// graph's tables, on random graphs: families the graph lacks, persons that
// are nobody, step families, cited unions, chosen families, loops. So is
// the layout that copies its cards from templates made over that index,
// with the cards' texts varied (long names, fitted life labels, media,
// occupations, birthplaces, citations).
TEST(TreeLayoutIndex, SameModelAsThroughTheGraph) {
  std::mt19937 rng(7049);
  std::mt19937 texts(4917);  // apart, so that the graphs stay those of rng
  std::size_t same_spot = 0;  // cards on the very spot of the card before
  for (int round = 0; round < 40; ++round) {
    TreeBuilder b;
    const int n = 4 + static_cast<int>(rng() % 40);
    const char* years[] = {"1850", "1851", "ABT 1850", "", "1850-03-02"};
    for (int i = 0; i < n; ++i) {
      const std::string born = years[rng() % std::size(years)];
      b.person("@I" + std::to_string(i) + "@", rng() % 2 ? Sex::Male : Sex::Female,
               born.empty() ? std::nullopt : std::optional(born))
          .research = rng() % 9 == 0;
    }
    auto pick = [&] { return "@I" + std::to_string(rng() % (n + 2)) + "@"; };  // some ids are nobody
    const int families = 1 + static_cast<int>(rng() % 30);
    for (int f = 0; f < families; ++f) {
      std::vector<std::string> kids;
      for (int k = static_cast<int>(rng() % 4); k > 0; --k) kids.push_back(pick());
      b.family("@F" + std::to_string(f) + "@", rng() % 6 ? std::optional(pick()) : std::nullopt,
               rng() % 3 ? std::optional(pick()) : std::nullopt, kids, rng() % 2 ? std::optional("1890") : std::nullopt);
      if (rng() % 4 == 0) {
        Event cited;
        cited.kind = EventKind::Divorce;
        cited.sources.emplace_back();
        b.tree.families["@F" + std::to_string(f) + "@"].events.push_back(std::move(cited));
      }
    }
    b.tree.persons["@I0@"].families_as_spouse.push_back("@GONE@");
    b.tree.persons["@I1@"].families_as_child.push_back("@GONE@");
    const char* deaths[] = {"1920", "BET 1901 AND 1905", "ABT 1899-12-31 (buried at sea)", ""};
    for (auto& [id, person] : b.tree.persons) {
      if (texts() % 3 == 0) person.name.given = "Maximiliana Josephina Theresia";
      if (const std::string died = deaths[texts() % std::size(deaths)]; !died.empty()) {
        person.death.emplace();
        person.death->date = died;
      }
      if (texts() % 4 == 0) person.media.push_back("Media/" + id + ".jpg");
      if (texts() % 4 == 0) {
        Attribute job;
        job.kind = AttributeKind::Occupation;
        job.value = "weaver";
        person.attributes.push_back(std::move(job));
      }
      if (texts() % 5 == 0) person.sources.emplace_back();
    }
    // Unions of other years and forms, which group and label unions apart.
    const char* married[] = {"ABT 1890", "1890-05-02", "BET 1889 AND 1891", "1905", "1905"};
    for (auto& [id, family] : b.tree.families)
      if (texts() % 3 == 0) {
        Event e;
        e.kind = EventKind::Marriage;
        e.date = married[texts() % std::size(married)];
        family.events.insert(family.events.begin(), std::move(e));
      }
    // Children of other kinds, some named twice in their family.
    for (auto& [id, family] : b.tree.families)
      for (const std::string& child : family.children)
        if (const unsigned kind = texts() % 6; kind < 4) family.child_kinds[child] = static_cast<ChildKind>(kind);
    ChosenFamilies chosen;
    chosen["@I" + std::to_string(rng() % n) + "@"] = "@F" + std::to_string(rng() % families) + "@";
    const TreeGraphIndex index = TreeGraphIndex::build(b.tree);
    // The index's children by number and kind against the children the
    // graph names, with the kinds read from each family's own table.
    for (const auto& [id, family] : b.tree.families) {
      std::vector<ChildEntry> by_number;
      const auto [kids, kinds] = index.family_children_with_kinds(family);
      ASSERT_EQ(kids.size(), kinds.size()) << id;
      for (std::size_t i = 0; i < kids.size(); ++i)
        if (std::none_of(by_number.begin(), by_number.end(),
                         [&](const ChildEntry& c) { return c.id == index.id_at(kids[i]); }))
          by_number.push_back(ChildEntry{index.id_at(kids[i]), kinds[i]});
      const std::vector<ChildEntry> named = union_children({&family}, b.tree);
      ASSERT_EQ(by_number.size(), named.size()) << "round " << round << " " << id;
      for (std::size_t i = 0; i < named.size(); ++i) {
        EXPECT_EQ(by_number[i].id, named[i].id) << "round " << round << " " << id;
        EXPECT_EQ(by_number[i].kind, named[i].kind) << "round " << round << " " << id << " " << named[i].id;
      }
    }
    const TreeCardTemplates templates = TreeCardTemplates::build(b.tree, index);
    // Holding only what the image shows: the same image, appended after
    // what a page already holds.
    const TreeCardTemplates drawn = TreeCardTemplates::build_drawn(b.tree, index);
    std::unordered_map<std::string, std::string> links;
    for (int i = 0; i < n; i += 2) links["@I" + std::to_string(i) + "@"] = "p" + std::to_string(i) + ".html?a&b";
    const TreeCardLinkOf link_of = links_from(links);
    // Made on first use and kept over the round's layouts, as the window keeps them.
    const TreeCardTemplates kept = TreeCardTemplates::on_first_use(b.tree, index);
    // The cards kept as SVG per export, with and without their links.
    const TreeCardPieces pieces = TreeCardPieces::build(drawn, index);
    TreeCardPieces linked_pieces = TreeCardPieces::build(drawn, index);
    linked_pieces.keep_links(link_of);
    for (int i = 0; i < n; ++i) {
      const std::string focus = "@I" + std::to_string(i) + "@";
      const bool all = rng() % 2;
      const std::int32_t up = static_cast<std::int32_t>(rng() % 4), down = static_cast<std::int32_t>(rng() % 4);
      const TreeModel plain = layout_tree(b.tree, focus, up, down, false, 150, 48, all, chosen);
      const TreeModel indexed = layout_tree(b.tree, focus, up, down, false, 150, 48, all, chosen, nullptr, &index);
      ASSERT_EQ(indexed, plain) << "round " << round << " focus " << focus;
      const TreeModel copied =
          layout_tree(b.tree, focus, up, down, false, 150, 48, all, chosen, nullptr, &index, &templates);
      ASSERT_EQ(copied, plain) << "round " << round << " focus " << focus;
      const TreeModel lean =
          layout_tree(b.tree, focus, up, down, false, 150, 48, all, chosen, nullptr, &index, &drawn);
      std::string page = "<p>page</p>";
      append_linked_tree_card_svg(page, lean, link_of, true, true);
      ASSERT_EQ(page, "<p>page</p>" + render_tree_card_svg(plain, links, true, true))
          << "round " << round << " focus " << focus;
      // Lean: the graph persons' cards only by key and corner, in the
      // whole model's order, the whole cards between them; the rest of
      // the model and the image the same.
      LeanTreeCards cards;
      const TreeModel thin =
          layout_tree(b.tree, focus, up, down, false, 150, 48, all, chosen, nullptr, &index, &drawn, &cards);
      ASSERT_EQ(cards.keys.size(), plain.cards.size()) << "round " << round << " focus " << focus;
      ASSERT_EQ(cards.corners.size(), plain.cards.size()) << "round " << round << " focus " << focus;
      std::size_t whole = 0;
      for (std::size_t c = 0; c < plain.cards.size(); ++c) {
        const TreeCard& want = plain.cards[c];
        EXPECT_EQ(cards.corners[c], (TreePoint{want.x, want.y})) << "round " << round << " focus " << focus;
        if (c > 0 && cards.corners[c] == cards.corners[c - 1]) ++same_spot;
        if (cards.keys[c] != kNoTreeCardKey) {
          EXPECT_EQ(index.id_at(cards.keys[c]), want.id) << "round " << round << " focus " << focus << " card " << c;
          EXPECT_FALSE(want.is_focus) << "round " << round << " focus " << focus;
          continue;
        }
        ASSERT_LT(whole, thin.cards.size()) << "round " << round << " focus " << focus;
        const TreeCard& got = thin.cards[whole++];
        EXPECT_EQ(std::tie(got.id, got.name, got.life, got.x, got.y, got.is_focus, got.sex),
                  std::tie(want.id, want.name, want.life, want.x, want.y, want.is_focus, want.sex))
            << "round " << round << " focus " << focus << " card " << c;
      }
      EXPECT_EQ(whole, thin.cards.size()) << "round " << round << " focus " << focus;
      TreeModel rest = thin;
      rest.cards = plain.cards;
      ASSERT_EQ(rest, plain) << "round " << round << " focus " << focus;
      for (const bool with_kept_links : {false, true}) {
        std::string thin_page = "<p>page</p>";
        append_linked_tree_card_svg(thin_page, thin, link_of, true, true, with_kept_links ? &linked_pieces : &pieces,
                                    &cards, with_kept_links);
        ASSERT_EQ(thin_page, page) << "round " << round << " focus " << focus << " kept links " << with_kept_links;
      }
      for (const bool horizontal : {false, true}) {
        const TreeModel fresh = layout_tree(b.tree, focus, up, down, horizontal, 150, 48, all, chosen);
        const TreeModel from_kept =
            layout_tree(b.tree, focus, up, down, horizontal, 150, 48, all, chosen, nullptr, &index, &kept);
        ASSERT_EQ(from_kept, fresh) << "round " << round << " focus " << focus << " horizontal " << horizontal;
      }
    }
  }
  // Cards sharing a spot keep their id order: some layouts must have them.
  EXPECT_GT(same_spot, 0u);
}

// A random graph for the site's trees: persons with two to five children,
// parents known or not, some ids of another spelling, partners the graph
// lacks, children of other kinds or named twice, persons who are children
// of a second family, cousins who marry (partners already placed elsewhere
// in the row, whose lines then need lanes), loops.
TreeBuilder random_site_graph(std::mt19937& rng, int n) {
  TreeBuilder b;
  auto id = [&](int i) { return i % 7 == 3 ? "P" + std::to_string(i) : "@I" + std::to_string(i) + "@"; };
  const char* years[] = {"1850", "1851", "ABT 1850", "", "1850-03-02", "1852"};
  for (int i = 0; i < n; ++i) {
    const std::string born = years[rng() % std::size(years)];
    Person& p = b.person(id(i), rng() % 3 == 0 ? Sex::Female : rng() % 2 ? Sex::Male : Sex::Unknown,
                         born.empty() ? std::nullopt : std::optional(born));
    if (rng() % 3 == 0) p.name.given = "Maximiliana Josephina Theresia";
    if (rng() % 4 == 0) {
      p.death.emplace();
      p.death->date = rng() % 2 ? "1920" : "ABT 1899-12-31 (buried at sea)";
    }
  }
  // Mostly later persons as children of earlier ones, so that lines run
  // several generations deep; now and then anyone, which makes loops.
  auto nobody = [&] { return "@I" + std::to_string(n + static_cast<int>(rng() % 3)) + "@"; };
  const char* married[] = {"1890", "ABT 1890", "1905", "BET 1889 AND 1891"};
  const int families = n / 2 + static_cast<int>(rng() % 6);
  for (int f = 0; f < families; ++f) {
    const int a = static_cast<int>(rng() % static_cast<unsigned>(n));
    std::optional<std::string> p1 = id(a), p2;
    if (const unsigned k = rng() % 8; k == 0) p2 = std::nullopt;
    else if (k == 1) p2 = nobody();
    else p2 = id(static_cast<int>(rng() % static_cast<unsigned>(n)));
    if (rng() % 2) std::swap(p1, p2);
    std::vector<std::string> kids;
    for (int k = 2 + static_cast<int>(rng() % 4); k > 0; --k) {
      const int c = rng() % 6 == 0 ? static_cast<int>(rng() % static_cast<unsigned>(n))
                                   : a + 1 + static_cast<int>(rng() % 6);
      kids.push_back(c < n ? id(c) : nobody());
    }
    if (rng() % 5 == 0) kids.push_back(kids.front());
    Family& family = b.family("@F" + std::to_string(f) + "@", p1, p2, kids,
                              rng() % 3 ? std::optional(married[rng() % std::size(married)]) : std::nullopt);
    for (const std::string& child : family.children)
      if (const unsigned kind = rng() % 8; kind < 4) family.child_kinds[child] = static_cast<ChildKind>(kind);
    // Every union kind, the unknown one too, without another draw.
    if (f % 3 != 0) family.union_kind = static_cast<UnionKind>(f % 3 - 1);
  }
  return b;
}

// What the quick path met on the way, for the tests to require.
struct QuickCounts {
  std::size_t laned = 0, outside = 0, labelled = 0, grouped = 0, crowded_rows = 0;
};

// One tree on the quick path against the general passes (the lean cards
// and the model) and the cards of the whole model made through the
// graph's tables; and laid out again into one kept result, whatever it
// held before.
void expect_quick_path_same(const TreeBuilder& b, const TreeGraphIndex& index, const TreeCardTemplates& drawn,
                            const std::string& focus, std::int32_t up, std::int32_t down, bool horizontal,
                            LeanTreeLayout& kept, QuickCounts& counts, bool kept_general_too) {
  struct QuickOn {
    ~QuickOn() { set_quick_lean_layouts(true); }
  } restore;
  auto same_kept = [&](const TreeModel& model, const LeanTreeCards& cards) {
    return kept.model == model && kept.cards.keys == cards.keys && kept.cards.corners == cards.corners;
  };
  const std::string at =
      fmt::format("focus {} up {} down {} horizontal {}", focus, up, down, horizontal);
  LeanTreeCards quick_cards, general_cards;
  set_quick_lean_layouts(true);
  const TreeModel quick =
      layout_tree(b.tree, focus, up, down, horizontal, 150, 48, false, kNoChoice, nullptr, &index, &drawn, &quick_cards);
  layout_lean_tree(kept, b.tree, focus, up, down, horizontal, 150, 48, index, drawn);
  ASSERT_TRUE(same_kept(quick, quick_cards)) << at;
  set_quick_lean_layouts(false);
  const TreeModel general = layout_tree(b.tree, focus, up, down, horizontal, 150, 48, false, kNoChoice, nullptr,
                                        &index, &drawn, &general_cards);
  ASSERT_EQ(quick, general) << at;
  ASSERT_EQ(quick_cards.keys, general_cards.keys) << at;
  ASSERT_EQ(quick_cards.corners, general_cards.corners) << at;
  if (kept_general_too) {
    layout_lean_tree(kept, b.tree, focus, up, down, horizontal, 150, 48, index, drawn);
    ASSERT_TRUE(same_kept(general, general_cards)) << at;
  }
  // Against the whole model: the same cards in the same places.
  const TreeModel whole = layout_tree(b.tree, focus, up, down, horizontal, 150, 48, false, kNoChoice);
  ASSERT_EQ(quick_cards.keys.size(), whole.cards.size()) << at;
  std::size_t next_whole = 0;
  for (std::size_t c = 0; c < whole.cards.size(); ++c) {
    const TreeCard& want = whole.cards[c];
    ASSERT_EQ(quick_cards.corners[c], (TreePoint{want.x, want.y})) << at << " card " << c;
    if (quick_cards.keys[c] != kNoTreeCardKey) {
      ASSERT_EQ(index.id_at(quick_cards.keys[c]), want.id) << at << " card " << c;
      continue;
    }
    ASSERT_LT(next_whole, quick.cards.size()) << at;
    const TreeCard& got = quick.cards[next_whole++];
    ASSERT_EQ(std::tie(got.id, got.name, got.life, got.x, got.y, got.is_focus),
              std::tie(want.id, want.name, want.life, want.x, want.y, want.is_focus))
        << at << " card " << c;
    if (!got.is_focus) ++counts.outside;
  }
  TreeModel rest = quick;
  rest.cards = whole.cards;
  ASSERT_EQ(rest, whole) << at;
  for (const CoupleConnector& c : quick.connectors) {
    counts.laned += c.points.size() == 4;
    counts.labelled += c.label.has_value();
    counts.grouped += !c.other_labels.empty();
  }
  for (std::size_t c = 1; c < quick_cards.corners.size(); ++c)
    counts.crowded_rows += quick_cards.corners[c] == quick_cards.corners[c - 1];
}

// The site's trees (a drawn card set, one union, no chosen families) take
// a quick path of their own: on random graphs it gives the general passes'
// lean cards and model, and the cards of the whole model made through the
// graph's tables, at several depths each way, in both orientations; and
// laid out again into one kept result, the same each time.
TEST(TreeLayoutQuick, SameAsTheGeneralPasses) {
  std::mt19937 rng(4949);
  QuickCounts counts;
  std::size_t further = 0;
  const std::pair<std::int32_t, std::int32_t> depths[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {1, 3}, {3, 0}};
  for (int round = 0; round < 50; ++round) {
    const int n = 6 + static_cast<int>(rng() % 40);
    TreeBuilder b = random_site_graph(rng, n);
    const TreeGraphIndex index = TreeGraphIndex::build(b.tree);
    const TreeCardTemplates drawn = TreeCardTemplates::build_drawn(b.tree, index);
    // One kept result laid out again for every tree of the round, on both
    // paths: each time the same as a fresh layout, whatever it held before.
    LeanTreeLayout kept;
    auto same_kept = [&](const TreeModel& model, const LeanTreeCards& cards) {
      return kept.model == model && kept.cards.keys == cards.keys && kept.cards.corners == cards.corners;
    };
    for (const auto& [focus, person] : b.tree.persons) {
      for (const auto& [up, down] : depths)
        for (const bool horizontal : {false, true}) {
          SCOPED_TRACE(fmt::format("round {}", round));
          expect_quick_path_same(b, index, drawn, focus, up, down, horizontal, kept, counts, round % 5 == 0);
          if (::testing::Test::HasFatalFailure()) return;
          if (up > 0 && index.child_families(*index.index_of(focus)).size() >= 2) ++further;
        }
    }
    // An id nobody has, then a tree again.
    set_quick_lean_layouts(true);
    layout_lean_tree(kept, b.tree, "@NOBODY@", 2, 2, false, 150, 48, index, drawn);
    ASSERT_TRUE(same_kept(TreeModel{}, LeanTreeCards{})) << "round " << round;
    const std::string& last = b.tree.persons.begin()->first;
    LeanTreeCards again_cards;
    const TreeModel again =
        layout_tree(b.tree, last, 2, 2, false, 150, 48, false, kNoChoice, nullptr, &index, &drawn, &again_cards);
    layout_lean_tree(kept, b.tree, last, 2, 2, false, 150, 48, index, drawn);
    ASSERT_TRUE(same_kept(again, again_cards)) << "round " << round;
  }
  // Every rarer branch was met: laned couples, cards of partners the graph
  // lacks, further parent families, cards sharing a spot, couples with
  // labels and with the other labels of their group's unions.
  EXPECT_GT(counts.laned, 0u);
  EXPECT_GT(counts.labelled, 0u);
  EXPECT_GT(counts.grouped, 0u);
  EXPECT_GT(counts.outside, 0u);
  EXPECT_GT(further, 0u);
  EXPECT_GT(counts.crowded_rows, 0u);
}

// Unions the site's steps read apart from the common one on a random site
// graph, with draws of their own: a second marriage of the same, another,
// an earlier or no date, or of a date without a year; families whose id
// is not the key their partners name them by; persons married to
// themselves (named once as a spouse); families the graph lacks named
// first.
void add_odd_unions(TreeBuilder& b, std::mt19937& rng) {
  const char* second[] = {"", "1905", "1850", "ABT 1890", "sometime", "1890"};
  for (auto& [fid, family] : b.tree.families) {
    if (rng() % 3 == 0) {
      Event e;
      e.kind = EventKind::Marriage;
      if (const std::string date = second[rng() % std::size(second)]; !date.empty()) e.date = date;
      if (rng() % 2) family.events.push_back(std::move(e));
      else family.events.insert(family.events.begin(), std::move(e));
    }
    if (rng() % 9 == 0) family.id = fid + "x";
  }
  std::vector<std::string> ids;
  for (const auto& [id, person] : b.tree.persons) ids.push_back(id);
  for (std::size_t i = 0; i < ids.size(); ++i) {
    Person& person = b.tree.persons[ids[i]];
    if (rng() % 8 == 0) person.families_as_spouse.insert(person.families_as_spouse.begin(), "@GONE@");
    if (rng() % 12 != 0 || !person.families_as_spouse.empty()) continue;
    const std::string fid = "@S" + std::to_string(i) + "@";
    b.family(fid, ids[i], ids[i], {ids[(i + 1) % ids.size()]}, rng() % 2 ? std::optional("1888") : std::nullopt);
    person.families_as_spouse.assign(1, fid);
  }
}

// The same on graphs with such unions.
TEST(TreeLayoutQuick, SameAsTheGeneralPassesWithOddUnions) {
  std::mt19937 rng(4952), odd(4953);
  QuickCounts counts;
  std::size_t grouped_labels = 0, no_shown_union = 0;
  for (int round = 0; round < 30; ++round) {
    TreeBuilder b = random_site_graph(rng, 6 + static_cast<int>(rng() % 40));
    add_odd_unions(b, odd);
    const TreeGraphIndex index = TreeGraphIndex::build(b.tree);
    const TreeCardTemplates drawn = TreeCardTemplates::build_drawn(b.tree, index);
    LeanTreeLayout kept;
    for (const auto& [focus, person] : b.tree.persons) {
      for (const auto& [up, down] : {std::pair{1, 1}, std::pair{2, 2}, std::pair{0, 3}})
        for (const bool horizontal : {false, true}) {
          SCOPED_TRACE(fmt::format("round {}", round));
          expect_quick_path_same(b, index, drawn, focus, up, down, horizontal, kept, counts, round % 3 == 0);
          if (::testing::Test::HasFatalFailure()) return;
        }
      if (person.families_as_spouse.size() == 2 && person.families_as_spouse.front() == "@GONE@") ++no_shown_union;
    }
    grouped_labels += counts.grouped;
  }
  // Both sides of each rule were met: unions of several dated marriages,
  // the graph's unions and those it lacks.
  EXPECT_GT(grouped_labels, 0u);
  EXPECT_GT(counts.labelled, 0u);
  EXPECT_GT(counts.outside, 0u);
  EXPECT_GT(no_shown_union, 0u);
}

// The same where the quick path leaves its usual ways: a family of more
// children than a word has bits (some placed before their turn: a child
// who is a sibling's partner, a child named twice, a child who is the
// parents' parent), and lines deeper than the rows it sorts on the way,
// with cousins who married and a person who is their own ancestor, laid
// out to many generations and to all of them.
TEST(TreeLayoutQuick, SameAsTheGeneralPassesOnWideFamiliesAndLongLines) {
  auto id = [](int i) { return "@I" + std::to_string(i) + "@"; };
  // A couple with 70 children (@I2@ to @I71@, @I11@ named twice): @I5@
  // marries @I6@, @I7@ and @I8@ are the father's own parents, four of the
  // children have children of their own.
  TreeBuilder wide;
  for (int i = 0; i < 90; ++i) wide.person(id(i), i % 2 ? Sex::Female : Sex::Male, std::to_string(1800 + i % 13));
  {
    std::vector<std::string> kids;
    for (int i = 2; i < 72; ++i) kids.push_back(id(i));
    kids.push_back(id(11));
    wide.family("@F1@", id(0), id(1), kids, "1799");
    wide.family("@F2@", id(7), id(8), {id(0)});
    wide.family("@F3@", id(5), id(6), {id(72), id(73)}, "1830");
    for (int k = 0; k < 4; ++k) wide.family("@F" + std::to_string(4 + k) + "@", id(2 + k * 3), id(80 + k), {id(74 + k)});
  }
  // A line of 40 generations: each a couple and two children, the first
  // child carrying the line; the man of generation 20 has a child with his
  // father's sister, and the top's father is the man of generation 25.
  TreeBuilder deep;
  int next = 0;
  std::vector<int> line;
  for (int g = 0; g < 40; ++g) {
    const int father = next++, mother = next++;
    deep.person(id(father), Sex::Male, std::to_string(1500 + 25 * g));
    deep.person(id(mother), Sex::Female, std::to_string(1502 + 25 * g));
    line.push_back(father);
    if (g > 0) deep.tree.families["@F" + std::to_string(g - 1) + "@"].children.push_back(id(father));
    deep.family("@F" + std::to_string(g) + "@", id(father), id(mother), {}, std::to_string(1520 + 25 * g));
  }
  for (int g = 0; g < 40; ++g) {
    const std::string fam = "@F" + std::to_string(g) + "@";
    const int sibling = next++;
    deep.person(id(sibling), Sex::Female, std::to_string(1503 + 25 * g));
    deep.tree.families[fam].children.push_back(id(sibling));
  }
  for (auto& [fid, family] : deep.tree.families)
    for (const std::string& c : family.children) deep.tree.persons[c].families_as_child.push_back(fid);
  deep.family("@C1@", id(line[20]), id(next - 40 + 19), {id(next)}, "2000");
  deep.person(id(next++), Sex::Male, "2001");
  deep.family("@C2@", id(line[25]), std::nullopt, {id(line[0])});

  struct Case {
    const char* what;
    const TreeBuilder* graph;
    std::vector<std::string> focuses;
    std::vector<std::pair<std::int32_t, std::int32_t>> depths;
  };
  constexpr std::int32_t kAll = 2147483647;
  const Case cases[] = {
      {"wide family", &wide, {id(0), id(1), id(5), id(11), id(71), id(7)}, {{1, 1}, {2, 2}, {3, 3}}},
      {"long line", &deep, {id(line[0]), id(line[20]), id(line[39]), id(next - 1)},
       {{2, 2}, {9, 9}, {20, 20}, {2, 30}, {30, 0}, {kAll, kAll}}},
  };
  for (const Case& c : cases) {
    const TreeGraphIndex index = TreeGraphIndex::build(c.graph->tree);
    const TreeCardTemplates drawn = TreeCardTemplates::build_drawn(c.graph->tree, index);
    LeanTreeLayout kept;
    QuickCounts counts;
    for (const std::string& focus : c.focuses)
      for (const auto& [up, down] : c.depths)
        for (const bool horizontal : {false, true}) {
          SCOPED_TRACE(c.what);
          expect_quick_path_same(*c.graph, index, drawn, focus, up, down, horizontal, kept, counts, true);
          if (::testing::Test::HasFatalFailure()) return;
        }
  }
  // The deep random graphs of the first test, past the rows sorted on the way.
  std::mt19937 rng(4951);
  for (int round = 0; round < 10; ++round) {
    TreeBuilder b = random_site_graph(rng, 30 + static_cast<int>(rng() % 60));
    const TreeGraphIndex index = TreeGraphIndex::build(b.tree);
    const TreeCardTemplates drawn = TreeCardTemplates::build_drawn(b.tree, index);
    LeanTreeLayout kept;
    QuickCounts counts;
    for (const auto& [focus, person] : b.tree.persons)
      for (const auto& [up, down] : {std::pair{9, 9}, std::pair{0, 20}, std::pair{kAll, kAll}}) {
        SCOPED_TRACE(fmt::format("random round {}", round));
        expect_quick_path_same(b, index, drawn, focus, up, down, false, kept, counts, false);
        if (::testing::Test::HasFatalFailure()) return;
      }
  }
}

// A drawn set works out its steps on a thread of its own; a set let go
// before any layout asked for them waits for that work rather than leaving
// it to write into steps already freed (a site export cancelled early, the
// tree bench's set made and dropped).
TEST(TreeLayoutQuick, ADrawnSetDroppedAtOnceWaitsForItsSteps) {
  std::mt19937 rng(4950);
  TreeBuilder b = random_site_graph(rng, 10000);
  const TreeGraphIndex index = TreeGraphIndex::build(b.tree);
  for (int round = 0; round < 40; ++round) {
    TreeCardTemplates dropped = TreeCardTemplates::build_drawn(b.tree, index);
  }
  // And one kept: its steps are whole once asked for.
  const TreeCardTemplates kept = TreeCardTemplates::build_drawn(b.tree, index);
  LeanTreeCards cards;
  const TreeModel model =
      layout_tree(b.tree, "@I1@", 2, 2, false, 150, 48, false, kNoChoice, nullptr, &index, &kept, &cards);
  const TreeModel whole = layout_tree(b.tree, "@I1@", 2, 2, false, 150, 48, false, kNoChoice);
  EXPECT_EQ(cards.keys.size(), whole.cards.size());
  EXPECT_EQ(model.connectors, whole.connectors);
}

// The shortcuts of the layout against the forms they stand for, on random
// graphs: the group count against partner_groups_of, the once-keyed birth
// order against sort_person_ids_by_birth_year.
TEST(TreeLayoutShortcuts, EqualTheReferenceForms) {
  std::mt19937 rng(4917);
  for (int round = 0; round < 40; ++round) {
    TreeBuilder b;
    const int n = 4 + static_cast<int>(rng() % 30);
    const char* years[] = {"1850", "1851", "ABT 1850", "", "BEF 1900", "1850-03-02", "not a date"};
    for (int i = 0; i < n; ++i) {
      const std::string born = years[rng() % std::size(years)];
      b.person("@I" + std::to_string(i) + "@", Sex::Unknown, born.empty() ? std::nullopt : std::optional(born));
    }
    auto pick = [&] { return "@I" + std::to_string(rng() % (n + 2)) + "@"; };  // some ids are nobody
    for (int f = static_cast<int>(rng() % 25); f > 0; --f)
      b.family("@F" + std::to_string(f) + "@", rng() % 5 ? std::optional(pick()) : std::nullopt,
               rng() % 3 ? std::optional(pick()) : std::nullopt, {}, rng() % 2 ? std::optional("1890") : std::nullopt);
    // A membership the family does not confirm, and a family that is gone.
    b.tree.persons["@I0@"].families_as_spouse.push_back("@F1@");
    b.tree.persons["@I1@"].families_as_spouse.push_back("@GONE@");
    std::vector<std::string> ids;
    for (int i = 0; i < n + 2; ++i) {
      const std::string id = "@I" + std::to_string(i) + "@";
      ASSERT_EQ(partner_group_count(b.tree, id), partner_groups_of(b.tree, id).size()) << round << " " << id;
      if (rng() % 3) ids.push_back(id);
    }
    std::shuffle(ids.begin(), ids.end(), rng);
    std::vector<std::string> once = ids, reference = ids;
    sort_unique_ids_by_birth_year(once, b.tree);
    sort_person_ids_by_birth_year(reference, b.tree);
    ASSERT_EQ(once, reference) << "round " << round;
  }
}

// The layout makes each year label of a "YYYY-MM-DD" date once per year:
// every such date of a year must have that year's label.
TEST(TreeLayoutShortcuts, FullDatesShareTheirYearsLabel) {
  for (int year : {1000, 1066, 1582, 1752, 1850, 1900, 1999, 2024, 9999})
    for (int month = 1; month <= 12; ++month)
      for (int day = 1; day <= 28; ++day) {
        const std::string text = fmt::format("{:04}-{:02}-{:02}", year, month, day);
        ASSERT_EQ(plain_full_date_year(text), year) << text;
        ASSERT_EQ(date_year_label(text), date_year_label(fmt::format("{:04}-01-01", year))) << text;
      }
  for (const char* other : {"0850-01-01", "1850-00-10", "1850-13-01", "1850-02-29", "1850-02-00", "1850-2-10",
                            " 1850-02-10", "1850-02-10 ", "1850/02/10", "185a-02-10", "ABT 1850", "1850"})
    EXPECT_FALSE(plain_full_date_year(other)) << other;
}

// The layout's life labels (made once per date text and per pair) equal
// each card's own.
TEST(TreeLayoutShortcuts, LayoutLifeLabelsEqualTheCards) {
  std::mt19937 rng(4918);
  const char* dates[] = {"1850", "1851", "ABT 1850", "BEF 1900", "1850-03-02", "1850-11-20", "1851-03-02",
                         "1850-02-30", "BET 1850 AND 1860", "not a date", " 1850 ", ""};
  for (int round = 0; round < 20; ++round) {
    TreeBuilder b;
    const int n = 6 + static_cast<int>(rng() % 40);
    for (int i = 0; i < n; ++i) {
      const std::string born = dates[rng() % std::size(dates)];
      Person& p = b.person("@I" + std::to_string(i) + "@", rng() % 2 ? Sex::Male : Sex::Female,
                           born.empty() ? std::nullopt : std::optional(born));
      if (const std::string died = dates[rng() % std::size(dates)]; !died.empty()) {
        p.death = Event{};
        p.death->date = died;
      }
    }
    for (int f = 0; f < n / 2; ++f) {
      std::vector<std::string> children;
      for (int c = 2 * f + 1; c <= 2 * f + 3 && c < n; ++c) children.push_back("@I" + std::to_string(c) + "@");
      b.family("@F" + std::to_string(f) + "@", "@I" + std::to_string(f) + "@",
               "@I" + std::to_string(n - 1 - f) + "@", children);
    }
    const TreeModel m = layout_tree(b.tree, "@I0@", 12, 12, false, 150, 48, false, kNoChoice);
    ASSERT_FALSE(m.cards.empty());
    for (const TreeCard& card : m.cards)
      EXPECT_EQ(card.life, build_tree_card(b.tree, card.id, 0, 0, false).life) << round << " " << card.id;
  }
}

}  // namespace
}  // namespace corvane::ui

namespace corvane::ui {
namespace {

// The public passes keep what earlier calls on the same state placed and
// visited, persons the graph lacks included, and hand it back by id.
TEST(TreePlacementState, CallsOnOneStateSeeEachOther) {
  TreeBuilder b;
  b.person("@P@", Sex::Male);
  b.person("@Q@", Sex::Female);
  b.person("@K@", Sex::Male);
  b.family("@F1@", "@P@", "@Q@", {"@K@"});
  PlacementState s = PlacementState::create(b.tree, false, kNoChoice);
  struct Step {
    std::string person;
    PlaceOutcome outcome;
    float slot;
  };
  const Step steps[] = {
      {"@P@", PlaceOutcome::NewlyPlaced, 0.0f},
      {"@P@", PlaceOutcome::AlreadyPlaced, 0.0f},
      {"@NOBODY@", PlaceOutcome::NewlyPlaced, kTreeLeafStep},
      {"@NOBODY@", PlaceOutcome::AlreadyPlaced, kTreeLeafStep},
  };
  for (const Step& step : steps) {
    const auto [outcome, slot] = place_in_next_slot(s, step.person, 0);
    EXPECT_EQ(outcome, step.outcome) << step.person;
    EXPECT_FLOAT_EQ(slot, step.slot) << step.person;
  }
  EXPECT_FLOAT_EQ(s.cursor, 2 * kTreeLeafStep);
  PreparedGroup group;
  group.partner = "@NOBODY@";
  EXPECT_EQ(place_partner_of_union(s, 0, 0.0f, group).first, PlaceOutcome::AlreadyPlaced);
  ASSERT_EQ(s.couples.size(), 1u);
  EXPECT_FLOAT_EQ(s.couples[0].slot_b, kTreeLeafStep);
  // Already visited: its slot comes back and nothing below it is placed.
  EXPECT_FLOAT_EQ(place_descendants(s, "@P@", 0, 2), 0.0f);
  EXPECT_EQ(s.positions.size(), 2u);
  EXPECT_TRUE(s.visited.contains("@NOBODY@"));
  // A fresh person of the graph is laid out with its family, beside them.
  PlacementState t = PlacementState::create(b.tree, false, kNoChoice);
  place_in_next_slot(t, "@Q@", 0);
  place_descendants(t, "@P@", 0, 1);
  EXPECT_FLOAT_EQ(slot_of(t, "@Q@"), 0.0f);
  EXPECT_EQ(t.positions.at("@K@").generation, 1);
  EXPECT_EQ(t.positions.size(), 3u);
}

}  // namespace
}  // namespace corvane::ui
