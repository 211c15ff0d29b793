/*
 * Appends the lines of a record's facts and media links to one growing string. Events and
 * attributes follow much the same path: the fact line with its tag at level 1, then type, date,
 * place, details, note, citations, marks and kept structures at level 2. Places draw wider names
 * and coordinates from the export context, citations hang at whatever level the caller passes, and
 * media links take over the kept OBJE entries that describe them. Since levels alone decide what a
 * line belongs to, the order of the calls matters.
 */
#include "exporter/gedcom_facts.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

#include "dates/gedcom_value.hpp"
#include "exporter/gedcom_text.hpp"
#include "model/gedcom_media_links.hpp"
#include "model/membership.hpp"
#include "model/place_name_key.hpp"
#include "text.hpp"

namespace corvane {

namespace {

// Indexed by AttributeKind.
constexpr std::array<std::string_view, kAttributeKindCount> kAttributeTags = {
    "OCCU", "RESI", "EDUC", "NATI", "RELI", "DSCR", "TITL", "SSN",
    "NCHI", "NMR",  "CAST", "PROP", "IDNO", "FACT", "FACT",
};

// Indexed by the reason of a NoEvidence, so the order must follow that enum.
constexpr std::array<std::string_view, 3> kGapValues = {"NOT_KEPT", "DESTROYED", "SEARCHED_NOTHING"};

constexpr std::array<std::string_view, 12> kMonths = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                                     "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

// Expects text already checked to be ASCII digits. The callers pass at most four of them, so the
// result cannot overflow.
int number_of(std::string_view digits) {
  int n = 0;
  for (char c : digits) n = n * 10 + (c - '0');
  return n;
}

// The month must be 1 to 12, as it indexes the table. 1900 divides by 100 but not by 400, so its
// February has 28 days; 2000 divides by 400 and gives 29.
int days_in_month(int year, int month) {
  constexpr std::array<int, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[static_cast<std::size_t>(month - 1)];
}

// The qualifiers that the stored and the GEDCOM form of a date share.
constexpr std::array<std::string_view, 5> kSharedQualifiers = {"ABT", "EST", "CAL", "BEF", "AFT"};

// "1850" and "1850-03-04" (a real day, years 1000 to 9999), alone or after
// one of the shared qualifiers and a space ("ABT 1850"); nothing for any
// other text.
std::optional<std::string> common_gedcom_date(std::string_view s) {
  std::string out;
  // The qualifier is copied together with its space and then cut off, so that the length checks
  // below see the bare date: "ABT 1850" puts "ABT " into the result and leaves "1850".
  if (s.size() > 4 && s[3] == ' ' &&
      std::find(kSharedQualifiers.begin(), kSharedQualifiers.end(), s.substr(0, 3)) != kSharedQualifiers.end()) {
    out = s.substr(0, 4);
    s.remove_prefix(4);
  }
  if (s.size() != 4 && s.size() != 10) return std::nullopt;
  const std::string_view year_digits = s.substr(0, 4);
  // Refusing a leading zero leaves years below 1000 to gedcom_date_value.
  if (!text::all_ascii_digits(year_digits) || year_digits[0] == '0') return std::nullopt;
  if (s.size() == 4) return out.append(s);
  if (s[4] != '-' || s[7] != '-' || !text::all_ascii_digits(s.substr(5, 2)) || !text::all_ascii_digits(s.substr(8, 2))) return std::nullopt;
  const int year = number_of(year_digits), month = number_of(s.substr(5, 2)), day = number_of(s.substr(8, 2));
  // The month is tested before days_in_month runs, which would otherwise index outside its table.
  // "2023-02-29" is refused here, since that February has 28 days.
  if (month < 1 || month > 12 || day < 1 || day > days_in_month(year, month)) return std::nullopt;
  // The tens digit is written only when there is one: "1850-03-04" becomes "4 MAR 1850", and a day
  // of 14 becomes "14".
  if (day >= 10) out += static_cast<char>('0' + day / 10);
  out += static_cast<char>('0' + day % 10);
  out += ' ';
  out += kMonths[static_cast<std::size_t>(month - 1)];
  out += ' ';
  out += year_digits;
  return out;
}

void write_date(std::string& out, const std::optional<std::string>& date) {
  if (date && !date->empty()) write_gedcom_line(out, 2, "DATE", gedcom_date_text(*date));
}

void write_note(std::string& out, int level, OptionalTextRef note) {
  if (!text::absent_or_blank(note)) write_folded_text(out, level, "NOTE", *note);
}

}  // namespace

std::string gedcom_date_text(std::string_view stored) {
  if (auto common = common_gedcom_date(stored)) return std::move(*common);
  return gedcom_date_value(stored);
}

// The letter carries the sign and the digits come from the absolute value: -19.5 with 'E' and 'W'
// gives "W19.5". A negative zero is not below zero, so it takes the positive letter and prints as
// plain 0.
std::string gedcom_coordinate(double value, char positive, char negative) {
  std::string out(1, value < 0 ? negative : positive);
  // Fixed notation of a very large or very small double runs to over 300 characters; this size
  // holds any finite value, so the conversion cannot run out of room.
  std::array<char, 400> buffer{};
  // Fixed notation without a precision is the shortest round-trip form.
  auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), std::fabs(value), std::chars_format::fixed);
  out.append(buffer.data(), result.ptr);
  return out;
}

void write_gedcom_place(std::string& out, std::string_view place_text, const ExportContext& context) {
  // Both context tables are keyed by the trimmed text, so trimming comes before either lookup.
  const std::string trimmed(text::trim(place_text));
  auto wider = context.enclosing_places.find(trimmed);
  if (wider == context.enclosing_places.end()) {
    write_gedcom_value_line(out, 2, "PLAC", trimmed);
  } else {
    // The keys of the place's own parts, so that a wider name it already
    // holds is not repeated.
    std::vector<std::string> parts;
    for (std::size_t start = 0;;) {
      std::size_t comma = trimmed.find(',', start);
      // For the last part comma is npos, and npos - start is still far longer than the text, so
      // substr simply takes the rest.
      std::string key = place_name_key(std::string_view(trimmed).substr(start, comma - start));
      if (!key.empty()) parts.push_back(std::move(key));
      if (comma == std::string::npos) break;
      start = comma + 1;
    }
    // The wider names follow after ", ": the place's own parts are joined
    // the same way ("Bagshot Park,Surrey" gives "Bagshot Park, Surrey,
    // England"), so that the text uses one separator.
    std::string value;
    for (std::size_t start = 0;;) {
      const std::size_t comma = trimmed.find(',', start);
      // Empty parts keep their position: "A,,B" becomes "A, , B".
      if (start > 0) value += ", ";
      value += text::trim(std::string_view(trimmed).substr(start, comma == std::string::npos ? comma : comma - start));
      if (comma == std::string::npos) break;
      start = comma + 1;
    }
    for (const auto* name : {&wider->second.first, &wider->second.second}) {
      if (text::absent_or_blank(*name)) continue;
      std::string_view name_text = text::trim(**name);
      std::string key = place_name_key(name_text);
      if (key.empty() || std::find(parts.begin(), parts.end(), key) != parts.end()) continue;
      value += ", ";
      value += name_text;
      // An added name counts as a part from here on, so a second wider name with the same key is
      // left out.
      parts.push_back(std::move(key));
    }
    write_gedcom_value_line(out, 2, "PLAC", value);
  }
  auto coordinates = context.place_coordinates.find(trimmed);
  if (coordinates == context.place_coordinates.end()) return;
  const auto [lat, lon] = coordinates->second;
  // A coordinate that is not a number has no GEDCOM form.
  if (!std::isfinite(lat) || !std::isfinite(lon)) return;
  write_gedcom_line(out, 3, "MAP");
  write_gedcom_line(out, 4, "LATI", gedcom_coordinate(lat, 'N', 'S'));
  write_gedcom_line(out, 4, "LONG", gedcom_coordinate(lon, 'E', 'W'));
}

std::string_view gedcom_christening_type(std::string_view tag) {
  if (tag == "CHR") return "Christening";
  if (tag == "CHRA") return "Adult christening";
  return {};
}

// Accepts the written-out type as well as the bare tag: "adult christening" and " chra " both give
// CHRA. The result views a literal, so it does not depend on the event's lifetime.
std::string_view gedcom_christening_tag(OptionalTextRef event_type) {
  if (!event_type) return {};
  const std::string_view type = text::trim(*event_type);
  for (std::string_view tag : {"CHR", "CHRA"})
    if (ascii_equal_ignoring_case(type, gedcom_christening_type(tag)) || ascii_equal_ignoring_case(type, tag))
      return tag;
  return {};
}

std::string_view gedcom_attribute_tag(AttributeKind kind) { return kAttributeTags[static_cast<std::size_t>(kind)]; }

void write_gedcom_fact_details(std::string& out, const EventTexts& texts) {
  // Pairs each tag with the member it is read from; the rows' order is the order of the lines, and
  // a further detail needs only a further row.
  constexpr std::array<std::pair<std::string_view, std::optional<std::string> EventTexts::*>, 4> kDetails = {{
      {"CAUS", &EventTexts::cause},
      {"AGE", &EventTexts::age},
      {"AGNC", &EventTexts::agency},
      {"ADDR", &EventTexts::address},
  }};
  for (const auto& [tag, member] : kDetails)
    if (!text::absent_or_blank(texts.*member)) write_gedcom_line(out, 2, tag, *(texts.*member));
}

void write_gedcom_marks(std::string& out, const HeapOptional<NoEvidence>& gap, bool highlight) {
  if (highlight) write_gedcom_line(out, 2, "_HL", "Y");
  // The reason and its note exist only with a gap; the note goes to level 3 because it belongs to
  // the _NOEV line.
  if (!gap) return;
  write_gedcom_line(out, 2, "_NOEV", kGapValues[static_cast<std::size_t>(gap->reason)]);
  write_note(out, 3, gap->note);
}

// Settles the tag in steps: the kind's own tag where this sort of record allows it, else EVEN,
// then CHR, CHRA or DIVF when the event's details call for one. A baptism with the type
// "Christening" thus goes out as CHR without a TYPE line. A death with neither date nor place
// leaves early, because in GEDCOM the Y states that the event happened when nothing below the line
// does.
void write_gedcom_event(std::string& out, EventKind kind, const Event& event, const ExportContext& context,
                        bool in_family) {
  if (kind == EventKind::Death && !event.date && !event.place) {
    // A death known to have happened, with neither date nor place.
    write_gedcom_line(out, 1, "DEAT", "Y");
    if (!text::absent_or_blank(event.event_type)) write_gedcom_line(out, 2, "TYPE", *event.event_type);
    write_note(out, 2, event.texts().note);
    write_gedcom_fact_details(out, event.texts());
    write_gedcom_citations(out, event.sources, 2);
    write_gedcom_marks(out, event.no_evidence, event.highlight);
    write_gedcom_structures(out, event.custom_fields, 2);
    return;
  }
  const bool allowed = in_family ? gedcom_event_tag_in_family(kind) : gedcom_event_tag_in_individual(kind);
  std::string_view tag = allowed ? gedcom_event_tag(kind) : std::string_view("EVEN");
  // The christening's own tag, which other programs read as a christening.
  const std::string_view christening = kind == EventKind::Baptism && tag == "BAPM"
                                           ? gedcom_christening_tag(event.event_type)
                                           : std::string_view();
  if (!christening.empty()) tag = christening;
  const bool filing = tag == "DIV" && is_divorce_filing(event);
  if (filing) tag = "DIVF";
  write_gedcom_line(out, 1, tag, text::absent_or_blank(event.value) ? std::string_view() : std::string_view(*event.value));
  // EVEN alone does not tell the kind, so a named kind puts its label into TYPE in place of the
  // event's own type. The christening tags and DIVF already say what the type would, so they get
  // no TYPE.
  if (kind != EventKind::Other && tag == "EVEN")
    write_gedcom_line(out, 2, "TYPE", gedcom_event_label(kind));
  else if (christening.empty() && !filing && !text::absent_or_blank(event.event_type))
    write_gedcom_line(out, 2, "TYPE", *event.event_type);
  write_date(out, event.date);
  if (event.place && !event.place->text.empty()) write_gedcom_place(out, event.place->text, context);
  write_gedcom_fact_details(out, event.texts());
  write_note(out, 2, event.texts().note);
  write_gedcom_citations(out, event.sources, 2);
  write_gedcom_marks(out, event.no_evidence, event.highlight);
  write_gedcom_structures(out, event.custom_fields, 2);
}

void write_gedcom_attribute(std::string& out, const Attribute& attribute, const ExportContext& context) {
  // An empty value leaves no space after the tag, as on every other line.
  write_gedcom_line(out, 1, kAttributeTags[static_cast<std::size_t>(attribute.kind)],
                    attribute.value ? std::string_view(*attribute.value) : std::string_view());
  if (!text::absent_or_blank(attribute.attribute_type)) write_gedcom_line(out, 2, "TYPE", *attribute.attribute_type);
  write_date(out, attribute.date);
  if (attribute.place && !attribute.place->text.empty()) write_gedcom_place(out, attribute.place->text, context);
  write_gedcom_fact_details(out, attribute.texts());
  write_note(out, 2, attribute.texts().note);
  write_gedcom_citations(out, attribute.sources, 2);
  // Attributes pass no highlight, so only an evidence gap can add lines here.
  write_gedcom_marks(out, attribute.no_evidence, false);
  write_gedcom_structures(out, attribute.custom_fields, 2);
}

// Sub-lines are placed relative to the given level: at level 2, PAGE is at 3 and ROLE at 4. The
// target is read as an id first and as free text otherwise, which relies on it holding one of the
// two.
void write_gedcom_citations(std::string& out, const std::vector<SourceCitation>& citations, int level) {
  for (const auto& citation : citations) {
    if (const auto* id = target_id(citation.target))
      write_gedcom_line(out, level, "SOUR", "@" + id->value + "@");
    else  // a source written into the citation, with its CONT lines
      write_folded_text(out, level, "SOUR", *target_free(citation.target));
    if (!text::absent_or_blank(citation.page)) write_gedcom_line(out, level + 1, "PAGE", *citation.page);
    // ROLE is a line under EVEN, so a role without an event is not written.
    if (!text::absent_or_blank(citation.event)) {
      write_gedcom_line(out, level + 1, "EVEN", *citation.event);
      if (!text::absent_or_blank(citation.role)) write_gedcom_line(out, level + 2, "ROLE", *citation.role);
    }
    // DATA carries no value of its own; it is the parent line that DATE and TEXT need.
    if (citation.data_date || citation.text) {
      write_gedcom_line(out, level + 1, "DATA");
      if (!text::absent_or_blank(citation.data_date)) write_gedcom_line(out, level + 2, "DATE", gedcom_date_text(*citation.data_date));
      if (!text::absent_or_blank(citation.text)) write_folded_text(out, level + 2, "TEXT", *citation.text);
    }
    // The digit is the enum's own number, so the certainty values must stay within 0 to 9, and
    // renumbering them would change the export.
    if (citation.certainty)
      write_gedcom_line(out, level + 1, "QUAY", std::string(1, static_cast<char>('0' + static_cast<int>(*citation.certainty))));
    write_note(out, level + 1, citation.note);
    write_gedcom_structures(out, citation.custom_fields, level + 1);
  }
}

namespace {

// A described link's FORM or TITL, beside FILE or under it.
const std::string* kept_link_part(const YamlValue& entry, std::string_view tag) {
  // The part beside FILE wins, and the one under FILE is tried only when that is missing. The
  // result points into the entry, so it lives as long as the entry does; it is null for a part
  // that is not a string.
  const YamlValue* part = entry.find(tag);
  if (part == nullptr)
    if (const YamlValue* file = entry.find("FILE"); file && file->as_mapping()) part = file->find(tag);
  return part ? part->as_string() : nullptr;
}

// The lines of a described link other than its FILE, FORM and TITL (a
// note the user wrote under it), at their level.
void write_other_link_parts(std::string& out, const YamlValue& parts, int level) {
  // A FILE held as plain text has no mapping and so adds nothing here.
  const auto* entries = parts.as_mapping();
  if (entries == nullptr) return;
  std::vector<const std::pair<std::string, YamlValue>*> others;
  for (const auto& entry : *entries)
    if (entry.first != "value" && entry.first != "FILE" && entry.first != "FORM" && entry.first != "TITL")
      others.push_back(&entry);
  // Sorting by key keeps the output independent of the mapping's order, and the stable sort leaves
  // repeated keys in the order they were stored.
  std::stable_sort(others.begin(), others.end(), [](const auto* a, const auto* b) { return a->first < b->first; });
  for (const auto* entry : others) write_gedcom_custom_field(out, entry->first, entry->second, level);
}

}  // namespace

// Works in two passes. The first writes a link for each media path and pairs it with the first
// unused OBJE entry whose file is that path; the second writes the remaining fields and skips the
// paired entries, so that none goes out twice.
void write_media_and_kept_structures(std::string& out, const std::vector<std::string>& media,
                                     const CustomFields& fields,
                                     const std::map<std::string, std::string>& media_file_paths) {
  // The kept OBJE entries that describe a media path (its title and format,
  // which the media list has no room for) go out with that path's link.
  std::vector<const YamlValue*> entries;
  const YamlValue* kept = nullptr;
  if (auto found = fields.find(std::string("OBJE")); found != fields.end()) kept = &found->second;
  if (kept != nullptr) {
    if (const auto* list = kept->as_sequence()) {
      for (const YamlValue& item : *list) entries.push_back(&item);
    } else {
      entries.push_back(kept);
    }
  }
  // One flag per entry, so a path listed twice can take two entries that describe it: the first
  // link uses the first entry, the second link the next. A third link would go out without a
  // description.
  std::vector<bool> used(entries.size(), false);
  for (const auto& path : media) {
    const YamlValue* described = nullptr;
    for (std::size_t i = 0; i < entries.size() && described == nullptr; ++i) {
      if (used[i] || entries[i]->as_mapping() == nullptr) continue;
      if (const YamlValue* file = kept_link_file(*entries[i]); file && *file->as_string() == path) {
        used[i] = true;
        described = entries[i];
      }
    }
    // Pairing above compares the path as stored on the record; the mapped name matters only for
    // the FILE line and for the FORM worked out from it.
    auto mapped = media_file_paths.find(path);
    const std::string& file = mapped == media_file_paths.end() ? path : mapped->second;
    write_gedcom_line(out, 1, "OBJE");
    write_gedcom_line(out, 2, "FILE", file);
    const std::string* form = described ? kept_link_part(*described, "FORM") : nullptr;
    // A FORM the user's entry holds goes before the one worked out from the file, and a blank one
    // counts as missing.
    if (form && !text::is_blank(*form)) write_gedcom_line(out, 3, "FORM", *form);
    else if (auto own = gedcom_media_form(file)) write_gedcom_line(out, 3, "FORM", *own);
    if (described == nullptr) continue;
    // These level 3 lines belong to FILE, so they must come before the level 2 TITL, or they would
    // hang under the title instead.
    if (const YamlValue* under = described->find("FILE")) write_other_link_parts(out, *under, 3);
    if (const std::string* title = kept_link_part(*described, "TITL"); title && !text::is_blank(*title))
      write_gedcom_line(out, 2, "TITL", *title);
    write_other_link_parts(out, *described, 2);
  }
  // With no entry paired there is nothing to leave out, and the whole set takes the ordinary way.
  // The loop below exists only to skip the used entries.
  if (std::find(used.begin(), used.end(), true) == used.end()) {
    write_gedcom_structures(out, fields, 1);
    return;
  }
  for (const auto& [key, value] : fields) {
    if (!is_gedcom_structure_key(key)) continue;
    // kept points into fields, so comparing addresses tells whether this is the OBJE value that
    // was split into entries.
    if (&value != kept) {
      write_gedcom_custom_field(out, key, value, 1);
      continue;
    }
    // The unpaired entries are written one by one under the same key. A single entry outside a
    // list was added to entries as well, so it is handled the same way.
    for (std::size_t i = 0; i < entries.size(); ++i)
      if (!used[i]) write_gedcom_custom_field(out, key, *entries[i], 1);
  }
}

}  // namespace corvane
