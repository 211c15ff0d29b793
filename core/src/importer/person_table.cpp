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

// The text with every line break as LF: spreadsheets write CR LF, LF, or
// (the old Macintosh form) CR alone.
std::string with_lf_line_ends(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r') {
      out.push_back(text[i]);
      continue;
    }
    out.push_back('\n');
    if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
  }
  return out;
}

// The separator of a table, as its header row shows it: the one of comma,
// semicolon (the spreadsheets of countries with a decimal comma) and tab
// that the row holds most often outside quoted cells; a comma on a tie.
char header_separator(std::string_view text) {
  std::size_t start = 0;
  std::string_view line;
  while (start <= text.size()) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    line = text.substr(start, end - start);
    if (!text::is_blank(line)) break;
    start = end + 1;
  }
  std::size_t commas = 0, semicolons = 0, tabs = 0;
  bool quoted = false;
  for (char c : line) {
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    commas += c == ',';
    semicolons += c == ';';
    tabs += c == '\t';
  }
  if (semicolons > commas && semicolons >= tabs) return ';';
  if (tabs > commas && tabs > semicolons) return '\t';
  return ',';
}

// Reads the records of a table as spreadsheets write them (RFC 4180), the
// text's line breaks already LF. A cell whose first character after white
// space is a double quote is quoted: it runs to the next lone quote and may
// hold separators and line breaks, and two quotes inside it stand for one;
// only white space may follow the closing quote before the next separator,
// anything else is an error (a cell such as "Ann"x has no one reading). A
// quote anywhere else is an ordinary character, so a table without quoted
// cells reads line by line, every separator separating two cells. A quote
// that is never closed leaves its line read as if it had no quoting. Blank
// lines outside quoted cells are skipped.
class TableReader {
 public:
  TableReader(std::string_view text, char separator, std::vector<std::string>& warnings)
      : text_(text), separator_(separator), warnings_(warnings) {}

  // The next record, or none at the end of the text or at an error.
  std::optional<TableRecord> next() {
    while (pos_ <= text_.size() && !done_ && !error_) {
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
        if (error_) return std::nullopt;
        record.cells = plain_cells(line);
        line_ = first_line;
        step_past_line(start, line);
      }
      return record;
    }
    return std::nullopt;
  }

  // Why reading stopped before the end, for the user.
  const std::optional<std::string>& error() const { return error_; }

 private:
  // The line that starts at `start`, without its line break.
  std::string_view line_at(std::size_t start) const {
    std::size_t end = text_.find('\n', start);
    return text_.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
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

  // Every separator separates two cells.
  std::vector<std::string> plain_cells(std::string_view line) const {
    std::vector<std::string> cells;
    std::size_t start = 0;
    while (true) {
      std::size_t at = line.find(separator_, start);
      cells.emplace_back(text::trim(line.substr(start, at - start)));
      if (at == std::string_view::npos) return cells;
      start = at + 1;
    }
  }

  // The record from `start` with its quoted cells; false (nothing read)
  // when a quote is not closed before the end of the text, or at an error.
  bool read_quoted(std::size_t start, TableRecord& record) {
    std::size_t at = start;
    std::uint64_t breaks = 0;
    std::vector<std::string> cells;
    while (true) {
      std::string cell;
      // Up to the first character that is no white space.
      std::size_t lead = at;
      while (lead < text_.size() && (text_[lead] == ' ' || text_[lead] == '\t') && text_[lead] != separator_) ++lead;
      const bool quoted = lead < text_.size() && text_[lead] == '"';
      if (quoted) {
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
      // The rest of the cell, as written, to the next separator or line end.
      std::size_t end = at;
      while (end < text_.size() && text_[end] != separator_ && text_[end] != '\n') ++end;
      std::string_view rest = text_.substr(at, end - at);
      if (quoted && !text::is_blank(rest)) {
        error_ = fmt::format(
            "line {}: text after the closing quote of a cell ({}) — a quoted cell ends at its closing quote; "
            "write a quote inside a cell as two quotes",
            line_ + breaks, text::trim(text_.substr(lead, end - lead)));
        return false;
      }
      if (!quoted) cell += rest;
      cells.emplace_back(text::trim(cell));
      if (end < text_.size() && text_[end] == separator_) {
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

  // A quoted cell's text, its line breaks counted.
  static void append_unquoted(std::string& cell, std::string_view part, std::uint64_t& breaks) {
    for (char c : part) {
      if (c == '\n') ++breaks;
      cell.push_back(c);
    }
  }

  std::string_view text_;
  char separator_;
  std::vector<std::string>& warnings_;
  std::size_t pos_ = 0;
  std::uint64_t line_ = 0;
  bool done_ = false;
  std::optional<std::string> error_;
};

// The words of column headings of tables of people, places and families;
// a row whose cells are such headings starts a table of its own.
bool is_heading_word(std::string_view word) {
  static constexpr std::string_view kWords[] = {
      "#",         "id",        "no",         "nr",        "number",   "ref",       "reference", "key",
      "name",      "names",     "surname",    "surnames",  "given",    "first",     "last",      "middle",
      "maiden",    "married",   "forename",   "forenames", "full",     "nickname",  "title",     "prefix",
      "suffix",    "sex",       "gender",     "born",      "birth",    "birthdate", "birthplace", "died",
      "death",     "deathdate", "deathplace", "buried",    "burial",   "christening", "baptism", "father",
      "mother",    "parent",    "parents",    "spouse",    "spouses",  "husband",   "wife",      "partner",
      "child",     "children",  "family",     "families",  "marriage", "marriages", "divorce",   "date",
      "dates",     "place",     "places",     "location",  "latitude", "longitude", "lat",       "lon",
      "long",      "type",      "kind",       "note",      "notes",    "source",    "sources",   "citation",
      "occupation", "residence", "species",   "age",       "event",    "events",    "person",    "persons",
      "people",    "individual", "individuals", "record",  "county",   "state",     "country",   "region",
      "city",      "town",      "parish",     "address",   "description", "relationship", "of",    "and",
      "the",       "in",        "at",         "year",      "ids",
  };
  return std::find(std::begin(kWords), std::end(kWords), word) != std::end(kWords);
}

bool is_heading_cell(std::string_view cell) {
  std::string words = text::to_lower(cell);
  for (char& c : words)
    if (c == '_' || c == '-' || c == '/' || c == '.' || c == '(' || c == ')' || c == ':') c = ' ';
  const std::vector<std::string_view> parts = text::split_white_space(words);
  return !parts.empty() && std::all_of(parts.begin(), parts.end(), is_heading_word);
}

// A row that reads as the header of a further table: two or more of its
// cells, and at least half of those not empty, are column headings.
bool looks_like_header(const std::vector<std::string>& cells) {
  std::size_t filled = 0, headings = 0;
  for (const std::string& cell : cells) {
    if (cell.empty()) continue;
    ++filled;
    headings += is_heading_cell(cell);
  }
  return headings >= 2 && headings * 2 >= filled;
}

std::string second_table_error(const TableRecord& record) {
  std::string shown;
  for (const std::string& cell : record.cells) {
    if (cell.empty()) continue;
    if (!shown.empty()) shown += ", ";
    shown += cell;
  }
  return fmt::format(
      "line {}: a second table starts here with a header of its own ({}); the file holds several tables one after "
      "another, and one table of persons is read: save the persons' table as a file of its own and import that",
      record.line, shown);
}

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

// The name of a row. A name with a comma is in the "Surname, Given" form of
// registers and spreadsheets ("Smith, John", "Smith, Jr., John", "Smith,
// John, Jr."): the first part is the birth surname, a part such as "Jr." a
// suffix, the rest the given names, and the full name is in the order they
// are spoken. Otherwise the first word is the given name and the rest the
// birth surname.
PersonName table_person_name(std::string_view cell_text) {
  PersonName name;
  if (cell_text.find(',') == std::string_view::npos) {
    name.full = std::string(cell_text);
    auto [given, maiden] = split_full_name(cell_text);
    name.given = std::move(given);
    name.maiden = std::move(maiden);
    return name;
  }
  static constexpr std::string_view kSuffixes[] = {"jr", "sr", "jun", "sen", "ii", "iii", "iv", "v", "vi"};
  auto is_suffix = [](std::string_view part) {
    std::string key = text::to_lower(part);
    while (key.ends_with('.')) key.pop_back();
    return std::find(std::begin(kSuffixes), std::end(kSuffixes), key) != std::end(kSuffixes);
  };
  std::vector<std::string_view> parts;
  for (std::size_t start = 0;;) {
    const std::size_t comma = cell_text.find(',', start);
    const std::string_view part = text::trim(cell_text.substr(start, comma - start));
    if (!part.empty()) parts.push_back(part);
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  std::string given, suffix;
  for (std::size_t i = 1; i < parts.size(); ++i) {
    std::string& into = is_suffix(parts[i]) ? suffix : given;
    if (!into.empty()) into += ' ';
    into += parts[i];
  }
  std::string full;
  for (std::string_view part : {std::string_view(given), parts.empty() ? std::string_view() : parts.front(),
                                std::string_view(suffix)}) {
    if (part.empty()) continue;
    if (!full.empty()) full += ' ';
    full += part;
  }
  name.full = full.empty() ? std::string(cell_text) : full;
  if (!parts.empty()) name.maiden = std::string(parts.front());
  if (!given.empty()) name.given = std::move(given);
  if (!suffix.empty()) name.suffix = std::move(suffix);
  return name;
}

}  // namespace

Result<ImportOutcome> import_person_table(std::string_view input) {
  const std::string lf_text = input.find('\r') == std::string_view::npos ? std::string() : with_lf_line_ends(input);
  const std::string_view text = input.find('\r') == std::string_view::npos ? input : std::string_view(lf_text);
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
  std::uint64_t rows = 0;

  TableReader reader(text, header_separator(text), warnings);
  while (auto record = reader.next()) {
    const std::vector<std::string>& cells = record->cells;
    const std::uint64_t number = record->line;
    if (header_without_name) {
      // Only to tell the user why: a later table may be the persons'.
      if (looks_like_header(cells)) return fail(second_table_error(*record));
      continue;
    }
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
        continue;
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
    // Tables written one after another (places, then persons, then
    // families) would otherwise come in as persons made of other records.
    if (looks_like_header(cells)) return fail(second_table_error(*record));
    ++rows;
    const std::string_view name = cell(cells, columns->name);
    if (name.empty()) {
      warnings.push_back(fmt::format("line {}: no name — skipped", number));
      ++outcome.rows_not_read;
      continue;
    }
    Person person = Person::create(fmt::format("@I{}@", next_person++));
    person.name = table_person_name(name);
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
  if (reader.error()) return fail(*reader.error());
  if (header_without_name) return fail("the header row must have a `name` column");
  if (!columns) return fail("empty file");
  // Rows there were, and none could be read: this is no table of persons.
  if (rows > 0 && tree.persons.empty())
    return fail(fmt::format("none of the table's {} rows has a name in its `name` column: no person was read", rows));

  LinkPass links(tree, names, warnings);
  for (const PendingLinks& row : pending) links.link(row);
  tree.rebuild_family_memberships();
  return outcome;
}

}  // namespace corvane
