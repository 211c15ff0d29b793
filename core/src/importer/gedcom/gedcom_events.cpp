/*
 * Turns the read nodes of events, attributes and citations into model facts. Tags are looked up in
 * one table derived from the exporter's tag functions, so that reading follows writing. Events and
 * attributes each settle their kind and type first, then share read_fact_fields for the value,
 * date, place, texts, sources and custom fields; the LeftOutTags passed through every step
 * collects counts of what has no field. convert_person_facts runs this over one individual with a
 * single mark cursor, events before attributes, and joins births and deaths only where
 * events_merge_without_loss allows it.
 */
#include "importer/gedcom/gedcom_events.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <unordered_map>

#include "dates/gedcom_value.hpp"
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
  // One tag can carry both an event and an attribute, since separate loops fill the same entry;
  // the two flags below then say where the event reading applies.
  std::optional<EventKind> event;
  std::optional<AttributeKind> attribute;
  bool individual_event = false;
  bool family_event = false;
};

// The table is built on the first call and only read afterwards, so the returned reference stays
// valid. Its keys are views: the strings that the tag functions return must outlive it. An unknown
// tag gets the shared empty entry, which makes all four lookups below answer none or false.
const TagMeaning& meaning_of(std::string_view tag) {
  static const auto table = [] {
    std::unordered_map<std::string_view, TagMeaning> t;
    // Every kind is read from the tag the writer gives it; the kinds written
    // as EVEN come back only through EVEN with their TYPE.
    for (std::size_t k = 0; k < kEventKindCount; ++k) {
      const auto kind = static_cast<EventKind>(k);
      if (gedcom_event_tag(kind) != "EVEN") t[gedcom_event_tag(kind)].event = kind;
    }
    // Set after the loop, so these entries win over what it stored. DIVF, CHR and CHRA share a
    // kind with another tag; convert_gedcom_event keeps the difference in the event's type.
    t["EVEN"].event = EventKind::Other;
    t["DIVF"].event = EventKind::Divorce;
    t["CHR"].event = EventKind::Baptism;
    t["CHRA"].event = EventKind::Baptism;
    // The first attribute kind with a tag: FACT is Fact, never Other.
    for (std::size_t k = kAttributeKindCount; k-- > 0;)
      t[gedcom_attribute_tag(static_cast<AttributeKind>(k))].attribute = static_cast<AttributeKind>(k);
    // Must run last, because the flags depend on both the event and the attribute of the finished
    // entry.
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
  // An age part needs at least one digit and a unit, so a bare "y" is refused; this also keeps
  // back() off an empty word.
  if (word.size() < 2) return std::nullopt;
  char unit = word.back();
  if (unit >= 'A' && unit <= 'Z') unit = static_cast<char>(unit - 'A' + 'a');
  if (unit != 'y' && unit != 'm' && unit != 'd') return std::nullopt;
  std::uint32_t number = 0;
  const char* end = word.data() + word.size() - 1;
  auto [ptr, ec] = std::from_chars(word.data(), end, number);
  // The number must fill everything before the unit: "3x4y" stops at the x and is refused, as is a
  // number too large for 32 bits.
  if (ec != std::errc() || ptr != end) return std::nullopt;
  return std::pair{number, unit};
}

// Gives the value in one uniform spelling, or none when it is not an age. "<30Y 06M" becomes "<
// 30y 6m": the sign is set apart, the units are lowered and the leading zero is lost in the
// conversion to a number.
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
    // find cannot miss, as age_part lets only these three letters through. In "2m 3y" the m sits
    // at 1 and sets next to 2, so the y at 0 is refused; in "3y 3y" the second y at 0 is below
    // next = 1.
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
    // `trimmed` is a view into this string, so it has to stay a named local until the append.
    const std::string line = gedcom_single_line(part);
    std::string_view trimmed = text::trim(line);
    if (trimmed.empty()) return;
    if (!out.empty()) out += ", ";
    out += trimmed;
  };
  // The value of ADDR comes first, then the parts in the order of the list below, whatever their
  // order in the record. "12 Mill Lane" with POST before CITY still reads "12 Mill Lane, city,
  // post".
  add(addr->value);
  for (std::string_view tag : {"ADR1", "ADR2", "ADR3", "CITY", "STAE", "POST", "CTRY"})
    if (const GedcomNode* part = addr->child(tag)) add(part->value);
  if (out.empty()) return std::nullopt;
  return out;
}

// The sub-structures of a fact that its fields are read from; any other
// goes into its custom fields.
constexpr std::array<std::string_view, 13> kFactFieldTags = {"TYPE", "DATE", "PLAC", "NOTE", "CAUS", "AGNC", "AGE",
                                                            "ADDR", "SOUR", "ASSO", "OBJE", "_HL",  "_NOEV"};
constexpr std::array<std::string_view, 1> kPlaceTags = {"MAP"};
// The same seven tags that fact_address reads. A part added there belongs here too, or it would be
// imported and still counted as left out.
constexpr std::array<std::string_view, 7> kAddressTags = {"ADR1", "ADR2", "ADR3", "CITY", "STAE", "POST", "CTRY"};
constexpr std::array<std::string_view, 1> kAssociationTags = {"RELA"};
// Citations below a note are picked up by convert_gedcom_citations, so they do not count as left
// out.
constexpr std::array<std::string_view, 1> kNoteTags = {"SOUR"};
constexpr std::array<std::string_view, 0> kNoTags = {};

// Counts what lies below the fact's read sub-structures and has no field.
void count_below_fact_fields(const GedcomNode& node, LeftOutTags& left_out) {
  // SOUR has no branch here because add_citations does the counting below it; a branch would count
  // the same lines twice.
  for (const GedcomNode& c : node.children) {
    if (c.tag == "DATE" || c.tag == "TYPE" || c.tag == "CAUS" || c.tag == "AGNC" || c.tag == "AGE") {
      count_unread_children(c, kNoTags, left_out);
    } else if (c.tag == "PLAC") {
      count_unread_children(c, kPlaceTags, left_out);
    } else if (c.tag == "ADDR") {
      count_unread_children(c, kAddressTags, left_out);
    } else if (c.tag == "ASSO") {
      count_unread_children(c, kAssociationTags, left_out);
    } else if (c.tag == "NOTE") {
      count_unread_children(c, kNoteTags, left_out);
    }
  }
}

// What events and attributes read alike.
void read_fact_fields(const GedcomNode& node, EventFields& fact, std::optional<YamlValue> no_evidence,
                      LeftOutTags& left_out) {
  if (!node.value.empty()) fact.value = node.value;
  if (const GedcomNode* date = node.child("DATE"); date != nullptr && !date->value.empty()) {
    // Years are completed before the text is normalized. When nothing remains after that, the fact
    // keeps no date instead of an empty one.
    std::string stored = normalize_date_text(gedcom_date_with_full_years(date->value));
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
  fact.sources = convert_gedcom_citations(node, left_out);
  keep_unread_children(node, kFactFieldTags, &fact.custom_fields, left_out);
  count_below_fact_fields(node, left_out);
  // Has to follow keep_unread_children, which fills the custom fields that are handed over here.
  fact.no_evidence = parse_no_evidence_value(std::move(no_evidence), fact.custom_fields);
}

std::optional<Certainty> quality(const GedcomNode& citation) {
  const GedcomNode* quay = citation.child("QUAY");
  if (quay == nullptr) return std::nullopt;
  std::string_view v = text::trim(quay->value);
  // The digit is cast straight to Certainty, so the enumerators for 0 to 3 must keep those
  // numbers. "2" gives the value 2; "4", "high" or an empty QUAY gives no certainty.
  if (v.size() != 1 || v[0] < '0' || v[0] > '3') return std::nullopt;
  return static_cast<Certainty>(v[0] - '0');
}

}  // namespace

std::string gedcom_age_text(std::string_view value) { return age_text(value).value_or(std::string(value)); }

Event convert_gedcom_event(const GedcomNode& node, EventMark mark, LeftOutTags& left_out) {
  Event event;
  event.kind = gedcom_event_kind(node.tag).value_or(EventKind::Other);
  event.event_type = child_text(node, "TYPE");
  // A christening is a baptism that keeps its own name, so that it goes
  // out as CHR (or CHRA) again; a TYPE of its own ("Christening of John")
  // stays beside that name and goes out under the CHR again.
  std::optional<std::string> christening_type;
  if (node.tag == "CHR" || node.tag == "CHRA") {
    if (event.event_type && !text::is_blank(*event.event_type)) christening_type = std::string(*event.event_type);
    event.event_type = std::string(gedcom_christening_type(node.tag));
  }
  // A filing for divorce is not the divorce: it keeps its own name, and goes
  // out as DIVF again.
  if (!event.event_type && node.tag == "DIVF") event.event_type = std::string(kDivorceFilingType);
  // An EVEN of TYPE " Reburial " gets the kind Reburial and loses its type, which the kind now
  // expresses; any other type stays with kind Other. `type` is a view into event_type, so the
  // reset must come after its last use.
  if (node.tag == "EVEN" && event.event_type) {
    const std::string_view type = text::trim(*event.event_type);
    if (ascii_equal_ignoring_case(type, "reburial") || ascii_equal_ignoring_case(type, "exhumation")) {
      event.kind = ascii_equal_ignoring_case(type, "reburial") ? EventKind::Reburial : EventKind::Exhumation;
      event.event_type.reset();
    }
  }
  read_fact_fields(node, event, std::move(mark.no_evidence), left_out);
  // TYPE is among kFactFieldTags, so read_fact_fields does not put it into the custom fields;
  // without this line the christening's own type would be lost.
  if (christening_type) insert_custom_tag(event.custom_fields, "TYPE", YamlValue::string(std::move(*christening_type)));
  event.highlight = mark.highlight;
  // Associations under the event are its participants (the export writes
  // them so); a pointer named twice counts once.
  for (const GedcomNode& c : node.children) {
    if (c.tag != "ASSO") continue;
    const std::string_view pointer = text::trim(c.value);
    // An ASSO whose value is no pointer adds no participant. The pointer is stored whole, with its
    // enclosing signs, unlike a citation's target, which loses them.
    if (!is_gedcom_pointer(pointer)) continue;
    if (std::find(event.participants.begin(), event.participants.end(), pointer) == event.participants.end())
      event.participants.emplace_back(pointer);
  }
  return event;
}

Attribute convert_gedcom_attribute(const GedcomNode& node, EventMark mark, LeftOutTags& left_out) {
  Attribute attribute;
  attribute.kind = gedcom_attribute_kind(node.tag).value_or(AttributeKind::Other);
  attribute.attribute_type = child_text(node, "TYPE");
  read_fact_fields(node, attribute, std::move(mark.no_evidence), left_out);
  return attribute;
}

namespace {

constexpr std::array<std::string_view, 6> kCitationTags = {"PAGE", "QUAY", "NOTE", "DATA", "EVEN", "OBJE"};
constexpr std::array<std::string_view, 2> kCitationDataTags = {"DATE", "TEXT"};
constexpr std::array<std::string_view, 1> kCitationEventTags = {"ROLE"};

void add_citations(const GedcomNode& node, std::vector<SourceCitation>& citations, LeftOutTags& left_out) {
  for (const GedcomNode& sour : node.children) {
    if (sour.tag != "SOUR") continue;
    SourceCitation& c = citations.emplace_back();
    // The reader keeps a citation's value as written: a pointer may carry
    // trailing blanks.
    const std::string_view pointer = text::trim_end(sour.value);
    if (is_gedcom_pointer(pointer)) {
      // "@S1@" becomes the id "S1". The length minus 2 relies on the pointer check above, since it
      // would wrap around on a shorter text.
      c.target = SourceId{std::string(pointer.substr(1, pointer.size() - 2))};
    } else {
      // Free text is kept as written, including trailing blanks that were trimmed only for the
      // pointer check.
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
    keep_unread_children(sour, kCitationTags, &c.custom_fields, left_out);
    for (const GedcomNode& part : sour.children) {
      if (part.tag == "DATA") count_unread_children(part, kCitationDataTags, left_out);
      else if (part.tag == "EVEN") count_unread_children(part, kCitationEventTags, left_out);
      else if (part.tag == "PAGE" || part.tag == "QUAY") count_unread_children(part, kNoTags, left_out);
    }
  }
}

}  // namespace

std::vector<SourceCitation> convert_gedcom_citations(const GedcomNode& node, LeftOutTags& left_out) {
  // Both passes append to this one list. Only notes directly under `node` are searched, not notes
  // further down.
  std::vector<SourceCitation> citations;
  add_citations(node, citations, left_out);
  for (const GedcomNode& note : node.children)
    if (note.tag == "NOTE") add_citations(note, citations, left_out);
  return citations;
}

bool events_merge_without_loss(const Event& existing, const Event& incoming) {
  // A field missing on either side is no conflict: "1900" and no date agree, "1900" and "1901" do
  // not. The kind is not compared, so callers must pair events of like kind themselves.
  auto agree = [](const auto& a, const auto& b) { return !a || !b || *a == *b; };
  if (!agree(existing.date, incoming.date) || !agree(existing.value, incoming.value) ||
      !agree(existing.event_type, incoming.event_type) || !agree(existing.no_evidence, incoming.no_evidence))
    return false;
  if (existing.place && incoming.place && existing.place->text != incoming.place->text) return false;
  bool texts_agree = true;
  for_each_event_text([&](const EventTextKey& t, std::size_t) {
    // The walk over the texts cannot be left early, so the running value is kept in the condition;
    // a later match must not hide an earlier conflict.
    texts_agree = texts_agree && agree(existing.texts().*t.member, incoming.texts().*t.member);
  });
  if (!texts_agree) return false;
  // The lists must match as a whole, order included: one citation against the same one plus
  // another keeps the events apart.
  if (!existing.sources.empty() && !incoming.sources.empty() && existing.sources != incoming.sources) return false;
  // Only incoming keys need checking, as a key found in `existing` alone stays where it is.
  for (const auto& [key, value] : incoming.custom_fields) {
    auto have = existing.custom_fields.find(key);
    if (have != existing.custom_fields.end() && !(have->second == value)) return false;
  }
  return true;
}

namespace {

// The one birth or death so far, or the event as a further one of its kind.
void merge_or_keep(std::vector<Event>& one, Event event, std::vector<Event>& others) {
  // `one` holds at most one event, and each newcomer is compared with the result of the merges so
  // far. With births of 1900, 1901 and 1900 plus a place, the third joins the first and the second
  // goes to `others`.
  if (one.empty() || events_merge_without_loss(one.front(), event)) {
    merge_event_into_list(one, std::move(event), same_event_kind);
  } else {
    others.push_back(std::move(event));
  }
}

// A person note writes a birth or death in keys of its own, which hold no
// type and no custom fields but the no-evidence mark: those are counted.
void count_unheld_fields(Event& event, std::string_view tag, LeftOutTags& left_out) {
  if (event.event_type) left_out.add(tag, "TYPE");
  // Keys are copied out first, because erasing from the map inside the loop over it would
  // invalidate the iteration.
  std::vector<std::string> gone;
  for (const auto& [key, value] : event.custom_fields)
    if (key != "no_evidence") gone.push_back(key);
  for (const std::string& key : gone) {
    left_out.add(tag, key);
    event.custom_fields.erase(key);
  }
}

}  // namespace

PersonFacts convert_person_facts(const GedcomNode& individual, const EventMarks& marks, LeftOutTags& left_out) {
  PersonFacts facts;
  // One cursor serves both loops, so its state carries over from the events to the attributes; a
  // second cursor would start afresh.
  EventMarkCursor cursor{marks, individual.xref, {}};
  std::vector<Event> births, deaths;
  for (const GedcomNode& node : individual.children) {
    if (!is_individual_event_tag(node.tag)) continue;
    Event event = convert_gedcom_event(node, event_mark_for(cursor, node.tag), left_out);
    if (event.kind == EventKind::Birth) {
      merge_or_keep(births, std::move(event), facts.events);
    } else if (event.kind == EventKind::Death) {
      merge_or_keep(deaths, std::move(event), facts.events);
    } else {
      facts.events.push_back(std::move(event));
    }
  }
  for (const GedcomNode& node : individual.children) {
    // No tag is taken by both loops: is_individual_event_tag is false for every tag that has an
    // attribute kind, so RESI is passed over above and read here.
    if (!gedcom_attribute_kind(node.tag)) continue;
    facts.attributes.push_back(convert_gedcom_attribute(node, event_mark_for(cursor, node.tag), left_out));
  }
  if (!births.empty()) {
    // Counting waits for the merged birth, as its fields are final only now. Further births in
    // facts.events are not touched and keep their custom fields; deaths go the same way.
    facts.birth = std::move(births.front());
    count_unheld_fields(*facts.birth, "BIRT", left_out);
  }
  if (!deaths.empty()) {
    facts.death = std::move(deaths.front());
    count_unheld_fields(*facts.death, "DEAT", left_out);
  }
  return facts;
}

}  // namespace corvane
