#pragma once
// The real PDF tools (qpdf, poppler) run on written files, and small tree
// builders for the report tests.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "model/records.hpp"
#include "platform/process.hpp"
#include "test_support.hpp"

namespace corvane::testing {

struct ToolRun {
  int exit_code = -1;
  std::string out;
  std::string err;
};

inline ToolRun run_tool(const std::string& program, const std::vector<std::string>& args) {
  auto run = platform::run_process(program, args);
  if (!run) return {-1, "", run.error().message};
  return {run->exit_code.value_or(-1), run->stdout_text, run->stderr_text};
}

// The tool's standard output; a failed run fails the test.
inline std::string tool_output(const std::string& program, const std::vector<std::string>& args) {
  ToolRun run = run_tool(program, args);
  EXPECT_EQ(run.exit_code, 0) << program << ": " << run.err;
  return run.out;
}

// The value of "Key:" in pdfinfo's output, without the blanks around it.
inline std::string pdfinfo_field(const std::string& info, const std::string& key) {
  std::size_t pos = 0;
  while (pos < info.size()) {
    std::size_t end = info.find('\n', pos);
    if (end == std::string::npos) end = info.size();
    std::string line = info.substr(pos, end - pos);
    if (line.rfind(key + ":", 0) == 0) {
      std::string value = line.substr(key.size() + 1);
      value.erase(0, value.find_first_not_of(' '));
      value.erase(value.find_last_not_of(' ') + 1);
      return value;
    }
    pos = end + 1;
  }
  return {};
}

inline Event event_of(EventKind kind, std::optional<std::string> date = std::nullopt,
                      std::optional<std::string> place = std::nullopt) {
  Event e;
  e.kind = kind;
  e.date = std::move(date);
  if (place) e.place = PlaceRef{std::nullopt, *place};
  return e;
}

// A person "Given Surname" with optional birth and death dates.
inline Person person_of(std::string id, std::string given, std::string surname, Sex sex,
                        std::optional<std::string> born = std::nullopt, std::optional<std::string> died = std::nullopt) {
  Person p = Person::create(std::move(id));
  p.name.given = std::move(given);
  p.name.surname = std::move(surname);
  p.sex = sex;
  if (born) p.birth = event_of(EventKind::Birth, born);
  if (died) p.death = event_of(EventKind::Death, died);
  return p;
}

// Adds the family and records it in its members' lists.
inline void add_family(FamilyTree& tree, std::string id, std::optional<std::string> p1, std::optional<std::string> p2,
                       std::vector<std::string> children, std::vector<Event> events = {}) {
  Family f;
  f.id = id;
  f.partner1 = p1;
  f.partner2 = p2;
  f.children = children;
  f.events = std::move(events);
  for (const auto& partner : {p1, p2})
    if (partner)
      if (auto it = tree.persons.find(*partner); it != tree.persons.end()) it->second.families_as_spouse.push_back(id);
  for (const auto& child : children)
    if (auto it = tree.persons.find(child); it != tree.persons.end()) it->second.families_as_child.push_back(id);
  tree.families.emplace(id, std::move(f));
}

inline void add_person(FamilyTree& tree, Person p) {
  std::string id = p.id;
  tree.persons.emplace(id, std::move(p));
}

}  // namespace corvane::testing
