/*
 * Draws a place comparison in two steps. places_merge_overlay_view first works out the values of
 * all records as parallel lists, then record_card picks its own column out of each list by index,
 * so the lists must share one order and length. What the cards and buttons offer follows from the
 * kept id, the absorbed set and the chosen hits of the comparison. Each user action leaves as a
 * message, and the ones on a card name the record or person they concern.
 */
#include "gui/places/place_merge_view.hpp"

#include <fmt/format.h>

#include <string>
#include <vector>

#include "gui/app/message.hpp"
#include "gui/app/ui_msg.hpp"
#include "gui/kit/helpers.hpp"
#include "gui/kit/panel.hpp"
#include "gui/kit/styles.hpp"
#include "i18n/locale.hpp"
#include "i18n/text_args.hpp"
#include "places/merge.hpp"
#include "text.hpp"
#include "tk/widgets.hpp"

namespace corvane::ui {

namespace {

// Hits past the fifth are left out with no hint, whereas people past the eighth are summed up in a
// closing line.
constexpr std::size_t kMergeHitsShown = 5;
constexpr std::size_t kMergePeopleShown = 8;

// Keeps a row readable when a record has nothing to show in it.
std::string dash_if_empty(std::string text) { return text.empty() ? std::string("—") : text; }

tk::Element merge_link_button(std::string label, float size, Message message) {
  return tk::element(tk::button(sized_text(std::move(label), size))
                         .padding(tk::Padding(3, 8))
                         .style(link_button_style)
                         .on_press(msg(std::move(message))));
}

// A button style callback receives only theme and status, so record_card binds `kept` in a lambda
// and passes it on here.
tk::ButtonStyle merge_keep_chip_style(const tk::Theme& theme, tk::Status status, bool kept) {
  return selectable_pill_style(theme, status, kept ? 1 : 0);
}

tk::ButtonStyle merge_decide_style(const tk::Theme& theme, tk::Status status) {
  return danger_pill_style(theme, status);
}

std::optional<tk::Color> merge_accent_text(const tk::Theme& theme) { return theme.palette().primary; }
std::optional<tk::Color> merge_warning_text(const tk::Theme& theme) { return theme.palette().warning; }

// The surname is lower-cased before the lookup, so shared_surnames has to hold lower-case names:
// Hansen is searched as hansen. An unknown person, or one without a surname, counts as not shared.
bool is_shared_surname_person(const FamilyTree& tree, const PlaceComparison& c, const std::string& id) {
  auto found = tree.persons.find(id);
  if (found == tree.persons.end()) return false;
  std::optional<std::string> surname = found->second.name.surname_or_maiden();
  return surname && !surname->empty() && c.shared_surnames.contains(text::to_lower(*surname));
}

// The fixed label width makes the values start at the same place in every row and card, which is
// what lets the records be compared by eye.
tk::Element merge_row(std::string label, std::string cell) {
  tk::Row row = tk::row({tk::element(sized_text(std::move(label), 11).style(muted_text_style).width(tk::fixed(110))),
                         tk::element(sized_text(std::move(cell), 12).width(tk::fill()))});
  row.spacing(4).align_y(tk::Alignment::Start);
  return tk::element(std::move(row));
}

// `index` is the record's position in the overlay's list and selects its cell in `rows`, `aliases`
// and `facts`. `rows` needs at least four entries, in the order name, hierarchy, coordinates,
// former names.
tk::Element record_card(const PlaceComparison& c, const PlaceNote& shown, std::size_t index,
                        const std::vector<MergeOverlayRow>& rows, const std::vector<std::string>& aliases,
                        const std::vector<std::string>& facts, const FamilyTree& tree) {
  const std::string& id = shown.id;
  const bool kept = id == c.kept;
  tk::Column card;
  card.spacing(2);
  tk::Row header;
  header.spacing(6).align_y(tk::Alignment::Center);
  header.push(tk::element(
      tk::button(sized_text(std::string(kept ? "●" : "○") + " " + lookup_text("places_merge.keeps"), 12))
          .padding(tk::Padding(3, 8))
          .style([kept](const tk::Theme& t, tk::Status s) { return merge_keep_chip_style(t, s, kept); })
          .on_press(msg(m::CompareKeep{id}))));
  header.push(tk::element(sized_text(id, 13)));
  // The kept record cannot be absorbed into itself, so it gets no tick box. The toggle callback
  // captures the id by copy, because it runs after the overlay's local record list is gone.
  if (!kept)
    header.push(tk::element(tk::checkbox(lookup_text("places_merge.absorb"), c.absorbed.contains(id))
                                .size(16)
                                .spacing(8)
                                .text_size(12)
                                .on_toggle([id](bool on) { return msg(m::CompareAbsorb{id, on}); })));
  // Tells the user that a search hit was picked for this record and is already worked into the
  // rows below.
  if (c.chosen.contains(id))
    header.push(tk::element(sized_text(lookup_text("places_merge.changed"), 11).style(merge_warning_text)));
  card.push(tk::element(std::move(header)));

  // Rows are taken by position, not by label. Aliases and fact counts come from their own lists
  // and are slotted in between, so rows[3] is drawn after the aliases.
  card.push(merge_row(rows[0].label, rows[0].cells[index]));
  card.push(merge_row(rows[1].label, rows[1].cells[index]));
  card.push(merge_row(rows[2].label, rows[2].cells[index]));
  card.push(merge_row(lookup_text("places_merge.row_aliases"), aliases[index]));
  card.push(merge_row(rows[3].label, rows[3].cells[index]));
  card.push(merge_row(lookup_text("places_merge.row_facts"), facts[index]));

  // Only the card whose search is running swaps its button for the waiting text; the others can
  // still be pressed.
  if (c.fetching == id) {
    card.push(tk::element(sized_text(lookup_text("places_merge.fetching"), 12)));
  } else {
    // The globe glyph of this label is in none of the window's fonts.
    card.push(merge_link_button(lookup_text("places_merge.fetch"), 12, m::CompareFetch{id}));
  }
  // A missing entry and an empty one differ: without an entry nothing is drawn, while an empty
  // entry shows the no-hits text.
  if (auto hits = c.candidates.find(id); hits != c.candidates.end()) {
    if (hits->second.empty()) card.push(tk::element(sized_text(lookup_text("places_merge.no_hits"), 11)));
    for (std::size_t i = 0; i < hits->second.size() && i < kMergeHitsShown; ++i) {
      const PlaceCandidate& hit = hits->second[i];
      // Coordinates are rounded to three decimals for display only: 59.91387 reads 59.914. The use
      // button sends the hit's position in the candidate list, not the hit, so that list must keep
      // its order until the message is handled.
      tk::Row line = tk::row({tk::element(sized_text(fmt::format("{} · {:.3f}, {:.3f}", hit.label, hit.lat, hit.lon), 11)),
                              merge_link_button(lookup_text("places_merge.use"), 11, m::CompareUse{id, i})});
      line.spacing(4).align_y(tk::Alignment::Center);
      card.push(tk::element(std::move(line)));
    }
  }
  // One line per reference, in stored order. A person whose surname is shared gets an arrow after
  // the name and an accented tag.
  if (auto refs = c.references.find(id); refs != c.references.end()) {
    for (std::size_t i = 0; i < refs->second.size() && i < kMergePeopleShown; ++i) {
      const std::string& owner = refs->second[i].person_id;
      const bool shared = is_shared_surname_person(tree, c, owner);
      tk::Row line;
      line.align_y(tk::Alignment::Center);
      line.push(merge_link_button(person_label_with_birth(tree, owner) + (shared ? "  ← " : ""), 11,
                                  m::GoToDetail{owner}));
      if (shared) line.push(tk::element(sized_text(lookup_text("places_merge.shared"), 11).style(merge_accent_text)));
      card.push(tk::element(std::move(line)));
    }
    // With 11 references, 8 are drawn and the line says 3 more. The subtraction is unsigned and
    // would wrap for shorter lists, so it has to stay behind this test.
    if (refs->second.size() > kMergePeopleShown)
      card.push(tk::element(sized_text(lookup_text_with_args("places_dups.more_people",
                                                             {{"n", fmt::format("{}", refs->second.size() - kMergePeopleShown)}}),
                                       11)
                                .style(muted_text_style)));
  }
  return tk::element(tk::container(std::move(card)).padding(8).width(tk::fill()).style(card_style));
}

}  // namespace

tk::Element places_merge_overlay_view(const PlaceComparison& c, const FamilyTree& tree) {
  // Chosen hits are applied before any row is built, so the cells show each record as it looks
  // with its picked hit. The comparison's own records are left as they are.
  const std::vector<PlaceNote> shown = records_with_chosen_hits(c.records, c.chosen);
  // record_card reads these by position, so a new or moved row means changing its indexes too.
  const std::vector<MergeOverlayRow> rows{merge_overlay_row(shown, "places_merge.row_name", merge_cell_name),
                                          merge_overlay_row(shown, "places_merge.row_hierarchy", merge_cell_hierarchy),
                                          merge_overlay_row(shown, "places_merge.row_coords", merge_cell_coordinates),
                                          merge_overlay_row(shown, "places_merge.row_hist", merge_cell_former_names)};
  std::vector<std::string> aliases, facts;
  for (const PlaceNote& record : shown) {
    // The separator goes in only before a second or later alias, and a record without aliases gets
    // the dash.
    std::string joined;
    for (const std::string& alias : record.aliases) {
      if (!joined.empty()) joined += ", ";
      joined += alias;
    }
    aliases.push_back(dash_if_empty(std::move(joined)));
    // A record without a fact count shows 0.
    auto count = c.facts.find(record.id);
    facts.push_back(fmt::format("{}", count == c.facts.end() ? 0 : count->second));
  }

  tk::Column cards;
  cards.spacing(6);
  for (std::size_t i = 0; i < shown.size(); ++i) cards.push(record_card(c, shown[i], i, rows, aliases, facts, tree));

  // Adds up the facts of the absorbed records only, since the kept record's facts already belong
  // to it. Absorbing records with 4 and 7 facts gives 11; an id without a count adds nothing.
  std::uint64_t refs = 0;
  for (const std::string& id : c.absorbed)
    if (auto count = c.facts.find(id); count != c.facts.end()) refs += count->second;
  const std::string summary = lookup_text_with_args(
      "places_merge.summary", {{"refs", lookup_plural_text("places_merge.refs", refs)},
                               {"drop", lookup_plural_text("places_merge.drop", c.absorbed.size())}});

  // Cancel is offered in every state. The other two buttons appear only when they have something
  // to act on.
  tk::Row buttons;
  buttons.spacing(8).align_y(tk::Alignment::Center);
  buttons.push(tk::element(tk::button(sized_text(lookup_text("action.cancel"), 13))
                               .padding(tk::Padding(6, 12))
                               .style(link_button_style)
                               .on_press(msg(m::CloseModal{}))));
  // Needs at least one chosen hit, whether or not a record is ticked for absorbing.
  if (!c.chosen.empty())
    buttons.push(tk::element(tk::button(sized_text(lookup_text("places_merge.keep_separate"), 13))
                                 .padding(tk::Padding(6, 12))
                                 .style(link_button_style)
                                 .on_press(msg(m::CompareKeepSeparate{}))));
  // Without an absorbed record there is nothing to merge, so the button is absent. Its label names
  // the record that stays.
  if (!c.absorbed.empty())
    buttons.push(tk::element(tk::button(sized_text(lookup_text_with_args("places_merge.merge_btn", {{"id", c.kept}}), 13))
                                 .padding(tk::Padding(6, 12))
                                 .style(merge_decide_style)
                                 .on_press(msg(m::CompareMerge{}))));

  // Only the cards scroll, inside a fixed height, so the title, summary and buttons stay in view
  // however many records are compared.
  return tk::element(
      tk::column({tk::element(sized_text(lookup_text_with_args(
                                             "places_merge.title",
                                             {{"name", c.name},
                                              {"records", lookup_plural_text("places_dups.records", c.records.size())}}),
                                         24)),
                  tk::element(sized_text(lookup_text("places_merge.intro"), 12).style(muted_text_style)),
                  tk::element(tk::scrollable(tk::element(std::move(cards))).height(tk::fixed(380)).width(tk::fill())),
                  tk::element(sized_text(summary, 12)), tk::element(std::move(buttons))})
          .spacing(12));
}

}  // namespace corvane::ui
