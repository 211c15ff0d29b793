#pragma once
// The real PDF tools (qpdf, poppler) run on written files, and small tree
// builders for the report tests.
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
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

// Runs of white space (form feeds between pages included) as one space,
// none at the ends: text extraction compared with the text given.
inline std::string collapse_white_space(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == ' ' || c == '\n' || c == '\t' || c == '\r' || c == '\f') {
      if (!out.empty() && out.back() != ' ') out += ' ';
    } else {
      out += c;
    }
  }
  if (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// One word of poppler's layout (`pdftotext -bbox`): its box in points from
// the page's top-left corner, as the glyph advances of the file set it.
struct PdfWord {
  int page = 0;  // from 1
  double page_width = 0, page_height = 0;
  double x_min = 0, y_min = 0, x_max = 0, y_max = 0;
  std::string text;  // as the HTML writes it (&amp; for &)
};

inline double bbox_attribute(const std::string& tag, const std::string& name) {
  std::size_t at = tag.find(" " + name + "=\"");
  if (at == std::string::npos) return -1;
  at += name.size() + 3;
  double value = -1;
  std::from_chars(tag.data() + at, tag.data() + tag.size(), value);
  return value;
}

inline std::vector<PdfWord> pdf_words(const std::filesystem::path& file) {
  std::string html = tool_output("pdftotext", {"-bbox", file.string(), "-"});
  std::vector<PdfWord> words;
  int page = 0;
  double width = 0, height = 0;
  for (std::size_t at = 0; (at = html.find('<', at)) != std::string::npos; ++at) {
    std::size_t end = html.find('>', at);
    if (end == std::string::npos) break;
    std::string tag = html.substr(at, end - at + 1);
    if (tag.starts_with("<page ")) {
      ++page;
      width = bbox_attribute(tag, "width");
      height = bbox_attribute(tag, "height");
    } else if (tag.starts_with("<word ")) {
      std::size_t close = html.find("</word>", end);
      words.push_back({page, width, height, bbox_attribute(tag, "xMin"), bbox_attribute(tag, "yMin"),
                       bbox_attribute(tag, "xMax"), bbox_attribute(tag, "yMax"),
                       html.substr(end + 1, close - end - 1)});
    }
  }
  return words;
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
