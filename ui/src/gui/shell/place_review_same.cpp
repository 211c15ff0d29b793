/*
 * Builds the place review page from the review state, which it reads but doesn't change; buttons
 * carry messages that do the work elsewhere. same_place_review_view fills a PlaceReviewPage with
 * the tabs, counts, progress, footer and the body of the current step, and overlay_body_view then
 * lays that page out in the common frame. Each step has a function returning its body, some with
 * an extra bar to stand below it. While the state says it is building, most actions are shown
 * without a message. The public helpers for names, sorting and rows come after the private ones
 * that also use them.
 */
#include "gui/shell/place_review_same.hpp"

#include <algorithm>
#include <memory>

#include <fmt/format.h>

#include "gui/app/ui_msg.hpp"
#include "gui/kit/helpers.hpp"
#include "gui/kit/form.hpp"
#include "gui/kit/panel.hpp"
#include "gui/kit/styles.hpp"
#include "gui/shell/frame/overlay.hpp"
#include "i18n/folding.hpp"
#include "i18n/locale.hpp"
#include "i18n/text_args.hpp"
#include "places/gazetteer.hpp"
#include "places/pack.hpp"
#include "text.hpp"
#include "tk/widgets.hpp"

namespace corvane::ui {

namespace {

namespace pr = place_review;

// The card lists this many people by name and sums up the others in one line.
constexpr std::size_t kReviewPeopleShown = 4;
constexpr std::size_t kSameAsResults = 6;

// Changes the bytes a to z and nothing else, whatever the locale, so the bytes of a multibyte
// UTF-8 letter pass through unharmed. It is meant for codes such as "de", which becomes "DE", not
// for names.
std::string ascii_upper_copy(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

tk::Element review_text(std::string text, float size) { return tk::element(sized_text(std::move(text), size)); }
tk::Element review_muted(std::string text, float size) {
  return tk::element(sized_text(std::move(text), size).style(muted_text_style));
}
tk::Element review_faint(std::string text, float size) {
  return tk::element(sized_text(std::move(text), size).style(faint_text_style));
}

// Without a message the button gets no on_press: it keeps its place in the layout, but a click
// sends nothing.
tk::Element review_button(std::string label, float size, tk::Padding padding, tk::ButtonStyleFn style,
                          std::optional<Message> message) {
  tk::Button button = tk::button(sized_text(std::move(label), size)).padding(padding).style(std::move(style));
  if (message) button.on_press(msg(std::move(*message)));
  return tk::element(std::move(button));
}

template <class Action>
std::optional<Message> unless_building(bool building, Action action) {
  // Pairs with review_button: nullopt while building leaves the button there without an action, so
  // rows don't shift when the building ends.
  if (building) return std::nullopt;
  return place_review_message(std::move(action));
}

std::string three_decimals(double v) { return fmt::format("{:.3f}", v); }

// --- The card.

std::string why_text(const CardReason& why) {
  if (const auto* missing = std::get_if<MissingReason>(&why))
    return lookup_text(*missing == MissingReason::Contradicted ? "places_review.why_contradicted"
                                                               : "places_review.why_unknown");
  // Reached when the reason isn't a MissingReason; std::get would throw if the variant held
  // neither kind. The cases have no default, so a compiler that checks enum switches can point out
  // a new reason, and the return after the switch catches any value not named.
  switch (std::get<UnsureReason>(why)) {
    case UnsureReason::CountryName:
      return lookup_text("places_review.why_country");
    case UnsureReason::NoGeography:
      return lookup_text("places_review.why_no_geography");
    case UnsureReason::Several:
      return lookup_text("places_review.why_several");
    case UnsureReason::NamesABuilding:
      return lookup_text("places_review.why_building");
    case UnsureReason::PointsElsewhere:
      return lookup_text("places_review.why_elsewhere");
  }
  return lookup_text("places_review.why_unknown");
}

std::pair<std::string, std::string> offer_lines(const ReviewOffer& offer) {
  return std::visit(
      [](const auto& o) -> std::pair<std::string, std::string> {
        using O = std::decay_t<decltype(o)>;
        // Chosen at compile time by the type held, since the alternatives have different members.
        // The last branch takes every type not named before it, so a new kind of offer must either
        // have a `place` or get a branch of its own.
        if constexpr (std::is_same_v<O, review_offer::Within>) {
          return {o.place.name,
                  lookup_text_with_args("places_review.offer_within", {{"where", candidate_where_label(o.place)}})};
        } else if constexpr (std::is_same_v<O, review_offer::Stored>) {
          // Three decimals each, so 52.52 and 13.4049 read "52.520, 13.405".
          return {lookup_text("places_review.offer_stored"), three_decimals(o.lat) + ", " + three_decimals(o.lon)};
        } else if constexpr (std::is_same_v<O, review_offer::Online>) {
          return {o.hit.label, lookup_text("places_review.offer_online")};
        } else {
          std::string where = candidate_where_label(o.place);
          // A population of 0 is treated as unknown: the line gives the region and country alone
          // and doesn't claim that nobody lives there.
          if (o.place.population == 0) return {o.place.name, std::move(where)};
          return {o.place.name,
                  lookup_text_with_args("places_review.offer_people",
                                        {{"where", where}, {"people", fmt::format("{}", o.place.population)}})};
        }
      },
      offer);
}

tk::ButtonStyle review_picked_style(const tk::Theme& theme, tk::Status status, bool picked) {
  if (picked) return rail_entry_selected_style(theme, status);
  return soft_tinted_style(theme, status);
}

tk::Element offer_row(const ReviewOffer& offer, std::size_t index, bool picked, bool building) {
  auto [main, detail] = offer_lines(offer);
  // The row shows index + 1 while its message carries the index itself: the first offer reads 1
  // and sends 0.
  tk::Row row = tk::row({review_faint(fmt::format("{}", index + 1), 11),
                         tk::element(tk::column({review_text(std::move(main), 13), review_muted(std::move(detail), 11)})
                                         .spacing(2))});
  row.spacing(8).align_y(tk::Alignment::Center);
  tk::Button button = tk::button(std::move(row)).padding(tk::Padding(3, 8)).width(tk::fill());
  // The flag is captured by value because the toolkit calls the style after this function has
  // returned.
  button.style([picked](const tk::Theme& t, tk::Status s) { return review_picked_style(t, s, picked); });
  if (!building) button.on_press(msg(place_review_message(pr::Pick{index})));
  return tk::element(std::move(button));
}

// The marks of `text` dropped, letters kept as they are.
std::string review_unmarked(std::string_view text) {
  std::string out;
  strip_combining_marks(text, out);
  return out;
}

// The first matches in name order: every word of the filter (marks
// dropped) inside the name (marks dropped), case kept.
std::vector<const PlaceNote*> same_as_results(const PlaceReviewState& state, const Card& card,
                                              const std::string& filter) {
  // The filter and the index entries must both have their marks dropped, or an accented word would
  // find nothing. With that, "Zürich" and "Zurich" find the same names.
  const std::string unmarked = review_unmarked(filter);
  std::vector<std::string> words;
  for (std::string_view word : text::split_white_space(unmarked))
    if (!word.empty()) words.emplace_back(word);
  std::vector<const PlaceNote*> found;
  // Needed before the loop: all_of is true for an empty list of words, so a blank filter would
  // match the first places of the index.
  if (words.empty()) return found;
  std::shared_ptr<const std::vector<SameAsEntry>> index = state.same_as_index;
  // Without a ready index one is built for this call alone, over all the notes. The shared pointer
  // keeps either one alive through the loop.
  if (!index) index = std::make_shared<const std::vector<SameAsEntry>>(build_same_as_index(state.place_notes));
  for (const SameAsEntry& entry : *index) {
    // The card's own place would be merged with itself, and a place taken off the map is no use as
    // the answer to where this one lies.
    if (entry.id == card.place.id || entry.off_map) continue;
    if (!std::all_of(words.begin(), words.end(),
                     [&](const std::string& w) { return entry.unmarked.find(w) != std::string::npos; }))
      continue;
    // The index can be older than the notes, so an id that has gone is passed over. The pointers
    // returned lead into state.place_notes and hold while that entry stays in the map.
    auto note = state.place_notes.find(entry.id);
    if (note == state.place_notes.end()) continue;
    found.push_back(&note->second);
    // Stops the walk early; as the index is walked in its own order, these are the first matches
    // and not the best ones.
    if (found.size() == kSameAsResults) break;
  }
  return found;
}

tk::Element same_as_panel(const PlaceReviewState& state, const Card& card, bool building) {
  // The filter must be set: the caller shows the panel under that condition, and an empty optional
  // can't be read here. An empty text in it is fine and lists no places.
  const std::string& filter = *state.same_as_filter;
  tk::Column column;
  column.spacing(2);
  column.push(tk::element(padded_text_input(lookup_text("places_review.same_as_search"), filter)
                              .id("review_same_as_input")
                              .size(13)
                              .on_input([](std::string t) { return msg(place_review_message(pr::SameAsFilter{std::move(t)})); })));
  for (const PlaceNote* note : same_as_results(state, card, filter)) {
    tk::Row row = tk::row({review_text(note->name, 13), review_muted(place_note_hierarchy_line(*note), 11),
                           tk::element(tk::horizontal_space()), review_faint(note->id, 11)});
    row.spacing(8).align_y(tk::Alignment::Center);
    tk::Button button = tk::button(std::move(row)).padding(tk::Padding(3, 8)).width(tk::fill()).style(soft_tinted_style);
    // While building, typing in the filter still works; picking a place is what has to wait.
    if (!building) button.on_press(msg(place_review_message(pr::SameAs{note->id})));
    column.push(tk::element(std::move(button)));
  }
  return tk::element(tk::container(std::move(column)).padding(8).width(tk::fill()).style(card_style));
}

// Counts cards, not skipped ids, so an id left in the skipped list with no card doesn't lower the
// number. With 5 cards and 2 skipped ids, one of them without a card, 4 are waiting.
std::size_t waiting_count(const PlaceReviewState& state) {
  return static_cast<std::size_t>(std::count_if(state.review.cards.begin(), state.review.cards.end(), [&](const Card& c) {
    return std::find(state.skipped.begin(), state.skipped.end(), c.place.id) == state.skipped.end();
  }));
}

// --- The steps.

tk::Element status_body(std::string text) { return review_muted(std::move(text), 14); }

tk::Element group_card(tk::Column column) {
  column.spacing(2);
  return tk::element(tk::container(std::move(column)).padding(8).width(tk::fill()).style(card_style));
}

tk::Element placed_dot(bool placed) {
  // The Space gives the container something to size; the colour and the round shape come from
  // placed_dot_style.
  return tk::element(tk::container(tk::element(tk::Space(tk::fixed(8), tk::fixed(8))))
                         .width(tk::fixed(8))
                         .height(tk::fixed(8))
                         .style([placed](const tk::Theme& t) { return placed_dot_style(t, placed); }));
}

// Returns the list of groups and, when there are chains to merge, the bar for merging them all,
// which the page keeps apart from the list.
std::pair<tk::Element, std::optional<tk::Element>> same_step(const PlaceReviewState& state) {
  const bool building = state.building;
  // An empty list can mean two things: the review is still being built, or there is nothing alike
  // to show. The text tells them apart.
  if (state.review.same.empty())
    return {status_body(lookup_text(building ? "places_review.building" : "places_review.same_empty")), std::nullopt};
  tk::Column body;
  body.spacing(8).push(review_muted(lookup_text("places_review.same_hint"), 12));
  // These add up over chain groups alone, because merging all leaves the other groups untouched;
  // they fill in the question asked before the merge.
  std::size_t chains = 0;
  std::uint64_t records = 0, refs = 0;
  for (const SameGroup& group : state.review.same) {
    // Both buttons name the group by its first record's id, so the receiver finds it by id and not
    // by its position in a list that may have been rebuilt.
    const std::string first = group.records.empty() ? std::string() : group.records.front().place.id;
    tk::Row header;
    header.spacing(8).align_y(tk::Alignment::Center);
    header.push(tk::element(sized_text(group.name, 13).width(tk::fill())));
    if (group.chain) {
      ++chains;
      // Starts at 1 because the first record is the one kept. A chain of three with 5, 2 and 1
      // uses adds 2 records to go and 2 + 1 = 3 references to move.
      for (std::size_t i = 1; i < group.records.size(); ++i) {
        ++records;
        refs += group.records[i].place.uses;
      }
      header.push(review_button(lookup_text("places_review.merge"), 12, tk::Padding(3, 8), pill_button_style,
                                unless_building(building, pr::MergeGroup{first})));
    }
    header.push(review_button(lookup_text("places_review.compare"), 12, tk::Padding(3, 8), pill_button_style,
                              unless_building(building, pr::Compare{first})));
    tk::Column card;
    card.push(tk::element(std::move(header)));
    // Such a group has no merge button, so the card says why; comparing its records is still
    // offered.
    if (!group.chain) card.push(review_muted(lookup_text("places_review.not_chain"), 11));
    for (std::size_t i = 0; i < group.records.size(); ++i) {
      const SameRecord& record = group.records[i];
      tk::Row line = tk::row(
          {placed_dot(record.placed),
           review_text(record.place.qualifier.empty() ? lookup_text("places_review.no_hierarchy") : record.place.qualifier,
                       12),
           review_muted(lookup_plural_text("places_review.uses", record.place.uses), 11)});
      line.spacing(6).align_y(tk::Alignment::Center);
      // Marks the record that the others are merged into, the same one the counts above leave out.
      if (group.chain && i == 0) line.push(review_faint(lookup_text("places_review.kept"), 11));
      card.push(tk::element(std::move(line)));
    }
    body.push(group_card(std::move(card)));
  }
  std::optional<tk::Element> extra;
  if (chains > 0) {
    // Merging every chain takes two clicks: the first button asks, and the answer replaces it with
    // a question that states the extent.
    if (!state.merge_all_asking) {
      extra = review_button(lookup_text_with_args("places_review.merge_all", {{"n", fmt::format("{}", chains)}}), 13,
                            tk::Padding(6, 12), primary_pill_style, unless_building(building, pr::MergeChainsAsk{}));
    } else {
      tk::Row ask = tk::row(
          {tk::element(sized_text(lookup_text_with_args("places_review.merge_all_ask",
                                                        {{"groups", lookup_plural_text("places_review.groups", chains)},
                                                         {"records", fmt::format("{}", records)},
                                                         {"refs", fmt::format("{}", refs)}}),
                                  12)
                           .width(tk::fill())),
           review_button(lookup_text("places_review.merge_yes"), 12, tk::Padding(3, 8), primary_pill_style,
                         unless_building(building, pr::MergeChains{})),
           review_button(lookup_text("places_review.restore_no"), 12, tk::Padding(3, 8), pill_button_style,
                         place_review_message(pr::Cancel{})),
           tk::element(tk::Space(tk::fixed(2), tk::fixed(0)))});
      ask.spacing(8).align_y(tk::Alignment::Center);
      extra = tk::element(std::move(ask));
    }
  }
  return {tk::element(std::move(body.width(tk::fill()))), std::move(extra)};
}

tk::Element within_step(const PlaceReviewState& state) {
  const bool building = state.building;
  if (state.review.within.empty())
    return status_body(lookup_text(building ? "places_review.building" : "places_review.within_empty"));
  tk::Column body;
  body.spacing(8).push(review_muted(lookup_text("places_review.within_hint"), 12));
  for (const WithinGroup& group : state.review.within) {
    // As with the groups of same places, the accept button names the group by its first record's
    // id.
    const std::string first = group.records.empty() ? std::string() : group.records.front().id;
    tk::Row header = tk::row(
        {tk::element(tk::column({review_text(group.parent.name, 13), review_muted(candidate_where_label(group.parent), 11)})
                         .spacing(2)
                         .width(tk::fill())),
         review_button(lookup_text("places_review.within_accept"), 12, tk::Padding(3, 8), pill_button_style,
                       unless_building(building, pr::WithinGroup{first}))});
    header.spacing(8).align_y(tk::Alignment::Center);
    tk::Column card;
    card.push(tk::element(std::move(header)));
    for (const Unplaced& record : group.records) {
      tk::Row line = tk::row({review_text(record.name, 12), review_muted(record.qualifier, 11),
                              review_muted(lookup_plural_text("places_review.uses", record.uses), 11)});
      line.spacing(6).align_y(tk::Alignment::Center);
      card.push(tk::element(std::move(line)));
    }
    body.push(group_card(std::move(card)));
  }
  return tk::element(std::move(body.width(tk::fill())));
}

tk::Element section_title(std::string text) {
  return tk::element(sized_text(std::move(text), 13).font(tk::Font::named("Inter", tk::Weight::Semibold)));
}

tk::Element parked_step(const PlaceReviewState& state) {
  const std::vector<const Card*> skipped = skipped_review_cards(state);
  const std::vector<const PlaceNote*> off_map = off_map_place_notes(state.place_notes);
  // Says that nothing is parked when both lists are empty; otherwise a list with no entries leaves
  // out its title as well.
  if (skipped.empty() && off_map.empty()) return status_body(lookup_text("places_review.parked_empty"));
  tk::Column body;
  body.spacing(6);
  if (!skipped.empty()) {
    body.push(section_title(lookup_text("places_review.parked_skipped")));
    for (const Card* card : skipped)
      body.push(parked_place_row(state.building, card->place.name, card->place.qualifier, "places_review.unskip",
                                 PlaceReviewMsg{pr::Unskip{card->place.id}}));
  }
  if (!off_map.empty()) {
    body.push(section_title(lookup_text("places_review.parked_off_map")));
    for (const PlaceNote* note : off_map)
      body.push(parked_place_row(state.building, note->name, place_note_hierarchy_line(*note), "places_review.put_back",
                                 PlaceReviewMsg{pr::OnMap{note->id}}));
  }
  return tk::element(std::move(body.width(tk::fill())));
}

tk::Element progress_block(const Tally& tally) {
  const std::uint64_t facts = tally.facts, placed = tally.on_map;
  // Whole-number division rounds down, so 199 of 200 shows 99 and 100 appears only once every fact
  // is placed. No facts at all give 0, without a division by zero.
  const std::uint64_t pct = facts == 0 ? 0 : placed * 100 / facts;
  // At least 1, so that the bar has a span even with no facts; the next line holds the value
  // within that span.
  const float range = static_cast<float>(std::max<std::uint64_t>(facts, 1));
  const float value = std::min(static_cast<float>(placed), range);
  return tk::element(tk::column({review_text(lookup_text_with_args("places_review.progress",
                                                                   {{"placed", fmt::format("{}", placed)},
                                                                    {"facts", fmt::format("{}", facts)},
                                                                    {"pct", fmt::format("{}", pct)}}),
                                             12),
                                 tk::element(tk::progress_bar(0, range, value).width(tk::fill()).height(tk::fixed(8)))})
                         .spacing(4));
}

tk::Element footer_row(const PlaceReviewState& state) {
  // Undo needs any entry in the history, but restoring is offered only if some entry is a Changed
  // one.
  const bool changed = std::any_of(state.history.begin(), state.history.end(), [](const ReviewHistoryEntry& e) {
    return std::holds_alternative<review_history::Changed>(e);
  });
  tk::Row row;
  row.spacing(8).align_y(tk::Alignment::Center).width(tk::fill());
  if (state.notice) row.push(review_muted(*state.notice, 12));
  if (!state.history.empty())
    row.push(review_button(lookup_text("places_review.undo"), 12, tk::Padding(3, 8), pill_button_style,
                           unless_building(state.building, pr::Undo{})));
  // The free space pushes the restore controls to the right, away from the notice and undo on the
  // left.
  row.push(tk::element(tk::horizontal_space()));
  // The question takes the place of the restore button, and it is shown even if no Changed entry
  // is left.
  if (state.restore_asking) {
    row.push(review_text(lookup_text("places_review.restore_ask"), 12));
    row.push(review_button(lookup_text("places_review.restore_yes"), 12, tk::Padding(3, 8), danger_pill_style,
                           place_review_message(pr::RestoreAll{})));
    row.push(review_button(lookup_text("places_review.restore_no"), 12, tk::Padding(3, 8), pill_button_style,
                           place_review_message(pr::Cancel{})));
  } else if (changed) {
    row.push(review_button(lookup_text("places_review.restore"), 12, tk::Padding(3, 8), link_button_style,
                           place_review_message(pr::RestoreAsk{})));
  }
  return tk::element(std::move(row));
}

}  // namespace

// --- The list kit.

std::string candidate_where_label(const Candidate& candidate) {
  const std::shared_ptr<const PlacePack> pack = installed_place_pack();  // held while its table is read
  const AdminNameTable& table = effective_admin_names(pack);
  // The tables are keyed in upper case. The copy is for the lookup alone: when nothing is found,
  // the label shows the code as the candidate has it.
  const std::string cc = ascii_upper_copy(candidate.cc);
  std::string country = candidate.cc;
  if (auto found = table.country_names_by_code.find(cc); found != table.country_names_by_code.end())
    country = std::string(pick_localized_name(found->second));
  if (candidate.admin1.empty()) return country;
  std::string region = candidate.admin1;
  // A region's code is unique only within its country, so the key joins both. Codes "de" and "by"
  // are looked up under "DE" and "BY"; if neither name is known, the label reads "by, de".
  if (auto found = table.admin1_names_by_code.find(admin_key(cc, ascii_upper_copy(candidate.admin1)));
      found != table.admin1_names_by_code.end())
    region = std::string(pick_localized_name(found->second));
  return region + ", " + country;
}

std::vector<const Card*> skipped_review_cards(const PlaceReviewState& state) {
  std::vector<const Card*> out;
  // Walks the ids and not the cards, so the result is in the order of state.skipped. Ids whose
  // card has gone drop out, which keeps the tab's count equal to the rows shown.
  for (const std::string& id : state.skipped) {
    auto card = std::find_if(state.review.cards.begin(), state.review.cards.end(),
                             [&](const Card& c) { return c.place.id == id; });
    // Points into state.review.cards, so the result must not be used after that vector changes.
    if (card != state.review.cards.end()) out.push_back(&*card);
  }
  return out;
}

std::vector<const PlaceNote*> off_map_place_notes(const std::map<std::string, PlaceNote>& notes) {
  std::vector<const PlaceNote*> out;
  // The map gives the notes in order of id; the sort afterwards puts them in name order. The
  // pointers are good as long as the entries stay in the map.
  for (const auto& [id, note] : notes)
    if (place_note_off_map(note)) out.push_back(&note);
  sort_place_notes_by_name(out);
  return out;
}

void sort_place_notes_by_name(std::vector<const PlaceNote*>& notes) {
  std::stable_sort(notes.begin(), notes.end(), [](const PlaceNote* a, const PlaceNote* b) {
    // The id settles equal names, so two places of one name keep the same order from one redraw to
    // the next. Names are compared byte for byte, not by the language's rules.
    if (a->name != b->name) return a->name < b->name;
    return a->id < b->id;
  });
}

std::string place_note_hierarchy_line(const PlaceNote& note) {
  std::string out;
  // From the smallest area to the largest. The separator goes in only when something stands before
  // it, so a note without a county gives "Bavaria · Germany", and one without any part gives an
  // empty line.
  for (const std::optional<std::string>* part : {&note.county, &note.region, &note.country}) {
    if (!*part) continue;
    if (!out.empty()) out += " · ";
    out += **part;
  }
  return out;
}

// One row for both parked lists, which differ in the label and the message. Passing `busy`
// withholds the message and leaves the button in place.
tk::Element parked_place_row(bool busy, std::string name, std::string detail, std::string_view label_key,
                             PlaceReviewMsg action) {
  tk::Row row = tk::row({review_text(std::move(name), 13), review_muted(std::move(detail), 11),
                         tk::element(tk::horizontal_space()),
                         review_button(lookup_text(label_key), 12, tk::Padding(3, 8), pill_button_style,
                                       unless_building(busy, std::move(action)))});
  row.spacing(8).align_y(tk::Alignment::Center);
  return tk::element(std::move(row));
}

tk::Element answer_button(bool enabled, std::string_view label_key, PlaceReviewMsg action) {
  // unless_building asks for the opposite flag, hence the negation: an enabled button gets its
  // message, a disabled one gets none.
  return review_button(lookup_text(label_key), 13, tk::Padding(6, 12), pill_button_style,
                       unless_building(!enabled, std::move(action)));
}

tk::ContainerStyle placed_dot_style(const tk::Theme& theme, bool placed) {
  tk::ContainerStyle s;
  if (placed) {
    s.background = theme.palette().success;
  } else {
    s.background = theme.is_dark() ? tk::Color::rgb8(0x83, 0x76, 0x65) : tk::Color::rgb8(0xA7, 0x9A, 0x87);
  }
  // Half of the 8 units that placed_dot gives each side, which turns the square into a circle; the
  // two numbers must change together.
  s.border.radius = 4;
  return s;
}

// --- The card.

std::pair<tk::Element, std::optional<tk::Element>> review_card_view(const PlaceReviewState& state,
                                                                    const FamilyTree& tree) {
  const bool building = state.building;
  const Card* card = first_unskipped_card(state);
  // No cards at all means the work is done, while cards without an unskipped one mean that the
  // rest were put off. The second test also guards every use of the pointer below.
  if (state.review.cards.empty())
    return {status_body(lookup_text(building ? "places_review.building" : "places_review.done")), std::nullopt};
  if (!card)
    return {status_body(lookup_text(building ? "places_review.building" : "places_review.all_skipped")), std::nullopt};

  tk::Column body;
  body.spacing(12);
  tk::Wrap name_row = tk::wrapping_row(
      {tk::element(sized_text(card->place.name, 24).font(tk::Font::named("Fraunces", tk::Weight::Semibold)))});
  if (!card->place.qualifier.empty()) name_row.children_.push_back(review_muted(card->place.qualifier, 13));
  name_row.spacing(8).align_y(tk::Alignment::End);
  body.push(tk::element(tk::column({review_faint(lookup_text("places_review.as_written"), 11),
                                    tk::element(std::move(name_row)),
                                    review_text(lookup_plural_text("places_review.uses", card->place.uses), 12)})
                            .spacing(2)));
  tk::Column people;
  people.spacing(2);
  // With 7 people the card names 4 and adds a line for the other 3; with 4 or fewer that line is
  // left out, and the subtraction can't go below zero.
  for (std::size_t i = 0; i < state.people.size() && i < kReviewPeopleShown; ++i)
    people.push(review_text(person_label_with_birth(tree, state.people[i].person_id), 12));
  if (state.people.size() > kReviewPeopleShown)
    people.push(review_muted(lookup_text_with_args("places_review.more_people",
                                                   {{"n", fmt::format("{}", state.people.size() - kReviewPeopleShown)}}),
                             11));
  body.push(tk::element(std::move(people)));
  body.push(review_muted(why_text(card->why), 12));

  // Numbered as review_offers lists them, so a digit picks the same offer.
  const std::vector<ReviewOffer> offers = card_offers(*card, state.online_hits);
  if (offers.empty()) {
    body.push(review_text(lookup_text("places_review.no_offers"), 12));
  } else {
    tk::Column list;
    list.spacing(2);
    // The index serves as the shown number, the message and the test for the picked row. A pick
    // past the end of the list simply marks no row.
    for (std::size_t i = 0; i < offers.size(); ++i) list.push(offer_row(offers[i], i, i == state.picked, building));
    body.push(tk::element(std::move(list)));
  }
  if (state.fetching) body.push(review_muted(lookup_text("places_review.fetching"), 12));
  // The panel is open as long as the filter exists, even with nothing typed yet; this is also the
  // check that same_as_panel depends on.
  if (state.same_as_filter) body.push(same_as_panel(state, *card, building));

  std::vector<tk::Element> answers;
  // Accept needs an offer to accept, so without one the bar begins with the online search. The
  // other answers are there for each card.
  if (!offers.empty())
    answers.push_back(review_button(lookup_text("places_review.accept"), 13, tk::Padding(6, 12), primary_pill_style,
                                    unless_building(building, pr::Accept{})));
  // These four stay visible while building but send nothing until it has finished.
  answers.push_back(answer_button(!building, "places_review.online", PlaceReviewMsg{pr::FetchOnline{}}));
  answers.push_back(answer_button(!building, "places_review.same_as", PlaceReviewMsg{pr::SameAsToggle{}}));
  answers.push_back(answer_button(!building, "places_review.skip", PlaceReviewMsg{pr::Skip{}}));
  answers.push_back(answer_button(!building, "places_review.off_map", PlaceReviewMsg{pr::OffMap{}}));
  tk::Wrap bar = tk::wrapping_row(std::move(answers));
  bar.spacing(8).line_spacing(8).align_y(tk::Alignment::Center);
  // The bar is returned apart from the body, so the answers don't scroll away with a long card.
  return {tk::element(std::move(body.width(tk::fill()))), tk::element(std::move(bar))};
}

// --- The page.

PlaceReviewPage same_place_review_view(const PlaceReviewState& state, const FamilyTree& tree) {
  PlaceReviewPage page;
  page.close_label = lookup_text("places_review.close");
  page.close = m::CloseModal{};
  page.title = lookup_text("places_review.title");
  const std::size_t waiting = waiting_count(state);
  // This tab counts records and the first counts groups: two within groups of 3 and 2 records show
  // 5.
  std::size_t within_records = 0;
  for (const WithinGroup& group : state.review.within) within_records += group.records.size();
  // Counted with the same functions that parked_step lists from, so the tab and its rows agree.
  const std::size_t parked = skipped_review_cards(state).size() + off_map_place_notes(state.place_notes).size();
  const std::pair<ReviewStep, std::pair<const char*, std::size_t>> tabs[] = {
      {ReviewStep::Same, {"places_review.step_same", state.review.same.size()}},
      {ReviewStep::Within, {"places_review.step_within", within_records}},
      {ReviewStep::Cards, {"places_review.step_cards", waiting}},
      {ReviewStep::Parked, {"places_review.step_parked", parked}}};
  for (const auto& [step, tab] : tabs)
    page.tabs.push_back(RailEntry{place_review_message(pr::Step{step}), lookup_text(tab.first),
                                  fmt::format("{}", tab.second), step == state.step});
  page.hint_lines.push_back(lookup_text("places_review.saved_hint"));
  page.waiting = lookup_plural_text("places_review.waiting", waiting);
  page.progress = progress_block(state.review.tally);
  switch (state.step) {
    // The braces are required: the bindings declared here would otherwise be in scope for the
    // later cases, and C++ forbids jumping past their initialisation.
    case ReviewStep::Same: {
      auto [body, extra] = same_step(state);
      page.body = std::move(body);
      page.extra = std::move(extra);
      break;
    }
    case ReviewStep::Within:
      page.body = within_step(state);
      break;
    case ReviewStep::Cards: {
      // The line about keys is added for the cards alone, as that step numbers its offers.
      page.hint_lines.push_back(lookup_text("places_review.keys"));
      auto [body, bar] = review_card_view(state, tree);
      page.body = std::move(body);
      page.extra = std::move(bar);
      break;
    }
    case ReviewStep::Parked:
      page.body = parked_step(state);
      break;
  }
  page.footer = footer_row(state);
  return page;
}

// Takes the page by value and moves its parts out one after another, so a page can be laid out
// once; a caller who needs it afterwards must pass a copy.
tk::Element overlay_body_view(PlaceReviewPage page) {
  tk::Element header = page_frame_header(std::move(page.title), std::move(page.waiting), std::move(page.close_label),
                                         std::move(page.close));
  tk::Column left;
  left.spacing(8).push(page_rail(std::move(page.tabs), {}));
  for (std::string& line : page.hint_lines) left.push(review_faint(std::move(line), 11));

  tk::Column right;
  right.spacing(8).width(tk::fill()).height(tk::fill());
  // Only the body goes into the scrolling frame. The extra bar is pushed after it and stays in
  // sight under a long list.
  right.push(page_frame_scroll(std::move(page.body)));
  if (page.extra) right.push(std::move(*page.extra));

  tk::Row middle = tk::row({tk::element(tk::container(std::move(left)).width(tk::fixed(190))), tk::element(std::move(right))});
  middle.spacing(20).height(tk::fill());

  tk::Column card;
  card.spacing(12).push(std::move(header));
  // Progress, the extra bar and the footer are optional. A page without one gets no empty gap in
  // its place, since the column spaces only what was pushed.
  if (page.progress) card.push(std::move(*page.progress));
  card.push(tk::element(std::move(middle)));
  if (page.footer) card.push(std::move(*page.footer));
  return page_frame_card(std::move(card));
}

}  // namespace corvane::ui
