/*
 * Turns the vocabulary, the vault's term index and the editor state into one widget tree, changing
 * none of them: presses and typing only produce messages. The editor view sorts the chosen tab's
 * terms into three groups of plain rows first, and only then draws each group as a card. Which
 * dot, chips and buttons a row gets follows from its group and its placement_shown, so the drawing
 * code never looks back at the vocabulary. The open rename draft is the one thing that reaches the
 * cards beside the rows, and it swaps a matching row for an input line.
 */
#include "gui/vocab/vocabulary_card.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <utility>

#include "gui/app/app.hpp"
#include "gui/app/profile.hpp"
#include "gui/app/ui_msg.hpp"
#include "gui/kit/form.hpp"
#include "gui/kit/helpers.hpp"
#include "gui/kit/icons.hpp"
#include "gui/kit/rows.hpp"
#include "gui/kit/styles.hpp"
#include "i18n/locale.hpp"
#include "i18n/relation_kinds.hpp"
#include "model/kind_labels.hpp"
#include "text.hpp"
#include "tk/widgets.hpp"

namespace corvane::ui {

namespace {

using ColourTable = std::array<std::array<float, 3>, 10>;
// Both tables are read with the same index, so slot i here and slot i in the dark table must stay
// shades of one colour; reordering only one would give a relation kind another hue when the theme
// changes.
constexpr ColourTable kRelationColoursLight{{{0.45f, 0.36f, 0.72f}, {0.16f, 0.52f, 0.53f}, {0.74f, 0.53f, 0.18f},
                                             {0.63f, 0.31f, 0.49f}, {0.36f, 0.53f, 0.30f}, {0.36f, 0.44f, 0.58f},
                                             {0.66f, 0.36f, 0.22f}, {0.30f, 0.36f, 0.66f}, {0.47f, 0.56f, 0.42f},
                                             {0.58f, 0.44f, 0.62f}}};
constexpr ColourTable kRelationColoursDark{{{0.68f, 0.60f, 0.92f}, {0.40f, 0.76f, 0.76f}, {0.90f, 0.73f, 0.40f},
                                            {0.85f, 0.55f, 0.72f}, {0.60f, 0.78f, 0.54f}, {0.62f, 0.71f, 0.86f},
                                            {0.88f, 0.60f, 0.44f}, {0.58f, 0.64f, 0.90f}, {0.68f, 0.78f, 0.62f},
                                            {0.80f, 0.66f, 0.84f}}};

// The tabs appear in this order; a list left out here has no tab to reach it by.
constexpr std::array<VocabList, 4> kVocabTabs{VocabList::Events, VocabList::Attrs, VocabList::Relations,
                                              VocabList::Categories};
// The chips' order on screen, running from above through same to below, set here and not by the
// enum's own order.
constexpr std::array<RelationPlacement, 3> kVocabPlacements{RelationPlacement::Above, RelationPlacement::Same,
                                                            RelationPlacement::Below};

// Categories leaves the switch for the final return, so the function also has a result for a value
// outside the enum. With no default label, a compiler that warns about unhandled enumerators can
// point out a newly added list.
const char* vocab_tab_key(VocabList list) {
  switch (list) {
    case VocabList::Events: return "vocab.tab_events";
    case VocabList::Attrs: return "vocab.tab_attrs";
    case VocabList::Relations: return "vocab.tab_relations";
    case VocabList::Categories: break;
  }
  return "vocab.tab_categories";
}

// Same takes the fall-through return here, as Categories does in vocab_tab_key.
const char* placement_key(RelationPlacement p) {
  switch (p) {
    case RelationPlacement::Above: return "vocab.above";
    case RelationPlacement::Below: return "vocab.below";
    case RelationPlacement::Same: break;
  }
  return "vocab.same";
}

tk::Text vocab_text(std::string content, float size) {
  return sized_text(std::move(content), size).line_height(tk::LineHeight::factor(1.3f));
}

// A pill of `primary_pill_style` when `on`, the outlined pill otherwise.
tk::Button vocab_chip(std::string label, bool on, Message message) {
  // `on` is captured by value because the style function is kept by the button and runs after this
  // call has returned. The chip keeps its message when it is on, so pressing the current choice
  // sends that choice again.
  return tk::button(vocab_text(std::move(label), 12))
      .padding(tk::Padding(3, 8))
      .style([on](const tk::Theme& t, tk::Status s) { return selectable_pill_style(t, s, on ? 1 : 0); })
      .on_press(msg(std::move(message)));
}

// `message` is called here once per placement while the chips are built, and only its results are
// kept, so the function passed in need not outlive this call.
tk::Element placement_chips(RelationPlacement current, const std::function<Message(RelationPlacement)>& message) {
  std::vector<tk::Element> chips;
  for (RelationPlacement p : kVocabPlacements)
    chips.push_back(tk::element(vocab_chip(lookup_text(placement_key(p)), p == current, message(p))));
  return tk::element(tk::row(std::move(chips)).spacing(4));
}

// A name the index has never counted gives 0, so unused terms still get a row. The lookup is by
// exact bytes, and the view is copied into a string because the map is searched by its key type.
std::uint64_t count_in(const std::map<std::string, std::size_t>& counts, std::string_view name) {
  auto at = counts.find(std::string(name));
  return at == counts.end() ? 0 : at->second;
}

// An exact, case-sensitive match; the relations tab compares its names without regard to ASCII
// case instead.
template <class Entry>
bool names_entry(const std::vector<Entry>& entries, std::string_view name) {
  return std::any_of(entries.begin(), entries.end(), [&](const Entry& e) { return e.name == name; });
}

// Stands in for the term's row while it is being renamed. A draft that trims to nothing, such as
// two spaces, leaves both Enter and the Save button without a message, so a blank name cannot be
// sent from here; Cancel is there either way.
tk::Element rename_row(const VocabRenameDraft& draft) {
  const bool can_save = !text::trim(draft.new_).empty();
  tk::TextInput input = padded_text_input(lookup_text("vocab.name_placeholder"), draft.new_)
                            .on_input([](std::string t) { return msg(Message(m::VocabRenameName{std::move(t)})); })
                            .width(tk::fill());
  if (can_save) input.on_submit(msg(Message(m::VocabRenameSave{})));
  tk::Button save = tk::button(vocab_text(lookup_text("action.save"), 12)).padding(tk::Padding(3, 8)).style(primary_pill_style);
  if (can_save) save.on_press(msg(Message(m::VocabRenameSave{})));
  return tk::element(tk::row({tk::element(std::move(input)), tk::element(std::move(save)),
                              tk::element(tk::button(vocab_text(lookup_text("action.cancel"), 12))
                                              .padding(tk::Padding(3, 8))
                                              .style(pill_button_style)
                                              .on_press(msg(Message(m::VocabRenameCancel{}))))})
                         .spacing(4)
                         .align_y(tk::Alignment::Center)
                         .width(tk::fill()));
}

// Lays out one term from left to right: dot, label, number of uses, fixed placement, then the
// group's buttons. Editable placement goes on a second line below.
tk::Element term_row(const VocabRow& row, VocabList tab, VocabGroup group) {
  std::vector<tk::Element> line;
  // Only relation rows carry a placement, so this test is also what limits the coloured dot to the
  // relations tab.
  if (row.placement_shown != PlacementShown::NoPlacement) {
    // The style function runs later with the theme, when `row` may be gone, so it holds its own
    // copy of the name.
    const std::string name = row.name;
    line.push_back(tk::element(tk::container(tk::Space(tk::fixed(8), tk::fixed(8)))
                                   .width(tk::fixed(8))
                                   .height(tk::fixed(8))
                                   .style([name](const tk::Theme& t) {
                                     tk::ContainerStyle s;
                                     s.background = relation_kind_colour(t, name);
                                     // Any radius past 4, half the side of the 8 by 8 square, is
                                     // enough to round it into a dot.
                                     s.border.radius = 999;
                                     return s;
                                   })));
  }
  line.push_back(tk::element(vocab_text(vocab_label_text(row.label), 13)));
  line.push_back(tk::element(vocab_text(fmt::format("\xC3\x97 {}", row.uses), 11).style(muted_text_style)));
  if (row.placement_shown == PlacementShown::Fixed)
    line.push_back(tk::element(vocab_text(lookup_text(placement_key(row.placement)), 11).style(muted_text_style)));
  // Built-in terms offer no action. The user's own can be renamed or removed, and a term merely in
  // use can be added to the dictionary. The buttons send row.name, not the label, since the label
  // is capitalised for display and would not match the stored entry.
  switch (group) {
    case VocabGroup::Builtin: break;
    case VocabGroup::Yours:
      line.push_back(tk::element(tk::button(vocab_text("\xE2\x9C\x8E", 12))
                                     .padding(tk::Padding(2, 6))
                                     .style(pill_button_style)
                                     .on_press(msg(Message(m::VocabRenameOpen{row.name})))));
      line.push_back(tk::element(tk::button(vocab_text("\xE2\x9C\x95", 12))
                                     .padding(tk::Padding(2, 6))
                                     .style(danger_pill_style)
                                     .on_press(msg(Message(m::VocabRemove{tab, row.name})))));
      break;
    case VocabGroup::Imported:
      line.push_back(tk::element(tk::button(vocab_text(lookup_text("vocab.adopt"), 12))
                                     .padding(tk::Padding(3, 8))
                                     .style(tinted_pill_style)
                                     .on_press(msg(Message(m::VocabQuickAdd{tab, row.name})))));
      break;
  }
  // The row fills the card, so its stripe does too.
  tk::Column column =
      tk::column({tk::element(tk::row(std::move(line)).spacing(6).align_y(tk::Alignment::Center))}).spacing(2).width(tk::fill());
  // The chips' messages carry the entry's name, as several rows can show chips at once and the
  // placement alone would not tell which entry to change.
  if (row.placement_shown == PlacementShown::Editable) {
    const std::string name = row.name;
    column.push(placement_chips(row.placement, [name](RelationPlacement p) { return Message(m::VocabSetPlacement{name, p}); }));
  }
  return tk::element(std::move(column));
}

// Shows a single button while the form is closed and the form itself once open. The same toggle
// message opens it and serves as Cancel.
tk::Element add_part(const VocabularyEditorState& editor) {
  if (!editor.vocab_add_open)
    return tk::element(tk::button(sized_text(lookup_text("vocab.add"), 14).line_height(tk::LineHeight::factor(1.3f)))
                           .padding(tk::Padding(6, 12))
                           .style(primary_pill_style)
                           .on_press(msg(Message(m::VocabAddToggle{}))));
  tk::Column body = tk::column({}).spacing(8).width(tk::fill());
  body.push(labelled_field(lookup_text("label.kind"), false, std::nullopt,
                           tk::element(padded_text_input(lookup_text("vocab.name_placeholder"), editor.vocab_add_name)
                                           .on_input([](std::string t) { return msg(Message(m::VocabAddName{std::move(t)})); })
                                           .on_submit(msg(Message(m::VocabAddSave{}))))));
  // Only relation entries store a placement, so the other tabs' form has just the name field.
  if (editor.vocab_tab == VocabList::Relations)
    body.push(labelled_field(lookup_text("vocab.placement"), false, std::nullopt,
                             placement_chips(editor.vocab_add_placement,
                                             [](RelationPlacement p) { return Message(m::VocabAddPlacement{p}); })));
  tk::Button save = tk::button(vocab_text(lookup_text("action.save"), 13)).padding(tk::Padding(6, 12)).style(primary_pill_style);
  // The Save button gets its message only once the name has something besides blanks.
  if (!text::trim(editor.vocab_add_name).empty()) save.on_press(msg(Message(m::VocabAddSave{})));
  body.push(tk::row({tk::element(tk::button(vocab_text(lookup_text("action.cancel"), 13))
                                     .padding(tk::Padding(6, 12))
                                     .style(pill_button_style)
                                     .on_press(msg(Message(m::VocabAddToggle{})))),
                     tk::element(std::move(save))})
                .spacing(4));
  return icon_titled_card_single("tag", lookup_text("vocab.add"), tk::element(std::move(body)));
}

}  // namespace

// The span points into a function-local static, which is initialised once even if threads race for
// it and lives to the end of the program, so callers may keep it.
std::span<const EventKind> vocab_builtin_event_kinds() {
  static const std::array<EventKind, 27> kinds = [] {
    // The size must equal the labelled kinds plus the six below, which leaves 21 for the former.
    // Adding a kind to either list means raising it, here and in the static's type: too small and
    // the second copy writes past the end, too large and the card lists value-initialised kinds.
    std::array<EventKind, 27> out{};
    std::copy(kLabelledEventKinds.begin(), kLabelledEventKinds.end(), out.begin());
    const std::array<EventKind, 6> couple{EventKind::Engagement,       EventKind::MarriageBann,
                                          EventKind::MarriageContract, EventKind::MarriageLicense,
                                          EventKind::MarriageSettlement, EventKind::Separation};
    // Starts right where the labelled kinds end, so the couple's events come last in the group.
    std::copy(couple.begin(), couple.end(), out.begin() + kLabelledEventKinds.size());
    return out;
  }();
  return kinds;
}

tk::Color relation_kind_colour(const tk::Theme& theme, std::string_view name) {
  const ColourTable& table = theme.is_dark() ? kRelationColoursDark : kRelationColoursLight;
  // The remainder keeps the index inside the ten slots, and kinds ten apart share a colour: index
  // 13 takes slot 3, which is {0.63, 0.31, 0.49} in the light theme.
  const auto& c = table[relation_kind_index(name) % 10];
  return tk::Color{c[0], c[1], c[2], 1.0f};
}

std::string vocab_label_text(std::string_view label) {
  // There is no first character to read in an empty label.
  if (label.empty()) return {};
  std::size_t at = 0;
  // next_char moves `at` past the character it reads, however many bytes that takes, so the rest
  // is cut at a character boundary: "été" becomes "Été".
  const char32_t first = text::next_char(label, at);
  return text::char_to_upper(first) + std::string(label.substr(at));
}

tk::Element vocabulary_group_card(const VocabRenameDraft* rename, VocabList tab, std::string_view icon,
                                  std::string_view title_key, std::vector<VocabRow> rows, VocabGroup group) {
  const std::size_t count = rows.size();
  tk::Element content;
  if (rows.empty()) {
    content = tk::element(vocab_text(lookup_text("vocab.none"), 11).style(muted_text_style));
  } else {
    tk::Column column = tk::column({}).spacing(2).width(tk::fill());
    for (std::size_t i = 0; i < rows.size(); ++i) {
      // The draft must match on group, list and old name together. The same word may stand in
      // another tab or group, and only the user's own entry may turn into an input line. The old
      // name is compared because the new one changes as the user types.
      const bool renaming = group == VocabGroup::Yours && rename && rename->list == tab && rename->old == rows[i].name;
      // Rows at odd indexes, the second, fourth and so on, get the stripe; a row being renamed
      // keeps the stripe of its position.
      column.push(striped_row_container(renaming ? rename_row(*rename) : term_row(rows[i], tab, group), i % 2 == 1));
    }
    content = tk::element(std::move(column));
  }
  std::vector<tk::Element> children;
  children.push_back(std::move(content));
  return icon_titled_card(icon, lookup_text(title_key), count, std::move(children));
}

// Built-in and own terms are listed whether used or not, except for hidden relation kinds; the
// imported group starts from what the vault uses and drops what the other two cover. Without an
// open workspace all three groups are empty.
VocabGroups vocabulary_rows(const App& app, VocabList tab) {
  VocabGroups g;
  const VaultWorkspace* ws = app.workspace();
  if (!ws) return g;
  const VaultTermIndex& usage = ws->term_index;
  const Vocabulary& v = ws->vocabulary;
  // For the tabs without placements: NoPlacement keeps term_row from drawing a dot, a placement
  // text or chips, so the Same stored beside it is never shown.
  auto plain = [](std::string label, std::string name, std::uint64_t uses) {
    return VocabRow{std::move(label), std::move(name), uses, RelationPlacement::Same, PlacementShown::NoPlacement};
  };
  switch (tab) {
    case VocabList::Events:
      // Built-in kinds are counted by enum value and labelled in the current language. Their name
      // stays empty, which does no harm because built-in rows have no buttons that would send it.
      for (EventKind kind : vocab_builtin_event_kinds()) {
        auto at = usage.event_kind_counts.find(kind);
        g.builtin.push_back(plain(lookup_text(event_kind_label_key(kind)), "", at == usage.event_kind_counts.end() ? 0 : at->second));
      }
      // The user's terms are shown as written, with no translation lookup, and the name doubles as
      // the key for the count.
      for (const NameEntry& e : v.event_kind) g.yours.push_back(plain(e.name, e.name, count_in(usage.custom_event_counts, e.name)));
      for (const std::string& name : usage.custom_event_types)
        if (!names_entry(v.event_kind, name)) g.imported.push_back(plain(name, name, count_in(usage.custom_event_counts, name)));
      break;
    case VocabList::Attrs:
      // Same scheme as for events, with the attribute kinds' own counts and labels.
      for (AttributeKind kind : labelled_attribute_kinds()) {
        auto at = usage.attribute_kind_counts.find(kind);
        g.builtin.push_back(
            plain(lookup_text(attribute_kind_label_key(kind)), "", at == usage.attribute_kind_counts.end() ? 0 : at->second));
      }
      for (const NameEntry& e : v.attribute_kind)
        g.yours.push_back(plain(e.name, e.name, count_in(usage.custom_attribute_counts, e.name)));
      for (const std::string& name : usage.custom_attribute_types)
        if (!names_entry(v.attribute_kind, name))
          g.imported.push_back(plain(name, name, count_in(usage.custom_attribute_counts, name)));
      break;
    case VocabList::Relations: {
      // Without a profile there are no built-in relation kinds, so those in use land in the
      // imported group unless the user's vocabulary has them.
      const std::vector<RelationKindEntry> builtin =
          app.profile ? app.profile->relation_kinds() : std::vector<RelationKindEntry>{};
      for (const RelationKindEntry& kind : builtin) {
        const std::uint64_t uses = count_in(usage.relation_kind_counts, kind.name);
        // A hidden kind shows up only while something uses it: with 0 uses it is skipped, with 2
        // it is listed. It stays in `builtin` either way, so the check for imported names below
        // still recognises it.
        if (kind.hidden && uses == 0) continue;
        g.builtin.push_back(VocabRow{relation_kind_label(kind.name), kind.name, uses, kind.placement, PlacementShown::Fixed});
      }
      for (const RelationEntry& e : v.relation_kind)
        g.yours.push_back(VocabRow{e.name, e.name, count_in(usage.relation_kind_counts, e.name), e.placement,
                                   PlacementShown::Editable});
      for (const std::string& name : usage.relation_kinds) {
        // Letter case is ignored for ASCII letters only: "Godparent" in use is covered by an entry
        // "godparent" and is not offered for adding again.
        auto same = [&](std::string_view other) { return text::ascii_equal_ignoring_case(name, other); };
        if (std::any_of(builtin.begin(), builtin.end(), [&](const RelationKindEntry& k) { return same(k.name); })) continue;
        if (std::any_of(v.relation_kind.begin(), v.relation_kind.end(), [&](const RelationEntry& e) { return same(e.name); }))
          continue;
        // The vocabulary holds no placement for such a name, so it is shown as Same in plain text,
        // without chips, until it is added.
        g.imported.push_back(VocabRow{name, name, count_in(usage.relation_kind_counts, name), RelationPlacement::Same,
                                      PlacementShown::Fixed});
      }
      break;
    }
    case VocabList::Categories: {
      // Here the label itself is the name and the count's key, unlike the built-in events and
      // attributes, whose names are empty.
      for (const std::string& label : ws->source_category_labels)
        g.builtin.push_back(plain(label, label, count_in(usage.source_category_counts, label)));
      for (const NameEntry& e : v.source_category)
        g.yours.push_back(plain(e.name, e.name, count_in(usage.source_category_counts, e.name)));
      // The map's keys are in byte order already.
      for (const auto& [name, count] : usage.source_category_counts) {
        // The counts cover every category in use, built-in and own ones too, so both must be
        // filtered out or they would be listed twice.
        if (std::find(ws->source_category_labels.begin(), ws->source_category_labels.end(), name) !=
            ws->source_category_labels.end())
          continue;
        if (names_entry(v.source_category, name)) continue;
        g.imported.push_back(plain(name, name, count));
      }
      break;
    }
  }
  return g;
}

tk::Element vocabulary_editor_view(const App& app) {
  const VocabularyEditorState& editor = app.vocabulary_editor;
  std::vector<tk::Element> tabs;
  for (VocabList list : kVocabTabs)
    tabs.push_back(tk::element(vocab_chip(lookup_text(vocab_tab_key(list)), list == editor.vocab_tab, Message(m::VocabTab{list}))));
  // Only the chosen tab's rows are gathered, and each group is then moved into its card, so
  // `groups` is spent after the return below.
  VocabGroups groups = vocabulary_rows(app, editor.vocab_tab);
  // Null when no rename is open. The pointer borrows from the app's state and goes to all three
  // cards, but only the user's own group acts on it.
  const VocabRenameDraft* rename = editor.vocab_rename ? &*editor.vocab_rename : nullptr;
  return tk::element(
      tk::column({tk::element(tk::wrapping_row(std::move(tabs)).spacing(4).line_spacing(4).width(tk::fill())), add_part(editor),
                  vocabulary_group_card(rename, editor.vocab_tab, "braces", "vocab.builtin", std::move(groups.builtin),
                                        VocabGroup::Builtin),
                  vocabulary_group_card(rename, editor.vocab_tab, "tag", "vocab.yours", std::move(groups.yours), VocabGroup::Yours),
                  vocabulary_group_card(rename, editor.vocab_tab, "sources", "vocab.imported", std::move(groups.imported),
                                        VocabGroup::Imported)})
          .spacing(8)
          .width(tk::fill()));
}

}  // namespace corvane::ui
