#include "importer/person_table.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <fmt/format.h>

#include "model/ids.hpp"
#include "model/kind_labels.hpp"
#include "text.hpp"

namespace corvane {

namespace {

// Calls `each(line, number)` for every line; a CR before the LF belongs to
// the line break. Numbers are 1-based.
template <class Each>
void for_each_table_line(std::string_view text, Each&& each) {
  std::uint64_t number = 0;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    const bool last = end == std::string_view::npos;
    if (last) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!last && line.ends_with('\r')) line.remove_suffix(1);
    if (!each(line, ++number) || last) return;
    start = end + 1;
  }
}

// Every comma separates two cells; each cell trimmed.
std::vector<std::string_view> cut_cells(std::string_view line) {
  std::vector<std::string_view> cells;
  std::size_t start = 0;
  while (true) {
    std::size_t comma = line.find(',', start);
    cells.push_back(text::trim(line.substr(start, comma - start)));
    if (comma == std::string_view::npos) return cells;
    start = comma + 1;
  }
}

struct Columns {
  std::size_t name = 0;
  std::optional<std::size_t> sex, born, died, father, mother, spouse, species;
};

// The cell of `column` in `cells`; empty when the column is missing or the
// row is shorter.
std::string_view cell(const std::vector<std::string_view>& cells, std::optional<std::size_t> column) {
  return column && *column < cells.size() ? cells[*column] : std::string_view();
}

std::optional<std::string> present(std::string_view cell) {
  if (cell.empty()) return std::nullopt;
  return std::string(cell);
}

struct PendingLinks {
  std::string person;
  std::optional<std::string> father, mother, spouse;
};

class LinkPass {
 public:
  LinkPass(FamilyTree& tree, const std::unordered_map<std::string, std::string>& names,
           std::vector<std::string>& warnings)
      : tree_(tree), names_(names), warnings_(warnings), next_family_(next_family_number(tree.families)) {}

  void link(const PendingLinks& row) {
    auto father = resolve_link_name(row.father, "father");
    auto mother = resolve_link_name(row.mother, "mother");
    if (father || mother)
      tree_.families.at(find_or_create_couple_family(father, mother)).children.push_back(row.person);
    if (auto spouse = resolve_link_name(row.spouse, "spouse")) find_or_create_couple_family(row.person, spouse);
  }

 private:
  // The id of the first row with that exact name; a name that no row has
  // is warned about and gives nothing.
  std::optional<std::string> resolve_link_name(const std::optional<std::string>& name, std::string_view label) {
    if (!name) return std::nullopt;
    auto found = names_.find(*name);
    if (found != names_.end()) return found->second;
    warnings_.push_back(fmt::format("unknown {} \"{}\" — link skipped", label, *name));
    return std::nullopt;
  }

  // The family made for this couple in this import, whichever way round
  // its partners came, or a new one with the partners as given.
  std::string find_or_create_couple_family(const std::optional<std::string>& a, const std::optional<std::string>& b) {
    std::vector<std::string> ids;
    if (a) ids.push_back(*a);
    if (b) ids.push_back(*b);
    auto key = couple_key_of_list(ids);
    if (key) {
      if (auto found = couples_.find(*key); found != couples_.end()) return found->second;
    }
    // The ids go up one by one: the graph holds no families but ours.
    std::string id = family_xref(next_family_++);
    Family family;
    family.id = id;
    family.partner1 = a;
    family.partner2 = b;
    tree_.families.emplace(id, std::move(family));
    if (key) couples_.emplace(std::move(*key), id);
    return id;
  }

  FamilyTree& tree_;
  const std::unordered_map<std::string, std::string>& names_;
  std::vector<std::string>& warnings_;
  std::uint64_t next_family_;
  std::unordered_map<CoupleKey, std::string, CoupleKeyHash> couples_;
};

}  // namespace

Result<ImportOutcome> import_person_table(std::string_view text) {
  std::optional<Columns> columns;
  bool header_without_name = false;
  ImportOutcome outcome{FamilyTree::new_empty(), {}};
  FamilyTree& tree = outcome.tree;
  std::vector<std::string>& warnings = outcome.warnings;
  std::unordered_map<std::string, std::string> names;  // name -> id of its first row
  std::vector<PendingLinks> pending;
  // A running number: asking the graph for the next free id each row would
  // be quadratic in the rows.
  std::uint64_t next_person = 1;

  for_each_table_line(text, [&](std::string_view line, std::uint64_t number) {
    if (text::is_blank(line)) return true;
    if (!columns) {
      Columns found;
      std::optional<std::size_t> name;
      auto cells = cut_cells(line);
      for (std::size_t i = 0; i < cells.size(); ++i) {
        const std::string header = text::to_lower(cells[i]);
        auto take = [&](std::string_view wanted, std::optional<std::size_t>& column) {
          if (header == wanted && !column) column = i;
        };
        take("name", name);
        take("sex", found.sex);
        take("born", found.born);
        take("died", found.died);
        take("father", found.father);
        take("mother", found.mother);
        take("spouse", found.spouse);
        take("species", found.species);
      }
      if (!name) {
        header_without_name = true;
        return false;
      }
      found.name = *name;
      columns = found;
      return true;
    }
    auto cells = cut_cells(line);
    const std::string_view name = cell(cells, columns->name);
    if (name.empty()) {
      warnings.push_back(fmt::format("line {}: no name — skipped", number));
      return true;
    }
    Person person = Person::create(fmt::format("@I{}@", next_person++));
    person.name.full = std::string(name);
    auto [given, maiden] = split_full_name(name);
    person.name.given = std::move(given);
    person.name.maiden = std::move(maiden);
    const std::string sex = text::to_lower(cell(cells, columns->sex));
    if (sex == "male" || sex == "m") person.sex = Sex::Male;
    if (sex == "female" || sex == "f") person.sex = Sex::Female;
    auto dated = [&](EventKind kind, std::string_view date) -> std::optional<Event> {
      if (date.empty()) return std::nullopt;
      Event event;
      event.kind = kind;
      event.date = std::string(date);
      return event;
    };
    person.birth = dated(EventKind::Birth, cell(cells, columns->born));
    person.death = dated(EventKind::Death, cell(cells, columns->died));
    if (auto species = cell(cells, columns->species); !species.empty())
      person.custom_fields.emplace("species", YamlValue::string(std::string(species)));

    if (!names.emplace(std::string(name), person.id).second) {
      warnings.push_back(
          fmt::format("line {}: duplicate name \"{}\" — references resolve to the first", number, name));
    }
    pending.push_back(PendingLinks{person.id, present(cell(cells, columns->father)),
                                   present(cell(cells, columns->mother)), present(cell(cells, columns->spouse))});
    std::string id = person.id;
    tree.persons.emplace(std::move(id), std::move(person));
    return true;
  });
  if (header_without_name) return fail("the header row must have a `name` column");
  if (!columns) return fail("empty file");

  LinkPass links(tree, names, warnings);
  for (const PendingLinks& row : pending) links.link(row);
  tree.rebuild_family_memberships();
  return outcome;
}

}  // namespace corvane
