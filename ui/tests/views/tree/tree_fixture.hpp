#pragma once
// Small family graphs for the tree tests, built by hand so that every list
// order is the one the test states.
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "model/records.hpp"

namespace corvane::ui::testing {

// A card's link as a page table gives it: the target kept for its person,
// or none. `links` must outlive what this returns.
inline auto links_from(const std::unordered_map<std::string, std::string>& links) {
  return [&links](const std::string& id) -> std::optional<std::string_view> {
    auto it = links.find(id);
    if (it == links.end()) return std::nullopt;
    return std::string_view(it->second);
  };
}

struct TreeBuilder {
  FamilyTree tree;

  Person& person(const std::string& id, Sex sex = Sex::Unknown, std::optional<std::string> born = std::nullopt,
                 std::string name = {}) {
    Person& p = tree.persons[id];
    p.id = id;
    p.sex = sex;
    if (!name.empty()) p.name.given = name;
    if (born) {
      p.birth = Event{};
      p.birth->kind = EventKind::Birth;
      p.birth->date = born;
    }
    return p;
  }

  Family& family(const std::string& id, std::optional<std::string> p1, std::optional<std::string> p2,
                 std::vector<std::string> children = {}, std::optional<std::string> married = std::nullopt) {
    Family& f = tree.families[id];
    f.id = id;
    f.partner1 = p1;
    f.partner2 = p2;
    f.children = children;
    for (const auto* p : {&p1, &p2})
      if (*p && tree.persons.contains(**p)) tree.persons[**p].families_as_spouse.push_back(id);
    for (const std::string& c : children)
      if (tree.persons.contains(c)) tree.persons[c].families_as_child.push_back(id);
    if (married) {
      Event e;
      e.kind = EventKind::Marriage;
      e.date = married;
      f.events.push_back(e);
    }
    return f;
  }
};

}  // namespace corvane::ui::testing
