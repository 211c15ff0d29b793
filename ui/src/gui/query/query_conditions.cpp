// The condition builder of a query pane: one group and, recursively, its
// children; each condition in one row of field, operator and value editor.
#include <array>
#include <string>
#include <utility>
#include <variant>

#include "gui/app/messages/query.hpp"
#include "gui/app/ui_msg.hpp"
#include "gui/kit/form.hpp"
#include "gui/kit/helpers.hpp"
#include "gui/kit/query_styles.hpp"
#include "gui/kit/styles.hpp"
#include "gui/query/query_view.hpp"
#include "i18n/locale.hpp"
#include "i18n/search_key.hpp"
#include "query/csv.hpp"
#include "query/store_codes.hpp"

namespace corvane::ui {

namespace {

// Upper limit on the suggestion chips under one value input.
constexpr std::size_t kQuerySuggestionCount = 8;

// A fixed value of a condition: the text stored and its label key.
struct QueryFixedValue {
  // Written to the filter and compared in value_editor, so changing one of these texts means
  // changing the comparison there too.
  std::string_view stored;
  std::string_view key;
};
// value_editor refers to these entries by position, here and in the next two tables. Reordering
// one without changing the indexes there would show the wrong label as selected.
constexpr std::array<QueryFixedValue, 3> kResearchStatusValues{
    {{"open", "research_log.open"}, {"solved", "research_log.solved"}, {"abandoned", "research_log.abandoned"}}};
constexpr std::array<QueryFixedValue, 3> kChildKindValues{{{"adopted", "childkind.parents_adopted"},
                                                           {"step", "childkind.parents_step"},
                                                           {"foster", "childkind.parents_foster"}}};
constexpr std::array<QueryFixedValue, 3> kSexValues{
    {{"m", "sex.male"}, {"f", "sex.female"}, {"u", "sex.unknown"}}};

tk::PickList styled_query_pick(tk::PickList list) {
  return std::move(list).padding(tk::Padding(5, 10)).text_size(13);
}

// A pick list of fixed values; `selected` as the row's rule for the field found it.
tk::Element fixed_value_pick(const std::array<QueryFixedValue, 3>& values, std::optional<std::size_t> selected,
                             const NodePath& path, std::optional<std::string> extra_label = std::nullopt) {
  std::vector<std::string> labels;
  for (const QueryFixedValue& v : values) labels.push_back(lookup_text(v.key));
  // The extra label becomes a fourth entry and takes over the selection, whatever index was passed
  // in. `stored` keeps only three texts, so index 3 lies past its end and picking it writes an
  // empty value.
  if (extra_label) {
    labels.push_back(std::move(*extra_label));
    selected = labels.size() - 1;
  }
  // The handler runs after this function has returned, so it owns copies of the texts and of the
  // path.
  std::vector<std::string> stored;
  for (const QueryFixedValue& v : values) stored.emplace_back(v.stored);
  return tk::element(styled_query_pick(tk::pick_list(std::move(labels), selected,
                                                     [path, stored](std::size_t i) {
                                                       // The shown birth kind is no choice of its own.
                                                       if (i >= stored.size()) return msg(m::QueryLeafValue{path, ""});
                                                       return msg(m::QueryLeafValue{path, stored[i]});
                                                     }))
                         .width(tk::fill()));
}

// Returns a pointer into `lists`, or null for a field that has no suggestions. The three place
// fields of a person and the name of a place share one list.
const std::vector<std::string>* suggestion_source(QueryField field, const VaultTermIndex& lists) {
  switch (field) {
    case QueryField::BirthPlace:
    case QueryField::DeathPlace:
    case QueryField::AnyPlace:
    case QueryField::PlaceName: return &lists.place_texts;
    case QueryField::Tag: return &lists.tags;
    case QueryField::Title: return &lists.source_titles;
    case QueryField::Category: return &lists.source_categories;
    default: return nullptr;
  }
}

// `second` decides which of the filter's two values the input writes. Each edit sends the raw text
// without any check, so a half-typed year reaches the filter as it stands.
tk::Element value_text_input(const NodePath& path, const std::string& value, bool second) {
  return tk::element(padded_text_input(lookup_text("query.value_placeholder"), value)
                         .on_input([path, second](std::string text) {
                           if (second) return msg(m::QueryLeafValue2{path, std::move(text)});
                           return msg(m::QueryLeafValue{path, std::move(text)});
                         })
                         .width(tk::fill()));
}

// The order of the checks matters. Status and Sex choose their pick list whatever the operator is,
// Pedigree does so unless the operator is Has or Lacks, and only then does the operator decide
// between no input, two inputs and one input with suggestions.
tk::Element value_editor(const Filter& filter, const NodePath& path, const VaultTermIndex* pick_lists) {
  const std::string& value = filter.value;
  if (filter.field == QueryField::Status) {
    std::optional<std::size_t> selected;
    // An empty value selects nothing. Any text other than "abandoned" and "solved" shows as the
    // first entry; the filter itself is not rewritten by this.
    if (!value.empty()) selected = value == "abandoned" ? 2 : value == "solved" ? 1 : 0;
    return fixed_value_pick(kResearchStatusValues, selected, path);
  }
  // With Has or Lacks there is no kind to choose, so such a filter falls through to the line
  // saying that no value is needed.
  if (filter.field == QueryField::Pedigree && filter.op != QueryOp::Has && filter.op != QueryOp::Lacks) {
    std::optional<std::size_t> selected;
    // A value that is neither empty nor one of the three kinds is shown as birth through the extra
    // label. So "step" selects index 1, while another text adds a fourth entry and selects that.
    std::optional<std::string> birth;
    if (value == "adopted") selected = 0;
    else if (value == "step") selected = 1;
    else if (value == "foster") selected = 2;
    else if (!value.empty()) birth = lookup_text("childkind.parents_birth");
    return fixed_value_pick(kChildKindValues, selected, path, std::move(birth));
  }
  if (filter.field == QueryField::Sex) {
    std::optional<std::size_t> selected;
    // Any text besides "m" and "f" is shown as unknown; an empty value leaves the list without a
    // selection.
    if (!value.empty()) selected = value == "m" ? 0 : value == "f" ? 1 : 2;
    return fixed_value_pick(kSexValues, selected, path);
  }
  if (filter.op == QueryOp::Has || filter.op == QueryOp::Lacks)
    return tk::element(sized_text(lookup_text("query.value_none"), 13).style(muted_text_style));
  // The left input writes `value` and the right one `value2`. Nothing here compares them, so the
  // two years can be typed in either order.
  if (filter.op == QueryOp::YearBetween)
    return tk::element(tk::row({value_text_input(path, value, false), tk::element(sized_text("\xE2\x80\x93", 13)),
                                value_text_input(path, filter.value2, true)})
                           .spacing(4)
                           .align_y(tk::Alignment::Center)
                           .width(tk::fill()));
  std::vector<tk::Element> parts;
  parts.push_back(value_text_input(path, value, false));
  // Without term lists, or for a field that has none, the input stands alone.
  if (pick_lists)
    if (const std::vector<std::string>* source = suggestion_source(filter.field, *pick_lists)) {
      // Built once from the typed text and reused for every entry of the list.
      const SearchKey key(value);
      std::vector<tk::Element> chips;
      for (const std::string& text : *source) {
        const std::uint8_t rank = key.match_rank(text);
        // Entries ranked 0 or 4 are skipped. The others become chips in the order of the source
        // list, since the rank only filters and does not sort.
        if (rank == 0 || rank == 4) continue;
        // Pressing a chip replaces everything typed so far with the full text of the entry.
        chips.push_back(tk::element(tk::button(sized_text(text, 11))
                                        .padding(tk::Padding(3, 8))
                                        .style(pill_button_style)
                                        .on_press(msg(m::QueryLeafValue{path, text}))));
        // Checked right after a chip is added, so at most eight are built and the rest of a long
        // list is not searched.
        if (chips.size() == kQuerySuggestionCount) break;
      }
      if (!chips.empty()) parts.push_back(tk::element(tk::wrapping_row(std::move(chips)).spacing(4).width(tk::fill())));
    }
  return tk::element(tk::column(std::move(parts)).spacing(2).width(tk::fill()));
}

tk::Button query_small_button(tk::Text label, Message message) {
  return tk::button(std::move(label)).padding(tk::Padding(3, 8)).style(small_button_style).on_press(msg(std::move(message)));
}

}  // namespace

// The controls don't touch the filter; each sends a message with `path`, the position of this
// condition in the tree. The path is copied into the handlers because they outlive this call.
tk::Element condition_row_view(const Filter& filter, const NodePath& path, QueryEntityKind entity,
                               const VaultTermIndex* pick_lists) {
  const auto fields = query_fields_for(entity);
  std::vector<std::string> field_labels;
  // Stays empty when the filter's field is not among those offered for this entity, and the pick
  // list then shows no selection.
  std::optional<std::size_t> field_at;
  // Runs parallel to the labels, so the index picked in the list leads back to the field. The
  // handler keeps its own copy.
  std::vector<QueryField> field_values(fields.begin(), fields.end());
  for (std::size_t i = 0; i < fields.size(); ++i) {
    field_labels.push_back(query_field_label(fields[i]));
    if (fields[i] == filter.field) field_at = i;
  }
  // A choice joins an operator with its negation, so one pick sets both and they can't be changed
  // separately in this row.
  auto [choices, choice_at] = op_choices_for(filter);
  std::vector<std::string> op_labels;
  for (const OpChoice& c : choices) op_labels.push_back(op_choice_label(c));

  tk::Element field_pick = tk::element(
      styled_query_pick(tk::pick_list(std::move(field_labels), field_at,
                                      [path, field_values](std::size_t i) {
                                        return msg(m::QueryLeafField{path, field_values.at(i)});
                                      }))
          .width(tk::fixed(150)));
  tk::Element op_pick = tk::element(styled_query_pick(tk::pick_list(std::move(op_labels), choice_at,
                                                                    [path, choices](std::size_t i) {
                                                                      // `at` throws on an index outside the list instead
                                                                      // of reading past its end.
                                                                      const OpChoice c = choices.at(i);
                                                                      return msg(m::QueryLeafOpChoice{path, c.op, c.negate});
                                                                    }))
                                        .width(tk::fixed(160)));
  tk::Element remove = tk::element(tk::button(sized_text("\xE2\x9C\x95", 13))
                                       .padding(tk::Padding(3, 8))
                                       .style(danger_pill_style)
                                       .on_press(msg(m::QueryRemoveNode{path})));
  // Field and operator have fixed widths and the value editor takes what is left, so the columns
  // line up from row to row within a group.
  return tk::element(tk::row({std::move(field_pick), std::move(op_pick),
                              tk::element(tk::container(value_editor(filter, path, pick_lists)).width(tk::fill())),
                              std::move(remove)})
                         .spacing(4)
                         .align_y(tk::Alignment::Center)
                         .width(tk::fill()));
}

// `path` holds the child indexes leading from the root to this group, and every button sends it to
// say which node is meant. Indexes shift when a sibling is removed: after dropping child 0, the
// former {1} is {0}. The view must therefore be rebuilt after each change to the tree. The root
// gets neither header nor card, so it can't be negated or removed from here.
tk::Element condition_builder_view(const FilterGroup& group, const NodePath& path, QueryEntityKind entity,
                                   const VaultTermIndex* pick_lists, bool is_root) {
  std::vector<tk::Element> entries;
  if (!is_root) {
    tk::Element tag = tk::element(sized_text(lookup_text("query.group_label_tag"), 11).style(muted_text_style));
    // Copied out so that the style closure doesn't refer to the group after this call. The message
    // carries the wanted state, the opposite of the present one, instead of asking for a flip.
    const bool negated = group.negate;
    tk::Element negate = tk::element(tk::button(sized_text(lookup_text("query.expr_not"), 11))
                                         .padding(tk::Padding(3, 8))
                                         .style([negated](const tk::Theme& t, tk::Status s) {
                                           return negate_toggle_style(t, s, negated);
                                         })
                                         .on_press(msg(m::QueryNegateNode{path, !negated})));
    tk::Element remove = tk::element(tk::button(sized_text("\xE2\x9C\x95", 13))
                                         .padding(tk::Padding(3, 8))
                                         .style(danger_pill_style)
                                         .on_press(msg(m::QueryRemoveNode{path})));
    entries.push_back(tk::element(tk::row({std::move(tag), std::move(negate), tk::element(tk::horizontal_space()),
                                           std::move(remove)})
                                      .spacing(4)
                                      .align_y(tk::Alignment::Center)
                                      .width(tk::fill())));
  }
  // The conjunction belongs to the group, not to a gap between two conditions. With three children
  // the same word appears twice, and pressing either one switches both.
  const Conjunction other = group.conjunction == Conjunction::All ? Conjunction::Any : Conjunction::All;
  const std::string connector = lookup_text(group.conjunction == Conjunction::All ? "query.conn_and" : "query.conn_or");
  for (std::size_t i = 0; i < group.children.size(); ++i) {
    // Each child gets its own copy of the path with its index added: child 0 of the group at {1}
    // is {1, 0}.
    NodePath child_path = path;
    child_path.push_back(i);
    // The first child has no predecessor to be joined to, so it gets a plain word instead of a
    // button. A group with one child thus offers no way to switch the conjunction.
    tk::Element lead =
        i == 0 ? tk::element(sized_text(lookup_text("query.where"), 13).style(muted_text_style))
               : tk::element(query_small_button(sized_text(connector, 13).font(tk::Font::named("Inter", tk::Weight::Bold)),
                                                m::QuerySetConjunction{path, other}));
    // One width for the word and the connector buttons keeps the bodies beside them aligned.
    lead = tk::element(tk::container(std::move(lead)).width(tk::fixed(68)));
    const FilterNode& child = group.children[i];
    const bool is_leaf = std::holds_alternative<Filter>(child.value);
    // A node holds either a condition or a group. A group calls this function again with `is_root`
    // false, so nesting is drawn as deep as the tree goes.
    tk::Element body = is_leaf
                           ? condition_row_view(std::get<Filter>(child.value), child_path, entity, pick_lists)
                           : condition_builder_view(std::get<FilterGroup>(child.value), child_path, entity,
                                                    pick_lists, false);
    // A nested group can be many rows tall, so its connector stays at the top; beside a single
    // condition it is centred.
    entries.push_back(tk::element(tk::row({std::move(lead), std::move(body)})
                                      .spacing(4)
                                      .align_y(is_leaf ? tk::Alignment::Center : tk::Alignment::Start)
                                      .width(tk::fill())));
  }
  // Both buttons carry this group's own path, so every level adds to itself. They are built ahead
  // of the branch below because either side of it moves them into the list.
  tk::Element add_buttons = tk::element(
      tk::row({tk::element(query_small_button(sized_text(lookup_text("query.add_condition"), 13), m::QueryAddCondition{path})),
               tk::element(tk::button(sized_text(lookup_text("query.add_group"), 13))
                               .padding(tk::Padding(3, 8))
                               .style(pill_button_style)
                               .on_press(msg(m::QueryAddGroup{path})))})
          .spacing(4));
  // An empty query explains itself beside the buttons that start it, or
  // under them where the pane is too narrow for the sentence to read well.
  if (is_root && group.children.empty())
    entries.push_back(tk::element(
        tk::wrapping_row({std::move(add_buttons),
                          tk::element(sized_text(lookup_text("query.filters_hint"), 12).style(muted_text_style).width(tk::fill()))})
            .spacing(12)
            .line_spacing(6)
            .min_fill(280)
            .align_y(tk::Alignment::Center)
            .width(tk::fill())));
  else
    entries.push_back(std::move(add_buttons));
  tk::Element column = tk::element(tk::column(std::move(entries)).spacing(6).width(tk::fill()));
  // Nested groups are wrapped in a padded card, which makes the depth visible; the root returns
  // bare.
  if (is_root) return column;
  return tk::element(tk::container(std::move(column)).padding(8).width(tk::fill()).style(group_card_style));
}

}  // namespace corvane::ui
