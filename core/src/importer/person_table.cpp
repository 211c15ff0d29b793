#include "importer/person_table.hpp"

#include <algorithm>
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

// One record of the table: its cells, each trimmed, and the number of the
// line it starts on.
struct TableRecord {
  std::vector<std::string> cells;
  std::uint64_t line = 0;
};

// Reads the records of a table as spreadsheets write them (RFC 4180). A cell
// whose first character after white space is a double quote is quoted: it
// runs to the next lone quote and may hold commas and line breaks, and two
// quotes inside it stand for one; what follows the closing quote up to the
// next comma is kept. A quote anywhere else is an ordinary character, so a
// table without quoted cells reads line by line, every comma separating two
// cells. A quote that is never closed leaves its line read as if it had no
// quoting. Lines end at LF; a CR before the LF belongs to the line break,
// inside a quoted cell too. Blank lines outside quoted cells are skipped.
class TableReader {
 public:
  TableReader(std::string_view text, std::vector<std::string>& warnings) : text_(text), warnings_(warnings) {}

  // The next record, or none at the end of the text.
  std::optional<TableRecord> next() {
    while (pos_ <= text_.size() && !done_) {
      const std::size_t start = pos_;
      const std::uint64_t first_line = ++line_;
      std::string_view line = line_at(start);
      if (text::is_blank(line)) {
        step_past_line(start, line);
        continue;
      }
      TableRecord record;
      record.line = first_line;
      if (line.find('"') == std::string_view::npos || !read_quoted(start, record)) {
        record.cells = plain_cells(line);
        line_ = first_line;
        step_past_line(start, line);
      }
      return record;
    }
    return std::nullopt;
  }

 private:
  // The line that starts at `start`, without its line break.
  std::string_view line_at(std::size_t start) const {
    std::size_t end = text_.find('\n', start);
    std::string_view line = text_.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (end != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
    return line;
  }

  void step_past_line(std::size_t start, std::string_view line) {
    std::size_t end = text_.find('\n', start + line.size());
    if (end == std::string_view::npos) {
      done_ = true;
      pos_ = text_.size();
    } else {
      pos_ = end + 1;
    }
  }

  // Every comma separates two cells.
  static std::vector<std::string> plain_cells(std::string_view line) {
    std::vector<std::string> cells;
    std::size_t start = 0;
    while (true) {
      std::size_t comma = line.find(',', start);
      cells.emplace_back(text::trim(line.substr(start, comma - start)));
      if (comma == std::string_view::npos) return cells;
      start = comma + 1;
    }
  }

  // The record from `start` with its quoted cells; false (nothing read)
  // when a quote is not closed before the end of the text.
  bool read_quoted(std::size_t start, TableRecord& record) {
    std::size_t at = start;
    std::uint64_t breaks = 0;
    std::vector<std::string> cells;
    while (true) {
      std::string cell;
      // Up to the first character that is no white space.
      std::size_t lead = at;
      while (lead < text_.size() && (text_[lead] == ' ' || text_[lead] == '\t')) ++lead;
      if (lead < text_.size() && text_[lead] == '"') {
        std::size_t scan = lead + 1;
        while (true) {
          std::size_t quote = text_.find('"', scan);
          if (quote == std::string_view::npos) {
            warnings_.push_back(fmt::format("line {}: a quote is not closed — the line is read without quoting",
                                            line_));
            return false;
          }
          append_unquoted(cell, text_.substr(scan, quote - scan), breaks);
          if (quote + 1 < text_.size() && text_[quote + 1] == '"') {
            cell.push_back('"');
            scan = quote + 2;
            continue;
          }
          at = quote + 1;
          break;
        }
      }
      // The rest of the cell, as written, to the next comma or line end.
      std::size_t end = at;
      while (end < text_.size() && text_[end] != ',' && text_[end] != '\n') ++end;
      std::string_view rest = text_.substr(at, end - at);
      if (end < text_.size() && text_[end] == '\n' && rest.ends_with('\r')) rest.remove_suffix(1);
      cell += rest;
      cells.emplace_back(text::trim(cell));
      if (end < text_.size() && text_[end] == ',') {
        at = end + 1;
        continue;
      }
      pos_ = end + 1;
      if (end >= text_.size()) done_ = true;
      break;
    }
    line_ += breaks;
    record.cells = std::move(cells);
    return true;
  }

  // A quoted cell's text: its line breaks as LF, counted.
  static void append_unquoted(std::string& cell, std::string_view part, std::uint64_t& breaks) {
    for (std::size_t i = 0; i < part.size(); ++i) {
      if (part[i] == '\r' && i + 1 < part.size() && part[i + 1] == '\n') continue;
      if (part[i] == '\n') ++breaks;
      cell.push_back(part[i]);
    }
  }

  std::string_view text_;
  std::vector<std::string>& warnings_;
  std::size_t pos_ = 0;
  std::uint64_t line_ = 0;
  bool done_ = false;
};

struct Columns {
  std::size_t name = 0;
  std::optional<std::size_t> sex, born, died, father, mother, spouse, species;
};

// The cell of `column` in `cells`; empty when the column is missing or the
// row is shorter.
std::string_view cell(const std::vector<std::string>& cells, std::optional<std::size_t> column) {
  return column && *column < cells.size() ? std::string_view(cells[*column]) : std::string_view();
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

  TableReader reader(text, warnings);
  while (auto record = reader.next()) {
    const std::vector<std::string>& cells = record->cells;
    const std::uint64_t number = record->line;
    if (!columns) {
      Columns found;
      std::optional<std::size_t> name;
      // Header texts of the columns not read, each once, and whether an
      // earlier column of the same header is read instead.
      std::vector<std::pair<std::string, bool>> unread;
      for (std::size_t i = 0; i < cells.size(); ++i) {
        const std::string header = text::to_lower(cells[i]);
        bool read = false, repeated = false;
        auto take = [&](std::string_view wanted, std::optional<std::size_t>& column) {
          if (header != wanted) return;
          if (!column) column = i;
          read = *column == i;
          repeated = !read;
        };
        take("name", name);
        take("sex", found.sex);
        take("born", found.born);
        take("died", found.died);
        take("father", found.father);
        take("mother", found.mother);
        take("spouse", found.spouse);
        take("species", found.species);
        const bool named = std::any_of(unread.begin(), unread.end(), [&](const auto& u) { return u.first == cells[i]; });
        if (!read && !cells[i].empty() && !named) unread.emplace_back(cells[i], repeated);
      }
      if (!name) {
        header_without_name = true;
        break;
      }
      // A column left out loses its cells: the user is told which.
      for (const auto& [header, repeated] : unread)
        warnings.push_back(repeated ? fmt::format("line {}: column \"{}\" is not read: an earlier column has the same header",
                                                  number, header)
                                    : fmt::format("line {}: column \"{}\" is not read", number, header));
      found.name = *name;
      columns = found;
      continue;
    }
    const std::string_view name = cell(cells, columns->name);
    if (name.empty()) {
      warnings.push_back(fmt::format("line {}: no name — skipped", number));
      continue;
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
  }
  if (header_without_name) return fail("the header row must have a `name` column");
  if (!columns) return fail("empty file");

  LinkPass links(tree, names, warnings);
  for (const PendingLinks& row : pending) links.link(row);
  tree.rebuild_family_memberships();
  return outcome;
}

}  // namespace corvane
