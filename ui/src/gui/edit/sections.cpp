/*
 * Turns a field diff and a person draft into the parts of a section card: title, icon, change
 * count, a mark for fields changed both ways, and a short summary. edit_form_section puts them
 * together and calls the summary function it was given only when the section is collapsed. The
 * summary functions read the draft, and for the family also the tree, without changing either, so
 * they can be wrapped as that callback. The numeric code of a FormSection links it all: it indexes
 * the icon and title arrays and is what the collapsed set stores.
 */
#include "gui/edit/sections.hpp"

#include <algorithm>
#include <array>
#include <iterator>
#include <string_view>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "edit/draft.hpp"
#include "gui/edit/citations.hpp"
#include "gui/form/section_card.hpp"
#include "gui/state/edit_states.hpp"
#include "i18n/locale.hpp"
#include "model/records.hpp"
#include "text.hpp"

namespace corvane::ui {

namespace {

constexpr std::string_view kPartSeparator = " \xC2\xB7 ";

// Joins the parts with the separator and shortens the whole line, not each part. The result is
// nullopt, not an empty string, when there are no parts, which lets a card tell "no summary" from
// a text.
std::optional<std::string> joined_summary(const std::vector<std::string>& parts) {
  if (parts.empty()) return std::nullopt;
  std::string out;
  for (const std::string& part : parts) {
    if (!out.empty()) out += kPartSeparator;
    out += part;
  }
  return shorten_summary(std::move(out));
}

// Counts the set flags, so a field that is only known to have changed weighs 1 in a section's
// total, however large the change.
std::uint64_t flag_count(std::initializer_list<bool> flags) {
  std::uint64_t n = 0;
  for (bool f : flags) n += f ? 1 : 0;
  return n;
}

}  // namespace

std::string_view section_icon(FormSection section) {
  // Indexed by the section's numeric code without a bounds check: the entries must stay in the
  // order of the FormSection values, and a new section needs an entry here and in kTitles.
  static constexpr std::array<std::string_view, 8> kIcons = {"inspector", "sun",      "people",   "anniversaries",
                                                             "sources",   "camera",   "research", "braces"};
  return kIcons[static_cast<std::size_t>(section)];
}

std::string_view section_title_key(FormSection section) {
  static constexpr std::array<std::string_view, 8> kTitles = {
      "section.identity", "section.life", "section.family", "section.events",
      "section.sources",  "media.title",  "section.notes",  "section.meta"};
  return kTitles[static_cast<std::size_t>(section)];
}

// Keys are compared exactly, case included. The source keys of birth and death, such as
// "born_sources", lead to Sources and not to Life, because the section is chosen by where the
// field is edited.
FormSection section_of_note_key(std::string_view key) {
  constexpr std::string_view identity[] = {"given", "married_name", "maiden_name", "nickname", "sex", "research",
                                           "no_descendants"};
  constexpr std::string_view life[] = {"born",        "born_note",     "birthplace",      "died",
                                       "deathplace",  "died_note",     "died_cause",      "deceased",
                                       "born_no_evidence", "died_no_evidence", "born_highlight", "died_highlight"};
  constexpr std::string_view family[] = {"parents", "marriages", "children", "relations"};
  constexpr std::string_view sources[] = {"born_sources", "died_sources", "sources"};
  if (std::ranges::find(identity, key) != std::end(identity)) return FormSection::Identity;
  if (std::ranges::find(life, key) != std::end(life)) return FormSection::Life;
  if (std::ranges::find(family, key) != std::end(family)) return FormSection::Family;
  if (key == "events") return FormSection::Events;
  if (std::ranges::find(sources, key) != std::end(sources)) return FormSection::Sources;
  if (key == "media") return FormSection::Media;
  if (key == "the note's text") return FormSection::Notes;
  // Every key not listed above lands here, so a new field's key must be added to a list unless it
  // belongs to this last section.
  return FormSection::Meta;
}

// Mixes two kinds of diff members: flags add at most 1 each, while the list members are already
// counts and are added as they are. Two changed citations and one changed evidence gap make 3 for
// Sources.
std::uint64_t section_change_count(const PersonFieldDiff& d, FormSection section) {
  switch (section) {
    case FormSection::Identity:
      return flag_count({d.given_name, d.surname, d.birth_surname, d.nickname, d.sex, d.research, d.no_descendants});
    case FormSection::Life:
      return flag_count({d.birth_date, d.birth_place, d.birth_note, d.deceased, d.death_date, d.death_place,
                         d.death_note, d.death_cause, d.birth_key_stop, d.death_key_stop});
    case FormSection::Family: return d.other_relations + d.parent_couples + d.unions + d.children;
    case FormSection::Events: return d.events;
    case FormSection::Sources: return d.citations + d.evidence_gaps;
    case FormSection::Media: return d.media;
    case FormSection::Notes: return flag_count({d.notes});
    case FormSection::Meta: return d.attributes + d.tags + d.properties;
  }
  // Reached only for a value outside the listed sections; the switch has no default, so a compiler
  // can warn when a new section is left out.
  return 0;
}

tk::Element edit_form_section(const std::set<std::uint8_t>& collapsed, const PersonFieldDiff& diff,
                              FormSection section, std::optional<std::uint64_t> item_count,
                              const SectionSummary& summary, tk::Element body) {
  SectionCardInput input;
  input.expanded = !collapsed.contains(static_cast<std::uint8_t>(section));
  input.item_count = item_count;
  input.title = lookup_text(section_title_key(section));
  // A field changed both ways is marked on the section too: lists and the
  // note's text have no label of their own to carry the mark.
  for (const std::string& key : diff.both_ways)
    if (section_of_note_key(key) == section) {
      input.title += " \u00b7 " + lookup_text("edit.changed_both_ways_mark");
      // One mark is enough, however many fields of the section were changed both ways.
      break;
    }
  input.icon = std::string(section_icon(section));
  input.change_count = section_change_count(diff, section);
  // `summary` may be an empty std::function, and calling one throws, so it is tested first. An
  // open section never pays for building a summary.
  if (!input.expanded && summary) input.summary = summary();
  return form_section_card(std::move(input), m::EditToggleSection{section}, std::move(body));
}

std::optional<std::string> family_section_summary(const PersonDraft& draft, const FamilyTree& tree) {
  std::vector<std::string> parts;
  // Only the first parent couple is named, its partners joined by " & " into a single part.
  // Partners without a name in the tree are skipped, so one known parent appears alone, without
  // the ampersand.
  if (!draft.parent_couples.empty()) {
    std::string parents;
    for (const std::string& id : draft.parent_couples.front().partners) {
      if (std::optional<std::string> name = participant_short_name(tree, id)) {
        if (!parents.empty()) parents += " & ";
        parents += *name;
      }
    }
    if (!parents.empty()) parts.push_back(std::move(parents));
  }
  for (const UnionDraft& u : draft.unions)
    if (std::optional<std::string> name = participant_short_name(tree, u.partner)) parts.push_back(std::move(*name));
  // The children are given as a number only, after the spouses: two parents, one spouse and three
  // children give four names' worth of text ending in "+3".
  if (!draft.children.empty()) parts.push_back(fmt::format("+{}", draft.children.size()));
  return joined_summary(parts);
}

std::optional<std::string> events_section_summary(const PersonDraft& draft) {
  std::vector<std::string> parts;
  // At most two events are spelled out and the rest become a number: five rows give two names and
  // "+3", while exactly two give no number.
  for (std::size_t i = 0; i < draft.event_rows.size() && i < 2; ++i) {
    const EventRow& row = draft.event_rows[i];
    if (row.kind == EventKind::Other) {
      // The user's own wording is preferred for an event of the kind Other; the general label
      // stands in when that wording is blank.
      std::string_view type = text::trim(row.event_type);
      parts.push_back(type.empty() ? lookup_text("event.other") : std::string(type));
    } else {
      parts.push_back(lookup_text(std::string("event.") + std::string(event_kind_word(row.kind))));
    }
  }
  if (draft.event_rows.size() > 2) parts.push_back(fmt::format("+{}", draft.event_rows.size() - 2));
  return joined_summary(parts);
}

std::optional<std::string> sources_section_summary(const PersonDraft& draft) {
  // The order of the lists sets the priority: the first citation with a non-blank text wins, birth
  // before death before the general ones.
  for (const auto* list : {&draft.birth_citations, &draft.death_citations, &draft.citations})
    for (const SourceCitation& c : *list) {
      const std::string text = citation_source_text(c);
      // The local variable `text` does not hide the namespace here, since a name before `::` is
      // looked up among namespaces and types only. The view points into that local, so it is
      // copied into a new string before returning.
      std::string_view trimmed = text::trim(text);
      if (!trimmed.empty()) return shorten_summary(std::string(trimmed));
    }
  return std::nullopt;
}

std::optional<std::string> notes_section_summary(const PersonDraft& draft) {
  std::string_view rest = draft.notes;
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    // When no newline is left, `end` is npos and substr takes the whole remainder. For "\r\nBorn
    // at sea\nMore", the first line is empty once its '\r' is dropped, and the second is returned.
    std::string_view line = rest.substr(0, end);
    if (line.ends_with('\r')) line.remove_suffix(1);
    line = text::trim(line);
    if (!line.empty()) return shorten_summary(std::string(line));
    if (end == std::string_view::npos) break;
    // Skips the newline as well; without the + 1 the next search would find the same newline again
    // and the loop would never end.
    rest.remove_prefix(end + 1);
  }
  return std::nullopt;
}

std::optional<std::string> meta_section_summary(const PersonDraft& draft) {
  // Works the other way round from the other summaries: it gives a text only when all three lists
  // are empty, and nullopt as soon as one has a row.
  if (draft.attribute_rows.empty() && draft.tags.empty() && draft.custom_rows.empty()) return lookup_text("form.empty");
  return std::nullopt;
}

}  // namespace corvane::ui
