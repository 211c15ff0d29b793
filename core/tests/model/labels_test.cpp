/*
 * Checks person labels, surname keys, the order of partners, union labels and the choice of a root
 * person. Small helpers build the persons and families, and rebuild_family_memberships has to run
 * after families change and before pick_root_person reads the tree. The name order is one setting
 * for all threads, so the test that changes it also sets it back.
 */
#include <gtest/gtest.h>

#include <thread>

#include "i18n/locale.hpp"
#include "model/labels.hpp"

namespace corvane::labels_test {
namespace {

using O = std::optional<std::string>;

Person person(std::string id, Sex sex = Sex::Unknown) {
  Person p = Person::create(std::move(id));
  p.sex = sex;
  return p;
}

TEST(ModelLabels, LabelOrId) {
  FamilyTree t;
  Person p = person("@I1@");
  p.name.given = "Anna";
  p.name.surname = "Nowak";
  p.name.maiden = "Kowalska";
  t.persons.emplace(p.id, p);
  t.persons.emplace("@@I5@@", person("@@I5@@"));
  EXPECT_EQ(person_label_or_id(t, "@I1@"), "Anna Nowak");
  EXPECT_EQ(person_label_or_id(t, "@I17@"), "I17");
  // A person without a name is labelled by the id, here with every "@" removed from both ends and
  // not just one pair.
  EXPECT_EQ(person_label_or_id(t, "@@I5@@"), "I5");

  set_name_order(1);
  EXPECT_EQ(name_order(), 1);
  // Order 1 shows the maiden name in place of the surname.
  EXPECT_EQ(person_label_or_id(t, "@I1@"), "Anna Kowalska");
  std::string seen_on_other_thread;
  // The temporary thread is joined in the same statement, so the string is complete before it is
  // read. The result shows that the setting is not kept per thread.
  std::thread([&] { seen_on_other_thread = format_person_name_global(t.persons.at("@I1@")); }).join();
  EXPECT_EQ(seen_on_other_thread, "Anna Kowalska");
  set_name_order(0);
  EXPECT_EQ(format_person_name_global(t.persons.at("@I1@")), "Anna Nowak");
}

TEST(ModelLabels, SurnameKeys) {
  Person p = person("@I1@");
  p.name.surname = " Nowak ";
  p.name.maiden = "Kowalska";
  // The keys are string views into the person's name and hold only until that name changes, so
  // each result is compared before the next edit.
  EXPECT_EQ(person_surname_keys(p), (std::vector<std::string_view>{"Nowak", "Kowalska"}));
  p.name.surname = "  ";
  EXPECT_EQ(person_surname_keys(p), (std::vector<std::string_view>{"Kowalska"}));
  p.name.maiden.reset();
  p.name.full = " Jan K ";
  // The full name is used only when neither surname nor maiden name gives a key, and unlike those
  // it is not trimmed.
  EXPECT_EQ(person_surname_keys(p), (std::vector<std::string_view>{" Jan K "}));
  p.name.full.reset();
  EXPECT_TRUE(person_surname_keys(p).empty());
}

TEST(ModelLabels, PartnersMaleFirst) {
  FamilyTree t;
  for (auto [id, sex] : {std::pair{"M", Sex::Male}, {"F", Sex::Female}, {"U", Sex::Unknown}, {"M2", Sex::Male}})
    t.persons.emplace(id, person(id, sex));
  struct Case {
    O a, b, first, second;
  };
  // A man goes first and a woman second, even when she is alone: "F" with nobody becomes nobody
  // and "F". Unknown sex gives way to both, and an id missing from the tree, such as "X", is
  // treated the same way. Two partners of equal rank keep their order.
  const Case cases[] = {
      {"F", "M", "M", "F"},  {"U", "M", "M", "U"},   {"F", "U", "U", "F"},  {"U", "F", "U", "F"},
      {"M", "U", "M", "U"},  {"M", "M2", "M", "M2"}, {"F", {}, {}, "F"},    {"U", {}, "U", {}},
      {{}, "M", "M", {}},    {{}, "U", {}, "U"},     {"X", "F", "X", "F"},  {"F", "X", "X", "F"},
      {{}, {}, {}, {}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(order_partners_male_first(t, c.a, c.b), (PartnerPair{c.first, c.second}))
        << c.a.value_or("-") << "," << c.b.value_or("-");
}

TEST(ModelLabels, UnionOrdinalLabels) {
  LocaleTable table;
  table.code = "xx";
  table.texts = {{"union.ordinal", "U#{n}"}, {"union.ordinal_year", "U#{n} [{year}] {n}"}};
  ThreadLocaleOverride over(table);
  // Every "{n}" is replaced, not just the first. Without a year the shorter text is used, so no
  // empty year is shown.
  EXPECT_EQ(union_ordinal_label(2, 1850), "U#2 [1850] 2");
  EXPECT_EQ(union_ordinal_label(3, std::nullopt), "U#3");
  EXPECT_EQ(union_ordinal_label(4, -44), "U#4 [-44] 4");

  // The expected label is made from the current English text, so a change of wording does not
  // break the test. The loop ends because the inserted numbers contain no placeholder.
  std::string english = build_locale_table("en").get("union.ordinal_year");
  std::string expected = english;
  for (auto [from, to] : {std::pair{"{n}", "2"}, {"{year}", "1850"}})
    for (auto pos = expected.find(from); pos != std::string::npos; pos = expected.find(from))
      expected.replace(pos, std::string_view(from).size(), to);
  // The result is English although the "xx" override is still in force on this thread.
  EXPECT_EQ(union_ordinal_label_in_locale(2, 1850), expected);
}

Family couple(std::string id, std::string a, std::optional<std::string> b, std::vector<std::string> kids) {
  Family f;
  f.id = std::move(id);
  f.partner1 = std::move(a);
  f.partner2 = std::move(b);
  f.children = std::move(kids);
  return f;
}

// Without a year the birth event is left out entirely, which is how the tests get a person of
// unknown birth year.
Person born(std::string id, std::optional<std::string> year) {
  Person p = person(std::move(id));
  if (year) {
    Event e;
    e.kind = EventKind::Birth;
    e.date = year;
    p.birth = e;
  }
  return p;
}

TEST(ModelLabels, RootPerson) {
  FamilyTree t;
  auto add = [&](Person p) { t.persons.emplace(p.id, std::move(p)); };
  add(born("@I9@", "1820"));
  add(born("@I10@", "1801"));
  add(born("@I11@", std::nullopt));
  add(born("@C1@", {}));
  add(born("@C2@", {}));
  add(born("@C3@", {}));
  t.families.emplace("F1", couple("F1", "@I9@", std::nullopt, {"@C1@"}));
  t.families.emplace("F2", couple("F2", "@I10@", std::nullopt, {"@C2@"}));
  t.families.emplace("F3", couple("F3", "@I11@", std::nullopt, {"@C3@"}));
  t.rebuild_family_memberships();
  // Each of the three candidates has one descendant, so the birth year decides.
  EXPECT_EQ(pick_root_person(t), "@I10@");  // 1801 beats 1820 and unknown

  t.persons.at("@I10@").birth->date = "1820";
  // Smaller means in byte order: "@I10@" comes before "@I9@".
  EXPECT_EQ(pick_root_person(t), "@I10@");  // equal years: the smaller id
  t.persons.at("@I10@").research = true;
  // A research person is not picked as root, so the next best candidate takes its place.
  EXPECT_EQ(pick_root_person(t), "@I9@");

  // Research persons count among descendants.
  Person r = born("@R1@", {});
  r.research = true;
  add(r);
  t.families.at("F3").children.push_back("@R1@");
  t.rebuild_family_memberships();
  // The number of descendants comes before the birth year: "@I11@" now has two against one and
  // wins although its year is unknown.
  EXPECT_EQ(pick_root_person(t), "@I11@");

  FamilyTree childless;
  childless.persons.emplace("@A@", person("@A@"));
  childless.families.emplace("F1", couple("F1", "@A@", std::nullopt, {}));
  childless.rebuild_family_memberships();
  // A family alone is not enough; without any child there is no root to pick.
  EXPECT_EQ(pick_root_person(childless), std::nullopt);
  EXPECT_EQ(pick_root_person(FamilyTree{}), std::nullopt);
}

}  // namespace
}  // namespace corvane::labels_test
