#include "importer/gedcom/gedcom_scans.hpp"

#include <array>
#include <unordered_set>

#include "exporter/gedcom_text.hpp"
#include "importer/gedcom/gedcom_lines.hpp"
#include "text.hpp"

namespace corvane {

void push_raw_name(RawNamesByXref& names, const std::optional<std::string_view>& individual,
                   std::optional<RawNameRecord>& pending) {
  std::optional<RawNameRecord> record = std::exchange(pending, std::nullopt);
  if (!record || !individual) return;
  names[std::string(*individual)].push_back(std::move(*record));
}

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

RawNamesByXref scan_raw_names(std::string_view text) {
  RawNamesByXref names;
  std::optional<std::string_view> individual;
  std::optional<RawNameRecord> pending;
  for_each_gedcom_line(text, [&](std::string_view raw) {
    auto line = gedcom_line_tokens(raw);
    if (!line) return;
    if (line->level == 0) {
      push_raw_name(names, individual, pending);
      individual = record_id(*line, [](std::string_view tag) { return tag == "INDI"; });
      // A later record with the same id replaces the earlier one, names too.
      if (individual) names.erase(std::string(*individual));
      return;
    }
    if (!individual) return;
    if (line->level == 1) {
      push_raw_name(names, individual, pending);
      if (line->second == "NAME") {
        pending.emplace();
        pending->value = owned(line->value());
      }
      return;
    }
    if (line->level == 2 && pending) {
      if (auto* part = name_part(*pending, line->second)) *part = owned(line->value());
    }
  });
  push_raw_name(names, individual, pending);
  std::erase_if(names, [](const auto& entry) {
    const auto& list = entry.second;
    return list.size() < 2 && (list.empty() || (!list[0].type && !list[0].maiden && !list[0].marnm));
  });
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
