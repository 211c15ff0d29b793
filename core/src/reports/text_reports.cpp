/*
 * Turns records of a family tree into lists of ReportLine values, each a text with its size,
 * indent and weight. A report starts with a heading, looks persons and families up by id and adds
 * lines in reading order; the tree is only read. The person summary takes its event wording from
 * event_detail_text and its source list from append_citation_lines. The family sheet, the register
 * and the summary share the helpers for finding families and labelling unions. Ids that lead to no
 * record shorten the output and raise no error.
 */
#include "reports/text_reports.hpp"

#include <bit>
#include <optional>
#include <utility>

#include <fmt/format.h>

#include "dates/display.hpp"
#include "dates/stored_form.hpp"
#include "i18n/text_args.hpp"
#include "model/birth_order.hpp"
#include "model/family_walks.hpp"
#include "model/labels.hpp"
#include "notes/relations.hpp"
#include "reports/english_names.hpp"
#include "reports/numbering.hpp"
#include "text.hpp"

namespace corvane {
namespace {

// The empty second member is the index anchor; the descendant register fills it in afterwards for
// its descendant lines.
ReportLine line(std::string text, float size, float indent = 0, bool bold = false) {
  return ReportLine{std::move(text), std::nullopt, size, indent, bold};
}

// The result points into the tree, so it holds only while the tree is alive and the entry is not
// removed; null means the id is unknown.
const Person* find_person(const FamilyTree& tree, std::string_view id) {
  auto it = tree.persons.find(std::string(id));
  return it == tree.persons.end() ? nullptr : &it->second;
}

const Family* find_family(const FamilyTree& tree, const std::string& id) {
  auto it = tree.families.find(id);
  return it == tree.families.end() ? nullptr : &it->second;
}

// First in stored order, not by date: with two marriage events the one listed earlier is used,
// even if it is undated.
const Event* first_marriage(const Family& family) {
  for (const Event& e : family.events)
    if (e.kind == EventKind::Marriage) return &e;
  return nullptr;
}

// Empty when the couple has no union ordinal; callers then leave the label out, and the register
// falls back to the marriage year.
std::optional<std::string> union_label(const FamilyTree& tree, const Family& family) {
  auto ordinal = union_ordinal_of_couple(tree, family);
  if (!ordinal) return std::nullopt;
  return union_ordinal_label_in_locale(ordinal->ordinal, ordinal->year);
}

// A text of white space alone counts as absent, so it never yields a row with a label and nothing
// after it.
bool present(OptionalTextRef text) { return text && !text::is_blank(*text); }

// A family's children in the order the register and the site give them.
std::vector<std::string> children_by_birth(const FamilyTree& tree, const Family& family) {
  // Sorting works on a copy because the tree is const and its stored order of children has to
  // survive.
  std::vector<std::string> children = family.children;
  sort_person_ids_by_birth_year(children, tree);
  return children;
}

}  // namespace

std::vector<ReportLine> family_sheet_lines(const FamilyTree& tree, std::string_view person_id) {
  std::vector<ReportLine> out;
  out.push_back(line("Family Group Sheet", 18, 0, true));
  const Person* person = find_person(tree, person_id);
  // An unknown id and a person without unions end alike: the heading and the person's title, with
  // no union block.
  if (!person || person->families_as_spouse.empty()) {
    out.push_back(line(report_title_of_person(tree, person_id), 12, 0, true));
    return out;
  }
  if (tree.families.empty()) return out;
  for (std::size_t position = 0; position < person->families_as_spouse.size(); ++position) {
    const Family* family = find_family(tree, person->families_as_spouse[position]);
    // A family id without a record is skipped, so the remaining unions still appear.
    if (!family) continue;
    if (position != 0) out.push_back(line("", 6));
    if (auto label = union_label(tree, *family)) out.push_back(line(*label, 10));
    // The husband first where the sexes say so, whatever the stored order.
    const PartnerPair couple = order_partners_male_first(tree, family->partner1, family->partner2);
    // Either partner may be unknown; only those present get a line.
    for (const auto& partner : {couple.first, couple.second})
      if (partner) out.push_back(line(report_title_of_person(tree, *partner), 12, 0, true));
    if (const Event* marriage = first_marriage(*family)) {
      std::string date = marriage->date ? display_imprecise_date(*marriage->date) : std::string();
      std::string place = marriage->place ? marriage->place->text : std::string();
      // Trimming removes the space that joins the two when one is missing: "1850" with no place
      // gives "1850 " and then "1850".
      std::string joined(text::trim(date + " " + place));
      std::string text = lookup_text_with_args("life.married", {{"y", joined}});
      // The second trim is for a marriage with neither date nor place, where an empty argument can
      // leave a space at the edge of the translated phrase.
      out.push_back(line(std::string(text::trim(text)), 10, 4));
    }
    if (!family->children.empty()) {
      out.push_back(line("Children:", 10, 4, true));
      const std::vector<std::string> children = children_by_birth(tree, *family);
      // Numbers follow the sorted order, not the stored one, and start at 1.
      for (std::size_t k = 0; k < children.size(); ++k)
        out.push_back(line(fmt::format("{}. {}", k + 1, report_title_of_person(tree, children[k])), 10, 8));
    }
  }
  return out;
}

std::vector<ReportLine> ahnentafel_lines(const FamilyTree& tree, std::string_view root_id) {
  std::vector<ReportLine> out;
  out.push_back(line(fmt::format("Ahnentafel — {}", report_title_of_person(tree, root_id)), 16, 0, true));
  out.push_back(line("", 10));
  // Starts empty, which compares unequal to any number, so generation 0 gets its heading too.
  std::optional<unsigned> previous;
  for (const AhnentafelEntry& entry : ahnentafel_numbers(tree, root_id, 6)) {
    // Numbers double with each generation back, so the highest set bit gives the generation: 1 is
    // 0, 2 and 3 are 1, 4 to 7 are 2. For 5 the bit width is 3, hence generation 2. The number
    // must be at least 1, since 0 would wrap round to a huge generation.
    unsigned generation = static_cast<unsigned>(std::bit_width(entry.number) - 1);
    // A heading is written when the generation changes, so the entries have to arrive grouped by
    // generation or headings would repeat.
    if (generation != previous) {
      static constexpr std::string_view kNamed[] = {"Subject", "Parents", "Grandparents", "Great-grandparents"};
      // The array names generations 0 to 3; from there on the heading counts from one, so
      // generation 4 reads "Generation 5".
      out.push_back(line(generation < 4 ? std::string(kNamed[generation]) : fmt::format("Generation {}", generation + 1),
                         12, 0, true));
      previous = generation;
    }
    out.push_back(line(fmt::format("{}. {}", entry.number, report_title_of_person(tree, entry.id)), 10, 4));
  }
  return out;
}

std::vector<ReportLine> descendant_register_lines(const FamilyTree& tree, std::string_view root_id) {
  std::vector<ReportLine> out;
  out.push_back(line(fmt::format("Descendants — {}", report_title_of_person(tree, root_id)), 16, 0, true));
  out.push_back(line("", 10));
  for (const DescendantEntry& entry : numbered_descendants(tree, root_id)) {
    // Five units a level, and spouses four further in: at depth 2 the descendant stands at 10 and
    // the spouses at 14, still left of the next level at 15.
    const float indent = 5.0f * static_cast<float>(entry.depth);
    ReportLine descendant = line(fmt::format("{} {}", entry.label, report_title_of_person(tree, entry.id)), 10,
                                 indent, entry.depth == 0);
    descendant.index_anchor = entry.id;
    out.push_back(std::move(descendant));
    const Person* person = find_person(tree, entry.id);
    // The descendant's own line is already out at this point, so a missing record costs only the
    // spouses.
    if (!person || tree.families.empty()) continue;
    for (const std::string& family_id : person->families_as_spouse) {
      const Family* family = find_family(tree, family_id);
      if (!family) continue;
      // A union with no other partner recorded has nobody to name and gets no line.
      auto spouse = family_other_partner(*family, entry.id);
      if (!spouse) continue;
      std::string prefix = "× ";
      std::string suffix;
      // Label and year exclude each other. With a label the line reads "× name · label"; without
      // one, a readable marriage year goes in front as "× 1850 name"; failing both, it is just "×
      // name".
      if (auto label = union_label(tree, *family)) {
        suffix = fmt::format(" · {}", *label);
      } else if (const Event* marriage = first_marriage(*family); marriage && marriage->date) {
        if (auto year = date_text_year(*marriage->date)) prefix = fmt::format("× {} ", *year);
      }
      out.push_back(line(fmt::format("{}{}{}", prefix, report_title_of_person(tree, *spouse), suffix), 9.5f,
                         indent + 4.0f));
    }
  }
  return out;
}

// Collects the pieces that exist and joins them afterwards, so an absent piece leaves no stray
// separator. An event with nothing recorded gives an empty string, which the death line of the
// person summary relies on.
std::string event_detail_text(const Event& event) {
  std::vector<std::string> parts;
  std::optional<std::string> date;
  if (event.date) date = display_imprecise_date(*event.date);
  if (date && date->empty()) date.reset();  // a blank date shows nothing, not a lone comma
  std::optional<std::string> place;
  if (event.place) place = event.place->text;
  if (date && place)
    parts.push_back(fmt::format("{}, {}", *date, *place));
  else if (date)
    parts.push_back(*date);
  else if (place)
    parts.push_back(*place);
  // The order of this table is the order of the output, and its labels are printed as they stand.
  const std::pair<std::string_view, OptionalTextRef> rows[] = {
      {"value", event.value}, {"cause", event.texts().cause}, {"age", event.texts().age},
      {"agency", event.texts().agency}, {"address", event.texts().address}};
  for (const auto& [label, value] : rows)
    if (present(value)) parts.push_back(fmt::format("{}: {}", label, *value));
  std::string joined = fmt::format("{}", fmt::join(parts, " · "));
  if (!present(event.texts().note)) return joined;
  // With no other detail the note stands alone, without the leading dash.
  if (joined.empty()) return *event.texts().note;
  return fmt::format("{} — {}", joined, *event.texts().note);
}

void append_citation_lines(const FamilyTree& tree, std::string_view context,
                           std::span<const SourceCitation> citations, std::vector<ReportLine>& lines) {
  // The title is sought in three steps: the title of the source record, then the citation's own
  // display text, then the bare id or free text of its target. Each citation therefore yields a
  // line even when its source is not in the tree.
  for (const SourceCitation& citation : citations) {
    std::optional<std::string> title;
    if (const SourceId* id = target_id(citation.target)) {
      // Sources are keyed with at signs round the id, so an id value of S1 is looked up as "@S1@".
      auto source = tree.sources.find(fmt::format("@{}@", id->value));
      if (source != tree.sources.end() && !text::is_blank(source->second.title)) title = source->second.title;
    }
    if (!title) title = citation.display.to_optional();
    if (!title) {
      const SourceId* id = target_id(citation.target);
      // A target that holds no id is taken to hold free text, which is read here without a check.
      title = id ? id->value : *target_free(citation.target);
    }
    std::string text = fmt::format("{}: {}", context, *title);
    if (citation.page) text += fmt::format(", {}", *citation.page);
    if (citation.data_date) text += fmt::format(" · {}", display_imprecise_date(*citation.data_date));
    lines.push_back(line(std::move(text), 8.5f, 8));
  }
}

std::vector<ReportLine> person_summary_lines(const FamilyTree& tree, std::string_view person_id) {
  std::vector<ReportLine> out;
  const Person* person = find_person(tree, person_id);
  if (!person) return out;
  out.push_back(line(report_title_of_person(tree, person_id), 16, 0, true));
  out.push_back(line("", 9));
  const PersonName& name = person->name;
  // The maiden name gets its row only beside a surname; when the surname is blank the row is
  // dropped.
  const std::pair<std::string_view, OptionalTextRef> rows[] = {
      {"Nickname", name.nickname},
      {"Maiden name", present(name.surname) ? OptionalTextRef(name.maiden) : OptionalTextRef(std::nullopt)},
      {"Prefix", name.prefix},
      {"Suffix", name.suffix}};
  for (const auto& [label, value] : rows)
    if (present(value)) out.push_back(line(fmt::format("{}: {}", label, *value), 10));
  if (person->birth) out.push_back(line(fmt::format("Born: {}", event_detail_text(*person->birth)), 10));
  if (person->death) {
    std::string detail = event_detail_text(*person->death);
    // A death record without details still says that the person died, so it gets a line of its
    // own.
    out.push_back(line(detail.empty() ? std::string("Died (date unknown)") : fmt::format("Died: {}", detail), 10));
  }
  // Puts a spacer and a bold heading in front of a block; callers test for content first.
  auto section = [&out](std::string_view heading) {
    out.push_back(line("", 9));
    out.push_back(line(std::string(heading), 12, 0, true));
  };

  if (!person->events.empty()) {
    section("Events");
    for (const Event& e : person->events) {
      // An event of kind Other is shown under its own type text when it has one; the other kinds
      // use the fixed English name.
      std::string label = e.kind == EventKind::Other && e.event_type && !e.event_type->empty()
                              ? *e.event_type
                              : std::string(event_kind_english_name(e.kind));
      out.push_back(line(fmt::format("{}: {}", label, event_detail_text(e)), 10, 4));
    }
  }

  if (!person->attributes.empty()) {
    section("Attributes");
    for (const Attribute& a : person->attributes) {
      std::string text;
      // Here the free type text wins whatever the kind is, unlike for events, where it counts only
      // for Other.
      if (a.attribute_type && !a.attribute_type->empty()) {
        text = *a.attribute_type;
      } else {
        text = attribute_kind_english_name(a.kind);
      }
      if (a.value) text += fmt::format(": {}", *a.value);
      if (a.date) {
        // A date that displays as nothing adds no separator either.
        if (std::string shown = display_imprecise_date(*a.date); !shown.empty()) text += fmt::format(" · {}", shown);
      }
      if (a.place) text += fmt::format(", {}", a.place->text);
      out.push_back(line(std::move(text), 10, 4));
    }
  }

  // Resolved once and used twice, for the family section and for the citations below; ids without
  // a record drop out here.
  std::vector<const Family*> families;
  for (const std::string& id : person->families_as_spouse)
    if (const Family* family = find_family(tree, id)) families.push_back(family);
  if (!person->families_as_spouse.empty()) {
    section("Family");
    for (const Family* family : families) {
      // Without a known spouse the line is left out, but the events and children of the union
      // still follow.
      if (auto spouse = family_other_partner(*family, person->id)) {
        auto label = union_label(tree, *family);
        std::string suffix = label ? fmt::format(" · {}", *label) : std::string();
        out.push_back(line(fmt::format("Spouse: {}{}", report_title_of_person(tree, *spouse), suffix), 10, 4));
      }
      for (const Event& e : family->events)
        out.push_back(line(fmt::format("{}: {}", event_kind_english_name(e.kind), event_detail_text(e)), 9.5f, 8));
      for (const std::string& child : children_by_birth(tree, *family))
        out.push_back(line(fmt::format("Child: {}", report_title_of_person(tree, child)), 9.5f, 8));
    }
  }

  // Citations are gathered in a list of their own first, so the Sources heading appears only when
  // there is at least one. The order is general, birth, death, events, attributes and then the
  // events of the families.
  std::vector<ReportLine> citations;
  append_citation_lines(tree, "General", person->sources, citations);
  if (person->birth) append_citation_lines(tree, "Birth", person->birth->sources, citations);
  if (person->death) append_citation_lines(tree, "Death", person->death->sources, citations);
  for (const Event& e : person->events) append_citation_lines(tree, event_kind_english_name(e.kind), e.sources, citations);
  for (const Attribute& a : person->attributes) append_citation_lines(tree, "Attribute", a.sources, citations);
  for (const Family* family : families)
    for (const Event& e : family->events)
      append_citation_lines(tree, event_kind_english_name(e.kind), e.sources, citations);
  if (!citations.empty()) {
    section("Sources");
    for (ReportLine& c : citations) out.push_back(std::move(c));
  }

  if (present(person->notes)) {
    section("Notes");
    std::string_view rest = *person->notes;
    while (!rest.empty()) {
      std::size_t end = rest.find('\n');
      // When no line break is left, end is npos and the cut takes all that remains.
      std::string_view one = rest.substr(0, end);
      // Drops the carriage return of a CRLF ending; one at the very end of the text, with no line
      // feed after it, is kept.
      if (end != std::string_view::npos && one.ends_with('\r')) one.remove_suffix(1);
      out.push_back(line(std::string(one), 9.5f, 4));
      if (end == std::string_view::npos) break;
      // Blank lines inside the notes are kept, so "a\n\nb" gives three lines. A final line break
      // adds none, because nothing remains and the loop ends.
      rest.remove_prefix(end + 1);
    }
  }
  return out;
}

}  // namespace corvane
