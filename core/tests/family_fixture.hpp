#pragma once
// A small family worked through by hand in family_fixture_test.cpp.
//
//   I11 Karol Nowak (1840-1910) + I12 Agnieszka Nowak (1845-1915), F5 m.1865
//     -> I2 Anna Kowalska née Nowak (1878-1950)
//   I1 Jan Kowalski (1870-1940) + I2, stored three times:
//     F1 unnumbered, m.1900, children I3, I4 (birth)
//     F2 unnumbered, no events, partners written the other way round,
//        children I4 (adopted), I6
//     F3 union U7, m.1920, child I5
//   I3 Piotr (1901-1975) + I7 Helena Wiśniewska (1903-1980), F4 m.1925
//     -> I8 Adam (1926-), I9 Ewa (1928-1930)
//   I4 Maria (1905-), I5 Stefan (1921-, partner in F6 m.1950),
//   I6 Zofia (no dates), I10 a research person (1950-).
#include <optional>
#include <string>
#include <vector>

#include "model/records.hpp"

namespace corvane::fixture {

inline Event dated(EventKind kind, std::optional<std::string> date = std::nullopt) {
  Event e;
  e.kind = kind;
  e.date = std::move(date);
  return e;
}

inline Person person(std::string id, std::string given, std::string surname, Sex sex,
                     std::optional<std::string> born, std::optional<std::string> died) {
  Person p = Person::create(std::move(id));
  p.name.given = std::move(given);
  p.name.surname = std::move(surname);
  p.sex = sex;
  if (born) p.birth = dated(EventKind::Birth, *born);
  if (died) p.death = dated(EventKind::Death, *died);
  return p;
}

inline Relation relation(std::string kind, std::string target) {
  Relation r;
  r.kind = std::move(kind);
  r.target = std::move(target);
  return r;
}

inline Family family(std::string id, std::optional<std::string> p1, std::optional<std::string> p2,
                     std::vector<std::string> children = {}) {
  Family f;
  f.id = std::move(id);
  f.partner1 = std::move(p1);
  f.partner2 = std::move(p2);
  f.children = std::move(children);
  return f;
}

// `families`, and a bare person for each of `persons`, with the memberships
// worked out from the families.
inline FamilyTree tree_of(std::vector<Family> families, std::vector<std::string> persons = {}) {
  FamilyTree t;
  for (auto& f : families) t.families.emplace(f.id, f);
  for (auto& id : persons) t.persons.emplace(id, Person::create(id));
  t.rebuild_family_memberships();
  return t;
}

inline FamilyTree family_tree() {
  FamilyTree t = FamilyTree::new_empty();
  auto add = [&t](Person p) { t.persons.emplace(p.id, std::move(p)); };
  auto add_f = [&t](Family f) { t.families.emplace(f.id, std::move(f)); };

  Person i1 = person("@I1@", "Jan", "Kowalski", Sex::Male, "1870", "1940");
  i1.families_as_spouse = {"F2", "F9"};  // F9 no longer exists
  i1.relations = {relation("witness", "@I7@")};
  add(i1);
  Person i2 = person("@I2@", "Anna", "Kowalska", Sex::Female, "1878", "1950");
  i2.name.maiden = "Nowak";
  i2.families_as_spouse = {"F3"};
  add(i2);
  Person i3 = person("@I3@", "Piotr", "Kowalski", Sex::Male, "1901", "1975");
  i3.relations = {relation("godparent", "@I5@"), relation("friend", "@I10@")};
  add(i3);
  Person i4 = person("@I4@", "Maria", "Kowalska", Sex::Female, "1905", std::nullopt);
  i4.families_as_child = {"F2", "F1"};
  i4.notes = "Emigrated?";
  add(i4);
  add(person("@I5@", "Stefan", "Kowalski", Sex::Male, "1921", std::nullopt));
  add(person("@I6@", "Zofia", "Kowalska", Sex::Female, std::nullopt, std::nullopt));
  Person i7 = person("@I7@", "Helena", "Wiśniewska", Sex::Female, "1903", "1980");
  i7.relations = {relation("self", "@I7@")};
  add(i7);
  add(person("@I8@", "Adam", "Kowalski", Sex::Male, "1926", std::nullopt));
  add(person("@I9@", "Ewa", "Kowalska", Sex::Female, "1928", "1930"));
  Person i10 = person("@I10@", "Tomasz", "Kowalski", Sex::Male, "1950", std::nullopt);
  i10.research = true;
  add(i10);
  add(person("@I11@", "Karol", "Nowak", Sex::Male, "1840", "1910"));
  add(person("@I12@", "Agnieszka", "Nowak", Sex::Female, "1845", "1915"));

  Family f1 = family("F1", "@I1@", "@I2@", {"@I3@", "@I4@"});
  f1.events = {dated(EventKind::Marriage, "1900")};
  f1.notes = "first record";
  add_f(f1);
  Family f2 = family("F2", "@I2@", "@I1@", {"@I4@", "@I6@"});
  f2.child_kinds = {{"@I4@", ChildKind::Adopted}};
  f2.union_kind = UnionKind::Civil;
  SourceCitation parish;
  parish.target = std::string("Parish book");
  f2.sources = {parish};
  f2.notes = "second record";
  f2.media = {"wedding.jpg"};
  f2.custom_fields = {{"colour", YamlValue::string("blue")}};
  add_f(f2);
  Family f3 = family("F3", "@I1@", "@I2@", {"@I5@"});
  f3.events = {dated(EventKind::Marriage, "1920")};
  f3.union_id = UnionId{7};
  add_f(f3);
  Family f4 = family("F4", "@I3@", "@I7@", {"@I8@", "@I9@"});
  f4.events = {dated(EventKind::Marriage, "1925")};
  add_f(f4);
  Family f5 = family("F5", "@I11@", "@I12@", {"@I2@"});
  f5.events = {dated(EventKind::Marriage, "1865")};
  add_f(f5);
  Family f6 = family("F6", "@I5@", std::nullopt, {});
  f6.events = {dated(EventKind::Marriage, "1950")};
  f6.sources = {parish};
  f6.notes = "met abroad";
  f6.union_kind = UnionKind::Partners;
  f6.union_id = UnionId{3};
  add_f(f6);

  for (const auto& [id, p] : t.persons) {
    t.note_paths[id] = "Persons/" + id + ".md";
    t.note_titles[id] = id;
    t.person_mtimes[id] = FileTime{};
  }
  t.duplicate_notes["@I4@"] = {"Persons/I4.md", "Persons/I4 copy.md"};
  return t;
}

}  // namespace corvane::fixture
