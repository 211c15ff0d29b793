#include "importer/gedcom/gedcom_scans.hpp"

#include <algorithm>
#include <array>
#include <unordered_set>

#include "exporter/gedcom_text.hpp"
#include "importer/gedcom/gedcom_lines.hpp"
#include "text.hpp"

namespace corvane {

namespace {

// The part of a NAME structure a level-2 tag sets, or null.
std::optional<std::string>* name_part(RawNameRecord& r, std::string_view tag) {
  if (ascii_equal_ignoring_case(tag, "_MAIDEN")) return &r.maiden;
  if (ascii_equal_ignoring_case(tag, "_MARNM")) return &r.marnm;
  static constexpr std::array<std::pair<std::string_view, std::optional<std::string> RawNameRecord::*>, 7> kParts = {{
      {"TYPE", &RawNameRecord::type},
      {"SURN", &RawNameRecord::surn},
      {"GIVN", &RawNameRecord::givn},
      {"NICK", &RawNameRecord::nick},
      {"NPFX", &RawNameRecord::npfx},
      {"NSFX", &RawNameRecord::nsfx},
      {"SPFX", &RawNameRecord::spfx},
  }};
  for (const auto& [part_tag, member] : kParts)
    if (tag == part_tag) return &(r.*member);
  return nullptr;
}

std::optional<std::string> owned(std::optional<std::string_view> v) {
  return v ? std::optional<std::string>(*v) : std::nullopt;
}

// The id of a level-0 line that opens a record with exactly this tag.
std::optional<std::string_view> record_id(const GedcomLineTokens& line, bool (*wanted)(std::string_view)) {
  if (!line.second.starts_with('@') || !line.rest) return std::nullopt;
  if (!wanted(text::trim(*line.rest))) return std::nullopt;
  return line.second;
}

}  // namespace

namespace {

// Whether an individual's NAME structures are kept: two or more, or one
// with a TYPE, _MAIDEN or _MARNM.
bool names_kept(const std::vector<RawNameRecord>& list) {
  return list.size() >= 2 || (!list.empty() && (list[0].type || list[0].maiden || list[0].marnm));
}

// Reads the NAME structures of the lines of `text`, one record after
// another: `ended(individual, names, at)` is called at the end of each
// INDI record with an id (`at` where its first line starts in `text`).
// With `first_only`, the reading stops at the end of the first record.
template <class Ended>
void read_raw_names(std::string_view text, bool first_only, Ended&& ended) {
  std::optional<std::string_view> individual;
  std::size_t individual_at = 0;
  std::vector<RawNameRecord> names;
  std::optional<RawNameRecord> pending;
  bool done = false;
  bool seen_record = false;
  auto push = [&] {
    std::optional<RawNameRecord> record = std::exchange(pending, std::nullopt);
    if (record && individual) names.push_back(std::move(*record));
  };
  auto end_record = [&] {
    push();
    if (individual) ended(*individual, names, individual_at);
    names.clear();
  };
  // The lines cut as for_each_gedcom_line cuts them, up to where the
  // reading is done.
  for (std::size_t start = 0; start < text.size() && !done;) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    std::string_view raw = text.substr(start, end - start);
    if (end < text.size() && raw.ends_with('\r')) raw.remove_suffix(1);
    start = end + 1;
    auto line = gedcom_line_tokens(raw);
    if (!line) continue;
    if (line->level == 0) {
      end_record();
      if (first_only && seen_record) {
        done = true;
        individual.reset();
        continue;
      }
      seen_record = true;
      individual = record_id(*line, [](std::string_view tag) { return tag == "INDI"; });
      individual_at = static_cast<std::size_t>(raw.data() - text.data());
      continue;
    }
    if (!individual) continue;
    if (line->level == 1) {
      push();
      if (line->second == "NAME") {
        pending.emplace();
        pending->value = owned(line->value());
      }
      continue;
    }
    if (line->level == 2 && pending) {
      if (auto* part = name_part(*pending, line->second)) *part = owned(line->value());
    }
  }
  if (!done) end_record();
}

}  // namespace

RawNameIndex::RawNameIndex(std::string_view text) : text_(text) {
  // Every INDI record in file order, the kept ones with their start: a
  // later record with the same id replaces the earlier one, names too.
  struct Seen {
    std::string_view id;
    std::size_t at = 0;
    bool kept = false;
  };
  std::vector<Seen> seen;
  read_raw_names(text, false, [&](std::string_view id, const std::vector<RawNameRecord>& names, std::size_t at) {
    seen.push_back(Seen{id, at, names_kept(names)});
  });
  std::stable_sort(seen.begin(), seen.end(), [](const Seen& a, const Seen& b) { return a.id < b.id; });
  for (std::size_t i = 0; i < seen.size(); ++i) {
    if (i + 1 < seen.size() && seen[i + 1].id == seen[i].id) continue;  // the last of an id decides
    if (seen[i].kept) records_.push_back(Record{seen[i].id, seen[i].at});
  }
  records_.shrink_to_fit();
}

std::optional<std::vector<RawNameRecord>> RawNameIndex::find(std::string_view individual) const {
  const auto it = std::lower_bound(records_.begin(), records_.end(), individual,
                                   [](const Record& r, std::string_view id) { return r.id < id; });
  if (it == records_.end() || it->id != individual) return std::nullopt;
  std::optional<std::vector<RawNameRecord>> out;
  read_raw_names(text_.substr(it->at), true, [&](std::string_view, std::vector<RawNameRecord>& names, std::size_t) {
    out = std::move(names);
  });
  return out;
}

std::vector<std::string_view> RawNameIndex::individuals() const {
  std::vector<std::string_view> ids;
  ids.reserve(records_.size());
  for (const Record& r : records_) ids.push_back(r.id);
  return ids;
}

RawNamesByXref scan_raw_names(std::string_view text) {
  const RawNameIndex index(text);
  RawNamesByXref names;
  for (std::string_view id : index.individuals()) names.emplace(std::string(id), *index.find(id));
  return names;
}

std::size_t EventKeyHash::operator()(const EventKey& key) const {
  const std::hash<std::string_view> h;
  std::size_t seed = h(key.record);
  seed ^= h(key.tag) + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
  seed ^= std::hash<std::uint32_t>()(key.ordinal) + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
  return seed;
}

void finish_no_evidence_mark(EventMarks& marks, std::optional<PendingNoEvidence>& pending) {
  std::optional<PendingNoEvidence> mark = std::exchange(pending, std::nullopt);
  if (!mark) return;
  YamlValue::Mapping value;
  value.emplace_back("reason", YamlValue::string(std::move(mark->reason)));
  if (mark->note) value.emplace_back("note", YamlValue::string(std::move(*mark->note)));
  marks[std::move(mark->key)].no_evidence = YamlValue::mapping(std::move(value));
}

EventMarks scan_event_marks(std::string_view text) {
  EventMarks marks;
  std::optional<std::string_view> record;
  std::unordered_map<std::string_view, std::uint32_t> counts;
  std::optional<EventKey> event;
  std::optional<PendingNoEvidence> pending;
  std::vector<EventKey> highlighted;
  std::unordered_set<std::string_view> records_seen;
  for_each_gedcom_line(text, [&](std::string_view raw) {
    auto line = gedcom_line_tokens(raw);
    if (!line) return;
    switch (line->level) {
      case 0:
        finish_no_evidence_mark(marks, pending);
        counts.clear();
        event.reset();
        record = record_id(*line, [](std::string_view tag) { return tag == "INDI" || tag == "FAM"; });
        // A later record with the same id replaces the earlier one: its marks
        // must not reach the later record's facts.
        if (record && !records_seen.insert(*record).second) {
          std::erase_if(marks, [&](const auto& entry) { return entry.first.record == *record; });
          std::erase_if(highlighted, [&](const EventKey& key) { return key.record == *record; });
        }
        return;
      case 1:
        finish_no_evidence_mark(marks, pending);
        if (record) {
          const std::uint32_t ordinal = counts[line->second]++;
          event = EventKey{std::string(*record), std::string(line->second), ordinal};
        } else {
          event.reset();
        }
        return;
      case 2:
        finish_no_evidence_mark(marks, pending);
        if (!event) return;
        if (ascii_equal_ignoring_case(line->second, "_HL")) {
          auto v = line->value();
          if (v && (*v == "Y" || *v == "y")) highlighted.push_back(*event);
        } else if (ascii_equal_ignoring_case(line->second, "_NOEV")) {
          pending = PendingNoEvidence{*event, std::string(line->value().value_or("")), std::nullopt};
        }
        return;
      case 3:
        if (pending && line->second == "NOTE") pending->note = std::string(line->rest.value_or(""));
        return;
      case 4:
        if (!pending || !pending->note) return;
        if (line->second == "CONT") {
          pending->note->push_back('\n');
          pending->note->append(line->rest.value_or(""));
        } else if (line->second == "CONC") {
          pending->note->append(line->rest.value_or(""));
        }
        return;
      default:
        return;
    }
  });
  finish_no_evidence_mark(marks, pending);
  for (EventKey& key : highlighted) marks[std::move(key)].highlight = true;
  return marks;
}

EventMark event_mark_for(EventMarkCursor& cursor, std::string_view tag) {
  // Without marks the counts are never read: most files have none.
  if (tag.empty() || cursor.marks.empty()) return {};
  const std::uint32_t ordinal = cursor.counts[std::string(tag)]++;
  auto it = cursor.marks.find(EventKey{std::string(cursor.record), std::string(tag), ordinal});
  return it == cursor.marks.end() ? EventMark{} : it->second;
}

}  // namespace corvane
