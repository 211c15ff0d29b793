#include "importer/gedcom/gedcom_events.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <unordered_map>

#include "dates/stored_form.hpp"
#include "exporter/gedcom_facts.hpp"
#include "exporter/gedcom_text.hpp"
#include "importer/gedcom/gedcom_lines.hpp"
#include "model/family.hpp"
#include "model/membership.hpp"
#include "notes/person_build.hpp"
#include "text.hpp"

namespace corvane {

namespace {

// What one tag is when read: built once from the writer's tables.
struct TagMeaning {
  std::optional<EventKind> event;
  std::optional<AttributeKind> attribute;
  bool individual_event = false;
  bool family_event = false;
};

const TagMeaning& meaning_of(std::string_view tag) {
  static const auto table = [] {
    std::unordered_map<std::string_view, TagMeaning> t;
    // Every kind is read from the tag the writer gives it; the kinds written
    // as EVEN come back only through EVEN with their TYPE.
    for (std::size_t k = 0; k < kEventKindCount; ++k) {
      const auto kind = static_cast<EventKind>(k);
      if (gedcom_event_tag(kind) != "EVEN") t[gedcom_event_tag(kind)].event = kind;
    }
    t["EVEN"].event = EventKind::Other;
    t["DIVF"].event = EventKind::Divorce;
    t["CHR"].event = EventKind::Baptism;
    t["CHRA"].event = EventKind::Baptism;
    // The first attribute kind with a tag: FACT is Fact, never Other.
    for (std::size_t k = kAttributeKindCount; k-- > 0;)
      t[gedcom_attribute_tag(static_cast<AttributeKind>(k))].attribute = static_cast<AttributeKind>(k);
    for (auto& [tag, m] : t) {
      // RESI under a person is the residence attribute.
      m.individual_event = m.event && gedcom_event_tag_in_individual(*m.event) && !m.attribute;
      m.family_event = m.event && gedcom_event_tag_in_family(*m.event);
    }
    return t;
  }();
  static const TagMeaning none;
  auto it = table.find(tag);
  return it == table.end() ? none : it->second;
}

}  // namespace

std::optional<EventKind> gedcom_event_kind(std::string_view tag) { return meaning_of(tag).event; }
std::optional<AttributeKind> gedcom_attribute_kind(std::string_view tag) { return meaning_of(tag).attribute; }
bool is_individual_event_tag(std::string_view tag) { return meaning_of(tag).individual_event; }
bool is_family_event_tag(std::string_view tag) { return meaning_of(tag).family_event; }

namespace {

// "30y", "6m", "15d": the number and its unit letter in lower case.
std::optional<std::pair<std::uint32_t, char>> age_part(std::string_view word) {
  if (word.size() < 2) return std::nullopt;
  char unit = word.back();
  if (unit >= 'A' && unit <= 'Z') unit = static_cast<char>(unit - 'A' + 'a');
  if (unit != 'y' && unit != 'm' && unit != 'd') return std::nullopt;
  std::uint32_t number = 0;
  const char* end = word.data() + word.size() - 1;
  auto [ptr, ec] = std::from_chars(word.data(), end, number);
  if (ec != std::errc() || ptr != end) return std::nullopt;
  return std::pair{number, unit};
}

std::optional<std::string> age_text(std::string_view value) {
  std::string_view rest = text::trim(value);
  std::string out;
  if (rest.starts_with('<') || rest.starts_with('>')) {
    out.push_back(rest.front());
    out.push_back(' ');
    rest = text::trim_start(rest.substr(1));
  }
  for (std::string_view keyword : {"CHILD", "INFANT", "STILLBORN"}) {
    if (ascii_equal_ignoring_case(rest, keyword)) return out.append(keyword);
  }
  const auto words = text::split_white_space(rest);
  if (words.empty() || words.size() > 3) return std::nullopt;
  std::string_view order = "ymd";
  std::size_t next = 0;
  for (std::size_t i = 0; i < words.size(); ++i) {
    auto part = age_part(words[i]);
    if (!part) return std::nullopt;
    std::size_t at = order.find(part->second);
    if (at < next) return std::nullopt;  // units in the order y, m, d, each once
    next = at + 1;
    if (i > 0) out.push_back(' ');
    out += std::to_string(part->first);
    out.push_back(part->second);
  }
  return out;
}

// ADDR with its continuation lines and address parts, as one line:
// the non-empty parts joined by ", ".
std::optional<std::string> fact_address(const GedcomNode& fact) {
  const GedcomNode* addr = fact.child("ADDR");
  if (addr == nullptr) return std::nullopt;
  std::string out;
  auto add = [&out](std::string_view part) {
    const std::string line = gedcom_single_line(part);
    std::string_view trimmed = text::trim(line);
    if (trimmed.empty()) return;
    if (!out.empty()) out += ", ";
    out += trimmed;
  };
  add(addr->value);
  for (std::string_view tag : {"ADR1", "ADR2", "ADR3", "CITY", "STAE", "POST", "CTRY"})
    if (const GedcomNode* part = addr->child(tag)) add(part->value);
  if (out.empty()) return std::nullopt;
  return out;
}

// What events and attributes read alike.
void read_fact_fields(const GedcomNode& node, EventFields& fact, std::optional<YamlValue> no_evidence) {
  if (!node.value.empty()) fact.value = node.value;
  if (const GedcomNode* date = node.child("DATE"); date != nullptr && !date->value.empty()) {
    std::string stored = normalize_date_text(date->value);
    if (!stored.empty()) fact.date = std::move(stored);
  }
  if (const GedcomNode* place = node.child("PLAC"); place != nullptr && !place->value.empty())
    fact.place = PlaceRef{std::nullopt, std::string(place->value)};
  EventTexts texts;
  texts.note = node_note(node);
  texts.cause = child_text_unless_blank(node, "CAUS");
  texts.agency = child_text_unless_blank(node, "AGNC");
  if (auto age = child_text(node, "AGE")) texts.age = gedcom_age_text(*age);
  texts.address = fact_address(node);
  fact.set_texts(std::move(texts));
  fact.sources = convert_gedcom_citations(node);
  fact.no_evidence = parse_no_evidence_value(std::move(no_evidence), fact.custom_fields);
}

std::optional<Certainty> quality(const GedcomNode& citation) {
  const GedcomNode* quay = citation.child("QUAY");
  if (quay == nullptr) return std::nullopt;
  std::string_view v = text::trim(quay->value);
  if (v.size() != 1 || v[0] < '0' || v[0] > '3') return std::nullopt;
  return static_cast<Certainty>(v[0] - '0');
}

}  // namespace

std::string gedcom_age_text(std::string_view value) { return age_text(value).value_or(std::string(value)); }

Event convert_gedcom_event(const GedcomNode& node, EventMark mark) {
  Event event;
  event.kind = gedcom_event_kind(node.tag).value_or(EventKind::Other);
  event.event_type = child_text(node, "TYPE");
  // A christening is a baptism that keeps its own name, so that it goes
  // out as CHR (or CHRA) again.
  if (!event.event_type && (node.tag == "CHR" || node.tag == "CHRA"))
    event.event_type = std::string(gedcom_christening_type(node.tag));
  if (node.tag == "EVEN" && event.event_type) {
    const std::string_view type = text::trim(*event.event_type);
    if (ascii_equal_ignoring_case(type, "reburial") || ascii_equal_ignoring_case(type, "exhumation")) {
      event.kind = ascii_equal_ignoring_case(type, "reburial") ? EventKind::Reburial : EventKind::Exhumation;
      event.event_type.reset();
    }
  }
  read_fact_fields(node, event, std::move(mark.no_evidence));
  event.highlight = mark.highlight;
  // Associations under the event are its participants (the export writes
  // them so); a pointer named twice counts once.
  for (const GedcomNode& c : node.children) {
    if (c.tag != "ASSO") continue;
    const std::string_view pointer = text::trim(c.value);
    if (!is_gedcom_pointer(pointer)) continue;
    if (std::find(event.participants.begin(), event.participants.end(), pointer) == event.participants.end())
      event.participants.emplace_back(pointer);
  }
  return event;
}

Attribute convert_gedcom_attribute(const GedcomNode& node, EventMark mark) {
  Attribute attribute;
  attribute.kind = gedcom_attribute_kind(node.tag).value_or(AttributeKind::Other);
  attribute.attribute_type = child_text(node, "TYPE");
  read_fact_fields(node, attribute, std::move(mark.no_evidence));
  return attribute;
}

std::vector<SourceCitation> convert_gedcom_citations(const GedcomNode& node) {
  std::vector<SourceCitation> citations;
  for (const GedcomNode& sour : node.children) {
    if (sour.tag != "SOUR") continue;
    SourceCitation& c = citations.emplace_back();
    // The reader keeps a citation's value as written: a pointer may carry
    // trailing blanks.
    const std::string_view pointer = text::trim_end(sour.value);
    if (is_gedcom_pointer(pointer)) {
      c.target = SourceId{std::string(pointer.substr(1, pointer.size() - 2))};
    } else {
      c.target = std::string(sour.value);
    }
    c.page = child_text(sour, "PAGE");
    c.certainty = quality(sour);
    c.note = node_note(sour);
    if (const GedcomNode* data = sour.child("DATA")) {
      c.data_date = child_text(*data, "DATE");
      c.text = child_text(*data, "TEXT");
    }
    if (const GedcomNode* even = sour.child("EVEN")) {
      if (!text::is_blank(even->value)) c.event = even->value;
      c.role = child_text_unless_blank(*even, "ROLE");
    }
  }
  return citations;
}

PersonFacts convert_person_facts(const GedcomNode& individual, const EventMarks& marks) {
  PersonFacts facts;
  EventMarkCursor cursor{marks, individual.xref, {}};
  std::vector<Event> births, deaths;
  for (const GedcomNode& node : individual.children) {
    if (!is_individual_event_tag(node.tag)) continue;
    Event event = convert_gedcom_event(node, event_mark_for(cursor, node.tag));
    if (event.kind == EventKind::Birth) {
      merge_event_into_list(births, std::move(event), same_event_kind);
    } else if (event.kind == EventKind::Death) {
      merge_event_into_list(deaths, std::move(event), same_event_kind);
    } else {
      facts.events.push_back(std::move(event));
    }
  }
  for (const GedcomNode& node : individual.children) {
    if (!gedcom_attribute_kind(node.tag)) continue;
    facts.attributes.push_back(convert_gedcom_attribute(node, event_mark_for(cursor, node.tag)));
  }
  if (!births.empty()) facts.birth = std::move(births.front());
  if (!deaths.empty()) facts.death = std::move(deaths.front());
  return facts;
}

}  // namespace corvane
