// build_tree_model: the generations of each view, the too-large check, the
// card size, and the relations pass with its added cards and lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "gui/views/tree/layout.hpp"
#include "gui/views/tree/model.hpp"
#include "i18n/relation_kinds.hpp"
#include "tree_fixture.hpp"

namespace corvane::ui {
namespace {

using testing::TreeBuilder;

// Runs build_tree_model on small hand-made graphs and checks the cards, links, connectors and
// relation lines it returns. The fixture saves the registered relation kinds, registers three with
// one placement each, and puts the saved ones back afterwards, so later tests see the kinds they
// expect. Most tests measure with plain(), whose cards are 150 wide and 48 high, and the expected
// coordinates are built from that size. The last test instead compares models built with a shared
// index and kept cards against fresh ones on random graphs.
class TreeModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = relation_kinds_snapshot();
    const std::vector<RelationKindEntry> kinds{
        {"godparent", std::nullopt, false, RelationPlacement::Above},
        {"friend", std::nullopt, false, RelationPlacement::Same},
        {"apprentice", std::nullopt, false, RelationPlacement::Below},
    };
    set_relation_kinds(kinds, {});
  }
  void TearDown() override { set_relation_kinds(saved_, {}); }

  static TreeOptions plain() {
    TreeOptions o;
    // With portraits on, a card is 196 wide instead of 150 and its height starts from 62, so the
    // positions expected below hold only with them off.
    o.portraits = false;
    return o;
  }

  std::vector<RelationKindEntry> saved_;
};

// The result points into m.cards, or is null when the id has no card. It is good only while that
// model lives, so keep the model in a variable before calling this.
const TreeCard* find_card(const TreeModel& m, const std::string& id) {
  auto it = std::find_if(m.cards.begin(), m.cards.end(), [&](const TreeCard& c) { return c.id == id; });
  return it == m.cards.end() ? nullptr : &*it;
}

TEST_F(TreeModelTest, NoFocusAndDepthZero) {
  TreeBuilder b;
  b.person("@X@");
  TreeModel none = build_tree_model(b.tree, std::nullopt, plain());
  // No focus gives a default-made model, which already carries the card width of 150.
  EXPECT_EQ(none, TreeModel{});
  EXPECT_EQ(none.card_width, 150);
  TreeOptions o = plain();
  o.depth = 0;
  TreeModel zero = build_tree_model(b.tree, std::string("@X@"), o);
  ASSERT_EQ(zero.cards.size(), 1u);
  EXPECT_TRUE(zero.cards[0].is_focus);
  TreeModel gone = build_tree_model(b.tree, std::string("@GONE@"), o);
  // A focus the graph lacks also gives no cards, yet too_large stays false: an empty model alone
  // does not mean the tree was refused.
  EXPECT_TRUE(gone.cards.empty());
  EXPECT_FALSE(gone.too_large);
}

TEST_F(TreeModelTest, TooManyDescendants) {
  // The limit is inclusive and leaves out the focus: X with 3000 children, 3001 persons in all, is
  // still drawn, and one more child is refused.
  for (int n : {3000, 3001}) {
    TreeBuilder b;
    b.person("@X@", Sex::Male);
    std::vector<std::string> kids;
    for (int i = 0; i < n; ++i) kids.push_back(b.person("@K" + std::to_string(i) + "@").id);
    b.family("@F@", "@X@", std::nullopt, kids);
    for (TreeView view : {TreeView::Hourglass, TreeView::Descendants, TreeView::Ancestors}) {
      TreeOptions o = plain();
      o.view = view;
      o.depth = 1;
      TreeModel m = build_tree_model(b.tree, std::string("@X@"), o);
      // The Ancestors view draws none of the children, so their number cannot make it too large.
      const bool refused = n > 3000 && view != TreeView::Ancestors;
      EXPECT_EQ(m.too_large, refused) << n << " " << enum_name(view);
      EXPECT_EQ(m.cards.empty(), refused);
      if (refused) {
        EXPECT_EQ(m.card_width, 150);
      }
      // At depth 0 the children are outside the tree, so even 3001 of them do not refuse it: the
      // check follows the depth asked for.
      o.depth = 0;
      EXPECT_FALSE(build_tree_model(b.tree, std::string("@X@"), o).too_large);
    }
  }
}

TEST_F(TreeModelTest, CardSizes) {
  TreeBuilder b;
  b.person("@X@", Sex::Male, std::nullopt, "Short");
  TreeOptions o = plain();
  o.occupation = true;
  o.birthplace = true;
  TreeModel m = build_tree_model(b.tree, std::string("@X@"), o);
  EXPECT_EQ(m.card_width, 150);
  // Both text switches raise the height to 76, although X was given neither an occupation nor a
  // birthplace here: the room follows the switches.
  EXPECT_EQ(m.card_height, 76);
  // Adding the same id again gives X a longer name. It no longer fits one line at this width, and
  // the card grows by 16, from 76 to 92.
  b.person("@X@", Sex::Male, std::nullopt, "A name of twenty chars");
  EXPECT_EQ(build_tree_model(b.tree, std::string("@X@"), o).card_height, 92);
  o.portraits = true;
  o.birthplace = false;
  TreeModel p = build_tree_model(b.tree, std::string("@X@"), o);
  EXPECT_EQ(p.card_width, 196);
  EXPECT_EQ(p.card_height, 62 + 16);
}

TEST_F(TreeModelTest, DescendantMarkerFillsCounts) {
  TreeBuilder b;
  b.person("@X@", Sex::Male);
  b.person("@C@");
  b.person("@G@");
  b.family("@F1@", "@X@", std::nullopt, {"@C@"});
  b.family("@F2@", "@C@", std::nullopt, {"@G@"});
  TreeOptions o = plain();
  EXPECT_EQ(build_tree_model(b.tree, std::string("@X@"), o).cards[0].descendants, 0u) << "not drawn, not counted";
  o.marker = TreeMarker::Descendants;
  TreeModel m = build_tree_model(b.tree, std::string("@X@"), o);
  // The child and the grandchild, reached through two families, make 2. With the marker off the
  // same field stays 0.
  EXPECT_EQ(m.cards[0].descendants, 2u);
  TreeGraphIndex index = TreeGraphIndex::build(b.tree);
  // An index made beforehand may only save work; the whole model must come out equal.
  EXPECT_EQ(build_tree_model(b.tree, std::string("@X@"), o, &index), m);
}

// A row of three shown persons: father, mother and the focus child below.
TreeBuilder family_of_three() {
  TreeBuilder b;
  b.person("@A@", Sex::Male);
  b.person("@B@", Sex::Female);
  b.person("@X@", Sex::Male);
  b.family("@F@", "@A@", "@B@", {"@X@"});
  return b;
}

TEST_F(TreeModelTest, LinesBetweenShownPersons) {
  TreeBuilder b = family_of_three();
  b.tree.persons["@A@"].relations = {{"friend", "@B@"}, {"godparent", "@B@"}};
  b.tree.persons["@B@"].relations = {{"friend", "@A@"}};
  // The same tree with relations off is the yardstick: lines between persons already shown must
  // not change the width or height.
  TreeModel without = build_tree_model(b.tree, std::string("@X@"), [] {
    TreeOptions o = plain();
    o.show_relations = false;
    return o;
  }());
  TreeModel m = build_tree_model(b.tree, std::string("@X@"), plain());
  EXPECT_EQ(m.cards.size(), 3u);
  EXPECT_EQ(m.width, without.width);
  EXPECT_EQ(m.height, without.height);
  ASSERT_EQ(m.relation_lines.size(), 2u) << "the same kind in both notes is one line";
  EXPECT_EQ(m.relation_lines[0].kind, "friend");
  EXPECT_EQ(m.relation_lines[0].index, 0u);
  EXPECT_EQ(m.relation_lines[1].kind, "godparent");
  EXPECT_EQ(m.relation_lines[1].index, 1u);
  // A and B side by side: from A's right edge to B's left edge at mid-height.
  const TreeCard& a = *find_card(m, "@A@");
  const TreeCard& bb = *find_card(m, "@B@");
  EXPECT_FLOAT_EQ(m.relation_lines[0].from.x, a.x + 150);
  // Half of the 48 card height is 24.
  EXPECT_FLOAT_EQ(m.relation_lines[0].from.y, a.y + 24);
  EXPECT_FLOAT_EQ(m.relation_lines[0].to.x, bb.x);
  // X below A: top and bottom edges at mid-width.
  b.tree.persons["@X@"].relations = {{"friend", "@A@"}};
  // The earlier notes have to go, or the lines between A and B would be counted along with the one
  // from X.
  b.tree.persons["@A@"].relations.clear();
  b.tree.persons["@B@"].relations.clear();
  TreeModel v = build_tree_model(b.tree, std::string("@X@"), plain());
  ASSERT_EQ(v.relation_lines.size(), 1u);
  const TreeCard& x = *find_card(v, "@X@");
  // first = "@A@" (byte order): from A's bottom towards X's top.
  EXPECT_FLOAT_EQ(v.relation_lines[0].from.y, find_card(v, "@A@")->y + 48);
  EXPECT_FLOAT_EQ(v.relation_lines[0].to.y, x.y);
}

TEST_F(TreeModelTest, RelativeOutsideTheTreeGetsACard) {
  TreeBuilder b = family_of_three();
  b.person("@O@", Sex::Female);
  // The godparent kind is placed Above and the note is A's, so O belongs one row over A.
  b.tree.persons["@A@"].relations = {{"godparent", "@O@"}};
  TreeModel m = build_tree_model(b.tree, std::string("@X@"), plain());
  ASSERT_EQ(m.cards.size(), 4u);
  // Built only after the note was added, as the index has to know who holds relations.
  const TreeGraphIndex index = TreeGraphIndex::build(b.tree);
  EXPECT_EQ(build_tree_model(b.tree, std::string("@X@"), plain(), &index), m) << "the index's relation holders";
  // Cards added by the relations pass come after the tree's own, so the new one is last.
  const TreeCard& o = m.cards.back();
  EXPECT_EQ(o.id, "@O@");
  EXPECT_TRUE(o.via_relation);
  // Above A's row (y 24): that moves everything down so O starts at y 24.
  EXPECT_FLOAT_EQ(o.y, 24);
  const TreeCard& a = *find_card(m, "@A@");
  // O's row starts at the margin of 24, its card takes 48 and the gap between rows 76, which puts
  // A at 148. The whole tree has thus moved down by 124.
  EXPECT_FLOAT_EQ(a.y, 24 + 48 + 76);
  EXPECT_FLOAT_EQ(o.x, a.x) << "nothing else on that row: k = 0 is free";
  // Before the move the parents' cards end at 24 + 48 = 72, and half of the 76 gap is 38, so the
  // bus lay at 110. It is now at 234.
  EXPECT_FLOAT_EQ(m.links[0].bus, 110 + 124) << "links move with the cards";
  EXPECT_FLOAT_EQ(m.connectors[0].points[0].y, 48 + 124);
  // X's row starts at 148 + 124 = 272; its card of 48 and the bottom margin of 24 give 344.
  EXPECT_FLOAT_EQ(m.height, a.y + 124 + 48 + 24);
  ASSERT_EQ(m.relation_lines.size(), 1u);
  EXPECT_FLOAT_EQ(m.relation_lines[0].from.y, a.y) << "leaves A's top";
}

TEST_F(TreeModelTest, ReversedPlacementForTheFocusOnly) {
  TreeBuilder b = family_of_three();
  b.person("@P@");
  b.person("@Q@");
  b.tree.persons["@P@"].relations = {{"godparent", "@X@"}};  // P is X's godparent's... below X
  b.tree.persons["@Q@"].relations = {{"godparent", "@A@"}};  // to a shown person who is not the focus
  TreeModel m = build_tree_model(b.tree, std::string("@X@"), plain());
  // A note held by someone outside the tree brings in its holder only when it names the focus. P
  // names X and gets the fourth card; Q names A and gets none.
  ASSERT_EQ(m.cards.size(), 4u) << "Q gets nothing";
  const TreeCard& p = m.cards.back();
  const TreeCard& x = *find_card(m, "@X@");
  EXPECT_EQ(p.id, "@P@");
  // Godparents go above, so the holder P lands on the opposite side, one row of 48 + 76 under X.
  EXPECT_FLOAT_EQ(p.y, x.y + 48 + 76);
  EXPECT_FLOAT_EQ(p.x, x.x);
  EXPECT_EQ(m.relation_lines.size(), 1u);
}

TEST_F(TreeModelTest, BesideTakesAStepAndOneCardServesTwoAnchors) {
  TreeBuilder b = family_of_three();
  b.person("@O@");
  b.tree.persons["@X@"].relations = {{"friend", "@O@"}};
  b.tree.persons["@B@"].relations = {{"friend", "@O@"}};
  // This adds no card because the graph has no such person. An unregistered kind alone would not
  // prevent one, as the second half of this test shows.
  b.tree.persons["@A@"].relations = {{"unknown kind", "@NOBODY@"}};
  TreeModel m = build_tree_model(b.tree, std::string("@X@"), plain());
  ASSERT_EQ(m.cards.size(), 4u);
  const TreeCard& o = m.cards.back();
  // Candidates by anchor: "@B@" first; B's row is the top row: +1 step is free.
  const TreeCard& bb = *find_card(m, "@B@");
  // One step sideways is 190: a card of 150 and a gap of 40.
  EXPECT_FLOAT_EQ(o.x, bb.x + 190);
  EXPECT_FLOAT_EQ(o.y, bb.y);
  // O has a single card, but B and X each get their own line to it.
  EXPECT_EQ(m.relation_lines.size(), 2u);
  // A Beside relative of X: its own spot is never taken; +1 is free.
  TreeBuilder c = family_of_three();
  c.person("@O@");
  // A kind that was never registered is treated as Beside and still brings in its person.
  c.tree.persons["@X@"].relations = {{"unregistered", "@O@"}};
  TreeModel n = build_tree_model(c.tree, std::string("@X@"), plain());
  EXPECT_FLOAT_EQ(n.cards.back().x, find_card(n, "@X@")->x + 190);
  EXPECT_FLOAT_EQ(n.cards.back().y, find_card(n, "@X@")->y);
  // +1 taken by B? X at 176: +1 is 366, free on X's row; B's row is above.
}

TEST_F(TreeModelTest, CollisionsStepBothWays) {
  TreeBuilder b = family_of_three();
  b.person("@O1@");
  b.person("@O2@");
  b.person("@O3@");
  b.tree.persons["@X@"].relations = {{"friend", "@O1@"}, {"friend", "@O2@"}, {"friend", "@O3@"}};
  TreeModel m = build_tree_model(b.tree, std::string("@X@"), plain());
  const float x = find_card(m, "@X@")->x;
  std::vector<float> xs;
  // Differences from X are compared because the step to the left can push the whole model right;
  // distances between cards survive that shift.
  for (const char* id : {"@O1@", "@O2@", "@O3@"}) xs.push_back(find_card(m, id)->x - x);
  // +1, then -1, then +2 (all relative to X, before any shift to the margin).
  EXPECT_EQ(xs, (std::vector<float>{190, -190, 380}));
  float min_x = 1e9f;
  for (const TreeCard& c : m.cards) min_x = std::min(min_x, c.x);
  // Wherever the added cards went, the leftmost one must end at the margin of 24.
  EXPECT_FLOAT_EQ(min_x, 24);
}

// The cards kept as the window keeps them (made on first use, over many
// trees of one graph) give the models a fresh build gives: every view, the
// marker's counts and the relations' own cards included.
TEST_F(TreeModelTest, KeptCardsGiveTheFreshModels) {
  // The fixed seed repeats the same graphs on each run of one build, so a failing round and focus
  // can be found again.
  std::mt19937 rng(4949);
  const char* years[] = {"1850", "1851", "ABT 1850", "", "1850-03-02", "BET 1849 AND 1852"};
  const char* kinds[] = {"godparent", "friend", "apprentice", "unregistered"};
  for (int round = 0; round < 30; ++round) {
    TreeBuilder b;
    const int n = 4 + static_cast<int>(rng() % 30);
    for (int i = 0; i < n; ++i) {
      const std::string born = years[rng() % std::size(years)];
      Person& p = b.person("@I" + std::to_string(i) + "@", rng() % 2 ? Sex::Male : Sex::Female,
                           born.empty() ? std::nullopt : std::optional(born), rng() % 3 ? "Anna" : "");
      if (rng() % 4 == 0) p.sources.emplace_back();
    }
    // With n = 4 the persons are @I0@ to @I3@, while this can also return @I4@ and @I5@, which
    // nobody has.
    auto pick = [&] { return "@I" + std::to_string(rng() % (n + 2)) + "@"; };  // some ids are nobody
    for (int f = static_cast<int>(rng() % 20); f > 0; --f) {
      std::vector<std::string> kids;
      for (int k = static_cast<int>(rng() % 4); k > 0; --k) kids.push_back(pick());
      b.family("@F" + std::to_string(f) + "@", rng() % 5 ? std::optional(pick()) : std::nullopt,
               rng() % 3 ? std::optional(pick()) : std::nullopt, kids,
               rng() % 2 ? std::optional(years[rng() % std::size(years)]) : std::nullopt);
    }
    for (auto& [id, person] : b.tree.persons)
      for (int r = static_cast<int>(rng() % 3); r > 0; --r) person.relations.push_back({kinds[rng() % 4], pick()});
    const TreeGraphIndex index = TreeGraphIndex::build(b.tree);
    // One set serves all the trees of this graph while view, depth and switches change, so
    // anything an earlier tree left in a kept card would show up as a difference in a later model.
    const TreeCardTemplates kept = TreeCardTemplates::on_first_use(b.tree, index);
    for (int i = 0; i < n + 1; ++i) {
      // The range reaches one past the last person, so now and then the focus is nobody.
      const std::string focus = "@I" + std::to_string(rng() % (n + 1)) + "@";
      TreeOptions o;
      o.depth = static_cast<std::int32_t>(rng() % 4);
      o.view = static_cast<TreeView>(rng() % 3);
      o.marker = rng() % 2 ? TreeMarker::Descendants : TreeMarker::None;
      o.show_all_spouses = rng() % 2;
      o.show_relations = rng() % 4 != 0;
      o.horizontal = rng() % 2;
      o.occupation = rng() % 2;
      // Built with neither index nor kept cards, so it shares nothing with the model it is
      // compared to.
      const TreeModel fresh = build_tree_model(b.tree, focus, o);
      ASSERT_EQ(build_tree_model(b.tree, focus, o, &index, &kept), fresh) << "round " << round << " focus " << focus;
    }
  }
}

}  // namespace
}  // namespace corvane::ui
