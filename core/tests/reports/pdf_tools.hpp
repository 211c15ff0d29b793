#pragma once
// The real PDF tools (qpdf, poppler) run on written files, and small tree
// builders for the report tests.
#include <gtest/gtest.h>

#include <bit>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "model/records.hpp"
#include "platform/process.hpp"
#include "reports/pdf_writer.hpp"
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

// The texts shown by the operations, in order.
inline std::vector<std::string> texts_of(const PdfOps& ops) {
  std::vector<std::string> out;
  for (const auto& op : ops)
    if (const auto* t = std::get_if<pdf::ShowText>(&op)) out.push_back(t->text);
  return out;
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

// A complete ancestry of `generations` above @A1@: person n ("P n", born
// 2000 − 25 × its generation + 1) has the father 2n and the mother 2n + 1,
// each family stored mother first.
inline FamilyTree full_ancestry(unsigned generations) {
  FamilyTree t;
  const std::uint64_t last = (std::uint64_t{2} << generations) - 1;
  for (std::uint64_t n = 1; n <= last; ++n)
    add_person(t, person_of(fmt::format("@A{}@", n), "P", fmt::format("{}", n), n % 2 == 0 ? Sex::Male : Sex::Female,
                            fmt::format("{}", 2000 - 25 * std::bit_width(n))));
  for (std::uint64_t n = 1; 2 * n + 1 <= last; ++n)
    add_family(t, fmt::format("@F{}@", n), fmt::format("@A{}@", 2 * n + 1), fmt::format("@A{}@", 2 * n),
               {fmt::format("@A{}@", n)});
  return t;
}

}  // namespace corvane::testing
