#include "importer/gedcom/gedcom_reader.hpp"

#include <algorithm>
#include <array>
#include <optional>

#include <fmt/format.h>

#include "importer/gedcom/import_text.hpp"
#include "text.hpp"

namespace corvane {

namespace {

// The tags of GEDCOM 5.5.1 with WILL (an event of 5.5.1 that its tag
// list leaves out) and SEP (which the export writes), sorted for binary
// search.
constexpr std::array<std::string_view, 138> standard_tags = {
    "ABBR", "ADDR", "ADOP", "ADR1", "ADR2", "ADR3", "AFN",  "AGE",  "AGNC", "ALIA", "ANCE", "ANCI", "ANUL", "ASSO",
    "AUTH", "BAPL", "BAPM", "BARM", "BASM", "BIRT", "BLES", "BURI", "CALN", "CAST", "CAUS", "CENS", "CHAN", "CHAR",
    "CHIL", "CHR",  "CHRA", "CITY", "CONC", "CONF", "CONL", "CONT", "COPR", "CORP", "CREM", "CTRY", "DATA", "DATE",
    "DEAT", "DESC", "DESI", "DEST", "DIV",  "DIVF", "DSCR", "EDUC", "EMAIL", "EMIG", "ENDL", "ENGA", "EVEN", "FACT",
    "FAM",  "FAMC", "FAMF", "FAMS", "FAX",  "FCOM", "FILE", "FONE", "FORM", "GEDC", "GIVN", "GRAD", "HEAD", "HUSB",
    "IDNO", "IMMI", "INDI", "LANG", "LATI", "LONG", "MAP",  "MARB", "MARC", "MARL", "MARR", "MARS", "MEDI", "NAME",
    "NATI", "NATU", "NCHI", "NICK", "NMR",  "NOTE", "NPFX", "NSFX", "OBJE", "OCCU", "ORDI", "ORDN", "PAGE", "PEDI",
    "PHON", "PLAC", "POST", "PROB", "PROP", "PUBL", "QUAY", "REFN", "RELA", "RELI", "REPO", "RESI", "RESN", "RETI",
    "RFN",  "RIN",  "ROLE", "ROMN", "SEP",  "SEX",  "SLGC", "SLGS", "SOUR", "SPFX", "SSN",  "STAE", "STAT", "SUBM", "SUBN",
    "SURN", "TEMP", "TEXT", "TIME", "TITL", "TRLR", "TYPE", "VERS", "WIFE", "WILL", "WWW",
};
static_assert(std::ranges::is_sorted(standard_tags));

bool is_kept_tag(std::string_view tag) {
  return tag.starts_with('_') || std::ranges::binary_search(standard_tags, tag);
}

enum class RecordKind : std::uint8_t { Individual, Family, Source, Repository, Other };

RecordKind record_kind(std::string_view tag) {
  if (tag == "INDI") return RecordKind::Individual;
  if (tag == "FAM") return RecordKind::Family;
  if (tag == "SOUR") return RecordKind::Source;
  if (tag == "REPO") return RecordKind::Repository;
  return RecordKind::Other;
}

bool is_pointer(std::string_view value) { return value.size() >= 3 && value.front() == '@' && value.back() == '@'; }

// The pointer tags directly under a record of `kind`.
bool needs_pointer(RecordKind kind, std::string_view tag) {
  if (kind == RecordKind::Family) return tag == "HUSB" || tag == "WIFE" || tag == "CHIL";
  if (kind == RecordKind::Individual) return tag == "FAMC" || tag == "FAMS" || tag == "ASSO";
  return false;
}

struct Line {
  std::uint8_t level = 0;
  std::string_view xref, tag, value;
};

std::string_view skip_spaces(std::string_view s) {
  while (s.starts_with(' ')) s.remove_prefix(1);
  return s;
}

// One non-blank line cut into its pieces, or the error it gives on its own.
std::expected<Line, GedcomError> cut_line(std::string_view raw, std::uint64_t number) {
  std::string_view rest = text::trim_start(raw);
  auto level = gedcom_line_level(rest);
  if (!level) return std::unexpected(GedcomError::parse(number, "line does not begin with a level number"));
  Line line;
  line.level = *level;
  // A run of spaces between level, identifier and tag is one delimiter, as
  // other programs write them; the value keeps its spaces after the first.
  std::size_t space = rest.find(' ');
  rest = space == std::string_view::npos ? std::string_view() : skip_spaces(rest.substr(space + 1));
  if (rest.starts_with('@')) {
    std::size_t close = rest.find('@', 1);
    std::size_t end = close == std::string_view::npos ? rest.size() : close + 1;
    line.xref = rest.substr(0, end);
    rest = skip_spaces(rest.substr(end));
  }
  std::size_t tag_end = std::min(rest.find(' '), rest.size());
  line.tag = rest.substr(0, tag_end);
  if (tag_end < rest.size()) line.value = rest.substr(tag_end + 1);
  return line;
}

// The identifier of a line whose level does not read but that otherwise
// reads as a record line: one word, then "@X@" and a tag (or "@X@" first).
std::optional<std::string_view> unreadable_record_id(std::string_view raw) {
  const std::vector<std::string_view> words = text::split_white_space(raw);
  for (std::size_t i = 0; i < words.size() && i < 2; ++i)
    if (is_pointer(words[i]) && i + 1 < words.size()) return words[i];
  return std::nullopt;
}

class Reader {
 public:
  Reader(std::string_view text, std::size_t max_removals, const GedcomRecordSink* individual = nullptr)
      : text_(text), max_removals_(max_removals), individual_sink_(individual) {}

  std::expected<GedcomReading, GedcomError> run() {
    std::size_t start = 0;
    std::uint64_t number = 0;
    while (true) {
      std::size_t end = text_.find('\n', start);
      std::string_view raw = text_.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
      if (end != std::string_view::npos && raw.ends_with('\r')) raw.remove_suffix(1);
      ++number;
      if (!step(raw, number)) return std::unexpected(std::move(*failure_));
      if (end == std::string_view::npos) break;
      start = end + 1;
    }
    hand_over_individual();
    if (!saw_record_) return std::unexpected(GedcomError::format("the text holds no level-0 record"));
    return std::move(reading_);
  }

 private:
  // One line of the text; false when its error ends the reading.
  bool step(std::string_view raw, std::uint64_t number) {
    if (text::is_blank(raw)) return true;
    if (dropping_) {
      auto level = gedcom_line_level(raw);
      if (!level || *level > drop_level_) {
        reading_.removed.back().last = number;
        return true;
      }
      dropping_ = false;
    }
    auto taken = take(raw, number);
    if (taken) return true;
    if (reading_.warnings.size() >= max_removals_) {
      failure_ = std::move(taken.error());
      return false;
    }
    // The line goes with every following line that is deeper or has no
    // level. A line that names a record ("O @I2@ INDI") starts one, though
    // its level does not read: its lines go with it, or they would land in
    // the record before.
    auto level = gedcom_line_level(raw);
    const std::optional<std::string_view> record = level ? std::nullopt : unreadable_record_id(raw);
    if (record) {
      reading_.warnings.push_back(
          fmt::format("skipped unparseable line {}: {} (record {} skipped with its lines)", number, text::trim(raw),
                      *record));
    } else {
      reading_.warnings.push_back(fmt::format("skipped unparseable line {}: {}", number, text::trim(raw)));
    }
    reading_.removed.push_back({number, number});
    dropping_ = level.has_value() || record.has_value();
    drop_level_ = level.value_or(0);
    return true;
  }

  // Takes one line into the tree, or names why it cannot be read.
  std::expected<void, GedcomError> take(std::string_view raw, std::uint64_t number) {
    auto cut = cut_line(raw, number);
    if (!cut) return std::unexpected(std::move(cut.error()));
    const Line& line = *cut;
    const unsigned deepest = previous_level_ + 1;
    if (line.level > gedcom_max_level || line.level > deepest) {
      return std::unexpected(GedcomError::level(number, std::min(deepest, gedcom_max_level), line.level));
    }
    if (line.tag.empty()) return std::unexpected(GedcomError::tag(number, line.tag));

    GedcomNode* parent = line.level == 0 ? nullptr : open_[line.level - 1];
    const bool top = line.level == 1;
    if (parent != nullptr && top && needs_pointer(kind_, line.tag)) {
      std::string_view pointer = text::trim_end(line.value);
      if (pointer.empty()) return std::unexpected(GedcomError::missing_value(number, line.tag));
      if (!is_pointer(pointer)) return std::unexpected(GedcomError::value_format(number, line.value, "a pointer"));
      if (kind_ == RecordKind::Family && (line.tag == "HUSB" || line.tag == "WIFE")) {
        bool& seen = line.tag == "HUSB" ? has_husband_ : has_wife_;
        if (seen) {
          return std::unexpected(GedcomError::parse(number, line.tag == "HUSB"
                                                                ? "First individual of family already exists."
                                                                : "Second individual of family already exists."));
        }
        seen = true;
      }
    }
    if (parent != nullptr && top && kind_ == RecordKind::Individual && line.tag == "SEX" &&
        line.value != "M" && line.value != "F" && line.value != "X" && line.value != "U") {
      return std::unexpected(GedcomError::value_format(number, line.value, "M, F, X or U"));
    }

    // From here on the line is accepted: it sets the depth for the next one.
    previous_level_ = line.level;
    if (line.level == 0) {
      saw_record_ = true;
      open_record(line, number);
      return {};
    }
    if (parent == nullptr || line.tag == "CONT" || line.tag == "CONC") {
      if (parent != nullptr) join_into(*parent, line.tag == "CONT", line.value);
      open_[line.level] = nullptr;  // its sub-lines are ignored
      return {};
    }
    if (!is_kept_tag(line.tag)) {
      // Said in the import's summary, by its parent's tag and its own.
      std::string key(parent->tag);
      key.append(".").append(line.tag);
      ++reading_.records.ignored_tags[std::move(key)];
      open_[line.level] = nullptr;
      return {};
    }
    GedcomNode& node = parent->children.emplace_back();
    fill(node, line, number);
    if (top && needs_pointer(kind_, line.tag)) node.value = text::trim_end(line.value);
    open_[line.level] = &node;
    return {};
  }

  void hand_over_individual() {
    if (!individual_open_) return;
    individual_open_ = false;
    (*individual_sink_)(individual_);
    individual_ = GedcomNode{};
  }

  void open_record(const Line& line, std::uint64_t number) {
    hand_over_individual();
    kind_ = record_kind(line.tag);
    has_husband_ = has_wife_ = false;
    std::vector<GedcomNode>* list = nullptr;
    switch (kind_) {
      case RecordKind::Individual: list = &reading_.records.individuals; break;
      case RecordKind::Family: list = &reading_.records.families; break;
      case RecordKind::Source: list = &reading_.records.sources; break;
      case RecordKind::Repository: list = &reading_.records.repositories; break;
      case RecordKind::Other: break;
    }
    if (list == nullptr) {
      // A submitter or a submission record has no place in the vault: said
      // by its tag alone, the whole record. The header and the trailer
      // describe the file; media objects are read by the media scan.
      if (line.tag != "HEAD" && line.tag != "TRLR" && line.tag != "OBJE" && line.tag != "NOTE")
        ++reading_.records.ignored_tags[std::string(line.tag)];
      open_[0] = nullptr;
      return;
    }
    const bool handed_over = individual_sink_ != nullptr && kind_ == RecordKind::Individual;
    if (handed_over) individual_open_ = true;
    GedcomNode& node = handed_over ? individual_ : list->emplace_back();
    fill(node, line, number);
    open_[0] = &node;
  }

  static void fill(GedcomNode& node, const Line& line, std::uint64_t number) {
    node.line = number;
    node.level = line.level;
    node.xref = line.xref;
    node.tag = line.tag;
    node.value = line.value;
  }

  // A CONT or CONC line's value added to its parent's: the parent's value
  // becomes a text of the records' own (the last one made, when it already
  // is: a value's lines mostly follow each other).
  void join_into(GedcomNode& parent, bool new_line, std::string_view more) {
    std::deque<std::string>& joined = reading_.records.joined;
    const bool last_made = !joined.empty() && parent.value.data() == joined.back().data() &&
                           parent.value.size() == joined.back().size();
    if (!last_made) joined.emplace_back(parent.value);
    std::string& value = joined.back();
    if (new_line) value.push_back('\n');
    value.append(more);
    parent.value = value;
  }

  std::string_view text_;
  std::size_t max_removals_;
  const GedcomRecordSink* individual_sink_;
  GedcomNode individual_;  // the open INDI record, when they are handed over
  bool individual_open_ = false;
  GedcomReading reading_;
  // The open node of each level (null where the line is not kept); only
  // the entries up to the previous line's level are meaningful. Emplacing
  // a child only moves its earlier siblings, which are closed by then.
  std::array<GedcomNode*, gedcom_max_level + 1> open_{};
  int previous_level_ = -1;
  RecordKind kind_ = RecordKind::Other;
  bool has_husband_ = false, has_wife_ = false;
  bool saw_record_ = false;
  bool dropping_ = false;
  std::optional<GedcomError> failure_;
  unsigned drop_level_ = 0;
};

}  // namespace

const GedcomNode* GedcomNode::child(std::string_view wanted) const {
  for (const GedcomNode& c : children) {
    if (c.tag == wanted) return &c;
  }
  return nullptr;
}

std::expected<GedcomRecords, GedcomError> read_gedcom_records(std::string_view text) {
  auto reading = Reader(text, 0).run();
  if (!reading) return std::unexpected(std::move(reading.error()));
  return std::move(reading->records);
}

std::expected<GedcomRecords, GedcomError> read_gedcom_records(std::string_view text,
                                                              const GedcomRecordSink& individual) {
  auto reading = Reader(text, 0, &individual).run();
  if (!reading) return std::unexpected(std::move(reading.error()));
  return std::move(reading->records);
}

std::expected<GedcomReading, GedcomError> read_gedcom_recovering(std::string_view text, std::size_t max_removals) {
  return Reader(text, max_removals).run();
}

}  // namespace corvane
