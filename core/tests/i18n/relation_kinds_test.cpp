/*
 * Exercises a process-wide registry of relation kinds that are found by index, by name or by the
 * label of the current language. The fixture installs a small English locale table, the test fills
 * the registry through set_relation_kinds, and the queries then combine the two. Built-in kinds
 * come first and vocabulary kinds follow, so the order in which entries are added decides their
 * indexes. A kind that is not registered is no error: it gets an index made from a hash and keeps
 * its own text as label. Both registry and locale table outlive a test, so the fixture resets them
 * afterwards.
 */
#include "i18n/relation_kinds.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "i18n/locale.hpp"

namespace corvane::relation_kinds_test {
namespace {

constexpr std::string_view kEnglish = R"(
[relkind]
adoptive_parent = "Adoptive parent"
godparent = "Godparent"
guardian = "Guardian"
witness = "Witness"
informant = "Informant"
clergy = "Clergy"
midwife = "Midwife"
neighbour = "Neighbour"
friend = "Friend"
)";
// Only two of the nine labels are given, so the other seven must come from the English table
// beneath.
constexpr std::string_view kPolish = R"(
[relkind]
godparent = "Chrzestny"
witness = "Świadek"
)";
constexpr std::string_view kGerman = R"(
[relkind]
godparent = "Pate"
witness = "Zeuge"
)";

// The lambda returns views of string constants, so they remain valid while the table is being
// built.
LocaleTable table(std::string_view code) {
  return build_locale_table(code, [](std::string_view c) -> std::optional<std::string_view> {
    if (c == "en") return kEnglish;
    if (c == "pl") return kPolish;
    if (c == "de") return kGerman;
    return std::nullopt;
  });
}

// Position in this list is the kind's index: godparent is 0 and adoptive_parent, the only hidden
// kind, is 8. Reordering or adding entries breaks the numbers expected below.
std::vector<RelationKindEntry> builtin_kinds() {
  using P = RelationPlacement;
  std::vector<RelationKindEntry> kinds;
  // The key is derived from the name: "witness" gives "relkind.witness", which is the flattened
  // key of the entry in the [relkind] section.
  auto add = [&](std::string name, bool hidden, P placement) {
    kinds.push_back({name, "relkind." + name, hidden, placement});
  };
  add("godparent", false, P::Above);
  add("guardian", false, P::Above);
  add("witness", false, P::Same);
  add("informant", false, P::Same);
  add("clergy", false, P::Same);
  add("midwife", false, P::Same);
  add("neighbour", false, P::Same);
  add("friend", false, P::Same);
  add("adoptive_parent", true, P::Above);
  return kinds;
}

struct RelationKindsTest : ::testing::Test {
  void SetUp() override { install_locale_table(table("en")); }
  void TearDown() override {
    set_relation_kinds({}, {});
    set_locale("en");
  }
  // Replaces the whole registry. It does not fix the language, because labels are looked up when
  // they are asked for.
  void registry(std::vector<RelationEntry> vocabulary = {}) {
    set_relation_kinds(builtin_kinds(), vocabulary);
  }
};

// Each FNV-1a step XORs one byte into the hash and multiplies by 16777619, keeping the low 32
// bits. The "\xff" case writes out that single step by hand.
TEST(Fnv1a, PublishedVectorsAndWrapAround) {
  EXPECT_EQ(fnv1a_32(""), 0x811c9dc5u);
  EXPECT_EQ(fnv1a_32("a"), 0xe40c292cu);
  EXPECT_EQ(fnv1a_32("foobar"), 0xbf9cf968u);
  // Bytes above 0x7F must not be sign-extended before the XOR.
  EXPECT_EQ(fnv1a_32("\xff"), (0x811c9dc5u ^ 0xffu) * 16777619u);
}

TEST_F(RelationKindsTest, IndexOfRegisteredAndUnregisteredKinds) {
  registry();
  EXPECT_EQ(relation_kind_index("godparent"), 0u);
  EXPECT_EQ(relation_kind_index("ADOPTIVE_PARENT"), 8u);
  // An unregistered kind gets the registry size plus the hash of its lower-cased text, so it lies
  // past the registered indexes 0 to 8 and does not depend on case.
  EXPECT_EQ(relation_kind_index("Cousin"), 9u + fnv1a_32("cousin"));
  EXPECT_EQ(relation_kind_index("COUSIN"), relation_kind_index("cousin"));
  // A hash near 2^32 is added without sign extension or truncation.
  EXPECT_EQ(relation_kind_index(""), 9u + 2166136261u);
  // The whole text is lower-cased at once, so a Greek final sigma stays final.
  EXPECT_EQ(relation_kind_index("ΟΔΟΣ"), 9u + fnv1a_32("οδος"));
}

TEST_F(RelationKindsTest, EmptyRegistryKnowsNoKind) {
  set_relation_kinds({}, {});
  // With no entries the size is 0, so the index is the bare hash.
  EXPECT_EQ(relation_kind_index("godparent"), fnv1a_32("godparent"));
  EXPECT_EQ(relation_kind_label("godparent"), "godparent");
  // The English table does hold the label "Godparent", but labels are matched only for registered
  // kinds, so the text comes back with its capital.
  EXPECT_EQ(canonical_relation_kind("Godparent"), "Godparent");
  EXPECT_FALSE(find_relation_kind("godparent"));
}

TEST_F(RelationKindsTest, VocabularyKindsFollowTheBuiltInOnes) {
  // "Witness" matches a built-in name and is dropped; the other three are appended as 9, 10 and
  // 11, which makes 9 + 3 = 12 entries.
  registry({{"Witness", RelationPlacement::Below},
            {"Cousin", RelationPlacement::Same},
            {"Świadek", RelationPlacement::Below},
            {"Cousin", RelationPlacement::Below}});
  auto kinds = relation_kinds_snapshot();
  ASSERT_EQ(kinds.size(), 12u);  // Witness is built in; the second Cousin stays too
  auto witness = find_relation_kind("WITNESS");
  ASSERT_TRUE(witness);
  EXPECT_EQ(witness->name, "witness");
  EXPECT_EQ(witness->key, "relkind.witness");
  // The built-in placement stays; the vocabulary's Below for the same name is ignored.
  EXPECT_EQ(witness->placement, RelationPlacement::Same);

  EXPECT_EQ(relation_kind_label("COUSIN"), "Cousin");
  EXPECT_EQ(canonical_relation_kind("COUSIN"), "Cousin");
  EXPECT_EQ(relation_kind_index("cousin"), 9u);
  EXPECT_EQ(find_relation_kind("cousin")->placement, RelationPlacement::Same);  // the first

  // Only ASCII letters fold: Ś and ś differ.
  EXPECT_FALSE(find_relation_kind("świadek"));
  EXPECT_EQ(relation_kind_index("świadek"), 12u + fnv1a_32("świadek"));
  EXPECT_EQ(relation_kind_index("Świadek"), 10u);
}

TEST_F(RelationKindsTest, LabelsFollowTheCurrentLanguage) {
  registry();
  EXPECT_EQ(relation_kind_label("witness"), "Witness");
  EXPECT_EQ(relation_kind_label("unknown"), "unknown");
  // The registry is not filled again here: a new locale table alone changes the labels.
  install_locale_table(table("pl"));
  EXPECT_EQ(relation_kind_label("witness"), "Świadek");
  EXPECT_EQ(relation_kind_label("friend"), "Friend");  // English beneath Polish
  EXPECT_EQ(canonical_relation_kind("Świadek"), "witness");
  EXPECT_EQ(canonical_relation_kind("ŚWIADEK"), "witness");  // full lower-casing of labels
  EXPECT_EQ(canonical_relation_kind("WITNESS"), "witness");
  EXPECT_EQ(canonical_relation_kind("Witness"), "witness");
}

TEST_F(RelationKindsTest, LabelRuleComesBeforeCaseInsensitiveName) {
  install_locale_table(table("de"));
  // "Pate" is now both the name of a vocabulary kind and the German label of godparent, so the
  // order of the matching rules becomes visible.
  registry({{"Pate", RelationPlacement::Same}});
  EXPECT_EQ(canonical_relation_kind("Pate"), "Pate");
  // An exact name wins first, which explains the line above. "pate" is no exact name, so the label
  // rule finds godparent before the case-insensitive name rule could find "Pate".
  EXPECT_EQ(canonical_relation_kind("pate"), "godparent");
  // Spaces are not trimmed, so no rule matches and the text is returned as given.
  EXPECT_EQ(canonical_relation_kind(" godparent"), " godparent");
  // A label the German table lacks is matched in English.
  EXPECT_EQ(canonical_relation_kind("Adoptive Parent"), "adoptive_parent");
}

TEST_F(RelationKindsTest, PickListLeavesHiddenKindsOut) {
  registry();
  std::vector<std::string> pick;
  // The snapshot includes hidden kinds, so a caller building a pick list has to filter them
  // itself: 9 entries less adoptive_parent leave 8.
  for (const auto& kind : relation_kinds_snapshot()) {
    if (!kind.hidden) pick.push_back(relation_kind_label(kind.name));
  }
  EXPECT_EQ(relation_kinds_snapshot().size(), 9u);
  EXPECT_EQ(pick.size(), 8u);
  EXPECT_EQ(std::count(pick.begin(), pick.end(), "Adoptive parent"), 0);
}

}  // namespace
}  // namespace corvane::relation_kinds_test
