/*
 * Builds the time line of a person's own events and the list of events elsewhere that name the
 * person. The own events become rows directly, in the order they are stored. The shared ones go
 * through the index: each ref is resolved against the tree, turned into a plain entry with a line,
 * an owner and a link target, then sorted and drawn. The tree and the index have to belong
 * together, as refs that cannot be resolved are dropped silently. Buttons get their message from
 * the PersonLinkMaker handed in by the caller.
 */
#include "gui/detail_view/events.hpp"

#include <algorithm>
#include <tuple>
#include <utility>

#include "dates/stored_form.hpp"
#include "gui/app/ui_msg.hpp"
#include "gui/detail_view/facts.hpp"
#include "gui/detail_view/relatives.hpp"
#include "gui/kit/helpers.hpp"
#include "gui/kit/styles.hpp"
#include "i18n/locale.hpp"
#include "model/kind_labels.hpp"
#include "model/labels.hpp"
#include "text.hpp"
#include "tk/widgets.hpp"
#include "wikilink.hpp"

namespace corvane::ui {

namespace {

// The colour is read when the dot is drawn: a kept section follows an
// edit of the event colours.
tk::Element event_dot(EventKind kind) {
  return tk::element(tk::container(tk::Space(tk::fixed(8), tk::fixed(8)))
                         .width(tk::fixed(8))
                         .height(tk::fixed(8))
                         .style([kind](const tk::Theme&) {
                           tk::ContainerStyle s;
                           s.background = to_tk_color(event_kind_color(kind));
                           // Half of the 8 pixel side, which makes the square a circle.
                           s.border.radius = tk::Radius(4);
                           return s;
                         }));
}

tk::Button small_link(std::string label, Message message) {
  return tk::button(sized_text(std::move(label), 12))
      .padding(tk::Padding(0, 2))
      .style(link_button_style)
      .on_press(msg(std::move(message)));
}

// The year sits in a column of fixed width so that the titles line up, even when it is empty.
// Cause, age, note and the like follow the title in the same text. Participants, if there are any,
// go on a second, wrapping line under the row.
tk::Element event_row(const FamilyTree& tree, const Event& event, const PersonLinkMaker& link) {
  const EventYearParts parts = event_year_parts(event);
  const std::string subtitle = date_place_text(parts.date, event.place ? &event.place->text : nullptr);
  std::string title = event_kind_label(event);
  if (!subtitle.empty()) title += " \xE2\x80\x94 " + subtitle;
  tk::Element row = tk::element(
      tk::row({event_dot(event.kind),
               tk::element(sized_text(parts.year, 13).width(tk::fixed(44)).style(muted_text_style)),
               tk::element(sized_text(event_facts_text(std::move(title), event.texts()), 14))})
          .spacing(6)
          .align_y(tk::Alignment::Center));
  if (event.participants.empty()) return row;
  std::vector<tk::Element> with;
  with.push_back(tk::element(sized_text("  " + lookup_text("field.with") + ":", 12)));
  for (const std::string& id : event.participants) {
    // Labelled by name, else by id: a person without a composable name would get an invisible button.
    if (tree.persons.contains(id)) with.push_back(tk::element(small_link(person_label_in_tree(tree, id), link(id))));
    else with.push_back(tk::element(sized_text(id, 12)));
  }
  return tk::element(
      tk::column({std::move(row), tk::element(tk::wrapping_row(std::move(with)).spacing(4).line_spacing(0))})
          .spacing(4));
}

}  // namespace

// Splits the date so that a bare year is not shown twice. With a year read as 1900, "1900" gives
// only the year, while "12 Mar 1900" gives the year and keeps the whole date for the title. A date
// without a readable year leaves the year empty and is kept as written; a blank one gives neither.
EventYearParts event_year_parts(const Event& event) {
  EventYearParts parts;
  if (!event.date) return parts;
  if (std::optional<std::int32_t> year = date_year(*event.date)) parts.year = std::to_string(*year);
  // The trim lets " 1900 " count as a bare year too.
  if (text::trim(*event.date) != parts.year) parts.date = event.date;
  return parts;
}

std::optional<tk::Element> person_events_section(const FamilyTree& tree, const Person& person,
                                                 const PersonLinkMaker& link, bool card) {
  if (person.events.empty()) return std::nullopt;
  std::vector<tk::Element> rows;
  rows.reserve(person.events.size());
  for (const Event& event : person.events) rows.push_back(event_row(tree, event, link));
  return inspector_section(card, "timeline", lookup_text("section.events"), person.events.size(), std::move(rows));
}

// Each ref gives at most one entry. The owner decides the label and whom the button opens: a
// person stands for themselves, a family for its partners, and a person's union for that person
// and the spouse as written in the link.
std::vector<SharedEventEntry> shared_event_entries(const FamilyTree& tree, const SharedEventIndex& index,
                                                   std::string_view person_id) {
  std::vector<SharedEventEntry> entries;
  for (const SharedEventRef& ref : shared_event_refs_of(index, person_id)) {
    const Event* event = resolve_shared_event_ref(tree, ref);
    if (!event) continue;
    SharedEventEntry entry;
    switch (ref.owner.kind) {
      case EventOwnerRef::Kind::Person: {
        auto owner = tree.persons.find(ref.owner.id);
        if (owner == tree.persons.end()) continue;
        entry.owner_label = format_person_name_global(owner->second);
        entry.link_id = owner->second.id;
        break;
      }
      case EventOwnerRef::Kind::Family: {
        auto family = tree.families.find(ref.owner.id);
        if (family == tree.families.end()) continue;
        const Family& f = family->second;
        // At least one partner is set after this check, which the choice of link_id below relies
        // on when it dereferences partner2.
        if (!f.partner1 && !f.partner2) continue;
        // Names are joined by " & " only when one is already there, so a single known partner
        // stands alone.
        for (const auto* slot : {&f.partner1, &f.partner2}) {
          if (!*slot) continue;
          auto partner = tree.persons.find(**slot);
          if (partner == tree.persons.end()) continue;
          if (!entry.owner_label.empty()) entry.owner_label += " & ";
          entry.owner_label += format_person_name_global(partner->second);
        }
        // The first partner is preferred; the second is opened only when the first slot is empty.
        entry.link_id = f.partner1 ? *f.partner1 : *f.partner2;
        break;
      }
      case EventOwnerRef::Kind::PersonUnion: {
        auto owner = tree.persons.find(ref.owner.id);
        if (owner == tree.persons.end()) continue;
        const auto& marriages = owner->second.unresolved_links().marriages;
        // The index must be checked against the list as it is now, since reading past its end
        // would be undefined.
        if (ref.owner.union_index >= marriages.size()) continue;
        // The spouse is link text here, not a record, so the label comes from the text itself:
        // "[[anna|Anna B]]" shows "Anna B", and "[[anna]]" shows "anna".
        const Wikilink spouse = parse_wikilink_owned(marriages[ref.owner.union_index].spouse);
        entry.owner_label = format_person_name_global(owner->second) + " & " +
                            std::string(spouse.alias ? *spouse.alias : spouse.target);
        entry.link_id = owner->second.id;
        break;
      }
    }
    entry.line = event_kind_label(*event) + ": " +
                 date_place_text(event->date, event->place ? &event->place->text : nullptr);
    entries.push_back(std::move(entry));
  }
  // Lines compare as text, so entries group by kind label and then by the displayed date, which is
  // not the order of time. Link id and owner settle equal lines; entries equal in all three keep
  // the order of the index.
  std::stable_sort(entries.begin(), entries.end(), [](const SharedEventEntry& a, const SharedEventEntry& b) {
    return std::tie(a.line, a.link_id, a.owner_label) < std::tie(b.line, b.link_id, b.owner_label);
  });
  return entries;
}

std::optional<tk::Element> shared_events_section(const FamilyTree& tree, const Person& person,
                                                 const SharedEventIndex& index, const PersonLinkMaker& link,
                                                 bool card) {
  std::vector<SharedEventEntry> entries = shared_event_entries(tree, index, person.id);
  if (entries.empty()) return std::nullopt;
  std::vector<tk::Element> rows;
  rows.reserve(entries.size());
  for (SharedEventEntry& entry : entries)
    rows.push_back(tk::element(tk::row({tk::element(sized_text(std::move(entry.line), 12)),
                                        tk::element(small_link("\xE2\x80\x94 " + entry.owner_label, link(entry.link_id)))})
                                   .spacing(2)
                                   .align_y(tk::Alignment::Center)));
  // Taken before the call: the order in which arguments are evaluated is not fixed, so rows could
  // already be moved from when its size is read.
  const std::size_t count = rows.size();
  return inspector_section(card, "duplicates", lookup_text("section.shared_events"), count, std::move(rows));
}

}  // namespace corvane::ui
