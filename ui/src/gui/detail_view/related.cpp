/*
 * Turns one person's relations, tags, custom fields and notes into the closing sections of the
 * inspector, reading the records and changing nothing. The section builders gather their rows
 * first and wrap them with inspector_section; a builder whose data is absent returns nullopt
 * instead of an element. Relations come from two places: the person's own list, and an index of
 * what other persons hold towards them.
 */
#include "gui/detail_view/related.hpp"

#include <utility>

#include "edit/draft.hpp"
#include "gui/detail_view/facts.hpp"
#include "gui/detail_view/relatives.hpp"
#include "gui/kit/helpers.hpp"
#include "gui/kit/styles.hpp"
#include "i18n/locale.hpp"
#include "i18n/relation_kinds.hpp"
#include "i18n/text_args.hpp"
#include "text.hpp"
#include "tk/widgets.hpp"

namespace corvane::ui {

std::optional<tk::Element> related_people_section(const FamilyTree& tree, const Person& person,
                                                  const RelationBackrefIndex& backrefs, const PersonLinkMaker& link,
                                                  bool card) {
  // The labels pointer stays null here, so names come from the tree. The context holds references
  // and must not outlive the tree and link passed in.
  const RelativeLinkContext context{tree, link};
  std::vector<tk::Element> rows;
  for (const Relation& relation : person.relations) {
    std::vector<tk::Element> items;
    items.push_back(tk::element(sized_text(relation_kind_label(relation.kind) + ":", 14).width(tk::fixed(90))));
    // A target missing from the tree is shown as its raw text, not as a link.
    if (tree.persons.contains(relation.target)) items.push_back(tk::element(person_link_button(context, relation.target)));
    else items.push_back(tk::element(sized_text(relation.target, 14)));
    if (relation.note && !text::is_blank(*relation.note))
      items.push_back(tk::element(sized_text("\xC2\xB7 " + *relation.note, 13)));
    rows.push_back(tk::element(tk::row(std::move(items)).spacing(6).align_y(tk::Alignment::Center)));
  }
  if (auto it = backrefs.find(person.id); it != backrefs.end()) {
    for (const RelationBackref& back : it->second) {
      auto holder = tree.persons.find(back.person_id);
      // The index names a relation by holder and position. An entry whose holder is gone or whose
      // position is past the end, such as 2 in a list of two, is passed over; without this check
      // the next line would read out of range.
      if (holder == tree.persons.end() || back.relation_index >= holder->second.relations.size()) continue;
      const Relation& relation = holder->second.relations[back.relation_index];
      std::string label =
          lookup_text_with_args("relation.reverse", {{"kind", relation_kind_label(relation.kind)}}) + ":";
      rows.push_back(tk::element(tk::row({tk::element(sized_text(std::move(label), 13).style(strong_background_text_style)),
                                          tk::element(person_link_button(context, back.person_id))})
                                     .spacing(6)
                                     .align_y(tk::Alignment::Center)));
    }
  }
  if (rows.empty()) return std::nullopt;
  return inspector_section(card, "network", lookup_text("section.related_people"), std::nullopt, std::move(rows));
}

std::string tags_text(const std::vector<std::string>& tags) {
  std::string out;
  for (const std::string& tag : tags) {
    // Testing the result is enough, because the "#" makes it non-empty after the first tag even if
    // that tag is empty: "a" and "b" give "#a  #b".
    if (!out.empty()) out += "  ";
    out += '#';
    out += tag;
  }
  return out;
}

std::optional<tk::Element> tags_row(const Person& person) {
  if (person.tags().empty()) return std::nullopt;
  return labelled_value_row(lookup_text("field.tags"), tags_text(person.tags()));
}

std::string custom_value_line(const YamlValue& value) {
  std::string shown = custom_value_text(value);
  // A tagged scalar counts as structured too, so its white space is folded; an untagged scalar is
  // returned as it is, line breaks included.
  const bool structured = value.tag || value.as_sequence() || value.as_mapping();
  if (!structured) return shown;
  if (!text::is_valid_utf8(shown)) return {};
  std::string out;
  for (std::string_view word : text::split_white_space(shown)) {
    if (!out.empty()) out += ' ';
    out += word;
  }
  return out;
}

std::optional<tk::Element> properties_section(const Person& person, bool card) {
  if (person.custom_fields.empty()) return std::nullopt;
  std::vector<tk::Element> rows;
  for (const auto& [key, value] : person.custom_fields) rows.push_back(labelled_value_row(key, custom_value_line(value)));
  return inspector_section(card, "settings", lookup_text("section.properties"), std::nullopt, std::move(rows));
}

std::optional<tk::Element> notes_section(const Person& person, bool card) {
  if (!person.notes) return std::nullopt;
  std::vector<tk::Element> rows;
  rows.push_back(tk::element(tk::text(*person.notes).line_height(tk::LineHeight::factor(1.3f))));
  return inspector_section(card, "research", lookup_text("section.notes"), std::nullopt, std::move(rows));
}

}  // namespace corvane::ui
