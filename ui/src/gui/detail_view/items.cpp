#include "gui/detail_view/items.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "dates/calendar_generation.hpp"
#include "dates/stored_form.hpp"
#include "gui/app/ui_msg.hpp"
#include "gui/detail_view/attributes_sources.hpp"
#include "gui/detail_view/events.hpp"
#include "gui/detail_view/facts.hpp"
#include "gui/detail_view/related.hpp"
#include "gui/detail_view/relatives.hpp"
#include "gui/detail_view/settings_stamp.hpp"
#include "gui/kit/helpers.hpp"
#include "gui/kit/styles.hpp"
#include "i18n/locale.hpp"
#include "i18n/locale_generation.hpp"
#include "model/labels.hpp"
#include "text.hpp"
#include "tk/kept.hpp"
#include "tk/widgets.hpp"

namespace corvane::ui {

// Unknown leaves the switch for the final return, which also gives a value outside the three
// enumerators a valid key.
std::string_view sex_key(Sex sex) {
  switch (sex) {
    case Sex::Male: return "sex.male";
    case Sex::Female: return "sex.female";
    case Sex::Unknown: break;
  }
  return "sex.unknown";
}

namespace {


void push_optional(std::vector<tk::Element>& items, std::optional<tk::Element> element) {
  if (element) items.push_back(std::move(*element));
}

// Copies where push_optional moves: the element belongs to a group that may be assembled again on
// the next call, and moving it out would leave that group hollow.
void push_kept(std::vector<tk::Element>& items, const std::optional<tk::Element>& element) {
  if (element) items.push_back(*element);
}

}  // namespace

// Blank text counts as absent, so a nickname of spaces adds no row. The sex row has no condition,
// so the result is never empty.
std::vector<DetailRow> person_detail_rows(const Person& person, bool panel_mode) {
  std::vector<DetailRow> rows;
  const PersonName& name = person.name;
  if (!text::absent_or_blank(name.nickname)) rows.push_back({lookup_text("field.nickname"), *name.nickname});
  // The maiden name gets its own row only beside a surname that is not blank; with a maiden name
  // alone, no such row appears.
  if (!text::absent_or_blank(name.maiden) && !text::absent_or_blank(name.surname))
    rows.push_back({lookup_text("field.maiden_name"), *name.maiden});
  if (!panel_mode && person.birth) {
    const Event& birth = *person.birth;
    rows.push_back({lookup_text("field.born"),
                    event_facts_text(date_place_text(birth.date, birth.place ? &birth.place->text : nullptr), birth.texts())});
  }
  if (!panel_mode && person.death) {
    const Event& death = *person.death;
    // The fixed "deceased" wording needs both date and place to be missing. A death with only a
    // place still goes through date_place_text, with an empty date. Birth has no such fallback.
    std::string base = !death.date && !death.place
                           ? lookup_text("value.deceased_unknown")
                           : date_place_text(death.date, death.place ? &death.place->text : nullptr);
    rows.push_back({lookup_text("field.died"), event_facts_text(std::move(base), death.texts())});
  }
  rows.push_back({lookup_text("field.sex"), lookup_text(sex_key(person.sex))});
  return rows;
}

namespace {

// The sections that read only the graph, the derived lists and the
// process-wide settings of names, dates and language: the sources and the
// family sections, which show pictures checked on disk, are not among them.
struct DetailGraphSections {
  std::optional<tk::Element> events, shared_events, attributes, related, tags, properties, notes;
};

// Whatever is read here must be covered by DetailSectionsKey or by the choice of slot, or a kept
// group would go stale. dashboard.shared_events is dereferenced unchecked, so it must be set
// before the call.
DetailGraphSections detail_graph_sections(const FamilyTree& tree, const Person& person, const PersonLinkMaker& link,
                                          const VaultDashboard& dashboard, bool panel_mode) {
  // Each kept section is handed to the toolkit as a kept element: while the
  // same one comes back, it is neither diffed nor laid out again (the 40 KB
  // note, hundreds of event rows).
  const auto keep = [](std::optional<tk::Element> section) -> std::optional<tk::Element> {
    if (!section) return std::nullopt;
    return tk::kept(std::move(*section));
  };
  DetailGraphSections s;
  s.events = keep(person_events_section(tree, person, link, panel_mode));
  s.shared_events = keep(shared_events_section(tree, person, *dashboard.shared_events, link, panel_mode));
  s.attributes = keep(attributes_section(person, panel_mode));
  s.related = keep(related_people_section(tree, person, dashboard.relation_backrefs, link, panel_mode));
  s.tags = keep(tags_row(person));
  s.properties = keep(properties_section(person, panel_mode));
  s.notes = keep(notes_section(person, panel_mode));
  return s;
}

// The order of the pushes is the order on screen. The group comes in by const reference and is
// only copied from, so the same one can serve many calls.
std::vector<tk::Element> assemble_detail_items(const FamilyTree& tree, const Person& person, std::string_view person_id,
                                               const std::filesystem::path& vault_root, const PersonLinkMaker& link,
                                               bool panel_mode, const DetailGraphSections& kept,
                                               const PersonLabels* labels = nullptr) {
  std::vector<tk::Element> items;
  if (!panel_mode)
    items.push_back(tk::element(sized_text(person_title(person), 24).font(tk::Font::named("Inter", tk::Weight::Bold))));

  std::vector<tk::Element> details;
  for (DetailRow& row : person_detail_rows(person, panel_mode))
    details.push_back(labelled_value_row(std::move(row.label), std::move(row.value)));
  if (panel_mode) {
    // Panel mode wraps the rows in a single section; plain mode puts each row straight into the
    // list, under the title.
    items.push_back(inspector_section(true, "inspector", lookup_text("section.details"), std::nullopt, std::move(details)));
  } else {
    for (tk::Element& row : details) items.push_back(std::move(row));
  }

  push_kept(items, kept.events);
  push_kept(items, kept.shared_events);
  push_kept(items, kept.attributes);
  push_optional(items, sources_section(tree, person, vault_root, panel_mode));
  // The labels reach this section alone; null means there are none. An empty family adds no
  // heading either.
  std::vector<tk::Element> family = person_relations_section(tree, person, link, vault_root, labels);
  if (!family.empty())
    items.push_back(inspector_section(panel_mode, "people", lookup_text("section.family"), std::nullopt, std::move(family)));
  push_kept(items, kept.related);
  push_kept(items, kept.tags);
  push_kept(items, kept.properties);
  push_kept(items, kept.notes);

  items.push_back(tk::element(tk::Space(tk::shrink(), tk::fixed(24))));
  // The message owns a copy of the id, since it is sent on a later press, when the viewed string
  // may be gone.
  items.push_back(tk::element(tk::button(sized_text(lookup_text("action.delete_person"), 12))
                                  .padding(tk::Padding(3, 8))
                                  .style(danger_pill_style)
                                  .on_press(msg(m::DeletePerson{std::string(person_id)}))));
  return items;
}

// What the sections were built from: the graph and the derived lists by
// revision, and every process-wide setting they read.
struct DetailSectionsKey {
  // The tree is compared by address, so a change inside the same tree shows only through the
  // revisions. The mode is left out because it picks the slot, and the vault folder because no
  // kept section is given it. The defaulted comparison takes in new members by itself.
  const FamilyTree* tree = nullptr;
  Revision data = 0, derived = 0;
  std::string person_id;
  ViewSettingsStamp settings;
  bool operator==(const DetailSectionsKey&) const = default;
};

}  // namespace

std::vector<tk::Element> person_detail_items(const FamilyTree& tree, const Person& person, std::string_view person_id,
                                             const std::filesystem::path& vault_root, const PersonLinkMaker& link,
                                             const VaultDashboard& dashboard, bool panel_mode,
                                             const PersonLabels* labels) {
  return assemble_detail_items(tree, person, person_id, vault_root, link, panel_mode,
                               detail_graph_sections(tree, person, link, dashboard, panel_mode), labels);
}

std::vector<tk::Element> person_detail_items(const FamilyTree& tree, const Person& person, std::string_view person_id,
                                             const std::filesystem::path& vault_root, const VaultDashboard& dashboard,
                                             bool panel_mode, Revision data, Revision derived) {
  const PersonLinkMaker link = go_to_detail_link;
  // Revision 0 goes to the overload above and leaves both slots untouched.
  if (data == 0) return person_detail_items(tree, person, person_id, vault_root, link, dashboard, panel_mode);
  // One person per mode: the side panel and a screen may show two at once.
  struct Kept {
    DetailSectionsKey key;
    std::shared_ptr<const DetailGraphSections> sections;
  };
  // The slots live as long as the process and have no lock, so calls must not overlap between
  // threads.
  static Kept kept[2];
  Kept& slot = kept[panel_mode ? 1 : 0];
  DetailSectionsKey key{&tree,
                        data,
                        derived,
                        std::string(person_id),
                        ViewSettingsStamp::current()};
  // A slot remembers just its latest key: showing A, then B, then A again in the panel builds
  // three times, while a plain view of B uses the other slot and disturbs nothing. The new group
  // is complete before the slot is assigned, so if building throws, the old key and its sections
  // stay paired.
  if (!slot.sections || !(slot.key == key))
    slot = Kept{std::move(key), std::make_shared<const DetailGraphSections>(
                                    detail_graph_sections(tree, person, link, dashboard, panel_mode))};
  return assemble_detail_items(tree, person, person_id, vault_root, link, panel_mode, *slot.sections);
}

}  // namespace corvane::ui
