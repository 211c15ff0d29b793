/*
 * Checks how the next record id or union number is chosen and how id text is parsed and compared.
 * The scan of a tree gives a floor, the largest number among the keys that count. Without a vault
 * folder the next number is the floor plus one. With counters_vault set, the floor goes to a
 * counter, either the bump function passed in or the one stored in the folder, and the number it
 * returns is used as it is.
 */
#include <gtest/gtest.h>

#include "model/ids.hpp"
#include "vault/counters.hpp"
#include "vault/next_ids.hpp"

namespace corvane::ids_test {
namespace {

// Each id becomes a map key unchanged, malformed ones included, so the tests can show which keys
// the scan passes over.
FamilyTree with_persons(std::initializer_list<const char*> ids) {
  FamilyTree t;
  for (const char* id : ids) t.persons.emplace(id, Person::create(id));
  return t;
}

TEST(ModelIds, NextPersonXref) {
  EXPECT_EQ(next_person_xref(FamilyTree{}), "@I1@");
  // The largest number decides, not the last key in byte order, which would be "@I7@".
  EXPECT_EQ(next_person_xref(with_persons({"@I3@", "@I12@", "@I7@"})), "@I13@");
  // Keys that do not count.
  EXPECT_EQ(next_person_xref(with_persons({"@I12", "@I@", "@I1a@", "@I-5@", "@I+@", "@Iż9@"})), "@I1@");
  EXPECT_EQ(next_person_xref(with_persons({"@I+5@"})), "@I6@");
  EXPECT_EQ(next_person_xref(with_persons({"@X40@"})), "@I41@");
  EXPECT_EQ(next_person_xref(with_persons({"@I007@"})), "@I8@");
  // A number that does not fit 64 bits is passed over like a malformed key instead of wrapping, so
  // the floor stays 0.
  EXPECT_EQ(next_person_xref(with_persons({"@I99999999999999999999@"})), "@I1@");  // too big
}

// A key counts when it is "@", any one ASCII byte, an optional "+", digits
// and "@"; the letter itself is not checked.
TEST(ModelIds, KeyFormsThatCountForTheNextXref) {
  struct Case {
    const char* key;
    const char* next;
  };
  // The rule works on bytes. In "@@12@" the second "@" is the one byte before the digits, so 12
  // counts, while the "ż" in "@ż9@" is not ASCII and spoils the key. 4294967296 shows that numbers
  // go beyond 32 bits.
  const Case cases[] = {
      {"@I12@", "@I13@"},   {"I12", "@I1@"},      {"@I+5@", "@I6@"},     {"@I007@", "@I8@"},
      {"@I@", "@I1@"},      {"@@", "@I1@"},       {"@I1a@", "@I1@"},     {"@I-5@", "@I1@"},
      {"@Iż9@", "@I1@"},    {"@ż9@", "@I1@"},     {"@i12@", "@I13@"},    {"@112@", "@I13@"},
      {"@@12@", "@I13@"},   {"@I12", "@I1@"},     {"I12@", "@I1@"},      {"@@I12@@", "@I1@"},
      {"@I++5@", "@I1@"},   {"@I 5@", "@I1@"},    {"@I+@", "@I1@"},      {"@", "@I1@"},
      {"@I4294967296@", "@I4294967297@"},         {"@I18446744073709551616@", "@I1@"},
      {"@I18446744073709551614@", "@I18446744073709551615@"},
  };
  for (const auto& c : cases) EXPECT_EQ(next_person_xref(with_persons({c.key})), c.next) << c.key;
  FamilyTree sources;
  sources.sources.emplace("@S+41@", Source{});
  // Sources follow the same key rule: "@S+41@" counts as 41, and the new id is written without the
  // sign.
  EXPECT_EQ(next_source_xref(sources), "@S42@");
}

TEST(ModelIds, CounterOfTheVaultIsRaised) {
  FamilyTree t = with_persons({"@I12@"});
  t.sources.emplace("@S4@", Source{});
  t.counters_vault = "/vault";
  std::uint64_t stored = 50;
  std::vector<IdKind> kinds;
  IdCounterBump bump = [&](const std::filesystem::path& vault, IdKind kind, std::uint64_t floor) {
    EXPECT_EQ(vault, "/vault");
    kinds.push_back(kind);
    // Acts as a counter that never falls below the floor. The first call has floor 12 and stored
    // 50, so it gives max(50, 12) + 1 = 51.
    stored = std::max(stored, floor) + 1;
    return stored;
  };
  EXPECT_EQ(next_person_xref(t, bump), "@I51@");
  EXPECT_EQ(stored, 51u);
  EXPECT_EQ(next_person_xref(t, bump), "@I52@");  // each call raises the counter
  EXPECT_EQ(next_source_xref(t, bump), "@S53@");
  // The test's counter is one number shared by all kinds, which is why the source gets 53 and the
  // union 54 although the tree holds only source 4 and no union. What matters is that the returned
  // number is used and that the right kind is asked for.
  EXPECT_EQ(next_union_number(t, bump), 54u);
  EXPECT_EQ(kinds, (std::vector<IdKind>{IdKind::Person, IdKind::Person, IdKind::Source, IdKind::Union}));

  // Without a vault folder the counter is not asked.
  t.counters_vault.reset();
  // The ids given out above were never added to the tree, so the scan still finds 12 as the
  // largest and gives 13.
  EXPECT_EQ(next_person_xref(t, bump), "@I13@");
  EXPECT_EQ(kinds.size(), 4u);
}

TEST(ModelIds, OneArgumentFormsUseTheVaultCounters) {
  auto vault = std::filesystem::temp_directory_path() / "corvane-model-ids-counters";
  // Counters left by an interrupted earlier run would start above 2 and spoil the first expected
  // id.
  std::filesystem::remove_all(vault);
  std::filesystem::create_directories(vault);
  FamilyTree t = with_persons({"@I2@"});
  t.counters_vault = vault;
  EXPECT_EQ(next_person_xref(t), "@I3@");
  EXPECT_EQ(next_person_xref(t), "@I4@");  // the stored counter moved on
  // The stored value is the last number given out, not the next free one.
  EXPECT_EQ(load_counters(vault).person, 4u);
  std::filesystem::remove_all(vault);
}

// Research ids share the key rule: any one letter, an optional "+", digits.
TEST(ModelIds, NextResearchXrefTakesTheFloorFromEveryLetter) {
  struct Case {
    std::vector<const char*> keys;
    const char* next;
  };
  // In the last row "-30", "4x" and the key without digits are passed over, which leaves 2 as the
  // floor and "@Q3@" as the next id.
  const Case cases[] = {
      {{}, "@Q1@"},
      {{"@Q7@", "@R12@"}, "@Q13@"},
      {{"@Q+20@", "@Q3@"}, "@Q21@"},
      {{"@Q-30@", "@Q4x@", "@Q@", "@Q2@"}, "@Q3@"},
  };
  for (const auto& c : cases) {
    FamilyTree t;
    for (const char* key : c.keys) t.research_notes.emplace(key, ResearchNote{});
    EXPECT_EQ(next_research_xref(t), c.next) << (c.keys.empty() ? "" : c.keys.front());
  }

  FamilyTree t;
  t.research_notes.emplace("@Q12@", ResearchNote{});
  t.counters_vault = "/vault";
  std::vector<std::pair<IdKind, std::uint64_t>> asked;
  IdCounterBump bump = [&](const std::filesystem::path&, IdKind kind, std::uint64_t floor) {
    asked.emplace_back(kind, floor);
    return std::uint64_t{40};
  };
  EXPECT_EQ(next_research_xref(t, bump), "@Q40@");
  // The counter receives 12, the largest number in use, and not 13. Adding one is its own task,
  // and the 40 it returns goes into the id unchanged.
  EXPECT_EQ(asked, (std::vector<std::pair<IdKind, std::uint64_t>>{{IdKind::Research, 12}}));
}

TEST(ModelIds, NextUnionNumber) {
  FamilyTree t;
  Family a, b;
  a.id = "F1";
  a.union_id = UnionId{2};
  b.id = "F2";
  b.union_id = UnionId{9};
  t.families = {{"F1", a}, {"F2", b}};
  Person p = Person::create("@I1@");
  // Union numbers still waiting in a person's unresolved links count too. "U 15" has a space
  // inside and does not parse, so the largest of 2, 9 and 11 decides and the next number is 12.
  p.unresolved_links_mut().parent_unions = {"U 15", "U11"};
  t.persons.emplace(p.id, p);
  EXPECT_EQ(next_union_number(t), 12u);
  EXPECT_EQ(next_union_number(FamilyTree{}), 1u);
}

TEST(ModelIds, ParseIdDigits) {
  struct Case {
    const char* in;
    std::optional<std::uint64_t> out;
  };
  // The limit is checked by value and not by length: 1844674407370955161 followed by 5 is the
  // largest 64-bit number, followed by 6 it no longer fits, and leading zeros do no harm. One "+"
  // is allowed, while spaces and digits outside ASCII are refused. Zero is a valid result,
  // distinct from no result.
  const Case cases[] = {{"12", 12},
                        {"+12", 12},
                        {"007", 7},
                        {"0", 0},
                        {"+0", 0},
                        {"4294967296", 4294967296ull},
                        {"18446744073709551615", 18446744073709551615ull},
                        {"18446744073709551616", std::nullopt},
                        {"18446744073709551620", std::nullopt},
                        {"99999999999999999999", std::nullopt},
                        {"184467440737095516150", std::nullopt},
                        {"0000000000000000000000018446744073709551615", 18446744073709551615ull},
                        {"1844674407370955161", 1844674407370955161ull},
                        {"", std::nullopt},
                        {"+", std::nullopt},
                        {"-1", std::nullopt},
                        {"++1", std::nullopt},
                        {"+-1", std::nullopt},
                        {"1a", std::nullopt},
                        {" 1", std::nullopt},
                        {"1 ", std::nullopt},
                        {"ż9", std::nullopt},
                        {"\u0661", std::nullopt}};  // ARABIC-INDIC DIGIT ONE
  for (const auto& c : cases) EXPECT_EQ(parse_id_digits(c.in), c.out) << c.in;
}

TEST(ModelIds, ParseUnionNumber) {
  struct Case {
    const char* in;
    std::optional<std::uint64_t> out;
  };
  // Stricter than parse_id_digits in one point: zero is refused, so union numbers start at 1.
  // Space around the text is trimmed, space inside is not, and the "U" has to be upper case.
  const Case cases[] = {{"U12", 12},
                        {"  U12 ", 12},
                        {"U+12", 12},
                        {"U18446744073709551615", 18446744073709551615ull},
                        {"U18446744073709551616", std::nullopt},
                        {"U0", std::nullopt},
                        {"U", std::nullopt},
                        {"U+", std::nullopt},
                        {"U-3", std::nullopt},
                        {"u12", std::nullopt},
                        {"U1 2", std::nullopt},
                        {"U++1", std::nullopt}};
  for (const auto& c : cases) EXPECT_EQ(parse_union_number(c.in), c.out) << c.in;
}

TEST(ModelIds, AtSigns) {
  EXPECT_EQ(strip_xref_at_signs("@I12@"), "I12");
  // One "@" is taken from each end and only if something remains between them. Text without such a
  // pair comes back unchanged, whereas xref_inner returns nothing for "@" and "@@".
  EXPECT_EQ(strip_xref_at_signs("@@I12@@"), "@I12@");
  EXPECT_EQ(strip_xref_at_signs("@"), "@");
  EXPECT_EQ(strip_xref_at_signs("@@"), "@@");
  EXPECT_EQ(strip_xref_at_signs("I12"), "I12");
  EXPECT_EQ(xref_inner("@"), std::nullopt);
  EXPECT_EQ(xref_inner("@@"), std::nullopt);
  EXPECT_EQ(xref_inner("@S1@"), "S1");
}

TEST(ModelIds, CoupleKeys) {
  // The smaller id in byte order goes first, so both orders of the partners give one key. The same
  // id twice shrinks to a key with no second id.
  CoupleKey k = couple_key_of_ids("@I2@", "@I10@");
  EXPECT_EQ(k.first, "@I10@");
  EXPECT_EQ(k.second, "@I2@");
  EXPECT_EQ(couple_key_of_ids("@I10@", "@I2@"), k);
  EXPECT_EQ(couple_key_of_ids("@I2@", "@I2@"), (CoupleKey{"@I2@", std::nullopt}));
  // Order: first, then no second before a second.
  EXPECT_LT((CoupleKey{"@I1@", std::nullopt}), (CoupleKey{"@I1@", "@I0@"}));
  // "@I1" is a prefix of "@I1@" and so sorts before it. The first ids already differ, and the
  // second ones are not considered.
  EXPECT_LT((CoupleKey{"@I1", "z"}), (CoupleKey{"@I1@", std::nullopt}));

  Family only2;
  only2.partner2 = "@I5@";
  Family only1;
  only1.partner1 = "@I5@";
  // A lone partner gives the same key from either place, which lets records of one person's unions
  // be grouped together.
  EXPECT_EQ(only1.couple_key(), only2.couple_key());
  EXPECT_TRUE(only2.has_couple_key(CoupleKey{"@I5@", std::nullopt}));
  Family same;
  same.partner1 = same.partner2 = "@I5@";
  EXPECT_TRUE(same.has_couple_key(CoupleKey{"@I5@", std::nullopt}));
  Family both;
  both.partner1 = "@I2@";
  both.partner2 = "@I10@";
  EXPECT_TRUE(both.has_couple_key(k));
  // A couple does not match the key of one of its partners alone.
  EXPECT_FALSE(both.has_couple_key(CoupleKey{"@I10@", std::nullopt}));
  Family none;
  EXPECT_FALSE(none.couple_key().has_value());
  EXPECT_FALSE(none.has_couple_key(CoupleKey{"", std::nullopt}));

  // A list of ids follows the same rule; ids after the second do not count.
  EXPECT_EQ(couple_key_of_list({}), std::nullopt);
  EXPECT_EQ(couple_key_of_list({"@I5@"}), only1.couple_key());
  EXPECT_EQ(couple_key_of_list({"@I5@", "@I5@"}), same.couple_key());
  EXPECT_EQ(couple_key_of_list({"@I10@", "@I2@"}), both.couple_key());
  EXPECT_EQ(couple_key_of_list({"@I2@", "@I10@", "@I1@"}), k);
}

}  // namespace
}  // namespace corvane::ids_test
