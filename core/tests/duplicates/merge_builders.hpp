/*
 * Builds records with a few fields set and puts them into a FamilyTree. A test takes a record from
 * a builder, changes further fields if it needs to, and passes it to add, which files it under the
 * id it then has.
 */
#pragma once
// Small record builders for the merge tests.
#include <optional>
#include <string>
#include <vector>

#include "family_fixture.hpp"
#include "model/records.hpp"

namespace corvane::merge_test {

inline Event event(EventKind kind, std::optional<std::string> date = std::nullopt,
                   std::vector<std::string> participants = {}) {
  Event e;
  e.kind = kind;
  e.date = std::move(date);
  e.participants = std::move(participants);
  return e;
}

inline Person person(std::string id, std::optional<std::string> given, std::optional<std::string> surname,
                     std::optional<std::string> birth = std::nullopt) {
  Person p = Person::create(std::move(id));
  p.name.given = std::move(given);
  p.name.surname = std::move(surname);
  // Without a birth date there is no birth event at all, rather than one without a date.
  if (birth) p.birth = event(EventKind::Birth, std::move(birth));
  return p;
}

inline Family family(std::string id, std::optional<std::string> p1, std::optional<std::string> p2,
                     std::vector<std::string> children = {}) {
  return fixture::family(std::move(id), std::move(p1), std::move(p2), std::move(children));
}

inline Relation relation(std::string kind, std::string target, std::optional<std::string> note = std::nullopt) {
  Relation r = fixture::relation(std::move(kind), std::move(target));
  r.note = std::move(note);
  return r;
}

inline SourceCitation cite(std::string target) {
  SourceCitation c;
  // Parsing decides the kind of target: "@X1@" becomes a source id, "free text" stays text.
  c.target = parse_citation_target(std::move(target));
  return c;
}

// The id must be final by now, as it becomes the key; a record already filed under it is replaced.
inline void add(FamilyTree& tree, Person p) { tree.persons.insert_or_assign(p.id, std::move(p)); }
inline void add(FamilyTree& tree, Family f) { tree.families.insert_or_assign(f.id, std::move(f)); }
inline void add(FamilyTree& tree, Source s) { tree.sources.insert_or_assign(s.id, std::move(s)); }

inline Source source(std::string id, std::string title) {
  Source s;
  s.id = std::move(id);
  s.title = std::move(title);
  return s;
}

}  // namespace corvane::merge_test
